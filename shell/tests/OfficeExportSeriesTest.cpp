// "Send Trials to Excel..." of a walk imported from its C3D file, read back through the office
// suite a person opens the workbook with: each curve the template names goes under its heading,
// NUM_ELEM + 1 rows over the first cycle of its side (or over the whole trial when it has no
// side), in the unit written above it; analogue channels at their own rate; rows where the file
// has no sample are empty, not 0 and not a value the file does not hold. Every number is worked
// out here from the file's own bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "drawing/IVisualClock.h"
#include "fileio/tests/C3DSampleFile.h"
#include "office/VExcelExport.h"
#include "platform/ctl/ListView.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/office/XlsxWorkbook.h"
#include "platform/testkit/OfficeSuite.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgAverageWithinTrial.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VDlgTrialsToExport.h"
#include "shell/VMainFrame.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/ReportAppFixture.h"
#include "shell/tests/C3DFileEvents.h"
#include "units/VUnitManager.h"

namespace office_export_series_test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;
using plat::office::XlsxWorkbook;

constexpr int32_t kElements = 50;  // NUM_ELEM of the shipped template
constexpr int32_t kNameRow = 2;
constexpr int32_t kUnitRow = 4;
constexpr int32_t kFirstDataRow = 5;
constexpr int32_t kContextRow = 3;

std::string ShippedTemplate() {
  return (fs::path(plat::testkit::test_data_dir()) / ".." / "resources" / "data" /
          "ValdrinGaitReport.xlsx")
      .lexically_normal()
      .string();
}

// A curve of the file, as the file holds it: samples at a rate from the time of the first frame,
// each sample's value or nothing where the file marks it missing.
struct FileCurve {
  double start = 0;
  double rate = 0;
  std::vector<std::optional<double>> samples;

  double End() const { return start + static_cast<double>(samples.size() - 1) / rate; }
  // The value at a time between two samples, as a person reads the curve: the straight line
  // between the samples on either side; nothing when either of them is missing.
  std::optional<double> At(double t) const {
    double c = (t - start) * rate;
    if (std::abs(c - std::round(c)) < 1e-4) c = std::round(c);
    if (c < 0 || c > static_cast<double>(samples.size() - 1)) return std::nullopt;
    const auto lower = static_cast<size_t>(std::floor(c));
    const auto upper = static_cast<size_t>(std::ceil(c));
    if (!samples[lower] || !samples[upper]) return std::nullopt;
    if (lower == upper) return samples[lower];
    const double w = c - static_cast<double>(lower);
    return *samples[lower] * (1 - w) + *samples[upper] * w;
  }
};

FileCurve PointCurve(const c3dsample::C3DSampleFile& file, const std::string& label,
                     size_t coordinate) {
  FileCurve curve;
  curve.rate = file.PointRate();
  curve.start = static_cast<double>(file.FirstFrame() - 1) / curve.rate;
  const int point = file.IndexOf("POINT:LABELS", label);
  EXPECT_GE(point, 0) << label;
  for (size_t k = 0; point >= 0 && k < file.Frames(); ++k) {
    if (file.Point(k, static_cast<size_t>(point), 3) < 0)
      curve.samples.push_back(std::nullopt);
    else
      curve.samples.push_back(file.Point(k, static_cast<size_t>(point), coordinate));
  }
  return curve;
}

FileCurve AnalogueCurve(const c3dsample::C3DSampleFile& file, const std::string& label) {
  FileCurve curve;
  curve.rate = file.PointRate() * static_cast<double>(file.SamplesPerFrame());
  curve.start = static_cast<double>(file.FirstFrame() - 1) / file.PointRate();
  const int channel = file.IndexOf("ANALOG:LABELS", label);
  EXPECT_GE(channel, 0) << label;
  for (size_t k = 0; channel >= 0 && k < file.Frames(); ++k) {
    for (size_t s = 0; s < file.SamplesPerFrame(); ++s)
      curve.samples.push_back(file.Analogue(k, s, static_cast<size_t>(channel)));
  }
  return curve;
}

class OfficeExportSeriesTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    ASSERT_NE(NewReportFromMenu("Walk"), nullptr);
    workbooks_ = home().path() + "/workbooks";
    fs::create_directories(workbooks_);
    VPreferences& preferences = VPreferences::Instance();
    preferences.excel_export_folder = workbooks_;
    // Force plate channels are exported as they are, not enveloped as muscle signals.
    preferences.assume_enveloped_emg = 1;
  }

  // The shipped template with the names added after its own along the Data sheet's name row
  // (and the normal names along the Normal sheet's, each after a column for its lower limits).
  std::string TemplateNaming(const std::vector<std::string>& names,
                             const std::vector<std::string>& normal_names = {}) {
    std::unique_ptr<XlsxWorkbook> book = XlsxWorkbook::open(ShippedTemplate());
    plat::office::Worksheet* data = VExcelExport::GetWorksheet(*book, "Data");
    int32_t column = 1;
    while (!plat::office::is_empty(data->cell(kNameRow, column))) ++column;
    for (const std::string& name : names) data->set_cell(kNameRow, column++, name);
    plat::office::Worksheet* normal = VExcelExport::GetWorksheet(*book, "Normal");
    column = 1;
    while (!plat::office::is_empty(normal->cell(kNameRow, column))) ++column;
    for (const std::string& name : normal_names) {
      normal->set_cell(kNameRow, column++, name + " (lower)");
      normal->set_cell(kNameRow, column++, name);
    }
    const std::string path = home().path() + "/program/Curves.xlsx";
    book->save_as(path, plat::office::Package::Replace::Existing);
    return path;
  }

  void Send(std::vector<int32_t> rows) {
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
    ASSERT_TRUE(Choose(VValdrinViewerDoc::kCmdSendTrialsToExcel));
    plat::ui::pump_pending();
  }

  std::string workbooks_;
};

