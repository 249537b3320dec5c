#pragma once
// The graph trace of a time series or a single value: the data object drawn through a data
// function (null for the identity) in a colour (0x00BBGGRR). The trace observes the data object
// from its creation on and holds the function's reference it was handed.
//
// User-interface thread only.

#include <cstdint>

#include "drawing/VTraceData.h"
#include "drawing/VVisual.h"

class VVisualGraphTrace : public VVisual {
 public:
  VVisualGraphTrace(VData *data, VDataFunctionBase *function, uint32_t colour)
      : source_(*this, data, function) {
    SetColour(colour);
  }
  // A trace without data, as the visual registry makes one before it reads a record.
  VVisualGraphTrace() : source_(*this, nullptr, nullptr) {}

  VVisual *CreateNew() const override { return new VVisualGraphTrace; }
  const std::string &GetClassCode() const override {
    static const std::string code = "GRA";
    return code;
  }

  VData *GetData() const { return source_.GetData(); }
  VDataFunctionBase *GetFunction() const { return source_.GetFunction(); }

  int Update(int code, VHint *hint) override {
    source_.Notify(code, hint);
    return VObservationNode::Update(code, hint);
  }

 protected:
  ~VVisualGraphTrace() override = default;

 private:
  VTraceData source_;
};
