/*
 * Checks the conversions between raw bytes, percent-encoded text and UTF-8. Most tests run a table
 * of inputs, with the bytes written as escapes so that the source file's own encoding plays no
 * part. Valid UTF-8 passes through unchanged; for other bytes the routines differ: Utf8ToAnsi
 * refuses them, DecodeFormValue replaces them and Utf8WithLatin1Fallback reads them as Latin-1.
 */
#include "platform/TextRoutines.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

TEST(TextRoutinesTest, PercentDecode) {
  struct Case {
    const char* text;
    // A std::string and not a C string, because a decoded %00 puts a NUL inside the value.
    std::string decoded;
  };
  // A percent sign without two hex digits after it stays as text, and decoding goes on at the next
  // character: in "%%41" the first sign is kept and %41 becomes A.
  const Case cases[] = {
      {"%41%4a%2", "AJ%2"},
      {"%zz", "%zz"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%%41", "%A"},
      {"%4G%41", "%4GA"},
      {"a+b%2B", "a+b+"},
      {"%e9%C3%a9", "\xE9\xC3\xA9"},
      {"a%00b", std::string("a\0b", 3)},
      {"", ""},
  };
  for (const Case& c : cases) {
    // Old content shows that the result replaces the string and is not appended, even for empty
    // input.
    std::string out = "old";
    PercentDecode(c.text, out);
    EXPECT_EQ(out, c.decoded) << c.text;
  }
}

TEST(TextRoutinesTest, StrictUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"ascii and NUL", std::string("a\0b", 3), true},
      {"two bytes", "caf\xC3\xA9", true},
      {"three bytes", "\xE2\x82\xAC", true},
      {"four bytes, highest", "\xF4\x8F\xBF\xBF", true},
      {"last before surrogates", "\xED\x9F\xBF", true},
      {"lone Latin-1 byte", "caf\xE9", false},
      {"lone continuation", "\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong C1", "\xC1\xBF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"cut short", "\xE2\x82", false},
      {"bad continuation", "\xC3\x28", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
    std::string out = "untouched";
    EXPECT_EQ(Utf8ToAnsi(c.bytes, out), c.valid) << c.name;
    // On failure the output keeps what it held before, so a caller never sees half a conversion.
    EXPECT_EQ(out, c.valid ? c.bytes : "untouched") << c.name;
  }
}

TEST(TextRoutinesTest, AnsiToUtf8KeepsTheBytes) {
  EXPECT_EQ(AnsiToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(AnsiToUtf8(""), "");
}

TEST(TextRoutinesTest, DecodeFormValue) {
  // A plus sign becomes a space only if it stood in the raw text; the one decoded from %2B stays a
  // plus.
  EXPECT_EQ(DecodeFormValue("a+b%2Bc", true), "a b+c");
  EXPECT_EQ(DecodeFormValue("a+b%2Bc", false), "a+b+c");
  EXPECT_EQ(DecodeFormValue("Caf%C3%A9+au+lait", true), "Caf\xC3\xA9 au lait");
  // Bytes that are not UTF-8 become the replacement character, never raw bytes.
  EXPECT_EQ(DecodeFormValue("caf%E9!", false), "caf\xEF\xBF\xBD!");
}

TEST(TextRoutinesTest, Utf8WithLatin1FallbackKeepsValidSequencesAndReadsOtherBytesAsLatin1) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  // Each byte outside a valid sequence becomes its own character: E9 turns into C3 A9, and the cut
  // sequence E5 A4 into C3 A5 C2 A4.
  const Case cases[] = {
      {"ASCII", "photo 1.jpg", "photo 1.jpg"},
      {"valid UTF-8 untouched", "\xC3\xA9t\xC3\xA9 \xE5\xA4\x8F", "\xC3\xA9t\xC3\xA9 \xE5\xA4\x8F"},
      {"Latin-1", "caf\xE9.jpg", "caf\xC3\xA9.jpg"},
      {"bytes 0x80 and 0xFF", std::string("\x80\xFF"), "\xC2\x80\xC3\xBF"},
      {"valid and invalid mixed", "\xC3\xA9\xE9", "\xC3\xA9\xC3\xA9"},
      {"cut sequence at the end", "a\xE5\xA4", "a\xC3\xA5\xC2\xA4"},
      {"surrogate encoded", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
      {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
  };
  for (const Case& c : cases) {
    const std::string text = Utf8WithLatin1Fallback(c.bytes);
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_TRUE(IsValidUtf8(text)) << c.name;
  }
}

}  // namespace
}  // namespace velto
