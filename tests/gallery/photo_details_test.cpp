// EXIF blocks are built here by hand, byte by byte, so that the reader is
// checked against the format rather than against the library it uses.

#include "gallery/media/PhotoDetails.h"

#include "gallery/media/video/DurationText.h"
#include "gallery/view/ViewDetails.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "tests/gallery/TestImages.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

// TIFF's codes for a field's type. One value takes 1, 2, 4 or 8 bytes respectively.
enum Type : std::uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

// One directory entry before it is laid out. The count is of values, not bytes: a single rational
// counts 1 but holds 8 bytes. Ifd decides whether the bytes sit in the entry or after the table.
struct Field {
  std::uint16_t tag;
  Type type;
  std::uint32_t count;
  std::string value;  // little-endian bytes
};

// Low byte first, to match the "II" header that Exif writes: 0x8769 becomes 69 87. Higher bits are
// dropped, which lets U32 pass its halves.
std::string U16(std::uint32_t v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }
std::string U32(std::uint32_t v) { return U16(v & 0xffff) + U16(v >> 16); }
// The count includes the closing NUL, so "N" counts 2 and still fits inside its entry.
Field Ascii(std::uint16_t tag, const std::string& text) {
  return {tag, kAscii, static_cast<std::uint32_t>(text.size() + 1), text + '\0'};
}
Field Short(std::uint16_t tag, std::uint16_t v) { return {tag, kShort, 1, U16(v)}; }
Field Long(std::uint16_t tag, std::uint32_t v) { return {tag, kLong, 1, U32(v)}; }
Field Rationals(std::uint16_t tag, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& values) {
  std::string bytes;
  for (auto [n, d] : values) bytes += U32(n) + U32(d);
  return {tag, kRational, static_cast<std::uint32_t>(values.size()), bytes};
}

// Has to agree with what Ifd writes, because Exif works out offsets from it before any bytes
// exist. The fixed part is a 2-byte count, 12 bytes an entry and a 4-byte link; a value over 4
// bytes adds its size rounded up to even, so 13 bytes take 14.
std::size_t IfdSize(const std::vector<Field>& fields) {
  std::size_t size = 2 + 12 * fields.size() + 4;
  for (const Field& f : fields) {
    if (f.value.size() > 4) size += (f.value.size() + 1) & ~std::size_t{1};
  }
  return size;
}

// Here "at" is where this directory will start, counted from the start of the TIFF structure.
// Stored offsets are absolute, so a wrong "at" would point each outlying value at the wrong bytes.
std::string Ifd(const std::vector<Field>& fields, std::size_t at) {
  std::string table = U16(static_cast<std::uint32_t>(fields.size()));
  std::string data;
  std::size_t dataAt = at + 2 + 12 * fields.size() + 4;
  for (const Field& f : fields) {
    table += U16(f.tag) + U16(f.type) + U32(f.count);
    if (f.value.size() <= 4) {
      table += f.value + std::string(4 - f.value.size(), '\0');
    } else {
      table += U32(static_cast<std::uint32_t>(dataAt + data.size()));
      data += f.value;
      // Keeps the next value on an even offset and the total equal to IfdSize.
      if (data.size() % 2) data += '\0';
    }
  }
  // A zero link says that no further directory is chained to this one.
  return table + U32(0) + data;
}

// A TIFF structure: IFD0 pointing at an Exif IFD and, if given, a GPS IFD.
std::string Exif(std::vector<Field> ifd0, const std::vector<Field>& exif, const std::vector<Field>& gps) {
  // The pointer entries are not in ifd0 yet, but their offsets depend on its final size, so 12
  // bytes are added for each. Their values fit inline and need no more. With an empty ifd0 and no
  // GPS this gives 6 + 12 = 18, and the Exif directory starts at 26.
  const std::size_t ifd0Size = IfdSize(ifd0) + 12 * (gps.empty() ? 1 : 2);
  const std::size_t exifAt = 8 + ifd0Size;
  const std::size_t gpsAt = exifAt + IfdSize(exif);
  // Appended last, and before 0x8825, because TIFF wants tags in ascending order and the callers'
  // own IFD0 tags are lower.
  ifd0.push_back(Long(0x8769, static_cast<std::uint32_t>(exifAt)));
  if (!gps.empty()) ifd0.push_back(Long(0x8825, static_cast<std::uint32_t>(gpsAt)));
  // "*" and the zero byte are the number 42 in little-endian; the first directory follows at
  // offset 8. The zero is added apart because a plain literal would end at it.
  std::string tiff = "II*" + std::string(1, '\0') + U32(8) + Ifd(ifd0, 8) + Ifd(exif, exifAt);
  if (!gps.empty()) tiff += Ifd(gps, gpsAt);
  return tiff;
}

