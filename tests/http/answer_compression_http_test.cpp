// Text answers beside a real server: a client that takes gzip or deflate
// gets the page compressed, with Vary, and inflating it gives the bytes a
// client that does not ask gets; that client's answer carries no trace of
// the coding; the weights of Accept-Encoding are kept; files from disk are
// never compressed.

#include <zlib.h>

#include <gtest/gtest.h>

#include <string>

#include "site/AnswerCompression.h"
#include "tests/support/GalleryServer.h"

namespace velto::test {
namespace {

// The body inflated from the gzip (windowBits 31) or zlib (15) wrapper;
// empty when it is neither.
std::string Inflate(const std::string& in, int windowBits) {
  z_stream stream{};
  if (inflateInit2(&stream, windowBits) != Z_OK) return "";
  std::string out(in.size() * 20 + 4096, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return result == Z_STREAM_END ? out : "";
}

class AnswerCompression : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string album = m_gallery.Home().MakeDir("albums/trip");
    m_gallery.Home().WriteFile("albums/trip/notes.txt", std::string(4000, 'n'));
    m_gallery.Home().WriteFile("templates/style.css", std::string(4000, 'c'));
    m_gallery.SetAlbums({{"Trip", album}});
    ASSERT_TRUE(m_gallery.Start());
  }
  std::optional<HttpResponse> Get(const std::string& target, const std::string& acceptEncoding) {
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n";
    if (!acceptEncoding.empty()) request += "Accept-Encoding: " + acceptEncoding + "\r\n";
    return m_gallery.Exchange(request + "\r\n");
  }
  GalleryServer m_gallery;
};

TEST_F(AnswerCompression, AClientThatAsksGetsTheSamePageCompressedAndOneThatDoesNotGetsItAsBefore) {
  // The classic page, the view's page, its style and script, its manifest.
  for (const char* target : {"/", "/view/", "/view/?asset=css", "/view/?asset=js", "/view/?asset=manifest"}) {
    const std::optional<HttpResponse> plain = Get(target, "");
    const std::optional<HttpResponse> identity = Get(target, "identity");
    ASSERT_TRUE(plain && identity) << target;
    ASSERT_EQ(plain->status, 200) << target;
    // Identical bytes, but for the date in the head.
    EXPECT_EQ(plain->body, identity->body) << target;
    EXPECT_EQ(plain->headers.size(), identity->headers.size()) << target;
    for (const HttpResponse* answer : {&*plain, &*identity}) {
      EXPECT_EQ(answer->Header("Content-Encoding"), "") << target;
      EXPECT_EQ(answer->Header("Vary"), "") << target;
      EXPECT_EQ(answer->Header("Content-Length"), std::to_string(answer->body.size())) << target;
    }
    struct Coding {
      const char* asked;
      const char* named;
      int windowBits;
    };
    for (const Coding& coding : {Coding{"gzip, deflate, br", "gzip", 31}, Coding{"deflate", "deflate", 15},
                                 Coding{"gzip;q=0.5, deflate;q=0.9", "deflate", 15}}) {
      const std::optional<HttpResponse> packed = Get(target, coding.asked);
      ASSERT_TRUE(packed) << target;
      EXPECT_EQ(packed->Header("Content-Encoding"), coding.named) << target << " " << coding.asked;
      EXPECT_EQ(packed->Header("Vary"), "Accept-Encoding") << target;
      EXPECT_EQ(packed->Header("Content-Type"), plain->Header("Content-Type")) << target;
      EXPECT_LT(packed->body.size(), plain->body.size()) << target;
      EXPECT_EQ(Inflate(packed->body, coding.windowBits), plain->body) << target << " " << coding.asked;
    }
  }
}

TEST_F(AnswerCompression, FilesFromDiskAndRefusedCodingsAreSentAsTheyAre) {
  struct Case {
    const char* target;
    const char* asked;
  };
  const Case cases[] = {
      {"/style.css", "gzip"},           // a static file keeps sendfile
      {"/Trip/notes.txt", "gzip"},      // so does an album's file
      {"/", "gzip;q=0, deflate;q=0"},   // both refused
      {"/", "*;q=0"},                   // everything refused
      {"/", "br, zstd"},                // none this server makes
      {"/", "gzip;q=x"},                // a weight that is no number counts as 0
  };
  for (const Case& c : cases) {
    const std::optional<HttpResponse> answer = Get(c.target, c.asked);
    ASSERT_TRUE(answer) << c.target;
    EXPECT_EQ(answer->status, 200) << c.target;
    EXPECT_EQ(answer->Header("Content-Encoding"), "") << c.target << " " << c.asked;
    EXPECT_EQ(answer->Header("Content-Length"), std::to_string(answer->body.size())) << c.target;
  }
  // "*" speaks for gzip when it is not named, and a HEAD tells the length its GET sends.
  const std::optional<HttpResponse> any = Get("/", "*");
  ASSERT_TRUE(any);
  EXPECT_EQ(any->Header("Content-Encoding"), "gzip");
  const std::optional<HttpResponse> head =
      m_gallery.Exchange("HEAD / HTTP/1.1\r\nHost: localhost\r\nAccept-Encoding: gzip\r\n\r\n", "127.0.0.1", true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->Header("Content-Encoding"), "gzip");
  EXPECT_EQ(head->Header("Content-Length"), std::to_string(any->body.size()));
}

TEST(AcceptEncoding, TheBestWeightedCodingIsChosen) {
  struct Case {
    const char* header;
    ContentCoding coding;
  };
  const Case cases[] = {
      {"", ContentCoding::Identity},
      {"gzip", ContentCoding::Gzip},
      {"GZIP", ContentCoding::Gzip},
      {"x-gzip", ContentCoding::Gzip},
      {" deflate ", ContentCoding::Deflate},
      {"deflate, gzip", ContentCoding::Gzip},  // a tie goes to gzip
      {"gzip;q=0.1, deflate", ContentCoding::Deflate},
      {"gzip; q=0 , deflate;q=0.001", ContentCoding::Deflate},
      {"gzip;q=0", ContentCoding::Identity},
      {"*;q=0.5", ContentCoding::Gzip},
      {"gzip;q=0, *", ContentCoding::Deflate},
      {"gzip;q=1.5", ContentCoding::Identity},  // out of range: not taken
      {"gzipped, deflated", ContentCoding::Identity},
      {",,;,", ContentCoding::Identity},
  };
  for (const Case& c : cases) EXPECT_EQ(AcceptedCoding(c.header), c.coding) << "\"" << c.header << "\"";
}

}  // namespace
}  // namespace velto::test
