// The phone gallery's pages in a temporary home: its size classes and their
// names, screen-sized photos from real photos (turned, never enlarged,
// cached), a folder in chunks in the classic order, and the changes only
// this computer's own pages may make.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "gallery/thumbnails/PhotoThumbnailName.h"
#include "gallery/thumbnails/SizedPhotoClass.h"
#include "site/PathMapping.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/gallery/GalleryPageFixture.h"
#include "tests/gallery/TestImages.h"
#include "tests/gallery/TestVideos.h"

namespace velto::test {
namespace {

// Sends requests for "/view/" addresses through the gallery router and checks the answers as a
// browser would get them. `ViewGet` and `ViewPost` share one path: `ViewRequest` turns the address
// into an album path and a local file, the router answers, and `Answer` writes that answer out as
// HTTP and parses it back. The tests work on one album, "Trip", in a temporary home, and look at
// page text, headers and the files kept under `thumbnail`. `SetUp` must name the album and prepare
// the catalogue before the first request. Tests of changes also set `m_origin`, which says what
// page a request comes from.
class ViewPagesTest : public GalleryPageTest {
 protected:
  // The second path given to `PrepareDatabase` names a file that is not created here, so the empty
  // catalogue made one line earlier is the one in use.
  void SetUp() override {
    SetAlbums({{"Trip", "summer"}});
    m_home.MakeDir("albums/Trip");
    MakeEmptyCatalogue(m_home.Path("velto.mdb"));
    m_catalog.PrepareDatabase(m_home.Path("velto.mdb"), m_home.Path("no-shipped-copy.mdb"));
  }
  // The request as the dispatcher builds it for a "/view/" address.
  CPageRequest ViewRequest(const std::string& address, const std::string& query, bool remote = false) {
    // "/view/Trip/a.jpg" becomes "/Trip/a.jpg", the same path a classic request would carry. An
    // address outside the view fails the check but goes on as "/", since an `EXPECT` does not
    // return.
    std::optional<std::string> album = ViewAlbumPath(m_site, address);
    EXPECT_TRUE(album) << address;
    std::string localPath;
    PathKind kind = MapRequestPath(m_site, album.value_or("/"), localPath);
    CPageRequest request = Request(remote, "", kind, localPath, album.value_or("/"), query);
    // The path alone no longer shows that the request came in under "/view/", so this flag must
    // carry it.
    request.view = true;
    return request;
  }
  // Only the first `m_nPending` bytes of the send buffer belong to the answer. Parsing them again
  // lets the tests check the status, headers and body that were really written.
  HttpResponse Answer(const CPageAnswer& page) {
    CResponse response;
    WritePageAnswer(page, true, false, response);
    std::optional<HttpResponse> parsed = ParseResponse(std::string(response.m_send.data(), response.m_nPending));
    EXPECT_TRUE(parsed);
    return parsed.value_or(HttpResponse{});
  }
  // Gives nothing when the router does not take the request, which is why the tests assert on the
  // result before they look inside it.
  std::optional<HttpResponse> ViewGet(const std::string& address, const std::string& query = "/", bool remote = false) {
    CGalleryRouter router(m_site);
    std::optional<CPageAnswer> page = router.Route(ViewRequest(address, query, remote));
    if (!page) return std::nullopt;
    return Answer(*page);
  }
  HttpResponse ViewPost(const std::string& address, const std::string& query, const std::string& body, bool remote) {
    CGalleryRouter router(m_site);
    CPageRequest request = ViewRequest(address, query, remote);
    // This buffer stays alive until the router has answered, so the request may point into it
    // instead of holding a copy.
    std::vector<char> bytes(body.begin(), body.end());
    request.body = bytes;
    return Answer(router.RoutePost(request));
  }
  // An orientation of 1 means upright, so no tag is written for it. With any other value the
  // pixels keep the given width and height, and only the tag asks for a turn.
  std::string SavePhoto(const std::string& name, int width, int height, int orientation = 1) {
    TestImage image(width, height, {90, 120, 200});
    if (orientation != 1) image.SetOrientation(orientation);
    const std::string path = m_home.Path("albums/Trip/" + name);
    EXPECT_TRUE(image.Save(path)) << name;
    return path;
  }
};

TEST(SizedPhotoClassTest, ClassesAndTheirNames) {
  for (int box : {240, 480, 720}) {
    ASSERT_TRUE(TileClass(box)) << box;
    EXPECT_EQ(TileClass(box)->box, box);
  }
  // Tiles come in fixed sizes, and a size in between is refused, not rounded to the nearest as
  // screen sizes are.
  EXPECT_FALSE(TileClass(48));
  EXPECT_FALSE(TileClass(500));
  // Screen sizes go down to a step, never above 4096, none below 256.
  const std::pair<int, int> screens[] = {{255, 0}, {256, 256}, {2532, 2304}, {2880, 2816}, {4096, 4096}, {9000, 4096}};
  // The step is 256: a side of 2532 holds nine whole steps, 2304, and 2880 holds eleven, 2816. A 0
  // in the table stands for no class at all.
  for (auto [side, box] : screens) {
    std::optional<ThumbnailClass> c = ScreenClass(side);
    EXPECT_EQ(c ? c->box : 0, box) << side;
  }
  DirectoryEntry photo;
  photo.name = "abc";
  photo.size = 1000;
  photo.writeTime = TicksSince1601(1196691309, 0);  // 2007-12-03 14:15:09 UTC
  const std::string path = "/albums/a/abc";
  // Every class names its files apart from the others and from class 0.
  std::set<std::string> names{PhotoThumbnailName(photo)};
  // A set drops duplicates, so two classes that shared a name would make the count below come out
  // too small.
  for (int box : {240, 480, 720}) names.insert(TileClass(box)->name(path, photo));
  for (int side = 256; side <= 4096; side += 256) names.insert(ScreenClass(side)->name(path, photo));
  // One classic name, three tiles, and sixteen screen sizes, as 4096 / 256 = 16.
  EXPECT_EQ(names.size(), 1u + 3u + 16u);
  // The hash first, in the sub-folder of its first two digits, so the
  // files spread evenly over the sub-folders.
  const std::string name = SizedPhotoName(path, photo, 480);
  // Three characters for the sub-folder and its slash, 32 for the hash, and nine for "_w480.jpg".
  EXPECT_EQ(name.size(), 3u + 32u + 9u) << name;
  EXPECT_EQ(name.substr(2, 1), "/") << name;
  EXPECT_EQ(name.substr(0, 2), name.substr(3, 2)) << name;
  // With the sub-folder cut off, the first character that is not a lower-case hex digit must be
  // the underscore right after the hash.
  EXPECT_EQ(name.substr(3).find_first_not_of("0123456789abcdef"), 32u) << name;
  EXPECT_TRUE(name.ends_with("_w480.jpg")) << name;
}

// Whatever the listing's name shares, a sized photo's is its own: another
// folder, size or write time (within the same second) is another name; the
// same path however written is the same.
TEST(SizedPhotoClassTest, NoTwoPhotosShareASizedName) {
  DirectoryEntry photo{"IMG_0001.jpg"};
  photo.size = 4321;
  photo.writeTime = TicksSince1601(1196691309, 0);
  const std::string path = "/albums/a/IMG_0001.jpg";
  const std::string name = SizedPhotoName(path, photo, 240);
  DirectoryEntry larger = photo;
  larger.size += 1;
  DirectoryEntry later = photo;
  later.writeTime += 1;  // 100 ns
  // The entries are held by reference, so `photo`, `larger` and `later` must outlive this table.
  const struct {
    std::string path;
    const DirectoryEntry& entry;
    bool same;
  } cases[] = {
      {"/albums/b/IMG_0001.jpg", photo, false},     {"/albums/a/IMG_0001.JPG", photo, false},
      {"/albums/a/IMG_0001.jpg", larger, false},    {"/albums/a/IMG_0001.jpg", later, false},
      {"/albums/a/IMG_0001.jpg", photo, true},      {"/albums//a/./IMG_0001.jpg", photo, true},
      {"/albums/b/../a/IMG_0001.jpg", photo, true},
  };
  // Letter case counts, so ".JPG" is another photo, while doubled slashes, "." and ".." are
  // resolved before the name is made.
  for (const auto& c : cases) EXPECT_EQ(SizedPhotoName(c.path, c.entry, 240) == name, c.same) << c.path;
  EXPECT_EQ(PhotoThumbnailName(photo), PhotoThumbnailName(later)) << "the listing's name is the classic one";
}

TEST_F(ViewPagesTest, AScreenSizedPhotoIsTurnedCachedAndNeverEnlarged) {
  SavePhoto("wide.jpg", 3000, 2000);
  SavePhoto("turned.jpg", 3000, 2000, 6);
  SavePhoto("small.jpg", 800, 600);

  // The side 2532 goes down to the class of 2304, and 3000x2000 scaled to that width is 2304x1536.
  std::optional<HttpResponse> wide = ViewGet("/view/Trip/wide.jpg", "fit=2532");
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->status, 200);
  EXPECT_EQ(wide->Header("content-type"), "image/jpeg");
  std::filesystem::path kept;
  // Just one photo has been asked for so far, so the one file found is its copy. After a request
  // for another photo this loop could pick the wrong one.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_home.Path("thumbnail")))
    if (entry.is_regular_file()) kept = entry.path();
  EXPECT_TRUE(kept.filename().string().ends_with("_w2304.jpg")) << kept;
  EXPECT_EQ(kept.parent_path().filename().string(), kept.filename().string().substr(0, 2)) << "in its sub-folder";
  EXPECT_EQ((ImageSize(kept.string())), (PixelSize{2304, 1536}));
  EXPECT_EQ(wide->body.size(), std::filesystem::file_size(kept));
  // The second answer is the kept file, as it is.
  m_home.WriteFile(kept.string(), "kept");
  // 2400 also goes down to 2304, so this request must find the same file. The text written over it
  // shows that the answer was read from disk and not made again.
  std::optional<HttpResponse> again = ViewGet("/view/Trip/wide.jpg", "fit=2400");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->body == "kept") << again->body.size() << " bytes, not the kept file";
  // Kept by the flat layout before the sub-folders: moved in as it is.
  const std::string flat = m_home.Path("thumbnail/" + kept.filename().string());
  // The file is renamed first and then given new text, so the sub-folder holds no copy and the
  // answer can only come from the flat place.
  std::filesystem::rename(kept, flat);
  m_home.WriteFile(flat, "flat");
  std::optional<HttpResponse> moved = ViewGet("/view/Trip/wide.jpg", "fit=2400");
  ASSERT_TRUE(moved);
  EXPECT_TRUE(moved->body == "flat") << moved->body.size() << " bytes, not the flat layout's file";
  EXPECT_EQ(m_home.ReadFile(kept.string()), "flat");
  EXPECT_FALSE(std::filesystem::exists(flat));

