// The share links table's logic on a real catalogue: what a new link is
// made of, the input it refuses with nothing stored, and the revoke.

#include <gtest/gtest.h>

#include <ctime>

#include "app/dialogs/ShareLinkManager.h"
#include "gallery/access/GuestPassword.h"
#include "tests/app/dialogs/DialogLogicFixture.h"

namespace velto::test {
namespace {

// Tests CShareLinkManager on a catalogue with one album, "Trip", whose folders exist on disk.
// Expiry texts are parsed against a fixed time, while the other tests pass whole forms to Add and
// then look at the returned row, the manager's list or the database itself. Refusals are judged by
// their message and by the table staying empty. Revoking is tried with the two keys that work and
// with several that must not.
class ShareLinksLogic : public DialogLogicTest {
 protected:
  void SetUp() override {
    DialogLogicTest::SetUp();
    // The hidden folder and the text file really exist, so refusing them below comes from the
    // rules on names and on folders, not from a missing path.
    home.MakeDir("photos/trip/day one/.hidden");
    home.WriteFile("photos/trip/notes.txt", "notes");
    AddAlbum("Trip", home.Path("photos/trip"));
  }

  // Asks the database directly and not through the manager, so the check on refused input does not
  // depend on the code under test.
  std::vector<std::string> StoredLinks() {
    return Sql(home.Path("velto.mdb"), "SELECT f_label, f_path FROM t_share_link");
  }

  // Noon local time, so a day either side stays on its date.
  std::time_t Noon(int year, int month, int day) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    // Lets mktime work out whether daylight saving time applies on that date; a fixed 0 would put
    // summer dates an hour off.
    local.tm_isdst = -1;
    return std::mktime(&local);
  }

