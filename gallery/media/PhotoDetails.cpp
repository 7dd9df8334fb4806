/*
 * Turns a photo's EXIF block into short display texts and a signed position. ReadPhotoHead fetches
 * the first bytes of the file, ReadPhotoDetails lets libexif parse them and fills one field after
 * another, and ExifDateSeconds makes a number of the date text. The small readers at the top check
 * an entry's format and size before touching its data, so a missing or malformed tag leaves its
 * own field empty and the others unaffected.
 */
#include "gallery/media/PhotoDetails.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/File.h"

namespace velto {

namespace {

// Both the amount ReadPhotoHead reads and the most that ReadPhotoDetails passes to libexif.
constexpr std::size_t kHeadBytes = 128 * 1024;
// libexif's own tag number for the lens model (EXIF 2.3) may be missing
// from older headers.
constexpr ExifTag kLensModelTag = static_cast<ExifTag>(0xa434);

struct ExifDataFree {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Null when the directory lacks the tag, which each reader below tests first.
const ExifEntry* Find(ExifData* data, ExifIfd ifd, ExifTag tag) { return exif_content_get_entry(data->ifd[ifd], tag); }

std::string Text(ExifData* data, ExifIfd ifd, ExifTag tag) {
  const ExifEntry* entry = Find(data, ifd, tag);
  if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->data == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(entry->data), entry->size);
  // The stored size normally counts the closing NUL, so the text ends at the first one; without
  // any, the whole entry is taken.
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  while (!text.empty() && (text.back() == ' ')) text.pop_back();
  // Camera texts are ASCII; anything else is dropped rather than shown broken.
  for (char& c : text) {
    // Each unfit byte becomes one question mark, so a two-byte UTF-8 letter shows as two of them.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  }
  return text;
}

// Reads the index-th fraction of an entry, signed or unsigned. On false, value is left as it was.
bool Rational(ExifData* data, ExifIfd ifd, ExifTag tag, int index, double& value) {
  const ExifEntry* entry = Find(data, ifd, tag);
  if (entry == nullptr || entry->data == nullptr || index >= static_cast<int>(entry->components)) return false;
  const ExifByteOrder order = exif_data_get_byte_order(data);
  // A fraction is two four-byte numbers, so index 2 starts at byte 16 and needs an entry of at
  // least 24 bytes.
  const unsigned char* at = entry->data + 8 * index;
  if (entry->format == EXIF_FORMAT_RATIONAL && entry->size >= 8u * (index + 1)) {
    ExifRational r = exif_get_rational(at, order);
    // A zero denominator counts as no value, which keeps infinity and NaN out of the texts.
    if (r.denominator == 0) return false;
    value = static_cast<double>(r.numerator) / r.denominator;
    return true;
  }
  if (entry->format == EXIF_FORMAT_SRATIONAL && entry->size >= 8u * (index + 1)) {
    ExifSRational r = exif_get_srational(at, order);
    if (r.denominator == 0) return false;
    value = static_cast<double>(r.numerator) / r.denominator;
    return true;
  }
  return false;
}

// Takes the first number of the entry, since some tags, the ISO speed among them, may be stored as
// a list.
bool Integer(ExifData* data, ExifIfd ifd, ExifTag tag, long& value) {
  const ExifEntry* entry = Find(data, ifd, tag);
  if (entry == nullptr || entry->data == nullptr || entry->components == 0) return false;
  const ExifByteOrder order = exif_data_get_byte_order(data);
  if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2) {
    value = exif_get_short(entry->data, order);
    return true;
  }
  if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4) {
    value = static_cast<long>(exif_get_long(entry->data, order));
    return true;
  }
  return false;
}

// "%g" with at most one decimal: 2.8, 4, 5.6.
std::string Short(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string s = text;
  // Cuts a closing ".0", so 4.0 gives "4" while 2.8 stays as it is.
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

std::string ExposureText(double seconds) {
  if (seconds <= 0 || !std::isfinite(seconds)) return {};
  // Below half a second the time is shown as a rounded fraction: 0.008 gives "1/125 s", 0.3 gives
  // "1/3 s", and 0.5 already goes to the decimal form.
  if (seconds < 0.5) return "1/" + std::to_string(static_cast<long>(std::lround(1.0 / seconds))) + " s";
  return Short(seconds) + " s";
}

std::string CameraText(const std::string& make, const std::string& model) {
  if (make.empty()) return model;
  if (model.empty()) return make;
  // "Canon" + "Canon EOS R6" and "NIKON CORPORATION" + "NIKON D750" name the maker once.
  const std::string firstWord = make.substr(0, make.find(' '));
  // Only the maker's first word is compared, in any letter case, with the start of the model. A
  // model shorter than that word cannot repeat it, and the test keeps the loop inside the model's
  // text.
  if (model.size() >= firstWord.size()) {
    bool same = true;
    for (std::size_t i = 0; i < firstWord.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(model[i])) != std::tolower(static_cast<unsigned char>(firstWord[i]))) {
        same = false;
        break;
      }
    }
    if (same) return model;
  }
  return make + " " + model;
}

