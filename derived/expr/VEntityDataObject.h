#pragma once
// The data-object operand: the name of a data object of the context folder or its sub-folders
// (display names, ignoring case). The name runs up to the first of ( ) * / - + and may hold
// blanks. At each frame the operand copies the object's value there, so that the object's own
// value holder is free for its next request; the object is not owned.

#include <memory>

#include "derived/expr/VEntity.h"

class VEntityDataObject : public VEntity {
 public:
  VEntityDataObject();
  ~VEntityDataObject() override;

  std::unique_ptr<VEntity> CreateNew() const override;
  VType* GetStoredValue() override;
  VData* GetDataNode(bool want_series) const override;
  bool Parse(std::string& text, VTreeNode* context) override;
  const VType* Evaluate(int32_t frame, int32_t refresh) override;
  void CollectOwnDataNodes(std::vector<VData*>& nodes) const override;

  VData* GetData() const { return data_; }

 private:
  VData* data_ = nullptr;
  std::unique_ptr<VType> copy_;
};
