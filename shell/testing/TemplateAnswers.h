#pragma once
// The answers a person gives when working with report templates: "Save As Template..." with the
// template's file named and the trial that becomes the placeholder ticked; "New (Template)..."
// with the template picked and the new report named; and Data > Import File... into a report
// made from a template, with the file picked and the placeholder chosen as its destination.

#include <gtest/gtest.h>

#include <string>

#include "datamodel/VTreeNode.h"
#include "fileio/VDlgDataDestination.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/ScriptedProvider.h"
#include "prefs/templates/VDlgPlaceholder.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/PlaceholderDialog.h"

namespace shell::testing {

// "Save As Template...": the template saved at the path, the trial's box ticked as the
// placeholder, and OK.
inline void AnswerSaveAsTemplate(plat::testkit::ScriptedProvider& prompts, const std::string& path,
                                 VTreeNode& trial) {
  const std::string shown = trial.GetDisplayName() + " (" + trial.GetDescriptionText() + ")";
  prompts.expect_file_save().pick_file(path);
  prompts.expect_dialog(VDlgPlaceholder::kTemplateId)
      .drive([shown](plat::dlg::DialogDriver& dialog) { ClickPlaceholderBox(dialog, shown); })
      .answer(plat::dlg::kIdOk);
}

// "New (Template)...": the template at the path picked, then the new report's name typed and its
// folder made.
inline void AnswerNewFromTemplate(plat::testkit::ScriptedProvider& prompts, const std::string& path,
                                  const std::string& name) {
  prompts.expect_file_open().pick_file(path);
  AnswerNewReport(prompts, name);
}

// Data > Import File...: the file picked, then the trial showing `placeholder` chosen as the
// destination of its data.
inline void AnswerImportToPlaceholder(plat::testkit::ScriptedProvider& prompts,
                                      const std::string& file, const std::string& placeholder) {
  prompts.expect_file_open().pick_files({file});
  prompts.expect_dialog(VDlgDataDestination::kTemplateId)
      .drive([placeholder](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.select_text(VDlgDataDestination::kListBox, placeholder));
      })
      .answer(plat::prompt::kDialogOk);
}

}  // namespace shell::testing
