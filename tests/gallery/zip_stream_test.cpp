// The folder download's archive, checked by the tools people open it with:
// Info-ZIP's unzip and Python's zipfile.

#include "gallery/finding/ZipStream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

using test::TempDir;

using test::RunCommand;

ZipEntrySource Entry(const TempDir& dir, const std::string& name) {
  struct stat facts {};
  stat(dir.Path(name).c_str(), &facts);
  return ZipEntrySource{name, dir.Path(name), static_cast<std::int64_t>(facts.st_size), facts.st_mtime};
}

// Writes the whole archive in pieces of at most `piece` bytes. A piece of
// zeros is skipped over rather than written, so a huge sparse file stays
// sparse on the disk.
std::int64_t WriteArchive(CZipStream& zip, const std::string& path, std::size_t piece) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::int64_t total = 0;
  std::string out;
  while (true) {
    out.clear();
    if (zip.Produce(out, piece) == ZipStep::kDone) break;
    EXPECT_LE(out.size(), piece + 64 * 1024) << "a piece far past its limit";
    if (out.find_first_not_of('\0') == std::string::npos) {
      lseek(fd, static_cast<off_t>(out.size()), SEEK_CUR);
    } else if (write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
      ADD_FAILURE() << "write failed";
    }
    total += static_cast<std::int64_t>(out.size());
  }
  EXPECT_EQ(ftruncate(fd, total), 0);
  close(fd);
  return total;
}

// Lists name, size and CRC of every member, and whether each equals the file.
constexpr const char* kCompare = R"(
import sys, zipfile, zlib
base = sys.argv[2]
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        with open(base + "/" + info.filename, "rb") as f:
            same = z.read(info) == f.read()
        print(info.filename, info.file_size, info.compress_type, "same" if same else "DIFFERENT")
)";

TEST(ZipStream, UnzipAndPythonReadEveryFileBackUnchanged) {
  TempDir folder;
  std::string photo;
  for (int i = 0; i < 300000; ++i) photo += static_cast<char>((i * 7919) & 0xff);
  folder.WriteFile("photo one.jpg", photo);
  folder.WriteFile("sub/Été à Zürich — 夏.png", "not really a png");
  folder.WriteFile("empty.txt", "");
  std::vector<ZipEntrySource> entries = {Entry(folder, "photo one.jpg"), Entry(folder, "sub/Été à Zürich — 夏.png"),
                                         Entry(folder, "empty.txt")};
  TempDir out;
  const std::string archive = out.Path("folder.zip");
  for (std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{256 * 1024}}) {
    CZipStream zip(entries);
    const std::int64_t written = WriteArchive(zip, archive, piece);
    EXPECT_EQ(written, zip.ExpectedSize()) << "piece " << piece;
    EXPECT_EQ(zip.ShortFiles(), 0);

    int status = 0;
    const std::string test = RunCommand("unzip -t '" + archive + "'", status);
    EXPECT_EQ(status, 0) << test;
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;

    std::ofstream(out.Path("compare.py")) << kCompare;
    const std::string listing =
        RunCommand("python3 '" + out.Path("compare.py") + "' '" + archive + "' '" + folder.Path() + "'", status);
    EXPECT_EQ(status, 0) << listing;
    EXPECT_EQ(listing,
              "photo one.jpg 300000 0 same\n"
              "sub/Été à Zürich — 夏.png 16 0 same\n"
              "empty.txt 0 0 same\n");
  }
}

TEST(ZipStream, AnEmptyFolderIsAnEmptyArchive) {
  CZipStream zip({});
  TempDir out;
  EXPECT_EQ(WriteArchive(zip, out.Path("empty.zip"), 4096), 22);
  EXPECT_EQ(zip.ExpectedSize(), 22);
  int status = 0;
  RunCommand("python3 -c 'import zipfile,sys; assert zipfile.ZipFile(sys.argv[1]).namelist() == []' '" +
                 out.Path("empty.zip") + "'",
             status);
  EXPECT_EQ(status, 0);
}

