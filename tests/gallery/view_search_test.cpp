// The phone gallery's search in a temporary home: names found by any part
// and tags by their words across every album, both without regard to case
// or accents, a tag found back to its file, and the name index's rules.

#include <gtest/gtest.h>

#include <string>

#include "gallery/finding/NameIndex.h"
#include "site/PageResponse.h"
#include "site/PathMapping.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/gallery/GalleryPageFixture.h"

namespace velto::test {
namespace {

// Sends hand-built requests through the gallery's router and judges the answer by the photo tiles
// and links in its HTML. The set-up puts two albums, an empty catalogue and a name index behind
// one site; tags are posted and searches routed against that same site. A new router serves each
// call, so whatever a search knows of an earlier tag has outlived the router that saved it. The
// last test needs none of this and asks the index directly.
class ViewSearchTest : public GalleryPageTest {
 protected:
  void SetUp() override {
    m_site.names = &m_names;
    SetAlbums({{"Trip", "summer"}, {"Home", "winter"}});
    // One name holds an accented É, another a plain capital ELAN one folder deeper, so a query in
    // either spelling has to reach both.
    for (const char* file : {"Trip/Élan Vital.jpg", "Trip/sub/beach_ELAN.png", "Trip/notes.txt", "Home/cat.jpg",
                             "Home/dog.jpg"}) {
      m_home.WriteFile(std::string("albums/") + file, "x");
    }
    MakeEmptyCatalogue(m_home.Path("velto.mdb"));
    m_catalog.PrepareDatabase(m_home.Path("velto.mdb"), m_home.Path("no-shipped-copy.mdb"));
  }
  CPageRequest ViewRequest(const std::string& address, const std::string& query) {
    std::optional<std::string> album = ViewAlbumPath(m_site, address);
    std::string localPath;
    PathKind kind = MapRequestPath(m_site, album.value_or("/"), localPath);
    CPageRequest request = Request(false, "", kind, localPath, album.value_or("/"), query);
    request.view = true;
    return request;
  }
  std::string Search(const std::string& query) {
    CGalleryRouter router(m_site);
    std::optional<CPageAnswer> page = router.Route(ViewRequest("/view/search", query));
    // Not an ASSERT, which cannot be used in a function that returns a value. A missing page still
    // fails here, even where the caller expects no tiles and would be content with the empty
    // string.
    EXPECT_TRUE(page);
    return page ? page->body : "";
  }
  void Tag(const std::string& address, const std::string& body) {
    CGalleryRouter router(m_site);
    CPageRequest request = ViewRequest(address, "action=tag&reply=text");
    std::vector<char> bytes(body.begin(), body.end());
    request.body = bytes;
    // A failed ASSERT leaves only this helper; the test that called it runs on.
    ASSERT_EQ(router.RoutePost(request).status, 200);
  }
  static int Tiles(const std::string& page) {
    int count = 0;
    // Each look starts one character past the last hit, or the same tile would be found forever.
    for (std::size_t at = page.find("class=\"tile photo\""); at != std::string::npos;
         at = page.find("class=\"tile photo\"", at + 1)) {
      ++count;
    }
    return count;
  }

