/*
 * Checks the life of guest sessions. Open gives a token bound to a password hash and a lifetime,
 * and IsValid accepts it only with that hash and before its expiry. Both take the current time as
 * an argument, so no test has to wait. Given a store path, sessions carry over to a new object,
 * and CloseAll ends them there too.
 */
#include "gallery/access/GuestSessions.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace velto {
namespace {

constexpr long kDay = 24 * 60 * 60;
constexpr std::time_t kNow = 1800000000;

TEST(GuestSessions, ATokenHoldsUntilItsExpiryAndOnlyUnderItsPassword) {
  CGuestSessions sessions("");
  const std::string token = sessions.Open("$argon2id$one", kNow, 30 * kDay);
  ASSERT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(sessions.Open("$argon2id$one", kNow, 30 * kDay), token);

  // The expiry second itself is already too late: the last valid moment is one second before 30
  // days are up.
  EXPECT_TRUE(sessions.IsValid(token, "$argon2id$one", kNow + 30 * kDay - 1));
  EXPECT_FALSE(sessions.IsValid(token, "$argon2id$one", kNow + 30 * kDay));
  EXPECT_FALSE(sessions.IsValid(token, "$argon2id$two", kNow)) << "a new password ends old sessions";
  EXPECT_FALSE(sessions.IsValid(token, "", kNow));
  std::string other = token;
  // Swaps in another hex digit, so the wrong token keeps a valid length and alphabet.
  other[0] = other[0] == 'a' ? 'b' : 'a';
  for (const std::string& wrong : {other, token.substr(1), token + "0", std::string("")}) {
    EXPECT_FALSE(sessions.IsValid(wrong, "$argon2id$one", kNow)) << wrong;
  }
  sessions.CloseAll();
  EXPECT_FALSE(sessions.IsValid(token, "$argon2id$one", kNow));
}

TEST(GuestSessions, SessionsOutliveARestartAndTheStoreHoldsNoToken) {
  test::TempDir home;
  const std::string store = home.Path("guests.txt");
  std::string kept, expired;
  {
    CGuestSessions sessions(store);
    // Opened two days back for one day, so it lapsed a day before kNow.
    expired = sessions.Open("$argon2id$one", kNow - 2 * kDay, kDay);
    kept = sessions.Open("$argon2id$one", kNow, 30 * kDay);
  }
  const std::string stored = home.ReadFile("guests.txt");
  EXPECT_EQ(stored.find(kept), std::string::npos);
  EXPECT_EQ(stored.find("argon2id"), std::string::npos);
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 1) << "the expired session is not written\n" << stored;

  CGuestSessions restarted(store);
  EXPECT_TRUE(restarted.IsValid(kept, "$argon2id$one", kNow + kDay));
  EXPECT_FALSE(restarted.IsValid(expired, "$argon2id$one", kNow));
  restarted.CloseAll();
  EXPECT_FALSE(CGuestSessions(store).IsValid(kept, "$argon2id$one", kNow));
}

}  // namespace
}  // namespace velto
