// The guest password's sign-in page and the post that checks it.

#include <ctime>

#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/access/GuestAccess.h"
#include "gallery/access/GuestSessions.h"
#include "gallery/access/PasswordCheck.h"
#include "gallery/access/ReturnAddress.h"
#include "gallery/pages/FormField.h"
#include "gallery/pages/GalleryPages.h"
#include "platform/AsciiCase.h"

namespace velto {

namespace {

constexpr const char* kNoSessionText = "You could not be signed in. Please try again.";

std::string_view BodyOf(const CPageRequest& request) {
  return std::string_view(request.body.data(), request.body.size());
}

}  // namespace

CPageAnswer CGalleryPages::SignInPage(const CPageRequest& request, const std::string& message) {
  // Where the guest goes once signed in: the form's own address carries it
  // in its query or its post, any other the guest asked for is it.
  std::string next;
  if (!EqualsNoCase(request.path, kSignInPath))
    next = AskedAddress(request);
  else
    next = SameSiteOrHome(FormField(request.body.empty() ? std::string_view(request.query) : BodyOf(request), "next"));
  const std::string field = EscapeHtml(next);
  CPageAnswer answer =
      CPageAnswer::Html(FormatPage<kSignInTemplate>(message.size() + field.size() + 1, message.c_str(), field.c_str()));
  // Every other address is refused while the guest is not signed in.
  if (!EqualsNoCase(request.path, kSignInPath) || !message.empty()) answer.status = 403;
  return answer;
}

CPageAnswer CGalleryPages::SignInPost(const CPageRequest& request) {
  CSettings settings = m_site.Settings();
  const std::string hash = settings.GuestPasswordHash();
  // Nothing to sign in to: the gallery is open.
  const std::string next = SameSiteOrHome(FormField(BodyOf(request), "next"));
  if (hash.empty()) return CPageAnswer::Redirect(next);
  // Local browsers are always in: nothing to check, and no queue to join.
  if (!request.remote) return CPageAnswer::Redirect(next);
  if (m_site.guests == nullptr || m_site.signInThrottle == nullptr) return SignInPage(request, kNoSessionText);

  const PasswordCheck check =
      CheckPasswordThrottled(m_site, request.clientAddress, hash, FormField(BodyOf(request), "password"), "Sign-in");
  if (check.verdict != PasswordVerdict::kRight) return SignInPage(request, check.message);
  const std::time_t now = std::time(nullptr);
  const long lifetime = static_cast<long>(settings.GuestSessionDays()) * 24 * 60 * 60;
  std::string token = m_site.guests->Open(hash, now, lifetime);
  if (token.empty()) return SignInPage(request, kNoSessionText);
  return CPageAnswer::Redirect(next, std::string("Set-Cookie: ") + kGuestCookieName + "=" + token +
                                        "; Max-Age=" + std::to_string(lifetime) +
                                        "; Path=/; HttpOnly; SameSite=Strict\r\n");
}

}  // namespace velto
