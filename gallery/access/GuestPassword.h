#pragma once
// The guest password of a shared gallery, kept only as an Argon2id hash
// (libsodium's crypto_pwhash_str), never in clear. Each hash or check takes
// crypto_pwhash_MEMLIMIT_INTERACTIVE (64 MiB) for a moment: its caller
// bounds how many run at once (a site checks one at a time, on the lock of
// its sign-in throttle, so a crowd of sign-ins costs one site 64 MiB).

#include <string>

namespace velto {

// The hash text to store ("$argon2id$..."); false when it could not be made
// (no memory for the hash, or the library would not start).
bool HashGuestPassword(const std::string& password, std::string& hash);

// Whether password is the one hash was made from. A hash that is empty or
// not one of ours never matches.
bool GuestPasswordMatches(const std::string& hash, const std::string& password);

}  // namespace velto
