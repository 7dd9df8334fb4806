/*
 * Rewrites text byte by byte for the place it will stand in: markup, a script string, a link or a
 * URL path. Bytes of 0x80 and above pass through unchanged except in URL paths, so UTF-8 survives.
 * None of the functions recognises text already escaped, so each must be applied once.
 */
#include "gallery/HtmlEscape.h"

#include <cstdio>

namespace velto {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string EscapeScriptString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // As a signed char, a UTF-8 byte would be negative and pass for a control character below
    // 0x20.
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '&' || byte < 0x20) {
      char escaped[8];
      // "<" becomes \x3c: always two digits, so a digit that follows in the text is not drawn into
      // the escape.
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

std::string EscapePercentSigns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '%') {
      out += "%25";
    } else {
      out += c;
    }
  }
  return out;
}

// The order mirrors the browser's decoding in reverse. For 50%' the script step gives 50%\x27 and
// the percent step 50%25\x27; the browser's percent-decoding restores 50%\x27, which the script
// reads as 50%'.
std::string EscapeLinkScriptString(std::string_view text) {
  return EscapeHtml(EscapePercentSigns(EscapeScriptString(text)));
}

std::string EncodeUrlPath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    unsigned char byte = static_cast<unsigned char>(c);
    bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
    if (keep) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace velto
