#pragma once
// Shared by the tests that play a report's movies.

#include <gtest/gtest.h>

#include <cstdint>
#include <source_location>
#include <string>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/MessageQueue.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/MoviePane.h"

namespace movietest {

constexpr uint32_t kRealWait = shell::testing::kMovieWorkerWait;

// The first movie held by the folder or one below it; none when there is none.
inline VDataMovie* FindMovie(VTreeNode* folder) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    if (auto* movie = dynamic_cast<VDataMovie*>(folder->GetData(i))) return movie;
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VDataMovie* movie = FindMovie(folder->GetChild(i))) return movie;
  }
  return nullptr;
}

// The movie file imported as a person imports it: Data > Import File..., the file chosen in its
// dialog. The movie, or null (after failing the test at the caller).
inline VDataMovie* ImportMovie(plat::testkit::DesktopInput& input,
                               plat::testkit::ScriptedProvider& prompts, VValdrinAuthorApp& app,
                               VValdrinViewerDoc& report, const std::string& path,
                               std::source_location where = std::source_location::current()) {
  prompts.expect_file_open(where).pick_files({path});
  if (!shell::testing::ChooseFromMenuBar(input, prompts, app.GetMainFrame()->handle(),
                                         VFileManager::kCommandImportFile, where))
    return nullptr;
  plat::ui::pump_pending();
  VTreeNode* root = report.GetRoot();
  VTreeNode* trial = root != nullptr && root->GetChildCount() > 0
                         ? root->GetChild(root->GetChildCount() - 1)
                         : nullptr;
  VDataMovie* movie = trial != nullptr ? FindMovie(trial) : nullptr;
  if (movie == nullptr) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "the import brought no movie of " << path;
  }
  return movie;
}

// The movie shown in a movie pane as a person shows it: "Show" from the menu a right click on its
// row of the data bar opens.
inline void ShowMovie(plat::testkit::DesktopInput& input, plat::testkit::ScriptedProvider& prompts,
                      VValdrinAuthorApp& app, VDataMovie& movie,
                      std::source_location where = std::source_location::current()) {
  VTreeDialogbar& bar = *app.GetMainFrame()->GetTreeDialogbar();
  if (!shell::testing::SelectBarRows(input, bar, {&movie}, where)) return;
  shell::testing::ChooseOnBarSelection(input, prompts, bar, VData::kCommandShowMovie, where);
}

// Both: the movie imported, then shown. The movie, or null.
inline VDataMovie* ImportAndShowMovie(
    plat::testkit::DesktopInput& input, plat::testkit::ScriptedProvider& prompts,
    VValdrinAuthorApp& app, VValdrinViewerDoc& report, const std::string& path,
    std::source_location where = std::source_location::current()) {
  VDataMovie* movie = ImportMovie(input, prompts, app, report, path, where);
  if (movie != nullptr) ShowMovie(input, prompts, app, *movie, where);
  return movie;
}

}  // namespace movietest
