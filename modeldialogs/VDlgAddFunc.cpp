/*
 * Edits one function call as text: the constructor loads the function's name, description and
 * prompts, Prefill splits an existing call or a selection into arguments, and BuildExpression
 * joins them again. An empty prompt marks an argument the function lacks, which both disables its
 * field and ends the filling from a selection. Prefill has to run before on_init_dialog for its
 * values to be there when the dialog starts.
 */
#include "modeldialogs/VDlgAddFunc.h"

#include "datamodel/VExpressionServices.h"
#include "modeldialogs/ModelDialogControls.h"
#include "platform/dlg/DataExchange.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"

using namespace model_dialogs;

namespace {

std::string LoadText(uint32_t id) { return id == 0 ? std::string() : plat::res::load_string(id); }

}  // namespace

VDlgAddFunc::VDlgAddFunc(VDataExpressionValue& value, VTreeNode& subject,
                         const SExpressionEditorSetup& setup, plat::Handle parent)
    : VDlgBase(value, subject, kTemplateId, parent),
      function_(LoadText(setup.function_name_id)),
      description_(LoadText(setup.description_id)) {
  for (size_t i = 0; i < prompts_.size(); ++i) prompts_[i] = LoadText(setup.prompt_ids[i]);
  if (!setup.uses_fourth_prompt) prompts_[3].clear();
}

std::string VDlgAddFunc::BuildExpression() const {
  std::string text = function_ + "(";
  // Arguments behind a gap are dropped: "a", "", "c" gives only "(a)" after the name, and no
  // arguments give "()".
  for (size_t i = 0; i < arguments_.size() && !arguments_[i].empty(); ++i) {
    if (i > 0) text += ",";
    text += arguments_[i];
  }
  return text + ")";
}

void VDlgAddFunc::Prefill(const std::string& expression, const std::vector<std::string>& selected) {
  if (!function_.empty() && expression.compare(0, function_.size(), function_) == 0) {
    std::string rest = SkipBlanks(expression, function_.size());
    // A text that has the name but no parenthesis leaves the arguments as they were, and the
    // selection isn't used either.
    if (rest.empty() || rest.front() != '(') return;
    rest = SkipBlanks(rest, 1);
    for (size_t i = 0; i < arguments_.size(); ++i) {
      const size_t close = rest.find(')');
      const size_t comma = rest.find(',');
      // A comma ends an argument only if it comes before the closing parenthesis. "NORM(a, b)"
      // leaves "a, b)": the comma at 1 precedes the parenthesis at 4, giving "a"; then "b)" has no
      // comma and gives "b".
      if (comma != std::string::npos && (close == std::string::npos || comma < close)) {
        arguments_[i] = rest.substr(0, comma);
        rest = SkipBlanks(rest, comma + 1);
        continue;
      }
      if (close != std::string::npos) arguments_[i] = rest.substr(0, close);
      return;
    }
    // Reached when all four arguments ended in a comma; what follows is ignored.
    return;
  }
  const size_t first =
      function_ == plat::res::load_string(resources::ids::kExpressionFunctionChord) ? 1 : 0;
  // Only arguments the function has (those with a description) take a name.
  for (size_t i = 0; i < selected.size() && first + i < arguments_.size(); ++i) {
    if (prompts_[first + i].empty()) break;
    arguments_[first + i] = selected[i];
  }
}

bool VDlgAddFunc::on_init_dialog() {
  SetText(item(kFunctionNameControl), function_);
  SetText(item(kDescriptionControl), description_);
  // One index ties prompt, argument and both controls together, since the control ids don't run in
  // step.
  for (size_t i = 0; i < prompts_.size(); ++i) {
    SetText(item(kPromptControls[i]), prompts_[i]);
    Enable(item(kArgumentControls[i]), !prompts_[i].empty());
  }
  return VDlgBase::on_init_dialog();
}

void VDlgAddFunc::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.text(kNameControl, name_);
  for (size_t i = 0; i < arguments_.size(); ++i) dx.text(kArgumentControls[i], arguments_[i]);
}
