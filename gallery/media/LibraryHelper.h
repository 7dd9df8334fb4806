#pragma once
// libvips starts threads of its own the first time a save needs them and
// lends them to every later caller, and a new thread takes the priority of
// the thread that starts it. A thread at idle priority must never be the
// one that starts them: every listing after it would save on threads that
// run only when nothing else wants the processor. Such a thread hands its
// library saves to a helper, a thread at normal priority it owns.
//
//   CLibraryHelper helper;             // made before the thread lowers itself
//   helper.Run([&] { vips_jpegsave(...); });  // on the helper, the caller waiting

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velto {

class CLibraryHelper {
 public:
  CLibraryHelper();
  ~CLibraryHelper();
  CLibraryHelper(const CLibraryHelper&) = delete;
  CLibraryHelper& operator=(const CLibraryHelper&) = delete;

  // False when no helper thread could be started; then calls run in place.
  bool Started() const { return m_thread.joinable(); }
  // Runs call on the helper and waits for it to end.
  void Run(const std::function<void()>& call);

 private:
  void Serve();

  std::mutex m_mutex;
  std::condition_variable m_changed;
  const std::function<void()>* m_pCall = nullptr;
  bool m_bDone = false;
  bool m_bQuit = false;
  std::thread m_thread;
};

// On the helper when there is one, else right here.
void RunLibraryCall(CLibraryHelper* helper, const std::function<void()>& call);

}  // namespace velto
