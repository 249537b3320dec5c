#pragma once
// The registry of importers, asked for the first importer whose can-read test accepts a file.
// Made by the first Instance call (the application's start-up among its singletons) and
// destroyed by DeleteInstance at exit. For now it holds no importer; each importer joins it when
// it is built.
//
// User-interface thread only.

#include <cstddef>

class VInterfaceList {
 public:
  static VInterfaceList &Instance();
  static void DeleteInstance();
  static bool Exists();

  VInterfaceList(const VInterfaceList &) = delete;
  VInterfaceList &operator=(const VInterfaceList &) = delete;

  size_t GetCount() const { return 0; }

 private:
  VInterfaceList() = default;
  ~VInterfaceList() = default;
};