  // Orientation 6 is a quarter turn, so the stored 3000x2000 is shown as 2000x3000. Fitted to 1024
  // high, the width is 2000 * 1024 / 3000 = 682.67, cut to 682.
  std::optional<HttpResponse> turned = ViewGet("/view/Trip/turned.jpg", "fit=1024");
  ASSERT_TRUE(turned);
  const std::string turnedFile = m_home.Path("turned-out.jpg");
  // The body is saved to a file because the size and orientation are read from a path.
  m_home.WriteFile("turned-out.jpg", turned->body);
  EXPECT_EQ((ImageSize(turnedFile)), (PixelSize{682, 1024}));
  EXPECT_LE(ReadImageFacts(turnedFile).orientation, 1) << "no turn left for the browser to apply again";

  // No larger than the box: the original, at its plain album address.
  std::optional<HttpResponse> small = ViewGet("/view/Trip/small.jpg", "fit=2048");
  ASSERT_TRUE(small);
  // 800x600 already fits in 2048, so no copy is made and the browser is sent to the photo itself.
  EXPECT_EQ(small->status, 302);
  EXPECT_EQ(small->Header("location"), "/Trip/small.jpg");

  // The photo exists, so the 404 is due to the size alone. Free sizes would let requests fill the
  // cache with endless copies.
  std::optional<HttpResponse> odd = ViewGet("/view/Trip/wide.jpg", "size=100");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->status, 404) << "only the classes' own sizes are made";
}

