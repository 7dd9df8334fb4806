/*
 * Names the sized files of a photo and picks the size class for a request. A name starts as a hash
 * in SizedPhotoStem, and SizedNameOfStem adds the sub-folder and the box. The class tables are
 * built at compile time, each entry carrying a naming function for its own box. TileClass wants an
 * exact box, while ScreenClass rounds down to a step.
 */
#include "gallery/thumbnails/SizedPhotoClass.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/FullPath.h"

namespace velto {

namespace {

// Making the box a template argument gives each class a plain function that needs only the path
// and the photo.
template <int Box>
std::string NameOfBox(const std::string& photoPath, const DirectoryEntry& photo) {
  return SizedPhotoName(photoPath, photo, Box);
}

template <std::size_t... I>
constexpr std::array<ThumbnailClass, sizeof...(I)> ScreenClasses(std::index_sequence<I...>) {
  return {ThumbnailClass{static_cast<int>((I + 1) * kScreenStep), NameOfBox<static_cast<int>((I + 1) * kScreenStep)>,
                         true, true}...};
}

// 4096 / 256 gives 16 classes, from 256 at index 0 to 4096 at index 15; ScreenClass relies on that
// order.
constexpr auto kScreenClasses = ScreenClasses(std::make_index_sequence<kScreenMax / kScreenStep>());
// A page's tiles are made a core's worth at once, each on its own thread.
constexpr ThumbnailClass kTileClasses[] = {
    {240, NameOfBox<240>, true, false}, {480, NameOfBox<480>, true, false}, {720, NameOfBox<720>, true, false}};

// Feeds the number low byte first, so the hash does not depend on the machine's byte order.
void AddNumber(crypto_generichash_state& state, std::uint64_t number) {
  unsigned char bytes[8];
  for (unsigned char& byte : bytes) {
    byte = static_cast<unsigned char>(number);
    number >>= 8;
  }
  crypto_generichash_update(&state, bytes, sizeof bytes);
}

}  // namespace

std::string SizedPhotoStem(const std::string& photoPath, const DirectoryEntry& photo) {
  static_assert(kSizedStemDigits / 2 >= crypto_generichash_BYTES_MIN);
  // sodium_init may be called repeatedly: it returns 1 when already set up, and only a negative
  // result is a failure.
  if (sodium_init() < 0) return "";
  const std::string path = FullPath(photoPath).value_or(photoPath);
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, kSizedStemDigits / 2);
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(path.data()), path.size());
  // Numbers of a fixed width after the path: no two photos give one input.
  AddNumber(state, photo.size);
  AddNumber(state, photo.writeTime);
  unsigned char digest[kSizedStemDigits / 2];
  crypto_generichash_final(&state, digest, sizeof digest);
  // sodium_bin2hex also writes a closing NUL, so 16 bytes need 33 characters; the extra one is
  // dropped afterwards.
  std::string stem(kSizedStemDigits + 1, '\0');
  sodium_bin2hex(stem.data(), stem.size(), digest, sizeof digest);
  stem.pop_back();
  return stem;
}

std::string ShardOfStem(const std::string& stem) { return stem.substr(0, kShardDigits); }

std::string SizedNameOfStem(const std::string& stem, int box) {
  if (stem.empty()) return "";
  return ShardOfStem(stem) + "/" + stem + "_w" + std::to_string(box) + ".jpg";
}

std::string SizedPhotoName(const std::string& photoPath, const DirectoryEntry& photo, int box) {
  return SizedNameOfStem(SizedPhotoStem(photoPath, photo), box);
}

std::vector<int> SizedBoxes() {
  std::vector<int> boxes(std::begin(kTileBoxes), std::end(kTileBoxes));
  for (int box = kScreenStep; box <= kScreenMax; box += kScreenStep) boxes.push_back(box);
  return boxes;
}

std::optional<ThumbnailClass> TileClass(int box) {
  for (const ThumbnailClass& c : kTileClasses) {
    if (c.box == box) return c;
  }
  return std::nullopt;
}

std::optional<ThumbnailClass> ScreenClass(int longSide) {
  if (longSide < kScreenStep) return std::nullopt;
  // A long side of 1000 gives step 3, index 2 and the 768 class; 5000 is first capped to 4096 and
  // gives the last one.
  int step = std::min(longSide, kScreenMax) / kScreenStep;
  return kScreenClasses[static_cast<std::size_t>(step - 1)];
}

}  // namespace velto
