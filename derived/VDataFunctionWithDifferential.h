#pragma once
// Code "DD": fits a generalised cross-validatory smoothing spline to the whole input and
// tabulates its value and its derivatives up to the highest one, one table per derivative, for
// the frames of the input's time range. The muscle velocity and force kinds build on it; as a
// kind of its own it evaluates to no value and serves its tables through GetDerivative.
//
// The tables are computed once, by the first Precompute after construction, FreeCache or
// InvalidateCache. Frames outside the first and last frame with a value hold not-a-number;
// frames without a value between them are bridged by the spline. A fit that cannot be made
// (fewer valid frames than the order needs) leaves not-a-number throughout.
//
// Record: version 1, half order (i32), mode (i32), mode value (double), highest derivative
// (i32), the base byte.
//
// User-interface thread only.

#include <vector>

#include "datamodel/VDouble.h"
#include "derived/VDataFunction.h"

class VTypePredicate;

class VDataFunctionWithDifferential : public VDataFunction {
 public:
  static constexpr uint8_t kRecordVersion = 1;
  // More derivatives than any spline has: the tables a damaged record could ask for are bounded.
  static constexpr int32_t kMaxDerivative = 31;

  // half order M (the spline has degree 2M - 1), mode (1 given smoothing parameter, 2
  // generalised cross-validation, 3 mean-squared error with a given variance, 4 given degrees
  // of freedom), the highest derivative tabulated and the mode value.
  VDataFunctionWithDifferential(int32_t half_order = 3, int32_t mode = 2,
                                int32_t highest_derivative = 0, double mode_value = 20.0);
  ~VDataFunctionWithDifferential() override;

  // No value at every frame: this kind serves its tables through GetDerivative.
  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  std::string MakeLabel(const VString* label) const override;
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  void FreeCache() override;
  void InvalidateCache() override;
  // The unit of the derivative read last; null before the first.
  VUnit* GetUnit() const override;
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;

  // Fills the tables unless they are computed (or the input is live data) and returns whether
  // they are. Each value (the deviation when asked for) goes through the converter, when there
  // is one, and is read as a number.
  virtual bool Precompute(VData& data, const VTypePredicate* converter, bool deviation);

  // The n-th derivative at the frame, in the input's unit divided by "s" n times; no value when
  // n exceeds the highest derivative, for live input, before the tables are computed, or for a
  // frame outside the input's range.
  void GetDerivative(VDouble& result, VData& data, int32_t frame, int32_t n, bool deviation);

  bool IsComputed() const { return computed_; }
  int32_t GetHalfOrder() const { return half_order_; }
  int32_t GetMode() const { return mode_; }
  int32_t GetHighestDerivative() const { return highest_derivative_; }
  double GetModeValue() const { return mode_value_; }

 private:
  bool computed_ = false;
  uint32_t frame_count_ = 0;
  int32_t half_order_;
  int32_t mode_;
  int32_t highest_derivative_;
  double mode_value_;
  std::vector<std::vector<double>> tables_;
  VDouble result_;
  VUnit* result_unit_ = nullptr;
};
