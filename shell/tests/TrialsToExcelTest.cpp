// "Send Trials to Excel..." of a walk imported from a C3D file, with gait events, into the gait
// report template the program ships: every temporal parameter of the trial's Analysis folder goes
// under its heading (overall, left and right) in the unit written above it, as the program shows
// it; a trial that gives the template nothing is said, and no workbook is written for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VType.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DSampleFile.h"
#include "office/VExcelExport.h"
#include "platform/ctl/ListView.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/office/XlsxWorkbook.h"
#include "platform/testkit/OfficeSuite.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/OfficeExportResources.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VDlgTrialsToExport.h"
#include "shell/VMainFrame.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/ReportAppFixture.h"
#include "shell/tests/C3DFileEvents.h"
#include "units/VUnit.h"

namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;
using plat::office::XlsxWorkbook;

// The template the program ships, from the source tree.
std::string ShippedTemplate() {
  return (fs::path(plat::testkit::test_data_dir()) / ".." / "resources" / "data" /
          "ValdrinGaitReport.xlsx")
      .lexically_normal()
      .string();
}

VTreeNode* TrialFolderOfType(VTreeNode* folder, uint32_t type) {
  if (folder->GetElementType() == type) return folder;
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VTreeNode* found = TrialFolderOfType(folder->GetChild(i), type)) return found;
  }
  return nullptr;
}

// A workbook the command wrote, its Data sheet and the column of each name in the sheet's
// second row.
struct SentWorkbook {
  std::unique_ptr<XlsxWorkbook> book;
  plat::office::Worksheet* data = nullptr;
  std::map<std::string, int32_t> columns;
};

SentWorkbook OpenSent(const std::string& path) {
  SentWorkbook sent;
  sent.book = XlsxWorkbook::open(path);
  sent.data = sent.book ? VExcelExport::GetWorksheet(*sent.book, "Data") : nullptr;
  for (int32_t column = 1; sent.data && !plat::office::is_empty(sent.data->cell(2, column));
       ++column)
    sent.columns[plat::office::to_text(sent.data->cell(2, column))] = column;
  return sent;
}

class TrialsToExcelTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    // A new report made with "New", as a person makes one.
    report_ = NewReportFromMenu("Walk");
    ASSERT_NE(report_, nullptr);
    workbooks_ = home().path() + "/workbooks";
    fs::create_directories(workbooks_);
    VPreferences& preferences = VPreferences::Instance();
    preferences.excel_export_folder = workbooks_;
    preferences.excel_template_file = ShippedTemplate();
    // The sample's forefoot markers stand for the toes.
    preferences.left_foot_marker = "LFT1";
    preferences.right_foot_marker = "RFT1";
  }

  VTreeNode* Import(const std::string& name) {
    VTreeNode* trial = ImportTrial();
    if (trial != nullptr) trial->SetName(name);
    return trial;
  }

  // One gait cycle of each side with the other side's events inside it, the forefoot markers
  // belonging to their sides, and the temporal parameters worked out.
  struct Event {
    uint32_t kind;
    double time;
  };
  static constexpr uint32_t kContact = VDataEventInstant::kFootContact;
  static constexpr uint32_t kOff = 2;
  static void AddGaitEvents(VTreeNode& trial) {
    AddGaitEvents(trial, {{kContact, 0.30}, {kOff, 0.96}, {kContact, 1.40}, {kOff, 2.06}},
                  {{kOff, 0.42}, {kContact, 0.86}, {kOff, 1.50}, {kContact, 1.96}});
  }
  // Cycles of 1.1 s inside the frames where both forefoot markers are seen (LFT1 from frame 26,
  // 0.50 s): left 1.00 s to 2.10 s (frames 51 to 106), right 1.56 s to 2.66 s (frames 79 to 134).
  // The walk imported under the name with them; its Analysis folder, or null.
  VTreeNode* ImportWithSeenCycles(const std::string& name) {
    VTreeNode* trial = Import(name);
    if (trial == nullptr) return nullptr;
    AddGaitEvents(*trial, {{kContact, 1.00}, {kOff, 1.66}, {kContact, 2.10}, {kOff, 2.76}},
                  {{kOff, 1.12}, {kContact, 1.56}, {kOff, 2.20}, {kContact, 2.66}});
    return TrialFolderOfType(trial, element_type::kAnalysis);
  }
  static void AddGaitEvents(VTreeNode& trial, const std::vector<Event>& left,
                            const std::vector<Event>& right) {
    VRef<VTreeNode> events = MakeRef<VTreeNode>("Events", element_type::kEvents);
    trial.AddChild(events.get(), true);
    const auto side = [&](const char* name, const std::vector<Event>& list) {
      VRef<VEventContext> context = MakeRef<VEventContext>(name);
      events->AddChild(context.get(), true);
      for (const Event& e : list) {
        const std::string event_name = "Event " + std::to_string(context->GetDataCount() + 1);
        VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>(event_name, e.kind, e.time);
        context->AddData(event.get());
      }
      context->SetMasks(0, 0);
    };
    side("Left", left);
    side("Right", right);
    VTreeNode* markers = TrialFolderOfType(&trial, element_type::kTrajectories);
    for (int32_t i = 0; markers != nullptr && i < markers->GetDataCount(); ++i) {
      auto* series = dynamic_cast<VDataTimeSeries*>(markers->GetData(i));
      if (series == nullptr) continue;
      if (series->GetName(false) == "LFT1") series->SetContextName("Left");
      if (series->GetName(false) == "RFT1") series->SetContextName("Right");
    }
    trial.CalcTemporalParameters(true, false);
  }

  // "Send Trials to Excel..." with the rows ticked; `then` adds what is asked after the choice.
  void Send(std::vector<int32_t> rows, const std::function<void()>& then = {}) {
    prompts()
        .expect_dialog(VDlgTrialsToExport::kTemplateId)
        .drive([rows](plat::dlg::DialogDriver& dialog) {
          namespace lv = plat::ctl;
          for (int32_t row : rows) {
            lv::ListItemRecord state;
            state.state = VDlgTrialsToExport::kChecked;
            state.state_mask = lv::lvis::kStateImageMask;
            plat::ui::send_message(dialog.control(ids::kTrialsToExportList), lv::lvm::kSetItemState,
                                   static_cast<plat::ui::WParam>(row),
                                   reinterpret_cast<plat::ui::LParam>(&state));
          }
        })
        .answer(plat::dlg::kIdOk);
    if (then) then();
    ASSERT_TRUE(
        app_->GetMainFrame()->query_state(VValdrinViewerDoc::kCmdSendTrialsToExcel).enabled());
    ASSERT_TRUE(Choose(VValdrinViewerDoc::kCmdSendTrialsToExcel));
    plat::ui::pump_pending();
  }

  VValdrinViewerDoc* report_ = nullptr;
  std::string workbooks_;
};

