#include "http/ByteRange.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace velto {

namespace {

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

struct Span {
  std::int64_t first;
  std::int64_t last;
};

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Digits only; a number too large saturates, so it lies past any end.
std::optional<std::int64_t> Number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value > (kMost - 9) / 10 ? kMost : value * 10 + (c - '0');
  }
  return value;
}

enum class Element { kSpan, kOutside, kUnreadable };

// One element of the set, within a file of size bytes.
Element ReadElement(std::string_view text, std::int64_t size, Span& span) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return Element::kUnreadable;
  const std::optional<std::int64_t> first = Number(text.substr(0, dash));
  const std::string_view lastText = text.substr(dash + 1);
  if (!first) {
    // "-N": the last N bytes.
    const std::optional<std::int64_t> suffix = dash == 0 ? Number(lastText) : std::nullopt;
    if (!suffix) return Element::kUnreadable;
    if (*suffix == 0) return Element::kOutside;
    span = {std::max<std::int64_t>(0, size - *suffix), size - 1};
    return Element::kSpan;
  }
  std::int64_t last = size - 1;
  if (!lastText.empty()) {
    const std::optional<std::int64_t> given = Number(lastText);
    if (!given || *given < *first) return Element::kUnreadable;
    last = std::min(last, *given);
  }
  if (*first >= size) return Element::kOutside;
  span = {*first, last};
  return Element::kSpan;
}

}  // namespace

ByteRangeAnswer ResolveByteRange(std::string_view header, std::int64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  header = TrimSpaces(header);
  // An empty file has no byte to ask for; it is sent whole, as before.
  if (!header.starts_with(kUnit) || size <= 0) return {};
  std::string_view set = header.substr(kUnit.size());
  std::vector<Span> spans;
  bool any = false;
  for (;;) {
    const std::size_t comma = set.find(',');
    // Empty elements of the list are allowed, and skipped.
    const std::string_view element = TrimSpaces(set.substr(0, comma));
    if (!element.empty()) {
      any = true;
      Span span{};
      switch (ReadElement(element, size, span)) {
        case Element::kUnreadable:
          return {};
        case Element::kOutside:
          break;
        case Element::kSpan:
          spans.push_back(span);
      }
    }
    if (comma == std::string_view::npos) break;
    set.remove_prefix(comma + 1);
  }
  if (!any) return {};
  if (spans.empty()) return {.kind = ByteRangeAnswer::Kind::kUnsatisfiable};

  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
  Span joined = spans.front();
  for (const Span& span : spans) {
    // Apart by a byte or more: more than one part, sent as the whole file.
    if (span.first > joined.last + 1) return {};
    joined.last = std::max(joined.last, span.last);
  }
  if (joined.first == 0 && joined.last == size - 1) return {};
  return {.kind = ByteRangeAnswer::Kind::kPart, .first = joined.first, .last = joined.last};
}

}  // namespace velto
