#pragma once
// Escaping of outside text (file, folder and album names, descriptions,
// query values) for the place in a page where it goes.

#include <string>
#include <string_view>

namespace velto {

// HTML text and double- or single-quoted attribute values: & < > " ' become
// character references.
std::string EscapeHtml(std::string_view text);
// Inside a script string literal in either quote style, itself inside an
// HTML document: backslash, quotes, line ends and "<" are escaped so the
// text can neither end the string nor close the script element.
std::string EscapeScriptString(std::string_view text);
// "%" written "%25", so a later percent-decoding gives the text back as it
// was (a javascript: link, a path handed to the thumbnail maker).
std::string EscapePercentSigns(std::string_view text);
// A script string literal inside the attribute of a "javascript:" link:
// the browser decodes the attribute, then percent-decodes the link before
// it runs it, so "%" is written "%25" between the two escapings.
std::string EscapeLinkScriptString(std::string_view text);
// A URL path: every byte other than unreserved characters and "/" is
// percent-encoded, so "?", "#", "%" and quotes keep their literal meaning.
std::string EncodeUrlPath(std::string_view path);

}  // namespace velto
