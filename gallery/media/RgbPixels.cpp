#include "gallery/media/RgbPixels.h"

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

using Filter = CRowReducer::Filter;

// The weights of one output sum to kOne exactly.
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

// The sums' loops run along a whole row. Built a second time for AVX2,
// picked when the processor has it: eight products at once instead of the
// base instruction set's four, emulated at that.
// The thread sanitizer's runtime is not up yet when the loader calls the
// function that picks the build, which it would check: one build there.
#if defined(__SANITIZE_THREAD__)
#define VELTO_ROW_LOOP
#else
#define VELTO_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#endif

VELTO_ROW_LOOP void AddWeightedRow(std::int32_t* __restrict sums, const unsigned char* __restrict row,
                                   std::int32_t weight, std::size_t bytes) {
  for (std::size_t x = 0; x < bytes; ++x) sums[x] += weight * row[x];
}

VELTO_ROW_LOOP void StoreRow(const std::int32_t* __restrict sums, unsigned char* __restrict target,
                             std::size_t bytes) {
  for (std::size_t x = 0; x < bytes; ++x) target[x] = Sample(sums[x]);
}

VELTO_ROW_LOOP RgbPixels ReduceColumns(const RgbPixels& in, int width) {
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

// Rows first, across the whole width, while the picture is tall: the
// inner loop runs along a row and the compiler vectorises it.
CRowReducer::CRowReducer(int width, int height, int toWidth, int toHeight)
    : m_toWidth(std::clamp(toWidth, 1, width)),
      m_rowBytes(static_cast<std::size_t>(width) * 3),
      m_filter(MakeFilter(height, std::clamp(toHeight, 1, height))),
      m_recent(m_rowBytes * static_cast<std::size_t>(m_filter.taps)),
      m_sums(m_rowBytes),
      m_rows{width, std::clamp(toHeight, 1, height), {}} {
  m_rows.rgb.resize(m_rowBytes * static_cast<std::size_t>(m_rows.height));
}

void CRowReducer::Push(const unsigned char* row) {
  const std::size_t slot = static_cast<std::size_t>(m_pushed % m_filter.taps);
  std::copy(row, row + m_rowBytes, m_recent.begin() + static_cast<std::ptrdiff_t>(slot * m_rowBytes));
  ++m_pushed;
  // The first rows an output needs never go back up, so those of the next
  // outputs are all still kept.
  while (m_made < m_rows.height && m_filter.first[m_made] + m_filter.taps <= m_pushed) MakeRow(m_made++);
}

void CRowReducer::MakeRow(int y) {
  const std::size_t bytes = m_rowBytes;
  std::int32_t* sums = m_sums.data();
  std::fill(sums, sums + bytes, 0);
  const std::int32_t* weights = m_filter.weights.data() + static_cast<std::size_t>(y) * m_filter.taps;
  for (int k = 0; k < m_filter.taps; ++k) {
    const std::int32_t weight = weights[k];
    if (weight == 0) continue;
    const std::size_t slot = static_cast<std::size_t>((m_filter.first[y] + k) % m_filter.taps);
    AddWeightedRow(sums, m_recent.data() + slot * bytes, weight, bytes);
  }
  StoreRow(sums, m_rows.rgb.data() + bytes * static_cast<std::size_t>(y), bytes);
}

RgbPixels CRowReducer::Finish() {
  return m_toWidth == m_rows.width ? std::move(m_rows) : ReduceColumns(m_rows, m_toWidth);
}

RgbPixels ReduceBicubic(const RgbPixels& in, int width, int height) {
  CRowReducer reducer(in.width, in.height, width, height);
  const std::size_t rowBytes = static_cast<std::size_t>(in.width) * 3;
  for (int y = 0; y < in.height; ++y) reducer.Push(in.rgb.data() + rowBytes * static_cast<std::size_t>(y));
  return reducer.Finish();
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
