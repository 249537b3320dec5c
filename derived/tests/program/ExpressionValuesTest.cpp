// Expression values a person makes on an imported trial in the running authoring program: a
// virtual marker, a segment and its rotation, each written in its editor opened from the data
// bar's folder menu; the curves the graph pane then draws are compared with the closed form of
// the motion the trial was written from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <source_location>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "derived/tests/program/NewCurves.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/tests/C3DTestWriter.h"
#include "graphview/VViewGraph.h"
#include "modeldialogs/VDlgAddSegment.h"
#include "modeldialogs/VDlgAddVirtMarker.h"
#include "modeldialogs/VDlgBase.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "prefstore/VPreferences.h"
#include "resources/ModelBuildingResources.h"
#include "resources/strings/DatamodelStrings.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/EndProgram.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnit.h"
#include "viewer/VValdrinViewerApp.h"
#include "views/VDlgNonModal.h"
#include "views/VHyperlinkRegister.h"
#include "views/VValdrinTimeManager.h"

namespace expression_values_test {
namespace {

namespace ui = plat::ui;
namespace et = element_type;
namespace ids = resources::ids;

constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = 100.0f;

// The turn of the moving marker about the vertical through ORIG at the time: to and fro.
double Turn(double t) { return 0.6 * std::sin(kPi * t); }

class ExpressionValuesTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences::Instance().automatically_normalize = 0;
  }

  // Jane's trial of two seconds at 100 frames a second, its first frame numbered `first` (the
  // time t counts from it). ORIG stands at (50, 20, 10) mm; about it stand the axes of a frame
  // tilted by `tilt` radians about the laboratory's x axis: x0 = (1, 0, 0),
  // y0 = (0, cos tilt, sin tilt), z0 = (0, -sin tilt, cos tilt). PX stands 100 mm from ORIG along
  // x0, UP 100 mm along z0, and AXIS 100 mm from it in the x0 y0 plane, turned by Turn(t) from
  // x0 about z0.
  std::string WriteTrial(const std::string& name, uint16_t first, double tilt = 0.0) {
    c3dtest::C3DTestWriter w;
    w.floatData = true;
    w.frameRate = kRate;
    w.firstFrame = first;
    w.AddGroup("POINT");
    w.AddGroup("SUBJECTS");
    w.AddInts("POINT", "USED", {4});
    w.AddFloats("POINT", "RATE", {kRate});
    w.AddStrings("POINT", "LABELS", {"ORIG", "AXIS", "UP", "PX"});
    w.AddStrings("POINT", "UNITS", {"mm"});
    w.AddStrings("SUBJECTS", "NAMES", {"Jane"});
    w.AddInts("SUBJECTS", "USES_PREFIXES", {0});
    const double ct = std::cos(tilt), st = std::sin(tilt);
    auto at = [](double x, double y, double z) {
      return c3dtest::PointSample{static_cast<float>(50.0 + x), static_cast<float>(20.0 + y),
                                  static_cast<float>(10.0 + z), 0};
    };
    for (int f = 0; f <= 200; ++f) {
      const double t = f / static_cast<double>(kRate);
      const double c = 100.0 * std::cos(Turn(t));
      const double s = 100.0 * std::sin(Turn(t));
      w.AddFrame(
          {at(0, 0, 0), at(c, s * ct, s * st), at(0, -100.0 * st, 100.0 * ct), at(100.0, 0, 0)});
    }
    return home().write_file("trials/" + name + ".c3d", w.Write());
  }

  VTreeDialogbar& Bar() { return *app_->GetMainFrame()->GetTreeDialogbar(); }

