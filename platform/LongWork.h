#pragma once
// Work that knows it is about to take long (decoding photos, say) tells
// whoever runs its thread, which may first hand on what else the thread was
// to serve: a server loop's other connections then do not wait behind it.
//
//   CLongWorkNotice notice(&HandOver, &loop);  // the thread's owner, around a step
//   ...
//   AnnounceLongWork();                        // the work, before it starts

namespace velto {

// Calls the notice in force on this thread, at most once; nothing when
// there is none.
void AnnounceLongWork();

// The calling thread's notice for this object's lifetime; the one it
// replaced is in force again afterwards.
class CLongWorkNotice {
 public:
  using Callback = void (*)(void* context);
  CLongWorkNotice(Callback callback, void* context);
  ~CLongWorkNotice();
  CLongWorkNotice(const CLongWorkNotice&) = delete;
  CLongWorkNotice& operator=(const CLongWorkNotice&) = delete;

 private:
  friend void AnnounceLongWork();

  Callback m_callback;
  void* m_context;
  CLongWorkNotice* m_previous;
  bool m_bGiven = false;
};

}  // namespace velto
