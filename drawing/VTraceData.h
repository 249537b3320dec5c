#pragma once
// What a trace draws: a data object seen through a data function (null for the identity). The
// trace observes the data object while it lives and holds the function's reference it was
// handed; the data object going away leaves the trace empty.
//
// User-interface thread only.

#include "datamodel/VData.h"
#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VHint.h"
#include "datamodel/VObservationNode.h"

class VTraceData {
 public:
  VTraceData(VObservationNode& trace, VData* data, VDataFunctionBase* function)
      : trace_(trace), data_(data), function_(function) {
    if (data_) trace_.Observe(data_);
  }
  ~VTraceData() {
    if (data_) trace_.StopObserving(data_);
    VDataFunctionBase::Release(function_);
  }
  VTraceData(const VTraceData&) = delete;
  VTraceData& operator=(const VTraceData&) = delete;

  VData* GetData() const { return data_; }
  VDataFunctionBase* GetFunction() const { return function_; }

  // Observes another data object (null for none) in place of the current one.
  void SetData(VData* data) {
    if (data == data_) return;
    if (data_) trace_.StopObserving(data_);
    data_ = data;
    if (data_) trace_.Observe(data_);
  }
  // Takes over the reference to another function and gives the current one back.
  void SetFunction(VDataFunctionBase* function) {
    if (function == function_) return;
    VDataFunctionBase::Release(function_);
    function_ = function;
  }

  // Called from the trace's Update with every code it receives.
  void Notify(int code, VHint* hint) {
    if (code == VObservationNode::kCodeDestroyed && data_ && hint && hint->GetSender() == data_) {
      trace_.StopObserving(data_);
      data_ = nullptr;
    }
  }

 private:
  VObservationNode& trace_;
  VData* data_;
  VDataFunctionBase* function_;
};
