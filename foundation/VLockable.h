#pragma once
// Anything that can be locked and unlocked: the mutexes, semaphores and critical sections that
// guard state shared between the user-interface thread and the workers.

class VLockable {
 public:
  virtual ~VLockable() = default;

  // Blocks until the lock is held; true when it was taken cleanly.
  virtual bool Lock() = 0;
  virtual bool Unlock() = 0;

 protected:
  VLockable() = default;
  VLockable(const VLockable&) = default;
  VLockable& operator=(const VLockable&) = default;
};

// Holds a lock for one scope.
class VLockScope {
 public:
  explicit VLockScope(VLockable& lock) : lock_(lock) { lock_.Lock(); }
  ~VLockScope() { lock_.Unlock(); }
  VLockScope(const VLockScope&) = delete;
  VLockScope& operator=(const VLockScope&) = delete;

 private:
  VLockable& lock_;
};
