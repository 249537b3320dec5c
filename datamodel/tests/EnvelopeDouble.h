#pragma once
// A stand-in for the derived-data envelope: the services hand out a function that doubles every
// sample, and the function counts how many of it are alive, so tests see that whoever attached
// it also let it go.

#include "datamodel/VData.h"
#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDouble.h"

namespace envelopetest {

class Doubler : public VDataFunctionBase {
 public:
  Doubler() { ++live; }
  ~Doubler() override { --live; }
  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override {
    const VType& sample = deviation ? data.GetDeviationAt(frame) : data.GetValueAt(frame);
    result_ = VDouble(sample.AsDouble() * 2, sample.GetUnit());
    return &result_;
  }
  static inline int live = 0;

 private:
  VDouble result_;
};

class EnvelopeServices : public VDataModelServices {
 public:
  VDataFunctionBase* CreateEnvelopeFunction() override { return new Doubler; }
};

}  // namespace envelopetest