TEST_F(ViewPagesTest, AVideoIsAPosterTileWithItsLengthAndAPlayerOfTheOriginal) {
  if (!HaveVideoTools()) GTEST_SKIP() << "no ffmpeg";
  ASSERT_TRUE(
      MakeVideo(m_home.Path("albums/Trip/sea & \"sky\".webm"), "testsrc=duration=3:size=320x240:rate=10", Vp9()));
  // A video by its name but with no frame in it: it gets a plain square tile, yet still counts as
  // a step in the player below.
  m_home.WriteFile("albums/Trip/empty.mov", "");
  std::optional<HttpResponse> folder = ViewGet("/view/Trip/", "");
  ASSERT_TRUE(folder);
  // The tile takes its poster's aspect, 320 by 240.
  EXPECT_NE(folder->body.find(
                "<li class=\"tile video\" style=\"--ar:1.3333\"><a href=\"/view/Trip/sea%20%26%20%22sky%22.webm\">"),
            std::string::npos)
      << folder->body;
  EXPECT_NE(folder->body.find("&#9654; 0:03</span>"), std::string::npos) << "the length on the tile";
  EXPECT_NE(folder->body.find("<li class=\"tile file\" style=\"--ar:1\"><a href=\"/view/Trip/empty.mov\">"),
            std::string::npos)
      << "no frame, no poster";

  // The address is passed here with its space, ampersand and quotes as they are, while the links
  // in the pages must have them percent-encoded.
  std::optional<HttpResponse> poster = ViewGet("/view/Trip/sea & \"sky\".webm", "size=240");
  ASSERT_TRUE(poster);
  EXPECT_EQ(poster->status, 200);
  EXPECT_EQ(poster->body.substr(0, 2), "\xff\xd8") << "a JPEG";

  // Without a size in the query the same address gives the player page. Its source and download
  // link lead to the original at the plain album address, not back under "/view/".
  std::optional<HttpResponse> player = ViewGet("/view/Trip/sea & \"sky\".webm", "");
  ASSERT_TRUE(player);
  for (const char* part : {"<video id=video controls playsinline preload=metadata",
                           "<source id=source src=\"/Trip/sea%20%26%20%22sky%22.webm\" type=\"video/webm\"></video>",
                           "<p id=unplayable class=unplayable hidden>",
                           "<a href=\"/Trip/sea%20%26%20%22sky%22.webm\" download>Download it</a>"}) {
    EXPECT_NE(player->body.find(part), std::string::npos) << part << "\n" << player->body;
  }
  // Previous and next step among the folder's photos and videos, wrapping:
  // the empty .mov is one, the photo-less folder has no other.
  for (const char* part : {"id=prev class=step rel=prev href=\"/view/Trip/empty.mov\"", "<span id=counter>2 / 2</span>",
                           "id=next class=step rel=next href=\"/view/Trip/empty.mov\""}) {
    // By name, "empty.mov" comes before the sea video, which is therefore the second of two. With
    // only two in the sequence, the previous and the next are the same file.
    EXPECT_NE(player->body.find(part), std::string::npos) << part;
  }
  // In descending order the empty file comes last, so its next step wraps round to the sea video,
  // and the link keeps the chosen order.
  std::optional<HttpResponse> avi = ViewGet("/view/Trip/empty.mov", "sort=1");
  ASSERT_TRUE(avi);
  EXPECT_NE(avi->body.find("type=\"video/quicktime\""), std::string::npos) << "nothing in it plays as MP4";
  EXPECT_NE(avi->body.find("rel=next href=\"/view/Trip/sea%20%26%20%22sky%22.webm?sort=1\""), std::string::npos)
      << "in the grid's order";
}

