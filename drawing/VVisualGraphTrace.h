#pragma once
// The graph trace of a time series or a single value: the data object drawn through a data
// function (null for the identity) in a colour (0x00BBGGRR). The trace observes the data object
// from its creation on and holds the function's reference it was handed.
//
// User-interface thread only.

#include <cstdint>

#include "datamodel/VData.h"
#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VHint.h"
#include "drawing/VVisual.h"

class VVisualGraphTrace : public VVisual {
 public:
  VVisualGraphTrace(VData* data, VDataFunctionBase* function, uint32_t colour)
      : data_(data), function_(function) {
    SetColour(colour);
    if (data_) Observe(data_);
  }

  VData* GetData() const { return data_; }
  VDataFunctionBase* GetFunction() const { return function_; }

  // The data object going away leaves the trace empty.
  int Update(int code, VHint* hint) override {
    if (code == kCodeDestroyed && data_ && hint && hint->GetSender() == data_) {
      StopObserving(data_);
      data_ = nullptr;
    }
    return VObservationNode::Update(code, hint);
  }

 protected:
  ~VVisualGraphTrace() override {
    if (data_) StopObserving(data_);
    VDataFunctionBase::Release(function_);
  }

 private:
  VData* data_;
  VDataFunctionBase* function_;
};
