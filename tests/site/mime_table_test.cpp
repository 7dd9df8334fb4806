/*
 * Checks two ways from a file extension to a MIME type: a built-in table that BuildMimeTable fills
 * before lookups, and registry objects that are read from a mime.types file when constructed.
 * Their keys differ: the table takes "jpg", in lower case and without a dot, while a registry
 * takes ".png" or ".PNG". Both report by their return value whether the key was found, and leave
 * the caller's string alone when it was not.
 */
#include <gtest/gtest.h>

#include "site/MimeRegistry.h"
#include "site/MimeTable.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

class MimeTableTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tests share one filled table and can run
  // in any order.
  static void SetUpTestSuite() { BuildMimeTable(); }
};

// The 206 and 20 insertions make 226, less one for the repeated "eps": 225 keys.
TEST_F(MimeTableTest, HoldsEveryExtensionOnce) {
  // 206 insertions of the classic table, "eps" twice, and 20 of today's
  // photos and videos.
  EXPECT_EQ(MimeTableSize(), 225u);
  BuildMimeTable();  // filling again changes nothing
  EXPECT_EQ(MimeTableSize(), 225u);
}

TEST_F(MimeTableTest, GivesTheTypesOfKnownExtensions) {
  struct Case {
    const char* extension;
    const char* type;
  } cases[] = {
      {"jpg", "image/jpeg"},
      {"jfif", "image/pipeg"},
      {"eps", "application/postscript"},
      {"gz", "application/x-gzip"},
      {"tgz", "application/x-gzip"},
      {"tar", "application/x-tar"},
      {"rtf", "application/rtf"},
      {"css", "text/css"},
      {"js", "application/x-javascript"},
      {"txt", "text/plain"},
      {"cpp", "text/plain"},
      {"m3u", "audio/x-mpegurl"},
      {"doc", "application/msword"},
      {"xlw", "application/vnd.ms-excel"},
      {"php", "wwwserver/isapi"},
      {"shtml", "wwwserver/html-ssi"},
      {"pko", "application/ynd.ms-pkipko"},
      {"323", "text/h323"},
      {"csv", "text/csv"},
      {"zip", "application/zip"},
      {"mp4", "video/mp4"},
      {"webm", "video/webm"},
      {"heic", "image/heic"},
      {"webp", "image/webp"},
      {"jxl", "image/jxl"},
      {"dng", "image/x-adobe-dng"},
      {"mov", "video/quicktime"},
      {"avi", "video/x-msvideo"},
  };
  for (const Case& c : cases) {
    // A fresh string per case, so a failed lookup cannot pass with the type of the case before.
    std::string type;
    EXPECT_TRUE(LookupMimeType(c.extension, type)) << c.extension;
    EXPECT_EQ(type, c.type) << c.extension;
  }
}

// "JPG", ".jpg" and "jpg " are each one step away from a key that exists, and "tar.gz" is not cut
// down to "gz": the lookup compares the key as given.
TEST_F(MimeTableTest, UnknownKeysLeaveTheTypeAsItWas) {
  // Keys are lower case without a dot: the caller prepares them.
  for (const char* extension : {"png", "JPG", ".jpg", "", "jpg ", "tar.gz"}) {
    std::string type = "unchanged";
    EXPECT_FALSE(LookupMimeType(extension, type)) << extension;
    EXPECT_EQ(type, "unchanged") << extension;
  }
}

TEST(MimeRegistryTest, ReadsTheRegistryFileInAnyCase) {
  test::TempDir dir;
  const CMimeRegistry registry(dir.WriteFile("mime.types",
                                             "# comment line image/fake fake\n"
                                             "image/png\t\tpng\n"
                                             "application/gzip   gz tgz  # trailing comment\n"
                                             "text/first  dup\n"
                                             "text/second dup\n"
                                             "application/nothing\n"));
  struct Case {
    const char* extension;
    const char* type;
  } found[] = {{".png", "image/png"}, {".PNG", "image/png"}, {".tgz", "application/gzip"}, {".dup", "text/first"}};
  for (const Case& c : found) {
    std::string type;
    EXPECT_TRUE(registry.Lookup(c.extension, type)) << c.extension;
    EXPECT_EQ(type, c.type) << c.extension;
  }
  // "fake" and "comment" stand behind a "#" in the file, so they must not become keys. "png" is
  // there but is asked for without its dot, and a path is not searched for an extension.
  for (const char* extension : {".fake", ".comment", "png", ".", "", ".jpg", "/photos/readme"}) {
    std::string type = "unchanged";
    EXPECT_FALSE(registry.Lookup(extension, type)) << extension;
    EXPECT_EQ(type, "unchanged");
  }
}

// Two registries in one process, as two sites have them: each answers from
// its own file, and a missing file is an empty registry.
TEST(MimeRegistryTest, EachRegistryReadsItsOwnFile) {
  test::TempDir dir;
  const CMimeRegistry first(dir.WriteFile("first.types", "image/png png\n"));
  // Both files name "png" with different types, so the answer shows which file it came from.
  const CMimeRegistry second(dir.WriteFile("second.types", "image/x-second png\ntext/x-second txt\n"));
  const CMimeRegistry missing(dir.Path("missing.types"));
  std::string type;
  ASSERT_TRUE(second.Lookup(".png", type));
  EXPECT_EQ(type, "image/x-second");
  ASSERT_TRUE(first.Lookup(".png", type));
  EXPECT_EQ(type, "image/png");
  // "txt" is in the second file alone; a table shared between registries would find it here.
  EXPECT_FALSE(first.Lookup(".txt", type));
  EXPECT_FALSE(missing.Lookup(".png", type));
  ASSERT_TRUE(second.Lookup(".txt", type));
  EXPECT_EQ(type, "text/x-second");
}

}  // namespace
}  // namespace velto
