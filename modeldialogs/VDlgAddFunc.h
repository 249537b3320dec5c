#pragma once
// "Add Function" (dialog 254): one of the functions CHORD, NORM and PERP with up to four
// arguments, each under its description, as "NAME(a1,a2,...)" up to the first empty argument.
// An argument without a description is disabled. Without an expression of the function to start
// from, the selected data fill the arguments in order: from the second for CHORD (whose first is
// a distance), from the first otherwise.
//
// User-interface thread only.

#include <array>

#include "modeldialogs/VDlgBase.h"

struct SExpressionEditorSetup;

class VDlgAddFunc : public VDlgBase {
 public:
  static constexpr uint32_t kTemplateId = 254;
  static constexpr int32_t kFunctionNameControl = 1333;
  static constexpr int32_t kDescriptionControl = 1334;
  static constexpr std::array<int32_t, 4> kArgumentControls = {1335, 1339, 1341, 1342};
  static constexpr std::array<int32_t, 4> kPromptControls = {1336, 1337, 1338, 1340};

  // The function's name, description and argument prompts from the string table.
  VDlgAddFunc(VDataExpressionValue& value, VTreeNode& subject, const SExpressionEditorSetup& setup,
              plat::Handle parent = plat::kNullHandle);

  std::string GetNameField() const override { return name_; }
  void SetNameField(const std::string& name) override { name_ = name; }
  std::string BuildExpression() const override;
  void Prefill(const std::string& expression, const std::vector<std::string>& selected) override;

  const std::string& GetFunctionName() const { return function_; }
  const std::string& GetArgument(size_t index) const { return arguments_.at(index); }

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;

 private:
  std::string name_;
  std::string function_;
  std::string description_;
  std::array<std::string, 4> prompts_;
  std::array<std::string, 4> arguments_;
};
