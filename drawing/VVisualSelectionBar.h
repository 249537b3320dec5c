#pragma once
// An area with a hidden flag. It answers the class code of a plain area ("ARE"), and the visual
// registry makes one for that code: an area stored inside a container is read back as a
// selection bar. Its record is the area record.
//
// User-interface thread only.

#include <cstdint>

#include "drawing/VVisualArea.h"

class VVisualSelectionBar : public VVisualArea {
 public:
  VVisualSelectionBar() = default;

  VVisual* CreateNew() const override { return new VVisualSelectionBar; }
  int32_t IsHidden() const { return hidden_; }
  void SetHidden(int32_t flag) { hidden_ = flag; }

 protected:
  ~VVisualSelectionBar() override = default;

 private:
  int32_t hidden_ = 0;
};
