// A folder as one ZIP through the real server: the archive passes
// Info-ZIP's test and unpacks to the original files, named in UTF-8;
// sub-folders only with "all=1"; remote clients only while sharing is on;
// a file that shrinks mid-stream ends the connection short of the length.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/GalleryServer.h"
#include "tests/support/RunCommand.h"

namespace velto::test {
namespace {

// Bytes that differ from file to file, so that a swapped entry shows.
std::string Content(const std::string& seed, std::size_t size) {
  std::string bytes(size, '\0');
  // The name's length and first byte shift the pattern: "beach.jpg" starts at 9 * 7 + 98 = 161 and
  // "clip.mp4" at 8 * 7 + 99 = 155. Size 0 gives an empty string.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed.size() * 7 + seed[0]) & 0xff);
  return bytes;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own server, the
// same set of files and an archive count of zero.
class FolderZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = m_gallery.Home().MakeDir("albums/Été 2024");
    Add("beach.jpg", 70000);
    // Spaces, URL and shell characters, letters outside ASCII and an upper-case extension in one
    // name, which must come back unchanged.
    Add("ä ö #%&+ (1).JPG", 1234);
    Add("clip.mp4", 5000);
    Add("empty.png", 0);
    Add("sub/deep/x.jpg", 999);
    Add("sub/y.webp", 40000);
    // Neither photos nor videos, or hidden: the listing leaves them out.
    Add("notes.txt", 10);
    Add(".secret.jpg", 10);
    // The file itself has a photo's name; only the dot of its folder keeps it out, even with
    // "all=1".
    Add(".hidden/z.jpg", 10);
    m_gallery.SetAlbums({{"trip", m_folder}});
    ASSERT_TRUE(m_gallery.Start());
  }

  void Add(const std::string& name, std::size_t size) {
    m_gallery.Home().WriteFile("albums/Été 2024/" + name, Content(name, size));
  }

  // The archive of the address, unpacked into a fresh folder after unzip -t.
  std::string Unpacked(const std::string& target, const std::string& from = "127.0.0.1") {
    std::optional<HttpResponse> r = m_gallery.Exchange("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n", from);
    EXPECT_TRUE(r);
    // A fatal assertion cannot be used in a function that returns a value, so the missing response
    // is reported above and left here.
    if (!r) return "";
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->Header("content-type"), "application/zip");
    EXPECT_EQ(r->Header("content-length"), std::to_string(r->body.size()));
    // The count goes up once per call and names both the archive and its folder, so got2.zip
    // unpacks into out2 and no earlier download's files are counted.
    std::string archive = m_gallery.Home().WriteFile("got" + std::to_string(++m_nArchives) + ".zip", r->body);
    int status = 0;
    std::string test = RunCommand("unzip -t '" + archive + "'", status);
    EXPECT_EQ(status, 0) << test;
    std::string out = m_gallery.Home().MakeDir("out" + std::to_string(m_nArchives));
    RunCommand("unzip -q '" + archive + "' -d '" + out + "'", status);
    EXPECT_EQ(status, 0);
    return out;
  }

  std::vector<std::string> Names(const std::string& out) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(out)) {
      if (e.is_regular_file()) names.push_back(std::filesystem::relative(e.path(), out).string());
    }
    // Directory iteration has no fixed order. Sorting is by byte, so expected lists must put "ä"
    // (0xC3 in UTF-8) after all ASCII names.
    std::sort(names.begin(), names.end());
    return names;
  }

  void ExpectOriginal(const std::string& out, const std::string& name) {
    EXPECT_EQ(m_gallery.Home().ReadFile(out + "/" + name), m_gallery.Home().ReadFile(m_folder + "/" + name)) << name;
  }

  GalleryServer m_gallery;
  std::string m_folder;
  int m_nArchives = 0;
};

TEST_F(FolderZipTest, TheFolderPhotosAndVideosEqualTheOriginals) {
  std::string out = Unpacked("/trip/?action=zip");
  std::vector<std::string> expected = {"beach.jpg", "clip.mp4", "empty.png", "ä ö #%&+ (1).JPG"};
  EXPECT_EQ(Names(out), expected);
  for (const std::string& name : expected) ExpectOriginal(out, name);
}

TEST_F(FolderZipTest, AllAddsTheSubFoldersByTheirPaths) {
  std::string out = Unpacked("/trip/?action=zip&all=1");
  std::vector<std::string> expected = {"beach.jpg", "clip.mp4", "empty.png", "sub/deep/x.jpg", "sub/y.webp",
                                       "ä ö #%&+ (1).JPG"};
  EXPECT_EQ(Names(out), expected);
  for (const std::string& name : expected) ExpectOriginal(out, name);
  // A sub-folder's own address gives its own archive.
  EXPECT_EQ(Names(Unpacked("/trip/sub/?action=zip&all=1")), (std::vector<std::string>{"deep/x.jpg", "y.webp"}));
}