TEST_F(OfficeExportSeriesTest, EveryCurveIsTheFilesOwnOverItsCycleAndGapsStayEmpty) {
  const std::string walk_path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const std::string plates_path = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  const c3dsample::C3DSampleFile walk(walk_path);
  const c3dsample::C3DSampleFile plates(plates_path);
  const std::vector<double> strikes = shell::test::FileEventTimes(walk, "Left", "Foot Strike");
  ASSERT_GE(strikes.size(), 3u);
  // Kinetic data belong to the cycle in which the foot is on the plate: the one holding the
  // file's general "Left-FP" event.
  const std::vector<double> on_plate = shell::test::FileEventTimes(walk, "General", "Left-FP");
  ASSERT_EQ(on_plate.size(), 1u);
  size_t plate_cycle = 0;
  while (plate_cycle + 2 < strikes.size() && strikes[plate_cycle + 1] <= on_plate[0]) ++plate_cycle;
  const double kinetic_start = strikes[plate_cycle];
  const double kinetic_end = strikes[plate_cycle + 1];
  // The foot reaches the plate in a later cycle than the first: kinetic and kinematic columns
  // come from different cycles of one side.
  ASSERT_GT(plate_cycle, 0u);
  // A trial's curves cover its frames: from the first frame's time to the last's.
  const double plates_end = static_cast<double>(plates.Frames() - 1) / plates.PointRate();

  struct Case {
    const char* workbook;  // the trial's workbook
    const char* column;    // the heading in the template
    FileCurve curve;       // the file's samples
    double start, end;     // the time range the rows cover
    const char* unit;      // the unit row
    const char* context;   // the context row
    bool gaps;             // whether rows fall where the file has no sample
  };
  const auto in_metres = [](FileCurve curve) {
    for (std::optional<double>& sample : curve.samples) {
      if (sample) *sample /= 1000;
    }
    return curve;
  };
  const std::vector<Case> cases = {
      // A left angle over the first left cycle, every sample there.
      {"Walk", "LKneeAngles (1)", PointCurve(walk, "LKneeAngles", 0), strikes[0], strikes[1], "deg",
       "Left", false},
      // A left moment (the file's newton millimetres in newton metres) and power over the cycle
      // on the plate.
      {"Walk", "LHipMoment (1)", in_metres(PointCurve(walk, "LHipMoment", 0)), kinetic_start,
       kinetic_end, "Nm", "Left", false},
      {"Walk", "LHipPower", PointCurve(walk, "LHipPower", 2), kinetic_start, kinetic_end, "W",
       "Left", false},
      // A marker the file first sees at its 26th frame and loses at its 446th, over the whole
      // trial.
      {"Plates", "LFT1 (1)", PointCurve(plates, "LFT1", 0), 0.0, plates_end, "mm", "", true},
      // A marker the file loses from 6.86 s to 7.08 s: the rows there have nothing to show.
      {"Plates", "PV2 (2)", PointCurve(plates, "PV2", 1), 0.0, plates_end, "mm", "", true},
      // An analogue channel at its own rate (four samples a frame); its digital units are plain
      // numbers.
      {"Plates", "CH16", AnalogueCurve(plates, "CH16"), 0.0, plates_end, "", "", false},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.column);
  VPreferences::Instance().excel_template_file = TemplateNaming(names);

  VTreeNode* trial = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), walk_path,
      std::source_location::current());
  ASSERT_NE(trial, nullptr);
  trial->SetName("Walk");
  trial = ImportTrialAt(plates_path);
  ASSERT_NE(trial, nullptr);
  trial->SetName("Plates");
  Send({0, 1});

  struct Written {
    std::unique_ptr<XlsxWorkbook> book;
    plat::office::Worksheet* data = nullptr;
    std::map<std::string, int32_t> columns;
    std::vector<std::vector<std::string>> shown;  // as the office suite shows it, when it is there
  };
  std::map<std::string, Written> workbooks;
  for (const char* name : {"Walk", "Plates"}) {
    const std::string path = workbooks_ + "/" + name + ".xlsx";
    ASSERT_TRUE(fs::exists(path)) << path;
    Written& w = workbooks[name];
    w.book = XlsxWorkbook::open(path);
    w.data = VExcelExport::GetWorksheet(*w.book, "Data");
    ASSERT_NE(w.data, nullptr);
    for (int32_t column = 1; !plat::office::is_empty(w.data->cell(kNameRow, column)); ++column)
      w.columns[plat::office::to_text(w.data->cell(kNameRow, column))] = column;
    if (plat::testkit::office_suite_installed())
      w.shown = plat::testkit::sheet_rows(plat::testkit::workbook_as_shown(path)["Data"]);
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    Written& w = workbooks[c.workbook];
    ASSERT_TRUE(w.columns.contains(c.column));
    const int32_t column = w.columns[c.column];
    const auto shown = [&](int32_t row) -> std::optional<std::string> {
      if (w.shown.empty()) return std::nullopt;
      if (static_cast<size_t>(row) > w.shown.size()) return std::string();
      const std::vector<std::string>& cells = w.shown[static_cast<size_t>(row - 1)];
      return static_cast<size_t>(column) <= cells.size() ? cells[static_cast<size_t>(column - 1)]
                                                         : std::string();
    };
    EXPECT_EQ(plat::office::to_text(w.data->cell(kUnitRow, column)), c.unit);
    EXPECT_EQ(plat::office::to_text(w.data->cell(kContextRow, column)), c.context);
    if (std::optional<std::string> text = shown(kUnitRow)) {
      EXPECT_EQ(*text, c.unit);
    }
    int32_t gaps = 0;
    for (int32_t j = 0; j <= kElements; ++j) {
      const double t = c.start + (c.end - c.start) * j / kElements;
      const std::optional<double> expected = c.curve.At(t);
      const plat::office::Variant cell = w.data->cell(kFirstDataRow + j, column);
      const std::optional<std::string> text = shown(kFirstDataRow + j);
      if (!expected) {
        ++gaps;
        EXPECT_EQ(plat::office::to_text(cell), "") << "row " << j << " at " << t << " s";
        if (text) {
          EXPECT_EQ(*text, "") << "row " << j;
        }
        continue;
      }
      // Event times are held to the precision of the file's (single precision) numbers.
      const double tolerance = 1e-4 * std::max(1.0, std::abs(*expected));
      ASSERT_FALSE(plat::office::is_empty(cell)) << "row " << j << " at " << t << " s";
      EXPECT_NEAR(plat::office::to_double(cell), *expected, tolerance)
          << "row " << j << " at " << t << " s";
      if (text) {
        ASSERT_FALSE(text->empty()) << "row " << j;
        EXPECT_NEAR(std::stod(*text), *expected, tolerance) << "row " << j << " shown as " << *text;
      }
    }
    EXPECT_EQ(gaps > 0, c.gaps) << gaps;
    // Nothing after the last row.
    EXPECT_TRUE(plat::office::is_empty(w.data->cell(kFirstDataRow + kElements + 1, column)));
  }

  // The layout sheet names the side's cycle of the kinematic columns: the first, with the file's
  // events inside it at their share of it. The kinetic columns are not over it.
  plat::office::Worksheet* layout = workbooks["Walk"].book->sheet(1);
  ASSERT_NE(layout, nullptr);
  std::map<std::string, int32_t> headings;
  for (int32_t column = 1; column < 40; ++column)
    headings[plat::office::to_text(layout->cell(1, column))] = column;
  int32_t left_row = 0;
  for (int32_t row = 2; row < 40 && left_row == 0; ++row) {
    if (plat::office::to_text(layout->cell(row, 1)).starts_with("NAME_CONTEXT") &&
        plat::office::to_text(layout->cell(row, headings["VAL"])) == "Left")
      left_row = row;
  }
  ASSERT_NE(left_row, 0);
  const auto layout_number = [&](const std::string& heading) {
    EXPECT_TRUE(headings.contains(heading)) << heading;
    return plat::office::to_double(layout->cell(left_row, headings[heading]));
  };
  EXPECT_NEAR(layout_number("CONTEXTSTART"), strikes[0], 1e-4);
  EXPECT_NEAR(layout_number("CONTEXTEND"), strikes[1], 1e-4);
  std::vector<double> inside;
  for (double t : shell::test::FileEventTimes(walk, "Left")) {
    if (t > strikes[0] + 1e-4 && t < strikes[1] - 1e-4) inside.push_back(t);
  }
  ASSERT_FALSE(inside.empty());
  EXPECT_EQ(layout_number("EVENT_COUNT"), static_cast<double>(inside.size()));
  for (size_t e = 0; e < inside.size(); ++e) {
    EXPECT_NEAR(layout_number("EVENTVAL" + std::to_string(e + 1)),
                (inside[e] - strikes[0]) * 100 / (strikes[1] - strikes[0]), 1e-3)
        << "event " << e + 1;
  }
}