// Joins degrees, minutes and seconds into one number: 48, 51 and 30 give 48 + 0.85 + 0.00833,
// about 48.8583. All three parts must be readable.
bool Coordinate(ExifData* data, ExifTag valueTag, ExifTag referenceTag, char negative, double limit, double& degrees) {
  double parts[3];
  for (int i = 0; i < 3; ++i) {
    if (!Rational(data, EXIF_IFD_GPS, valueTag, i, parts[i])) return false;
  }
  degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
  if (!std::isfinite(degrees) || degrees > limit) return false;
  const std::string reference = Text(data, EXIF_IFD_GPS, referenceTag);
  // South and west turn negative, in either letter case. With no reference stored the value stays
  // positive.
  if (!reference.empty() && (reference[0] == negative || reference[0] == negative + ('a' - 'A'))) degrees = -degrees;
  return true;
}

}  // namespace

bool ReadPhotoDetails(std::string_view head, PhotoDetails& details) {
  // Cleared before any check, so a failed read never leaves the details of an earlier photo.
  details = PhotoDetails{};
  if (head.size() < 8) return false;
  std::unique_ptr<ExifData, ExifDataFree> data(exif_data_new());
  if (!data) return false;
  // Has to come before the load, which works by the options set at that time.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);  // read as stored, add nothing
  exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(head.data()),
                      static_cast<unsigned int>(std::min(head.size(), kHeadBytes)));
  ExifData* exif = data.get();

  details.dateTaken = Text(exif, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
  // The time of the shot is preferred; the main directory's date, which editing software may
  // change, only stands in for it.
  if (details.dateTaken.empty()) details.dateTaken = Text(exif, EXIF_IFD_0, EXIF_TAG_DATE_TIME);
  details.camera = CameraText(Text(exif, EXIF_IFD_0, EXIF_TAG_MAKE), Text(exif, EXIF_IFD_0, EXIF_TAG_MODEL));
  details.lens = Text(exif, EXIF_IFD_EXIF, kLensModelTag);
  double value = 0;
  if (Rational(exif, EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, 0, value)) details.exposure = ExposureText(value);
  if (Rational(exif, EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, 0, value) && value > 0) details.aperture = "f/" + Short(value);
  if (Rational(exif, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, 0, value) && value > 0) {
    details.focalLength = Short(value) + " mm";
  }
  long iso = 0;
  if (Integer(exif, EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, iso) && iso > 0) {
    details.iso = "ISO " + std::to_string(iso);
  }
  details.hasPosition =
      Coordinate(exif, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE), static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF),
                 'S', 90, details.latitude) &&
      Coordinate(exif, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE), static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE_REF),
                 'W', 180, details.longitude);
  // A good latitude followed by a bad longitude has already been written, so both are reset.
  if (!details.hasPosition) details.latitude = details.longitude = 0;
  return !details.dateTaken.empty() || !details.camera.empty() || !details.exposure.empty() ||
         !details.aperture.empty() || !details.iso.empty() || !details.focalLength.empty() || details.hasPosition ||
         !details.lens.empty();
}

// The head is meaningful only on true. A file shorter than the limit gives a shorter head and
// still succeeds.
bool ReadPhotoHead(const std::string& path, std::string& head) {
  head.clear();
  CFile file;
  if (!file.OpenForRead(path)) return false;
  head.resize(kHeadBytes);
  std::size_t filled = 0;
  // One read may return less than asked, so reading goes on until the buffer is full or the file
  // ends.
  while (filled < head.size()) {
    const std::int64_t got = file.Read(head.data() + filled, static_cast<std::int64_t>(head.size() - filled));
    if (got < 0) return false;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  head.resize(filled);
  return true;
}

// Cameras without a set clock write zeros or blanks, which are no date.
bool ExifDateSeconds(const std::string& text, std::int64_t& seconds) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // All six numbers must be found, so blanks fail here, while a date of zeros parses and is
  // refused by the range check below.
  if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6)
    return false;
  if (year < 1800 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return false;
  std::tm fields{};
  // The tm structure counts years from 1900 and months from 0: July 2024 becomes 124 and 6. A
  // second of 60 is carried into the next minute by timegm.
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  seconds = static_cast<std::int64_t>(timegm(&fields));
  return true;
}

}  // namespace velto
