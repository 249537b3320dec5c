#pragma once
// What graph traces and live traces share: a visual that draws one data object through a data
// function (VTraceData), observes the object and forwards every notification to it.
//
// User-interface thread only.

#include "drawing/VTraceData.h"
#include "drawing/VVisual.h"

class VVisualTrace : public VVisual {
 public:
  VData *GetData() const { return source_.GetData(); }
  VDataFunctionBase *GetFunction() const { return source_.GetFunction(); }

  int Update(int code, VHint *hint) override {
    source_.Notify(code, hint);
    return VObservationNode::Update(code, hint);
  }

 protected:
  VVisualTrace(VData *data, VDataFunctionBase *function) : source_(*this, data, function) {}
  ~VVisualTrace() override = default;

 private:
  VTraceData source_;
};