// A real JPEG with the EXIF segment right after its start marker.
std::string JpegWithExif(const test::TempDir& dir, const std::string& tiff) {
  test::TestImage image(64, 48, {200, 120, 40});
  // An ASSERT would not compile here, as it needs a function returning void.
  EXPECT_TRUE(image.Save(dir.Path("plain.jpg")));
  std::string jpeg = dir.ReadFile("plain.jpg");
  if (tiff.empty()) return jpeg;
  // The explicit length 6 keeps both NULs of the identifier.
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  // A JPEG segment's length counts its own two bytes but not the marker, and goes high byte first,
  // unlike the TIFF data inside. It must stay within 65535.
  const std::size_t length = payload.size() + 2;
  std::string segment = "\xff\xe1";
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xff);
  return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

// The time here is a day later than the one in kShot, so a test can tell which of them was read.
const std::vector<Field> kCamera = {Ascii(0x010f, "Canon"), Ascii(0x0110, "Canon EOS R6"),
                                    Ascii(0x0132, "2024:07:15 09:00:00")};
const std::vector<Field> kShot = {
    Rationals(0x829a, {{1, 125}}),       Rationals(0x829d, {{28, 10}}),
    Short(0x8827, 200),                  Ascii(0x9003, "2024:07:14 18:03:21"),
    Rationals(0x920a, {{50, 1}}),        Ascii(0xa434, "RF24-105mm F4 L IS USM"),
};
// Degrees, minutes and seconds: 48 + 51/60 + 29.6/3600 = 48.858222. The "W" makes the longitude
// negative, -2.2945.
const std::vector<Field> kParis = {Ascii(0x0001, "N"), Rationals(0x0002, {{48, 1}, {51, 1}, {296, 10}}),
                                   Ascii(0x0003, "W"), Rationals(0x0004, {{2, 1}, {17, 1}, {402, 10}})};

TEST(PhotoDetails, ACameraPhotoShowsHowItWasTaken) {
  test::TempDir dir;
  PhotoDetails details;
  ASSERT_TRUE(ReadPhotoDetails(JpegWithExif(dir, Exif(kCamera, kShot, kParis)), details));
  EXPECT_EQ(details.dateTaken, "2024:07:14 18:03:21") << "the shutter's time, not the file's";
  EXPECT_EQ(details.camera, "Canon EOS R6");
  EXPECT_EQ(details.lens, "RF24-105mm F4 L IS USM");
  EXPECT_EQ(details.exposure, "1/125 s");
  EXPECT_EQ(details.aperture, "f/2.8");
  EXPECT_EQ(details.iso, "ISO 200");
  EXPECT_EQ(details.focalLength, "50 mm");
  ASSERT_TRUE(details.hasPosition);
  EXPECT_NEAR(details.latitude, 48.858222, 1e-5);
  EXPECT_NEAR(details.longitude, -2.294500, 1e-5);
}

