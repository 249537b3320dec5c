#pragma once
// A file imported as a person imports it: Data > Import File... chosen from the main frame's
// menu bar, the file picked in the dialog that opens, and the trial looked for in the active
// report under the file's name.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <source_location>
#include <string>

#include "datamodel/VData.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/MessageQueue.h"
#include "resources/strings/FileioStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MenuChoice.h"

namespace shell::testing {

// The trial the active report holds under the name of the file at the path (for a picture or a
// document, the folder holding it under that name or its path), or null after failing the test at
// the caller.
inline VTreeNode* ImportedTrial(const std::string& path, std::source_location where) {
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  VTreeNode* root = report != nullptr ? report->GetRoot() : nullptr;
  const std::string file = std::filesystem::path(path).filename().string();
  for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
    if (root->GetChild(i)->GetDisplayName() == file) return root->GetChild(i);
  }
  for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
    VTreeNode* folder = root->GetChild(i);
    for (int32_t d = 0; d < folder->GetDataCount(); ++d) {
      const std::string name = folder->GetData(d)->GetDisplayName();
      if (name == path || std::filesystem::path(name).filename() == file) return folder;
    }
  }
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
      << "the import put no trial " << file << " into the report";
  return nullptr;
}

// Data > Import File... with the file at the path picked in its dialog; the trial it made in
// the active report, or null after failing the test at the caller.
inline VTreeNode* ImportTrialThroughMenu(plat::testkit::DesktopInput& input,
                                         plat::testkit::ScriptedProvider& prompts,
                                         plat::Handle main_frame, const std::string& path,
                                         std::source_location where) {
  prompts.expect_file_open(where).pick_files({path});
  if (!ChooseFromMenuBar(input, prompts, main_frame, VFileManager::kCommandImportFile, where)) {
    return nullptr;
  }
  plat::ui::pump_pending();
  return ImportedTrial(path, where);
}

// The same for a trial that names files beside it which do not come with it (a marker set): the
// import says so once the file is picked, and the person answers OK.
inline VTreeNode* ImportTrialLackingFilesThroughMenu(plat::testkit::DesktopInput& input,
                                                     plat::testkit::ScriptedProvider& prompts,
                                                     plat::Handle main_frame,
                                                     const std::string& path,
                                                     std::source_location where) {
  prompts.expect_file_open(where).pick_files({path});
  prompts.expect_message_box(resources::ids::kImportBesideTrialFailed, where)
      .answer(plat::prompt::kAnswerOk);
  if (!ChooseFromMenuBar(input, prompts, main_frame, VFileManager::kCommandImportFile, where)) {
    return nullptr;
  }
  plat::ui::pump_pending();
  return ImportedTrial(path, where);
}

}  // namespace shell::testing