// Phones write H.264 with AAC into .MOV files, which browsers play as MP4
// but refuse as QuickTime: the player is offered the type it plays.
TEST_F(ViewPagesTest, AQuickTimeFileOfCodecsBrowsersPlayIsOfferedAsMp4) {
  if (!HaveVideoTools()) GTEST_SKIP() << "no ffmpeg";
  const std::string picture = "testsrc=duration=1:size=160x120:rate=10";
  // A second input, a plain tone, which gives the film a sound track. Inputs must be named before
  // the codec options, since those apply to the output that follows.
  std::vector<std::string> withAac = {"-f", "lavfi", "-i", "sine=duration=1"};
  withAac.insert(withAac.end(), H264().begin(), H264().end());
  for (const char* option : {"-c:a", "aac", "-f", "mov"}) withAac.push_back(option);
  // The same film with uncompressed sound, so that only the audio codec differs from the case
  // before.
  std::vector<std::string> withPcm = {"-f", "lavfi", "-i", "sine=duration=1"};
  withPcm.insert(withPcm.end(), H264().begin(), H264().end());
  for (const char* option : {"-c:a", "pcm_s16le", "-f", "mov"}) withPcm.push_back(option);
  std::vector<std::string> silent = H264();
  for (const char* option : {"-f", "mov"}) silent.push_back(option);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* offered;
  } cases[] = {
      {"IMG_0001.MOV", withAac, "video/mp4"},
      {"silent.mov", silent, "video/mp4"},
      {"camcorder.mov", {"-c:v", "mpeg4", "-f", "mov"}, "video/quicktime"},
      {"sound of a recorder.mov", withPcm, "video/quicktime"},
      {"renamed.mov", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-f", "webm"}, "video/quicktime"},
  };
  // The offer depends on what is inside. H.264 with AAC or with no sound goes out as MP4, while
  // MPEG-4 Part 2 video, PCM sound, or a WebM file under a .mov name stays QuickTime.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(MakeVideo(m_home.Path(std::string("albums/Trip/") + c.name), picture, c.options));
    std::optional<HttpResponse> player = ViewGet(std::string("/view/Trip/") + c.name, "");
    ASSERT_TRUE(player);
    // The text searched for starts at the quote that closes the source address and runs to the end
    // of the element, so a type named elsewhere on the page cannot match.
    EXPECT_NE(player->body.find(std::string("\" type=\"") + c.offered + "\"></video>"), std::string::npos)
        << player->body;
  }
  // A file that cannot be understood still gets its player page, with the type that its extension
  // stands for.
  m_home.WriteFile("albums/Trip/not a video.mov", std::string(4096, 'z'));
  std::optional<HttpResponse> junk = ViewGet("/view/Trip/not a video.mov", "");
  ASSERT_TRUE(junk);
  EXPECT_NE(junk->body.find("type=\"video/quicktime\""), std::string::npos);
}

