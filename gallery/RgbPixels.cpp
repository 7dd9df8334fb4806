#include "gallery/RgbPixels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace velto {

namespace {

// Weights in fixed point: 14 bits keep a sum of products of 8-bit samples
// well inside 32 bits, and rounding below what a JPEG keeps.
constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;

double CatmullRom(double t) {
  t = std::fabs(t);
  if (t < 1) return (1.5 * t - 2.5) * t * t + 1;
  if (t < 2) return ((-0.5 * t + 2.5) * t - 4) * t + 2;
  return 0;
}

// For each output sample along one side, the source samples it is made of:
// taps consecutive ones from first, each with its weight; the weights of
// one output sum to kOne exactly.
struct Filter {
  int taps = 0;
  std::vector<int> first;
  std::vector<std::int32_t> weights;  // outputs x taps
};

Filter MakeFilter(int from, int to) {
  const double scale = static_cast<double>(from) / to;
  const double reach = 2 * std::max(scale, 1.0);
  struct Tap {
    int index;
    double weight;
  };
  std::vector<std::vector<Tap>> outputs(static_cast<std::size_t>(to));
  Filter filter;
  for (int o = 0; o < to; ++o) {
    const double centre = (o + 0.5) * scale - 0.5;
    std::vector<Tap>& taps = outputs[static_cast<std::size_t>(o)];
    for (int i = static_cast<int>(std::floor(centre - reach)) + 1; i <= static_cast<int>(std::ceil(centre + reach)) - 1;
         ++i) {
      const double weight = CatmullRom((i - centre) / std::max(scale, 1.0));
      if (weight != 0) taps.push_back({std::clamp(i, 0, from - 1), weight});
    }
    const int low = taps.empty() ? 0 : taps.front().index, high = taps.empty() ? 0 : taps.back().index;
    filter.taps = std::max(filter.taps, high - low + 1);
  }
  filter.first.resize(static_cast<std::size_t>(to));
  filter.weights.assign(static_cast<std::size_t>(to) * filter.taps, 0);
  for (int o = 0; o < to; ++o) {
    const std::vector<Tap>& taps = outputs[static_cast<std::size_t>(o)];
    double sum = 0;
    for (const Tap& tap : taps) sum += tap.weight;
    const int first = std::clamp(taps.empty() ? 0 : taps.front().index, 0, from - filter.taps);
    filter.first[static_cast<std::size_t>(o)] = first;
    std::int32_t* weights = filter.weights.data() + static_cast<std::size_t>(o) * filter.taps;
    for (const Tap& tap : taps)
      weights[tap.index - first] += static_cast<std::int32_t>(std::lround(tap.weight / sum * kOne));
    // Rounding may leave the sum a little off: the largest weight takes
    // the difference, so a flat area keeps its exact value.
    std::int32_t total = 0;
    for (int k = 0; k < filter.taps; ++k) total += weights[k];
    *std::max_element(weights, weights + filter.taps) += kOne - total;
  }
  return filter;
}

unsigned char Sample(std::int32_t sum) {
  return static_cast<unsigned char>(std::clamp((sum + kOne / 2) >> kWeightBits, 0, 255));
}

// Rows first, across the whole width, while the picture is tall: the
// inner loop runs along a row and the compiler vectorises it.
RgbPixels ReduceRows(const RgbPixels& in, int height) {
  const Filter filter = MakeFilter(in.height, height);
  const std::size_t rowBytes = static_cast<std::size_t>(in.width) * 3;
  RgbPixels out{in.width, height, std::vector<unsigned char>(rowBytes * static_cast<std::size_t>(height))};
  std::vector<std::int32_t> sums(rowBytes);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const std::int32_t* weights = filter.weights.data() + static_cast<std::size_t>(y) * filter.taps;
    for (int k = 0; k < filter.taps; ++k) {
      const std::int32_t weight = weights[k];
      if (weight == 0) continue;
      const unsigned char* row = in.rgb.data() + rowBytes * static_cast<std::size_t>(filter.first[y] + k);
      for (std::size_t x = 0; x < rowBytes; ++x) sums[x] += weight * row[x];
    }
    unsigned char* target = out.rgb.data() + rowBytes * static_cast<std::size_t>(y);
    for (std::size_t x = 0; x < rowBytes; ++x) target[x] = Sample(sums[x]);
  }
  return out;
}

RgbPixels ReduceColumns(const RgbPixels& in, int width) {
  const Filter filter = MakeFilter(in.width, width);
  const std::size_t inRow = static_cast<std::size_t>(in.width) * 3, outRow = static_cast<std::size_t>(width) * 3;
  RgbPixels out{width, in.height, std::vector<unsigned char>(outRow * static_cast<std::size_t>(in.height))};
  for (int y = 0; y < in.height; ++y) {
    const unsigned char* row = in.rgb.data() + inRow * static_cast<std::size_t>(y);
    unsigned char* target = out.rgb.data() + outRow * static_cast<std::size_t>(y);
    for (int x = 0; x < width; ++x) {
      const std::int32_t* weights = filter.weights.data() + static_cast<std::size_t>(x) * filter.taps;
      const unsigned char* source = row + static_cast<std::size_t>(filter.first[x]) * 3;
      std::int32_t r = 0, g = 0, b = 0;
      for (int k = 0; k < filter.taps; ++k) {
        r += weights[k] * source[3 * k];
        g += weights[k] * source[3 * k + 1];
        b += weights[k] * source[3 * k + 2];
      }
      target[3 * x] = Sample(r);
      target[3 * x + 1] = Sample(g);
      target[3 * x + 2] = Sample(b);
    }
  }
  return out;
}

}  // namespace

RgbPixels ReduceBicubic(const RgbPixels& in, int width, int height) {
  width = std::clamp(width, 1, in.width);
  height = std::clamp(height, 1, in.height);
  RgbPixels rows = height == in.height ? in : ReduceRows(in, height);
  return width == in.width ? rows : ReduceColumns(rows, width);
}

RgbPixels TurnUpright(RgbPixels in, int orientation) {
  if (orientation < 2 || orientation > 8) return in;
  // Where the shown pixel (x, y) is stored: its sides swapped (5 to 8),
  // then counted from the right, from the bottom.
  struct Turn {
    bool swap, fromRight, fromBottom;
  };
  constexpr Turn kTurns[] = {{false, true, false}, {false, true, true}, {false, false, true}, {true, false, false},
                             {true, false, true},  {true, true, true},  {true, true, false}};
  const Turn turn = kTurns[orientation - 2];
  const int w = in.width, h = in.height;
  RgbPixels out{turn.swap ? h : w, turn.swap ? w : h, std::vector<unsigned char>(in.rgb.size())};
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const int u = turn.swap ? y : x, v = turn.swap ? x : y;
      const int sx = turn.fromRight ? w - 1 - u : u, sy = turn.fromBottom ? h - 1 - v : v;
      const unsigned char* from = in.rgb.data() + (static_cast<std::size_t>(sy) * w + sx) * 3;
      unsigned char* to = out.rgb.data() + (static_cast<std::size_t>(y) * out.width + x) * 3;
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
  return out;
}

}  // namespace velto