  // The folder's menu command, as a right click on its item in the bar's tree opens it.
  void ChooseOnFolder(VTreeNode* folder, uint32_t command) {
    ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), Bar(), folder));
    shell::testing::ChooseOnBarSelection(Input(), prompts(), Bar(), command);
  }
  static VDlgNonModal* OpenEditor() {
    return VDlgNonModal::OpenCount() == 1 ? VDlgNonModal::GetOpen(0) : nullptr;
  }

  // The rows selected in the data bar and the command chosen from their menu; the traces the
  // graph pane then draws that were not drawn before.
  std::vector<VVisualGraphTrace*> CurvesFromRows(
      const std::vector<VData*>& rows, uint32_t command,
      std::source_location where = std::source_location::current()) {
    return derived_program_test::NewCurvesFromRows(
        Input(), prompts(), *app_->GetMainFrame()->GetTreeDialogbar(), seen_, rows, command, where);
  }

  // Jane's trial imported into a new report; her folder.
  VTreeNode* ImportJane(uint16_t first, double tilt = 0.0) {
    if (NewReport("Walk") == nullptr) return nullptr;
    VTreeNode* trial = ImportTrialAt(WriteTrial("turn", first, tilt));
    return trial ? trial->FindNode("Jane", true) : nullptr;
  }

  // The value made with the command of her folder's "Add" pop-up, named and written in its
  // editor and accepted with OK; null when none of that name is in her folder then.
  VDataExpressionValue* Add(VTreeNode* jane, uint32_t command, const std::string& name,
                            const std::vector<std::pair<int32_t, std::string>>& fields) {
    ChooseOnFolder(jane, command);
    VDlgNonModal* editor = OpenEditor();
    EXPECT_NE(editor, nullptr) << name;
    if (editor == nullptr) return nullptr;
    {
      plat::dlg::DialogDriver dialog(*editor);
      EXPECT_TRUE(dialog.set_text(VDlgBase::kNameControl, name));
      for (const auto& [control, text] : fields) EXPECT_TRUE(dialog.set_text(control, text));
      EXPECT_TRUE(dialog.click(1));
    }
    ui::pump_pending();
    return dynamic_cast<VDataExpressionValue*>(jane->FindData(name, false, true));
  }

  // The curve the command of the row's menu draws: one sample per frame.
  std::vector<double> CurveOf(VData* row, uint32_t command,
                              std::source_location where = std::source_location::current()) {
    const std::vector<VVisualGraphTrace*> traces = CurvesFromRows({row}, command, where);
    if (traces.size() != 1) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "command " << command << " drew " << traces.size() << " curves";
      return {};
    }
    const VUnit* unit = traces[0]->GetValueRange().GetUnit();
    last_unit_ = unit ? unit->GetSymbol() : std::string();
    return traces[0]->GetSamples().GetValues();
  }

  // The authoring program ends as the end of its message loop ends it.
  void StopAuthoring() { shell::testing::EndProgram(app_); }

  std::set<VVisualGraphTrace*> seen_;
  // The symbol of the value axis of the curve CurveOf drew last.
  std::string last_unit_;
};

constexpr uint32_t kComponent1 = 32883;
constexpr uint32_t kComponent2 = 32884;
constexpr uint32_t kComponent3 = 32885;

