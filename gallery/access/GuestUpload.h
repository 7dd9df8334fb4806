#pragma once
// A photo or video a share link's guest adds, written as it arrives under
// a hidden temporary name in the link's own folder ("From Grandma"), which
// no listing shows and no address serves. Only once it is whole, and its
// first bytes are a photo's or a video's, does it take its own name; a
// name that is there already is never replaced, the new file gets " (2)",
// " (3)" and so on. A temporary never put in place is removed.

#include <cstdint>
#include <string>

namespace velto {

class CGuestUpload {
 public:
  // Creates the temporary in folder (made when missing, one step only).
  explicit CGuestUpload(const std::string& folder);
  ~CGuestUpload();
  CGuestUpload(const CGuestUpload&) = delete;
  CGuestUpload& operator=(const CGuestUpload&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  bool Write(const char* data, std::size_t size);
  std::int64_t Size() const { return m_nSize; }
  // The temporary's path, while there is one.
  const std::string& TemporaryPath() const { return m_strTemporary; }

  enum class Outcome { kStored, kNotMedia, kFailed };
  // Looks at the signature, then gives the file the asked name (cut to a
  // safe one) or the first free one after it; storedName is its name.
  Outcome PutInPlace(const std::string& askedName, std::string& storedName);

 private:
  std::string m_strFolder;
  std::string m_strTemporary;
  int m_fd = -1;
  std::int64_t m_nSize = 0;
  std::string m_start;  // the first bytes, for the signature
};

// "From " + the link's label: the folder its guests' files go to.
std::string GuestUploadFolderName(const std::string& label);
// The name as a guest's browser gave it, made safe to store: its last step,
// no control characters, no leading dot or blank, at most 120 bytes with
// its extension kept; "" when nothing is left.
std::string SafeUploadName(const std::string& asked);

}  // namespace velto