// The viewers step through the photos and videos of a folder as one
// sequence, and the folder's tile counts both.
TEST_F(ViewPagesTest, VideosAreStepsAmongThePhotosAndCountedOnTheTile) {
  m_home.MakeDir("albums/Trip/days");
  for (const char* name : {"days/a.jpg", "days/c.jpg", "days/b.mov", "days/d.webm", "days/notes.txt"})
    m_home.WriteFile(std::string("albums/Trip/") + name, "x");
  // The tile of "days" counts by name, as each file holds a single byte. "notes.txt" is neither
  // photo nor video and is left out.
  std::optional<HttpResponse> folder = ViewGet("/view/Trip/", "");
  ASSERT_TRUE(folder);
  EXPECT_NE(folder->body.find("<span class=count>2 photos &middot; 2 videos &middot; 0 folders</span>"),
            std::string::npos)
      << folder->body;
  // One level up, the tile of "Trip" counts only what lies directly in it: the folder "days", but
  // none of the files inside.
  std::optional<HttpResponse> albums = ViewGet("/view/", "");
  ASSERT_TRUE(albums);
  EXPECT_NE(albums->body.find("<span class=count>0 photos &middot; 1 folder</span>"), std::string::npos)
      << "no videos, none named";

  // By name the sequence is a, b, c, d, so "c.jpg" is the third of four. The "videos" list holds
  // positions in "names" counted from 0: 1 is "b.mov" and 3 is "d.webm".
  std::optional<HttpResponse> photo = ViewGet("/view/Trip/days/c.jpg", "");
  ASSERT_TRUE(photo);
  for (const char* part : {"<span id=counter>3 / 4</span>", "rel=prev href=\"/view/Trip/days/b.mov\"",
                           "rel=next href=\"/view/Trip/days/d.webm\"",
                           "\"names\":[\"a.jpg\",\"b.mov\",\"c.jpg\",\"d.webm\"],\"videos\":[1,3]}"}) {
    EXPECT_NE(photo->body.find(part), std::string::npos) << part << "\n" << photo->body;
  }
  // By name downwards: d, c, b, a.
  std::optional<HttpResponse> video = ViewGet("/view/Trip/days/d.webm", "sort=1");
  ASSERT_TRUE(video);
  for (const char* part : {"<span id=counter>1 / 4</span>", "rel=prev href=\"/view/Trip/days/a.jpg?sort=1\"",
                           "rel=next href=\"/view/Trip/days/c.jpg?sort=1\""}) {
    EXPECT_NE(video->body.find(part), std::string::npos) << part << "\n" << video->body;
  }
}

