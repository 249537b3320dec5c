/*
 * Runs the dialogs of a protocol run, passing data in and out through text fields keyed by control
 * number. Lists go in as newline-separated text and the choice comes back as the row's text, so
 * each DoModal matches that text against the rows it offered before accepting it. The caller fills
 * the public members or the constructor arguments, calls DoModal, and reads the chosen member
 * after OK. The step list is held by reference and must outlive its dialog.
 */
#include "tessark/VDlgProtocol.h"

#include <charconv>

#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/ui/Window.h"
#include "resources/control/ControlStrings.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VControlDialog.h"
#include "tessark/VStepPage.h"
#include "tessark/VTessarkDDV.h"
#include "tessark/VTessarkNode.h"

namespace {

namespace ids = resources::control_ids;

// The steps' list shows its columns at tab stops: the step's mark, then its name over half the
// list's width, its node type and its repetitions over a quarter each.
constexpr const char* kStepColumns = "12,100,150";

// Splits at newlines without adding an empty last item: "a", newline, "b", newline gives two
// items. An empty line in the middle is kept as an empty item.
std::vector<std::string> ValueLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Please Select Protocol

std::string VDlgSelectProtocol::ListName(const std::string& path) {
  // Cuts at the first full stop, not the last, so "wash.v2.txt" is listed as "wash". A name
  // without a full stop is used whole.
  const std::string file = tessark::paths::FileName(tessark::paths::Native(path));
  const size_t dot = file.find('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

int VDlgSelectProtocol::DoModal() {
  std::string list;
  for (const std::string& path : paths) list += ListName(path) + '\n';
  plat::prompt::FieldMap fields{{"561.items", list}, {"561", ""}};
  const int result = tessark::RunControlDialog(kDialogId, fields);
  if (result != plat::prompt::kDialogOk) return plat::prompt::kDialogCancel;
  // Cleared after the cancel check, so Cancel leaves an earlier chosenName in place, while OK
  // without a listed row leaves it empty.
  chosenName.clear();
  // Only a listed protocol can be chosen.
  const std::string chosen = fields.get("561").value_or("");
  for (const std::string& path : paths) {
    if (ListName(path) == chosen) chosenName = chosen;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Protocol Selection

std::vector<std::string> VDlgProtocolSelection::Rows() const {
  std::vector<std::string> rows;
  for (const STessarkProtocolEntry& step : m_steps) {
    // The first column is the image number, 0 for a completed step and 1 for an open one. An open
    // step "Wash" of type "Tray", done once out of three, gives 1, Wash, Tray and "1 / 3", joined
    // by tabs.
    rows.push_back(std::string(step.Completed() ? "0" : "1") + '\t' + step.name + '\t' +
                   step.nodeTypeName + '\t' +
                   plat::res::format_message("%d / %d", {step.stepsDone, step.repetitions}));
  }
  return rows;
}

std::string VDlgProtocolSelection::StepDisplay(int32_t row) const {
  if (row < 0 || static_cast<size_t>(row) >= m_steps.size()) return "<No Selection>";
  const STessarkProtocolEntry& step = m_steps[static_cast<size_t>(row)];
  // Counts the repetition about to be done, hence the plus one: one of three done reads "Wash (2
  // of 3)", where the list row says "1 / 3".
  return plat::res::format_message("%s (%d of %d)",
                                   {step.name, step.stepsDone + 1, step.repetitions});
}

// Shows the dialog until a step is confirmed or the protocol is left. The row marked when a pass
// ends is carried into the next one, so answering No to the exit warning brings back the same
// selection.
int VDlgProtocolSelection::DoModal() {
  std::string rows;
  for (const std::string& row : Rows()) rows += row + '\n';
  int32_t selected = m_current;
  for (;;) {
    // The current step comes from the caller and may be out of range, -1 for instance; the list
    // then starts with no row chosen and the display reads "<No Selection>".
    const bool has_row = selected >= 0 && static_cast<size_t>(selected) < m_steps.size();
    const std::vector<std::string> lines = Rows();
    plat::prompt::FieldMap fields{
        {"569.items", rows},
        {"569.tabs", kStepColumns},
        {"569", has_row ? lines[static_cast<size_t>(selected)] : std::string()},
        {"572", StepDisplay(has_row ? selected : -1)},
        {"581", has_row ? m_steps[static_cast<size_t>(selected)].webLink : std::string()}};
    // A row chosen shows its step and the step's page.
    const auto show_step = [this](plat::dlg::Dialog& dialog, int32_t, int32_t row) {
      const bool valid = row >= 0 && static_cast<size_t>(row) < m_steps.size();
      plat::ui::set_window_text(dialog.item(kNextStep), StepDisplay(valid ? row : -1));
      plat::ui::set_window_text(dialog.item(kStepPage),
                                valid ? m_steps[static_cast<size_t>(row)].webLink : std::string());
    };
    // Done ahead of the dialog, because a window class has to be registered before a control of
    // that class can be created.
    tessark::RegisterStepPageClass();
    const int result = tessark::RunControlDialog(kDialogId, fields, {}, show_step);
    // The row chosen in the list, by its place.
    const std::string row = fields.get("569").value_or("");
    selected = -1;
    // The field returns the row's text, so its place is found by comparison with the lines built
    // for this pass. The first match ends the search; no match leaves -1.
    for (size_t i = 0; i < lines.size() && selected < 0; ++i)
      if (!row.empty() && lines[i] == row) selected = static_cast<int32_t>(i);
    if (result == kChooseStep || result == plat::prompt::kDialogOk) {
      // Without a selected row the chosen step stays as it was.
      if (selected >= 0) chosen = selected;
      return plat::prompt::kDialogOk;
    }
    if (result == kExitProtocol) {
      bool open = false;
      // One step that is not completed is enough to ask, and anything but Yes returns to the
      // dialog. Other ways of closing the dialog skip the question and give Cancel.
      for (const STessarkProtocolEntry& step : m_steps) open = open || !step.Completed();
      if (open &&
          plat::prompt::message_box(ids::kProtocolNotCompleted, plat::prompt::kYesNo,
                                    plat::prompt::kIconWarning) != plat::prompt::kAnswerYes) {
        continue;
      }
    }
    return plat::prompt::kDialogCancel;
  }
}

// ---------------------------------------------------------------------------------------------
// Next step in Protocol

int VDlgProceedProtocol::DoModal() {
  std::string values;
  if (definition != nullptr) {
    for (const std::string& value : definition->GetValues()) values += value + '\n';
  }
  // Split from the same text the combo box receives, so the values compared later are exactly the
  // lines offered, even if a value itself contains a newline.
  const std::vector<std::string> offered = ValueLines(values);
  plat::prompt::FieldMap fields{
      {"573", completedStep},
      {"516", description},
      {"575", definition != nullptr ? definition->GetDescription() : std::string()},
      {"576.items", values},
      {"576", offered.empty() ? std::string() : offered.front()},
      {"576.enabled", definition != nullptr ? "1" : "0"}};
  const int result = tessark::RunControlDialog(kDialogId, fields);
  // Read back before the result is checked, so an edited description survives Cancel. chosenValue,
  // in contrast, is emptied in both cases and filled again on OK alone.
  description = fields.get("516").value_or("");
  chosenValue.clear();
  if (result != plat::prompt::kDialogOk) return plat::prompt::kDialogCancel;
  if (definition != nullptr) {
    const std::string value = fields.get("576").value_or("");
    // The combo box offers the definition's values and no others.
    for (const std::string& v : offered) {
      if (v == value) chosenValue = value;
    }
  }
  return result;
}
