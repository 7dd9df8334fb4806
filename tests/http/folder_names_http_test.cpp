// Names that mean something in HTML, scripts or addresses list, link and
// open as themselves: each layer of escaping in the listing is undone the
// way a browser undoes it and must give the name back. Also the folder
// frame page that holds the listing.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/TextRoutines.h"
#include "platform/ConfigFile.h"
#include "tests/gallery/TestImages.h"
#include "tests/http/FolderListing.h"

namespace velto::test {
namespace {

const std::vector<std::string> kAwkwardNames = {
    "a\"b.jpg", "<b>.jpg", "it's.jpg", "x&y.jpg", "100%.jpg", "a%41.jpg", "a#b.jpg", "semi;colon.jpg",
    "\xc3\x89t\xc3\xa9.jpg", "what?.jpg", "back\\slash.jpg"};

std::string HtmlUnescape(const std::string& text) {
  static const std::pair<const char*, char> kReferences[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (auto [reference, c] : kReferences) {
      if (text.compare(i, std::string(reference).size(), reference) == 0) {
        out += c;
        i += std::string(reference).size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// \xNN escapes of a script string literal.
std::string ScriptUnescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// What a script's encodeURIComponent makes of a name.
std::string EncodeUriComponent(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || std::string("-_.!~*'()").find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Every quoted argument that follows marker, up to the closing "')".
std::vector<std::string> Arguments(const std::string& page, const std::string& marker, char end) {
  std::vector<std::string> found;
  for (std::size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1)) {
    std::size_t start = at + marker.size();
    found.push_back(page.substr(start, page.find(end, start) - start));
  }
  return found;
}

class FolderNames : public FolderListingTest {};

TEST_F(FolderNames, AwkwardNamesListLinkAndOpenAsThemselves) {
  std::string folder = Album("trip");
  TestImage photo(64, 48, {200, 80, 40});
  ASSERT_TRUE(photo.Valid());
  for (const std::string& name : kAwkwardNames) {
    // The image library reads options from a file name: save plainly, then rename.
    ASSERT_TRUE(photo.Save(folder + "/plain.jpg"));
    ASSERT_EQ(std::rename((folder + "/plain.jpg").c_str(), (folder + "/" + name).c_str()), 0) << name;
  }
  ASSERT_TRUE(m_gallery.Start());

  HttpResponse listing = Get("/trip?action=lt", "pagetype=all");
  const std::string& page = listing.body;
  ASSERT_EQ(listing.status, 200);
  // None of the names stands raw in the page where markup could take it.
  for (const char* raw : {"<b>.jpg", "a\"b.jpg", "x&y.jpg"}) EXPECT_FALSE(Has(page, raw)) << raw;

  std::vector<std::string> listed;
  for (const std::string& item : Arguments(page, "\r\nimage_list[", '\r')) {
    std::size_t open = item.find('"');
    listed.push_back(ScriptUnescape(item.substr(open + 1, item.rfind('"') - open - 1)));
  }
  std::vector<std::string> linked;
  for (const std::string& argument : Arguments(page, "javascript:checkht('", '\'')) {
    // The attribute, then the javascript: link's percent-decoding, then the script string.
    std::string link;
    PercentDecode(HtmlUnescape(argument), link);
    linked.push_back(ScriptUnescape(link));
  }
  std::vector<std::string> titles;
  for (const std::string& title : Titles(page)) titles.push_back(HtmlUnescape(title));
  std::vector<std::string> expected = kAwkwardNames;
  std::sort(expected.begin(), expected.end());
  for (auto* names : {&listed, &linked, &titles}) {
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, expected);
  }

  // Each photo got its thumbnail, and its address (as the script builds it)
  // opens the photo itself and its viewer.
  std::vector<std::string> thumbnails = Arguments(page, "src=\"/thumbnail/", '"');
  EXPECT_EQ(thumbnails.size(), kAwkwardNames.size());
  for (const std::string& thumbnail : thumbnails) {
    HttpResponse picture = Get("/thumbnail/" + HtmlUnescape(thumbnail));
    EXPECT_EQ(picture.status, 200) << thumbnail;
    EXPECT_EQ(picture.Header("content-type"), "image/jpeg") << thumbnail;
  }
  std::string bytes = m_gallery.Home().ReadFile(folder + "/" + kAwkwardNames[0]);
  for (const std::string& name : kAwkwardNames) {
    HttpResponse file = Get("/trip/" + EncodeUriComponent(name));
    EXPECT_EQ(file.status, 200) << name;
    EXPECT_EQ(file.body, bytes) << name;
    EXPECT_EQ(Get("/trip/" + EncodeUriComponent(name) + "?action=ht").status, 200) << name;
  }
}

TEST_F(FolderNames, AwkwardFolderNamesInTheTrailAndLinks) {
  Album("trip");
  std::string name = "my \"trip\" & <co> 100%";
  m_gallery.Home().MakeDir("albums/trip/" + name);
  m_gallery.Home().WriteFile("albums/trip/" + name + "/p.txt", "");
  ASSERT_TRUE(m_gallery.Start());

  std::string top = Get("/trip?action=lt").body;
  std::vector<std::string> folders = Arguments(top, "javascript:checkdr('", '\'');
  ASSERT_EQ(folders.size(), 1u);
  std::string link;
  PercentDecode(HtmlUnescape(folders[0]), link);
  EXPECT_EQ(ScriptUnescape(link), name);

  std::string encoded = "/trip/my%20%22trip%22%20%26%20%3Cco%3E%20100%25";
  std::string inside = Get(encoded + "?action=lt").body;
  EXPECT_TRUE(Has(inside, "var image_loc = \"" + encoded + "/\";"));
  EXPECT_TRUE(Has(inside, "<A class=lbl2 href='" + encoded + "'>my &quot;trip&quot; &amp; &lt;co&gt; 100%</A>"));
  EXPECT_TRUE(Has(inside, "var ht = \"/trip?action=lt\";"));
  // In a javascript: link the browser percent-decodes once more before the script runs.
  std::string encodedInLink = "/trip/my%2520%2522trip%2522%2520%2526%2520%253Cco%253E%2520100%2525";
  EXPECT_TRUE(Has(inside, "javascript:checkpg('" + encodedInLink + "?sort=1')"));
  EXPECT_TRUE(Has(inside, "javascript:checkall('" + encodedInLink + "')"));
}

TEST_F(FolderNames, AlbumFolderAddressIsTheFolderFramePage) {
  std::string folder = Album("trip");
  m_gallery.Home().MakeDir("albums/trip/day1");
  m_gallery.Home().WriteFile("albums/trip/photo.jpg", "not really a photo");
  m_gallery.SetWebShare(1);
  ASSERT_TRUE(m_gallery.Start());

  HttpResponse frame = Get("/trip");
  EXPECT_EQ(frame.statusLine, "HTTP/1.1 200 Ok");
  EXPECT_EQ(frame.Header("cache-control"), "no-cache");
  const std::string& page = frame.body;
  EXPECT_TRUE(Has(page, "<TITLE>Tessaly Digital Photo Album Manager</TITLE>"));
  EXPECT_TRUE(Has(page, "var forbid = 0;"));
  EXPECT_TRUE(Has(page, "name=\"fra_left\" id=\"fra_left\" src=\"/trip?action=load\""));
  EXPECT_TRUE(Has(page, "name=\"fra\" id=\"fra\" src=\"/empty.htm\""));
  EXPECT_TRUE(Has(page, "name=\"I1\""));
  EXPECT_TRUE(Has(page, "<OPTION value=\"10\">10 seconds</OPTION><OPTION value=\"5\" selected>5 seconds</OPTION>"
                        "<OPTION value=\"3\">3 seconds</OPTION><OPTION value=\"8\">8 seconds</OPTION>"));
  for (int i = 1; i <= 13; ++i) {
    char image[40];
    std::snprintf(image, sizeof image, "src=\"/images/img%02d_0.png\"", i);
    EXPECT_TRUE(Has(page, image)) << image;
  }
  for (const char* span : {"id=span_a", "id=span_0", "id=span_1", "id=span_load", "id=select1"})
    EXPECT_TRUE(Has(page, span)) << span;
  EXPECT_EQ(page.substr(page.size() - 16), "</BODY>\n</HTML>\n");

  // The query travels to the listing frame; a remote browser gets the forbid flag.
  EXPECT_TRUE(Has(Get("/trip?css=red&x=1").body, "src=\"/trip?action=load&amp;css=red&amp;x=1\""));
  std::optional<HttpResponse> remote =
      m_gallery.Exchange("GET /trip/day1 HTTP/1.1\r\nHost: localhost\r\n\r\n", GalleryServer::kRemoteAddress);
  ASSERT_TRUE(remote);
  EXPECT_TRUE(Has(remote->body, "var forbid = 1;"));
  EXPECT_TRUE(Has(remote->body, "src=\"/trip/day1?action=load\""));
  // A file without an action is still the file itself.
  EXPECT_EQ(Get("/trip/photo.jpg").body, "not really a photo");
}

}  // namespace
}  // namespace velto::test