// A virtual marker halfway between two markers, a segment on three and its rotation against the
// laboratory, written in their editors: the curves of their components are the motion's at every
// frame, at the right time although the trial's first frame is not its frame 1.
TEST_F(ExpressionValuesTest, AVirtualMarkerASegmentAndItsRotationFollowTheMotion) {
  VTreeNode* jane = ImportJane(11);
  ASSERT_NE(jane, nullptr);
  VDataExpressionValue* mid = Add(jane, ids::kCommandAddVirtualMarker, "Mid",
                                  {{VDlgAddVirtMarker::kExpressionControl, "(ORIG + AXIS) / 2"}});
  ASSERT_NE(mid, nullptr);
  ASSERT_NE(Add(jane, ids::kCommandAddSegment, "Seg",
                {{VDlgAddSegment::kOriginControl, "ORIG"},
                 {VDlgAddSegment::kDominantControl, "AXIS - ORIG"},
                 {VDlgAddSegment::kSecondaryControl, "UP - ORIG"}}),
            nullptr);
  VDataExpressionValue* angles = Add(jane, ids::kCommandAddScalar, "Angles",
                                     {{VDlgAddVirtMarker::kExpressionControl, "<Seg, xyz>"}});
  ASSERT_NE(angles, nullptr);

  struct Case {
    VData* row;
    uint32_t command;
    double (*expected)(double t);
    double tolerance;
    const char* unit;  // of the value axis
  };
  const Case cases[] = {
      // Halfway: 0.05 m from ORIG towards AXIS.
      {mid, kComponent1, [](double t) { return 0.05 + 0.05 * std::cos(Turn(t)); }, 1e-7, "mm"},
      {mid, kComponent2, [](double t) { return 0.02 + 0.05 * std::sin(Turn(t)); }, 1e-7, "mm"},
      {mid, kComponent3, [](double) { return 0.01; }, 1e-7, "mm"},
      // The segment turns about the vertical alone: its angle about z is the turn, in radians.
      {angles, kComponent1, [](double) { return 0.0; }, 1e-6, "deg"},
      {angles, kComponent2, [](double) { return 0.0; }, 1e-6, "deg"},
      {angles, kComponent3, [](double t) { return Turn(t); }, 1e-6, "deg"},
  };
  for (const Case& c : cases) {
    const std::vector<double> curve = CurveOf(c.row, c.command);
    ASSERT_EQ(curve.size(), 201u) << c.row->GetDisplayName() << " " << c.command;
    EXPECT_EQ(last_unit_, c.unit) << c.row->GetDisplayName() << " " << c.command;
    for (size_t i = 0; i < curve.size(); ++i) {
      const double t = static_cast<double>(i) / 100.0;
      ASSERT_NEAR(curve[i], c.expected(t), c.tolerance)
          << c.row->GetDisplayName() << " " << c.command << " at frame " << i;
    }
  }
}

// An editor is worked from the keyboard as a person does: the name typed, Tab to the
// expression, Enter for OK; Escape in a second editor drops its new value.
TEST_F(ExpressionValuesTest, AnEditorIsWorkedWithTabEnterAndEscape) {
  VTreeNode* jane = ImportJane(1);
  ASSERT_NE(jane, nullptr);
  ChooseOnFolder(jane, ids::kCommandAddVirtualMarker);
  ASSERT_NE(OpenEditor(), nullptr);
  Input().type("Mid");
  Input().key(ui::vk::kTab);
  Input().type("(ORIG + PX) / 2");
  Input().key(ui::vk::kReturn);
  ui::pump_pending();
  EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
  auto* mid = dynamic_cast<VDataExpressionValue*>(jane->FindData("Mid", false, true));
  ASSERT_NE(mid, nullptr);
  const std::vector<double> x = CurveOf(mid, kComponent1);
  ASSERT_FALSE(x.empty());
  EXPECT_NEAR(x.front(), 0.1, 1e-7);  // halfway between 50 and 150 mm, in metres

  ChooseOnFolder(jane, ids::kCommandAddVirtualMarker);
  ASSERT_NE(OpenEditor(), nullptr);
  Input().type("Gone");
  Input().key(ui::vk::kEscape);
  ui::pump_pending();
  EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
  EXPECT_EQ(jane->FindData("Gone", false, true), nullptr);
}

