#pragma once
// Reading a folder listing as the browser gets it: the grid's layout, the
// cells' titles in page order, the pager and the script's values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GalleryServer.h"

namespace velto::test {

class FolderListingTest : public ::testing::Test {
 protected:
  HttpResponse Get(const std::string& target, const std::string& cookie = "") {
    std::string headers = cookie.empty() ? "" : "Cookie: " + cookie + "\r\n";
    std::optional<HttpResponse> response =
        m_gallery.Exchange("GET " + target + " HTTP/1.1\r\nConnection: keep-alive\r\n" + headers + "\r\n");
    EXPECT_TRUE(response) << target;
    return response.value_or(HttpResponse{});
  }

  // Adds an album of that alias on a new folder below the home; returns the folder.
  std::string Album(const std::string& alias) {
    std::string folder = m_gallery.Home().MakeDir("albums/" + alias);
    m_albums.emplace_back(alias, folder);
    m_gallery.SetAlbums(m_albums);
    return folder;
  }

  // The grid as rows of "E" (an entry's cell) and "_" (an empty cell),
  // rows separated by spaces: "EE E_ __".
  static std::string Layout(const std::string& page) {
    std::size_t start = page.find("<TABLE cellspacing=\"2\" cellpadding=\"2\" width=100%>");
    std::size_t end = page.find("</TABLE>", start);
    if (start == std::string::npos || end == std::string::npos) return "no grid";
    std::string grid = page.substr(start, end - start);
    std::string layout;
    for (std::size_t at = grid.find("<T"); at != std::string::npos; at = grid.find("<T", at + 1)) {
      if (grid.compare(at, 5, "<TR>\r") == 0) {
        if (!layout.empty()) layout += ' ';
      } else if (grid.compare(at, 20, "<TD class=thumb1></T") == 0) {
        layout += '_';
      } else if (grid.compare(at, 16, "<TD class=thumb1") == 0) {
        layout += 'E';
      }
    }
    return layout;
  }

  // The entries' names in page order, from their links' titles.
  static std::vector<std::string> Titles(const std::string& page) {
    std::vector<std::string> titles;
    const std::string mark = "<a title=\"";
    for (std::size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + 1)) {
      std::size_t start = at + mark.size();
      std::size_t end = page.find_first_of("\r\"", start);
      titles.push_back(page.substr(start, end - start));
    }
    return titles;
  }

  static std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
    return joined;
  }

  static bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

  GalleryServer m_gallery;
  std::vector<std::pair<std::string, std::string>> m_albums;
};

}  // namespace velto::test
