/*
 * Finds a page by scanning the embedded table in order, so the first entry with a number wins, and
 * fills it in printf style; the arguments must match the format's conversions in type and order.
 */
#include "gallery/Templates.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <vector>

struct EmbeddedFile {
  int number;
  const char* data;
  std::size_t size;
};
extern const EmbeddedFile kPageTemplates[];
extern const std::size_t kPageTemplatesCount;

namespace velto {

bool LoadTemplate(int number, std::string& text) {
  for (std::size_t i = 0; i < kPageTemplatesCount; ++i) {
    if (kPageTemplates[i].number == number) {
      text.assign(kPageTemplates[i].data, kPageTemplates[i].size);
      return true;
    }
  }
  return false;
}

std::string FormatTemplate(const std::string& format, std::size_t margin, ...) {
  std::vector<char> buffer(format.size() + margin, '\0');
  va_list args;
  va_start(args, margin);
  int written = std::vsnprintf(buffer.data(), buffer.size(), format.c_str(), args);
  va_end(args);
  if (written < 0) return {};
  // vsnprintf returns the length it wanted: with a 120-byte buffer, 150 wanted characters give 119
  // kept.
  std::size_t length = static_cast<std::size_t>(written) < buffer.size() ? written : buffer.size() - 1;
  return std::string(buffer.data(), length);
}

}  // namespace velto