// A file that vanishes or shrinks between the listing and its turn keeps
// the archive whole: its entry holds what could be read, and says so.
TEST(ZipStream, AFileThatShrinksOrGoesLeavesAWholeArchive) {
  TempDir folder;
  folder.WriteFile("a.jpg", std::string(5000, 'a'));
  folder.WriteFile("b.jpg", std::string(5000, 'b'));
  folder.WriteFile("c.jpg", "ccc");
  std::vector<ZipEntrySource> entries = {Entry(folder, "a.jpg"), Entry(folder, "b.jpg"), Entry(folder, "c.jpg")};
  folder.WriteFile("a.jpg", std::string(100, 'a'));
  std::remove(folder.Path("b.jpg").c_str());
  folder.WriteFile("c.jpg", "cccccccc");  // grown: sent up to its listed size

  CZipStream zip(entries);
  TempDir out;
  const std::string archive = out.Path("changed.zip");
  WriteArchive(zip, archive, 1000);
  EXPECT_EQ(zip.ShortFiles(), 2);
  int status = 0;
  const std::string test = RunCommand("unzip -t '" + archive + "'", status);
  EXPECT_EQ(status, 0) << test;
  const std::string sizes = RunCommand(
      "python3 -c 'import zipfile,sys; print([(i.filename, i.file_size) for i in zipfile.ZipFile(sys.argv[1]).infolist()])' '" +
          archive + "'",
      status);
  EXPECT_EQ(sizes, "[('a.jpg', 100), ('b.jpg', 0), ('c.jpg', 3)]\n");
}

