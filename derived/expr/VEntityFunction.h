#pragma once
// The function operand: NAME "(" arguments ")" with one of 24 names (case matters):
//
//   0 NOFUNC (0)  1 SIN (1)   2 COS (1)   3 TAN (1)    4 ASIN (1)      5 ACOS (1)
//   6 ATAN (1)    7 ATAN2 (2) 8 SQRT (1)  9 NORM (3)  10 PERP (3)     11 CHORD (4)
//  12 NORMALISE (1)  13 CROSSPROD (2)  14 DIST (2)  15 COMP (2)  16..18 "1" "2" "3" (1)
//  19 "0" (1)  20 "O" (1)  21 ATTITUDE (1)  22 ROT (3)  23 ALIGN (4)
//
// The argument list ends at the first ')' of the text, so an argument cannot hold parentheses;
// arguments are separated by top-level commas (vectors, segments and rotations inside them keep
// their own commas). Angles are in radians; inverse trigonometric results are shown in "deg".
// An argument without a value gives the function no value.

#include <array>
#include <memory>

#include "datamodel/VDouble.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VVector.h"
#include "derived/expr/VEntity.h"

class VEntityFunction : public VEntity {
 public:
  static constexpr int kFunctionCount = 24;
  static constexpr int kMaxArguments = 7;

  // The name of function `index` and its number of arguments.
  static const char* GetFunctionName(int index);
  static int GetArgumentCount(int index);

  VEntityFunction();
  ~VEntityFunction() override;

  std::unique_ptr<VEntity> CreateNew() const override;
  // The transform result when set, else the vector result when set, else the number result.
  VType* GetStoredValue() override;
  VData* GetDataNode(bool want_series) const override;
  bool Parse(std::string& text, VTreeNode* context) override;
  const VType* Evaluate(int32_t frame, int32_t refresh) override;
  void CollectOwnDataNodes(std::vector<VData*>& nodes) const override;
  void ResetInnerCaches() override;

  int GetFunctionIndex() const { return function_index_; }
  VEntity* GetArgument(int index) const { return arguments_[index].get(); }

 private:
  // The result of the function from its argument values.
  void Compute(const std::array<const VType*, kMaxArguments>& values);

  VDouble number_result_;
  VVector vector_result_;
  VMatrix transform_result_;
  int32_t function_index_ = 0;
  int32_t argument_count_ = 0;
  std::array<std::unique_ptr<VEntity>, kMaxArguments> arguments_;
};