TEST_F(TrialsToExcelTest, EveryTemporalParameterGoesUnderItsSidedHeadingInItsUnit) {
  VTreeNode* trial = Import("Walk 1");
  ASSERT_NE(trial, nullptr);
  AddGaitEvents(*trial);
  VTreeNode* analysis = TrialFolderOfType(trial, element_type::kAnalysis);
  ASSERT_NE(analysis, nullptr);
  // The cadence, stride time and foot off of each side at least, and the overall cadence.
  ASSERT_GE(analysis->GetDataCount(), 7);

  Send({0});
  const std::string path = workbooks_ + "/Walk 1.xlsx";
  ASSERT_TRUE(fs::exists(path));
  SentWorkbook sent = OpenSent(path);
  plat::office::Worksheet* data = sent.data;
  ASSERT_NE(data, nullptr);
  std::map<std::string, int32_t>& columns = sent.columns;
  EXPECT_EQ(columns.size(), 27u);

  // Each value as the program shows it, under the unit it names.
  for (int32_t i = 0; i < analysis->GetDataCount(); ++i) {
    VData* value = analysis->GetData(i);
    const std::string name = value->GetDisplayName();
    ASSERT_TRUE(columns.contains(name)) << name;
    const int32_t column = columns[name];
    const VType& stored = value->GetValueAt(0);
    const VUnit* unit = stored.GetUnit();
    ASSERT_NE(unit, nullptr) << name;
    EXPECT_NEAR(plat::office::to_double(data->cell(5, column)), unit->FromBase(stored.AsDouble()),
                1e-9)
        << name;
    const std::string symbol = unit->GetSymbol() == "?" ? std::string() : unit->GetSymbol();
    EXPECT_EQ(plat::office::to_text(data->cell(4, column)), symbol) << name;
  }
  // One spelling a unit across the row, the template's own texts included; nothing for a
  // plain number (the limp index).
  EXPECT_EQ(plat::office::to_text(data->cell(4, columns["Left Stride Time"])), "s");
  EXPECT_EQ(plat::office::to_text(data->cell(4, columns["Left Foot Off"])), "%");
  EXPECT_EQ(plat::office::to_text(data->cell(4, columns["Right Stride Length"])), "m");
  EXPECT_EQ(plat::office::to_text(data->cell(4, columns["Left Stride Length"])), "m");
  EXPECT_EQ(plat::office::to_text(data->cell(4, columns["Left Limp Index"])), "");

  // LibreOffice reads the same sheet: the names, the units and the values as shown.
  if (plat::testkit::office_suite_installed()) {
    std::map<std::string, std::string> sheets = plat::testkit::workbook_as_shown(path);
    const std::string& shown = sheets["Data"];
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < shown.size(); at = end + 1) {
      end = shown.find('\n', at);
      if (end == std::string::npos) end = shown.size();
      lines.push_back(shown.substr(at, end - at));
    }
    ASSERT_GE(lines.size(), 5u) << shown;
    std::string names;
    std::string units;
    for (int32_t column = 1; column <= static_cast<int32_t>(columns.size()); ++column) {
      names += (column > 1 ? "," : "") + plat::office::to_text(data->cell(2, column));
      units += (column > 1 ? "," : "") + plat::office::to_text(data->cell(4, column));
    }
    EXPECT_EQ(lines[1].substr(0, names.size()), names);
    EXPECT_EQ(lines[3].substr(0, units.size()), units);
    EXPECT_NE(lines[4].find("109.09"), std::string::npos) << lines[4];  // the left cadence
  }
  // The left cycle lasts 1.1 s: 2 steps in it, 109.1 steps a minute.
  EXPECT_EQ(plat::office::to_text(data->cell(4, columns["Left Cadence"])), "steps/min");
  EXPECT_NEAR(plat::office::to_double(data->cell(5, columns["Left Cadence"])), 120 / 1.1, 1e-6);
  EXPECT_NEAR(plat::office::to_double(data->cell(5, columns["Right Stride Time"])), 1.1, 1e-6);
  EXPECT_NEAR(plat::office::to_double(data->cell(5, columns["Left Foot Off"])), 60, 1e-6);
}

TEST_F(TrialsToExcelTest, TheLengthsAndSpeedsAreThoseOfTheFootMarkersInTheFile) {
  VTreeNode* analysis = ImportWithSeenCycles("Walk 1");
  ASSERT_NE(analysis, nullptr);

  // Worked out from the file's samples (POINT:SCALE 0.08333 mm): LFT1 at frames 51 and 106 and
  // RFT1 at frame 79 for the left side; RFT1 at 79 and 134 and LFT1 at 106 for the right.
  struct Expected {
    const char* name;
    double value;  // metres, metres a second, seconds or percent of the cycle
  };
  const Expected expected[] = {
      {"Left Stride Length", 0.482994},
      {"Left Walking Speed", 0.439085},
      {"Left Step Length", 0.287086},
      {"Left Step Width", 0.340414},
      {"Right Stride Length", 0.575087},
      {"Right Walking Speed", 0.522806},
      {"Right Step Length", 0.305291},
      {"Right Step Width", 0.354275},
      {"Left Opposite Foot Off", 0.12 / 1.1 * 100},
      {"Left Opposite Foot Contact", 0.56 / 1.1 * 100},
      {"Left Foot Off", 0.66 / 1.1 * 100},
      {"Left Step Time", 0.54},
      {"Left Single Support", 0.44},
      {"Left Double Support", 0.22},
      {"Left Limp Index", 1.0},
  };
  for (const Expected& e : expected) {
    VData* value = analysis->FindData(e.name, false, true);
    ASSERT_NE(value, nullptr) << e.name;
    EXPECT_NEAR(value->GetValueAt(0).AsDouble(), e.value, 1e-5) << e.name;
  }

  Send({0});
  SentWorkbook sent = OpenSent(workbooks_ + "/Walk 1.xlsx");
  plat::office::Worksheet* data = sent.data;
  ASSERT_NE(data, nullptr);
  std::map<std::string, int32_t>& columns = sent.columns;
  // The lengths in metres, the speed in metres a second, as the template's units say.
  EXPECT_EQ(plat::office::to_text(data->cell(4, columns["Left Stride Length"])), "m");
  EXPECT_NEAR(plat::office::to_double(data->cell(5, columns["Left Stride Length"])), 0.482994,
              1e-5);
  EXPECT_EQ(plat::office::to_text(data->cell(4, columns["Right Walking Speed"])), "m/s");
  EXPECT_NEAR(plat::office::to_double(data->cell(5, columns["Right Walking Speed"])), 0.522806,
              1e-5);
}