// Two reports open, each with a trial named "Walk": the walk's report brought in front from the
// Window menu, its left context's second foot strike moved earlier from the event bar and not
// saved. Its knee angle goes out over the cycle as it now is, and nothing of the other report's
// trial does.
TEST_F(OfficeExportSeriesTest, TheFrontReportsTrialGoesOutWithItsUnsavedEventEdit) {
  const std::string walk_path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const c3dsample::C3DSampleFile walk(walk_path);
  const std::vector<double> strikes = shell::test::FileEventTimes(walk, "Left", "Foot Strike");
  ASSERT_GE(strikes.size(), 2u);
  VPreferences::Instance().excel_template_file = TemplateNaming({"LKneeAngles (1)", "CH16"});

  VValdrinViewerDoc* walk_report = ActiveReport();
  VTreeNode* trial = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), walk_path,
      std::source_location::current());
  ASSERT_NE(trial, nullptr);
  trial->SetName("Walk");
  ASSERT_TRUE(walk_report->OnSaveDocument(std::string()));
  shell::testing::AnswerNewReport(prompts(), "Run");
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileNew));
  ASSERT_NE(ActiveReport(), walk_report);
  ActiveReport()->GetReportTextData();
  VTreeNode* other = ImportTrial();
  ASSERT_NE(other, nullptr);
  other->SetName("Walk");
  const uint32_t entry = shell::testing::WindowMenuEntry(
      Input(), prompts(), app_->GetMainFrame()->handle(), walk_report->title());
  ASSERT_NE(entry, 0u);
  ASSERT_TRUE(Choose(entry));
  ASSERT_EQ(ActiveReport(), walk_report);

  auto* left = dynamic_cast<VEventContext*>(trial->FindNode("Left", true));
  ASSERT_NE(left, nullptr);
  VDataEventInstant* second = nullptr;
  for (int32_t i = 0; i < left->GetDataCount(); ++i) {
    auto* event = dynamic_cast<VDataEventInstant*>(left->GetData(i));
    if (event != nullptr && std::abs(event->GetTime() - strikes[1]) < 1e-3) second = event;
  }
  ASSERT_NE(second, nullptr);
  const double moved = strikes[1] - 0.2;
  // Dropped on the event bar, as a drag gives it: a time in seconds.
  ASSERT_TRUE(VDrawingServices::Get().MoveEvent(
      *second, VDouble(moved, VUnitManager::Instance().FindUnit("s"))));
  ASSERT_NE(walk_report->GetModified(), 0);

  Send({0});
  std::unique_ptr<XlsxWorkbook> book = XlsxWorkbook::open(workbooks_ + "/Walk.xlsx");
  ASSERT_NE(book, nullptr);
  plat::office::Worksheet* data = VExcelExport::GetWorksheet(*book, "Data");
  std::map<std::string, int32_t> columns;
  for (int32_t column = 1; !plat::office::is_empty(data->cell(kNameRow, column)); ++column)
    columns[plat::office::to_text(data->cell(kNameRow, column))] = column;
  const FileCurve knee = PointCurve(walk, "LKneeAngles", 0);
  for (int32_t j = 0; j <= kElements; ++j) {
    const double t = strikes[0] + (moved - strikes[0]) * j / kElements;
    const std::optional<double> expected = knee.At(t);
    ASSERT_TRUE(expected.has_value());
    EXPECT_NEAR(plat::office::to_double(data->cell(kFirstDataRow + j, columns["LKneeAngles (1)"])),
                *expected, 1e-4 * std::max(1.0, std::abs(*expected)))
        << "row " << j << " at " << t << " s";
    EXPECT_TRUE(plat::office::is_empty(data->cell(kFirstDataRow + j, columns["CH16"])))
        << "row " << j;
  }
  EXPECT_NE(walk_report->GetModified(), 0);
}

