// The view's kept listings on a real folder: kept only while told every
// change, read again after Forget or when the folder's own write time
// moves, never kept from a read that a change crossed, and held to their
// bounds.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gallery/FolderListings.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

class FolderListingsTest : public ::testing::Test {
 protected:
  // The folder's names as the read saw them; counts the reads.
  Listing Get(CFolderListings& listings, const std::string& folder, const std::string& key = "sort 0") {
    return listings.Get(folder, key, [&] {
      ++m_reads;
      std::vector<DirectoryEntry> entries;
      ReadDirectoryEntries(folder, false, entries);
      return entries;
    });
  }
  // Moves the folder's write time as an added file would, a second on.
  void TouchFolder(const std::string& folder, int second) {
    const timespec times[2] = {{second, 0}, {second, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
  }

  TempDir m_dir;
  int m_reads = 0;
};

TEST_F(FolderListingsTest, AListingIsKeptUntilItsFolderChanges) {
  const std::string folder = m_dir.MakeDir("trip");
  m_dir.WriteFile("trip/a.jpg", "a");
  TouchFolder(folder, 1000);
  CFolderListings listings;
  listings.SetKept(true);
  const Listing first = Get(listings, folder);
  EXPECT_EQ(Get(listings, folder + "/"), first) << "one folder, two spellings";
  EXPECT_EQ(m_reads, 1);
  EXPECT_NE(Get(listings, folder, "sort 2"), first) << "each order its own";
  EXPECT_EQ(m_reads, 2);

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"a change the watch told", [&] { listings.Forget(folder); }},
      {"every folder forgotten", [&] { listings.ForgetAll(); }},
      {"the folder's own write time moved", [&] { TouchFolder(folder, 2000); }},
  };
  for (const Step& step : steps) {
    Get(listings, folder);
    const int before = m_reads;
    step.change();
    Get(listings, folder);
    EXPECT_EQ(m_reads, before + 1) << step.what;
    Get(listings, folder);
    EXPECT_EQ(m_reads, before + 1) << step.what << ": kept again";
  }
  // Another folder's change leaves this one kept.
  const int before = m_reads;
  listings.Forget(m_dir.MakeDir("other"));
  Get(listings, folder);
  EXPECT_EQ(m_reads, before);
}

TEST_F(FolderListingsTest, NothingIsKeptWhileChangesMayGoUntold) {
  const std::string folder = m_dir.MakeDir("trip");
  CFolderListings listings;
  Get(listings, folder);
  Get(listings, folder);
  EXPECT_EQ(m_reads, 2) << "never told to keep";
  listings.SetKept(true);
  Get(listings, folder);
  listings.SetKept(false);
  Get(listings, folder);
  EXPECT_EQ(m_reads, 4) << "the kept ones go when watches stop";
  // A folder that is not there is never kept.
  listings.SetKept(true);
  Get(listings, m_dir.Path("gone"));
  Get(listings, m_dir.Path("gone"));
  EXPECT_EQ(m_reads, 6);
}

TEST_F(FolderListingsTest, AReadThatAChangeCrossedIsNotKept) {
  const std::string folder = m_dir.MakeDir("trip");
  CFolderListings listings;
  listings.SetKept(true);
  listings.Get(folder, "k", [&] {
    ++m_reads;
    listings.Forget(folder);  // told while the folder was being read
    return std::vector<DirectoryEntry>{};
  });
  Get(listings, folder, "k");
  EXPECT_EQ(m_reads, 2);
}

TEST_F(FolderListingsTest, TheKeptListingsHoldToTheirBounds) {
  CFolderListings listings(2, 5);
  listings.SetKept(true);
  std::vector<std::string> folders;
  for (const char* name : {"one", "two", "three"}) {
    folders.push_back(m_dir.MakeDir(name));
    m_dir.WriteFile(std::string(name) + "/a.jpg", "a");
    m_dir.WriteFile(std::string(name) + "/b.jpg", "b");
  }
  for (const std::string& folder : folders) Get(listings, folder);
  EXPECT_EQ(m_reads, 3);
  Get(listings, folders[2]);
  Get(listings, folders[1]);
  EXPECT_EQ(m_reads, 3) << "the two most recent are kept";
  Get(listings, folders[0]);
  EXPECT_EQ(m_reads, 4) << "the least recent went";
  // A folder of more entries than all may hold is read each time.
  const std::string big = m_dir.MakeDir("big");
  for (int i = 0; i < 6; ++i) m_dir.WriteFile("big/" + std::to_string(i) + ".jpg", "x");
  Get(listings, big);
  Get(listings, big);
  EXPECT_EQ(m_reads, 6);
}

}  // namespace
}  // namespace velto::test
