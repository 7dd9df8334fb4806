// What a guest is given of a photo or video that knows where it was taken,
// over loopback: the original, a range of it, its ZIP entry and its
// previews carry no position, at the file's length, with the rest of the
// metadata and the pixels as on disk; this computer gets the file itself.

#include <gtest/gtest.h>
#include <libexif/exif-data.h>
#include <vips/vips.h>
#include <zlib.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "gallery/Site.h"
#include "platform/ConfigFile.h"
#include "tests/gallery/TestImages.h"
#include "tests/gallery/TestVideos.h"
#include "tests/support/GalleryServer.h"
#include "tests/support/RunCommand.h"

namespace velto::test {
namespace {

// Builds photos and clips that hold one known position, serves them from a test gallery and
// compares what comes back with the bytes on disk. SetUp writes the fixtures and starts the
// server; Cases() then rereads them from disk as the measure for the answers. Get() asks as a
// given address, Unzipped() opens a ZIP answer, and ExpectWithoutPosition() judges a guest's copy
// with readers separate from the server: libexif, libvips and plain byte searches. The tests
// differ in who asks, in the RemoteGps setting, and in whether the file or its preview is fetched.
constexpr const char* kRemote = GalleryServer::kRemoteAddress;

// Appends the low bytes of value, least significant first, or most significant first when big is
// set. The number 14 in two bytes gives 0E 00 for TIFF; in four big-endian bytes it gives 00 00 00
// 0E, as PNG lengths and checksums need.
void Put(std::string& out, std::uint32_t value, int bytes, bool big = false) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
    out += static_cast<char>((value >> shift) & 0xff);
  }
}

// A grey TIFF by hand, its directories after the strip as libtiff writes
// them: camera, date, orientation, a GPS directory with values out of line,
// and an XMP packet naming the position.
std::string TiffWithPosition(int width, int height, const std::string& xmp) {
  // The explicit length keeps the NUL of the signature, at which a plain literal would stop. These
  // 4 bytes and the directory offset put next make the 8-byte header, so the strip starts at 8.
  std::string tiff("II*\0", 4);
  const std::uint32_t strip = static_cast<std::uint32_t>(width * height);
  std::string pixels(strip, '\0');
  for (std::uint32_t i = 0; i < strip; ++i) pixels[i] = static_cast<char>((i * 7) & 0xff);
  const std::string model("TiffCam\0", 8), date("2020:01:02 03:04:05\0", 20);
  // Offsets are worked out before anything is written, so the sums must match the order of the
  // appends below. A directory takes 2 bytes of count, 12 an entry and 4 for the next offset. For
  // 240x200 the strip is 48000 bytes, ifd0 is 48008, gps 48182 and values 48236. An added entry
  // must also raise ifd0Count or gpsCount.
  const std::uint32_t ifd0 = 8 + strip, ifd0Count = 14;
  const std::uint32_t gps = ifd0 + 2 + 12 * ifd0Count + 4, gpsCount = 4;
  const std::uint32_t values = gps + 2 + 12 * gpsCount + 4;
  // The sizes added are those of the values: 8 for the model and 20 for the date, NULs included,
  // then 24 for each coordinate, which is three rationals of two 4-byte numbers.
  const std::uint32_t modelAt = values, dateAt = modelAt + 8, latAt = dateAt + 20, lonAt = latAt + 24,
                      xmpAt = lonAt + 24;
  Put(tiff, ifd0, 4);
  tiff += pixels;
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  // Tag, type, count, value, in ascending tag order as TIFF requires. Values of up to 4 bytes sit
  // in the entry itself, larger ones are offsets. Tag 274 is the orientation, 700 the XMP packet
  // and 34853 the offset of the GPS directory.
  const std::vector<Entry> first = {{256, 4, 1, static_cast<std::uint32_t>(width)},
                                    {257, 4, 1, static_cast<std::uint32_t>(height)},
                                    {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1}, {272, 2, 8, modelAt},
                                    {273, 4, 1, 8}, {274, 3, 1, 3}, {277, 3, 1, 1},
                                    {278, 4, 1, static_cast<std::uint32_t>(height)}, {279, 4, 1, strip},
                                    {306, 2, 20, dateAt}, {700, 1, static_cast<std::uint32_t>(xmp.size()), xmpAt},
                                    {34853, 4, 1, gps}};
  // The references 'N' and 'W' fit in the entry: written little-endian, the letter is followed by
  // zero bytes, which gives the two-character string its NUL. The coordinates do not fit and are
  // pointed to.
  const std::vector<Entry> position = {{1, 2, 2, 'N'}, {2, 5, 3, latAt}, {3, 2, 2, 'W'}, {4, 5, 3, lonAt}};
  for (const auto* table : {&first, &position}) {
    Put(tiff, static_cast<std::uint32_t>(table->size()), 2);
    for (const Entry& e : *table) {
      Put(tiff, e.tag, 2);
      Put(tiff, e.type, 2);
      Put(tiff, e.count, 4);
      Put(tiff, e.value, 4);
    }
    // A next-directory offset of zero ends the chain; the GPS directory is reached through its tag
    // instead.
    Put(tiff, 0, 4);
  }
  tiff += model + date;
  // Numerator and denominator pairs: 37/1, 20/1, 576/100 is 37 degrees 20 minutes 5.76 seconds. As
  // 5.76 / 60 is 0.096, this is the 37,20.096N of the XMP packet; 3.24 seconds likewise gives its
  // 0.054.
  for (std::uint32_t part : {37u, 1u, 20u, 1u, 576u, 100u, 122u, 1u, 0u, 1u, 324u, 100u}) Put(tiff, part, 4);
  tiff += xmp;
  return tiff;
}

