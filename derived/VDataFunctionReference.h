#pragma once
// One reference of a data function to another data node (the reference node of an Euler
// angle, the second node of a difference, a joint, a force plate, a segment of a centre of
// mass). The kinds that hold references are observation nodes too; each reference makes its
// function observe the node while it is bound, so that the node's end or replacement reaches
// the function and no pointer is left dangling:
// - code 0 (destroyed) from the node unbinds it;
// - code 44 (replaced) from the node with a pointer hint binds the replacement the hint names
//   in its place, when that is of the class the reference expects (else it stays empty);
// - every other code is left to the function.
//
// Record: "T" and the node's reference path ("$..."), or "F" alone when nothing is bound. A
// path read is resolved through the application's data look-up and kept only when the object
// found has the expected class; otherwise the reference stays empty, without a message. A path
// that names nothing yet (a live node, in a report opened before the stream that makes it is
// connected) is awaited: the reference stays empty, its record writes the path back as it was
// read, and TakeAwaited binds the node once the look-up finds it.
//
// User-interface thread only.

#include <cstdint>
#include <string>

class VData;
class VHint;
class VObjectStreamer;
class VObservationNode;
class VTreeNode;

class VDataFunctionReference {
 public:
  // Whether a data object has the class a reference expects.
  using ClassCheck = bool (*)(const VData& data);

  // Any data object will do.
  static bool AnyData(const VData&) { return true; }
  template <typename T>
  static bool IsOfClass(const VData& data) {
    return dynamic_cast<const T*>(&data) != nullptr;
  }

  // The owner is the function that observes the bound node; it outlives the reference.
  explicit VDataFunctionReference(VObservationNode& owner, ClassCheck check = &AnyData);
  ~VDataFunctionReference();
  VDataFunctionReference(const VDataFunctionReference&) = delete;
  VDataFunctionReference& operator=(const VDataFunctionReference&) = delete;

  VData* Get() const { return node_; }
  template <typename T>
  T* GetAs() const {
    return node_ ? dynamic_cast<T*>(node_) : nullptr;
  }
  bool IsBound() const { return node_ != nullptr; }

  // Unbinds first; a node of another class leaves the reference empty. True when bound.
  bool Bind(VData* node);
  // Lets the node, or the awaited path, go.
  void Unbind();
  // Empty, with a path read that named nothing then.
  bool IsAwaited() const { return node_ == nullptr && !awaited_path_.empty(); }
  // Binds the awaited path's node when the look-up finds it now, of the expected class; true
  // when it bound one.
  bool TakeAwaited();

  // Follows codes 0 and 44 sent by the bound node; true when the code concerned it.
  bool OnNotify(int code, VHint* hint);

  void Write(VObjectStreamer& stream) const;
  void Read(VObjectStreamer& stream);

  // Binds the data object named like the other reference's node under the tree node (nothing
  // when the tree is null, the other is empty or no such object is there).
  void BindSameNameUnder(const VDataFunctionReference& other, VTreeNode* tree);

 private:
  VObservationNode& owner_;
  ClassCheck check_;
  VData* node_ = nullptr;
  std::string awaited_path_;
};