TEST(PhotoDetails, EachFieldIsReadOnItsOwn) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::vector<Field> ifd0, exif, gps;
    // A pointer to member lets each row name the one field it checks.
    std::string PhotoDetails::*field;
    const char* expected;
  } cases[] = {
      {"maker named once in the model", {Ascii(0x010f, "NIKON CORPORATION"), Ascii(0x0110, "NIKON D750")}, {}, {},
       &PhotoDetails::camera, "NIKON D750"},
      {"maker and model apart", {Ascii(0x010f, "FUJIFILM"), Ascii(0x0110, "X-T4")}, {}, {}, &PhotoDetails::camera,
       "FUJIFILM X-T4"},
      {"a long exposure", {}, {Rationals(0x829a, {{25, 10}})}, {}, &PhotoDetails::exposure, "2.5 s"},
      {"a whole f-number", {}, {Rationals(0x829d, {{4, 1}})}, {}, &PhotoDetails::aperture, "f/4"},
      {"no original time: the file's", {Ascii(0x0132, "2020:01:02 03:04:05")}, {Short(0x8827, 100)}, {},
       &PhotoDetails::dateTaken, "2020:01:02 03:04:05"},
      {"a zero denominator is no value", {}, {Rationals(0x829d, {{28, 0}}), Short(0x8827, 64)}, {},
       &PhotoDetails::aperture, ""},
      {"control bytes are not shown", {Ascii(0x0110, std::string("X\x1b[2JY"))}, {}, {}, &PhotoDetails::camera,
       "X?[2JY"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a value left by an earlier row cannot satisfy this one.
    PhotoDetails details;
    ReadPhotoDetails(JpegWithExif(dir, Exif(c.ifd0, c.exif, c.gps)), details);
    EXPECT_EQ(details.*c.field, c.expected) << c.name;
  }
}

TEST(PhotoDetails, ABrokenOrMissingBlockGivesNothingAndNeverCrashes) {
  test::TempDir dir;
  PhotoDetails details;
  EXPECT_FALSE(ReadPhotoDetails(JpegWithExif(dir, ""), details)) << "no EXIF at all";
  EXPECT_EQ(details.camera, "");
  EXPECT_FALSE(ReadPhotoDetails("", details));
  EXPECT_FALSE(ReadPhotoDetails("\xff\xd8\xff", details));

  // A position beyond the poles is no position.
  ReadPhotoDetails(JpegWithExif(dir, Exif(kCamera, kShot,
                                          {Ascii(0x0001, "N"), Rationals(0x0002, {{95, 1}, {0, 1}, {0, 1}}),
                                           Ascii(0x0003, "E"), Rationals(0x0004, {{2, 1}, {0, 1}, {0, 1}})})),
                   details);
  EXPECT_FALSE(details.hasPosition);

  // Every cut of a good block, and every byte of it turned, reads safely.
  const std::string good = JpegWithExif(dir, Exif(kCamera, kShot, kParis));
  // No result is checked in these two loops; returning at all is the test. The EXIF segment ends
  // at byte 374, so both run past it into the image's own data.
  for (std::size_t cut = 0; cut < 600 && cut < good.size(); cut += 7) ReadPhotoDetails(good.substr(0, cut), details);
  // Starts at 2 to leave the JPEG start marker whole; otherwise the data would no longer begin as
  // a JPEG. Each round inverts one byte of a new copy.
  for (std::size_t at = 2; at < 400; ++at) {
    std::string bent = good;
    bent[at] = static_cast<char>(~bent[at]);
    ReadPhotoDetails(bent, details);
  }
}

TEST(PhotoDetails, TheHeadIsReadFromRegularFilesOnly) {
  test::TempDir dir;
  std::string head;
  dir.WriteFile("photo.jpg", JpegWithExif(dir, Exif(kCamera, kShot, {})));
  ASSERT_TRUE(ReadPhotoHead(dir.Path("photo.jpg"), head));
  PhotoDetails details;
  EXPECT_TRUE(ReadPhotoDetails(head, details));
  EXPECT_EQ(details.iso, "ISO 200");

  // Nothing opens the other end, so a plain blocking open for reading would hang the test here.
  ASSERT_EQ(mkfifo(dir.Path("fifo.jpg").c_str(), 0600), 0);
  EXPECT_FALSE(ReadPhotoHead(dir.Path("fifo.jpg"), head)) << "a FIFO is refused, not waited on";
  EXPECT_FALSE(ReadPhotoHead(dir.Path("gone.jpg"), head));
  EXPECT_FALSE(ReadPhotoHead(dir.Path(), head)) << "a folder";
}

