/*
 * Streams an upload into a temporary file, then publishes it by hard-linking that file to its
 * final name. Write sets the first bytes aside as they pass, and PutInPlace judges the content by
 * them without reading the file again. A negative m_fd means the file could not be made or is
 * closed, and both methods then refuse. The destructor removes the temporary unless PutInPlace has
 * already done so.
 */
#include "gallery/access/GuestUpload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "gallery/media/PhotoFormat.h"
#include "gallery/media/video/VideoFormat.h"
#include "platform/FullPath.h"

namespace velto {

namespace {

constexpr std::size_t kSignatureBytes = 64;
constexpr std::size_t kLongestName = 120;
// Past this many names taken, the folder is not worth searching further.
constexpr int kMostSuffixes = 10000;

bool IsMedia(std::string_view start) {
  // Raw photos are recognised but not taken from guests.
  const PhotoFormat photo = PhotoFormatOf(start);
  return (photo != PhotoFormat::Unknown && photo != PhotoFormat::Raw) ||
         VideoContainerOf(start) != VideoContainer::None;
}

// "name (2).jpg" for the second of that name.
std::string Numbered(const std::string& name, int number) {
  if (number == 1) return name;
  const std::size_t dot = name.rfind('.');
  // The number goes before the last dot: "a.tar.gz" becomes "a.tar (2).gz". A dot in first place
  // starts no extension, so there the number goes at the end.
  const std::size_t cut = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, cut) + " (" + std::to_string(number) + ")" + name.substr(cut);
}

}  // namespace

std::string GuestUploadFolderName(const std::string& label) { return "From " + label; }

std::string SafeUploadName(const std::string& asked) {
  // Both kinds of slash count, so "C:\pics\a.jpg" and "../a.jpg" both give "a.jpg".
  std::string name = asked.substr(asked.find_last_of("/\\") == std::string::npos ? 0 : asked.find_last_of("/\\") + 1);
  std::string kept;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) kept += c;
  // After the control characters are gone, or one in front of a dot would keep the name hidden.
  const std::size_t start = kept.find_first_not_of(". ");
  kept = start == std::string::npos ? "" : kept.substr(start);
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  if (kept.size() > kLongestName) {
    const std::size_t dot = kept.rfind('.');
    // The 10 bytes include the dot; a longer ending is treated as part of the name and may be cut.
    const std::string extension = dot != std::string::npos && kept.size() - dot <= 10 ? kept.substr(dot) : "";
    // A 200-byte name ending in ".jpeg" keeps 115 bytes and those 5.
    std::size_t keep = kLongestName - extension.size();
    // Not inside a UTF-8 character.
    while (keep > 0 && (static_cast<unsigned char>(kept[keep]) & 0xc0) == 0x80) --keep;
    kept = kept.substr(0, keep) + extension;
  }
  return kept;
}

// The result of mkdir is not looked at, as the folder may well be there already; mkstemps shows
// whether it can be used.
CGuestUpload::CGuestUpload(const std::string& folder) : m_strFolder(folder) {
  ::mkdir(folder.c_str(), 0755);
  std::string pattern = JoinPath(folder, ".upload-XXXXXX.part");
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Fills in the X's within the buffer, which must therefore be writable and end in NUL; 5 is the
  // length of ".part".
  m_fd = ::mkstemps(name.data(), 5);
  if (m_fd >= 0) m_strTemporary.assign(name.data());
}

CGuestUpload::~CGuestUpload() {
  if (m_fd >= 0) ::close(m_fd);
  if (!m_strTemporary.empty()) ::unlink(m_strTemporary.c_str());
}

bool CGuestUpload::Write(const char* data, std::size_t size) {
  if (m_fd < 0) return false;
  // Before the loop below, which moves data and size on.
  if (m_start.size() < kSignatureBytes) m_start.append(data, std::min(size, kSignatureBytes - m_start.size()));
  while (size > 0) {
    // write may take only part of the bytes, so the loop goes on with the rest.
    const ssize_t written = ::write(m_fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
    m_nSize += written;
  }
  return true;
}

CGuestUpload::Outcome CGuestUpload::PutInPlace(const std::string& askedName, std::string& storedName) {
  if (m_fd < 0) return Outcome::kFailed;
  const std::string name = SafeUploadName(askedName);
  // Content and name must both pass: a photo named "a.txt" is refused as well as a text named
  // "a.jpg".
  if (!IsMedia(m_start) || name.empty() || !IsPhotoOrVideoEntry(DirectoryEntry{name})) return Outcome::kNotMedia;
  if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
    m_fd = -1;
    return Outcome::kFailed;
  }
  m_fd = -1;
  // A link never replaces a name: the first free one is taken, and a
  // racing upload of the same name takes the next.
  for (int number = 1; number <= kMostSuffixes; ++number) {
    const std::string candidate = Numbered(name, number);
    // The data was synced before this, so the final name appears only on a whole file.
    if (::link(m_strTemporary.c_str(), JoinPath(m_strFolder, candidate).c_str()) == 0) {
      ::unlink(m_strTemporary.c_str());
      m_strTemporary.clear();
      storedName = candidate;
      return Outcome::kStored;
    }
    // Only a taken name is worth another number; other errors would come back.
    if (errno != EEXIST) return Outcome::kFailed;
  }
  return Outcome::kFailed;
}

}  // namespace velto
