// "/s/TOKEN": a share link's way in. A live link opens a session bound to
// it and leads to its folder in the view, after its password where it has
// one; any other token gets one plain page, the same for a token that never
// was as for one revoked or expired.

#include <ctime>

#include "gallery/pages/FormField.h"
#include "gallery/pages/GalleryPages.h"
#include "gallery/HtmlEscape.h"
#include "gallery/access/PasswordCheck.h"
#include "gallery/access/ShareLinks.h"

namespace velto {

namespace {

constexpr const char* kLinkGoneText = "This link has expired or was revoked";

std::string PlainPage(const std::string& title, const std::string& inside) {
  return "<!DOCTYPE html>\n<html lang=en><head><meta charset=utf-8>\n"
         "<meta name=viewport content=\"width=device-width, initial-scale=1\">\n"
         "<meta name=color-scheme content=\"light dark\">\n<title>" +
         EscapeHtml(title) +
         "</title>\n<style>body{font:17px/1.5 system-ui,sans-serif;max-width:28em;margin:3em auto;padding:0 1em}"
         "input,button{font:inherit;padding:.5em;margin:.3em 0;width:100%;box-sizing:border-box}</style>\n"
         "</head><body>\n" +
         inside + "</body></html>\n";
}

CPageAnswer LinkGone() {
  CPageAnswer answer = CPageAnswer::Html(PlainPage(kLinkGoneText, std::string("<p>") + kLinkGoneText + ".</p>\n"));
  answer.status = 404;
  return answer;
}

CPageAnswer PasswordForm(const ShareLinkRow& link, const std::string& message) {
  std::string inside = "<h1>" + EscapeHtml(link.label.empty() ? std::string("Shared photos") : link.label) + "</h1>\n";
  if (!message.empty()) inside += "<p role=alert>" + EscapeHtml(message) + "</p>\n";
  inside += "<form method=post><label>Password<input type=password name=password autocomplete=current-password "
            "autofocus required></label><button>Open</button></form>\n";
  CPageAnswer answer = CPageAnswer::Html(PlainPage("Password", inside));
  if (!message.empty()) answer.status = 403;
  return answer;
}

}  // namespace

CPageAnswer CGalleryPages::ShareLinkPage(const CPageRequest& request) {
  const std::time_t now = std::time(nullptr);
  const std::string token = request.path.substr(std::string_view(kShareLinkPrefix).size());
  std::optional<ShareLinkRow> link = FindLinkByToken(m_site, token);
  std::optional<std::string> address;
  if (link && link->LiveAt(now)) address = LinkAlbumAddress(m_site, *link);
  if (!address) return LinkGone();
  const std::string target = "/view" + EncodeUrlPath(*address) + "/";
  // Opened again by its holder: the session it has holds.
  if (std::optional<ShareLinkRow> held = LinkOfCookie(m_site, request.cookie, now); held && held->id == link->id)
    return CPageAnswer::Redirect(target);

  if (!link->passwordHash.empty()) {
    if (request.body.empty()) return PasswordForm(*link, "");
    if (m_site.signInThrottle == nullptr) return PasswordForm(*link, "You could not be signed in. Please try again.");
    const std::string password = FormField(std::string_view(request.body.data(), request.body.size()), "password");
    const PasswordCheck check =
        CheckPasswordThrottled(m_site, request.clientAddress, link->passwordHash, password, "Share link sign-in");
    if (check.verdict != PasswordVerdict::kRight) return PasswordForm(*link, check.message);
  }
  const std::string cookie = OpenLinkSession(m_site, *link, now);
  if (cookie.empty()) return PasswordForm(*link, "You could not be signed in. Please try again.");
  return CPageAnswer::Redirect(target, cookie);
}

}  // namespace velto