// Average Within Trial... of the walk's left cycles (51 points): the average goes to the Normal
// sheet as its lower and upper limits, the mean less and plus the standard deviation of the
// file's knee flexion at each share of the cycles, one row a point, in degrees.
TEST_F(OfficeExportSeriesTest, AnAverageGoesOutAsTheMeanLessAndPlusTheDeviationOfTheFilesCycles) {
  const std::string path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const c3dsample::C3DSampleFile walk(path);
  const std::vector<double> strikes = shell::test::FileEventTimes(walk, "Left", "Foot Strike");
  ASSERT_GE(strikes.size(), 3u);
  VPreferences::Instance().excel_template_file = TemplateNaming({}, {"LKneeAngles (1)"});
  VPreferences::Instance().averaged_kinds[element_type::kAngles] = 1;
  VTreeNode* trial = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), path, std::source_location::current());
  ASSERT_NE(trial, nullptr);
  trial->SetName("Walk");

  // Average Within Trial... from the trial's menu in the data bar.
  prompts()
      .expect_popup_menu()
      .with_item(VTreeNode::kCommandAverageWithinTrial)
      .choose(VTreeNode::kCommandAverageWithinTrial);
  prompts()
      .expect_dialog(VDlgAverageWithinTrial::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.set_check(VDlgAverageWithinTrial::kAcrossContextsControl, false));
        EXPECT_TRUE(dialog.set_check(VDlgAverageWithinTrial::kNominatedControl, true));
        EXPECT_TRUE(dialog.set_text(VDlgAverageWithinTrial::kSamplePointsControl, "51"));
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
      });
  VTreeDialogbar& bar = *app_->GetMainFrame()->GetTreeDialogbar();
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), bar, trial));
  plat::Handle control = plat::kNullHandle;
  plat::Point at;
  ASSERT_TRUE(shell::testing::SelectedItemAt(bar.GetCurrentTree()->handle(),
                                             bar.GetValueList()->handle(), control, at));
  Input().click(control, at, plat::ui::MouseButton::Right);
  plat::ui::pump_pending();
  ASSERT_TRUE(prompts().verify());
  ASSERT_NE(trial->FindNode("Averaged", true), nullptr);

  Send({0});
  std::unique_ptr<XlsxWorkbook> book = XlsxWorkbook::open(workbooks_ + "/Walk.xlsx");
  ASSERT_NE(book, nullptr);
  plat::office::Worksheet* normal = VExcelExport::GetWorksheet(*book, "Normal");
  int32_t upper = 1;
  while (plat::office::to_text(normal->cell(kNameRow, upper)) != "LKneeAngles (1)") {
    ASSERT_FALSE(plat::office::is_empty(normal->cell(kNameRow, upper)));
    ++upper;
  }
  const int32_t lower = upper - 1;
  EXPECT_EQ(plat::office::to_text(normal->cell(kUnitRow, lower)), "deg");
  EXPECT_EQ(plat::office::to_text(normal->cell(kUnitRow, upper)), "deg");
  const FileCurve knee = PointCurve(walk, "LKneeAngles", 0);
  const size_t cycles = strikes.size() - 1;
  for (int32_t j = 0; j <= kElements; ++j) {
    std::vector<double> values;
    for (size_t c = 0; c < cycles; ++c)
      values.push_back(*knee.At(strikes[c] + (strikes[c + 1] - strikes[c]) * j / kElements));
    double mean = 0;
    for (double one : values) mean += one / static_cast<double>(cycles);
    double squares = 0;
    for (double one : values) squares += (one - mean) * (one - mean);
    const double deviation = std::sqrt(squares / static_cast<double>(cycles - 1));
    EXPECT_NEAR(plat::office::to_double(normal->cell(kFirstDataRow + j, lower)), mean - deviation,
                1e-3)
        << "point " << j;
    EXPECT_NEAR(plat::office::to_double(normal->cell(kFirstDataRow + j, upper)), mean + deviation,
                1e-3)
        << "point " << j;
  }
}

}  // namespace
}  // namespace office_export_series_test
