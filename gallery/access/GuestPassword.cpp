/*
 * Makes and checks Argon2id texts; each carries its own salt and cost, so checking needs only the
 * text and the password.
 */
#include "gallery/access/GuestPassword.h"

#include <sodium.h>

namespace velto {

bool HashGuestPassword(const std::string& password, std::string& hash) {
  if (sodium_init() < 0) return false;
  char text[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(text, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return false;
  }
  hash = text;
  return true;
}

bool GuestPasswordMatches(const std::string& hash, const std::string& password) {
  // The text's closing NUL counts in crypto_pwhash_STRBYTES, hence >= and not >.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || sodium_init() < 0) return false;
  // sizeof includes the literal's NUL, which the stored prefix lacks.
  if (hash.compare(0, sizeof crypto_pwhash_argon2id_STRPREFIX - 1, crypto_pwhash_argon2id_STRPREFIX) != 0) {
    return false;
  }
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace velto
