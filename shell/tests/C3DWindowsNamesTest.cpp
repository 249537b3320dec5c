// A trial from a capture program on Windows names its markers and channels in Windows-1252
// ("Genou" and an e acute stored as the byte E9). Imported through Data > Import File..., the
// names show as the person wrote them in the data bar, come back whole after a save in the
// authoring program and in the viewer, and fill the column of the export template that names
// them, as the office suite shows the workbook.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/tests/C3DTestWriter.h"
#include "graphview/VViewGraph.h"
#include "office/VExcelExport.h"
#include "platform/ctl/ListView.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/office/XlsxWorkbook.h"
#include "platform/testkit/OfficeSuite.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "shell/VDlgTrialsToExport.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/tests/BothProgramsFixture.h"

namespace c3d_windows_names_test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;
using plat::office::XlsxWorkbook;

constexpr int32_t kNameRow = 2;  // of the template's Data sheet
constexpr int32_t kUnitRow = 4;
constexpr int32_t kFirstDataRow = 5;
constexpr int kFrames = 5;

// The first marker's x in the file's frame f (mm).
float KneeX(int f) { return 100.0f + 10.0f * static_cast<float>(f); }

class C3DWindowsNamesTest : public shell::test::BothProgramsFixture {
 protected:
  // A trial of two markers and one channel, its texts in Windows-1252, as the file of the name.
  std::string WriteTrial(const std::string& name) {
    c3dtest::C3DTestWriter w;
    w.floatData = true;
    w.AddGroup("POINT");
    w.AddGroup("ANALOG");
    w.AddInts("POINT", "USED", {2});
    w.AddFloats("POINT", "RATE", {50.0f});
    w.AddStrings("POINT", "LABELS", {"Genou\xE9", "Hanche"});
    w.AddStrings("POINT", "DESCRIPTIONS", {"genou \x96 c\xF4t\xE9 gauche", ""});
    w.AddStrings("POINT", "UNITS", {"mm"});
    w.AddInts("ANALOG", "USED", {1});
    w.AddFloats("ANALOG", "RATE", {50.0f});
    w.AddStrings("ANALOG", "LABELS", {"Fessier \xE9"});
    w.AddStrings("ANALOG", "UNITS", {"V"});
    for (int f = 0; f < kFrames; ++f)
      w.AddFrame({{KneeX(f), 20.0f, 30.0f, 0}, {1.0f, 2.0f, 3.0f, 0}}, {0.5f});
    const std::string path = home().path() + "/trials/" + name;
    fs::create_directories(home().path() + "/trials");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << w.Write();
    return path;
  }

  // The texts of the rows the data bar's value list shows for the folder of the type.
  std::vector<std::string> ShownRows(VTreeNode* trial, int32_t folder_type,
                                     std::source_location where = std::source_location::current()) {
    VTreeNode* folder = trial != nullptr ? trial->FindNodeOfType(folder_type) : nullptr;
    if (folder == nullptr) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "no folder";
      return {};
    }
    if (!shell::testing::ClickBarFolder(Input(), *Bar(), folder, where)) return {};
    plat::ui::pump_pending();
    VListCtrl* list = Bar()->GetValueList();
    std::vector<std::string> rows;
    for (int row = 0; row < list->GetItemCount(); ++row) rows.push_back(list->GetItemText(row, 0));
    return rows;
  }

  void ExpectShown(VTreeNode* trial, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_NE(trial, nullptr);
    // The viewer starts with its data bar hidden: the person shows it from the View menu.
    if (!plat::ui::is_window_visible(Bar()->GetCurrentTree()->handle()))
      EXPECT_TRUE(Command(VMainFrame::kCmdToggleDataBar));
    EXPECT_EQ(ShownRows(trial, element_type::kTrajectories),
              (std::vector<std::string>{"Genoué (genou – côté gauche)", "Hanche"}));
    EXPECT_EQ(ShownRows(trial, element_type::kAnalogueData),
              (std::vector<std::string>{"Fessier é"}));
    EXPECT_NE(trial->FindData("Genoué", false, true), nullptr);
  }

  // The shipped template with the headings added after its own along the Data sheet's name row.
  std::string TemplateNaming(const std::vector<std::string>& headings) {
    const std::string shipped = (fs::path(plat::testkit::test_data_dir()) / ".." / "resources" /
                                 "data" / "ValdrinGaitReport.xlsx")
                                    .lexically_normal()
                                    .string();
    std::unique_ptr<XlsxWorkbook> book = XlsxWorkbook::open(shipped);
    plat::office::Worksheet* data = VExcelExport::GetWorksheet(*book, "Data");
    int32_t column = 1;
    while (!plat::office::is_empty(data->cell(kNameRow, column))) ++column;
    for (const std::string& heading : headings) data->set_cell(kNameRow, column++, heading);
    const std::string path = home().path() + "/program/Names.xlsx";
    book->save_as(path, plat::office::Package::Replace::Existing);
    return path;
  }

  // Send Trials to Excel... with the first trial (the first imported) ticked.
  void SendFirstTrial() {
    prompts()
        .expect_dialog(VDlgTrialsToExport::kTemplateId)
        .drive([](plat::dlg::DialogDriver& dialog) {
          plat::ctl::ListItemRecord state;
          state.state = VDlgTrialsToExport::kChecked;
          state.state_mask = plat::ctl::lvis::kStateImageMask;
          plat::ui::send_message(dialog.control(ids::kTrialsToExportList),
                                 plat::ctl::lvm::kSetItemState, 0,
                                 reinterpret_cast<plat::ui::LParam>(&state));
        })
        .answer(plat::dlg::kIdOk);
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdSendTrialsToExcel));
    plat::ui::pump_pending();
  }
};