TEST(PhotoDetails, ThePanelListsEveryFactEscaped) {
  test::TempDir dir;
  std::vector<Field> camera = kCamera;
  // Index 1 is the model in kCamera; the markup in it has to come out escaped.
  camera[1] = Ascii(0x0110, "EOS <b>R6</b>");
  dir.WriteFile("photo.jpg", JpegWithExif(dir, Exif(camera, kShot, kParis)));
  // The quote and tag would break out of the href if the finished address were not escaped.
  const std::string map = "https://maps.example/?q={lat},{lon}&z=15\"><script>";
  const std::string list = DetailsList(dir.Path("photo.jpg"), {map, true});
  // The shown position has five decimals and a compass letter, while the link has six and a sign:
  // 2.29450° W against -2.294500.
  for (const char* shown : {"<dd data-key=date>2024-07-14 18:03:21</dd>", "<dd data-key=camera>Canon EOS &lt;b&gt;R6",
                            "<dd data-key=lens>RF24-105mm F4 L IS USM</dd>", "<dd data-key=exposure>1/125 s</dd>",
                            "<dd data-key=aperture>f/2.8</dd>", "<dd data-key=iso>ISO 200</dd>",
                            "<dd data-key=focal>50 mm</dd>", "<dd data-key=pixels>64 \u00d7 48</dd>",
                            "48.85822\u00b0 N, 2.29450\u00b0 W",
                            "href=\"https://maps.example/?q=48.858222,-2.294500&amp;z=15&quot;&gt;&lt;script&gt;\""}) {
    EXPECT_NE(list.find(shown), std::string::npos) << shown << "\n in " << list;
  }
  EXPECT_EQ(list.find("<b>"), std::string::npos);
  EXPECT_EQ(list.find("<script>"), std::string::npos);
  EXPECT_NE(list.find("<dd data-key=size>"), std::string::npos);

  const std::string hidden = DetailsList(dir.Path("photo.jpg"), {map, false});
  EXPECT_EQ(hidden.find("position"), std::string::npos) << "no position unless it may be shown";
  // Looks for the number itself, which would also catch it inside a link.
  EXPECT_EQ(hidden.find("48.8"), std::string::npos);
  const std::string unlinked = DetailsList(dir.Path("photo.jpg"), {"", true});
  EXPECT_NE(unlinked.find("<dd data-key=position>48.85822"), std::string::npos) << "no map site: plain text";

  dir.WriteFile("plain.jpg", JpegWithExif(dir, ""));
  const std::string plain = DetailsList(dir.Path("plain.jpg"), {map, true});
  // The pixel size is listed even without EXIF, so it does not depend on that block.
  EXPECT_NE(plain.find("<dd data-key=pixels>64 \u00d7 48</dd>"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("camera"), std::string::npos);
  EXPECT_EQ(DetailsList(dir.Path("gone.jpg"), {map, true}), "");
}

TEST(PhotoDetails, OnlyAWebAddressIsAMapLink) {
  struct Case {
    const char* url;
    const char* link;
  } cases[] = {
      {"", ""},
      {"https://www.openstreetmap.org/?mlat={lat}&mlon={lon}", "https://www.openstreetmap.org/?mlat=-33.856784&mlon=151.215297"},
      {"HTTP://maps.example/{lat}/{lat}", "HTTP://maps.example/-33.856784/-33.856784"},
      {"javascript:alert({lat})", ""},
      {"//maps.example/{lat}", ""},
  };
  // Both coordinates are written with six decimals, so 151.2152967 rounds to 151.215297, and a
  // repeated placeholder is filled each time. The scheme may be in capitals, but an address
  // without one gives no link.
  for (const Case& c : cases) EXPECT_EQ(MapLink(c.url, -33.856784, 151.2152967), c.link) << c.url;
}

TEST(DurationText, AsAPlayerShowsIt) {
  // Times round to the nearest second: 6600 ms shows 0:07, 59499 ms stays at 0:59. From an hour
  // on, the minutes are padded to two digits; a negative time gives no text.
  const std::pair<std::int64_t, const char*> cases[] = {
      {-1, ""}, {0, "0:00"}, {6600, "0:07"}, {59499, "0:59"}, {754000, "12:34"}, {3723000, "1:02:03"}};
  for (auto [ms, text] : cases) EXPECT_EQ(DurationText(ms), text) << ms;
}

}  // namespace
}  // namespace velto
