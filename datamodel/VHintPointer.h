#pragma once
// A hint with a pointer: the node that takes the sender's place (codes 44 and 47), or whatever
// the sender of 45 or 48 hands along. The pointer is not owned. A data object that takes another's
// place is passed as its VData pointer, which is what receivers cast it back to.

#include "datamodel/VHint.h"

class VHintPointer : public VHint {
 public:
  VHintPointer(VObservationNode* sender, void* pointer) : VHint(sender), pointer_(pointer) {}

  void* GetPointer() const { return pointer_; }

 private:
  void* pointer_;
};
