// The guest password's sign-in page and the post that checks it.

#include <chrono>
#include <ctime>
#include <mutex>

#include "gallery/pages/GalleryPages.h"
#include "gallery/access/GuestAccess.h"
#include "gallery/access/GuestPassword.h"
#include "gallery/access/GuestSessions.h"
#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/access/ReturnAddress.h"
#include "gallery/access/SignInThrottle.h"
#include "platform/AsciiCase.h"
#include "platform/TextRoutines.h"

namespace velto {

namespace {

constexpr const char* kWrongPasswordText = "That is not the password. Please try again.";
constexpr const char* kNoSessionText = "You could not be signed in. Please try again.";

// One field of a form (a post's body, or a query), decoded as the browser
// encoded it; the bytes are kept as they are (no character set
// conversion), so a password reads as typed.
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

std::string_view BodyOf(const CPageRequest& request) {
  return std::string_view(request.body.data(), request.body.size());
}

// One check at a time: each takes about 64 MiB and a tenth of a second, so
// posts from many addresses at once queue here instead of taking the
// machine's memory. The wait is looked at under it too, so posts sent side
// by side cannot all slip past one wait.
std::mutex g_csPasswordCheck;

void Log(const CSite& site, const std::string& line) {
  if (site.log) site.log(line);
}

// A wait as the whole seconds a person is told, rounded up: "wait 1
// second" while 0.2 s are left, never "wait 0 seconds".
std::string SecondsText(CSignInThrottle::Clock::duration wait) {
  return std::to_string(std::chrono::ceil<std::chrono::seconds>(wait).count());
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

  CSignInThrottle& throttle = *m_site.signInThrottle;
  std::unique_lock lock(g_csPasswordCheck);
  const auto checkedAt = CSignInThrottle::Clock::now();  // after any queueing
  if (auto wait = throttle.WaitBefore(request.clientAddress, checkedAt); wait > wait.zero()) {
    const bool everyone = throttle.OverallWait(checkedAt) >= wait;
    Log(m_site, "Sign-in from " + request.clientAddress + " refused unchecked: " +
                    (everyone ? "too many wrong passwords from all addresses; " + SecondsText(wait) + " s more"
                              : "it must wait " + SecondsText(wait) + " s more after wrong passwords"));
    return SignInPage(request, "Too many wrong passwords. Please wait " + SecondsText(wait) +
                                   " seconds before you try again.");
  }
  if (!GuestPasswordMatches(hash, FormField(BodyOf(request), "password"))) {
    if (auto wait = throttle.RecordFailure(request.clientAddress, checkedAt); wait > wait.zero())
      Log(m_site, "Sign-in from " + request.clientAddress + ": another wrong password; its next attempt waits " +
                      SecondsText(wait) + " s");
    return SignInPage(request, kWrongPasswordText);
  }
  throttle.RecordSuccess(request.clientAddress);
  lock.unlock();
  const std::time_t now = std::time(nullptr);
  const long lifetime = static_cast<long>(settings.GuestSessionDays()) * 24 * 60 * 60;
  std::string token = m_site.guests->Open(hash, now, lifetime);
  if (token.empty()) return SignInPage(request, kNoSessionText);
  return CPageAnswer::Redirect(next, std::string("Set-Cookie: ") + kGuestCookieName + "=" + token +
                                        "; Max-Age=" + std::to_string(lifetime) +
                                        "; Path=/; HttpOnly; SameSite=Strict\r\n");
}

}  // namespace velto
