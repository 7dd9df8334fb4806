// The folder listing (action lt) over HTTP: the grid for every number of
// entries, paging, page type "all", size texts, shortened names, the Album
// filter, up targets, breadcrumbs, sort links and every sort order.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ConfigFile.h"
#include "tests/http/FolderListing.h"

namespace velto::test {
namespace {

// Requests folder listings from a real server and compares pieces of the returned HTML with the
// exact text expected, down to line ends and entities. A test first creates albums and files on
// disk, then starts the server, and then sends targets whose query picks page and sort order,
// while a cookie picks page size and theme. Layout and Titles from the base fixture reduce a page
// to short strings, so grids and orders compare as plain text. This constant is the cookie that
// asks for the long page instead of twelve entries.
constexpr const char* kAll = "pagetype=all";

// count files e01.txt, e02.txt, ... in the album's folder.
void FillAlbum(const TempDir& home, const std::string& alias, int count) {
  // The padding to two digits makes name order equal number order, so e13.txt is known to open
  // page 2. A count of 0 writes nothing and leaves the album empty.
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "albums/%s/e%02d.txt", alias.c_str(), i);
    home.WriteFile(name, "x");
  }
}

// ASSERT_EQ needs a function that returns void, and on failure it leaves this helper alone: the
// calling test goes on with the failure recorded.
void SetWriteTime(const std::string& path, time_t seconds) {
  // utimensat takes the access time first and the modification time second; both get the same
  // whole second, so no fraction can influence the date order.
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The server is not started here. Each test adds its albums and calls Start itself, so it decides
// what exists before the first request.
class FolderListing : public FolderListingTest {
 protected:
  // An album of count files, named by its count: /n5, /n13, ...
  void CountedAlbum(int count) {
    std::string alias = "n" + std::to_string(count);
    Album(alias);
    FillAlbum(m_gallery.Home(), alias, count);
  }
};

TEST_F(FolderListing, GridPagesAndControlsForEachNumberOfEntries) {
  // The counts sit around the page size of 12, two columns by six rows: none, part of a page,
  // exactly one, one entry over, and 30, which makes pages of 12, 12 and 6.
  for (int count : {0, 5, 12, 13, 30}) CountedAlbum(count);
  ASSERT_TRUE(m_gallery.Start());

  // A short page is still padded to six rows with empty cells. With the "all" cookie the grid
  // grows instead: 13 entries give a seventh row, "E_", and that is the one case where scrolling
  // is "yes"; 12 entries still fit and keep "no". The &amp; in the targets is sent literally, so
  // the server has to find page and action around it.
  struct Case {
    const char* target;
    const char* cookie;
    const char* layout;
    const char* counter;
    int previousPage;  // 0: the bare image
    int nextPage;
    const char* scrolling;
  } cases[] = {
      {"/n5?action=lt", "", "EE EE E_ __ __ __", "&nbsp;Page:1/1&nbsp;", 0, 0, "no"},
      {"/n0?action=lt", "", "__ __ __ __ __ __", "&nbsp;Page:0/0&nbsp;", 0, 0, "no"},
      {"/n0?action=lt", kAll, "__ __ __ __ __ __", "&nbsp;Page:0/0&nbsp;", 0, 0, "no"},
      {"/n13?action=lt", "", "EE EE EE EE EE EE", "&nbsp;Page:1/2&nbsp;", 0, 2, "no"},
      {"/n13?page=2&sort=-1&amp;action=lt", "", "E_ __ __ __ __ __", "&nbsp;Page:2/2&nbsp;", 1, 0, "no"},
      // Beyond the last page: the last page; zero, negative or no number: the first.
      {"/n13?page=9&amp;action=lt", "", "E_ __ __ __ __ __", "&nbsp;Page:2/2&nbsp;", 1, 0, "no"},
      {"/n13?page=0&amp;action=lt", "", "EE EE EE EE EE EE", "&nbsp;Page:1/2&nbsp;", 0, 2, "no"},
      {"/n13?page=-3&amp;action=lt", "", "EE EE EE EE EE EE", "&nbsp;Page:1/2&nbsp;", 0, 2, "no"},
      {"/n13?page=abc&amp;action=lt", "", "EE EE EE EE EE EE", "&nbsp;Page:1/2&nbsp;", 0, 2, "no"},
      {"/n13?action=lt", kAll, "EE EE EE EE EE EE E_", "&nbsp;Page:1/1&nbsp;", 0, 0, "yes"},
      {"/n12?action=lt", kAll, "EE EE EE EE EE EE", "&nbsp;Page:1/1&nbsp;", 0, 0, "no"},
      {"/n30?page=2&amp;action=lt", "", "EE EE EE EE EE EE", "&nbsp;Page:2/3&nbsp;", 1, 3, "no"},
      {"/n30?action=lt", "pagetype=page; fwcssid=red", "EE EE EE EE EE EE", "&nbsp;Page:1/3&nbsp;", 0, 2, "no"},
  };
  for (const Case& c : cases) {
    std::string target = c.target;
    // The part before the query, such as "/n13", is what the page links are built on.
    std::string album = target.substr(0, target.find('?'));
    HttpResponse page = Get(target, c.cookie);
    EXPECT_EQ(page.statusLine, "HTTP/1.1 200 Ok") << target;
    EXPECT_EQ(Layout(page.body), c.layout) << target << " " << c.cookie;
    EXPECT_TRUE(Has(page.body, c.counter)) << target;
    // A page link carries sort=-1 even when the request named no order. For /n13?page=2 the
    // expected text is checkpg('/n13?page=1&amp;sort=-1'). Without a page to go to, the picture
    // with the ending 1 stands there in place of the linked one ending in 0.
    std::string previous =
        c.previousPage ? "checkpg('" + album + "?page=" + std::to_string(c.previousPage) + "&amp;sort=-1')\""
                       : "<IMG name=img21 class=img alt=\"Previous Page\" src=\"/images/show_up1.png\">";
    std::string next = c.nextPage
                           ? "checkpg('" + album + "?page=" + std::to_string(c.nextPage) + "&amp;sort=-1')\""
                           : "<IMG name=img22 class=img alt=\"Next Page\" src=\"/images/show_next1.png\">";
    EXPECT_TRUE(Has(page.body, previous)) << target << " wants " << previous;
    EXPECT_TRUE(Has(page.body, next)) << target << " wants " << next;
    EXPECT_TRUE(Has(page.body, "document.documentElement.style.overflow = \"" + std::string(c.scrolling) + "\""))
        << target;
  }

  // A linked control in full: the anchor, its mouse-over pictures and the image.
  std::string middle = Get("/n30?page=2&amp;action=lt").body;
  // Page 2 of 3 is linked both ways. The expected text runs unbroken from the previous control
  // over the counter into the next one, so their order is checked too.
  EXPECT_TRUE(Has(middle,
                  "<A href=\"javascript:checkpg('/n30?page=1&amp;sort=-1')\" "
                  "onmouseover=\"document.images['img21'].src='/images/show_up.png'\" "
                  "onmouseout=\"document.images['img21'].src='/images/show_up0.png'\">"
                  "<IMG name=img21 class=img alt=\"Previous Page\" src=\"/images/show_up0.png\"></A>"
                  "&nbsp;Page:2/3&nbsp;"
                  "<A href=\"javascript:checkpg('/n30?page=3&amp;sort=-1')\""));
  // The page's photo list and cell ids follow the shown page only.
  EXPECT_TRUE(Has(middle, "<a title=\"e13.txt\r\nSize:&lt;1K&nbsp;\" href=\"javascript:checkdv('e13.txt', 'dv_1')\">"));
  // Numbering restarts on each page: page 2 shows e13.txt to e24.txt as dv_1 to dv_12. A dv_13
  // would mean that the ids count through the whole folder.
  EXPECT_TRUE(Has(middle, "id=\"dv_12\""));
  EXPECT_FALSE(Has(middle, "id=\"dv_13\""));
  // Text files are no photos, so the photo list stays empty and there is no current index.
  EXPECT_TRUE(Has(middle, "var image_size = 0;\r\nvar image_index = -1;\r\n"));
  // The theme cookie picks the listing's style sheet.
  EXPECT_TRUE(Has(Get("/n5?action=lt", "fwcssid=green").body, "href=\"/ts_green.css\""));
  EXPECT_TRUE(Has(Get("/n5?action=lt").body, "href=\"/ts_blue.css\""));
}

TEST_F(FolderListing, SizeTextsAndShortenedNames) {
  std::string folder = Album("trip");
  const TempDir& home = m_gallery.Home();
  // The sizes sit on the borders of the texts: 1023 bytes is still below 1K, 1024 is exactly 1K,
  // and 5000 / 1024 = 4.88 is cut to 4K, not rounded to 5K.
  home.WriteFile("albums/trip/k1023.txt", std::string(1023, 'a'));
  home.WriteFile("albums/trip/k1024.txt", std::string(1024, 'a'));
  home.WriteFile("albums/trip/k5000.txt", std::string(5000, 'a'));
  // Sixteen characters, too long for a cell: seven are kept and "..." is added, which gives ten
  // again, the longest name shown whole.
  home.WriteFile("albums/trip/holiday_2007.txt", "");
  home.WriteFile("albums/trip/abcdef.txt", "");  // ten characters: shown whole
  // The bytes are UTF-8. The seven letters kept, up to the P of Paris, take ten bytes, so cutting
  // by bytes would give a different text.
  home.WriteFile("albums/trip/\xc3\x89t\xc3\xa9 \xc3\xa0 Paris.txt", "");
  // 5 GB without the disk space: a sparse file.
  int fd = open((folder + "/huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 5,000,000,000 bytes lie above 4 GiB (4,294,967,296), where the size text becomes a fixed
  // "&gt;4GB".
  ASSERT_EQ(ftruncate(fd, 5000000000LL), 0);
  close(fd);
  ASSERT_TRUE(m_gallery.Start());

  std::string page = Get("/trip?action=lt&amp;x", kAll).body;
  EXPECT_TRUE(Has(page, "title=\"k1023.txt\r\nSize:&lt;1K&nbsp;\""));
  EXPECT_TRUE(Has(page, "title=\"k1024.txt\r\nSize:1K&nbsp;\""));
  EXPECT_TRUE(Has(page, "title=\"k5000.txt\r\nSize:4K&nbsp;\""));
  EXPECT_TRUE(Has(page, "title=\"huge.bin\r\nSize:&gt;4GB&nbsp;\""));
  // Only the visible text is shortened; the link keeps the full name. The cell number is left
  // open, so the check does not depend on the entry's place.
  EXPECT_TRUE(Has(page, "checkdv('holiday_2007.txt', 'dv_"));
  EXPECT_TRUE(Has(page, "align=Top><BR>holiday...</A></TD>\r\n"));
  EXPECT_TRUE(Has(page, "align=Top><BR>abcdef.txt</A></TD>\r\n"));
  // Seven letters, not seven bytes, so no letter is cut in half.
  EXPECT_TRUE(Has(page, "align=Top><BR>\xc3\x89t\xc3\xa9 \xc3\xa0 P...</A></TD>\r\n"));
  // Files without an icon of their own show the generic one.
  EXPECT_TRUE(Has(page, "src=\"/icons/not.gif\""));
}

TEST_F(FolderListing, AlbumSettingListsOnlyFoldersPhotosAndMedia) {
  Album("trip");
  const TempDir& home = m_gallery.Home();
  // The files are empty, so their kind can come from the name alone, and the capitals in JPG and
  // MPEG must not matter. The first letters fix the expected order.
  for (const char* name : {"a.txt", "b.JPG", "c.mp3", "d.webp", "e.avif", "f.MPEG"}) home.WriteFile(std::string("albums/trip/") + name, "");
  home.MakeDir("albums/trip/sub");
  // A photo by its ending, yet missing from both lists expected below: dot-files stay out whatever
  // the Album setting is.
  home.WriteFile("albums/trip/.hidden.jpg", "");
  ASSERT_TRUE(m_gallery.Start());

  EXPECT_EQ(Joined(Titles(Get("/trip?action=lt").body)), "sub a.txt b.JPG c.mp3 d.webp e.avif f.MPEG");
  // Written while the server runs; the next request must already follow it, without a restart.
  m_gallery.Config().WriteInt("Options", "Album", 1);
  std::string page = Get("/trip?action=lt").body;
  EXPECT_EQ(Joined(Titles(page)), "sub b.JPG c.mp3 d.webp e.avif f.MPEG");
  // webp and avif are photos: in the photo list, linked to the photo viewer.
  EXPECT_TRUE(Has(page, "image_list[0] = \"b.JPG\";\r\nimage_list[1] = \"d.webp\";\r\nimage_list[2] = \"e.avif\";\r\n"
                        "var image_size = 3;\r\nvar image_index = -1;\r\n"));
  // The script call in a link depends on the kind of entry: checkht for photos and checkdr for
  // folders, while the text files in the other tests get checkdv.
  EXPECT_TRUE(Has(page, "href=\"javascript:checkht('e.avif')\""));
  EXPECT_TRUE(Has(page, "href=\"javascript:checkdr('sub')\">\r\n\t\t\t\t\t\t\t\t<IMG class=img id=\"dv_1\""));
  EXPECT_TRUE(Has(page, "src=\"/icons/folder.gif\""));
}

TEST_F(FolderListing, BreadcrumbsUpTargetsAndPageSizeSwitch) {
  Album("trip");
  m_gallery.Home().MakeDir("albums/trip/day1/morning");
  m_gallery.Home().WriteFile("albums/trip/day1/p.jpg", "");
  ASSERT_TRUE(m_gallery.Start());

  std::string top = Get("/trip?action=lt").body;
  // At the top of an album the value is "1"; in a folder below, it is the listing address of the
  // parent, as /trip/day1 shows with "/trip?action=lt".
  EXPECT_TRUE(Has(top, "var ht = \"1\";"));
  EXPECT_TRUE(Has(top, "<DIV id=trail class=hidden><A class=lbl2 href='/folder.htm'> My Digital Photo Album</A> &raquo; "
                       "<A class=lbl2 href='/trip'>trip</A></DIV>"));
  EXPECT_TRUE(Has(top, "<DIV id=label class=hidden>&nbsp;</DIV>"));

  std::string day = Get("/trip/day1?action=lt").body;
  EXPECT_TRUE(Has(day, "var ht = \"/trip?action=lt\";"));
  EXPECT_TRUE(Has(day, "<A class=lbl2 href='/trip'>trip</A> &raquo; <A class=lbl2 href='/trip/day1'>day1</A></DIV>"));
  // The switch offers the size not in use: a page of twelve links to "100 per page", and with the
  // "all" cookie the same link reads "12 per page".
  EXPECT_TRUE(Has(day, "<A href=\"javascript:checkall('/trip/day1')\"><IMG class=img alt=\"100 per page\" "
                       "src=\"/images/list_2.gif\"></A>"));
  // The first entry is a folder: no current photo.
  EXPECT_TRUE(Has(day, "var image_loc = \"/trip/day1/\";\r\nimage_list[0] = \"p.jpg\";\r\nvar image_size = 1;\r\n"
                       "var image_index = -1;\r\n"));
  EXPECT_TRUE(Has(Get("/trip/day1/morning?action=lt").body, "var ht = \"/trip/day1?action=lt\";"));

  std::string all = Get("/trip/day1?action=lt", kAll).body;
  EXPECT_TRUE(Has(all, "<A href=\"javascript:checkall('/trip/day1')\"><IMG class=img alt=\"12 per page\" "
                       "src=\"/images/list_1.gif\"></A>"));
  // Folders stay first in every order, so a photo is never the first entry here.
  EXPECT_TRUE(Has(Get("/trip/day1?sort=1&amp;action=lt").body, "var image_index = -1;\r\n"));
}

TEST_F(FolderListing, SortLinksAndArrowsFollowTheOrderUsed) {
  Album("trip");
  m_gallery.Home().WriteFile("albums/trip/a.jpg", "");
  ASSERT_TRUE(m_gallery.Start());

  // Negative codes sort ascending, positive ones descending. A link asks for ascending unless its
  // column is already sorted that way: under sort=-2 the size link asks for 2, under sort=2 for -2
  // again. Codes 3 and -3 belong to no column shown, so all links ask for ascending and no arrow
  // appears.
  struct Case {
    const char* query;
    int name, size, date;      // the codes the three links ask for
    const char* arrows;        // which column carries the arrow, and which arrow
  } cases[] = {
      {"sort=-1&amp;action=lt", 1, -2, -4, "name &#9650"},
      {"sort=1&amp;action=lt", -1, -2, -4, "name &#9660"},
      {"sort=-2&amp;action=lt", -1, 2, -4, "size &#9650"},
      {"sort=2&amp;action=lt", -1, -2, -4, "size &#9660"},
      {"sort=-3&amp;action=lt", -1, -2, -4, "none"},
      {"sort=3&amp;action=lt", -1, -2, -4, "none"},
      {"sort=-4&amp;action=lt", -1, -2, 4, "date &#9650"},
      {"sort=4&amp;action=lt", -1, -2, -4, "date &#9660"},
      // Unknown, zero, non-numeric or missing codes are name ascending.
      {"sort=9&amp;action=lt", 1, -2, -4, "name &#9650"},
      {"sort=0&amp;action=lt", 1, -2, -4, "name &#9650"},
      {"sort=abc&amp;action=lt", 1, -2, -4, "name &#9650"},
      {"action=lt", 1, -2, -4, "name &#9650"},
  };
  for (const Case& c : cases) {
    std::string page = Get(std::string("/trip?") + c.query).body;
    auto link = [](const char* title, int code, const std::string& arrow) {
      return "<A class=lbl href=\"javascript:checkpg('/trip?sort=" + std::to_string(code) + "')\" title=\"Sort by " +
             title + "\">" + (title[0] == 'n' ? "Name" : title[0] == 's' ? "Size" : "Date") + "</A>" + arrow;
    };
    std::string arrows = c.arrows;
    // Returns the text after the space when the case's arrow belongs to this column, otherwise an
    // empty string. "none" begins with no column name, so it yields no arrow anywhere.
    auto arrowOf = [&](const char* column) {
      return arrows.rfind(column, 0) == 0 ? arrows.substr(arrows.find(' ') + 1) : std::string();
    };
    // The character after the link is part of the check: with no arrow expected, the space must
    // follow the closing tag at once, so a stray arrow fails.
    EXPECT_TRUE(Has(page, link("name", c.name, arrowOf("name")) + " ")) << c.query;
    EXPECT_TRUE(Has(page, link("size", c.size, arrowOf("size")) + " ")) << c.query;
    EXPECT_TRUE(Has(page, link("date", c.date, arrowOf("date")) + "<SPAN")) << c.query;
  }
}

TEST_F(FolderListing, EveryOrderBothWays) {
  std::string folder = Album("trip");
  struct File {
    const char* name;
    std::size_t size;
    time_t written;
  } files[] = {{"a.tar.gz", 300, 2000000000}, {"b.gz", 100, 2000003000}, {"c.JPG", 200, 1000000000},
               {"d.txt", 50, 1500000000}};
  for (const File& f : files) {
    std::string path = m_gallery.Home().WriteFile("albums/trip/" + std::string(f.name), std::string(f.size, 'x'));
    // Set after the content is written, since writing would move the time to now.
    SetWriteTime(path, f.written);
  }
  // The oldest time of all would put the folder last under sort=4; it is expected first there too,
  // because folders lead in every order.
  SetWriteTime(m_gallery.Home().MakeDir("albums/trip/m"), 100);
  ASSERT_TRUE(m_gallery.Start());

  // Codes 3 and -3 order by ending, taken from the first dot and without letter case: gz, jpg,
  // tar.gz, txt. From the last dot, a.tar.gz would tie with b.gz; with case, JPG would come before
  // gz.
  const std::pair<int, const char*> orders[] = {
      {-1, "m a.tar.gz b.gz c.JPG d.txt"}, {1, "m d.txt c.JPG b.gz a.tar.gz"},
      {-2, "m d.txt b.gz c.JPG a.tar.gz"}, {2, "m a.tar.gz c.JPG b.gz d.txt"},
      {-3, "m b.gz c.JPG a.tar.gz d.txt"}, {3, "m d.txt a.tar.gz c.JPG b.gz"},
      {-4, "m c.JPG d.txt a.tar.gz b.gz"}, {4, "m b.gz a.tar.gz d.txt c.JPG"},
  };
  for (auto [code, order] : orders) {
    std::string page = Get("/trip?sort=" + std::to_string(code) + "&amp;action=lt").body;
    EXPECT_EQ(Joined(Titles(page)), order) << "sort=" << code;
  }
  // Page links carry the code actually used.
  Album("many");
  // Thirteen files are one more than a page holds, so a next link must appear. It keeps the known
  // code 3 but replaces the unknown 77 by -1.
  for (int i = 0; i < 13; ++i) m_gallery.Home().WriteFile("albums/many/f" + std::to_string(i) + ".txt", "");
  EXPECT_TRUE(Has(Get("/many?sort=3&amp;action=lt").body, "checkpg('/many?page=2&amp;sort=3')"));
  EXPECT_TRUE(Has(Get("/many?sort=77&amp;action=lt").body, "checkpg('/many?page=2&amp;sort=-1')"));
}

// No album is set at all, yet the answer has the same padded grid and 0/0 counter as the empty
// album /n0.
TEST_F(FolderListing, ListingOfAnAddressOutsideTheAlbumsIsEmpty) {
  ASSERT_TRUE(m_gallery.Start());
  std::string page = Get("/nowhere?action=lt").body;
  EXPECT_EQ(Layout(page), "__ __ __ __ __ __");
  EXPECT_TRUE(Has(page, "&nbsp;Page:0/0&nbsp;"));
}

}  // namespace
}  // namespace velto::test
