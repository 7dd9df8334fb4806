// Saving a scaled picture as JPEG beside its target.

#include "gallery/media/ScaleSteps.h"

#include <unistd.h>

#include "gallery/media/LibraryHelper.h"
#include "platform/AtomicFile.h"

namespace velto::scaling {

void SaveInPlace(VipsImage* image, const std::string& targetPath, CLibraryHelper* saves) {
  std::string temporary;
  if (!ReserveNewFileTemporary(targetPath, temporary)) return;
  bool saved = false;
  // The save runs on threads the library starts and keeps for later
  // callers: a thread at idle priority hands it to its helper.
  RunLibraryCall(saves, [&] { saved = vips_jpegsave(image, temporary.c_str(), nullptr) == 0; });
  if (!saved || !MoveNewFileIntoPlace(temporary, targetPath)) ::unlink(temporary.c_str());
}

}  // namespace velto::scaling
