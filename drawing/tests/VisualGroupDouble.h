#pragma once
// A parent visual that only holds its children: for tests of code that adds visuals to a
// container (the data model's create-visual operations) without linking the drawing library.

#include <cstdint>
#include <vector>

#include "datamodel/VVisual.h"

class VisualGroupDouble : public VVisual {
 public:
  int32_t AddChild(VVisual* child) override {
    child->AddRef();
    child->SetParentVisual(this);
    children_.push_back(child);
    return 1;
  }
  int32_t RemoveChild(VVisual* child) override {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
      if (*it != child) continue;
      children_.erase(it);
      child->SetParentVisual(nullptr);
      child->Release();
      return 1;
    }
    return 0;
  }
  int32_t GetChildCount() const override { return static_cast<int32_t>(children_.size()); }
  VVisual* ChildAt(int32_t index) const override {
    return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)] : nullptr;
  }

 protected:
  ~VisualGroupDouble() override {
    for (VVisual* child : children_) {
      child->SetParentVisual(nullptr);
      child->Release();
    }
  }

 private:
  std::vector<VVisual*> children_;
};
