#pragma once
// The thumbnail maker of one size class: a thumbnail is found in the
// thumbnail folder by its name, or made there from the photo, one at a time
// or a page's worth at once on the site's decode threads.
//
//   CThumbnailMaker maker(*site.decode, site.folders.thumbnails, kListingThumbnail, site.raw);
//   if (maker.Make(photoPath, name) == ThumbnailOutcome::Ready) ... "/thumbnail/" + name
//
// Videos (mp4, m4v, mov, webm, mkv, avi) get a poster of a frame a tenth
// of the way in, made the same way and named by the same rule.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gallery/thumbnails/ThumbnailClass.h"
#include "gallery/thumbnails/ThumbnailOutcome.h"

namespace velto {

class CDecodeService;
class CRawHelper;
struct DecodeContext;

// One thumbnail a listing wants; the maker fills in the outcome.
struct ThumbnailJob {
  std::string filePath;  // may hold %XX escapes
  std::string thumbnailName;
  ThumbnailOutcome result = ThumbnailOutcome::None;
  std::int64_t durationMs = -1;  // a video's, once its poster is Ready; -1 when unknown
};

class CThumbnailMaker {
 public:
  // raw: the helper that reads camera raw files; without one they get no
  // thumbnail.
  // decode: the threads that decode, whose callers wait for their own.
  CThumbnailMaker(CDecodeService& decode, std::string folder, ThumbnailClass sizeClass = kListingThumbnail,
                  const CRawHelper* raw = nullptr)
      : m_decode(decode), m_strFolder(std::move(folder)), m_class(sizeClass), m_pRaw(raw) {}

  // A missing one is made on the decode threads as a request.
  ThumbnailOutcome Make(const std::string& filePath, const std::string& thumbnailName) const;
  // Made right here, by work that already runs on a decode thread.
  ThumbnailOutcome Make(const std::string& filePath, const std::string& thumbnailName,
                        const DecodeContext& context) const;
  // The same for several photos at once, made in parallel.
  void MakeAll(std::vector<ThumbnailJob>& jobs) const;

  // Thumbnails of other classes of the same photo, into this maker's
  // folder, made from one decode where the photo allows: a plain JPEG
  // larger than every box. Their outcomes in order; nothing when they are
  // to be made one by one, each by its own class's maker.
  struct Wanted {
    ThumbnailClass sizeClass;
    std::string thumbnailName;
  };
  std::optional<std::vector<ThumbnailOutcome>> MakeTogether(const std::string& filePath,
                                                            const std::vector<Wanted>& wanted) const;
  std::optional<std::vector<ThumbnailOutcome>> MakeTogether(const std::string& filePath,
                                                            const std::vector<Wanted>& wanted,
                                                            const DecodeContext& context) const;

  // The duration kept beside a video's poster in this maker's folder, in
  // milliseconds; -1 when there is none.
  std::int64_t Duration(const std::string& thumbnailName) const;

 private:
  struct Photo;
  std::optional<ThumbnailOutcome> LookUp(const std::string& filePath, const std::string& thumbnailName,
                                         Photo& photo) const;
  ThumbnailOutcome MakeMissing(const Photo& photo, const DecodeContext& context) const;
  std::optional<std::vector<ThumbnailOutcome>> MakeMissingTogether(const std::vector<Photo>& photos,
                                                                   const std::vector<Wanted>& wanted,
                                                                   const DecodeContext& context) const;
  static void ReadDurations(std::vector<ThumbnailJob>& jobs, const std::vector<Photo>& photos);

  CDecodeService& m_decode;
  std::string m_strFolder;
  ThumbnailClass m_class;
  const CRawHelper* m_pRaw;
};

}  // namespace velto
