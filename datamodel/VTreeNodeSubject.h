#pragma once
// The Subject Data folder of a trial (element type 13), as the trial importers make it. It is a
// plain folder; its class lets code tell subject folders apart from the other folders.
//
// Record (version 1): version byte, the folder record (VTreeNode). Only version 1 is read.
//
// User-interface thread only.

#include <cstdint>

#include "datamodel/VTreeNode.h"

class VTreeNodeSubject : public VTreeNode {
 public:
  static constexpr uint8_t kSubjectRecordVersion = 1;

  // An empty Subject Data folder.
  VTreeNodeSubject();

  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;
  std::string GetClassName() const override { return "VTreeNodeSubject"; }
  VRef<VDataBarElement> CreateInstance() const override;
  VRef<VTreeNode> Duplicate(bool with_contents) override;

 protected:
  VTreeNodeSubject(const VTreeNodeSubject& source) = default;
  ~VTreeNodeSubject() override = default;
};