TEST_F(ViewPagesTest, AHeicPhotoIsSentAsAJpegOfTheScreensSize) {
  SavePhoto("phone.heic", 1200, 800);
  // At 200x100 this one already fits the box of 512. A small JPEG would be answered with a
  // redirect to the original, but here the photo must be converted all the same.
  SavePhoto("tiny.heic", 200, 100);
  for (const char* name : {"/view/Trip/phone.heic", "/view/Trip/tiny.heic"}) {
    std::optional<HttpResponse> sized = ViewGet(name, "fit=512");
    ASSERT_TRUE(sized) << name;
    EXPECT_EQ(sized->status, 200) << name << ": never the original, which no browser shows";
    EXPECT_EQ(sized->body.substr(0, 2), "\xff\xd8") << name;
  }
}

TEST_F(ViewPagesTest, AFolderLinksItsZipAtTheClassicAddress) {
  // The name has accents, spaces and an ampersand to test the encoding of the link: in UTF-8, "É"
  // becomes %C3%89 and "é" %C3%A9.
  m_home.MakeDir("albums/Trip/Été & co");
  std::optional<HttpResponse> empty = ViewGet("/view/Trip/Été & co/", "/");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->body.find("action=zip"), std::string::npos) << "nothing to download";

  m_home.WriteFile("albums/Trip/Été & co/p.jpg", "x");
  std::optional<HttpResponse> flat = ViewGet("/view/Trip/Été & co/", "/");
  ASSERT_TRUE(flat);
  EXPECT_NE(flat->body.find("href=\"/Trip/%C3%89t%C3%A9%20%26%20co/?action=zip\" download>Download all</a>"),
            std::string::npos)
      << flat->body;
  // The second link depends on there being sub-folders, and this folder holds just a photo.
  EXPECT_EQ(flat->body.find("all=1"), std::string::npos) << "no sub-folders, no second link";

  // "Trip" has no photo of its own, only the sub-folder, and still gets both links. The ampersand
  // between the parameters is written as an entity because it stands in an HTML attribute.
  std::optional<HttpResponse> top = ViewGet("/view/Trip/", "/");
  ASSERT_TRUE(top);
  EXPECT_NE(top->body.find("href=\"/Trip/?action=zip\" download>Download all</a>"), std::string::npos);
  EXPECT_NE(top->body.find("href=\"/Trip/?action=zip&amp;all=1\" download>With sub-folders</a>"), std::string::npos);
}