TEST_F(TrialsToExcelTest, ATrialWithNothingForTheTemplateIsSaidAndWritesNoWorkbook) {
  ASSERT_NE(Import("Static"), nullptr);
  Send({0}, [this] {
    prompts()
        .expect_message_box()
        .with_text("Nothing to write: the data hold none of the values the Excel template asks for")
        .with_text(workbooks_ + "/Static.xlsx")
        .answer(plat::prompt::kAnswerOk);
  });
  EXPECT_TRUE(fs::is_empty(workbooks_));
}

// A trial without the foot markers the options name says which it lacks, as well as that the
// temporal parameters need gait events.
TEST_F(TrialsToExcelTest, ATrialWithoutTheNamedFootMarkersSaysWhichItLacks) {
  VPreferences::Instance().left_foot_marker = "LTOE";
  VPreferences::Instance().right_foot_marker = "RFT1";
  ASSERT_NE(Import("Static"), nullptr);
  Send({0}, [this] {
    prompts()
        .expect_message_box()
        .with_text("Nothing to write")
        .with_text("This trial lacks the foot markers LTOE that Analysis > Properties names")
        .answer(plat::prompt::kAnswerOk);
  });
  EXPECT_TRUE(fs::is_empty(workbooks_));
}

// A trial with nothing for the template, ticked before one with gait events, is skipped with its
// message; the other's workbook is written, and the trials not written are named at the end.
TEST_F(TrialsToExcelTest, ATrialWithNothingToWriteIsSkippedAndTheOthersAreWritten) {
  ASSERT_NE(Import("Static"), nullptr);
  VTreeNode* walk = Import("Walk 1");
  ASSERT_NE(walk, nullptr);
  AddGaitEvents(*walk);
  Send({0, 1}, [this] {
    prompts()
        .expect_message_box()
        .with_text("Nothing to write")
        .with_text(workbooks_ + "/Static.xlsx")
        .answer(plat::prompt::kAnswerOk);
    prompts()
        .expect_message_box(ids::kExcelTrialsNotWritten)
        .with_text("No workbook was written for these trials:\nStatic")
        .answer(plat::prompt::kAnswerOk);
  });
  EXPECT_FALSE(fs::exists(workbooks_ + "/Static.xlsx"));
  const std::string path = workbooks_ + "/Walk 1.xlsx";
  ASSERT_TRUE(fs::exists(path));
  std::unique_ptr<XlsxWorkbook> book = XlsxWorkbook::open(path);
  plat::office::Worksheet* data = VExcelExport::GetWorksheet(*book, "Data");
  ASSERT_NE(data, nullptr);
  int32_t values = 0;
  for (int32_t column = 1; !plat::office::is_empty(data->cell(2, column)); ++column)
    values += plat::office::is_empty(data->cell(5, column)) ? 0 : 1;
  EXPECT_GE(values, 7);
}

