#include "gallery/media/ImageLibrary.h"

#include <malloc.h>
#include <vips/vips.h>

#include <atomic>

namespace velto {

namespace {

// The loaders of the formats the gallery lists as photos, each picked by
// the file's signature. BMP, which libvips reads only through ImageMagick,
// is decoded by the gallery itself.
constexpr const char* kPhotoLoaders[] = {
    "VipsForeignLoadJpeg", "VipsForeignLoadPng",  "VipsForeignLoadNsgif", "VipsForeignLoadWebp",
    "VipsForeignLoadTiff", "VipsForeignLoadHeif", "VipsForeignLoadJxl",
};

// Every other loader is blocked: a renamed SVG, PDF or any other file must
// not reach a decoder that the gallery never meant to run.
void BlockForeignLoaders() {
  vips_block_untrusted_set(TRUE);
  vips_operation_block_set("VipsForeignLoad", TRUE);
  for (const char* loader : kPhotoLoaders) vips_operation_block_set(loader, FALSE);
}

// A decode frees tens of megabytes at a time on whichever decode thread ran
// it. With glibc's defaults the threshold for mapping big blocks rises to
// the largest block freed, so later decodes come out of the arenas (up to
// eight a core), which keep what their threads freed: forty listings at
// once held 927 MiB at their peak and 466 MiB after they ended, against a
// 512 MiB budget. A fixed threshold maps big blocks on their own, given back
// when freed (that alone made it 489 and 23 MiB); fewer arenas bound what
// stays scattered between decodes, while leaving the loops' threads and the
// workers enough of them not to queue on one lock.
void LimitAllocatorArenas() {
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_ARENA_MAX, 8);
}

// Process-wide as the library is: vips_init and vips_shutdown are once a
// process, and a start after the stop must fail rather than start it anew.
std::atomic<bool> libraryStopped{false};

}  // namespace

void StopImageLibrary() {
  if (!libraryStopped.exchange(true)) vips_shutdown();
}

// Operations are not cached, so a decoded photo is freed as soon as its
// thumbnail is made, and a save runs on one library worker: listings make
// several thumbnails in parallel themselves. The run-time compiled vector
// code is on, its builds and frees kept apart by VectorCodeLock.
bool StartImageLibrary(const char* programName) {
  if (libraryStopped.load()) return false;
  static const bool started = [programName] {
    LimitAllocatorArenas();
    if (VIPS_INIT(programName) != 0) return false;
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_concurrency_set(1);
    BlockForeignLoaders();
    return true;
  }();
  return started;
}

std::mutex& VectorCodeLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace velto
