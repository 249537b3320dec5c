#pragma once
// "Add Virtual Marker" (dialog 250): a name and an expression typed as it is. Without an
// expression to start from it offers the mean of the selected data: their names joined by
// " + ", and for more than one name the sum in parentheses divided by their count.
//
// User-interface thread only.

#include "modeldialogs/VDlgBase.h"

class VDlgAddVirtMarker : public VDlgBase {
 public:
  static constexpr uint32_t kTemplateId = 250;
  static constexpr int32_t kExpressionControl = 1325;

  VDlgAddVirtMarker(VDataExpressionValue& value, VTreeNode& subject,
                    plat::Handle parent = plat::kNullHandle);

  std::string GetNameField() const override { return name_; }
  void SetNameField(const std::string& name) override { name_ = name; }
  std::string BuildExpression() const override { return expression_; }
  void Prefill(const std::string& expression, const std::vector<std::string>& selected) override;

 protected:
  void do_data_exchange(plat::dlg::DataExchange& dx) override;

 private:
  std::string name_;
  std::string expression_;
};
