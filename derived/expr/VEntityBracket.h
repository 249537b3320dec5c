#pragma once
// The bracket operand: "(" an inner chain. The inner chain ends at the closing bracket, which is
// an operand of its own (without a value) that stops parsing there; the enclosing bracket then
// goes on with the text after it. A missing ")" is no error: the inner chain runs to the end.

#include <memory>

#include "derived/expr/VEntity.h"

class VEntityBracket : public VEntity {
 public:
  VEntityBracket();
  ~VEntityBracket() override;

  std::unique_ptr<VEntity> CreateNew() const override;
  // The inner chain's result as it stands; null for a closing bracket. A negated bracket
  // answers a negated copy, leaving the inner chain's values (and its cache) as they are.
  VType* GetStoredValue() override;
  VData* GetDataNode(bool want_series) const override;
  bool Parse(std::string& text, VTreeNode* context) override;
  const VType* Evaluate(int32_t frame, int32_t refresh) override;
  void CollectOwnDataNodes(std::vector<VData*>& nodes) const override;
  void ResetInnerCaches() override;

  bool IsClosing() const { return closing_; }
  VEntity* GetInner() const { return inner_.get(); }

 private:
  std::unique_ptr<VEntity> inner_;
  const VType* inner_result_ = nullptr;
  // The copy of the inner result that a sign in front of the bracket changes.
  std::unique_ptr<VType> signed_copy_;
  bool closing_ = false;
};
