// A folder whose names are not all UTF-8 (a Latin-1 name, stray bytes, a
// Latin-1 sub-folder) beside UTF-8 ones, as one ZIP through the real
// server: Python's zipfile, bsdtar, Info-ZIP's unzip and Java's
// ZipInputStream each open the whole archive and find every entry, with
// its bytes. Java reads from the start and refuses stored entries whose
// sizes follow the data, so it shows that photos carry theirs in the header.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gallery/finding/ZipStream.h"
#include "platform/TextRoutines.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/RunCommand.h"

namespace velto::test {
namespace {

struct Member {
  std::string name;  // the bytes on disk, below the album folder
  std::size_t size;
};

// The file of exactly the CRC pass's limit is the largest read twice.
const Member kMembers[] = {
    {"caf\xE9 cr\xE8me.jpg", 70000},               // Latin-1
    {"bad\xFF\xC3(\xA9 \xC3\xA9.jpg", 1234},       // stray bytes beside a UTF-8 "é"
    {"\xC3\x89t\xC3\xA9 \xE5\xA4\x8F.png", 40000},  // UTF-8
    {"d\xE9j\xE0/photo.jpg", 999},                  // a Latin-1 folder
    {"empty.jpg", 0},
    {"video.mp4", static_cast<std::size_t>(CZipStream::kCrcPassLimit)},
};

std::string Hex(const std::string& bytes) {
  std::string hex;
  char two[3];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

// Each byte as the code point of its value, as a reader told the names
// are Latin-1 shows them.
std::string Latin1(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

std::string Sorted(const std::string& lines) {
  std::vector<std::string> list;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) list.push_back(line);
  std::sort(list.begin(), list.end());
  std::string out;
  for (const std::string& line : list) out += line + "\n";
  return out;
}

// Python names an entry without the UTF-8 flag by its bytes read as CP437,
// or, where it reads the Unicode Path field, by the UTF-8 rendering; either
// is accepted. Prints each member's bytes in hex, how it was named, and
// whether its data equals the file.
constexpr const char* kPythonCheck = R"(
import sys, zipfile
base = sys.argv[2].encode()
expected = [line.split() for line in open(sys.argv[3])]
with zipfile.ZipFile(sys.argv[1]) as z:
    print("testzip", z.testzip())
    for info in z.infolist():
        utf8 = bool(info.flag_bits & 0x800)
        found = [raw for raw, rendering in expected
                 if info.filename in (bytes.fromhex(raw).decode("utf-8" if utf8 else "cp437", "replace"),
                                      bytes.fromhex(rendering).decode("utf-8"))]
        if len(found) != 1:
            print("unknown", info.filename)
            continue
        with open(base + b"/" + bytes.fromhex(found[0]), "rb") as f:
            same = z.read(info) == f.read()
        print(found[0], "utf8" if utf8 else "raw", "same" if same else "DIFFERENT")
)";

// Names decoded as Latin-1 where the UTF-8 flag is not set; Java checks
// each entry's CRC and size against its header as it reads it.
constexpr const char* kJavaCheck = R"(
import java.io.*;
import java.nio.charset.StandardCharsets;
import java.util.zip.*;

public class ReadZip {
  public static void main(String[] args) throws IOException {
    try (ZipInputStream zip = new ZipInputStream(new BufferedInputStream(new FileInputStream(args[0])),
                                                 StandardCharsets.ISO_8859_1)) {
      byte[] buffer = new byte[65536];
      for (ZipEntry entry; (entry = zip.getNextEntry()) != null;) {
        CRC32 crc = new CRC32();
        long size = 0;
        for (int n; (n = zip.read(buffer)) > 0;) {
          crc.update(buffer, 0, n);
          size += n;
        }
        StringBuilder hex = new StringBuilder();
        for (byte b : entry.getName().getBytes(StandardCharsets.UTF_8)) hex.append(String.format("%02x", b));
        System.out.println(hex + " " + size + " " + Long.toHexString(crc.getValue()));
      }
    }
  }
}
)";

class FolderZipReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = m_gallery.Home().MakeDir("albums/names");
    for (const Member& member : kMembers) {
      std::string content(member.size, '\0');
      // Bytes that differ from file to file; the big one stays sparse past its start.
      for (std::size_t i = 0; i < std::min<std::size_t>(member.size, 1 << 20); ++i)
        content[i] = static_cast<char>((i * 31 + member.name.size() * 7) & 0xff);
      m_gallery.Home().WriteFile("albums/names/" + member.name, content);
    }
    m_gallery.SetAlbums({{"names", m_folder}});
    ASSERT_TRUE(m_gallery.Start());
    std::optional<HttpResponse> r =
        m_gallery.Exchange("GET /names/?action=zip&all=1 HTTP/1.1\r\nHost: localhost\r\n\r\n");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    ASSERT_EQ(r->Header("content-length"), std::to_string(r->body.size()));
    m_archive = m_gallery.Home().WriteFile("names.zip", r->body);
  }

  GalleryServer m_gallery;
  std::string m_folder;
  std::string m_archive;
};

