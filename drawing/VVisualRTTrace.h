#pragma once
// The scrolling trace of live data: the data object drawn through a data function as frames
// arrive. Like a graph trace it observes the data object and holds the function's reference it
// was handed.
//
// User-interface thread only.

#include "datamodel/VData.h"
#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VHint.h"
#include "drawing/VVisual.h"

class VVisualRTTrace : public VVisual {
 public:
  VVisualRTTrace(VData* data, VDataFunctionBase* function) : data_(data), function_(function) {
    if (data_) Observe(data_);
  }

  VData* GetData() const { return data_; }
  VDataFunctionBase* GetFunction() const { return function_; }

  int Update(int code, VHint* hint) override {
    if (code == kCodeDestroyed && data_ && hint && hint->GetSender() == data_) {
      StopObserving(data_);
      data_ = nullptr;
    }
    return VObservationNode::Update(code, hint);
  }

 protected:
  ~VVisualRTTrace() override {
    if (data_) StopObserving(data_);
    VDataFunctionBase::Release(function_);
  }

 private:
  VData* data_;
  VDataFunctionBase* function_;
};
