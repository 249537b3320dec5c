/*
 * Turns a name in the expression text into a pointer to a data object and serves that object's
 * values as an operand. Parse must have succeeded before Evaluate runs, since Evaluate follows
 * data_ without a check. Evaluate refreshes copy_, and GetStoredValue hands out that copy or the
 * shared no-value.
 */
#include "derived/expr/VEntityDataObject.h"

#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VType.h"
#include "derived/expr/ExpressionText.h"

VEntityDataObject::VEntityDataObject() = default;
VEntityDataObject::~VEntityDataObject() = default;

std::unique_ptr<VEntity> VEntityDataObject::CreateNew() const {
  return std::make_unique<VEntityDataObject>();
}

VType* VEntityDataObject::GetStoredValue() {
  if (HoldsValue(copy_.get())) return copy_.get();
  return SharedNoValue();
}

VData* VEntityDataObject::GetDataNode(bool want_series) const {
  if (data_ && (!want_series || dynamic_cast<VDataTimeSeries*>(data_))) return data_;
  return VEntity::GetDataNode(want_series);
}

void VEntityDataObject::CollectOwnDataNodes(std::vector<VData*>& nodes) const {
  if (data_) nodes.push_back(data_);
}

bool VEntityDataObject::Parse(std::string& text, VTreeNode* context) {
  if (!context) return false;
  // For "LKNE * 2" b is 5: the name is "LKNE" after trimming and "* 2" stays in the text. With no
  // operator, or one at position 0, the whole text is tried as the name.
  const int b = expr_text::FindAnyOf(text, "()*/-+");
  std::string name = b >= 1 ? expr_text::Before(text, b) : text;
  expr_text::TrimRight(name);
  VData* found = context->FindData(name, false, true);
  // The text is still unchanged when the lookup fails.
  if (!found) return false;
  text = b >= 1 ? expr_text::From(text, b) : std::string();
  data_ = found;
  return VEntity::Parse(text, context);
}

const VType* VEntityDataObject::Evaluate(int32_t frame, int32_t refresh) {
  // Cleared first so that a frame without a value does not show the previous frame's.
  if (copy_) copy_->SetStatus(VType::kStatusUnset);
  const VType& value = data_->GetValueAt(frame);
  if (value.IsSet()) {
    if (!copy_) copy_ = value.Clone();
    const bool same_kind = (value.IsMatrix() && copy_->IsMatrix()) ||
                           (value.IsVector() && copy_->IsVector()) ||
                           (value.IsDouble() && copy_->IsDouble());
    if (same_kind && copy_->GetTypeName() == value.GetTypeName()) {
      copy_->CopyValue(value);
    } else if (same_kind) {
      // A point with a name and a plain vector are of one kind but copy only their own class.
      copy_ = value.Clone();
    } else {
      copy_->SetStatus(VType::kStatusUnset);
    }
  }
  return VEntity::Evaluate(frame, refresh);
}
