// The phone gallery as an app on a home screen: its name, icons, the
// address it opens at and the theme's colours, for light and dark.

#include <string>

#include "gallery/view/ViewPages.h"

namespace velto {

CPageAnswer ViewManifest(const std::string& theme) {
  const ViewThemeColour& colour = ViewThemeColours(theme);
  CPageAnswer answer;
  answer.contentType = "application/manifest+json";
  answer.noCache = false;
  answer.extraHeaders = "Cache-Control: max-age=3600\r\n";
  answer.body = std::string("{\"name\":\"My Digital Photo Album\",\"short_name\":\"Photos\",") +
                "\"start_url\":\"/view/\",\"scope\":\"/view/\",\"display\":\"standalone\"," +
                "\"theme_color\":\"" + colour.light + "\",\"background_color\":\"#f6f6f4\"," +
                // Browsers that know a dark scheme take its colours from here.
                "\"user_preferences\":{\"color_scheme_dark\":{\"theme_color\":\"" + colour.dark +
                "\",\"background_color\":\"#121214\"}}," +
                "\"icons\":[{\"src\":\"/images/view_icon_192.png\",\"sizes\":\"192x192\",\"type\":\"image/png\"}," +
                "{\"src\":\"/images/view_icon_512.png\",\"sizes\":\"512x512\",\"type\":\"image/png\"}," +
                "{\"src\":\"/images/view_icon_512.png\",\"sizes\":\"512x512\",\"type\":\"image/png\"," +
                "\"purpose\":\"maskable\"}]}\n";
  return answer;
}

}  // namespace velto
