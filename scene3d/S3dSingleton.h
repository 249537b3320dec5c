#pragma once
// The holder of the objects every 3-D view draws through (the drawing device and the retained
// scene). It is counted: each Instance call holds one reference, each Release drops one, and the
// holder is freed when the last reference goes. The application takes the first reference among
// its singletons at start-up and drops it at exit.
//
// User-interface thread only.

#include <cstdint>

class S3dSingleton {
 public:
  // The holder, made on first use; the caller holds one more reference.
  static S3dSingleton &Instance();
  // Drops one reference; at zero the holder is freed. Nothing when there is no holder.
  static void Release();
  // Whether the holder exists, and how many references it has (0 without one).
  static bool Exists();
  static int32_t GetReferenceCount();

  S3dSingleton(const S3dSingleton &) = delete;
  S3dSingleton &operator=(const S3dSingleton &) = delete;

 private:
  S3dSingleton() = default;
  ~S3dSingleton() = default;

  int32_t references_ = 0;
};
