// The phone view's pages through the real server: the markup each page is
// known by, with names that need escaping in every place they are put.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/media/ImageLibrary.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/gallery/TestImages.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

// Checks page text byte for byte against a small album whose folder, photo and tag names hold
// characters that are special in HTML and in addresses. SetUp writes the album to disk, lists it
// and starts the server; the tests then send raw HTTP requests to it and search the answers for
// exact pieces of markup. The expected sizes, dates and counts all come from the files SetUp
// writes, so a change there has to be carried into the tests' strings.
class ViewMarkupOverHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartImageLibrary("velto-test"));
    MakeEmptyCatalogue(m_gallery.Home().Path("velto.mdb"));
    const std::string album = m_gallery.Home().MakeDir("albums/trip");
    m_gallery.Home().MakeDir("albums/trip/a & <b>");
    m_gallery.Home().MakeDir("albums/trip/empty");
    // 80 by 40 is what the tests find again as the ratio 2.0000 (80 / 40) in the tile's style and
    // as the pixels line of the details.
    TestImage image(80, 40, {90, 160, 60});
    // Set before Save so that it goes into the file: the day heading "Thursday 14 July 2022" and
    // the "Taken" line are expected from it.
    image.SetExifText("ifd2-DateTimeOriginal", "2022:07:14 10:00:00");
    ASSERT_TRUE(image.Save(album + "/a & <b>/it's \"q\".jpg"));
    // Not a video any decoder reads: no poster, so a plain file's tile.
    m_gallery.Home().WriteFile("albums/trip/a & <b>/clip.mp4", "not a video");
    // One more than a chunk's tiles.
    for (int i = 0; i <= 60; ++i) m_gallery.Home().WriteFile("albums/trip/many/" + std::to_string(i) + ".mp4", "x");
    m_gallery.SetAlbums({{"trip", album}});
    ASSERT_TRUE(m_gallery.Start());
  }

  // The target goes into the request line as it is, so it must already be percent-encoded: a bare
  // space would end it early. An exchange without an answer gives a default HttpResponse, so the
  // caller's checks still run.
  HttpResponse Get(const std::string& target) {
    return m_gallery
        .Exchange("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_gallery.Port()) +
                  "\r\nConnection: close\r\n\r\n")
        .value_or(HttpResponse{});
  }

  GalleryServer m_gallery;
};

