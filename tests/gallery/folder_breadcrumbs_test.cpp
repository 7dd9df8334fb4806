// The trail, page-size switch and up target of a listing, for album
// folders, sub-folders and paths given as absolute web addresses.

#include <gtest/gtest.h>

#include <string>

#include "gallery/pages/GalleryPages.h"

namespace velto {
namespace {

constexpr const char* kHome = "<A class=lbl2 href='/folder.htm'> My Digital Photo Album</A>";

TEST(FolderBreadcrumbs, TrailSwitchAndUpTarget) {
  struct Case {
    const char* path;
    std::string trail;
    const char* sizeSwitch;
    const char* up;
  } cases[] = {
      {"/trip", std::string(kHome) + " &raquo; <A class=lbl2 href='/trip'>trip</A>",
       "<A href=\"javascript:checkall('/trip')\">IMG</A>", "1"},
      {"/trip/day1",
       std::string(kHome) + " &raquo; <A class=lbl2 href='/trip'>trip</A> &raquo; <A class=lbl2 href='/trip/day1'>day1</A>",
       "<A href=\"javascript:checkall('/trip/day1')\">IMG</A>", "/trip?action=lt"},
      // Only the part from the first slash after the host counts.
      {"http://127.0.0.1:91/trip/day1",
       std::string(kHome) + " &raquo; <A class=lbl2 href='/trip'>trip</A> &raquo; <A class=lbl2 href='/trip/day1'>day1</A>",
       "<A href=\"javascript:checkall('/trip/day1')\">IMG</A>", "/trip?action=lt"},
      // Names are escaped for each place they stand in.
      {"/my trip/<d'1>",
       std::string(kHome) + " &raquo; <A class=lbl2 href='/my%20trip'>my trip</A> &raquo; "
                            "<A class=lbl2 href='/my%20trip/%3Cd%271%3E'>&lt;d&#39;1&gt;</A>",
       "<A href=\"javascript:checkall('/my%2520trip/%253Cd%25271%253E')\">IMG</A>", "/my%20trip?action=lt"},
  };
  for (const Case& c : cases) {
    std::string trail, sizeSwitch, up;
    CGalleryPages::FolderBreadcrumbs(c.path, "IMG", trail, sizeSwitch, up);
    EXPECT_EQ(trail, c.trail) << c.path;
    EXPECT_EQ(sizeSwitch, c.sizeSwitch) << c.path;
    EXPECT_EQ(up, c.up) << c.path;
  }
}

}  // namespace
}  // namespace velto
