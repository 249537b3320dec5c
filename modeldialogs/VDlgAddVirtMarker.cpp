/*
 * Keeps the name and expression texts between the controls and the base class, which reads them
 * back on OK.
 */
#include "modeldialogs/VDlgAddVirtMarker.h"

#include "platform/dlg/DataExchange.h"

VDlgAddVirtMarker::VDlgAddVirtMarker(VDataExpressionValue& value, VTreeNode& subject,
                                     plat::Handle parent)
    : VDlgBase(value, subject, kTemplateId, parent) {}

void VDlgAddVirtMarker::Prefill(const std::string& expression,
                                const std::vector<std::string>& selected) {
  if (!expression.empty()) {
    expression_ = expression;
    return;
  }
  std::string sum;
  for (const std::string& name : selected) {
    if (!sum.empty()) sum += " + ";
    sum += name;
  }
  // With A and B selected this gives "(A + B) / 2"; one name stays bare, and an empty selection
  // gives an empty text.
  expression_ =
      selected.size() > 1 ? "(" + sum + ")" + " / " + std::to_string(selected.size()) : sum;
}

void VDlgAddVirtMarker::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.text(kNameControl, name_);
  dx.text(kExpressionControl, expression_);
}
