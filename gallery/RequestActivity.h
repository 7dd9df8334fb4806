#pragma once
// Requests being answered, counted by the dispatcher, so that work done
// ahead of time gives way to them: it waits while any is in flight and a
// short while after the last one, as a browser's next request follows soon.

#include <atomic>
#include <chrono>

namespace velto {

class CRequestActivity {
 public:
  void Begin() { m_nInFlight.fetch_add(1, std::memory_order_relaxed); }
  void End() {
    m_lastEnd.store(Now(), std::memory_order_relaxed);
    m_nInFlight.fetch_sub(1, std::memory_order_release);
  }
  int InFlight() const { return m_nInFlight.load(std::memory_order_acquire); }
  // None in flight now, and none ended within quiet.
  bool QuietFor(std::chrono::steady_clock::duration quiet) const {
    if (InFlight() != 0) return false;
    const std::chrono::steady_clock::duration sinceEnd{Now() - m_lastEnd.load(std::memory_order_relaxed)};
    return sinceEnd >= quiet;
  }

 private:
  using Ticks = std::chrono::steady_clock::rep;
  static Ticks Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

  std::atomic<int> m_nInFlight{0};
  std::atomic<Ticks> m_lastEnd{0};
};

// One request, from the dispatcher's first look to its answer.
class CActiveRequest {
 public:
  explicit CActiveRequest(CRequestActivity* activity) : m_pActivity(activity) {
    if (m_pActivity) m_pActivity->Begin();
  }
  ~CActiveRequest() {
    if (m_pActivity) m_pActivity->End();
  }
  CActiveRequest(const CActiveRequest&) = delete;
  CActiveRequest& operator=(const CActiveRequest&) = delete;

 private:
  CRequestActivity* m_pActivity;
};

}  // namespace velto
