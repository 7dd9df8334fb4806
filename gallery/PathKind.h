#pragma once
// What the path mapping found a request path to name. A thumbnail is served
// like an album file but is no file of an album: nothing may delete or tag it.

namespace velto {

enum PathKind { kKindAlbumFolder = 1, kKindAlbumFile = -1, kKindThumbnail = -2, kKindMusic = 3, kKindOther = -100 };

}  // namespace velto
