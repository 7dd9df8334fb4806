#pragma once
// The text of an INI ("private profile") file: "[Section]" lines and
// "key=value" lines. Section and key names match without regard to case;
// names and values are trimmed of blanks; lines starting with ";" are comments.

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The value of a key in the first section of that name; nothing when the
// section or key is missing.
std::optional<std::string> ProfileValue(std::string_view text, std::string_view section, std::string_view key);

// The text with the key set to value: an existing value is replaced in place,
// a missing key is added at the end of its section, a missing section at the
// end of the text. Every other line stays as it was, byte for byte.
std::string ProfileWithValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

// False for names and values that would break the line structure (line
// breaks, "]" in a section name, "=" in a key, an empty name).
bool IsValidProfileEntry(std::string_view section, std::string_view key, std::string_view value);

}  // namespace velto
