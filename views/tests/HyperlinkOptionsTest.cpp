/*
 * Drives the link options dialogs through scripted prompts and checks what reaches the objects
 * afterwards. Each test queues an answer before calling EditOptions, then compares the field
 * values the dialog opened with and the state the getters report. The three bool arguments are
 * outputs that stay with the caller, while the remaining options are stored in the link or field
 * itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/prompt/Requests.h"
#include "platform/testkit/Fixture.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VTextField.h"

namespace {

using HyperlinkOptionsTest = plat::testkit::Fixture;
using Fields = std::vector<std::pair<std::string, std::string>>;

TEST_F(HyperlinkOptionsTest, LinkOptionsComeBackAfterOkAndMarkTheReportModified) {
  VValdrinViewerDoc report;
  VHyperlinkSinglePane link;
  link.SetDocument(&report);
  link.SetCaption("Figure 1");
  link.SetGraphExportSize({640, 480});
  link.SetMovieExportSize({320, 240});

  bool graphs = false, workspaces = false, movies = false;
  // The script must be queued before EditOptions runs; cancelling has to leave the report
  // unmodified.
  prompts().expect_dialog(232).cancel();
  link.EditOptions(graphs, workspaces, movies);
  EXPECT_EQ(report.GetModified(), 0);
  // Sizes set above appear as text, 640 and 480 for graphs; the workspace size was never set, so
  // 1258 and 1263 open as 0.
  const Fields opened = {{"1262", "1"},        {"1260", "0"},   {"1261", "0"},   {"1306", ""},
                         {"1259", "Figure 1"}, {"1257", "640"}, {"1256", "480"}, {"1310", "0"},
                         {"1313", "0"},        {"1258", "0"},   {"1263", "0"},   {"1314", "0"},
                         {"1264", "320"},      {"1265", "240"}, {"1315", "0"}};
  EXPECT_EQ(prompts().transcript().back().dialog_fields, opened);

  prompts()
      .expect_dialog(232)
      .set_field("1262", "0")
      .set_field("1261", "1")
      .set_field("1306", "<<GAIT>>")
      .set_field("1259", "Knee")
      .set_field("1257", "800")
      .set_field("1256", "tall")  // not a number: the height stays
      .set_field("1258", "1024")
      .set_field("1263", "768")
      .set_field("1314", "1")
      .answer(plat::prompt::kDialogOk);
  link.EditOptions(graphs, workspaces, movies);
  EXPECT_FALSE(link.GetExportToWord());
  EXPECT_TRUE(link.GetPageBreakBefore());
  EXPECT_EQ(link.GetExportLocation(), "<<GAIT>>");
  EXPECT_EQ(link.GetCaption(), "Knee");
  // Width and height are parsed separately: 800 replaces 640, while "tall" is rejected and 480
  // survives.
  EXPECT_EQ(link.GetGraphExportSize(), (VExportSize{800, 480}));
  EXPECT_EQ(link.GetWorkspaceExportSize(), (VExportSize{1024, 768}));
  EXPECT_EQ(link.GetMovieExportSize(), (VExportSize{320, 240}));
  EXPECT_FALSE(graphs);
  // Only 1314 was ticked, so just this flag turns true.
  EXPECT_TRUE(workspaces);
  EXPECT_FALSE(movies);
  EXPECT_EQ(report.GetModified(), 1);
}

TEST_F(HyperlinkOptionsTest, TextFieldOptionsComeBackAfterOk) {
  VTextField field(nullptr, "$/1 1/Parameters/Cadence");
  bool graphs = false, workspaces = false, movies = false;
  prompts()
      .expect_dialog(286)
      .set_field("1262", "0")
      .set_field("1260", "1")
      .set_field("1306", "<<CADENCE>>")
      .answer(plat::prompt::kDialogOk);
  field.EditOptions(graphs, workspaces, movies);
  // These are the values at opening, so the scripted edits do not show here although OK was
  // answered.
  const Fields opened = {{"1262", "1"}, {"1260", "0"}, {"1306", ""}};
  EXPECT_EQ(prompts().transcript().back().dialog_fields, opened);
  EXPECT_FALSE(field.GetExportToWord());
  EXPECT_TRUE(field.GetEraseOnExport());
  EXPECT_EQ(field.GetExportLocation(), "<<CADENCE>>");

  // The edit would turn export back on, so a false result proves that cancel discards it.
  prompts().expect_dialog(286).set_field("1262", "1").cancel();
  field.EditOptions(graphs, workspaces, movies);
  EXPECT_FALSE(field.GetExportToWord());
}

}  // namespace
