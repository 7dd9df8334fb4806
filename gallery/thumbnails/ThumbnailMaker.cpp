#include "gallery/thumbnails/ThumbnailMaker.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "gallery/media/DecodeBudget.h"
#include "gallery/media/DecodeService.h"
#include "gallery/media/FileKinds.h"
#include "gallery/media/PhotoFile.h"
#include "gallery/media/PhotoFormat.h"
#include "gallery/media/RawPreview.h"
#include "gallery/media/ScaleToJpeg.h"
#include "gallery/media/ThumbnailFailures.h"
#include "gallery/media/video/VideoDuration.h"
#include "gallery/media/video/VideoFormat.h"
#include "gallery/media/video/VideoPoster.h"
#include "gallery/thumbnails/EnsureFolder.h"
#include "gallery/thumbnails/ThumbnailCache.h"
#include "platform/AtomicFile.h"
#include "platform/FileInfo.h"
#include "platform/FullPath.h"
#include "platform/TextRoutines.h"

namespace velto {

struct CThumbnailMaker::Photo {
  std::string path;
  std::string target;
  std::int64_t size = 0;
  std::int64_t writeNanoseconds = 0;  // as the lookup found it
};

namespace {

// A file of the folder, or of one sub-folder of it.
bool IsCacheName(const std::string& name) {
  const std::size_t slash = name.find('/');
  if (slash == std::string::npos) return !name.empty() && name[0] != '.';
  const std::string file = name.substr(slash + 1);
  return slash > 0 && name[0] != '.' && !file.empty() && file[0] != '.' && file.find('/') == std::string::npos;
}

// A camera's raw file: its preview, scaled as a photo is, or its raw data
// developed, both taken by the raw helper from the open file. The share
// holds the helper's answer, a preview within the file, and the decode of
// that preview; a development grows it first.
ScaleResult ScaleRawToJpeg(const CPhotoFile& file, const CRawHelper* raw, const std::string& target, int box,
                           const DecodeContext& context) {
  if (!raw) return ScaleResult::Refused;
  const std::size_t size = static_cast<std::size_t>(file.Stamp().size);
  CBudgetShare held(context.budget, 2 * size + kHeaderAllowance);
  if (!held.Held()) return ScaleResult::Refused;
  RawAnswer answer;
  std::size_t allowance = 0;
  for (int attempt = 0;; ++attempt) {
    switch (raw->Picture(file.Descriptor(), size, allowance, context.children, answer)) {
      case RawResult::Answered:
        break;
      case RawResult::Undecodable:
        return ScaleResult::Undecodable;
      case RawResult::NotNow:
        return ScaleResult::Refused;
    }
    if (answer.kind == RawAnswer::Kind::Picture) break;
    if (attempt > 0 || !held.TryGrowTo(held.Bytes() + answer.neededBytes)) return ScaleResult::Refused;
    allowance = answer.neededBytes;
  }
  // Rewritten while the helper read it: the thumbnail's name would not fit.
  if (!file.Unchanged()) return ScaleResult::Refused;
  const RawPicture& picture = answer.picture;
  if (!picture.jpeg) return ScalePixelsToJpeg(picture.bytes, picture.width, picture.height, target, box, context.saves);
  const PhotoImage preview{picture.bytes, PhotoFormat::Jpeg, picture.orientation};
  const ScaleOptions options{.saves = context.saves};
  std::size_t needed = 0;
  ScaleResult result = ScaleToJpeg(preview, held, target, box, needed, options);
  if (result == ScaleResult::NeedsMore && held.TryGrowTo(needed))
    result = ScaleToJpeg(preview, held, target, box, needed, options);
  if (result == ScaleResult::NeedsMore) return ScaleResult::Refused;
  // A preview that fits the box is a thumbnail as it is; the raw file
  // itself is nothing a browser could show in its place.
  if (result != ScaleResult::FitsAsItIs) return result;
  const std::string_view jpeg(reinterpret_cast<const char*>(picture.bytes.data()), picture.bytes.size());
  return WriteNewFile(target, jpeg) ? ScaleResult::Saved : ScaleResult::Undecodable;
}

// The file's bytes read into memory within the budget and handed to
// scale(bytes, share, needed), with the share that holds them: what is
// left to decide. NeedsMore comes back at most once, as the second share
// holds the whole decode from the start.
template <typename Scale>
std::optional<ScaleResult> ReadWithinBudget(const CPhotoFile& file, CDecodeBudget& budget, Scale scale) {
  const std::size_t size = static_cast<std::size_t>(file.Stamp().size);
  std::size_t share = size + kHeaderAllowance;
  for (int attempt = 0; attempt < 2; ++attempt) {
    CBudgetShare held(budget, share);
    if (!held.Held()) return ScaleResult::Refused;
    std::vector<unsigned char> bytes;
    if (file.ReadAll(size, bytes) != PhotoRead::Read) return ScaleResult::Refused;  // changing: not remembered
    std::size_t needed = 0;
    const std::optional<ScaleResult> result = scale(bytes, held, needed);
    if (result != ScaleResult::NeedsMore) return result;
    share = needed;
  }
  return ScaleResult::Refused;
}

ScaleResult ReadAndScale(const CPhotoFile& file, PhotoFormat format, const std::string& target,
                         const ThumbnailClass& sizeClass, const DecodeContext& context) {
  const ScaleOptions options{sizeClass.shrinkToBox, sizeClass.libraryThreads, context.saves};
  const auto scale = [&](const std::vector<unsigned char>& bytes, CBudgetShare& held,
                         std::size_t& needed) -> std::optional<ScaleResult> {
    if (format == PhotoFormat::Tiff) {
      const std::string_view tiff(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      const int pages = TiffPageCount(tiff, kMaxTiffPages);
      if (pages < 1 || pages > kMaxTiffPages) return ScaleResult::Undecodable;
    }
    return ScaleToJpeg(PhotoImage{bytes, format}, held, target, sizeClass.box, needed, options);
  };
  return *ReadWithinBudget(file, context.budget, scale);
}

// Several boxes of a JPEG photo as ReadAndScale makes one; nothing when
// they are to be made one by one.
std::optional<ScaleResult> ReadAndScaleTogether(const CPhotoFile& file, const std::vector<BoxTarget>& targets,
                                                CDecodeBudget& budget) {
  return ReadWithinBudget(file, budget,
                          [&](const std::vector<unsigned char>& bytes, CBudgetShare& held, std::size_t& needed) {
                            return ScaleJpegToBoxes(PhotoImage{bytes, PhotoFormat::Jpeg}, held, targets, needed);
                          });
}

// The photo opened as the lookup found it, not empty and not known to
// fail. Written since the lookup, its thumbnail's name, made of the write
// time the listing saw, would not be this content's: the next listing has
// the name that fits.
bool OpenAsLookedUp(const std::string& path, std::int64_t size, std::int64_t writeNanoseconds,
                    const CThumbnailFailures& failures, CPhotoFile& file) {
  if (file.Open(path) != PhotoRead::Read) return false;
  if (file.Stamp().size != size || file.Stamp().writeNanoseconds != writeNanoseconds) return false;
  return !failures.Failed(path, file.Stamp()) && file.Stamp().size > 0;
}

// Larger than the whole budget: refused before a byte is read.
bool FitsTheBudget(const CPhotoFile& file, const CDecodeBudget& budget) {
  return static_cast<std::uint64_t>(file.Stamp().size) + kHeaderAllowance <= budget.Limit();
}

PhotoFormat SignatureFormat(const CPhotoFile& file) {
  const std::vector<unsigned char> start = file.ReadStart(kPhotoSignatureBytes);
  return PhotoFormatOf(std::string_view(reinterpret_cast<const char*>(start.data()), start.size()));
}

// The frame a video's helper hands back fits this square: room for the
// box's final bicubic step, and a few megabytes at most.
int FrameBound(int box) { return std::clamp(box * 8, 512, 2048); }

// What a helper decoding a video holds at its peak, counted in the decode
// budget beside the frame it hands back: ffmpeg decodes a 4K H.264 frame in
// about 100 MiB, so the 512 MiB budget runs four helpers at once at most.
constexpr std::size_t kHelperBytes = std::size_t{128} << 20;

// A video's poster: its frame is taken by a helper process, which reads
// the open file itself, and scaled here.
ThumbnailOutcome MakePoster(const CPhotoFile& file, const std::string& path, const std::string& target, int box,
                            const DecodeContext& context) {
  CThumbnailFailures& failures = context.failures;
  const std::vector<unsigned char> start = file.ReadStart(kPhotoSignatureBytes);
  const VideoContainer container =
      VideoContainerOf(std::string_view(reinterpret_cast<const char*>(start.data()), start.size()));
  if (container == VideoContainer::None) {
    failures.Remember(path, file.Stamp());
    return ThumbnailOutcome::None;
  }
  const int bound = FrameBound(box);
  CBudgetShare held(context.budget, static_cast<std::size_t>(bound) * bound * 3 * 2 + kHelperBytes);
  if (!held.Held()) return ThumbnailOutcome::None;
  VideoFrame frame;
  switch (GrabPosterFrame(file.Descriptor(), container, bound, {context.children, context.videoTimeLimitMs}, frame)) {
    case FrameResult::Grabbed:
      break;
    case FrameResult::Undecodable:
    case FrameResult::TimedOut:
      failures.Remember(path, file.Stamp());
      return ThumbnailOutcome::None;
    case FrameResult::NotNow:
      return ThumbnailOutcome::None;
  }
  // Rewritten while the helper read it: the poster's name would not fit.
  if (!file.Unchanged()) return ThumbnailOutcome::None;
  WriteVideoDuration(target, frame.durationMs);
  switch (ScalePixelsToJpeg(frame.rgb, frame.width, frame.height, target, box, context.saves)) {
    case ScaleResult::Saved:
      return FileExists(target) ? ThumbnailOutcome::Ready : ThumbnailOutcome::None;
    case ScaleResult::Undecodable:
      failures.Remember(path, file.Stamp());
      return ThumbnailOutcome::None;
    case ScaleResult::FitsAsItIs:
    case ScaleResult::Refused:
    case ScaleResult::NeedsMore:
      break;
  }
  return ThumbnailOutcome::None;
}

}  // namespace

// Ready when the thumbnail is there, NoSuchPhoto, None when none can be
// made (a folder, a device or FIFO, a name that would leave the folder);
// nothing when it must be made.
std::optional<ThumbnailOutcome> CThumbnailMaker::LookUp(const std::string& filePath, const std::string& thumbnailName,
                                                        Photo& photo) const {
  PercentDecode(filePath, photo.path);
  const FileInfo facts = GetFileInfo(photo.path);
  if (!facts.exists) return ThumbnailOutcome::NoSuchPhoto;
  if (!IsCacheName(thumbnailName)) return ThumbnailOutcome::None;
  photo.target = JoinPath(m_strFolder, thumbnailName);
  photo.size = facts.size;
  photo.writeNanoseconds = static_cast<std::int64_t>(facts.writeTime) * 1000000000 + facts.writeNanoseconds;
  if (FileExists(photo.target) || MoveFlatFileIn(m_strFolder, thumbnailName)) return ThumbnailOutcome::Ready;
  if (facts.IsDirectory() || facts.IsSystem()) return ThumbnailOutcome::None;
  return std::nullopt;
}

// Another listing may have made it meanwhile; then it is used as it is.
// The file is looked at once, through one descriptor: whatever replaces or
// rewrites it meanwhile changes nothing of what is decoded.
ThumbnailOutcome CThumbnailMaker::MakeMissing(const Photo& photo, const DecodeContext& context) const {
  if (FileExists(photo.target)) return ThumbnailOutcome::Ready;
  if (!EnsureFolder(m_strFolder) || !EnsureFolder(FolderOf(photo.target)))
    return FileExists(photo.target) ? ThumbnailOutcome::Ready : ThumbnailOutcome::None;
  CPhotoFile file;
  if (!OpenAsLookedUp(photo.path, photo.size, photo.writeNanoseconds, context.failures, file))
    return ThumbnailOutcome::None;
  CThumbnailFailures& failures = context.failures;
  // A video is never read here, however large it is.
  if (IsVideoName(photo.path)) return MakePoster(file, photo.path, photo.target, m_class.box, context);
  if (!FitsTheBudget(file, context.budget)) return ThumbnailOutcome::None;
  PhotoFormat format = SignatureFormat(file);
  // Most raw files begin as a TIFF does; LibRaw tells a raw one from the rest.
  if (IsRawName(photo.path) && (format == PhotoFormat::Tiff || format == PhotoFormat::Unknown))
    format = PhotoFormat::Raw;
  if (format == PhotoFormat::Unknown) {
    failures.Remember(photo.path, file.Stamp());
    return ThumbnailOutcome::None;
  }
  const ScaleResult scaled = format == PhotoFormat::Raw
                                 ? ScaleRawToJpeg(file, m_pRaw, photo.target, m_class.box, context)
                                 : ReadAndScale(file, format, photo.target, m_class, context);
  switch (scaled) {
    case ScaleResult::Saved:
      return FileExists(photo.target) ? ThumbnailOutcome::Ready : ThumbnailOutcome::None;
    case ScaleResult::FitsAsItIs:
      return ThumbnailOutcome::PhotoItself;
    case ScaleResult::Undecodable:
      failures.Remember(photo.path, file.Stamp());
      return ThumbnailOutcome::None;
    case ScaleResult::Refused:
    case ScaleResult::NeedsMore:
      break;
  }
  return ThumbnailOutcome::None;
}

// Only the plain case is taken here; whatever else the photo is, its
// classes' own makers answer for it as they would one by one.
std::optional<std::vector<ThumbnailOutcome>> CThumbnailMaker::MakeMissingTogether(const std::vector<Photo>& photos,
                                                                                  const std::vector<Wanted>& wanted,
                                                                                  const DecodeContext& context) const {
  const Photo& photo = photos.front();
  if (IsVideoName(photo.path) || !EnsureFolder(m_strFolder)) return std::nullopt;
  for (const Photo& each : photos) {
    if (!EnsureFolder(FolderOf(each.target))) return std::nullopt;
  }
  CPhotoFile file;
  if (!OpenAsLookedUp(photo.path, photo.size, photo.writeNanoseconds, context.failures, file) ||
      !FitsTheBudget(file, context.budget) || SignatureFormat(file) != PhotoFormat::Jpeg)
    return std::nullopt;
  std::vector<BoxTarget> targets;
  for (std::size_t i = 0; i < wanted.size(); ++i) targets.push_back({wanted[i].sizeClass.box, photos[i].target});
  const std::optional<ScaleResult> result = ReadAndScaleTogether(file, targets, context.budget);
  if (!result) return std::nullopt;
  std::vector<ThumbnailOutcome> outcomes;
  for (const Photo& each : photos) {
    if (*result == ScaleResult::Saved && FileExists(each.target)) {
      outcomes.push_back(ThumbnailOutcome::Ready);
    } else {
      outcomes.push_back(ThumbnailOutcome::None);
    }
  }
  if (*result == ScaleResult::Undecodable) context.failures.Remember(photo.path, file.Stamp());
  return outcomes;
}

std::optional<std::vector<ThumbnailOutcome>> CThumbnailMaker::MakeTogether(const std::string& filePath,
                                                                           const std::vector<Wanted>& wanted) const {
  std::optional<std::vector<ThumbnailOutcome>> outcomes;
  m_decode.Request({[&](const DecodeContext& context) { outcomes = MakeTogether(filePath, wanted, context); }});
  return outcomes;
}

std::optional<std::vector<ThumbnailOutcome>> CThumbnailMaker::MakeTogether(const std::string& filePath,
                                                                           const std::vector<Wanted>& wanted,
                                                                           const DecodeContext& context) const {
  std::vector<ThumbnailOutcome> outcomes(wanted.size(), ThumbnailOutcome::None);
  std::vector<Photo> photos;
  std::vector<Wanted> missing;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    Photo photo;
    if (std::optional<ThumbnailOutcome> found = LookUp(filePath, wanted[i].thumbnailName, photo)) {
      outcomes[i] = *found;
    } else {
      photos.push_back(std::move(photo));
      missing.push_back(wanted[i]);
      at.push_back(i);
    }
  }
  if (missing.size() < 2) return std::nullopt;
  const std::optional<std::vector<ThumbnailOutcome>> made = MakeMissingTogether(photos, missing, context);
  if (!made) return std::nullopt;
  for (std::size_t k = 0; k < at.size(); ++k) outcomes[at[k]] = (*made)[k];
  return outcomes;
}

ThumbnailOutcome CThumbnailMaker::Make(const std::string& filePath, const std::string& thumbnailName) const {
  Photo photo;
  if (std::optional<ThumbnailOutcome> found = LookUp(filePath, thumbnailName, photo)) return *found;
  ThumbnailOutcome outcome = ThumbnailOutcome::None;
  m_decode.Request({[&](const DecodeContext& context) { outcome = MakeMissing(photo, context); }});
  return outcome;
}

ThumbnailOutcome CThumbnailMaker::Make(const std::string& filePath, const std::string& thumbnailName,
                                       const DecodeContext& context) const {
  Photo photo;
  if (std::optional<ThumbnailOutcome> found = LookUp(filePath, thumbnailName, photo)) return *found;
  return MakeMissing(photo, context);
}

// A video's poster brings its duration, found or just made.
void CThumbnailMaker::ReadDurations(std::vector<ThumbnailJob>& jobs, const std::vector<Photo>& photos) {
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].result == ThumbnailOutcome::Ready && IsVideoName(photos[i].path))
      jobs[i].durationMs = ReadVideoDuration(photos[i].target);
  }
}

