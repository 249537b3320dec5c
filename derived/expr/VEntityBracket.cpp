#include "derived/expr/VEntityBracket.h"

#include "datamodel/VType.h"

VEntityBracket::VEntityBracket() = default;
VEntityBracket::~VEntityBracket() = default;

std::unique_ptr<VEntity> VEntityBracket::CreateNew() const {
  return std::make_unique<VEntityBracket>();
}

VType* VEntityBracket::GetStoredValue() {
  if (!inner_result_) return nullptr;
  if (signed_copy_) return signed_copy_.get();
  // Without a sign the inner result is only read.
  return const_cast<VType*>(inner_result_);
}

VData* VEntityBracket::GetDataNode(bool want_series) const {
  return inner_ ? inner_->GetDataNode(want_series) : nullptr;
}

void VEntityBracket::CollectOwnDataNodes(std::vector<VData*>& nodes) const {
  if (inner_) inner_->CollectDataNodes(nodes);
}

void VEntityBracket::ResetInnerCaches() {
  if (inner_) inner_->ResetCaches();
}

bool VEntityBracket::Parse(std::string& text, VTreeNode* context) {
  if (text.empty()) return false;
  if (text[0] == ')') {
    text.erase(0, 1);
    closing_ = true;
    return true;
  }
  if (text[0] != '(') return false;
  text.erase(0, 1);
  inner_ = ParseOperand(text, context);
  return VEntity::Parse(text, context);
}

const VType* VEntityBracket::Evaluate(int32_t frame, int32_t refresh) {
  if (inner_) {
    inner_result_ = inner_->GetValue(frame, refresh);
    if (IsNegated() && inner_result_) {
      // The sign works on a copy: negating the inner result in place would change the inner
      // chain's cached value, and a second evaluation at the same frame would undo the sign.
      if (signed_copy_ && signed_copy_->GetTypeName() == inner_result_->GetTypeName()) {
        signed_copy_->CopyValue(*inner_result_);
      } else {
        signed_copy_ = inner_result_->Clone();
      }
    } else {
      signed_copy_.reset();
    }
  }
  return VEntity::Evaluate(frame, refresh);
}