// The foot markers are one setting for all trials. The sample walk (forefoot markers LFT1 and
// RFT1) and the CGM2.4 walk (toe markers LTOE and RTOE, its gait events in its file) in one
// report, the names set to the CGM2.4 walk's and the sample walk given an earlier right foot
// contact: Generate Params on the sample walk gives what its events give alone, worked out
// anew, and nothing its markers were needed for; none of its earlier numbers stays. The CGM2.4
// walk gets every parameter, its cadences those of its file's foot strikes. With the names the
// other way, its workbook is written with what its events give.
TEST_F(TrialsToExcelTest, TemporalParametersAreNeverStaleWhateverFootMarkersAreNamed) {
  // Cycles where both forefoot markers are seen: every parameter is worked out.
  VTreeNode* analysis = ImportWithSeenCycles("Walk 1");
  ASSERT_NE(analysis, nullptr);
  VTreeNode* walk = analysis->FindAncestorOfType(element_type::kFile);
  ASSERT_NE(walk, nullptr);
  ASSERT_NE(analysis->FindData("Left Step Length", false, true), nullptr);
  const std::string cgm_path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const c3dsample::C3DSampleFile file(cgm_path);
  VTreeNode* cgm = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), cgm_path,
      std::source_location::current());
  ASSERT_NE(cgm, nullptr);
  cgm->SetName("CGM");

  VPreferences& preferences = VPreferences::Instance();
  preferences.left_foot_marker = "LTOE";
  preferences.right_foot_marker = "RTOE";
  preferences.nominated_cycles[VPreferences::kNominatedForTemporal] = 0;  // first cycles
  // A right foot contact before the others: the first right cycle is 0.90 s to 1.56 s.
  auto* right = dynamic_cast<VEventContext*>(walk->FindNode("Right", true));
  ASSERT_NE(right, nullptr);
  VRef<VDataEventInstant> contact = MakeRef<VDataEventInstant>("Event 9", kContact, 0.90);
  right->AddData(contact.get());
  right->SetMasks(0, 0);

  // Analysis > Generate Params from the menu of each trial's Analysis folder in the data bar.
  VTreeDialogbar& bar = *app_->GetMainFrame()->GetTreeDialogbar();
  const auto generate = [&](VTreeNode* trial) -> VTreeNode* {
    VTreeNode* folder = TrialFolderOfType(trial, element_type::kAnalysis);
    if (folder == nullptr || !shell::testing::ClickBarFolder(Input(), bar, folder)) return nullptr;
    shell::testing::ChooseOnBarSelection(Input(), prompts(), bar,
                                         VTreeNode::kCommandGenerateParams);
    return folder;
  };
  const auto value = [](VTreeNode* folder, const char* name) {
    VData* data = folder->FindData(name, false, true);
    return data != nullptr ? data->GetValueAt(0).AsDouble() * 120 : -1.0;  // steps a minute
  };
  ASSERT_EQ(generate(walk), analysis);
  std::vector<std::string> names;
  for (int32_t i = 0; i < analysis->GetDataCount(); ++i)
    names.push_back(analysis->GetData(i)->GetDisplayName());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Cadence", "Left Cadence", "Left Foot Off",
                                             "Left Stride Time", "Right Cadence", "Right Foot Off",
                                             "Right Stride Time"}));
  EXPECT_NEAR(value(analysis, "Left Cadence"), 120 / 1.1, 1e-6);
  EXPECT_NEAR(value(analysis, "Right Cadence"), 120 / 0.66, 1e-6) << "not the earlier 109.1";
  EXPECT_NEAR(value(analysis, "Cadence"), (120 / 1.1 + 120 / 0.66) / 2, 1e-6);

  VTreeNode* cgm_analysis = generate(cgm);
  ASSERT_NE(cgm_analysis, nullptr);
  EXPECT_NEAR(value(cgm_analysis, "Left Cadence"), shell::test::FirstCycleCadence(file, "Left"),
              1e-6);
  EXPECT_NEAR(value(cgm_analysis, "Right Cadence"), shell::test::FirstCycleCadence(file, "Right"),
              1e-6);
  EXPECT_NE(cgm_analysis->FindData("Left Step Length", false, true), nullptr);

  // The names the other way: the CGM2.4 walk lacks them, its events still give its cadences,
  // and its workbook is written with them.
  preferences.left_foot_marker = "LFT1";
  preferences.right_foot_marker = "RFT1";
  ASSERT_EQ(generate(cgm), cgm_analysis);
  EXPECT_EQ(cgm_analysis->FindData("Left Step Length", false, true), nullptr);
  Send({1});
  SentWorkbook sent = OpenSent(workbooks_ + "/CGM.xlsx");
  ASSERT_NE(sent.data, nullptr) << "the CGM2.4 walk's workbook is written";
  const auto cell = [&sent](const char* name) { return sent.data->cell(5, sent.columns[name]); };
  EXPECT_NEAR(plat::office::to_double(cell("Left Cadence")),
              shell::test::FirstCycleCadence(file, "Left"), 1e-4);
  EXPECT_NEAR(plat::office::to_double(cell("Right Cadence")),
              shell::test::FirstCycleCadence(file, "Right"), 1e-4);
  EXPECT_TRUE(plat::office::is_empty(cell("Left Step Length")));
}

}  // namespace