const std::string kXmp =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Description exif:GPSLatitude=\"37,20.096N\" "
    "xmp:Rating=\"4\"><exif:GPSLongitude>122,0.054W</exif:GPSLongitude></rdf:Description></rdf:RDF></x:xmpmeta>";

// The TIFF structure of a JPEG's EXIF segment.
std::string ExifOfJpeg(const std::string& jpeg) {
  const std::size_t at = jpeg.find(std::string("Exif\0\0", 6));
  if (at == std::string::npos) return "";
  // The segment's big-endian length stands just before the Exif mark and counts its own 2 bytes
  // and the 6 of the mark, hence the 8 taken off to leave the TIFF structure alone.
  const std::size_t length = (static_cast<unsigned char>(jpeg[at - 2]) << 8) | static_cast<unsigned char>(jpeg[at - 1]);
  return jpeg.substr(at + 6, length - 8);
}

std::string PngChunk(const std::string& type, const std::string& data) {
  std::string chunk;
  Put(chunk, static_cast<std::uint32_t>(data.size()), 4, true);
  chunk += type + data;
  uLong crc = crc32(0L, Z_NULL, 0);
  // A PNG checksum covers the type and the data but not the length, so it starts 4 bytes in.
  crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4));
  Put(chunk, static_cast<std::uint32_t>(crc), 4, true);
  return chunk;
}

// EXIF and XMP put before the picture of a PNG the library wrote.
std::string PngWith(const std::string& png, const std::string& exif) {
  // The 8-byte signature and the IHDR chunk: 4 of length, 4 of type, 13 of data, 4 of checksum.
  // IHDR must stay the first chunk, so the additions go in at byte 33.
  const std::size_t afterHeader = 8 + 25;
  return png.substr(0, afterHeader) + PngChunk("eXIf", exif) +
         PngChunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + kXmp) + png.substr(afterHeader);
}

// What libexif reads of a TIFF structure: the position, the camera, the date.
struct ExifSeen {
  bool position = false;
  std::string model;
  std::string date;
};

ExifSeen ReadExif(const std::string& tiff) {
  ExifSeen seen;
  // libexif expects this mark before the TIFF structure, and neither a TIFF nor a PNG's eXIf chunk
  // has it.
  const std::string block = std::string("Exif\0\0", 6) + tiff;
  ExifData* data = exif_data_new();
  // By default libexif adds, corrects and removes entries on loading to suit the specification.
  // With that off, the result tells what the bytes themselves hold.
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data, reinterpret_cast<const unsigned char*>(block.data()), static_cast<unsigned>(block.size()));
  seen.position = exif_content_get_entry(data->ifd[EXIF_IFD_GPS], static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE)) ||
                  exif_content_get_entry(data->ifd[EXIF_IFD_GPS], static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE));
  char text[256];
  // Both dates go to one field, and the later row wins: DateTimeOriginal replaces DateTime where
  // both are present. The hand-made TIFF has just DateTime.
  for (auto [ifd, tag, out] : {std::tuple{EXIF_IFD_0, EXIF_TAG_MODEL, &seen.model},
                               std::tuple{EXIF_IFD_0, EXIF_TAG_DATE_TIME, &seen.date},
                               std::tuple{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, &seen.date}}) {
    if (ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag)) *out = exif_entry_get_value(entry, text, sizeof text);
  }
  exif_data_unref(data);
  return seen;
}

// What the image library reads of a photo's bytes.
struct PhotoSeen {
  bool loads = false;
  bool position = false;
  std::string model;
  int orientation = 0;
  int width = 0;
};

