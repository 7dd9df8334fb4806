#pragma once
// A mutex that spins a little before it sleeps, for locks held only for a
// few instructions but taken by many threads: a waiter that would sleep and
// be woken costs both sides far more than the hold itself.

#include <pthread.h>

namespace velto {

class CAdaptiveMutex {
 public:
  CAdaptiveMutex() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  ~CAdaptiveMutex() { pthread_mutex_destroy(&m_mutex); }
  CAdaptiveMutex(const CAdaptiveMutex&) = delete;
  CAdaptiveMutex& operator=(const CAdaptiveMutex&) = delete;

  void lock() { pthread_mutex_lock(&m_mutex); }
  bool try_lock() { return pthread_mutex_trylock(&m_mutex) == 0; }
  void unlock() { pthread_mutex_unlock(&m_mutex); }

 private:
  pthread_mutex_t m_mutex;
};

}  // namespace velto
