#pragma once
// A hint with the report frame that became active (code 19) or is closing (code 20).

#include "datamodel/VHint.h"

class VPanedWndFrame;

class VHintWindow : public VHint {
 public:
  VHintWindow(VPanedWndFrame* window, VObservationNode* sender) : VHint(sender), window_(window) {}

  VPanedWndFrame* GetWindow() const { return window_; }

 private:
  VPanedWndFrame* window_;
};