PhotoSeen ReadPhoto(const std::string& bytes) {
  PhotoSeen seen;
  // libvips reads from the caller's buffer without copying it, so bytes must outlive the image.
  VipsImage* image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
  if (!image) {
    vips_error_clear();
    return seen;
  }
  seen.loads = true;
  // libvips names the GPS directory ifd3, and a field that is absent has type 0.
  seen.position = vips_image_get_typeof(image, "exif-ifd3-GPSLatitude") != 0 ||
                  vips_image_get_typeof(image, "exif-ifd3-GPSLongitude") != 0;
  const char* model = nullptr;
  // The string belongs to the image, so it is copied into seen before the image is released.
  if (vips_image_get_string(image, "exif-ifd0-Model", &model) == 0) seen.model = model;
  seen.orientation = vips_image_get_orientation(image);
  seen.width = vips_image_get_width(image);
  g_object_unref(image);
  return seen;
}

// Both decode to the same pixels.
bool SamePixels(const std::string& a, const std::string& b) {
  VipsImage* left = vips_image_new_from_buffer(a.data(), a.size(), "", nullptr);
  VipsImage* right = vips_image_new_from_buffer(b.data(), b.size(), "", nullptr);
  VipsImage* difference = nullptr;
  double largest = 1;
  // Subtracting 8-bit images gives a signed, wider format, so a darker pixel shows as a negative
  // difference instead of being clipped to 0; abs then lets the maximum catch both directions. A
  // picture that fails to load counts as different.
  const bool compared = left && right && vips_subtract(left, right, &difference, nullptr) == 0 &&
                        vips_abs(difference, &difference, nullptr) == 0 && vips_max(difference, &largest, nullptr) == 0;
  for (VipsImage* image : {left, right}) {
    if (image) g_object_unref(image);
  }
  vips_error_clear();
  return compared && largest == 0;
}

struct Case {
  // One name serves as the file in the album folder, the last part of its address and its key
  // among the ZIP's entries.
  std::string name;
  std::string disk;  // the file's bytes
  bool photo = true;
};

class GuestPositionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VIPS_INIT("velto-test");
    m_folder = m_gallery.Home().MakeDir("albums/trip");
    TestImage image(600, 400, {200, 120, 40});
    image.Fill(0, 0, 300, 200, {10, 90, 250});
    image.SetOrientation(3);
    image.SetExifText("ifd0-Model", "TestCam");
    image.SetExifText("ifd2-DateTimeOriginal", "2021:05:06 07:08:09");
    image.SetExifText("ifd3-GPSLatitudeRef", "N");
    image.SetExifText("ifd3-GPSLatitude", "37/1 20/1 576/100");
    image.SetExifText("ifd3-GPSLongitudeRef", "W");
    image.SetExifText("ifd3-GPSLongitude", "122/1 0/1 324/100");
    for (const char* name : {"photo.jpg", "photo.webp", "photo.avif", "plain.png"})
      ASSERT_TRUE(image.Save(m_folder + "/" + name)) << name;
    // The PNG borrows the EXIF block that the library wrote into the JPEG, so both carry the same
    // camera, date and position. plain.png is just raw material and is removed from the album.
    const std::string png = PngWith(m_gallery.Home().ReadFile(m_folder + "/plain.png"),
                                    ExifOfJpeg(m_gallery.Home().ReadFile(m_folder + "/photo.jpg")));
    ::unlink((m_folder + "/plain.png").c_str());
    m_gallery.Home().WriteFile("albums/trip/photo.png", png);
    m_gallery.Home().WriteFile("albums/trip/photo.tif", TiffWithPosition(240, 200, kXmp));
    // Without the tools no clip is made, and Cases() asks the same question so that it does not
    // list one.
    if (HaveVideoTools()) {
      // The title is there to survive: a guest's clip must still contain Walk. The two clips store
      // their position under different metadata keys.
      const std::string source = "-f lavfi -i testsrc=size=64x48:rate=5 -t 1 -c:v libx264 -metadata title=Walk ";
      int status = 0;
      RunCommand("ffmpeg -v error -y " + source + "-metadata location=+37.3349-122.0090/ '" + m_folder +
                     "/clip.mov'", status);
      ASSERT_EQ(status, 0);
      RunCommand("ffmpeg -v error -y " + source +
                     "-movflags use_metadata_tags -metadata com.apple.quicktime.location.ISO6709=+37.3349-122.0090/ '" +
                     m_folder + "/clip.mp4'",
                 status);
      ASSERT_EQ(status, 0);
    }
    m_gallery.SetAlbums({{"trip", m_folder}});
    ASSERT_TRUE(m_gallery.Start());
  }

  std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const char* name : {"photo.jpg", "photo.webp", "photo.avif", "photo.png", "photo.tif"})
      cases.push_back({name, m_gallery.Home().ReadFile(m_folder + "/" + name)});
    if (HaveVideoTools()) {
      for (const char* name : {"clip.mov", "clip.mp4"})
        cases.push_back({name, m_gallery.Home().ReadFile(m_folder + "/" + name), false});
    }
    return cases;
  }

  // extra is whole header lines, each with its own line end, since the blank line that closes the
  // head follows directly. Without an answer the test is marked failed and the body is empty, but
  // the caller runs on.
  std::string Get(const std::string& target, const std::string& from, const std::string& extra = "",
                  int status = 200) {
    std::optional<HttpResponse> r =
        m_gallery.Exchange("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n", from);
    EXPECT_TRUE(r) << target;
    if (!r) return "";
    EXPECT_EQ(r->status, status) << target;
    return r->body;
  }

  // The entries of a ZIP archive of stored files, by name, after the
  // archiver's own test of every entry's CRC.
  std::map<std::string, std::string> Unzipped(const std::string& archive) {
    // The counter gives each archive its own file and folder, so a second unzip in one test meets
    // no files of the first, which it would stop to ask about.
    const std::string path = m_gallery.Home().WriteFile("got" + std::to_string(++m_nArchives) + ".zip", archive);
    int status = 0;
    std::string test = RunCommand("unzip -t '" + path + "'", status);
    EXPECT_EQ(status, 0) << test;
    const std::string out = m_gallery.Home().MakeDir("out" + std::to_string(m_nArchives));
    RunCommand("unzip -q '" + path + "' -d '" + out + "'", status);
    std::map<std::string, std::string> entries;
    for (const Case& c : Cases()) entries[c.name] = m_gallery.Home().ReadFile(out + "/" + c.name);
    return entries;
  }

  void SetRemoteGps(int value) { m_gallery.Config().WriteInt("Options", "RemoteGps", value); }

  // A guest's copy: no position anywhere, the rest as on disk.
  void ExpectWithoutPosition(const Case& c, const std::string& sent) {
    SCOPED_TRACE(c.name);
    // Equal length comes first and ends the check if it fails, as the byte loop below indexes both
    // strings together. The inequality after it shows that something was really blanked.
    ASSERT_EQ(sent.size(), c.disk.size());
    EXPECT_NE(sent, c.disk);
    if (!c.photo) {
      // Only digits of the location text changed, to spaces; the title
      // and every media byte stayed.
      for (std::size_t i = 0; i < sent.size(); ++i) {
        // So +37.3349-122.0090/ may turn into the same text with spaces for digits, its signs,
        // points and slash left in place.
        if (sent[i] != c.disk[i]) {
          EXPECT_TRUE(c.disk[i] >= '0' && c.disk[i] <= '9' && sent[i] == ' ') << "byte " << i;
        }
      }
      EXPECT_EQ(sent.find("37.3349"), std::string::npos);
      EXPECT_NE(sent.find("Walk"), std::string::npos);
      return;
    }
    EXPECT_EQ(sent.find("20.096N"), std::string::npos) << "XMP position";
    EXPECT_TRUE(SamePixels(sent, c.disk));
    const PhotoSeen before = ReadPhoto(c.disk), after = ReadPhoto(sent);
    EXPECT_EQ(after.orientation, before.orientation);
    if (c.name == "photo.tif") {
      const ExifSeen seen = ReadExif(sent), disk = ReadExif(c.disk);
      // The disk copy must show a position to the same reader; otherwise finding none in the sent
      // copy would prove nothing.
      EXPECT_TRUE(disk.position);
      EXPECT_FALSE(seen.position);
      EXPECT_EQ(seen.model, "TiffCam");
      EXPECT_EQ(seen.date, disk.date);
    } else if (c.name == "photo.png") {
      const ExifSeen seen = ReadExif(ExifOfPng(sent)), disk = ReadExif(ExifOfPng(c.disk));
      EXPECT_TRUE(disk.position);
      EXPECT_FALSE(seen.position);
      EXPECT_EQ(seen.model, "TestCam");
      EXPECT_EQ(seen.date, "2021:05:06 07:08:09");
      int status = 0;
      // Every chunk's CRC still holds.
      const std::string path = m_gallery.Home().WriteFile("check.png", sent);
      RunCommand("vips copy '" + path + "' '" + m_gallery.Home().Path("check.v") + "'", status);
      EXPECT_EQ(status, 0);
    } else {
      EXPECT_TRUE(before.position);
      EXPECT_FALSE(after.position);
      // libvips follows the value with a description of it in brackets, so just the start is
      // compared.
      EXPECT_TRUE(after.model.starts_with("TestCam")) << after.model;
    }
  }

  static std::string ExifOfPng(const std::string& png) {
    // PngWith puts the eXIf chunk right after the header, ahead of the compressed pixels, so the
    // first match is the chunk type and not a chance run of picture bytes. Its length is the 4
    // big-endian bytes before it.
    const std::size_t at = png.find("eXIf");
    if (at == std::string::npos || at < 4) return "";
    const std::size_t length = (static_cast<unsigned char>(png[at - 4]) << 24) |
                               (static_cast<unsigned char>(png[at - 3]) << 16) |
                               (static_cast<unsigned char>(png[at - 2]) << 8) | static_cast<unsigned char>(png[at - 1]);
    return png.substr(at + 4, length);
  }

  GalleryServer m_gallery;
  std::string m_folder;
  int m_nArchives = 0;
};