  CShareLinkManager manager{catalog, "192.168.1.20", 91};
};

TEST_F(ShareLinksLogic, ExpiryTextsAreSpansFromNowOrTheEndOfADay) {
  const std::time_t now = Noon(2027, 1, 4);
  // A span is a number with d, w for 7 days or m for 30. A date lasts to the midnight that ends
  // it: noon on 5 January less 12 hours is the end of 4 January, so today is still accepted and
  // yesterday is refused. An empty text gives 0, no expiry. Zero, a sign, a missing or unknown
  // unit, a one-digit month and a day the calendar lacks are all refused.
  struct Case {
    const char* text;
    bool accepted;
    std::time_t expiry;
  } cases[] = {
      {"", true, 0},
      {"1d", true, now + 86400},
      {"7d", true, now + 7 * 86400},
      {"2w", true, now + 14 * 86400},
      {"1m", true, now + 30 * 86400},
      {"2027-01-04", true, Noon(2027, 1, 5) - 12 * 3600},
      {"2028-02-29", true, Noon(2028, 3, 1) - 12 * 3600},
      {"2027-02-29", false, 0},
      {"2027-13-01", false, 0},
      {"2027-01-03", false, 0},
      {"0d", false, 0},
      {"7", false, 0},
      {"7days", false, 0},
      {"7y", false, 0},
      {"-1d", false, 0},
      {"9999d", false, 0},
      {"2027-1-4", false, 0},
      {"tomorrow", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A value no case expects, so the empty text passes only if ParseExpiry really sets the expiry
    // to 0.
    std::time_t expiry = 12345;
    std::string message;
    EXPECT_EQ(CShareLinkManager::ParseExpiry(c.text, now, expiry, message), c.accepted) << message;
    if (c.accepted) {
      EXPECT_EQ(expiry, c.expiry);
    } else {
      EXPECT_FALSE(message.empty());
    }
  }
}

TEST_F(ShareLinksLogic, RefusedInputSaysWhyAndStoresNothing) {
  // A form holds folder, label, expiry, password, then whether guests may add and may download.
  // Album names match by exact case, so "trip" is unknown. The label of 41 characters is one over
  // the limit.
  struct Case {
    NewShareLink form;
    const char* message;
  } cases[] = {
      {{"Nowhere", "", "", "", false, true}, "There is no album named \"Nowhere\"."},
      {{"trip", "", "", "", false, true}, "There is no album named \"trip\"."},
      {{"", "", "", "", false, true}, "There is no album named"},
      {{"Trip/no such", "", "", "", false, true}, "There is no folder \"Trip/no such\" in that album."},
      {{"Trip/notes.txt", "", "", "", false, true}, "There is no folder"},
      {{"Trip/day one/..", "", "", "", false, true}, "without . or .. steps"},
      {{"Trip/../../etc", "", "", "", false, true}, "without . or .. steps"},
      {{"Trip/day one/.hidden", "", "", "", false, true}, "without . or .. steps"},
      {{"Trip//day one", "", "", "", false, true}, "without . or .. steps"},
      {{"Trip", "a/b", "", "", false, true}, "without / or \\"},
      {{"Trip", "..", "", "", false, true}, "without / or \\"},
      {{"Trip", std::string(41, 'x'), "", "", false, true}, "at most 40 characters"},
      {{"Trip", "tab\there", "", "", false, true}, "without / or \\"},
      {{"Trip", "", "soon", "", false, true}, "Please give the expiry as"},
      {{"Trip", "", "2001-01-01", "", false, true}, "That date has passed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.folder + " | " + c.form.label + " | " + c.form.expires);
    ShareLinkRow made;
    std::string message;
    EXPECT_FALSE(manager.Add(c.form, std::time(nullptr), made, message));
    // Looks for a part of the message, since several rows give only the piece that tells one
    // refusal from another.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  // Checked once after the loop: a row stored by any of the cases would still be there.
  EXPECT_TRUE(StoredLinks().empty());
}

TEST_F(ShareLinksLogic, ANewLinkHasARandomTokenAHashedPasswordAndItsAddress) {
  // One time for both links and the checks, so the week's expiry can be compared to the second.
  const std::time_t now = std::time(nullptr);
  ShareLinkRow first, second;
  std::string message;
  // The slashes around the folder are dropped, leaving "Trip/day one". The second link leaves out
  // label, expiry and password and so gets "Guest", no expiry and an empty hash.
  ASSERT_TRUE(manager.Add({"/Trip/day one/", "Grandma", "1w", "sea shells", true, false}, now, first, message))
      << message;
  ASSERT_TRUE(manager.Add({"Trip", "", "", "", false, true}, now, second, message)) << message;

  EXPECT_EQ(first.token.size(), 32u);
  EXPECT_EQ(first.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first.token, second.token);
  EXPECT_EQ(manager.Address(first), "http://192.168.1.20:91/s/" + first.token);
  EXPECT_EQ(manager.FolderText(first), "Trip/day one");
  EXPECT_EQ(manager.FolderText(second), "Trip");
  EXPECT_EQ(second.label, "Guest");
  EXPECT_EQ(first.expiry, now + 7 * 86400);
  EXPECT_TRUE(GuestPasswordMatches(first.passwordHash, "sea shells"));
  EXPECT_TRUE(second.passwordHash.empty());
  EXPECT_TRUE(first.mayAdd);
  EXPECT_FALSE(first.mayDownload);
  // Searches the raw bytes of the database file, so the password in clear would be found in
  // whatever table or column it sat.
  const std::string stored = home.ReadFile("velto.mdb");
  EXPECT_EQ(stored.find("sea shells"), std::string::npos);

  std::string error;
  const std::vector<ShareLinkRow> links = manager.List(error);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].token, first.token);
  EXPECT_EQ(CShareLinkManager::ExpiryText(links[1], now), "never");
  EXPECT_EQ(CShareLinkManager::LastUsedText(links[1]), "never");
  // The expiry is the first moment at which the link no longer counts: a current time equal to it
  // already reads as expired.
  EXPECT_EQ(CShareLinkManager::ExpiryText(links[0], links[0].expiry), "expired");
}

TEST_F(ShareLinksLogic, ALinkIsRevokedByItsNumberOrItsToken) {
  const std::time_t now = std::time(nullptr);
  ShareLinkRow first, second;
  std::string message;
  ASSERT_TRUE(manager.Add({"Trip", "One", "", "", false, true}, now, first, message));
  ASSERT_TRUE(manager.Add({"Trip", "Two", "", "", false, true}, now, second, message));

  EXPECT_TRUE(manager.Revoke(std::to_string(first.id), message)) << message;
  EXPECT_TRUE(manager.Revoke(second.token, message)) << message;
  // Neither a number no link has, nor a token short of its first character, nor an empty text, nor
  // a label may revoke anything; a token has to match whole.
  for (const std::string& unknown : {std::string("99"), second.token.substr(1), std::string(""), std::string("One")}) {
    EXPECT_FALSE(manager.Revoke(unknown, message)) << unknown;
    EXPECT_NE(message.find("There is no share link"), std::string::npos) << message;
  }
  std::string error;
  for (const ShareLinkRow& link : manager.List(error)) {
    EXPECT_TRUE(link.revoked);
    // Neither link has an expiry, so "revoked" must take precedence over the "never" they showed
    // before.
    EXPECT_EQ(CShareLinkManager::ExpiryText(link, now), "revoked");
  }
}

}  // namespace
}  // namespace velto::test
