/*
 * Keeps a node pointer and the owner's observation of that node in step: Bind starts both, Unbind
 * ends both, and records, replacements and later look-ups go through Bind and its class check. A
 * bound node and an awaited path exclude each other, because Bind clears the path through Unbind
 * before it sets a node.
 */
#include "derived/VDataFunctionReference.h"

#include "datamodel/VData.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VObservationNode.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamer.h"

namespace {
constexpr int kCodeReplaced = 44;
}

VDataFunctionReference::VDataFunctionReference(VObservationNode& owner, ClassCheck check)
    : owner_(owner), check_(check ? check : &AnyData) {}

VDataFunctionReference::~VDataFunctionReference() { Unbind(); }

bool VDataFunctionReference::Bind(VData* node) {
  Unbind();
  if (!node || !check_(*node)) return false;
  owner_.Observe(node);
  node_ = node;
  return true;
}

void VDataFunctionReference::Unbind() {
  awaited_path_.clear();
  if (!node_) return;
  owner_.StopObserving(node_);
  node_ = nullptr;
}

bool VDataFunctionReference::TakeAwaited() {
  if (!IsAwaited()) return false;
  auto* found = dynamic_cast<VData*>(VDataModelServices::Get().FindApplicationData(awaited_path_));
  // Checked before Bind, which unbinds first: a failed check must return here so that the awaited
  // path survives for the next attempt.
  if (!found || !check_(*found)) return false;
  return Bind(found);
}

bool VDataFunctionReference::OnNotify(int code, VHint* hint) {
  if (!node_ || !hint || hint->GetSender() != static_cast<VObservationNode*>(node_)) return false;
  if (code == VObservationNode::kCodeDestroyed) {
    Unbind();
    return true;
  }
  if (code != kCodeReplaced) return false;
  const auto* pointer = dynamic_cast<const VHintPointer*>(hint);
  if (!pointer) return false;
  // The tree names the replacing data object by its own pointer.
  auto* replacement = static_cast<VData*>(pointer->GetPointer());
  if (replacement == node_) return true;
  // The old node is let go even when the replacement fails the class check, so the code counts as
  // handled either way.
  Bind(replacement);
  return true;
}

void VDataFunctionReference::Write(VObjectStreamer& stream) const {
  if (!node_ && awaited_path_.empty()) {
    stream.WriteBool(0);
    return;
  }
  stream.WriteBool(1);
  // A bound node writes its present path, which may differ from the one read.
  stream.WriteString(node_ ? node_->GetPath(true, stream.GetPathStyle()) : awaited_path_);
}

void VDataFunctionReference::Read(VObjectStreamer& stream) {
  Unbind();
  int32_t present = 0;
  stream.ReadBool(present);
  if (!present) return;
  std::string path;
  stream.ReadString(path);
  VDataBarElement* found = VDataModelServices::Get().FindApplicationData(path);
  Bind(dynamic_cast<VData*>(found));
  // Nothing of the name yet: the node may still come (a live node the stream makes later).
  if (found == nullptr) awaited_path_ = path;
}

void VDataFunctionReference::BindSameNameUnder(const VDataFunctionReference& other,
                                               VTreeNode* tree) {
  Unbind();
  if (!tree || !other.node_) return;
  // A search without a result passes null, which Bind turns into an empty reference.
  Bind(tree->FindData(other.node_->GetDisplayName(), false, true));
}
