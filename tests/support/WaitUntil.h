#pragma once
// Waits for something another thread or process brings about: polls the
// condition every millisecond until it holds or the deadline passes.
//
//   ASSERT_TRUE(WaitUntil([&] { return server.ClientCount() == 0; }));

#include <chrono>
#include <functional>
#include <thread>

namespace velto::test {

// True as soon as condition holds; false when it still does not at the
// deadline (a safety limit, never a measure).
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace velto::test
