#pragma once
// "Edit Mesh Segment" (dialog 281): a translate, scale, rotate and flip edit of a segment mesh's
// placement: translation in millimetres, an absolute scale per axis, a rotation of 0, 90, 180 or
// 270 degrees about each axis and an optional flip along one axis.
//
// User-interface thread only.

#include <array>
#include <cstdint>

#include "foundation/C3Matrix.h"
#include "platform/dlg/Dialog.h"

class VDlgEditMeshSegment : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 281;
  static constexpr std::array<int32_t, 3> kTranslateControls = {1429, 1430, 1431};
  static constexpr std::array<int32_t, 3> kScaleControls = {1432, 1435, 1436};
  static constexpr std::array<int32_t, 3> kRotateControls = {1433, 1439, 1440};
  static constexpr int32_t kFlipControl = 1441;
  // The quarter turn of the edit, as the system has always used it.
  static constexpr double kQuarterTurn = 1.57079632675;

  explicit VDlgEditMeshSegment(plat::Handle parent = plat::kNullHandle);

  std::array<double, 3> translation{0.0, 0.0, 0.0};
  std::array<double, 3> scale{1.0, 1.0, 1.0};
  // 0 to 3 for 0, 90, 180 and 270 degrees.
  std::array<int32_t, 3> rotation{0, 0, 0};
  // 0 x, 1 y, 2 z; -1 none.
  int32_t flip = -1;

  // The edit applied to a placement: the translation (metres) replaced, the axis rows scaled,
  // the quarter turns about X, Y and Z, then the flip.
  void ApplyTo(C3Matrix& placement) const;

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
};
