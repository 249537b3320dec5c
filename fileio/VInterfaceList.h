#pragma once
// The registry of importers: one prototype of each kind, in the order that decides which
// importer wins when several accept a file: C3D, external data, GCD, mesh, MKR, movie, AVI,
// all trial movies, rich text, multimedia, then the plain file importer. Prototypes never
// import; they are only cloned.
//
// Made by the first Instance call (the application's start-up among its singletons) and
// destroyed by DeleteInstance at exit. While it exists, a folder read from a report stream makes
// its kept importer through it (VInterface::CreateFromTag).
//
// User-interface thread only; the cursor is one per registry and not locked.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class VInterface;
class VInterfaceFile;

class VInterfaceList {
 public:
  static VInterfaceList& Instance();
  static void DeleteInstance();
  static bool Exists();

  VInterfaceList(const VInterfaceList&) = delete;
  VInterfaceList& operator=(const VInterfaceList&) = delete;

  size_t GetCount() const { return prototypes_.size(); }

  // Iteration: ResetCursor puts the cursor on the first prototype; NextInterface answers the
  // prototype there and advances (null at the end); NextFileInterface skips prototypes that are
  // no file importers.
  void ResetCursor() { cursor_ = 0; }
  VInterface* NextInterface();
  VInterfaceFile* NextFileInterface();

  // A clone of the first prototype whose type tag equals the tag (case-sensitive); null when
  // none does.
  std::unique_ptr<VInterface> CreateInterface(const std::string& tag) const;

  // Appends a prototype (owned) after the others.
  void AddPrototype(std::unique_ptr<VInterface> prototype);

 private:
  VInterfaceList();
  ~VInterfaceList();

  std::vector<std::unique_ptr<VInterface>> prototypes_;
  size_t cursor_ = 0;
};
