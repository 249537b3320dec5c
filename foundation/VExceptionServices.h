#pragma once
// What exceptions ask of the preferences and the application when they report themselves: the
// preference "Notify File Not Found" (on by default) and whether the program runs as the viewer,
// which always shows the box. The preferences install their own services at start-up.

#include <cstdint>

class VExceptionServices {
 public:
  virtual ~VExceptionServices() = default;
  // The integer preference "Notify File Not Found"; 1 until the preferences answer.
  virtual int32_t GetNotifyFileNotFound() const;
  // True in the viewer.
  virtual bool IsViewer() const;

  static VExceptionServices& Get();
  // Installs services (not owned); null restores the defaults.
  static void Install(VExceptionServices* services);
};

// Installs services for a scope and restores the previous ones after it.
class ScopedExceptionServices {
 public:
  explicit ScopedExceptionServices(VExceptionServices& services)
      : previous_(&VExceptionServices::Get()) {
    VExceptionServices::Install(&services);
  }
  ~ScopedExceptionServices() { VExceptionServices::Install(previous_); }
  ScopedExceptionServices(const ScopedExceptionServices&) = delete;
  ScopedExceptionServices& operator=(const ScopedExceptionServices&) = delete;

 private:
  VExceptionServices* previous_;
};
