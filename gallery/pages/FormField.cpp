/*
 * Copies one field's value out of the form, then decodes the copy in two steps.
 */
#include "gallery/pages/FormField.h"

#include "gallery/NameValuePairs.h"
#include "platform/TextRoutines.h"

namespace velto {

std::string FormField(std::string_view form, std::string_view name) {
  std::string value(PairValue(form, '&', name).value_or(std::string_view()));
  // Before percent decoding, so "%2B" stays a plus.
  for (char& c : value)
    if (c == '+') c = ' ';
  std::string decoded;
  PercentDecode(value, decoded);
  return decoded;
}

}  // namespace velto
