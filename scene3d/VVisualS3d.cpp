#include "scene3d/VVisualS3d.h"

#include "datamodel/VData.h"
#include "datamodel/VHint.h"

VVisualS3d::VVisualS3d(VData *data, uint32_t flags) : flags_(flags) { Watch(data_, data); }

VVisualS3d::~VVisualS3d() {
  Watch(data_, nullptr);
  Watch(second_, nullptr);
  for (VVisual *child : children_) {
    child->SetParentVisual(nullptr);
    child->Release();
  }
}

int32_t VVisualS3d::AddChild(VVisual *child) {
  child->AddRef();
  child->SetParentVisual(this);
  children_.push_back(child);
  return 1;
}

VVisual *VVisualS3d::ChildAt(int32_t index) const {
  return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

void VVisualS3d::Watch(VData *&slot, VData *data) {
  if (slot) StopObserving(slot);
  slot = data;
  if (slot) Observe(slot);
}

int32_t VVisualS3d::RemoveChild(VVisual *child) {
  if (!dynamic_cast<VVisualS3d *>(child)) return 0;
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (*it != child) continue;
    children_.erase(it);
    child->SetParentVisual(nullptr);
    child->Release();
    return 1;
  }
  return 0;
}

int VVisualS3d::Update(int code, VHint *hint) {
  if (code == kCodeDestroyed && hint) {
    for (VData **slot : {&data_, &second_}) {
      if (*slot && hint->GetSender() == *slot) {
        StopObserving(*slot);
        *slot = nullptr;
      }
    }
  }
  return VVisual::Update(code, hint);
}

VVisualS3dStick::VVisualS3dStick(VData *marker_a, VData *marker_b, uint32_t flags)
    : VVisualS3d(marker_a, flags) {
  Watch(second_, marker_b);
}

void VVisualS3dStick::SetStyle(int32_t style) {
  style_ = style;
  if (style == 2) draw_mode_ = 0;
}
