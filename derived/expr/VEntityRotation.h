#pragma once
// The rotation operand: three angles in radians, shown in "deg".
//   "<" T "," order ">"          the Euler angles of transform T relative to the global frame;
//   "<" T1 "," T2 "," order ">"  the Euler angles of T2 relative to T1;
//   "<" a "," b "," c ">"        the three numbers as they are.
// The order is an axis-order token ("xyz", "xzy", "yxz", "yzx", "zxy", "zyx"). For "xyz", "yxz"
// and "zyx" each result is the one of the two Euler solutions nearer the previous result, so
// that frames evaluated in time order give a continuous curve; the operand remembers its last
// angles for as long as its chain lives.

#include <array>
#include <memory>
#include <string>

#include "datamodel/VVector.h"
#include "derived/expr/VEntity.h"

class C3Matrix;

class VEntityRotation : public VEntity {
 public:
  VEntityRotation();
  ~VEntityRotation() override;

  std::unique_ptr<VEntity> CreateNew() const override;
  VType* GetStoredValue() override { return &result_; }
  VData* GetDataNode(bool want_series) const override;
  bool Parse(std::string& text, VTreeNode* context) override;
  const VType* Evaluate(int32_t frame, int32_t refresh) override;
  void CollectOwnDataNodes(std::vector<VData*>& nodes) const override;
  void ResetInnerCaches() override;

  const std::string& GetAxisOrder() const { return axis_order_; }
  // The angles of the last decomposition (radians); a curve may be continued from given ones.
  const std::array<double, 3>& GetPreviousAngles() const { return previous_; }
  void SetPreviousAngles(const std::array<double, 3>& angles) { previous_ = angles; }

  // The angles of m1 relative to m0 in the axis order, chosen against and stored as the
  // previous angles.
  C3Vector Decompose(const C3Matrix& m0, const C3Matrix& m1);

 private:
  // Brings each angle within half a turn of its previous value; the largest difference left.
  double Unwrap(double angles[3]) const;

  VVector result_;
  std::array<double, 3> previous_ = {0.0, 0.0, 0.0};
  std::array<std::unique_ptr<VEntity>, 3> items_;
  std::string axis_order_;
};
