/*
 * Picks a coding from the client's Accept-Encoding header and rewrites a text answer's body with
 * zlib. The dispatcher hands AcceptedCoding's result straight to CompressAnswer, before
 * AnswerOfPage takes the answer over. CompressAnswer touches the answer only once a smaller
 * compressed copy is complete, so a false return leaves body and headers as they were.
 */
#include "site/AnswerCompression.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/AsciiCase.h"

namespace velto {

namespace {

// Below this a body gains less than the head's two lines cost.
constexpr std::size_t kSmallestCompressed = 256;
// Level 6, zlib's own default: most of the gain at a fraction of 9's time.
constexpr int kLevel = 6;

// Lower-case prefixes, so that "Text/HTML; charset=utf-8", once lowered, matches "text/" whatever
// parameters follow.
constexpr std::string_view kTextTypes[] = {"text/", "application/json", "application/javascript",
                                           "application/manifest+json", "image/svg+xml"};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The weight of one member ("gzip;q=0.5"): 1 without a q, 0 for a bad one.
double Weight(std::string_view parameters) {
  for (std::size_t at = 0; at < parameters.size();) {
    const std::size_t end = std::min(parameters.find(';', at), parameters.size());
    const std::string_view parameter = Trimmed(parameters.substr(at, end - at));
    if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=') {
      const std::string value(parameter.substr(2));
      char* stop = nullptr;
      const double weight = std::strtod(value.c_str(), &stop);
      // The number must fill the whole value and lie within 0 to 1: "0.5x" and "1.5" both give 0,
      // which refuses the coding.
      return stop && *stop == 0 && weight >= 0 && weight <= 1 ? weight : 0;
    }
    at = end + 1;
  }
  return 1;
}

bool IsText(const std::string& contentType) {
  const std::string type = AsciiLower(contentType);
  return std::any_of(std::begin(kTextTypes), std::end(kTextTypes),
                     [&](std::string_view prefix) { return type.starts_with(prefix); });
}

// windowBits 31 writes the gzip wrapper, 15 the zlib one that HTTP's
// "deflate" names.
bool Deflate(const std::string& in, int windowBits, std::string& out) {
  z_stream stream{};
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // With room for the worst case, the single Z_FINISH call below can write the whole stream; the
  // string is then cut to the bytes written.
  out.resize(deflateBound(&stream, in.size()));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

}  // namespace

ContentCoding AcceptedCoding(const std::string& acceptEncoding) {
  // -1 marks a coding not named, which "*" may still fill in, unlike a named one at q=0.
  // "gzip;q=0, *" leaves gzip at 0 and lifts deflate to 1, so Deflate is chosen.
  double gzip = -1, deflate = -1, any = -1;
  const std::string_view text = acceptEncoding;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string_view member = Trimmed(text.substr(at, end - at));
    const std::size_t semicolon = std::min(member.find(';'), member.size());
    const std::string coding = AsciiLower(std::string(Trimmed(member.substr(0, semicolon))));
    // Without a semicolon the view starts at the member's end and is empty, for a weight of 1; one
    // past the end would make substr throw.
    const double weight = Weight(member.substr(semicolon == member.size() ? semicolon : semicolon + 1));
    if (coding == "gzip" || coding == "x-gzip") gzip = std::max(gzip, weight);
    if (coding == "deflate") deflate = std::max(deflate, weight);
    if (coding == "*") any = weight;
    at = end + 1;
  }
  // "*" speaks for the codings not named.
  if (gzip < 0) gzip = any;
  if (deflate < 0) deflate = any;
  // Both 0 (refused) and -1 (never mentioned) rule a coding out, so "br" alone or an empty header
  // ends here.
  if (gzip <= 0 && deflate <= 0) return ContentCoding::Identity;
  return gzip >= deflate ? ContentCoding::Gzip : ContentCoding::Deflate;
}

bool CompressAnswer(CPageAnswer& answer, ContentCoding coding) {
  if (coding == ContentCoding::Identity || answer.bodySource || answer.body.size() < kSmallestCompressed ||
      !IsText(answer.contentType) || answer.status < 200 || answer.status == 204 || answer.status == 304)
    return false;
  std::string compressed;
  // A body that did not shrink goes out as it was, sparing the client the decoding.
  if (!Deflate(answer.body, coding == ContentCoding::Gzip ? 31 : 15, compressed) ||
      compressed.size() >= answer.body.size())
    return false;
  answer.body = std::move(compressed);
  answer.typeHeaders += coding == ContentCoding::Gzip ? "Content-Encoding: gzip\r\n" : "Content-Encoding: deflate\r\n";
  // Keeps a cache from giving this body to a client that asked for another coding.
  answer.typeHeaders += "Vary: Accept-Encoding\r\n";
  return true;
}

}  // namespace velto
