#pragma once
// The vector operand: "{" a "," b "," c "}", three component chains whose numbers become the
// coordinates in base units (metres); the vector is shown in "mm". A component without a value
// gives the coordinate NaN; a missing component gives the vector no value.

#include <array>
#include <memory>

#include "datamodel/VVector.h"
#include "derived/expr/VEntity.h"

class VEntityVector : public VEntity {
 public:
  VEntityVector();
  ~VEntityVector() override;

  std::unique_ptr<VEntity> CreateNew() const override;
  VType* GetStoredValue() override { return &result_; }
  VData* GetDataNode(bool want_series) const override;
  bool Parse(std::string& text, VTreeNode* context) override;
  const VType* Evaluate(int32_t frame, int32_t refresh) override;
  void CollectOwnDataNodes(std::vector<VData*>& nodes) const override;
  void ResetInnerCaches() override;

  VEntity* GetComponent(int index) const { return components_[index].get(); }

 private:
  VVector result_;
  std::array<std::unique_ptr<VEntity>, 3> components_;
};