TEST_F(FolderZipTest, NamedAfterTheFolderWithAnAsciiFallback) {
  std::optional<HttpResponse> r = m_gallery.Exchange("GET /trip/?action=zip HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(r);
  // The name is the album's, "trip", not that of the folder on disk, "Été 2024".
  EXPECT_EQ(r->Header("content-disposition"), "attachment; filename=\"trip.zip\"; filename*=UTF-8''trip.zip");
  // The running server gets the same folder under a name outside ASCII; the requests below use its
  // percent-encoded UTF-8 form.
  m_gallery.SetAlbums({{"Été 2024", m_folder}});
  r = m_gallery.Exchange("GET /%C3%89t%C3%A9%202024/sub/deep/?action=zip HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Header("content-disposition"), "attachment; filename=\"deep.zip\"; filename*=UTF-8''deep.zip");
  r = m_gallery.Exchange("GET /%C3%89t%C3%A9%202024/?action=zip HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(r);
  // Each accented letter, two bytes in UTF-8, becomes a single underscore in the fallback, while
  // filename* keeps the full name.
  EXPECT_EQ(r->Header("content-disposition"),
            "attachment; filename=\"_t_ 2024.zip\"; filename*=UTF-8''%C3%89t%C3%A9%202024.zip");
}

TEST_F(FolderZipTest, AHeadAnswersTheLengthWithoutTheArchive) {
  std::optional<HttpResponse> get = m_gallery.Exchange("GET /trip/?action=zip HTTP/1.1\r\n\r\n");
  std::optional<HttpResponse> head = m_gallery.Exchange("HEAD /trip/?action=zip HTTP/1.1\r\n\r\n", "127.0.0.1", true);
  ASSERT_TRUE(get && head);
  EXPECT_EQ(head->status, 200);
  // The length has to be known before any data is sent, and must match what a GET really delivers.
  EXPECT_EQ(head->Header("content-length"), std::to_string(get->body.size()));
  EXPECT_TRUE(head->body.empty());
}

TEST_F(FolderZipTest, NotAFolderIsNotFound) {
  // An existing file and a missing folder must both be refused.
  for (const char* target : {"/trip/beach.jpg?action=zip", "/trip/gone/?action=zip"}) {
    std::optional<HttpResponse> r = m_gallery.Exchange("GET " + std::string(target) + " HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(r) << target;
    EXPECT_EQ(r->status, 404) << target;
  }
}

TEST_F(FolderZipTest, RemoteClientsOnlyWhileSharingIsOn) {
  m_gallery.SetWebShare(0);
  std::optional<HttpResponse> refused =
      m_gallery.Exchange("GET /trip/?action=zip HTTP/1.1\r\n\r\n", GalleryServer::kRemoteAddress);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  EXPECT_NE(refused->Header("content-type"), "application/zip");
  m_gallery.SetWebShare(1);
  std::string out = Unpacked("/trip/?action=zip", GalleryServer::kRemoteAddress);
  EXPECT_EQ(Names(out).size(), 4u);
}

TEST_F(FolderZipTest, AFileThatShrinksWhileStreamingEndsTheConnectionShort) {
  const std::string big = m_folder + "/big.mov";
  // Growing an empty file leaves it sparse, so 256 MiB costs hardly any time or disk space.
  ASSERT_EQ(truncate(m_gallery.Home().WriteFile("albums/Été 2024/big.mov", "").c_str(), 256LL << 20), 0);
  RawClient::Options options;
  // A small receive buffer limits how much the server can send ahead of the reader.
  options.receiveBuffer = 65536;
  RawClient client(options);
  ASSERT_TRUE(client.Connect(m_gallery.Port()));
  // Keep-alive is asked for, so the close expected below is not one the client requested.
  ASSERT_TRUE(client.Send("GET /trip/?action=zip HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
  // Only until the head is in: reading on would let loopback carry the
  // whole archive before the file shrinks.
  std::string first;
  std::size_t headEnd = std::string::npos;
  for (int tries = 0; headEnd == std::string::npos && tries < 500; ++tries) {
    first += client.ReadAvailable(10);
    headEnd = first.find("\r\n\r\n");
  }
  ASSERT_NE(headEnd, std::string::npos);
  std::size_t field = first.find("Content-Length: ");
  // A missing field gives npos, which is greater than headEnd, so this also catches its absence.
  ASSERT_LT(field, headEnd);
  // 16 is the length of "Content-Length: "; the number ends at the carriage return.
  long long length = std::stoll(first.substr(field + 16));
  ASSERT_GT(length, 256LL << 20);
  ASSERT_EQ(truncate(big.c_str(), 1 << 20), 0);
  std::string rest = client.ReadUntilClose();
  EXPECT_TRUE(client.PeerClosed());
  // Body bytes that came with the head count too: with headEnd at 200 and 1000 bytes in first, 796
  // are body.
  long long body = static_cast<long long>(first.size() - headEnd - 4 + rest.size());
  // The announced length cannot be taken back, so ending short is how the client learns that the
  // archive is incomplete; padding it to full length would fail here.
  EXPECT_LT(body, length);
}

}  // namespace
}  // namespace velto::test