TEST_F(ViewMarkupOverHttp, EachPageCarriesItsMarkupWithItsNamesEscaped) {
  // "a & <b>" percent-encoded, without a closing slash: cases add "/" for the folder's page or "/"
  // and a name for a file's.
  const std::string folder = "/view/trip/a%20%26%20%3Cb%3E";
  struct Case {
    std::string target;
    // Each piece is looked for from the start of the body, so their order in this list is not
    // checked.
    std::vector<std::string> pieces;
    std::vector<std::string> absent = {};
  };
  // The same name is expected in two forms: percent-encoded in addresses, as entities in text. The
  // numbers follow from SetUp: 61 clips less a chunk of 60 leave "1 left", and from=1 skips
  // clip.mp4, the first of the folder's two files, leaving the photo's tile.
  const Case cases[] = {
      {"/view/trip/",
       {"<li class=\"tile folder\" style=\"--ar:1.5000\"><a href=\"/view/trip/a%20%26%20%3Cb%3E/\"><span class=pic>"
        "<img class=lazy alt=\"a &amp; &lt;b&gt;\"",
        "<span class=name>a &amp; &lt;b&gt;</span><span class=count>1 photo &middot; 1 video &middot; 0 folders</span></a></li>\n",
        "<a href=\"/view/trip/empty/\"><span class=pic><span class=nocover aria-hidden=true></span></span>"
        "<span class=name>empty</span><span class=count>0 photos &middot; 0 folders</span>"}},
      {folder + "/",
       {"<li class=\"tile photo\" style=\"--ar:2.0000\"><a href=\"" + folder + "/it%27s%20%22q%22.jpg\">",
        "sizes=\"(max-width: 600px) 50vw, 240px\"></noscript></span><span class=label><span class=name>"
        "it&#39;s &quot;q&quot;.jpg</span></span></a></li>\n",
        "<li class=\"tile file\" style=\"--ar:1\"><a href=\"" + folder + "/clip.mp4\">"}},
      {"/view/trip/many/?sort=-1",
       {"<ul class=grid id=grid data-count=61>\n",
        "<li class=more><a class=more href=\"/view/trip/many/?from=60&amp;sort=-1\">More (1 left)</a></li>\n</ul>\n"}},
      {folder + "/?sort=-5", {"<li class=day><h2>Thursday 14 July 2022</h2></li>\n"}},
      {folder + "/?from=1&part=1",
       {"<li class=\"tile photo\" style=\"--ar:2.0000\">"},
       {"clip.mp4", "<main>", "</body>"}},
      {folder + "/it%27s%20%22q%22.jpg?get=details",
       {"<dl class=facts><dt>Taken</dt><dd data-key=date>2022-07-14 10:00:00</dd>", "<dd data-key=pixels>80 \u00d7 40</dd>"}},
      {folder + "/clip.mp4",
       {"<source id=source src=\"/trip/a%20%26%20%3Cb%3E/clip.mp4\" type=\"video/mp4\"></video>",
        "<span id=counter>1 / 2</span>", "<section class=tools><h1 id=name>clip.mp4</h1>\n<div class=actions>",
        "href=\"" + folder + "/\">Folder</a></div>\n</section>\n"}},
      {"/view/search?q=it%27s",
       {"<main><h1>Photos with \"it&#39;s\"</h1>\n<ul class=grid id=results data-count=1>\n<li class=\"tile photo\""}},
      {"/view/search?q=%3Cb%3E%22", {"<p class=empty>No photo's name or tag holds \"&lt;b&gt;&quot;\".</p>\n</main>\n"}},
      {"/view/search?q=nothing", {"<p class=empty>No photo's name or tag holds \"nothing\".</p>\n</main>\n"}},
      {"/view/search", {"<main><h1>Search</h1>\n<p class=empty>Type a word of a tag or a file name above.</p>\n"}},
  };
  for (const Case& c : cases) {
    const HttpResponse answer = Get(c.target);
    EXPECT_EQ(answer.status, 200) << c.target;
    for (const std::string& piece : c.pieces)
      EXPECT_NE(answer.body.find(piece), std::string::npos) << c.target << " lacks " << piece << "\n" << answer.body;
    // An empty body would pass this too, which is why every case also names at least one piece
    // that must be there.
    for (const std::string& piece : c.absent)
      EXPECT_EQ(answer.body.find(piece), std::string::npos) << c.target << " has " << piece;
  }
}

// Without script a tag is saved by the form, and the viewer comes back
// saying so, the tag escaped in its line and in the form.
TEST_F(ViewMarkupOverHttp, ASavedTagComesBackInTheViewersLinesEscaped) {
  // Used for both the Host and the Origin line, so the post names the server's own address as the
  // site it comes from.
  const std::string host = "127.0.0.1:" + std::to_string(m_gallery.Port());
  // Form encoding of <x> & "y", where + stands for a space. Content-Length counts these encoded
  // bytes, 23, not the decoded tag.
  const std::string body = "tag=%3Cx%3E+%26+%22y%22";
  const HttpResponse answer =
      m_gallery
          .Exchange("POST /view/trip/a%20%26%20%3Cb%3E/it%27s%20%22q%22.jpg?action=tag HTTP/1.1\r\nHost: " + host +
                    "\r\nOrigin: http://" + host + "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                    "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body)
          .value_or(HttpResponse{});
  ASSERT_EQ(answer.status, 200);
  for (const std::string piece :
       {"<section class=tools id=tools>\n<p class=notice role=status>Tag saved.</p>\n"
        "<p class=tag id=tag>&lt;x&gt; &amp; &quot;y&quot;</p>\n<details class=details id=details>",
        "name=tag maxlength=250 value=\"&lt;x&gt; &amp; &quot;y&quot;\">",
        "</section>\n<script type=application/json id=photos>{\"folder\":"})
    EXPECT_NE(answer.body.find(piece), std::string::npos) << piece << "\n" << answer.body;
}

}  // namespace
}  // namespace velto::test
