#pragma once
// A lock within the process, cheaper than a Mutex: recursive for its owner, with a non-blocking
// try_lock. It does not take part in waits on several objects, and a thread that ends while
// holding it leaves it held (nothing reports an abandoned critical section).

#include <pthread.h>

namespace plat::sys {

class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void lock();
  // Enters when free (or already held by this thread); false when another thread holds it.
  bool try_lock();
  // False when the calling thread does not hold it.
  bool unlock();

 private:
  pthread_mutex_t mutex_;
};

}  // namespace plat::sys
