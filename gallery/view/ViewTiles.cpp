#include "gallery/view/ViewTiles.h"

#include <algorithm>
#include <cstdio>

#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/finding/MediaPlaces.h"
#include "gallery/media/PhotoPixelSize.h"
#include "gallery/media/video/DurationText.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "gallery/view/ChosenCover.h"
#include "gallery/view/ViewPages.h"

namespace velto {

namespace {

// The grid's rows take each tile at its photo's aspect; one unknown is
// shown square, cropped. Extreme panoramas are held to a readable strip.
std::string AspectText(double aspect) {
  if (!(aspect > 0)) aspect = 1;
  aspect = std::clamp(aspect, 0.25, 4.0);
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", aspect);
  return text;
}

// A photo's or video's name and tag, laid over its foot when shown.
std::string Label(const std::string& name, const std::string& tag) {
  return FillPage<kViewLabelTemplate>(EscapeHtml(name), tag.empty() ? "" : FillPage<kViewLabelTagTemplate>(EscapeHtml(tag)));
}

std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

FolderSummary SummarizeFolder(const CSite& site, const std::string& localPath, const std::string& path) {
  FolderSummary summary;
  const std::optional<MediaFolder> place = MediaFolderOf(site, path, localPath);
  // The owner's choice, where there is one, before the first photo taken.
  const std::optional<std::string> chosen = place ? ChosenCover(site, *place, path, localPath) : std::nullopt;
  // The index counts everything below the folder without reading it.
  MediaSummary indexed;
  if (site.media && place && site.media->Summarize(*place, indexed) == kCatalogOk) {
    summary.photos = static_cast<int>(indexed.photos);
    summary.videos = static_cast<int>(indexed.videos);
    summary.folders = static_cast<int>(indexed.folders);
    if (chosen) {
      summary.cover = *chosen;
    } else if (!indexed.cover.empty()) {
      const std::size_t skip = place->folder.empty() ? 0 : place->folder.size() + 1;
      summary.cover = path + "/" + indexed.cover.substr(skip);
    }
    return summary;
  }
  // Until the index knows the folder: its own first photo by name, else
  // the first of its first sub-folder that has one, read from the disk.
  std::vector<DirectoryEntry> entries = ViewEntries(site, localPath, 0);
  const DirectoryEntry* firstFolder = nullptr;
  for (const DirectoryEntry& entry : entries) {
    if (entry.IsDirectory()) {
      ++summary.folders;
      if (!firstFolder) firstFolder = &entry;
    } else if (IsPhotoEntry(entry)) {
      if (summary.photos++ == 0) summary.cover = path + "/" + entry.name;
    } else if (IsVideoEntry(entry)) {
      ++summary.videos;
    }
  }
  if (chosen) {
    summary.cover = *chosen;
    return summary;
  }
  if (summary.cover.empty()) {
    for (const DirectoryEntry& entry : entries) {
      if (!entry.IsDirectory()) continue;
      std::vector<DirectoryEntry> inner = ViewEntries(site, localPath + "/" + entry.name, 0);
      for (const DirectoryEntry& photo : inner) {
        if (IsPhotoEntry(photo)) {
          summary.cover = path + "/" + entry.name + "/" + photo.name;
          break;
        }
      }
      if (!summary.cover.empty()) break;
    }
  }
  return summary;
}

std::string TilePicture(const std::string& photoPath, const std::string& alt) {
  std::string address = EscapeHtml(ViewAddress(photoPath));
  std::string sources;
  for (std::size_t i = 0; i < std::size(kTileBoxes); ++i) {
    if (i) sources += ", ";
    sources += address + "?size=" + std::to_string(kTileBoxes[i]) + " " + std::to_string(kTileBoxes[i]) + "w";
  }
  std::string first = address + "?size=" + std::to_string(kTileBoxes[0]);
  std::string altText = EscapeHtml(alt);
  // Without script the tile's width is guessed from the layout (the
  // template's sizes): two columns on a phone, about 240 px elsewhere.
  return FillPage<kViewTilePictureTemplate>(altText, sources, first, altText, first, sources);
}

std::string FolderTile(const std::string& path, const std::string& name, const std::string& description,
                       const FolderSummary& summary) {
  // Videos are named only where there are some, so a folder of photos
  // reads as before.
  std::string counts = Plural(summary.photos, "photo", "photos");
  if (summary.videos) counts = FillPage<kViewCountsTemplate>(counts, Plural(summary.videos, "video", "videos"));
  counts = FillPage<kViewCountsTemplate>(counts, Plural(summary.folders, "folder", "folders"));
  return FillPage<kViewFolderTileTemplate>(
      AspectText(1.5), EscapeHtml(ViewAddress(path)),
      summary.cover.empty() ? LoadPageTemplate(kViewNoCoverTemplate) : TilePicture(summary.cover, name), EscapeHtml(name),
      description.empty() ? "" : FillPage<kViewFolderDescriptionTemplate>(EscapeHtml(description)), counts);
}

double PhotoAspect(const std::string& localPath) {
  PhotoPixels size;
  return ReadPixelSize(localPath, size) ? static_cast<double>(size.width) / size.height : 0;
}

std::string PhotoTile(const std::string& path, const std::string& name, const std::string& tag,
                      const std::string& query, double aspect) {
  return FillPage<kViewPhotoTileTemplate>(AspectText(aspect), EscapeHtml(ViewAddress(path) + query),
                                          TilePicture(path, tag.empty() ? name : name + ": " + tag), Label(name, tag));
}

std::string VideoTile(const std::string& path, const std::string& name, const std::string& tag,
                      std::int64_t durationMs, const std::string& query, double aspect) {
  const std::string length = DurationText(durationMs);
  return FillPage<kViewVideoTileTemplate>(
      AspectText(aspect), EscapeHtml(ViewAddress(path) + query), TilePicture(path, tag.empty() ? name : name + ": " + tag),
      length.empty() ? LoadPageTemplate(kViewNoLengthTemplate) : FillPage<kViewLengthTemplate>(length, length),
      Label(name, tag));
}

}  // namespace velto
