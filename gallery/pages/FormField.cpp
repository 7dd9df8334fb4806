#include "gallery/pages/FormField.h"

#include "platform/TextRoutines.h"

namespace velto {

std::string FormField(std::string_view form, std::string_view name) {
  while (!form.empty()) {
    std::size_t end = form.find('&');
    std::string_view pair = form.substr(0, end);
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
      std::string value(pair.substr(name.size() + 1));
      for (char& c : value)
        if (c == '+') c = ' ';
      std::string decoded;
      PercentDecode(value, decoded);
      return decoded;
    }
    if (end == std::string_view::npos) break;
    form.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace velto