TEST_F(ViewPagesTest, AFolderComesInChunksInTheClassicOrder) {
  // Numbers from 1000 up all have four digits, so the order by name is also the order by number.
  // With the folder there are 131 entries, and a chunk holds 60: the folder and p1000 to p1058.
  for (int i = 0; i < 130; ++i) m_home.WriteFile("albums/Trip/p" + std::to_string(1000 + i) + ".jpg", "x");
  // By name alone this folder would come after every photo, so finding it first shows that folders
  // are put ahead.
  m_home.MakeDir("albums/Trip/zz folder");
  std::optional<HttpResponse> first = ViewGet("/view/Trip/", "/");
  ASSERT_TRUE(first);
  const std::string& page = first->body;
  EXPECT_NE(page.find("<meta name=viewport"), std::string::npos);
  // Folders first, then the photos by name: the first chunk ends at p1058.
  std::size_t folder = page.find("zz folder");
  std::size_t photo = page.find("p1000.jpg");
  EXPECT_LT(folder, photo);
  EXPECT_NE(page.find("/view/Trip/p1058.jpg\""), std::string::npos);
  EXPECT_EQ(page.find("/view/Trip/p1059.jpg\""), std::string::npos);
  EXPECT_NE(page.find("href=\"/view/Trip/?from=60\""), std::string::npos);

  // From entry 120 on only eleven are left, p1119 to p1129, as the folder takes place 0 and moves
  // each photo up by one.
  std::optional<HttpResponse> last = ViewGet("/view/Trip/", "from=120&part=1");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->body.find("<html"), std::string::npos) << "a chunk is its tiles alone";
  EXPECT_NE(last->body.find("/view/Trip/p1129.jpg\""), std::string::npos);
  EXPECT_EQ(last->body.find("from="), std::string::npos) << "nothing after the last chunk";

  // Name descending, as the classic listing's sort=1.
  std::optional<HttpResponse> down = ViewGet("/view/Trip/", "sort=1");
  ASSERT_TRUE(down);
  EXPECT_LT(down->body.find("p1129.jpg"), down->body.find("p1128.jpg"));
  // The link to the next chunk must carry the order along, or the second chunk would continue a
  // different list.
  EXPECT_NE(down->body.find("from=60&amp;sort=1"), std::string::npos);
}

// The order by date taken, beside the classic ones: the grid, its link to
// turn it round, and the viewer's steps in the same order.
TEST_F(ViewPagesTest, AFolderSortsByDateTakenAndItsViewerStepsInThatOrder) {
  // By date taken the order is b, c, a, which is neither the order of the names nor the order in
  // which the files are written, so neither can pass for it.
  const std::pair<const char*, const char*> photos[] = {
      {"a.jpg", "2022:06:03 12:00:00"}, {"b.jpg", "2022:06:01 12:00:00"}, {"c.jpg", "2022:06:02 12:00:00"}};
  for (auto [name, taken] : photos) {
    TestImage image(60, 40, {200, 60, 60});
    image.SetExifText("ifd2-DateTimeOriginal", taken);
    ASSERT_TRUE(image.Save(m_home.Path(std::string("albums/Trip/") + name))) << name;
  }
  std::optional<HttpResponse> grid = ViewGet("/view/Trip/", "sort=-5");
  ASSERT_TRUE(grid);
  const std::string& page = grid->body;
  // Each position is found by the whole link, with its order, so a name that appears elsewhere on
  // the page does not count.
  const std::size_t b = page.find("href=\"/view/Trip/b.jpg?sort=-5\"");
  const std::size_t c = page.find("href=\"/view/Trip/c.jpg?sort=-5\"");
  const std::size_t a = page.find("href=\"/view/Trip/a.jpg?sort=-5\"");
  ASSERT_NE(b, std::string::npos) << "tiles link their viewer in the grid's order";
  EXPECT_LT(b, c);
  EXPECT_LT(c, a);
  // The sign gives the direction: -5 is ascending, so the link of the chosen order leads to 5.
  EXPECT_NE(page.find("<a href=\"/view/Trip/?sort=5\" aria-current=true title=\"Ascending\">Taken &uarr;</a>"),
            std::string::npos)
      << "the chosen order's link turns it round";
  // Order by name is the default, so its link has no sort parameter.
  EXPECT_NE(page.find("<a href=\"/view/Trip/\">Name</a>"), std::string::npos);

  // "c.jpg" is the middle one by date, so its neighbours are b and a. By name its previous step
  // would be b too, but its next would wrap round.
  std::optional<HttpResponse> viewer = ViewGet("/view/Trip/c.jpg", "sort=-5");
  ASSERT_TRUE(viewer);
  EXPECT_NE(viewer->body.find("id=prev class=\"overlay ctl side\" rel=prev href=\"/view/Trip/b.jpg?sort=-5\""),
            std::string::npos);
  EXPECT_NE(viewer->body.find("id=next class=\"overlay ctl side\" rel=next href=\"/view/Trip/a.jpg?sort=-5\""),
            std::string::npos);
  EXPECT_NE(viewer->body.find("\"names\":[\"b.jpg\",\"c.jpg\",\"a.jpg\"]"), std::string::npos);
}