TEST_F(C3DWindowsNamesTest, NamesFromAWindowsProgramShowWholeAfterASaveAndFillTheirColumn) {
  const std::string folder = home().path() + "/reports/Marche";
  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  ExpectShown(ImportTrialAt(WriteTrial("Marche.c3d")), "imported");
  // A second trial: the report's trials go to a workbook each when the report holds more than
  // one.
  ASSERT_NE(ImportTrialAt(WriteTrial("Retour.c3d")), nullptr);
  ASSERT_TRUE(ActiveReport()->OnSaveDocument(std::string()));
  StopProgram();

  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = report->GetRoot()->FindNode("Marche.c3d", true);
  ASSERT_NE(trial, nullptr);
  // The report's commands route through a pane of it, brought in front with a click.
  VViewGraph* graph = NewGraphPane(report);
  ASSERT_NE(graph, nullptr);
  Input().click(graph->handle(), {3, 3});

  const std::string workbooks = home().path() + "/workbooks";
  fs::create_directories(workbooks);
  VPreferences::Instance().excel_export_folder = workbooks;
  VPreferences::Instance().excel_template_file = TemplateNaming({"Genoué (1)"});
  SendFirstTrial();
  std::string workbook;
  for (const fs::directory_entry& entry : fs::directory_iterator(workbooks))
    workbook = entry.path().string();
  ASSERT_FALSE(workbook.empty()) << "no workbook written";
  std::unique_ptr<XlsxWorkbook> book = XlsxWorkbook::open(workbook);
  plat::office::Worksheet* data = VExcelExport::GetWorksheet(*book, "Data");
  ASSERT_NE(data, nullptr);
  int32_t column = 1;
  while (!plat::office::is_empty(data->cell(kNameRow, column)) &&
         plat::office::to_text(data->cell(kNameRow, column)) != "Genoué (1)")
    ++column;
  ASSERT_EQ(plat::office::to_text(data->cell(kNameRow, column)), "Genoué (1)");
  EXPECT_EQ(plat::office::to_text(data->cell(kUnitRow, column)), "mm");
  // The first row is the trial's first frame.
  ASSERT_FALSE(plat::office::is_empty(data->cell(kFirstDataRow, column)));
  EXPECT_NEAR(plat::office::to_double(data->cell(kFirstDataRow, column)), KneeX(0), 1e-3);
  if (plat::testkit::office_suite_installed()) {
    const std::vector<std::vector<std::string>> shown =
        plat::testkit::sheet_rows(plat::testkit::workbook_as_shown(workbook)["Data"]);
    auto cell = [&](int32_t row) {
      if (static_cast<size_t>(row) > shown.size()) return std::string();
      const std::vector<std::string>& cells = shown[static_cast<size_t>(row - 1)];
      return static_cast<size_t>(column) <= cells.size() ? cells[static_cast<size_t>(column - 1)]
                                                         : std::string();
    };
    EXPECT_EQ(cell(kNameRow), "Genoué (1)");
    EXPECT_EQ(cell(kUnitRow), "mm");
    ASSERT_FALSE(cell(kFirstDataRow).empty());
    EXPECT_NEAR(std::stod(cell(kFirstDataRow)), KneeX(0), 1e-3);
  }
  ExpectShown(trial, "reopened");
  StopProgram();

  StartViewer(folder);
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  ExpectShown(report->GetRoot()->FindNode("Marche.c3d", true), "viewer");
}

}  // namespace
}  // namespace c3d_windows_names_test
