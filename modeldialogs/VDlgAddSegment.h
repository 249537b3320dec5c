#pragma once
// "Add Segment" (dialog 252): a segment defined by an origin, a dominant and a secondary axis
// (each an expression) and the three axis letters that say which axes of the segment they
// become, as "[origin,dominant,secondary,axes]". The three axis combos always name three
// different axes: a change of one turns a combo that now repeats it to the axis left over.
//
// Without an expression to start from, three to five selected points fill the fields:
// 3: origin e1, dominant e2 - e1, secondary e3 - e1; 4: origin e1, dominant e2 - e1, secondary
// e4 - e3; 5: origin e1, dominant e3 - e2, secondary e5 - e4.
//
// User-interface thread only.

#include <array>

#include "modeldialogs/VDlgBase.h"

class VDlgAddSegment : public VDlgBase {
 public:
  static constexpr uint32_t kTemplateId = 252;
  static constexpr int32_t kOriginControl = 1326;
  static constexpr int32_t kDominantControl = 1327;
  static constexpr int32_t kSecondaryControl = 1328;
  static constexpr std::array<int32_t, 3> kAxisControls = {1329, 1330, 1331};

  VDlgAddSegment(VDataExpressionValue& value, VTreeNode& subject,
                 plat::Handle parent = plat::kNullHandle);

  std::string GetNameField() const override { return name_; }
  void SetNameField(const std::string& name) override { name_ = name; }
  std::string BuildExpression() const override;
  void Prefill(const std::string& expression, const std::vector<std::string>& selected) override;

  const std::string& GetOrigin() const { return origin_; }
  const std::string& GetDominant() const { return dominant_; }
  const std::string& GetSecondary() const { return secondary_; }
  const std::string& GetAxes() const { return axes_; }

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;

 private:
  // After a change of the combo at the index, the others that repeat its axis take the one
  // left over, and the axis letters are rebuilt.
  void KeepAxesDistinct(size_t changed);

  std::string name_;
  std::string origin_;
  std::string dominant_;
  std::string secondary_;
  std::string axes_;
};
