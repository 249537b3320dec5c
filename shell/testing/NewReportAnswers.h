#pragma once
// The answers a person gives when File > New asks for a report: the report's name typed into the
// folder dialog and OK, then Yes to making its folder; and the same when File > Save As... asks
// for the new folder to save the report in.

#include <gtest/gtest.h>

#include <string>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/ScriptedProvider.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgDirectory.h"

namespace shell::testing {

inline void AnswerNewReport(plat::testkit::ScriptedProvider& prompts, const std::string& name) {
  prompts.expect_dialog(VDlgDirectory::kTemplateId)
      .drive([name](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.set_text(VDlgDirectory::kNewFolderControl, name));
      })
      .answer(plat::dlg::kIdOk);
  prompts.expect_message_box(resources::ids::kShellCreateFolderQuestion)
      .answer(plat::prompt::kAnswerYes);
}

// File > Save As...: the new folder's name typed into the folder dialog and OK, then Yes to making
// it.
inline void AnswerSaveAsNewFolder(plat::testkit::ScriptedProvider& prompts,
                                  const std::string& name) {
  AnswerNewReport(prompts, name);
}

}  // namespace shell::testing