TEST_F(ViewPagesTest, OnlyThisComputersOwnPagesDeleteAndTag) {
  const std::string photo = SavePhoto("p.jpg", 300, 200);
  // The last argument makes this a request from another computer, which gets the photo but neither
  // of the two forms.
  std::optional<HttpResponse> remoteView = ViewGet("/view/Trip/p.jpg", "/", true);
  ASSERT_TRUE(remoteView);
  EXPECT_EQ(remoteView->body.find("id=delform"), std::string::npos);
  EXPECT_EQ(remoteView->body.find("id=tagform"), std::string::npos);
  // Leaving out the forms is not enough, as anyone can send this request by hand, so the server
  // must refuse it as well.
  EXPECT_EQ(ViewPost("/view/Trip/p.jpg", "action=delete&reply=text", "confirm=yes", true).status, 403);
  EXPECT_TRUE(std::filesystem::exists(photo));
  // A page of another site, from this computer.
  m_origin = CRequestOrigin{"127.0.0.1:91", "http://elsewhere.example", "cross-site"};
  // The request comes from this computer, so only its origin can be the reason for the refusal.
  // Otherwise any site open in the owner's browser could delete photos.
  EXPECT_EQ(ViewPost("/view/Trip/p.jpg", "action=delete&reply=text", "confirm=yes", false).status, 403);
  EXPECT_EQ(ViewPost("/view/Trip/p.jpg", "action=tag&reply=text", "tag=x", false).status, 403);
  EXPECT_TRUE(std::filesystem::exists(photo));

  m_origin = CRequestOrigin{"127.0.0.1:91", "", "same-origin"};
  // In a form body a plus sign stands for a space, so "Beach+day" must be stored as "Beach day".
  // The GET below reads it back in a request of its own.
  HttpResponse tagged = ViewPost("/view/Trip/p.jpg", "action=tag&reply=text", "tag=Beach+day", false);
  EXPECT_EQ(tagged.status, 200);
  EXPECT_EQ(tagged.body, "Beach day");
  std::optional<HttpResponse> tag = ViewGet("/view/Trip/p.jpg", "get=tag");
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->body, "Beach day");
  // Without script, asking first.
  HttpResponse asked = ViewPost("/view/Trip/p.jpg", "action=delete", "confirm=ask", false);
  EXPECT_NE(asked.body.find("Are you sure"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(photo));
  // This comes last, since every step before it needs the photo.
  EXPECT_EQ(ViewPost("/view/Trip/p.jpg", "action=delete&reply=text", "confirm=yes", false).body, "deleted");
  EXPECT_FALSE(std::filesystem::exists(photo));
}

TEST_F(ViewPagesTest, AnAlbumNamedViewTakesTheAddresses) {
  // The view's own root is accepted with and without its closing slash, and both give the root of
  // the albums.
  EXPECT_EQ(ViewAlbumPath(m_site, "/view"), "/");
  EXPECT_EQ(ViewAlbumPath(m_site, "/view/"), "/");
  EXPECT_EQ(ViewAlbumPath(m_site, "/view/Trip/a b.jpg"), "/Trip/a b.jpg");
  // The prefix must end at a slash or at the end of the address, and must stand at the start, so
  // neither "/viewer" nor a folder "view" inside an album is taken.
  EXPECT_FALSE(ViewAlbumPath(m_site, "/viewer/x"));
  EXPECT_FALSE(ViewAlbumPath(m_site, "/Trip/view/x"));
  // Once an album has this name, all addresses under "/view/" belong to it, even one that goes on
  // with the name of another album.
  SetAlbums({{"Trip", ""}, {"view", ""}});
  EXPECT_FALSE(ViewAlbumPath(m_site, "/view/"));
  EXPECT_FALSE(ViewAlbumPath(m_site, "/view/Trip/a.jpg"));
}

}  // namespace
}  // namespace velto::test
