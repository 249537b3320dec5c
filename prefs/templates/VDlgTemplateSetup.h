#pragma once
// "Automatic Template Generation Setup" (dialog 237): the rules that choose a template by the
// number of trials opened together from the data-management control. The rules live in
// "ValdrinAutoTemplateSetup.ini" (despite its extension a plain text file), kept as the person's
// other lists are: the person's own copy in the user's folder, else the program folder's as the
// default; the dialog writes the person's copy and never the program folder's. One rule per line,
// the number of trials in decimal, one blank and the template's path. Several rules may carry the
// same number; the first one counts.
//
// The dialog lists the rules (columns "Files to Import" and "Template File Name"); "Add" appends
// a rule for one more trial than there are rows, "Edit" (or a double click) picks the selected
// row's template file, "Remove" clears its path. OK writes the person's changes into the file as
// it is then (the person's other program may have saved rules while the dialog was open, which
// stay); when the file cannot be written the person is told and the dialog stays open with the
// changes. Cancel leaves the file. A line of the file that is no rule is no row: the dialog names
// it as it opens, and the file keeps it.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"

class VDlgTemplateSetup : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 237;
  static constexpr const char* kSetupFile = "ValdrinAutoTemplateSetup.ini";

  struct SRule {
    std::string count;  // the number of trials as the row shows it
    std::string path;   // the template file; empty when none is chosen yet
    bool operator==(const SRule&) const = default;
  };

  explicit VDlgTemplateSetup(plat::Handle parent = plat::kNullHandle);

  // The template of the first rule for the number of trials; empty when no rule names one or
  // the file is missing.
  static std::string GetTemplateForCount(int32_t count);
  // The rules file in effect: the person's own, else the program folder's.
  static std::string GetSetupFilePath();
  // Where the dialog writes the rules: the person's own file.
  static std::string GetOwnSetupFilePath();
  // Every rule of the file, in file order; a line that does not start with a number is skipped.
  static std::vector<SRule> ReadRules();
  // The file's lines that are no rules (blank ones aside), in file order: the dialog names them
  // as it opens.
  static std::vector<std::string> ReadUnreadLines();
  // Rewrites the file with the rules, in order, in one step, followed by the lines of the file
  // that are no rules, as they stand: a file that cannot be written is left as it was. False
  // when it could not be written.
  static bool WriteRules(const std::vector<SRule>& rules);
  // The rules the file has now with the changes a dialog made to the rules it opened with: each
  // row it changed takes its path in the same rule of the file now (the first rule of its number
  // when the other program changed that one meanwhile, appended when no rule has the number any
  // more), and the rows it added are appended. Rules it left as they were stay as the file has
  // them. Rows are never taken out by the dialog, so the edited rows begin with the opened ones.
  static std::vector<SRule> MergeRules(const std::vector<SRule>& opened,
                                       const std::vector<SRule>& edited,
                                       const std::vector<SRule>& now);

  // The index of the selected row when exactly one is selected, else -1.
  int32_t GetSelectedRow() const;

  // The rows; read by the dialog as it opens, their changes written back on OK (then the rules
  // the file was given).
  std::vector<SRule> m_rules;

 protected:
  bool on_init_dialog() override;
  void on_ok() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;

 private:
  void FillList();
  void OnAdd();
  void OnRemove();
  void OnEdit();

  // The rules as the file had them when the dialog opened.
  std::vector<SRule> opened_rules_;
};
