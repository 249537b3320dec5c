#pragma once
// The graph trace of a time series or a single value: the data object drawn through a data
// function (null for the identity) in a colour (0x00BBGGRR). The trace observes the data object
// from its creation on and holds the function's reference it was handed.
//
// User-interface thread only.

#include <cstdint>

#include "drawing/VVisualTrace.h"

class VVisualGraphTrace : public VVisualTrace {
 public:
  VVisualGraphTrace(VData *data, VDataFunctionBase *function, uint32_t colour)
      : VVisualTrace(data, function) {
    SetColour(colour);
  }
  // A trace without data, as the visual registry makes one before it reads a record.
  VVisualGraphTrace() : VVisualTrace(nullptr, nullptr) {}

  VVisual *CreateNew() const override { return new VVisualGraphTrace; }
  const std::string &GetClassCode() const override {
    static const std::string code = "GRA";
    return code;
  }

 protected:
  ~VVisualGraphTrace() override = default;
};
