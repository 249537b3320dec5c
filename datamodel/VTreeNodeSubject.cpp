/*
 * Creates, copies, writes and reads a folder whose own record is just a version byte in front of
 * the plain folder record.
 */
#include "datamodel/VTreeNodeSubject.h"

#include "datamodel/VElementType.h"
#include "foundation/VObjectStreamer.h"

VTreeNodeSubject::VTreeNodeSubject() : VTreeNode(element_type::kSubjectData) {}

VRef<VDataBarElement> VTreeNodeSubject::CreateInstance() const {
  return MakeRef<VTreeNodeSubject>();
}

// The copy constructor has no parameter for this choice, so the flag is set around the copy and
// put back to true afterwards.
VRef<VTreeNode> VTreeNodeSubject::Duplicate(bool with_contents) {
  SetCopyContents(with_contents);
  VRef<VTreeNode> copy(new VTreeNodeSubject(*this));
  SetCopyContents(true);
  return copy;
}

void VTreeNodeSubject::Write(VObjectStreamer& stream) {
  stream.WriteByte(kSubjectRecordVersion);
  VTreeNode::Write(stream);
}

void VTreeNodeSubject::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kSubjectRecordVersion) stream.FailUnknownVersion(version);
  VTreeNode::Read(stream);
}