std::int64_t CThumbnailMaker::Duration(const std::string& thumbnailName) const {
  if (!IsCacheName(thumbnailName)) return -1;
  return ReadVideoDuration(JoinPath(m_strFolder, thumbnailName));
}

void CThumbnailMaker::MakeAll(std::vector<ThumbnailJob>& jobs) const {
  // The cached ones cost a lookup each; only the rest go to the decode threads.
  std::vector<Photo> photos(jobs.size());
  std::vector<std::size_t> missing;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::optional<ThumbnailOutcome> found = LookUp(jobs[i].filePath, jobs[i].thumbnailName, photos[i]);
    if (found) {
      jobs[i].result = *found;
    } else {
      missing.push_back(i);
    }
  }
  if (missing.empty()) {
    ReadDurations(jobs, photos);
    return;
  }
  // Largest first, so that no big photo is left to run alone at the end.
  std::stable_sort(missing.begin(), missing.end(),
                   [&](std::size_t a, std::size_t b) { return photos[a].size > photos[b].size; });

  std::vector<CDecodeService::Work> works;
  works.reserve(missing.size());
  for (std::size_t i : missing)
    works.push_back([&, i](const DecodeContext& context) { jobs[i].result = MakeMissing(photos[i], context); });
  m_decode.Request(works);
  ReadDurations(jobs, photos);
}

}  // namespace velto
