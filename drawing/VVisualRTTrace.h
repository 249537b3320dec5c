#pragma once
// The scrolling trace of live data: the data object drawn through a data function as frames
// arrive. Like a graph trace it observes the data object and holds the function's reference it
// was handed.
//
// User-interface thread only.

#include "drawing/VTraceData.h"
#include "drawing/VVisual.h"

class VVisualRTTrace : public VVisual {
 public:
  VVisualRTTrace(VData* data, VDataFunctionBase* function) : source_(*this, data, function) {}

  VData* GetData() const { return source_.GetData(); }
  VDataFunctionBase* GetFunction() const { return source_.GetFunction(); }

  int Update(int code, VHint* hint) override {
    source_.Notify(code, hint);
    return VObservationNode::Update(code, hint);
  }

 protected:
  ~VVisualRTTrace() override = default;

 private:
  VTraceData source_;
};
