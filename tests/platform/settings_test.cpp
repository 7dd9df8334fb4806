// Every setting's default and rule, read from a real settings file.

#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/TempDir.h"

namespace velto {
namespace {

// One on/off setting and what is expected of it. The test below runs the same steps for each row,
// so a new switch needs only a new row in kSwitches.
struct Switch {
  const char* key;
  bool fallback;                 // with no file, or the key missing
  bool onForTwo;                 // a value that is neither 0 nor 1
  // A pointer to a member function fits here because std::function calls it with the settings
  // object as the first argument.
  std::function<bool(const CSettings&)> read;
  std::function<SettingWrite(CSettings&, bool)> write;
};

// Two rows differ from the rest: WebShare takes a stored 2 as on, while the others want exactly 1,
// and Repeat is on when nothing is stored.
const Switch kSwitches[] = {
    {"WebShare", false, true, &CSettings::WebShare, &CSettings::SetWebShare},
    {"Album", false, false, &CSettings::AlbumsOnly, &CSettings::SetAlbumsOnly},
    {"Shuffle", false, false, &CSettings::Shuffle, &CSettings::SetShuffle},
    {"Repeat", true, false, &CSettings::Repeat, &CSettings::SetRepeat},
    {"Window", false, false, &CSettings::WindowMaximized, &CSettings::SetWindowMaximized},
    {"RemoteGps", false, false, &CSettings::RemoteSeesPosition, &CSettings::SetRemoteSeesPosition},
};

TEST(Settings, EachSwitchHasItsDefaultAndItsRule) {
  for (const Switch& s : kSwitches) {
    SCOPED_TRACE(s.key);
    test::TempDir home;
    CConfigFile file;
    file.SetPath(home.Path("velto.conf"));
    // Made once, before the file exists. The later checks change the file underneath it, so each
    // read has to reflect what the file holds at that moment.
    CSettings settings(file);
    EXPECT_EQ(s.read(settings), s.fallback) << "no file";
    home.WriteFile("velto.conf", "[Options]\r\nOther=1\r\n");
    EXPECT_EQ(s.read(settings), s.fallback) << "key missing";

    struct Stored {
      const char* text;
      // Text that is no number, and an empty value, read as off even for Repeat. The default
      // stands in for a missing key, not for an unusable value.
      bool on;
    } stored[] = {{"0", false}, {"1", true}, {"2", s.onForTwo}, {"abc", false}, {"", false}};
    for (const Stored& value : stored) {
      ASSERT_TRUE(file.WriteString("Options", s.key, value.text));
      EXPECT_EQ(s.read(settings), value.on) << "stored \"" << value.text << "\"";
    }
    // Written as the digits 0 and 1, in section Options; a change is a
    // change of the stored number.
    ASSERT_TRUE(file.WriteString("Options", s.key, "2"));
    // For WebShare 2 already reads as on, yet writing 1 still counts as a change, because the
    // stored numbers are compared and not their on/off meaning.
    SettingWrite on = s.write(settings, true);
    EXPECT_TRUE(on.written);
    EXPECT_TRUE(on.changed) << "2 became 1";
    // The fallback "-" can't be mistaken for a stored digit, so a missing key would fail here.
    EXPECT_EQ(file.GetString("Options", s.key, "-"), "1");
    EXPECT_TRUE(s.read(settings));
    EXPECT_FALSE(s.write(settings, true).changed);
    SettingWrite off = s.write(settings, false);
    EXPECT_TRUE(off.written && off.changed);
    EXPECT_EQ(file.GetString("Options", s.key, "-"), "0");
    EXPECT_FALSE(s.read(settings));
  }
}

TEST(Settings, AMissingKeyHoldsItsDefaultForTheChange) {
  test::TempDir home;
  CConfigFile file;
  file.SetPath(home.Path("velto.conf"));
  CSettings settings(file);
  // No file exists yet, so the new value is compared with the default: on against on is no change,
  // while WebShare goes from off to on below.
  EXPECT_FALSE(settings.SetRepeat(true).changed) << "repeat is on by default";
  EXPECT_FALSE(settings.SetShuffle(false).changed);
  EXPECT_TRUE(settings.SetWebShare(true).changed);
}

TEST(Settings, TheUpdateAddressIsEmptyUntilOneIsStored) {
  test::TempDir home;
  CConfigFile file;
  file.SetPath(home.Path("velto.conf"));
  CSettings settings(file);
  EXPECT_EQ(settings.UpdateUrl(), "");
  home.WriteFile("velto.conf", "[Options]\r\nUpdateUrl=https://example.org/velto\r\n");
  EXPECT_EQ(settings.UpdateUrl(), "https://example.org/velto");
}

TEST(Settings, TheMapAddressIsEmptyUntilOneIsStored) {
  test::TempDir home;
  CConfigFile file;
  file.SetPath(home.Path("velto.conf"));
  CSettings settings(file);
  EXPECT_EQ(settings.MapUrl(), "");
  // The placeholders in braces have to come back exactly as given, from the getter and from the
  // file itself.
  ASSERT_TRUE(settings.SetMapUrl("https://maps.example/?q={lat},{lon}"));
  EXPECT_EQ(settings.MapUrl(), "https://maps.example/?q={lat},{lon}");
  EXPECT_EQ(file.GetString("Options", "MapUrl", "-"), "https://maps.example/?q={lat},{lon}");
}

// The rule is an http or https scheme in either case, a host without a user part, and a path. The
// placeholder {s} is accepted only as the first label of the host. Quotes and spaces are refused,
// as they could end the address early where it is put into a page.
TEST(Settings, TheMapTilesAreAnHttpAddressToAPlainHostOrNone) {
  test::TempDir home;
  CConfigFile file;
  file.SetPath(home.Path("velto.conf"));
  CSettings settings(file);
  EXPECT_EQ(settings.MapTiles(), "");
  struct Case {
    const char* stored;
    bool kept;
  };
  const Case cases[] = {
      {"https://tile.example/{z}/{x}/{y}.png", true},
      {"http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png", true},
      {"https://{s}.tile.example/{z}/{x}/{y}.png", true},
      {"HTTPS://tile.example/{z}/{x}/{y}.png", true},
      {"javascript:alert(1)//{z}", false},
      {"file:///srv/tiles/{z}/{x}/{y}.png", false},
      {"https://user@tile.example/{z}/{x}/{y}.png", false},  // the policy names hosts, not users
      {"https://tile.{s}.example/{z}/{x}/{y}.png", false},   // no policy source says that
      {"https://tile.example", false},                       // no path for the tiles
      {"https:///{z}/{x}/{y}.png", false},
      {"https://tile.example/{z}/{x}/{y}.png\" onload=\"x", false},
      {"https://tile.example/a b/{z}.png", false},
  };
  for (const Case& c : cases) {
    // Storing succeeds even for an address that breaks the rule; the check shows on reading, where
    // MapTiles gives an empty string. An address written into the file by hand thus meets the same
    // rule.
    ASSERT_TRUE(settings.SetMapTiles(c.stored));
    EXPECT_EQ(settings.MapTiles(), c.kept ? c.stored : "") << c.stored;
  }
}

TEST(Settings, TheThumbnailCacheIsUncappedUntilALimitIsStored) {
  test::TempDir home;
  CConfigFile file;
  file.SetPath(home.Path("velto.conf"));
  CSettings settings(file);
  // Zero stands for no limit, not for a cache that may hold nothing.
  EXPECT_EQ(settings.ThumbnailCacheLimitBytes(), 0u);
  ASSERT_TRUE(settings.SetThumbnailCacheLimitMB(5));
  // The setting is in units of 2^20 bytes: 5 becomes 5242880.
  EXPECT_EQ(settings.ThumbnailCacheLimitBytes(), std::uint64_t{5} << 20);
  // Beyond 4 GiB the bytes still fit.
  home.WriteFile("velto.conf", "[Options]\r\nThumbnailCacheLimitMB=10240\r\n");
  // 10240 becomes 10737418240 bytes, more than 32 bits can hold, so the shift has to be done in 64
  // bits.
  EXPECT_EQ(settings.ThumbnailCacheLimitBytes(), std::uint64_t{10240} << 20);
}

}  // namespace
}  // namespace velto