TEST_F(FolderZipReadersTest, PythonOpensTheArchiveAndFindsEveryNameWithItsBytes) {
  std::string expected;
  std::string listing;
  for (const Member& member : kMembers) {
    expected += Hex(member.name) + " " + Hex(Utf8WithLatin1Fallback(member.name)) + "\n";
    listing += Hex(member.name) + (IsValidUtf8(member.name) ? " utf8" : " raw") + " same\n";
  }
  std::ofstream(m_gallery.Home().Path("check.py")) << kPythonCheck;
  std::ofstream(m_gallery.Home().Path("expected.txt")) << expected;
  int status = 0;
  std::string out = RunCommand("python3 '" + m_gallery.Home().Path("check.py") + "' '" + m_archive + "' '" + m_folder +
                                   "' '" + m_gallery.Home().Path("expected.txt") + "'",
                               status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_TRUE(out.starts_with("testzip None\n")) << out;
  EXPECT_EQ(Sorted(out.substr(13)), Sorted(listing));
}

TEST_F(FolderZipReadersTest, UnzipTestsEveryEntryClean) {
  int status = 0;
  std::string out = RunCommand("unzip -t '" + m_archive + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("No errors detected in compressed data"), std::string::npos) << out;
}

TEST_F(FolderZipReadersTest, BsdtarListsEveryNameReadably) {
  int status = 0;
  RunCommand("command -v bsdtar", status);
  if (status != 0) GTEST_SKIP() << "bsdtar is not installed (libarchive-tools)";
  std::string out = RunCommand("LC_ALL=C.UTF-8 bsdtar -tf '" + m_archive + "'", status);
  EXPECT_EQ(status, 0) << out;
  // Entries without the UTF-8 flag show by their Unicode Path field.
  std::string listing;
  for (const Member& member : kMembers) listing += Utf8WithLatin1Fallback(member.name) + "\n";
  EXPECT_EQ(Sorted(out), Sorted(listing));
}

TEST_F(FolderZipReadersTest, JavaReadsEveryEntryWithItsBytesFromTheStart) {
  int status = 0;
  RunCommand("command -v java", status);
  if (status != 0) GTEST_SKIP() << "java is not installed";
  std::string listing;
  for (const Member& member : kMembers) {
    const std::string content = m_gallery.Home().ReadFile(m_folder + "/" + member.name);
    ASSERT_EQ(content.size(), member.size) << Hex(member.name);
    char crc[16];
    std::snprintf(crc, sizeof crc, "%lx",
                  crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    const std::string shown = IsValidUtf8(member.name) ? member.name : Latin1(member.name);
    listing += Hex(shown) + " " + std::to_string(member.size) + " " + crc + "\n";
  }
  const std::string program = m_gallery.Home().WriteFile("ReadZip.java", kJavaCheck);
  std::string out = RunCommand("java '" + program + "' '" + m_archive + "'", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(Sorted(out), Sorted(listing));
}

}  // namespace
}  // namespace velto::test
