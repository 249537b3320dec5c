#pragma once
// The segment operand: "[" A "," B "," C "," axes "]" makes a segment's coordinate frame from
// the origin A and the directions B and C: the first axis of the axis-order token ("xyz",
// "xzy", "yxz", "yzx", "zxy" or "zyx") points along B, the second along C x B (sign chosen so
// that the frame is right-handed), and every axis is |B| long. Nothing after the "]" is parsed;
// a sign in front has no effect on a transform. Parallel or zero directions give NaN values.

#include <array>
#include <memory>
#include <string>

#include "datamodel/VMatrix.h"
#include "derived/expr/VEntity.h"

class VEntitySegment : public VEntity {
 public:
  VEntitySegment();
  ~VEntitySegment() override;

  std::unique_ptr<VEntity> CreateNew() const override;
  // The transform when it holds a value, else the shared no-value.
  VType* GetStoredValue() override;
  VData* GetDataNode(bool want_series) const override;
  bool Parse(std::string& text, VTreeNode* context) override;
  const VType* Evaluate(int32_t frame, int32_t refresh) override;
  void CollectOwnDataNodes(std::vector<VData*>& nodes) const override;
  void ResetInnerCaches() override;

  const std::string& GetAxisOrder() const { return axis_order_; }

  // The rows of a frame from the origin and the two directions, arranged by the axis order and
  // scaled by |b| (the translation row is the origin).
  static C3Matrix MakeFrame(const C3Vector& origin, const C3Vector& b, const C3Vector& c,
                            const std::string& axis_order);

 private:
  std::string axis_order_;
  VMatrix result_;
  std::array<std::unique_ptr<VEntity>, 3> arguments_;
};