  CNameIndex m_names;
};

TEST_F(ViewSearchTest, NamesAreFoundByAnyPartAcrossAlbums) {
  struct Case {
    const char* query;
    int tiles;
    const char* expected;  // an address that must be among them
  };
  const Case cases[] = {
      {"q=elan", 2, "/view/Trip/%C3%89lan%20Vital.jpg"},
      {"q=%C3%A9LAN", 2, "/view/Trip/sub/beach_ELAN.png"},  // "éLAN"
      {"q=an+vi", 1, "/view/Trip/%C3%89lan%20Vital.jpg"},    // every word, a part of the name
      {"q=vital++%C3%A9lan", 1, "/view/Trip/%C3%89lan%20Vital.jpg"},  // in any order
      {"q=elan+png", 1, "/view/Trip/sub/beach_ELAN.png"},
      {"q=elan+gif", 0, ""},
      {"q=.jpg", 3, "/view/Home/dog.jpg"},
      {"q=notes", 0, ""},  // not a photo
      {"q=trip", 0, ""},   // the album's name is no file's
  };
  for (const Case& c : cases) {
    const std::string page = Search(c.query);
    EXPECT_EQ(Tiles(page), c.tiles) << c.query;
    // An empty string is found in any page, so there is nothing to check for the cases without an
    // address.
    if (*c.expected) {
      EXPECT_NE(page.find(c.expected), std::string::npos) << c.query;
    }
  }
}

TEST_F(ViewSearchTest, ASavedTagFindsItsPhotoUntilItIsChanged) {
  Tag("/view/Home/cat.jpg", "tag=Gr%C3%A9goire+on+the+sofa");  // "Grégoire on the sofa"
  // An untagged neighbour in the same album: the single tile expected below shows that the tag
  // stays with its own photo.
  m_home.WriteFile("albums/Home/new.jpg", "x");
  for (const char* query : {"q=gregoire", "q=GR%C3%89GOIRE+sofa", "q=sofa"}) {
    const std::string page = Search(query);
    EXPECT_EQ(Tiles(page), 1) << query;
    EXPECT_NE(page.find("href=\"/view/Home/cat.jpg\""), std::string::npos) << query;
    EXPECT_NE(page.find("<span class=tag>Grégoire on the sofa</span>"), std::string::npos) << query;
  }
  // The new tag takes the place of the old one, so the old words must stop matching.
  Tag("/view/Home/cat.jpg", "tag=armchair");
  EXPECT_EQ(Tiles(Search("q=sofa")), 0);
  EXPECT_EQ(Tiles(Search("q=armchair")), 1);
}

TEST_F(ViewSearchTest, TheTextIsEscapedAndAnEmptySearchAsksForOne) {
  const std::string page = Search("q=%3Cb%3E%22");
  EXPECT_EQ(page.find("<b>\""), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;&quot;"), std::string::npos);
  EXPECT_EQ(Tiles(page), 0);
  // This query has no q at all, unlike one whose words find nothing.
  EXPECT_NE(Search("/").find("Type a word"), std::string::npos);
  // Every page of the view carries the search box.
  CGalleryRouter router(m_site);
  std::optional<CPageAnswer> albums = router.Route(ViewRequest("/view/", "/"));
  ASSERT_TRUE(albums);
  EXPECT_NE(albums->body.find("action=\"/view/search\""), std::string::npos);
}

TEST_F(ViewSearchTest, ALongTextIsAnsweredWithItsBoundsAndANulByteFindsNothing) {
  Tag("/view/Home/cat.jpg", "tag=seaside+sun");
  const std::string eightWords = "q=cat+a+b+c+d+e+f+g";
  const std::string longest = "q=cat+" + std::string(196, 'x');  // 200 characters
  struct Case {
    std::string query;
    int tiles;
    const char* message;  // empty: searched
  };
  // The limits count what is left after blanks and decoding: 20,000 leading blanks pass, and é is
  // one character though two bytes. A text cut at its NUL byte would search for "seaside" or "cat"
  // and show one tile, so zero proves it is taken whole.
  const Case cases[] = {
      {eightWords, 0, ""},
      {eightWords + "+h", 0, "Search for at most 8 words."},
      {"q=" + std::string(20000, '+') + "cat", 1, ""},  // blanks are no words
      {"q=%C3%A9" + std::string(199, 'x'), 0, ""},      // 200 characters in 201 bytes
      {longest, 0, ""},
      {longest + "x", 0, "Search for at most 200 characters."},
      {"q=seaside", 1, ""},
      {"q=seaside%00sun", 0, ""},  // neither a name nor a tag holds it
      {"q=cat%00", 0, ""},
  };
  for (const Case& c : cases) {
    const std::string page = Search(c.query);
    EXPECT_EQ(Tiles(page), c.tiles) << c.query.substr(0, 40);
    // No tiles could also mean that the search failed; this tells the two apart.
    EXPECT_EQ(page.find("could not be searched"), std::string::npos) << c.query.substr(0, 40);
    if (*c.message) {
      EXPECT_NE(page.find(std::string("<p class=empty>") + c.message + "</p>"), std::string::npos) << page;
      // A refused search must not also claim that nothing was found.
      EXPECT_EQ(page.find("No photo's name"), std::string::npos);
    } else {
      EXPECT_EQ(page.find("Search for at most"), std::string::npos) << c.query.substr(0, 40);
    }
  }
  EXPECT_NE(Search("q=seaside%00sun").find("No photo's name or tag holds"), std::string::npos);
}

TEST(NameIndex, FindsOneHitANameAndTagRowsByChecksumAndOneTime) {
  CNameIndex index;
  EXPECT_TRUE(index.OlderThan(std::chrono::hours(1)));
  auto entry = [](const char* path, const char* name, const char* create, const char* modify) {
    // The key takes the two times before the name, while the helper's arguments put the name
    // first.
    return NameEntry{path, TagKey{create, modify, name}};
  };
  // The first two entries share "1_2", so only their times can tell them apart below.
  index.Replace({entry("/A/aaa.jpg", "1_2", "C1", "M1"), entry("/A/b/aXa.jpg", "1_2", "C2", "M2"),
                 entry("/B/Ça.jpg", "3_2", "C3", "M3")});
  EXPECT_FALSE(index.OlderThan(std::chrono::hours(1)));
  EXPECT_EQ(index.Find("a", 10).size(), 3u);  // "aaa" counts once
  EXPECT_EQ(index.Find("a", 2).size(), 2u);
  EXPECT_EQ(index.Find("CA.J", 10).size(), 1u);
  EXPECT_EQ(index.Find("jpg/", 10).size(), 0u);  // names only, not their folders
  // The length is given because a plain literal would end at the NUL and look for "jpg", which all
  // three names hold.
  EXPECT_EQ(index.Find(std::string_view("jpg\0/", 5), 10).size(), 0u);
  EXPECT_EQ(index.Find("", 10).size(), 0u);
  EXPECT_EQ(index.Find("  ", 10).size(), 0u);
  EXPECT_EQ(index.Find("jpg axa", 10).size(), 1u);
  // "C2" alone picks the second entry, as "M1" alone picks the first in the next check; with
  // neither time matching, the shared "1_2" is not enough.
  EXPECT_EQ(index.FilesOf(TagRow{"1_2", "C2", "M9", "t"}).size(), 1u);  // modified since
  EXPECT_EQ(index.FilesOf(TagRow{"1_2", "C9", "M1", "t"}).size(), 1u);  // created anew
  EXPECT_EQ(index.FilesOf(TagRow{"1_2", "C9", "M9", "t"}).size(), 0u);
}

}  // namespace
}  // namespace velto::test
