#pragma once
// The gallery's page handlers beyond the main page and the album index.

#include "gallery/GalleryRouter.h"

namespace velto {

class CGalleryPages : public CGalleryRouter {
 public:
  using CGalleryRouter::CGalleryRouter;

  void EmptyPage(const std::string& path, const std::string& query, bool keepAlive, std::string& response);
  void MusicPage(const std::string& path, const std::string& query, bool keepAlive, std::string& response);
  void PlaylistResponse(const std::string& path, const std::string& query, bool keepAlive,
                        std::string& response);
};

}  // namespace velto
