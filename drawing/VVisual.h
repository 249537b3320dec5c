#pragma once
// A node of a view's retained visual tree, as the data model sees it: visuals are counted (the
// creator holds one reference until it has added the visual to its parent, which takes its own,
// then calls Release), observe the data they show, and are added to a parent visual.
//
// The drawing subsystem builds the rest of the visual tree on this base.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VObservationNode.h"

class VVisualTarget;

class VVisual : public VObservationNode {
 public:
  VVisual(const VVisual&) = delete;
  VVisual& operator=(const VVisual&) = delete;

  // The creator's reference (and every AddRef) is given back here; the visual goes with the
  // last one.
  void AddRef() { ++references_; }
  void Release() {
    if (--references_ <= 0) delete this;
  }
  int32_t GetReferenceCount() const { return references_; }

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  uint32_t GetColour() const { return colour_; }
  void SetColour(uint32_t colour) { colour_ = colour; }
  VVisual* GetParentVisual() const { return parent_; }

  // The parent takes a reference to the child.
  virtual void AddChild(VVisual* child) {
    child->AddRef();
    child->parent_ = this;
    children_.push_back(child);
  }
  // Takes the child out of the list and gives back the list's reference; a child that survives
  // has no parent afterwards. False when it is not a child of this visual.
  virtual bool RemoveChild(VVisual* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
      if (*it != child) continue;
      children_.erase(it);
      child->parent_ = nullptr;
      child->Release();
      return true;
    }
    return false;
  }
  int32_t GetChildCount() const { return static_cast<int32_t>(children_.size()); }
  VVisual* GetChild(int32_t index) const { return children_.at(static_cast<size_t>(index)); }

  // The view showing the tree: the root's target; null when it has none.
  virtual VVisualTarget* GetTarget() const { return parent_ ? parent_->GetTarget() : nullptr; }

 protected:
  VVisual() = default;
  // The children's references are given back.
  ~VVisual() override {
    for (VVisual* child : children_) {
      child->parent_ = nullptr;
      child->Release();
    }
  }

 private:
  int32_t references_ = 1;
  std::string name_;
  uint32_t colour_ = 0;
  VVisual* parent_ = nullptr;
  std::vector<VVisual*> children_;
};
