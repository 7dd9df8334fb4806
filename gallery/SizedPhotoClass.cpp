/*
 * Builds the tables of tile and screen classes and looks a class up by size. Each class carries a
 * naming function that takes only the photo, so the box is baked in as a template argument and
 * handed on to SizedPhotoName. Screen classes are generated from the step and the maximum, so
 * changing those constants resizes the table and its lookup together.
 */
#include "gallery/SizedPhotoClass.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <utility>

#include "gallery/NameChecksum.h"

namespace velto {

namespace {

template <int Box>
std::string NameOfBox(const DirectoryEntry& photo) {
  return SizedPhotoName(photo, Box);
}

template <std::size_t... I>
constexpr std::array<ThumbnailClass, sizeof...(I)> ScreenClasses(std::index_sequence<I...>) {
  return {ThumbnailClass{static_cast<int>((I + 1) * kScreenStep), NameOfBox<static_cast<int>((I + 1) * kScreenStep)>,
                         true, true}...};
}

constexpr auto kScreenClasses = ScreenClasses(std::make_index_sequence<kScreenMax / kScreenStep>());
// A page's tiles are made a core's worth at once, each on its own thread.
constexpr ThumbnailClass kTileClasses[] = {
    {240, NameOfBox<240>, true, false}, {480, NameOfBox<480>, true, false}, {720, NameOfBox<720>, true, false}};

}  // namespace

std::string SizedPhotoName(const DirectoryEntry& photo, int box) {
  // Broken down as UTC, so a change of time zone does not rename cached files.
  std::time_t seconds = photo.WriteSeconds();
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char name[80];
  std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d_%05d_w%d.jpg", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(NameChecksum(photo.name)), box);
  return name;
}

std::optional<ThumbnailClass> TileClass(int box) {
  for (const ThumbnailClass& c : kTileClasses) {
    if (c.box == box) return c;
  }
  return std::nullopt;
}

std::optional<ThumbnailClass> ScreenClass(int longSide) {
  // A smaller size would give step 0 and index -1 below.
  if (longSide < kScreenStep) return std::nullopt;
  // 1920 / 256 = 7, so entry 6, the 1792 box; 5000 is first cut to 4096, the last entry.
  int step = std::min(longSide, kScreenMax) / kScreenStep;
  return kScreenClasses[static_cast<std::size_t>(step - 1)];
}

}  // namespace velto