// The rotation of one segment relative to another is the turn between them, whatever the
// way the pair stands in the laboratory: a distal segment turning about the z axis of a
// proximal segment tilted about the laboratory's x axis turns about z alone, by the turn.
TEST_F(ExpressionValuesTest, ARotationRelativeToATiltedSegmentIsTheTurnBetweenThem) {
  VTreeNode* jane = ImportJane(1, 0.4);
  ASSERT_NE(jane, nullptr);
  ASSERT_NE(Add(jane, ids::kCommandAddSegment, "Prox",
                {{VDlgAddSegment::kOriginControl, "ORIG"},
                 {VDlgAddSegment::kDominantControl, "PX - ORIG"},
                 {VDlgAddSegment::kSecondaryControl, "UP - ORIG"}}),
            nullptr);
  ASSERT_NE(Add(jane, ids::kCommandAddSegment, "Dist",
                {{VDlgAddSegment::kOriginControl, "ORIG"},
                 {VDlgAddSegment::kDominantControl, "AXIS - ORIG"},
                 {VDlgAddSegment::kSecondaryControl, "UP - ORIG"}}),
            nullptr);
  VDataExpressionValue* joint = Add(jane, ids::kCommandAddScalar, "Joint",
                                    {{VDlgAddVirtMarker::kExpressionControl, "<Prox, Dist, xyz>"}});
  ASSERT_NE(joint, nullptr);
  // The proximal segment alone against the laboratory: its tilt about x.
  VDataExpressionValue* tilt = Add(jane, ids::kCommandAddScalar, "Tilt",
                                   {{VDlgAddVirtMarker::kExpressionControl, "<Prox, xyz>"}});
  ASSERT_NE(tilt, nullptr);

  struct Case {
    VData* row;
    uint32_t command;
    double (*expected)(double t);
  };
  const Case cases[] = {
      {joint, kComponent1, [](double) { return 0.0; }},
      {joint, kComponent2, [](double) { return 0.0; }},
      {joint, kComponent3, [](double t) { return Turn(t); }},
      {tilt, kComponent1, [](double) { return 0.4; }},
      {tilt, kComponent2, [](double) { return 0.0; }},
      {tilt, kComponent3, [](double) { return 0.0; }},
  };
  for (const Case& c : cases) {
    const std::vector<double> curve = CurveOf(c.row, c.command);
    ASSERT_EQ(curve.size(), 201u) << c.row->GetDisplayName() << " " << c.command;
    for (size_t i = 0; i < curve.size(); ++i) {
      const double t = static_cast<double>(i) / 100.0;
      ASSERT_NEAR(curve[i], c.expected(t), 1e-6)
          << c.row->GetDisplayName() << " " << c.command << " at frame " << i;
    }
  }
}

// An expression with an error is refused with the parser's message in a warning box; the
// program carries on and its value draws nothing.
TEST_F(ExpressionValuesTest, AnExpressionWithAnErrorIsRefusedWithItsMessage) {
  VTreeNode* jane = ImportJane(1);
  ASSERT_NE(jane, nullptr);
  prompts().expect_message_box(resources::ids::kExpressionError).answer(plat::prompt::kAnswerOk);
  VDataExpressionValue* bad = Add(jane, ids::kCommandAddScalar, "Bad",
                                  {{VDlgAddVirtMarker::kExpressionControl, "SIN(COS(AXIS))"}});
  EXPECT_TRUE(prompts().verify());
  if (bad != nullptr) {
    EXPECT_FALSE(bad->GetValueAt(0).IsSet());
  }
}

