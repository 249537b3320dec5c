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
  VVisualRTTrace(VData *data, VDataFunctionBase *function) : source_(*this, data, function) {}
  // A trace without data, as the visual registry makes one before it reads a record.
  VVisualRTTrace() : source_(*this, nullptr, nullptr) {}

  VVisual *CreateNew() const override { return new VVisualRTTrace; }
  const std::string &GetClassCode() const override {
    static const std::string code = "VRT";
    return code;
  }

  VData *GetData() const { return source_.GetData(); }
  VDataFunctionBase *GetFunction() const { return source_.GetFunction(); }

  int Update(int code, VHint *hint) override {
    source_.Notify(code, hint);
    return VObservationNode::Update(code, hint);
  }

 protected:
  ~VVisualRTTrace() override = default;

 private:
  VTraceData source_;
};
