#include "platform/TextRoutines.h"

#include <algorithm>

namespace velto {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the UTF-8 sequence starting at bytes[i], 0 when it is not a
// well-formed, shortest-form encoding of a scalar value up to U+10FFFF.
std::size_t SequenceLength(std::string_view bytes, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;  // continuation byte, overlong C0/C1, or F5 and above
  }
  if (i + length > bytes.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

// Valid UTF-8 sequences as they are; each byte outside one goes through
// replace, so the result is always valid text.
template <typename Replace>
std::string RepairUtf8(std::string_view bytes, Replace replace) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t length = SequenceLength(bytes, i);
    if (length == 0) {
      replace(static_cast<unsigned char>(bytes[i]), out);
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

// What a conversion from UTF-8 makes of bytes that are not UTF-8: each
// ill-formed byte becomes U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view bytes) {
  return RepairUtf8(bytes, [](unsigned char, std::string& out) { out += "\xEF\xBF\xBD"; });
}

}  // namespace

void PercentDecode(std::string_view text, std::string& out) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    decoded.push_back(text[i]);
  }
  out = std::move(decoded);
}

std::string DecodeFormValue(std::string_view value, bool plusToSpace) {
  std::string text(value);
  if (plusToSpace) std::replace(text.begin(), text.end(), '+', ' ');
  std::string decoded;
  PercentDecode(text, decoded);
  std::string converted;
  if (!Utf8ToAnsi(decoded, converted)) return ReplaceInvalidUtf8(decoded);
  return converted;
}

std::string Utf8WithLatin1Fallback(std::string_view bytes) {
  return RepairUtf8(bytes, [](unsigned char byte, std::string& out) {
    // Latin-1 is the first 256 code points: a byte from 0x80 up takes two.
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  });
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t length = SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// The system code page is UTF-8: nothing to convert.
std::string AnsiToUtf8(std::string_view text) { return std::string(text); }

bool Utf8ToAnsi(std::string_view bytes, std::string& out) {
  if (!IsValidUtf8(bytes)) return false;
  out.assign(bytes.data(), bytes.size());
  return true;
}

}  // namespace velto