TEST_F(GuestPositionsTest, AGuestsOriginalRangeAndZipEntryCarryNoPosition) {
  m_gallery.SetWebShare(1);
  const std::map<std::string, std::string> zip = Unzipped(Get("/trip/?action=zip", kRemote));
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string original = Get("/trip/" + c.name, kRemote);
    ExpectWithoutPosition(c, original);
    // A second answer comes from the remembered patches, byte for byte.
    EXPECT_EQ(Get("/trip/" + c.name, kRemote), original);
    // Open-ended ranges from near the start, from a third of the way in and from the last byte,
    // which leaves a body of one byte. Each must equal the tail of the full guest copy, so patches
    // have to land by file offset and not by offset in the answer.
    for (std::size_t start : {std::size_t{1}, std::size_t{20}, c.disk.size() / 3, c.disk.size() - 1}) {
      EXPECT_EQ(Get("/trip/" + c.name, kRemote, "Range: bytes=" + std::to_string(start) + "-\r\n", 206),
                original.substr(start))
          << "from " << start;
    }
    EXPECT_EQ(zip.at(c.name), original);
  }
  // By now a file has been sent seven times: in the ZIP, twice whole and in four ranges. The count
  // still has to equal the number of files.
  EXPECT_EQ(m_gallery.Site().positions->Scans(), Cases().size()) << "one scan a file";
}

TEST_F(GuestPositionsTest, ThisComputerAndGuestsAllowedPositionsGetTheFileItself) {
  m_gallery.SetWebShare(1);
  SetRemoteGps(1);
  const std::map<std::string, std::string> remoteZip = Unzipped(Get("/trip/?action=zip", kRemote));
  // Back to 0 before the local requests, so that it is the address, not the setting, that gets
  // them the untouched file. The setting is changed while the server runs.
  SetRemoteGps(0);
  const std::map<std::string, std::string> localZip = Unzipped(Get("/trip/?action=zip", "127.0.0.1"));
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Get("/trip/" + c.name, "127.0.0.1"), c.disk);
    EXPECT_EQ(Get("/trip/" + c.name, "127.0.0.1", "Range: bytes=5-\r\n", 206), c.disk.substr(5));
    EXPECT_EQ(localZip.at(c.name), c.disk);
    EXPECT_EQ(remoteZip.at(c.name), c.disk);
  }
  SetRemoteGps(1);
  for (const Case& c : Cases()) EXPECT_EQ(Get("/trip/" + c.name, kRemote), c.disk) << c.name;
}

// Previews and tiles are shared by every viewer through one cache: what
// they are made of never holds the photo's position.
TEST_F(GuestPositionsTest, PreviewsAndTilesCarryNoPosition) {
  m_gallery.SetWebShare(1);
  for (const Case& c : Cases()) {
    if (!c.photo) continue;
    for (const std::string query : {"?size=240", "?size=480", "?fit=512"}) {
      SCOPED_TRACE(c.name + query);
      // This computer asks first, so a preview cached for a viewer who may see positions is what
      // the guest could then be given.
      for (const char* from : {"127.0.0.1", kRemote}) {
        const std::string preview = Get("/view/trip/" + c.name + query, from);
        const PhotoSeen seen = ReadPhoto(preview);
        // A preview that did not load would also report no position, so loading is checked before
        // that.
        EXPECT_TRUE(seen.loads);
        EXPECT_FALSE(seen.position);
        EXPECT_EQ(preview.find("TestCam"), std::string::npos);
        EXPECT_EQ(preview.find("20.096"), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace velto::test
