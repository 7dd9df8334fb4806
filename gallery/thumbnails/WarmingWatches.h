#pragma once
// The warmer's watches on the folders it knows, and the folders that
// changed since they were last looked at, each looked at again once its
// changes have settled: a copy of many photos is one look, not one a photo.
//
//   CWarmingWatches watches(true, 250ms);
//   watches.Open();
//   watches.Add(folder);                 // before the folder is read
//   if (watches.Read()) ... everything again: changes were dropped
//   while (auto folder = watches.NextSettled(now)) Rescan(*folder);

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/FolderWatch.h"

namespace velto {

class CWarmingWatches {
 public:
  using Clock = std::chrono::steady_clock;

  // Without watching, no folder is ever reported changed.
  CWarmingWatches(bool watching, std::chrono::milliseconds settle) : m_bWatching(watching), m_settle(settle) {}

  // On the thread that reads the changes; Close ends the watches.
  void Open();
  void Close();

  // Each folder has its watch.
  bool Complete() const { return m_watch && !m_bDegraded; }
  // From the start again: no changes, and every folder to be added anew.
  void StartOver();
  void Add(const std::string& folder);
  void Remove(const std::string& folder);
  // What is there to read, for poll; -1 without watching.
  int Fd() const { return m_watch ? m_watch->Fd() : -1; }
  // The changes come, each folder told at once; true when the system
  // dropped some.
  bool Read(const std::function<void(const std::string& folder)>& told = {});
  // A changed folder whose changes have settled, taken out of the list.
  std::optional<std::string> NextSettled(Clock::time_point now);
  bool NothingChanged() const { return m_changed.empty(); }
  // The earlier of due and when the next changed folder settles.
  Clock::time_point Due(Clock::time_point due) const;

 private:
  bool m_bWatching;
  std::chrono::milliseconds m_settle;
  std::optional<CFolderWatch> m_watch;
  bool m_bDegraded = false;  // some folder has no watch
  std::map<std::string, Clock::time_point> m_changed;
};

}  // namespace velto
