#pragma once
// Code "DW": the Woltring filter. Smooths one coordinate of a vector or scalar channel (or all
// three, giving the length of the smoothed vector) with a generalised cross-validatory spline,
// puts out its position, velocity or acceleration, and with "Apply filter twice" smooths that
// output once more.
//
// The tables (one per coordinate) are computed on the first evaluation and serve every later
// one until FreeCache, InvalidateCache or a change of the apply-twice flag. A scalar value
// counts as the x coordinate of a vector.
//
// Record: version 1, half order (i32), mode (i32), mode value (double), derivative (i32),
// component (i32), apply twice (bool), the base byte.
//
// User-interface thread only.

#include <array>
#include <vector>

#include "datamodel/VDouble.h"
#include "derived/VDataFunction.h"

class VDataFunctionWolteringFilter : public VDataFunction {
 public:
  static constexpr uint8_t kRecordVersion = 1;
  // The trace's "Apply filter twice" command.
  static constexpr uint32_t kCommandApplyTwice = 33109;

  // half order M, mode (2 generalised cross-validation, 3 mean-squared error, as for "DD"),
  // derivative put out (0 position, 1 velocity, 2 acceleration), component (0 the length of
  // the three, 1 to 3 x, y, z) and mode value.
  VDataFunctionWolteringFilter(int32_t half_order = 3, int32_t mode = 2, int32_t derivative = 0,
                               int32_t component = 0, double mode_value = 20.0);
  ~VDataFunctionWolteringFilter() override;

  // The filtered value at the frame; values are used whatever `deviation` asks.
  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  // "Filtered data, %d. derivative" and the filter used, each line ended by CR LF.
  std::string& GetParameterText(std::string& text) const override;
  // The label, "(", the derivative's name, " ", the component's description, ")".
  std::string MakeLabel(const VString* label) const override;
  // The common short label with the component.
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  // Checks "Apply filter twice" while the flag is set.
  void CheckOptionMenuItems(plat::menu::Menu& menu) override;
  // "Apply filter twice" switches the flag.
  bool OnOptionCommand(uint32_t command) override;
  void FreeCache() override;
  // The trace's data changed: the tables are computed again at the next evaluation.
  void InvalidateCache() override;
  // The input's unit divided by "s" once per derivative order; null before the first fit.
  VUnit* GetUnit() const override;
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;

  // Setting a different value frees the tables.
  void SetApplyTwice(bool apply_twice);
  bool GetApplyTwice() const { return apply_twice_; }
  int32_t GetHalfOrder() const { return half_order_; }
  int32_t GetMode() const { return mode_; }
  int32_t GetDerivative() const { return derivative_; }
  int32_t GetComponent() const { return component_; }
  double GetModeValue() const { return mode_value_; }

 private:
  // Whether the tables the component needs are there.
  bool TablesReady() const;
  void ComputeTables(VData& data);

  uint32_t frame_count_ = 0;
  int32_t half_order_;
  int32_t mode_;
  int32_t derivative_;
  int32_t component_;
  double mode_value_;
  // One table per coordinate (x, y, z); empty when not computed.
  std::array<std::vector<double>, 3> tables_;
  VDouble result_;
  VUnit* result_unit_ = nullptr;
  bool apply_twice_ = false;
};
