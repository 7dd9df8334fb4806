/*
 * Looks for three marks in the User-Agent, minding case; one is enough.
 */
#include "gallery/access/PhoneBrowser.h"

namespace velto {

bool IsPhoneBrowser(std::string_view userAgent) {
  for (std::string_view mark : {"Mobi", "Android", "iPhone"}) {
    if (userAgent.find(mark) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace velto