// Two expressions, the second reading the first: the first edited to read the second is refused
// with the loop named, and its editor stays open with what was typed. Cancel leaves both as
// they were, both computed.
TEST_F(ExpressionValuesTest, AnExpressionThatReadsItselfThroughAnotherIsRefusedInItsEditor) {
  VTreeNode* jane = ImportJane(1);
  ASSERT_NE(jane, nullptr);
  VDataExpressionValue* va = Add(jane, ids::kCommandAddVirtualMarker, "VA",
                                 {{VDlgAddVirtMarker::kExpressionControl, "(ORIG + AXIS) / 2"}});
  ASSERT_NE(va, nullptr);
  VDataExpressionValue* vb = Add(jane, ids::kCommandAddVirtualMarker, "VB",
                                 {{VDlgAddVirtMarker::kExpressionControl, "(VA + PX) / 2"}});
  ASSERT_NE(vb, nullptr);
  ASSERT_TRUE(vb->IsParsed());

  // Edit Virtual Point on VA's row.
  ASSERT_TRUE(shell::testing::SelectBarRows(Input(), Bar(), {va}));
  shell::testing::ChooseOnBarSelection(Input(), prompts(), Bar(),
                                       VDataExpressionValue::kCommandEditExpression);
  VDlgNonModal* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  plat::dlg::DialogDriver dialog(*editor);
  EXPECT_EQ(dialog.text(VDlgAddVirtMarker::kExpressionControl), "(ORIG + AXIS) / 2");
  ASSERT_TRUE(dialog.set_text(VDlgAddVirtMarker::kExpressionControl, "(VB + ORIG) / 2"));
  prompts()
      .expect_message_box(ids::kExpressionReadsItself)
      .with_text(
          "The expression of VA reads its own value (VA > VB > VA)!\nAn expression cannot be "
          "computed from itself.");
  ASSERT_TRUE(dialog.click(1));
  ui::pump_pending();
  ASSERT_TRUE(prompts().verify());
  ASSERT_TRUE(dialog.is_open());
  EXPECT_EQ(dialog.text(VDlgAddVirtMarker::kExpressionControl), "(VB + ORIG) / 2");

  ASSERT_TRUE(dialog.click(2));
  ui::pump_pending();
  EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
  EXPECT_EQ(va->GetExpression(), "(ORIG + AXIS) / 2");
  EXPECT_TRUE(va->IsParsed());
  EXPECT_TRUE(vb->IsParsed());
}

// A value deleted and made again under its name, with an expression that reads a value whose
// text names it (VC reads MID; MID deleted, then made again from VC): the Add is refused with the
// loop named, its editor stays open with what was typed, and nothing is made.
TEST_F(ExpressionValuesTest, AValueMadeAgainFromOneThatReadsItsNameIsRefusedAtTheAdd) {
  VTreeNode* jane = ImportJane(1);
  ASSERT_NE(jane, nullptr);
  VDataExpressionValue* mid = Add(jane, ids::kCommandAddVirtualMarker, "MID",
                                  {{VDlgAddVirtMarker::kExpressionControl, "(ORIG + AXIS) / 2"}});
  ASSERT_NE(mid, nullptr);
  VDataExpressionValue* vc = Add(jane, ids::kCommandAddVirtualMarker, "VC",
                                 {{VDlgAddVirtMarker::kExpressionControl, "(MID + PX) / 2"}});
  ASSERT_NE(vc, nullptr);
  EXPECT_TRUE(vc->IsParsed());
  ASSERT_TRUE(shell::testing::SelectBarRows(Input(), Bar(), {mid}));
  shell::testing::ChooseOnBarSelection(Input(), prompts(), Bar(), VTreeDialogbar::kCmdDelete);
  ui::pump_pending();
  ASSERT_EQ(jane->FindData("MID", false, true), nullptr);

  ChooseOnFolder(jane, ids::kCommandAddVirtualMarker);
  VDlgNonModal* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  {
    plat::dlg::DialogDriver dialog(*editor);
    ASSERT_TRUE(dialog.set_text(VDlgBase::kNameControl, "MID"));
    ASSERT_TRUE(dialog.set_text(VDlgAddVirtMarker::kExpressionControl, "(VC + ORIG) / 2"));
    prompts().expect_message_box(ids::kExpressionReadsItself).with_text("MID > VC > MID");
    ASSERT_TRUE(dialog.click(1));
    ui::pump_pending();
    ASSERT_TRUE(prompts().verify());
    ASSERT_TRUE(dialog.is_open());
    EXPECT_EQ(dialog.text(VDlgAddVirtMarker::kExpressionControl), "(VC + ORIG) / 2");
    ASSERT_TRUE(dialog.click(2));
  }
  ui::pump_pending();
  EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
  EXPECT_EQ(jane->FindData("MID", false, true), nullptr);
  EXPECT_EQ(vc->GetExpression(), "(MID + PX) / 2");
}

}  // namespace
}  // namespace expression_values_test
