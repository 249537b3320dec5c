#pragma once
// The list of prototypes, one per storable visual kind, keyed by the kind's three-letter class
// code. While a layout is read, a container reads a child's code and asks the registry for a new
// visual of that kind.
//
// The list has fixed places: 1 to 23 the 2-D kinds of report drawing, 24 to 44 the 3-D kinds.
// The drawing library fills the places of the kinds it builds; the other subsystems add theirs
// with RegisterKind at start-up. The kinds outlive the registry, which Release deletes (after
// every root record read and at exit) and the next Instance builds again.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

class VVisual;

class VVisualRegistry {
 public:
  // Makes a prototype of a kind: a new visual built with the arguments that mean no data.
  using PrototypeMaker = VVisual* (*)();
  static constexpr int32_t kPlaceCount = 44;

  static VVisualRegistry& Instance();
  // Deletes every prototype and the registry.
  static void Release();

  // Puts a kind at its place (1 to 44), replacing what was there; null empties the place.
  // Takes effect when the registry is next built.
  static void RegisterKind(int32_t place, PrototypeMaker maker);
  static PrototypeMaker GetKind(int32_t place);

  VVisualRegistry(const VVisualRegistry&) = delete;
  VVisualRegistry& operator=(const VVisualRegistry&) = delete;

  // A new visual of the first prototype whose class code equals the code exactly; null when
  // none does (or the prototype makes none). The new visual holds the caller's reference.
  VVisual* CreateVisual(const std::string& code) const;
  size_t GetPrototypeCount() const { return prototypes_.size(); }

 private:
  VVisualRegistry();
  ~VVisualRegistry();

  std::vector<VVisual*> prototypes_;
};
