#pragma once
// A model node's link to a data object it is computed from (a model marker's trajectory, a
// joint's source, a segment's defining markers): the owning node depends on the linked object
// for as long as the link holds it, and learns through Update of its replacement (code 44 with
// a pointer hint naming the new object) and of its going (code 46).
//
// User-interface thread only.

#include <functional>

class VData;
class VHint;
class VObservationNode;

class VModelLink {
 public:
  // Which objects the link may take over on a replacement.
  using Acceptor = std::function<bool(VData*)>;

  VModelLink(VObservationNode& owner, Acceptor accepts);
  // Stops depending on what it holds.
  ~VModelLink();
  VModelLink(const VModelLink&) = delete;
  VModelLink& operator=(const VModelLink&) = delete;

  VData* Get() const { return data_; }
  // Stops depending on the object held, holds the new one (null allowed) and depends on it.
  void Set(VData* data);
  // From Update of the owner: a replacement of the object held is followed when the link accepts
  // the new object; the object's going clears the link (the going object unlinks itself). True
  // when the code concerned this link.
  bool HandleUpdate(int code, VHint* hint);

 private:
  VObservationNode& owner_;
  Acceptor accepts_;
  VData* data_ = nullptr;
  // The object as the observation code knows it, kept so that a notice from an object that is
  // already going is recognised without converting its pointer.
  VObservationNode* node_ = nullptr;
};
