/*
 * Keeps sessions in a map from token hash to expiry and password stamp, mirrored in a text file
 * with one line per session. Open draws a token and files its hash; IsValid hashes the cookie's
 * token the same way to find it again. Open and CloseAll save the whole map under m_cs, while Load
 * runs in the constructor, before another thread can have the object.
 */
#include "gallery/access/GuestSessions.h"

#include <sodium.h>

#include <sstream>

#include "platform/AtomicFile.h"

namespace velto {

namespace {

constexpr std::size_t kTokenBytes = 16;
constexpr std::size_t kTokenDigits = 2 * kTokenBytes;

std::string Hex(const unsigned char* bytes, std::size_t count) {
  // sodium_bin2hex also writes a closing NUL: 16 bytes need 33 characters, and the last is then
  // taken off.
  std::string text(2 * count + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, count);
  text.pop_back();
  return text;
}

std::string HashText(const std::string& text) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr,
                     0);
  return Hex(digest, sizeof digest);
}

// Names the password a session was opened under without holding its hash.
std::string PasswordStamp(const std::string& passwordHash) { return HashText("guest password " + passwordHash); }

// Lower-case digits only, as Hex writes them, so the token survives the lower-casing of the Cookie
// header.
bool IsToken(const std::string& token) {
  return token.size() == kTokenDigits && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

CGuestSessions::CGuestSessions(std::string storePath) : m_strStorePath(std::move(storePath)) {
  if (sodium_init() >= 0) Load();
}

std::string CGuestSessions::Open(const std::string& passwordHash, std::time_t now, long lifetimeSeconds) {
  if (sodium_init() < 0) return {};
  unsigned char bytes[kTokenBytes];
  randombytes_buf(bytes, sizeof bytes);
  const std::string token = Hex(bytes, sizeof bytes);
  std::lock_guard lock(m_cs);
  m_sessions[HashText(token)] = Session{now + lifetimeSeconds, PasswordStamp(passwordHash)};
  Save(now);
  return token;
}

bool CGuestSessions::IsValid(const std::string& token, const std::string& passwordHash, std::time_t now) {
  if (!IsToken(token) || passwordHash.empty() || sodium_init() < 0) return false;
  const std::string key = HashText(token);
  std::lock_guard lock(m_cs);
  auto found = m_sessions.find(key);
  // A session ends at the very second of its expiry. The stamp is compared too, so a changed
  // password shuts out older sessions even without CloseAll.
  return found != m_sessions.end() && found->second.expiry > now &&
         found->second.passwordStamp == PasswordStamp(passwordHash);
}

void CGuestSessions::CloseAll() {
  std::lock_guard lock(m_cs);
  m_sessions.clear();
  // The map is empty by now, so the time does not matter; the stored file becomes empty as well.
  Save(0);
}

void CGuestSessions::Load() {
  std::string text;
  if (m_strStorePath.empty() || !ReadWholeFile(m_strStorePath, text)) return;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string key, stamp;
    long long expiry = 0;
    // A line lacking one of the three fields is skipped. Expired sessions are loaded too, but
    // IsValid refuses them and the next Save drops them.
    if (fields >> key >> expiry >> stamp) m_sessions[key] = Session{static_cast<std::time_t>(expiry), stamp};
  }
}

void CGuestSessions::Save(std::time_t now) {
  if (m_strStorePath.empty()) return;
  std::string text;
  for (auto it = m_sessions.begin(); it != m_sessions.end();) {
    if (it->second.expiry <= now) {
      // erase hands back the next element; stepping the erased iterator would be undefined.
      it = m_sessions.erase(it);
      continue;
    }
    text += it->first + ' ' + std::to_string(static_cast<long long>(it->second.expiry)) + ' ' +
            it->second.passwordStamp + '\n';
    ++it;
  }
  // A session that could not be stored still holds until the next restart.
  ReplaceFileAtomically(m_strStorePath, text);
}

}  // namespace velto
