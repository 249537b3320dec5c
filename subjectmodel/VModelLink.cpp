/*
 * Holds one object under two pointer types and keeps the owner's dependency in step with it
 * through Set, which HandleUpdate also uses to follow an accepted replacement.
 */
#include "subjectmodel/VModelLink.h"

#include <utility>

#include "datamodel/VData.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintPointer.h"

namespace {

constexpr int kCodeReplaced = 44;

}  // namespace

VModelLink::VModelLink(VObservationNode& owner, Acceptor accepts)
    : owner_(owner), accepts_(std::move(accepts)) {}

VModelLink::~VModelLink() { Set(nullptr); }

void VModelLink::Set(VData* data) {
  // The old object is released first; in the reverse order, setting the same object again could
  // end without a dependency.
  if (node_) owner_.StopDependingOn(node_);
  data_ = data;
  node_ = data;
  if (node_) owner_.DependOn(node_);
}

bool VModelLink::HandleUpdate(int code, VHint* hint) {
  if (!node_ || !hint || hint->GetSender() != node_) return false;
  if (code == VObservationNode::kCodeSourceGone) {
    // Cleared here and not through Set, which would call StopDependingOn for the going object.
    data_ = nullptr;
    node_ = nullptr;
    return true;
  }
  if (code != kCodeReplaced) return false;
  const auto* pointer = dynamic_cast<const VHintPointer*>(hint);
  if (!pointer || !pointer->GetPointer()) return false;
  auto* replacement = static_cast<VData*>(pointer->GetPointer());
  // An empty acceptor lets any other object through.
  if (replacement == data_ || (accepts_ && !accepts_(replacement))) return false;
  Set(replacement);
  return true;
}
