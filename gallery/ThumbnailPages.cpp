// The thumbnails of the folder listing: found in the thumbnail folder, or
// made there from the photo, one at a time or a page's worth at once.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

#include "gallery/EnsureFolder.h"
#include "gallery/GalleryPages.h"
#include "gallery/ScaleToJpeg.h"
#include "platform/FileInfo.h"
#include "platform/FullPath.h"
#include "platform/Home.h"
#include "platform/TextRoutines.h"

namespace velto {

namespace {

constexpr int kThumbnailBox = 48;

// Photos are decoded on threads of the default stack size: a connection
// thread has only 256 KiB, and how much stack the decoder libraries of the
// many photo formats take is not ours to bound.
thread_local bool tl_bThumbnailThread = false;

int ScaleOnThumbnailThread(const std::string& photoPath, const std::string& target) {
  if (tl_bThumbnailThread) return ScaleToJpeg(photoPath, target, kThumbnailBox, kThumbnailBox);
  int result = 2;
  try {
    std::thread maker([&] {
      tl_bThumbnailThread = true;
      result = ScaleToJpeg(photoPath, target, kThumbnailBox, kThumbnailBox);
    });
    maker.join();
  } catch (const std::system_error&) {
    result = ScaleToJpeg(photoPath, target, kThumbnailBox, kThumbnailBox);  // no thread to be had
  }
  return result;
}

// 0 the thumbnail is there, 3 it must be made; -1 no such photo, 2 none
// can be made: a folder, or a device or FIFO whose opening would hang the
// thread, or a name that would leave the thumbnail folder.
int LookUpThumbnail(const FileInfo& photo, const std::string& thumbnailName, const std::string& target) {
  if (!photo.exists) return -1;
  if (thumbnailName.empty() || thumbnailName.find('/') != std::string::npos || thumbnailName[0] == '.') return 2;
  if (FileExists(target)) return 0;
  return photo.IsDirectory() || photo.IsSystem() ? 2 : 3;
}

// Makes the thumbnail of a photo found to need one. Another listing may
// have made it meanwhile; then it is used as it is.
int MakeMissingThumbnail(const std::string& photoPath, const std::string& folder, const std::string& target) {
  if (FileExists(target)) return 0;
  if (!EnsureFolder(folder)) return FileExists(target) ? 0 : 2;
  int scaled = ScaleOnThumbnailThread(photoPath, target);
  if (scaled != 0) return scaled;
  return FileExists(target) ? 0 : 2;
}

}  // namespace

int CGalleryPages::MakeThumbnail(const std::string& filePath, const std::string& thumbnailName, int sizeClass) {
  (void)sizeClass;  // always the 48 by 48 box of the thumbnail folder
  std::string photoPath;
  PercentDecode(filePath, photoPath);
  const std::string folder = ProgramPath("thumbnail");
  const std::string target = JoinPath(folder, thumbnailName);
  int found = LookUpThumbnail(GetFileInfo(photoPath), thumbnailName, target);
  if (found != 3) return found;
  return MakeMissingThumbnail(photoPath, folder, target);
}

void CGalleryPages::MakeThumbnails(std::vector<ThumbnailJob>& jobs) {
  // The cached ones cost a lookup each; only the rest go to the workers.
  std::vector<std::size_t> missing;
  std::vector<std::int64_t> photoSize(jobs.size());
  std::vector<std::string> photoPaths(jobs.size());
  std::vector<std::string> targets(jobs.size());
  const std::string folder = ProgramPath("thumbnail");
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    PercentDecode(jobs[i].filePath, photoPaths[i]);
    targets[i] = JoinPath(folder, jobs[i].thumbnailName);
    FileInfo photo = GetFileInfo(photoPaths[i]);
    photoSize[i] = photo.size;
    jobs[i].result = LookUpThumbnail(photo, jobs[i].thumbnailName, targets[i]);
    if (jobs[i].result == 3) missing.push_back(i);
  }
  if (missing.empty()) return;
  // Largest first, so that no big photo is left to run alone at the end.
  std::stable_sort(missing.begin(), missing.end(),
                   [&](std::size_t a, std::size_t b) { return photoSize[a] > photoSize[b]; });

  std::atomic<std::size_t> next{0};
  auto work = [&] {
    tl_bThumbnailThread = true;
    for (std::size_t k; (k = next.fetch_add(1)) < missing.size();) {
      const std::size_t i = missing[k];
      jobs[i].result = MakeMissingThumbnail(photoPaths[i], folder, targets[i]);
    }
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t makers = std::min(cores, missing.size());
  std::vector<std::thread> threads;
  threads.reserve(makers);
  for (std::size_t i = 0; i < makers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer makers
    }
  }
  // The calling thread only waits, unless no maker could be started at all.
  for (std::thread& thread : threads) thread.join();
  if (threads.empty()) {
    for (std::size_t i : missing) jobs[i].result = MakeMissingThumbnail(photoPaths[i], folder, targets[i]);
  }
}

}  // namespace velto
