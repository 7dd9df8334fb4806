// Share links in the catalogue: the table is added to a catalogue made
// before it, which loses nothing; links are kept, listed, found, marked and
// revoked on a real file.

#include <gtest/gtest.h>

#include "tests/catalogue/CatalogueFixture.h"

namespace velto::test {
namespace {

// Drives the share link table through CCatalog, and looks at the file with plain SQL where the
// schema itself is in question. Link builds an unsaved row with fixed values for all but token and
// label, so a test changes only the fields it is about. AddShareLink fills in the row's id, which
// the find, mark and revoke calls then take, so a link must be added before they can name it. The
// expiry rule in LiveAt is also checked on a row that never reaches a file.
ShareLinkRow Link(const std::string& token, const std::string& label) {
  ShareLinkRow link;
  link.token = token;
  link.label = label;
  link.album = "a1";
  link.path = "day one";
  link.expiry = 1900000000;
  link.passwordHash = "$argon2id$v=19$stand-in";
  link.mayAdd = true;
  link.mayDownload = false;
  link.created = 1800000000;
  return link;
}

TEST(CatalogLinks, AnOlderCatalogueGetsTheTableOnFirstOpenAndKeepsItsRows) {
  TempDir dir;
  const std::string path = dir.Path("velto.mdb");
  MakeEmptyCatalogue(path);
  Sql(path, "INSERT INTO t_folder VALUES ('a1', 'Trip', '/photos/trip', 'the trip');"
            "INSERT INTO t_tag VALUES ('n1', 'c1', 'm1', 'at the lake')");
  // Proves that the file starts without the table, so its presence further down can only come from
  // the catalogue's use of it.
  ASSERT_TRUE(Sql(path, "SELECT name FROM sqlite_master WHERE name = 't_share_link'").empty());

  CCatalog catalog;
  catalog.PrepareDatabase(path, dir.Path("none.mdb"));
  std::vector<ShareLinkRow> links;
  std::string error;
  // An empty table is reported as kNothingFound, not as an error.
  EXPECT_EQ(catalog.ListShareLinks(links, error), kNothingFound) << error;
  EXPECT_EQ(Sql(path, "SELECT name FROM sqlite_master WHERE name = 't_share_link'").size(), 1u);
  EXPECT_EQ(Sql(path, "SELECT * FROM t_folder"), std::vector<std::string>{"a1|Trip|/photos/trip|the trip"});
  EXPECT_EQ(Sql(path, "SELECT f_name, f_create, f_modify, f_tag FROM t_tag"),
            std::vector<std::string>{"n1|c1|m1|at the lake"});
  std::string tag;
  EXPECT_EQ(catalog.GetTag("c1", "m1", "n1", tag, error), kCatalogOk);
  EXPECT_EQ(tag, "at the lake");

  // A second program opening the same file finds the table there.
  ShareLinkRow link = Link(std::string(32, 'a'), "Grandma");
  ASSERT_EQ(catalog.AddShareLink(link, error), kCatalogOk) << error;
  CCatalog second;
  second.PrepareDatabase(path, dir.Path("none.mdb"));
  EXPECT_EQ(second.ListShareLinks(links, error), kCatalogOk) << error;
  EXPECT_EQ(links.size(), 1u);
}

TEST_F(CatalogueTest, ALinkIsKeptWholeFoundByItsNumberAndRevokedOnce) {
  ShareLinkRow first = Link(std::string(32, 'b'), "Grandma");
  ShareLinkRow second = Link(std::string(32, 'c'), "Ünal & Co");
  // The second link takes the empty forms: no path, expiry 0 and no password hash.
  second.path = "";
  second.expiry = 0;
  second.passwordHash = "";
  ASSERT_EQ(catalog.AddShareLink(first, error), kCatalogOk) << error;
  ASSERT_EQ(catalog.AddShareLink(second, error), kCatalogOk) << error;
  EXPECT_NE(first.id, second.id);

  ShareLinkRow found;
  ASSERT_EQ(catalog.FindShareLink(first.id, found, error), kCatalogOk);
  EXPECT_EQ(found.token, first.token);
  EXPECT_EQ(found.label, "Grandma");
  EXPECT_EQ(found.album, "a1");
  EXPECT_EQ(found.path, "day one");
  EXPECT_EQ(found.expiry, first.expiry);
  EXPECT_EQ(found.passwordHash, first.passwordHash);
  EXPECT_TRUE(found.mayAdd);
  EXPECT_FALSE(found.mayDownload);
  EXPECT_EQ(found.created, first.created);
  EXPECT_EQ(found.lastUsed, 0);
  EXPECT_FALSE(found.revoked);

  // The mark goes to one link and the revoke to the other, so the list below shows that revoking
  // the first leaves the second live.
  ASSERT_EQ(catalog.MarkShareLinkUsed(second.id, 1800000500, error), kCatalogOk);
  ASSERT_EQ(catalog.RevokeShareLink(first.id, error), kCatalogOk);
  EXPECT_EQ(catalog.RevokeShareLink(first.id, error), kCatalogOk) << "twice is no error";
  EXPECT_EQ(catalog.RevokeShareLink(second.id + 10, error), kNothingFound);
  EXPECT_EQ(catalog.FindShareLink(second.id + 10, found, error), kNothingFound);

  std::vector<ShareLinkRow> links;
  ASSERT_EQ(catalog.ListShareLinks(links, error), kCatalogOk);
  ASSERT_EQ(links.size(), 2u);
  // The checks by position expect the list in the order the links were added.
  EXPECT_TRUE(links[0].revoked);
  EXPECT_FALSE(links[0].LiveAt(1800000000));
  EXPECT_EQ(links[1].label, "Ünal & Co");
  EXPECT_EQ(links[1].lastUsed, 1800000500);
  // Expiry 0 sets no end: this time lies far past the 1900000000 at which the first link would
  // have run out.
  EXPECT_TRUE(links[1].LiveAt(4000000000));

  // One token opens one link.
  ShareLinkRow again = Link(first.token, "Copy");
  // The token repeated here belongs to a revoked link, so revoking does not free a token for
  // another row.
  EXPECT_EQ(catalog.AddShareLink(again, error), kDatabaseError);
}

TEST(ShareLinkRow, ItLivesUntilItsExpiryAndNotAfterARevoke) {
  ShareLinkRow link;
  link.expiry = 1000;
  EXPECT_TRUE(link.LiveAt(999));
  // The expiry second is already outside the link's life: with 1000, 999 is live and 1000 is not.
  EXPECT_FALSE(link.LiveAt(1000));
  link.expiry = 0;
  EXPECT_TRUE(link.LiveAt(4000000000));
  link.revoked = true;
  EXPECT_FALSE(link.LiveAt(0));
}

}  // namespace
}  // namespace velto::test
