#pragma once
// What the thumbnail maker answers for one photo, and so what the listing
// shows in its place.

namespace velto {

enum class ThumbnailOutcome {
  Ready,        // the thumbnail file is in the thumbnail folder, found or just made
  PhotoItself,  // the photo already fits the box; no file was written
  None,         // no thumbnail can be made: the file's icon
  NoSuchPhoto,  // the photo does not exist: the file's icon
};

}  // namespace velto
