#include "platform/sys/CriticalSection.h"

namespace plat::sys {

CriticalSection::CriticalSection() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive mutexes also refuse an unlock by a thread that does not hold them.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex_, &attr);
  pthread_mutexattr_destroy(&attr);
}

CriticalSection::~CriticalSection() { pthread_mutex_destroy(&mutex_); }

void CriticalSection::lock() { pthread_mutex_lock(&mutex_); }

bool CriticalSection::try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

bool CriticalSection::unlock() { return pthread_mutex_unlock(&mutex_) == 0; }

}  // namespace plat::sys
