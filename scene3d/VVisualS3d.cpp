#include "scene3d/VVisualS3d.h"

#include "datamodel/VData.h"
#include "datamodel/VHint.h"

VVisualS3d::VVisualS3d(VData *data, uint32_t flags) : flags_(flags) { Watch(data_, data); }

VVisualS3d::~VVisualS3d() {
  Watch(data_, nullptr);
  Watch(second_, nullptr);
}

void VVisualS3d::Watch(VData *&slot, VData *data) {
  if (slot)
    StopObserving(slot);
  slot = data;
  if (slot)
    Observe(slot);
}

bool VVisualS3d::RemoveChild(VVisual *child) {
  if (!dynamic_cast<VVisualS3d *>(child))
    return false;
  return VVisual::RemoveChild(child);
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
  if (style == 2)
    draw_mode_ = 0;
}
