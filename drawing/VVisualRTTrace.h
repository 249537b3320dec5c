#pragma once
// The scrolling trace of live data: the data object drawn through a data function as frames
// arrive. Like a graph trace it observes the data object and holds the function's reference it
// was handed.
//
// User-interface thread only.

#include "drawing/VVisualTrace.h"

class VVisualRTTrace : public VVisualTrace {
 public:
  VVisualRTTrace(VData *data, VDataFunctionBase *function) : VVisualTrace(data, function) {}
  // A trace without data, as the visual registry makes one before it reads a record.
  VVisualRTTrace() : VVisualTrace(nullptr, nullptr) {}

  VVisual *CreateNew() const override { return new VVisualRTTrace; }
  const std::string &GetClassCode() const override {
    static const std::string code = "VRT";
    return code;
  }

 protected:
  ~VVisualRTTrace() override = default;
};
