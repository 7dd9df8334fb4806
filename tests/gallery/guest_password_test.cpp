/*
 * Checks that a password is hashed with Argon2id under a fresh salt, that only the exact password
 * matches, and that a stored value which is no such hash matches nothing.
 */
#include "gallery/access/GuestPassword.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(GuestPassword, OnlyTheSamePasswordMatchesItsHash) {
  std::string hash;
  ASSERT_TRUE(HashGuestPassword("correct horse ünïcode", hash));
  // Searching backwards from position 0 can only match at the start, so this checks the prefix.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("correct horse"), std::string::npos);

  EXPECT_TRUE(GuestPasswordMatches(hash, "correct horse ünïcode"));
  for (const char* wrong : {"", "correct horse", "Correct horse ünïcode", "correct horse ünïcode "}) {
    EXPECT_FALSE(GuestPasswordMatches(hash, wrong)) << wrong;
  }
  // Two hashes of one password differ (each has its own salt), and both match.
  std::string again;
  ASSERT_TRUE(HashGuestPassword("correct horse ünïcode", again));
  EXPECT_NE(again, hash);
  EXPECT_TRUE(GuestPasswordMatches(again, "correct horse ünïcode"));
}

TEST(GuestPassword, AStoredValueThatIsNoHashNeverMatches) {
  // Plain "secret" is among them: a fallback to comparing text would let it match itself.
  for (const char* stored : {"", "secret", "$argon2i$v=19$m=4096,t=3,p=1$c2FsdA$aGFzaA", "$argon2id$garbage"}) {
    EXPECT_FALSE(GuestPasswordMatches(stored, "secret")) << stored;
    EXPECT_FALSE(GuestPasswordMatches(stored, stored)) << stored;
  }
}

}  // namespace
}  // namespace velto
