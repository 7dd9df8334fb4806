/*
 * Turns an answer into one string and back: a text head ending in a newline, then the picture's
 * bytes, if any. Writing goes through one head builder, so each kind carries three numbers, with
 * zeros where it has no use for them. Reading checks the head, then the length, then what the kind
 * demands, and fills the caller's answer only once all of that has passed.
 */
#include "gallery/media/RawFrame.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace velto {

namespace {

constexpr std::size_t kMostHeadBytes = 96;

// Takes one number off the front of head along with the space after it, so calls in a row read the
// fields in order. from_chars takes no sign for an unsigned value and must use up the whole word,
// so "-1" and "12x" fail; twelve digits at most cannot overflow 64 bits.
bool ReadNumber(std::string_view& head, std::uint64_t& value) {
  const std::size_t space = head.find(' ');
  const std::string_view word = head.substr(0, space);
  if (word.empty() || word.size() > 12) return false;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return false;
  head.remove_prefix(space == std::string_view::npos ? head.size() : space + 1);
  return true;
}

std::string Head(const char* kind, std::uint64_t a, std::uint64_t b, std::uint64_t length) {
  return std::string(kind) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(length) + "\n";
}

}  // namespace

std::string RawFrame(const RawAnswer& answer) {
  switch (answer.kind) {
    case RawAnswer::Kind::Size:
      return Head("size", static_cast<std::uint64_t>(answer.width), static_cast<std::uint64_t>(answer.height), 0);
    case RawAnswer::Kind::Needs:
      return Head("needs", answer.neededBytes, 0, 0);
    case RawAnswer::Kind::Picture:
      break;
  }
  const RawPicture& picture = answer.picture;
  // Orientation travels only with a JPEG; for pixels it is dropped, and the reader sets it to 1.
  std::string frame = picture.jpeg ? Head("jpeg", static_cast<std::uint64_t>(picture.orientation), 0, picture.bytes.size())
                                   : Head("rgb", static_cast<std::uint64_t>(picture.width),
                                          static_cast<std::uint64_t>(picture.height), picture.bytes.size());
  frame.append(picture.bytes.begin(), picture.bytes.end());
  return frame;
}

bool ParseRawFrame(const std::string& frame, int maxSide, RawAnswer& answer) {
  const std::size_t end = frame.find('\n');
  if (end == std::string::npos || end > kMostHeadBytes) return false;
  std::string_view head(frame.data(), end);
  const std::size_t space = head.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view kind = head.substr(0, space);
  head.remove_prefix(space + 1);
  std::uint64_t a = 0, b = 0, length = 0;
  if (!ReadNumber(head, a) || !ReadNumber(head, b) || !ReadNumber(head, length) || !head.empty()) return false;
  // The newline was found, so the subtraction cannot wrap: "size 6000 4000 0\n" has end 16 and
  // size 17, leaving 0.
  if (length != frame.size() - end - 1) return false;
  const auto side = [&](std::uint64_t value) { return value >= 1 && value <= static_cast<std::uint64_t>(maxSide); };
  if (kind == "needs") {
    if (a == 0 || b || length) return false;
    answer.kind = RawAnswer::Kind::Needs;
    answer.neededBytes = static_cast<std::size_t>(a);
    return true;
  }
  if (kind == "size") {
    if (!side(a) || !side(b) || length) return false;
    answer.kind = RawAnswer::Kind::Size;
    answer.width = static_cast<int>(a);
    answer.height = static_cast<int>(b);
    return true;
  }
  RawPicture& picture = answer.picture;
  if (kind == "jpeg") {
    if (a < 1 || a > 8 || b || length == 0) return false;
    picture.jpeg = true;
    picture.orientation = static_cast<int>(a);
    picture.width = picture.height = 0;
  } else if (kind == "rgb") {
    // Both sides are checked first, which keeps the product within 64 bits; 2 by 1 pixels need
    // exactly 6 bytes.
    if (!side(a) || !side(b) || length != a * b * 3) return false;
    picture.jpeg = false;
    picture.orientation = 1;
    picture.width = static_cast<int>(a);
    picture.height = static_cast<int>(b);
  } else {
    return false;
  }
  answer.kind = RawAnswer::Kind::Picture;
  picture.bytes.assign(frame.begin() + static_cast<std::ptrdiff_t>(end + 1), frame.end());
  return true;
}

}  // namespace velto
