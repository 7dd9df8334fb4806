#pragma once
// The memory that photo decodes in flight may use together, and how many
// may run at once. A decode asks for its estimated bytes first and waits
// while they do not fit beside the others, or while every slot is taken;
// one that could never fit is refused at once.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace velto {

// 512 MiB: a quarter of a small 2 GiB machine, and room for three 50 MP
// progressive JPEGs at once (about 150 MiB each). A progressive photo of
// more than about 170 MP cannot be decoded within it and gets no thumbnail.
constexpr std::size_t kThumbnailDecodeBudget = std::size_t{512} << 20;

class CDecodeBudget {
 public:
  CDecodeBudget(std::size_t limit, std::size_t slotCount) : m_nLimit(limit), m_nSlots(slotCount ? slotCount : 1) {}
  CDecodeBudget(const CDecodeBudget&) = delete;
  CDecodeBudget& operator=(const CDecodeBudget&) = delete;

  // Waits until bytes fit (and a slot is free, when it takes one); false at
  // once when they exceed the whole budget.
  bool Acquire(std::size_t bytes, bool slot = true);
  // More bytes for a decode already in flight, only if they fit now: a
  // decode that waited while holding its share could wait for ever on
  // others that wait the same way.
  bool TryGrow(std::size_t bytes);
  void Release(std::size_t bytes, bool slot = true);
  // For tests and tools; waiting decodes are woken to look again.
  void SetLimit(std::size_t limit);
  std::size_t Limit() const;
  std::size_t InUse() const;
  // How many times a decode has begun to wait: a test sees from it that a
  // waiter looked and found no room.
  std::size_t Waits() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_freed;
  std::size_t m_nLimit;
  std::size_t m_nSlots;
  std::size_t m_nInUse = 0;
  std::size_t m_nInFlight = 0;
  std::size_t m_nWaits = 0;
};

// A share of a budget held for one scope.
class CBudgetShare {
 public:
  CBudgetShare(CDecodeBudget& budget, std::size_t bytes)
      : m_budget(budget), m_nBytes(bytes), m_bHeld(budget.Acquire(bytes)) {}
  ~CBudgetShare() { Return(); }
  CBudgetShare(const CBudgetShare&) = delete;
  CBudgetShare& operator=(const CBudgetShare&) = delete;

  bool Held() const { return m_bHeld; }
  // The whole budget's, which no share can outgrow.
  std::size_t Limit() const { return m_budget.Limit(); }
  std::size_t Bytes() const { return m_bHeld ? m_nBytes : 0; }
  // The share made at least bytes, if that fits now beside the others.
  bool TryGrowTo(std::size_t bytes) {
    if (!m_bHeld) return false;
    if (bytes <= m_nBytes) return true;
    if (!m_budget.TryGrow(bytes - m_nBytes)) return false;
    m_nBytes = bytes;
    return true;
  }
  void Return() {
    if (m_bHeld) m_budget.Release(m_nBytes);
    m_bHeld = false;
  }

 private:
  CDecodeBudget& m_budget;
  std::size_t m_nBytes;
  bool m_bHeld;
};

}  // namespace velto
