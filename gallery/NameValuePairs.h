#pragma once
// "name=value" pairs of a form, a query or a Cookie header, each pair on its
// own: "xname=" is never taken for "name=". The classic pages' query reading
// (CGalleryRouter::GetQueryParam) keeps its own rules.

#include <functional>
#include <optional>
#include <string_view>

namespace velto {

// Calls visit with the raw value of each pair named name, in order, until it
// returns true; true when one did. Pairs are parted by separator: '&' in a
// form or a query, ';' in a Cookie header, where the spaces before a pair
// are skipped.
bool AnyPairValue(std::string_view list, char separator, std::string_view name,
                  const std::function<bool(std::string_view value)>& visit);

// The raw value of the first pair named name; nothing when there is none.
std::optional<std::string_view> PairValue(std::string_view list, char separator, std::string_view name);

}  // namespace velto