void MakeSparse(const TempDir& dir, const std::string& name, std::int64_t size) {
  int fd = open(dir.Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(write(fd, name.data(), name.size()), static_cast<ssize_t>(name.size()));
  EXPECT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

// Up to the CRC pass's limit a header holds the CRC and sizes; past it they
// follow the data in a descriptor (flag bit 3). Both read back unchanged.
TEST(ZipStream, FilesUpToTheCrcPassLimitCarryTheirCrcInTheHeader) {
  TempDir folder;
  MakeSparse(folder, "photo.jpg", CZipStream::kCrcPassLimit);
  MakeSparse(folder, "video.mp4", CZipStream::kCrcPassLimit + 1);
  folder.WriteFile("small.jpg", "tiny");
  CZipStream zip({Entry(folder, "photo.jpg"), Entry(folder, "video.mp4"), Entry(folder, "small.jpg")});
  TempDir out;
  const std::string archive = out.Path("limit.zip");
  EXPECT_EQ(WriteArchive(zip, archive, 1 << 20), zip.ExpectedSize());
  int status = 0;
  const std::string test = RunCommand("unzip -t '" + archive + "'", status);
  EXPECT_EQ(status, 0) << test;
  const std::string check = RunCommand(
      "python3 -c 'import zipfile,sys\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist():\n"
      "  same = z.read(i) == open(sys.argv[2] + \"/\" + i.filename, \"rb\").read()\n"
      "  print(i.filename, i.file_size, \"descriptor\" if i.flag_bits & 8 else \"header\", same)' '" +
          archive + "' '" + folder.Path() + "'",
      status);
  EXPECT_EQ(status, 0) << check;
  EXPECT_EQ(check, "photo.jpg " + std::to_string(CZipStream::kCrcPassLimit) + " header True\n" +
                       "video.mp4 " + std::to_string(CZipStream::kCrcPassLimit + 1) + " descriptor True\n" +
                       "small.jpg 4 header True\n");
}

// A header that holds the CRC is written before the data is read a second
// time. A file changed in place between the two stops the archive short of
// its length (the server then ends the connection) rather than let it hold
// bytes its header does not describe; a change the open file does not see
// (a new file renamed over it, bytes added past its listed size) keeps it whole.
TEST(ZipStream, AFileChangedAfterItsCrcPassStopsTheArchiveShort) {
  struct Case {
    const char* name;
    void (*change)(const TempDir& folder);
    bool stopped;
  };
  const Case cases[] = {
      {"same length, other bytes",
       [](const TempDir& folder) {
         int fd = open(folder.Path("a.jpg").c_str(), O_WRONLY);
         EXPECT_EQ(pwrite(fd, "XYZ", 3, 4000), 3);
         close(fd);
       },
       true},
      {"shrunk", [](const TempDir& folder) { EXPECT_EQ(truncate(folder.Path("a.jpg").c_str(), 100), 0); }, true},
      {"grown past its size",
       [](const TempDir& folder) {
         int fd = open(folder.Path("a.jpg").c_str(), O_WRONLY | O_APPEND);
         EXPECT_EQ(write(fd, "more", 4), 4);
         close(fd);
       },
       false},
      {"replaced by a rename",
       [](const TempDir& folder) {
         folder.WriteFile("new.jpg", std::string(5000, 'n'));
         EXPECT_EQ(std::rename(folder.Path("new.jpg").c_str(), folder.Path("a.jpg").c_str()), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    TempDir folder;
    const std::string original(5000, 'a');
    folder.WriteFile("a.jpg", original);
    folder.WriteFile("b.jpg", "bbb");
    CZipStream zip({Entry(folder, "a.jpg"), Entry(folder, "b.jpg")});
    std::string archive;
    // The first piece is the first header, after the CRC pass.
    ASSERT_EQ(zip.Produce(archive, 1), ZipStep::kMore) << c.name;
    c.change(folder);
    std::string piece;
    while (zip.Produce(piece, 1000) == ZipStep::kMore) {
      archive += piece;
      piece.clear();
    }
    EXPECT_EQ(zip.StoppedShort(), c.stopped) << c.name;
    EXPECT_EQ(static_cast<std::int64_t>(archive.size()) < zip.ExpectedSize(), c.stopped) << c.name;
    TempDir out;
    const std::string path = out.WriteFile("changed.zip", archive);
    int status = 0;
    const std::string read = RunCommand(
        "python3 -c 'import zipfile,sys; z = zipfile.ZipFile(sys.argv[1]); print(z.read(\"a.jpg\") == sys.argv[2].encode())' '" +
            path + "' '" + original + "'",
        status);
    if (c.stopped) {
      EXPECT_NE(status, 0) << c.name << ": a reader took the stopped archive: " << read;
    } else {
      EXPECT_EQ(status, 0) << c.name << ": " << read;
      EXPECT_EQ(read, "True\n") << c.name;
    }
  }
}

// Past 4 GiB the sizes and offsets move into ZIP64 fields. The big file is
// sparse, so the test writes and reads zeros the disk never holds.
TEST(ZipStream, AFilePastFourGibibytesUsesZip64) {
  TempDir folder;
  const std::int64_t big = (std::int64_t{4} << 30) + 12345;
  {
    int fd = open(folder.Path("big.mp4").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(ftruncate(fd, big), 0);
    close(fd);
  }
  folder.WriteFile("after.jpg", "the entry whose header lies past 4 GiB");
  std::vector<ZipEntrySource> entries = {Entry(folder, "big.mp4"), Entry(folder, "after.jpg")};
  CZipStream zip(entries);
  TempDir out;
  const std::string archive = out.Path("big.zip");
  EXPECT_EQ(WriteArchive(zip, archive, 1 << 20), zip.ExpectedSize());
  // Python checks the ZIP64 fields as it opens the archive; the CRC of the
  // zeros is zlib's crc32 over 4 GiB + 12345 zero bytes.
  int status = 0;
  const std::string check = RunCommand(
      "python3 -c 'import zipfile,sys\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist(): print(i.filename, i.file_size, hex(i.CRC), i.header_offset > 2**32)\n"
      "print(z.read(\"after.jpg\").decode())' '" +
          archive + "'",
      status);
  EXPECT_EQ(status, 0) << check;
  EXPECT_EQ(check,
            "big.mp4 4294979641 0x1e83137d False\n"
            "after.jpg 38 0x18baff41 True\n"
            "the entry whose header lies past 4 GiB\n");
}

}  // namespace
}  // namespace velto
