// The model-building dialogs worked as a person works them: the expression editors' prefilling,
// axis choice and name checks, the percent-marker dialog's limits, the wrap-object editor's
// geometry and its refusal of invalid numbers, the muscle editor's colour range, and what OK,
// "Preview" and Cancel do to the edited element.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VElementType.h"
#include "datamodel/VExpressionServices.h"
#include "datamodel/VHint.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "modeldialogs/VDlgAddFunc.h"
#include "modeldialogs/VDlgAddSegment.h"
#include "modeldialogs/VDlgAddVirtMarker.h"
#include "modeldialogs/VDlgDataRange.h"
#include "modeldialogs/VDlgEditMeshSegment.h"
#include "modeldialogs/VDlgEditMuscle.h"
#include "modeldialogs/VDlgEditWrapObject.h"
#include "modeldialogs/VDlgPropertiesSegment.h"
#include "modeldialogs/VDlgVirtualMarkerSettings.h"
#include "modeldialogs/VModelDialogs.h"
#include "platform/dlg/DataExchange.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "resources/ModelBuildingResources.h"
#include "resources/ProgramResources.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VSubjectModelServices.h"

namespace {

namespace et = element_type;
namespace ids = resources::ids;
using plat::dlg::DialogDriver;

// Builds a small trial: a subject whose skeleton has two segments, and an analogue channel beside
// it. Editors are opened through the elements' own Edit(), so the installed openers are tested
// too. A modeless editor is worked directly by a DialogDriver, while modal dialogs and message
// boxes are answered by prompts queued before the action that raises them.
class ModelDialogsTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    resources::install_program_resources();
    // Needed for each test, because TearDown() takes the openers out again.
    InstallModelDialogs();
    trial_ = MakeRef<VTreeNode>("Walk01", et::kFile);
    subject_ = MakeRef<VTreeNode>("Jane", et::kSubjectData);
    trial_->AddChild(subject_.get(), true);
    // The tree keeps the skeleton, segments and channel alive once these local references go; the
    // fixture itself holds only the trial and the subject.
    VRef<VTreeNode> skeleton = MakeRef<VTreeNode>("Skeleton", et::kSkeleton);
    subject_->AddChild(skeleton.get(), true);
    for (const char* name : {"Pelvis", "Femur"}) {
      // The name belongs to the node, whereas wrap objects and muscles refer to the segment data
      // in it. A test therefore reads a segment's name through its parent.
      VRef<VTreeNodeSegment> segment =
          MakeRef<VTreeNodeSegment>(MakeRef<VDataSegment>(), MakeRef<VDataJoint>());
      segment->SetName(name);
      skeleton->AddChild(segment.get(), true);
    }
    VRef<VTreeNode> analogue = MakeRef<VTreeNode>("Analogue Data", et::kAnalogueData);
    trial_->AddChild(analogue.get(), true);
    // The channel hangs under the trial and not under the subject, so the muscle editor has to
    // look beyond the subject it is given to offer it.
    VRef<VDataTimeDoubles> emg = MakeRef<VDataTimeDoubles>();
    emg->SetName("EMG1");
    analogue->AddData(emg.get());
  }
  void TearDown() override {
    // An editor left open would be counted by the next test and make Editor() return the wrong one
    // or null.
    EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
    // Closed editors are deleted while the tree they were opened on still exists, so this comes
    // before the subject is released.
    VDlgNonModal::DeleteClosed();
    VExpressionServices::InstallEditorOpener(nullptr);
    VSubjectModelServices::InstallEditorOpener(nullptr);
    trial_ = nullptr;
    subject_ = nullptr;
    Fixture::TearDown();
  }

  // The editor the element's Edit opened.
  static VDlgNonModal* Editor() {
    // Null also when several editors are open, so a test cannot work on the wrong one by accident.
    return VDlgNonModal::OpenCount() == 1 ? VDlgNonModal::GetOpen(0) : nullptr;
  }
  // A new expression value of the command's kind in a folder of the type, its editor open.
  VDlgNonModal* EditNewValue(VRef<VDataExpressionValue>& value, uint32_t command, uint32_t type,
                             const std::vector<VData*>& selected = {},
                             const std::string& expression = {}) {
    value = MakeRef<VDataExpressionValue>(expression);
    value->SetKind(command);
    value->SetElementType(type);
    // Edit() receives the address of this local list as an integer. That is enough, because the
    // opener copies the names before Edit() returns.
    std::vector<VData*> list = selected;
    // A result of 1 means that an editor was opened.
    if (value->Edit(reinterpret_cast<intptr_t>(subject_.get()),
                    reinterpret_cast<intptr_t>(&list)) != 1) {
      return nullptr;
    }
    return Editor();
  }
  // The returned list holds bare pointers, so the static vector keeps the markers alive. It grows
  // with each call and is never emptied, which also keeps lists from earlier calls valid.
  static std::vector<VData*> Markers(const std::vector<std::string>& names) {
    static std::vector<VRef<VDataTimeDoubles>> kept;
    std::vector<VData*> list;
    for (const std::string& name : names) {
      kept.push_back(MakeRef<VDataTimeDoubles>());
      kept.back()->SetName(name);
      list.push_back(kept.back().get());
    }
    return list;
  }
  // Escape cancels the editor, so whatever a test typed and did not confirm is dropped.
  void Close(DialogDriver& dialog) { dialog.press_key(plat::ui::vk::kEscape); }

  VRef<VTreeNode> trial_;
  VRef<VTreeNode> subject_;
};

// ---------------------------------------------------------------- expression editors

TEST_F(ModelDialogsTest, VirtualMarkerEditorOffersTheMeanOfTheSelection) {
  struct Case {
    std::vector<std::string> selected;
    std::string expression;
    std::string shown;
  };
  // No selection leaves the field empty, one marker gives its bare name, and more give their sum
  // over their count. In the last case the value already has an expression, which takes precedence
  // over the selection.
  const Case cases[] = {
      {{}, "", ""},
      {{"LASI"}, "", "LASI"},
      {{"LASI", "RASI"}, "", "(LASI + RASI) / 2"},
      {{"LASI", "RASI", "SACR"}, "", "(LASI + RASI + SACR) / 3"},
      {{"LASI", "RASI"}, "LASI * 2", "LASI * 2"},
  };
  for (const Case& c : cases) {
    VRef<VDataExpressionValue> value;
    VDlgNonModal* editor = EditNewValue(value, ids::kCommandAddVirtualMarker, et::kTrajectories,
                                        Markers(c.selected), c.expression);
    ASSERT_NE(editor, nullptr);
    DialogDriver dialog(*editor);
    EXPECT_EQ(dialog.text(VDlgAddVirtMarker::kExpressionControl), c.shown) << c.shown;
    Close(dialog);
    // Checked in every round, as the next one finds its editor only when no other is open.
    EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
  }
}

TEST_F(ModelDialogsTest, SegmentEditorReadsItsExpressionAndTheSelection) {
  struct Case {
    std::string expression;
    std::vector<std::string> selected;
    std::string origin, dominant, secondary;
    // The rows chosen in the three axis combos, with 0 for x, 1 for y and 2 for z; zxy is
    // therefore 2, 0, 1.
    int32_t axes[3];
  };
  // Two parts in brackets fill only the origin, and the unusable letters xq fall back to x, y, z
  // without losing the other parts. Three points share P1 as the start of both lines. With four
  // the second line gets its own pair, P4 - P3, and with five the origin stands apart from both
  // lines. Two points are too few and fill nothing.
  const Case cases[] = {
      {"[A, B, C, zxy]", {}, "A", "B", "C", {2, 0, 1}},
      {"[A,B]", {}, "A", "", "", {0, 1, 2}},
      {"[A,B,C,xq]", {}, "A", "B", "C", {0, 1, 2}},
      {"", {"P1", "P2", "P3"}, "P1", "P2 - P1", "P3 - P1", {0, 1, 2}},
      {"", {"P1", "P2", "P3", "P4"}, "P1", "P2 - P1", "P4 - P3", {0, 1, 2}},
      {"", {"P1", "P2", "P3", "P4", "P5"}, "P1", "P3 - P2", "P5 - P4", {0, 1, 2}},
      {"", {"P1", "P2"}, "", "", "", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    VRef<VDataExpressionValue> value;
    VDlgNonModal* editor = EditNewValue(value, ids::kCommandAddSegment, et::kSegments,
                                        Markers(c.selected), c.expression);
    ASSERT_NE(editor, nullptr);
    DialogDriver dialog(*editor);
    EXPECT_EQ(dialog.text(VDlgAddSegment::kOriginControl), c.origin) << c.expression;
    EXPECT_EQ(dialog.text(VDlgAddSegment::kDominantControl), c.dominant) << c.expression;
    EXPECT_EQ(dialog.text(VDlgAddSegment::kSecondaryControl), c.secondary) << c.expression;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(dialog.selection(VDlgAddSegment::kAxisControls[i]), c.axes[i]) << c.expression;
    }
    Close(dialog);
  }
}

TEST_F(ModelDialogsTest, SegmentAxesStayThreeDifferentAxes) {
  struct Case {
    // The combo to change, the row chosen in it, and the letters expected in all three afterwards.
    size_t combo;
    int32_t axis;
    std::string axes;
  };
  // Each from X, Y, Z, one step of the combo's list away.
  const Case cases[] = {
      {0, 1, "yxz"},                 // the secondary takes the axis neither Y nor Z holds
      {1, 0, "yxz"},                 // a change of the second fixes the third, then the first
      {1, 2, "xzy"}, {2, 1, "xzy"},  // a change of the third fixes the first, then the second
      {1, 1, "xyz"},
  };
  for (const Case& c : cases) {
    VRef<VDataExpressionValue> value;
    // The cast relies on the opener building a VDlgAddSegment for the segment command.
    auto* editor =
        static_cast<VDlgAddSegment*>(EditNewValue(value, ids::kCommandAddSegment, et::kSegments));
    ASSERT_NE(editor, nullptr);
    DialogDriver dialog(*editor);
    // Choosing Y in the first combo of x, y, z would give y, y, z, so the second moves to the free
    // x and the result is yxz. Choosing Z in the second gives x, z, z for a moment, and the third
    // moves to y. The last case picks the axis already shown and moves nothing.
    ASSERT_TRUE(dialog.select(VDlgAddSegment::kAxisControls[c.combo], c.axis));
    EXPECT_EQ(editor->GetAxes(), c.axes);
    for (size_t i = 0; i < 3; ++i) {
      // Subtracting 'x' turns the letters x, y and z into the rows 0, 1 and 2.
      EXPECT_EQ(dialog.selection(VDlgAddSegment::kAxisControls[i]), c.axes[i] - 'x');
    }
    ASSERT_TRUE(dialog.set_text(VDlgBase::kNameControl, "Frame"));
    ASSERT_TRUE(dialog.set_text(VDlgAddSegment::kOriginControl, "A"));
    ASSERT_TRUE(dialog.set_text(VDlgAddSegment::kDominantControl, "B"));
    ASSERT_TRUE(dialog.set_text(VDlgAddSegment::kSecondaryControl, "C"));
    // Fetches the typed texts from the controls, so that BuildExpression() has them to work with.
    ASSERT_TRUE(editor->update_data(true));
    // The axes are written out even when they are the plain xyz, and the name "Frame" is no part
    // of the expression.
    EXPECT_EQ(editor->BuildExpression(), "[A,B,C," + c.axes + "]");
    Close(dialog);
  }
}

TEST_F(ModelDialogsTest, FunctionEditorFillsItsArguments) {
  struct Case {
    uint32_t command;
    std::string expression;
    std::vector<std::string> selected;
    std::vector<std::string> arguments;
    bool fourth_enabled;
  };
  // CHORD leaves its first argument empty and puts the selection in from the second on; NORM
  // starts at the first and drops a fourth marker. An existing expression wins over the selection,
  // loses the blanks around its arguments and is cut after the fourth one. "NORM a,b" has no
  // parentheses, so nothing is taken from it.
  const Case cases[] = {
      {ids::kCommandAddChord, "", {"A", "B", "C"}, {"", "A", "B", "C"}, true},
      {ids::kCommandAddNorm, "", {"A", "B", "C", "D"}, {"A", "B", "C", ""}, false},
      {ids::kCommandAddPerp, "PERP( a, b,c)", {"X"}, {"a", "b", "c", ""}, false},
      {ids::kCommandAddChord, "CHORD(10,a,b,c,d)", {}, {"10", "a", "b", "c"}, true},
      {ids::kCommandAddNorm, "NORM a,b", {}, {"", "", "", ""}, false},
  };
  for (const Case& c : cases) {
    VRef<VDataExpressionValue> value;
    // The norm, chord and perp commands lead to the same editor class, which makes this cast valid
    // for each case.
    auto* editor = static_cast<VDlgAddFunc*>(
        EditNewValue(value, c.command, et::kTrajectories, Markers(c.selected), c.expression));
    ASSERT_NE(editor, nullptr);
    DialogDriver dialog(*editor);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(dialog.text(VDlgAddFunc::kArgumentControls[i]), c.arguments[i]) << c.expression;
    }
    // The fourth field can be used only for CHORD; for the other two it is empty and disabled.
    EXPECT_EQ(dialog.is_enabled(VDlgAddFunc::kArgumentControls[3]), c.fourth_enabled);
    Close(dialog);
  }
  // The expression is the name and the arguments up to the first empty one.
  VRef<VDataExpressionValue> value;
  auto* editor = static_cast<VDlgAddFunc*>(
      EditNewValue(value, ids::kCommandAddNorm, et::kTrajectories, Markers({"A", "B"})));
  ASSERT_NE(editor, nullptr);
  DialogDriver dialog(*editor);
  EXPECT_EQ(dialog.text(VDlgAddFunc::kFunctionNameControl), "NORM");
  // Only two of the three arguments are filled, so the list closes after B without a trailing
  // comma.
  EXPECT_EQ(editor->BuildExpression(), "NORM(A,B)");
  Close(dialog);
}

// An empty or a taken name is refused with its message, and the editor stays open with what was
// typed; a free name then gives the value that name and expression.
TEST_F(ModelDialogsTest, RefusedNamesKeepTheEditorOpenWithWhatWasTyped) {
  // This value is placed in the subject itself, where the name check finds it although the new
  // value is not in the tree yet.
  VRef<VDataExpressionValue> taken = MakeRef<VDataExpressionValue>("1");
  taken->SetName("Taken");
  subject_->AddData(taken.get());
  struct Case {
    std::string name;
    uint32_t message;
  };
  const Case cases[] = {{"", ids::kExpressionEnterValidName}, {"Taken", ids::kExpressionNameInUse}};
  for (const Case& c : cases) {
    VRef<VDataExpressionValue> value;
    VDlgNonModal* editor = EditNewValue(value, ids::kCommandAddVirtualMarker, et::kTrajectories);
    ASSERT_NE(editor, nullptr);
    DialogDriver dialog(*editor);
    ASSERT_TRUE(dialog.set_text(VDlgBase::kNameControl, c.name));
    ASSERT_TRUE(dialog.set_text(VDlgAddVirtMarker::kExpressionControl, "EMG1 * 2"));
    // The box opens inside click() and blocks it, so its answer has to be waiting beforehand.
    prompts().expect_message_box(c.message).answer(plat::prompt::kAnswerOk);
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    // Confirms that the message really came before the test goes on with the same editor.
    ASSERT_TRUE(prompts().verify());
    EXPECT_TRUE(dialog.is_open());
    EXPECT_EQ(dialog.text(VDlgAddVirtMarker::kExpressionControl), "EMG1 * 2");
    // The refused OK must leave the value untouched by the tree: still unplaced and without a
    // parent.
    EXPECT_TRUE(value->IsNotYetPlaced());
    EXPECT_EQ(value->GetParent(), nullptr);

    // The message id makes the name differ between rounds. The value confirmed in the first round
    // keeps its name in the subject, so a fixed "Free" would be refused in the second.
    ASSERT_TRUE(dialog.set_text(VDlgBase::kNameControl, "Free" + std::to_string(c.message)));
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
    EXPECT_EQ(value->GetDisplayName(), "Free" + std::to_string(c.message));
    EXPECT_EQ(value->GetExpression(), "EMG1 * 2");
  }
}

TEST_F(ModelDialogsTest, CancellingTheEditorOfANewValueDropsIt) {
  VRef<VDataExpressionValue> value;
  VDlgNonModal* editor = EditNewValue(value, ids::kCommandAddSegment, et::kSegments);
  ASSERT_NE(editor, nullptr);
  // The value points back at its open editor, and closing clears that link.
  EXPECT_EQ(value->GetEditor(), editor);
  // One reference is the test's and the other is held for the open editor.
  EXPECT_EQ(value->GetRefCount(), 2);
  DialogDriver dialog(*editor);
  Close(dialog);
  EXPECT_EQ(value->GetEditor(), nullptr);
  // Only the test holds it now: the editor let it go.
  EXPECT_EQ(value->GetRefCount(), 1);
  // Cancel leaves no trace of the new value in the tree.
  EXPECT_EQ(value->GetParent(), nullptr);
}

// ---------------------------------------------------------------- percent markers

TEST_F(ModelDialogsTest, PercentagesAreHeldToTheirLimitsAndRoundedToTenths) {
  struct Case {
    std::string typed;
    int32_t tenths;
    std::string shown;
  };
  // 5000 is held to 3276 and returned as 32760 tenths. 12.34 makes 123.4 tenths and rounds down to
  // 123, while 12.35 makes 123.5 and goes up to 124. Rounding touches only the returned number:
  // the field still shows 12.34, and only a value that was held is written back to it.
  const Case cases[] = {
      {"5000", 32760, "3276"}, {"-5000", -32760, "-3276"}, {"12.34", 123, "12.34"},
      {"12.35", 124, "12.35"}, {"30", 300, "30"},
  };
  for (const Case& c : cases) {
    // Both percentages are given, but the last argument asks for one. The second label is then
    // hidden.
    VDlgVirtualMarkerSettings settings("LKNE 30%", 300, 300, false);
    prompts()
        .expect_dialog(VDlgVirtualMarkerSettings::kTemplateId)
        .drive([&c](DialogDriver& dialog) {
          EXPECT_EQ(dialog.text(VDlgVirtualMarkerSettings::kNameControl), "LKNE 30%");
          EXPECT_FALSE(dialog.is_visible(VDlgVirtualMarkerSettings::kSecondaryLabel));
          ASSERT_TRUE(dialog.set_text(VDlgVirtualMarkerSettings::kPrimaryControl, c.typed));
          ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
          // Read after OK on purpose, since a held value is written to the field just before the
          // dialog ends.
          EXPECT_EQ(dialog.text(VDlgVirtualMarkerSettings::kPrimaryControl), c.shown);
        })
        .answer(plat::dlg::kIdOk);
    EXPECT_EQ(settings.do_modal(), plat::dlg::kIdOk);
    EXPECT_EQ(settings.GetPercent1(), c.tenths) << c.typed;
    // The second percentage was not offered, so it keeps the 300 tenths it came with.
    EXPECT_EQ(settings.GetPercent2(), 300);
  }
}

// ---------------------------------------------------------------- wrap objects

TEST_F(ModelDialogsTest, WrapPlacementFollowsTheGridOfEachKind) {
  using Grid = VDlgEditWrapObject::Grid;
  // The geometry is tested without a dialog: AxesFromGrid() takes the kind, the numbers of the
  // grid and a matrix, and returns the axes in its rows.
  const C3Matrix identity;
  // A cylinder along z: its axis row is the direction, the other two the radius.
  const Grid cylinder{{{0, 0, 2}, {1, 0, 0}, {0.05, 0, 0}}};
  // The direction 0, 0, 2 gives only the line of the axis, which comes out with length 1 and not
  // 2. The 0.05 from the third row becomes the length of both axes across it.
  C3Matrix m = VDlgEditWrapObject::AxesFromGrid(VDataWrapObject::kCylinder, cylinder, identity, 0);
  EXPECT_EQ(m[2], C3Vector(0.0, 0.0, 1.0));
  EXPECT_EQ(m[1], C3Vector(0.0, 0.05, 0.0));
  EXPECT_EQ(m[0], C3Vector(0.05, 0.0, 0.0));
  // A sphere scales the unit axes by its radius; an ellipsoid keeps its first axis as typed.
  m = VDlgEditWrapObject::AxesFromGrid(VDataWrapObject::kSphere, {{{0.2, 0, 0}}}, identity, 0);
  // The sphere has a single number, so 0.2 from the first cell reaches the second axis as well.
  EXPECT_EQ(m[1], C3Vector(0.0, 0.2, 0.0));
  // The second axis is typed leaning towards the first. Its part along the first axis, 0.1, is
  // taken away so that the two stand at right angles, which leaves 0, 0.3, 0. The third axis
  // already stands at right angles to both.
  const Grid ellipsoid{{{0.5, 0, 0}, {0.1, 0.3, 0}, {0, 0, 0.2}}};
  m = VDlgEditWrapObject::AxesFromGrid(VDataWrapObject::kEllipsoid, ellipsoid, identity, 0);
  EXPECT_EQ(m[0], C3Vector(0.5, 0.0, 0.0));
  // Squaring up the axes involves rounding, so these are compared with a tolerance, unlike the
  // first axis, which is kept as typed.
  EXPECT_NEAR(m[1].y, 0.3, 1e-15);
  EXPECT_NEAR(m[1].x, 0.0, 1e-15);
  EXPECT_NEAR(m[2].z, 0.2, 1e-15);
  // A point is the envelope's size: millimetres x 0.001 x 0.55.
  m = VDlgEditWrapObject::AxesFromGrid(VDataWrapObject::kPoint, {}, identity, 20);
  // 20 x 0.001 x 0.55 is 0.011. The empty grid shows that a point takes its size from the last
  // argument alone.
  EXPECT_NEAR(m[0].x, 0.011, 1e-15);
}

TEST_F(ModelDialogsTest, ChangingTheKindShowsItsDefaults) {
  VRef<VDataWrapObject> wrap = MakeRef<VDataWrapObject>();
  // The kind is set before Edit(), so the editor opens as a sphere and the change below is a real
  // one.
  wrap->SetKind(VDataWrapObject::kSphere);
  ASSERT_EQ(wrap->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
  DialogDriver dialog(*Editor());
  // A sphere is described by the first row alone, and the second stays hidden until a kind needs
  // it.
  EXPECT_FALSE(dialog.is_visible(VDlgEditWrapObject::kGridControls[1][0]));
  ASSERT_TRUE(dialog.select_text(VDlgEditWrapObject::kKindControl, "Cylinder"));
  // The new kind reaches the object at once, without "Preview" or OK.
  EXPECT_EQ(wrap->GetKind(), VDataWrapObject::kCylinder);
  // A cylinder starts along x, with a length of 0.5 and a radius of 0.1. These replace the
  // sphere's numbers in the same cells.
  EXPECT_EQ(dialog.text(VDlgEditWrapObject::kGridControls[0][0]), "1");
  EXPECT_EQ(dialog.text(VDlgEditWrapObject::kGridControls[0][1]), "0");
  EXPECT_EQ(dialog.text(VDlgEditWrapObject::kGridControls[1][0]), "0.5");
  EXPECT_EQ(dialog.text(VDlgEditWrapObject::kGridControls[2][0]), "0.1");
  // Lengths show in the model file's unit; the direction's size plays no part.
  EXPECT_EQ(dialog.text(VDlgEditWrapObject::kRowLabels[0]), "Direction:");
  EXPECT_EQ(dialog.text(VDlgEditWrapObject::kRowLabels[1]), "Length (m):");
  // The length is one number, so only the first cell of its row is shown.
  EXPECT_FALSE(dialog.is_visible(VDlgEditWrapObject::kGridControls[1][1]));
  Close(dialog);
}

// An active range added through its dialog: the list shows the component chosen and the limits
// typed, in degrees, the unit named beside them.
TEST_F(ModelDialogsTest, AnActiveRangeShowsItsComponentAndLimitsAsTyped) {
  // The range dialog can offer only angles that exist, so two are added to the subject before the
  // editor opens.
  VRef<VTreeNode> angles = MakeRef<VTreeNode>("Angles", et::kAngles);
  subject_->AddChild(angles.get(), true);
  for (const char* name : {"LKneeAngles", "LHipAngles"}) {
    VRef<VDataTimeVectors> angle = MakeRef<VDataTimeVectors>();
    angle->SetName(name);
    angles->AddData(angle.get());
  }
  struct Case {
    const char* data;
    const char* component;
    const char* from;
    const char* to;
    const char* shown;
  };
  // The whole numbers typed are listed with one decimal and their unit: 20 becomes "20.0 deg".
  const Case cases[] = {
      {"LKneeAngles", "X", "20", "80", "LKneeAngles X (20.0 deg to 80.0 deg)"},
      {"LHipAngles", "Y", "-10", "45", "LHipAngles Y (-10.0 deg to 45.0 deg)"},
  };
  // One object and one editor serve both cases, so the second range is added to the first and both
  // are there at the end.
  VRef<VDataWrapObject> wrap = MakeRef<VDataWrapObject>();
  wrap->SetKind(VDataWrapObject::kSphere);
  ASSERT_EQ(wrap->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
  DialogDriver dialog(*Editor());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The range dialog is modal and runs inside the click on the add button below. The script
    // fills it in, and the queued OK then closes it.
    prompts()
        .expect_dialog(VDlgDataRange::kTemplateId)
        .drive([&c](DialogDriver& range) {
          ASSERT_TRUE(range.select_text(VDlgDataRange::kDataControl, c.data));
          ASSERT_TRUE(range.select_text(VDlgDataRange::kComponentControl, c.component));
          ASSERT_TRUE(range.set_text(VDlgDataRange::kFromControl, c.from));
          ASSERT_TRUE(range.set_text(VDlgDataRange::kToControl, c.to));
        })
        .answer(plat::dlg::kIdOk);
    ASSERT_TRUE(dialog.click(VDlgEditWrapObject::kAddRangeControl));
    EXPECT_TRUE(prompts().verify());
    // Selecting by text is itself the check, as it succeeds only when the list has an entry worded
    // like this. On failure the last range's own description is printed, or "no range" if none was
    // added.
    EXPECT_TRUE(dialog.select_text(VDlgEditWrapObject::kRangeListControl, c.shown))
        << (wrap->GetActiveRanges().empty() ? std::string("no range")
                                            : wrap->GetActiveRanges().back().GetDescription());
  }
  // The limits are held in the base unit, as the values they are compared with.
  ASSERT_EQ(wrap->GetActiveRanges().size(), 2u);
  // 20 degrees is about 0.349 radians.
  EXPECT_NEAR(wrap->GetActiveRanges()[0].range.GetMinimum(), 20 * M_PI / 180, 1e-12);
  // Components count from 0, so Y is 1.
  EXPECT_EQ(wrap->GetActiveRanges()[1].component, 1);
  Close(dialog);
}

TEST_F(ModelDialogsTest, InvalidWrapNumbersAreRefusedAndChangeNothing) {
  struct Case {
    int32_t kind;
    // Control and text in the order of typing. Only the last entry is meant to be refused; those
    // before it prepare the ground.
    std::vector<std::pair<int32_t, std::string>> typed;
    uint32_t message;
    std::string restored;  // what the last typed field shows afterwards; empty: not checked
  };
  const auto& g = VDlgEditWrapObject::kGridControls;
  // A vector fails only when all its cells are zero, so the cell with the non-zero default comes
  // last. The cylinder's direction 1, 0, 0 stays valid until its 1 is cleared, and the ellipsoid's
  // second axis until its 0.5 is. The remaining cases are a text that is no number and values
  // beyond the accepted range.
  const Case cases[] = {
      {VDataWrapObject::kSphere, {{g[0][0], "0"}}, ids::kWrapNumberNotPositive, "0.1"},
      {VDataWrapObject::kSphere, {{g[0][0], "-1"}}, ids::kWrapNumberNotPositive, "0.1"},
      {VDataWrapObject::kCylinder, {{g[1][0], "0"}}, ids::kWrapNumberNotPositive, "0.5"},
      {VDataWrapObject::kCylinder, {{g[2][0], "0"}}, ids::kWrapNumberNotPositive, "0.1"},
      {VDataWrapObject::kCylinder,
       {{g[0][1], "0"}, {g[0][2], "0"}, {g[0][0], "0"}},
       ids::kWrapCylinderDirectionTooSmall,
       "1"},
      {VDataWrapObject::kEllipsoid,
       {{g[1][0], "0"}, {g[1][2], "0"}, {g[1][1], "0"}},
       ids::kWrapVectorTooSmall,
       "0.5"},
      {VDataWrapObject::kSphere, {{g[0][0], "wide"}}, plat::dlg::kIdParseReal, ""},
      {VDataWrapObject::kSphere, {{g[0][0], "2e12"}}, plat::dlg::kIdParseRealRange, ""},
      {VDataWrapObject::kCylinder,
       {{VDlgEditWrapObject::kConstraintControls[1], "-3e12"}},
       plat::dlg::kIdParseRealRange,
       ""},
  };
  for (const Case& c : cases) {
    VRef<VDataWrapObject> wrap = MakeRef<VDataWrapObject>();
    wrap->SetNew(false);
    ASSERT_EQ(wrap->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
    DialogDriver dialog(*Editor());
    // The kind's number is also its row in the list. Choosing it brings up the defaults that the
    // restored texts refer to.
    ASSERT_TRUE(dialog.select(VDlgEditWrapObject::kKindControl, c.kind));
    // Stops before the last entry, and does nothing for a case with only one.
    for (size_t i = 0; i + 1 < c.typed.size(); ++i) {
      ASSERT_TRUE(dialog.set_text(c.typed[i].first, c.typed[i].second));
    }
    // Taken after the preparing entries, since those are valid and may already have changed the
    // object. Only the last one must change nothing.
    const C3Matrix before = wrap->GetLocalMatrix();
    const VVector constraint = wrap->GetConstraintPoint();
    // The message comes when the person leaves the last field for OK; the editor stays open.
    ASSERT_TRUE(dialog.set_text(c.typed.back().first, c.typed.back().second));
    // Typing alone raises no message; Tab does, by leaving the field. The answer can therefore
    // still be queued after set_text().
    prompts().expect_message_box(c.message).answer(plat::prompt::kAnswerOk);
    dialog.press_key(plat::ui::vk::kTab);
    if (!c.restored.empty()) {
      EXPECT_EQ(dialog.text(c.typed.back().first), c.restored);
    }
    // Both are compared for each case, so a refused grid number cannot slip into the constraint
    // point or the other way round.
    EXPECT_EQ(wrap->GetLocalMatrix(), before) << c.typed.back().second;
    EXPECT_EQ(wrap->GetConstraintPoint(), constraint);
    EXPECT_TRUE(dialog.is_open());
    Close(dialog);
    EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
  }
}

TEST_F(ModelDialogsTest, CancelAfterPreviewPutsTheWrapObjectBack) {
  VRef<VTreeNode> folder = MakeRef<VTreeNode>("Wrap Objects", et::kWrapObjects);
  subject_->AddChild(folder.get(), true);
  VRef<VDataWrapObject> wrap = MakeRef<VDataWrapObject>();
  wrap->SetName("Ball");
  wrap->SetKind(VDataWrapObject::kSphere);
  // Marked as existing and put in a folder, the object has an earlier state for Cancel to return
  // to.
  wrap->SetNew(false);
  folder->AddData(wrap.get());
  const C3Matrix before = wrap->GetLocalMatrix();
  ASSERT_EQ(wrap->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
  // A second Edit() while the editor is open returns 0 and adds no editor, so Editor() below still
  // finds exactly one.
  EXPECT_EQ(wrap->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 0);
  DialogDriver dialog(*Editor());
  // "Preview" is enabled only while the fields hold something that has not been applied, so it
  // starts disabled here and is disabled again after the click.
  EXPECT_FALSE(dialog.is_enabled(VDlgNonModal::kPreviewControl));
  ASSERT_TRUE(dialog.set_text(VDlgEditWrapObject::kNameControl, "Bigger Ball"));
  ASSERT_TRUE(dialog.set_text(VDlgEditWrapObject::kGridControls[0][0], "0.3"));
  EXPECT_TRUE(dialog.is_enabled(VDlgNonModal::kPreviewControl));
  ASSERT_TRUE(dialog.click(VDlgNonModal::kPreviewControl));
  // Each axis of a sphere is as long as its radius, so the typed 0.3 appears as the length of the
  // first row.
  EXPECT_NEAR(wrap->GetLocalMatrix()[0].Length(), 0.3, 1e-12);
  EXPECT_FALSE(dialog.is_enabled(VDlgNonModal::kPreviewControl));
  Close(dialog);
  // Cancel has to undo what "Preview" had already written, not merely drop what was typed.
  EXPECT_EQ(wrap->GetDisplayName(), "Ball");
  EXPECT_EQ(wrap->GetLocalMatrix(), before);
  EXPECT_EQ(wrap->GetEditor(), nullptr);
}

// A wrap object lies on a segment: OK without one is refused with a message, and the editor
// stays open with the new object unplaced until a segment is chosen. An object whose segment has
// gone is held to the same rule.
TEST_F(ModelDialogsTest, OkWithoutASegmentIsRefusedAndTheEditorStaysOpen) {
  VRef<VDataWrapObject> wrap = MakeRef<VDataWrapObject>();
  ASSERT_EQ(wrap->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
  {
    // The inner block ends this driver before the same object gets a second editor further down.
    DialogDriver dialog(*Editor());
    ASSERT_TRUE(dialog.set_text(VDlgEditWrapObject::kNameControl, "Knee"));
    // With name and kind given, the segment is the only thing OK can object to.
    ASSERT_TRUE(dialog.select_text(VDlgEditWrapObject::kKindControl, "Sphere"));
    prompts()
        .expect_message_box(ids::kWrapSegmentMissing)
        .with_text("Please choose the segment the wrap object is attached to!")
        .answer(plat::prompt::kAnswerOk);
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    ASSERT_TRUE(prompts().verify());
    EXPECT_TRUE(dialog.is_open());
    // The refusal comes before anything is placed: the object is still new and has no parent.
    EXPECT_TRUE(wrap->IsNew());
    EXPECT_EQ(wrap->GetParent(), nullptr);

    ASSERT_TRUE(dialog.select_text(VDlgEditWrapObject::kSegmentControl, "Femur"));
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    EXPECT_FALSE(dialog.is_open());
  }
  ASSERT_FALSE(wrap->IsNew());
  // The tree had no folder of this type before, so OK has made one to hold the object.
  EXPECT_EQ(wrap->GetParent()->GetElementType(), et::kWrapObjects);
  ASSERT_NE(wrap->GetSegment(), nullptr);
  // GetSegment() gives the segment data, and the node above it carries the name chosen in the
  // list.
  EXPECT_EQ(wrap->GetSegment()->GetParent()->GetDisplayName(), "Femur");

  // The segment is deleted from the skeleton: the wrap object loses it, and OK asks again.
  VTreeNode* femur = subject_->FindNode("Femur", true);
  // RemoveChild() hands the node back in a reference, and clearing that lets the node go. The bare
  // femur pointer must not be used afterwards.
  VRef<VTreeNode> removed = femur->GetParent()->RemoveChild(femur);
  removed = nullptr;
  // The wrap object does not keep its segment alive; its link turns null when the segment goes.
  ASSERT_EQ(wrap->GetSegment(), nullptr);
  ASSERT_EQ(wrap->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
  DialogDriver dialog(*Editor());
  // The object was placed long ago, yet OK checks the segment again and does not rely on the
  // earlier choice.
  prompts().expect_message_box(ids::kWrapSegmentMissing).answer(plat::prompt::kAnswerOk);
  ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
  EXPECT_TRUE(dialog.is_open());
  Close(dialog);
}

TEST_F(ModelDialogsTest, ANewWrapObjectTakesAFreeNameWhenItsOwnIsTaken) {
  VRef<VDataWrapObject> first = MakeRef<VDataWrapObject>();
  ASSERT_EQ(first->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
  {
    // The first object is confirmed and placed, which is what makes the name "Wrap" taken for the
    // second.
    DialogDriver dialog(*Editor());
    ASSERT_TRUE(dialog.set_text(VDlgEditWrapObject::kNameControl, "Wrap"));
    ASSERT_TRUE(dialog.select_text(VDlgEditWrapObject::kSegmentControl, "Pelvis"));
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
  }
  VRef<VDataWrapObject> second = MakeRef<VDataWrapObject>();
  ASSERT_EQ(second->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
  DialogDriver dialog(*Editor());
  ASSERT_TRUE(dialog.set_text(VDlgEditWrapObject::kNameControl, "Wrap"));
  ASSERT_TRUE(dialog.select_text(VDlgEditWrapObject::kSegmentControl, "Pelvis"));
  // This box is recognised by its text, which names both the old and the new name.
  prompts()
      .expect_message_box()
      .with_text("Changed name from 'Wrap' to 'Wrap1'")
      .answer(plat::prompt::kAnswerOk);
  ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
  // Unlike the expression editors, which refuse a taken name and stay open, this one adds a
  // number, reports it and completes the OK.
  EXPECT_EQ(second->GetDisplayName(), "Wrap1");
  EXPECT_FALSE(second->IsNew());
  // The folder made for the first object is used again for the second.
  EXPECT_EQ(second->GetParent(), first->GetParent());
  EXPECT_EQ(first->GetParent()->GetElementType(), et::kWrapObjects);
}

// ---------------------------------------------------------------- muscles

TEST_F(ModelDialogsTest, MuscleColourRangeStaysSound) {
  VRef<VDataMuscle> muscle = MakeRef<VDataMuscle>();
  // The muscle is new and is never confirmed here. Its definition is read while the editor is
  // open, because many of the controls write to it directly.
  ASSERT_EQ(muscle->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
  auto* editor = static_cast<VDlgEditMuscle*>(Editor());
  DialogDriver dialog(*editor);
  // The colouring needs an EMG channel.
  EXPECT_FALSE(dialog.is_enabled(VDlgEditMuscle::kRangeFromControl));
  ASSERT_TRUE(dialog.select_text(VDlgEditMuscle::kChannelControl, "EMG1"));
  EXPECT_TRUE(dialog.is_enabled(VDlgEditMuscle::kRangeFromControl));
  // The choice is stored as soon as it is made. The channel was found although the editor was
  // opened for the subject and the channel lies elsewhere in the trial.
  EXPECT_NE(muscle->GetEmgChannel(), nullptr);
  // Gradual colour: the range button's fraction is -1.
  EXPECT_TRUE(editor->ColourRangeText().ends_with("-1.000000"));
  EXPECT_FALSE(dialog.is_enabled(VDlgEditMuscle::kThresholdControl));
  ASSERT_TRUE(dialog.set_check(VDlgEditMuscle::kThresholdedControl, true));
  // Choosing the threshold switches blending off, so the two ways of colouring exclude each other.
  EXPECT_FALSE(muscle->GetDefinition().blend);
  EXPECT_TRUE(dialog.is_enabled(VDlgEditMuscle::kThresholdControl));
  // From 60 over to 50: to becomes 61 and the threshold of 50 the middle, 60.5.
  ASSERT_TRUE(dialog.set_text(VDlgEditMuscle::kRangeToControl, "50"));
  // "To" was lowered first, so typing 60 here turns the range upside down: it would run from 60 to
  // 50.
  ASSERT_TRUE(dialog.set_text(VDlgEditMuscle::kRangeFromControl, "60"));
  // Leaving "from" puts the range right. The upper limit becomes 60 + 1, and since 50 is outside
  // 60 to 61, the threshold moves to (60 + 61) / 2.
  dialog.press_key(plat::ui::vk::kTab);
  EXPECT_EQ(dialog.text(VDlgEditMuscle::kRangeToControl), "61");
  EXPECT_EQ(dialog.text(VDlgEditMuscle::kThresholdControl), "60.5");
  EXPECT_DOUBLE_EQ(muscle->GetDefinition().colour_minimum, 60.0);
  EXPECT_DOUBLE_EQ(muscle->GetDefinition().threshold, 60.5);
  // The maximum is stored once the person leaves "to" too.
  dialog.press_key(plat::ui::vk::kTab);
  EXPECT_DOUBLE_EQ(muscle->GetDefinition().colour_maximum, 61.0);
  // With a threshold the fraction is its place within the range, negated: (60.5 - 60) / (61 - 60)
  // is 0.5, so the text ends in -0.500000.
  EXPECT_TRUE(editor->ColourRangeText().ends_with("-0.500000"));
  // The unit decides the normalise flag.
  ASSERT_TRUE(dialog.select_text(VDlgEditMuscle::kUnitControl, "Volt"));
  EXPECT_FALSE(muscle->GetDefinition().normalise);
  ASSERT_TRUE(dialog.select_text(VDlgEditMuscle::kUnitControl, "Percent"));
  EXPECT_TRUE(muscle->GetDefinition().normalise);
  Close(dialog);
}

TEST_F(ModelDialogsTest, InvalidMuscleNumbersKeepTheEditorOpen) {
  struct Case {
    int32_t control;
    std::string typed;
    uint32_t message;
  };
  // A word and an empty field count alike as no number, at either end of the muscle.
  const Case cases[] = {
      {VDlgEditMuscle::kOriginControls[0], "left", plat::dlg::kIdParseReal},
      {VDlgEditMuscle::kInsertionControls[2], "", plat::dlg::kIdParseReal},
  };
  for (const Case& c : cases) {
    VRef<VDataMuscle> muscle = MakeRef<VDataMuscle>();
    ASSERT_EQ(muscle->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
    DialogDriver dialog(*Editor());
    // No segments are chosen, yet only the number's message is expected: the fields are parsed
    // before OK asks for the segments.
    ASSERT_TRUE(dialog.set_text(VDlgEditMuscle::kNameControl, "Psoas"));
    ASSERT_TRUE(dialog.set_text(c.control, c.typed));
    prompts().expect_message_box(c.message).answer(plat::prompt::kAnswerOk);
    // The refusal comes from OK itself and leaves the muscle new and unplaced.
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    EXPECT_TRUE(dialog.is_open());
    EXPECT_TRUE(muscle->IsNew());
    EXPECT_EQ(muscle->GetParent(), nullptr);
    Close(dialog);
    // Cancel after a refused OK still releases the muscle from its editor.
    EXPECT_EQ(muscle->GetEditor(), nullptr);
  }
}

// A muscle runs from one segment to another: OK without both is refused with a message, and the
// editor stays open with the new muscle unplaced until they are chosen. A muscle whose segment
// has gone from the skeleton is held to the same rule.
TEST_F(ModelDialogsTest, OkWithoutBothSegmentsIsRefusedAndTheEditorStaysOpen) {
  VRef<VDataMuscle> muscle = MakeRef<VDataMuscle>();
  ASSERT_EQ(muscle->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
  {
    DialogDriver dialog(*Editor());
    ASSERT_TRUE(dialog.set_text(VDlgEditMuscle::kNameControl, "Psoas"));
    // The 0 stands for choosing nothing, so the first round has neither segment. The second has
    // the origin only, which shows that one of the two is not enough.
    for (int32_t chosen : {0, VDlgEditMuscle::kOriginSegmentControl}) {
      if (chosen) {
        ASSERT_TRUE(dialog.select_text(chosen, "Pelvis"));
      }
      prompts()
          .expect_message_box(ids::kMuscleSegmentMissing)
          .with_text("Please choose the origin and insertion segments of the muscle!")
          .answer(plat::prompt::kAnswerOk);
      ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
      // Checked within the loop, so that each click must have raised its own message.
      ASSERT_TRUE(prompts().verify());
      EXPECT_TRUE(dialog.is_open());
      EXPECT_TRUE(muscle->IsNew());
      EXPECT_EQ(muscle->GetParent(), nullptr);
    }
    ASSERT_TRUE(dialog.select_text(VDlgEditMuscle::kInsertionSegmentControl, "Femur"));
    // The insertion completes the pair, and the same editor that refused twice now closes and
    // places the muscle.
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
    EXPECT_FALSE(dialog.is_open());
  }
  ASSERT_FALSE(muscle->IsNew());
  // This folder too is missing from the starting tree and is made when the first muscle is placed.
  EXPECT_EQ(muscle->GetParent()->GetElementType(), et::kMuscles);

  // The femur is deleted from the skeleton: the muscle loses its insertion, and OK asks again.
  VTreeNode* femur = subject_->FindNode("Femur", true);
  // Releasing the returned reference lets the femur go, after which the muscle's insertion reads
  // as null and not as a stale pointer.
  VRef<VTreeNode> removed = femur->GetParent()->RemoveChild(femur);
  removed = nullptr;
  ASSERT_EQ(muscle->GetInsertionSegment(), nullptr);
  // A muscle already in the tree can be edited without passing its subject.
  ASSERT_EQ(muscle->Edit(0, 0), 1);
  DialogDriver dialog(*Editor());
  prompts().expect_message_box(ids::kMuscleSegmentMissing).answer(plat::prompt::kAnswerOk);
  ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
  EXPECT_TRUE(dialog.is_open());
  Close(dialog);
}

TEST_F(ModelDialogsTest, CancelAfterPreviewPutsTheMuscleBack) {
  VRef<VDataMuscle> muscle = MakeRef<VDataMuscle>();
  ASSERT_EQ(muscle->Edit(reinterpret_cast<intptr_t>(subject_.get()), 0), 1);
  {
    DialogDriver dialog(*Editor());
    ASSERT_TRUE(dialog.set_text(VDlgEditMuscle::kNameControl, "Psoas"));
    ASSERT_TRUE(dialog.select_text(VDlgEditMuscle::kOriginSegmentControl, "Pelvis"));
    ASSERT_TRUE(dialog.select_text(VDlgEditMuscle::kInsertionSegmentControl, "Femur"));
    // Confirmed and placed first, so that the second editor works on an existing muscle with a
    // state to return to.
    ASSERT_TRUE(dialog.click(plat::dlg::kIdOk));
  }
  ASSERT_FALSE(muscle->IsNew());
  ASSERT_EQ(muscle->GetParent()->GetElementType(), et::kMuscles);
  // Kept as a pointer, so that the end of the test can check for the very same segment and not
  // just an equal name.
  VData* pelvis = muscle->GetOriginSegment();
  ASSERT_NE(pelvis, nullptr);
  ASSERT_EQ(muscle->Edit(0, 0), 1);
  DialogDriver dialog(*Editor());
  EXPECT_EQ(dialog.text(VDlgEditMuscle::kNameControl), "Psoas");
  EXPECT_EQ(dialog.text(VDlgEditMuscle::kOriginSegmentControl), "Pelvis");
  ASSERT_TRUE(dialog.set_text(VDlgEditMuscle::kNameControl, "Iliacus"));
  // Origin and insertion are now both the femur, which "Preview" applies without a message.
  ASSERT_TRUE(dialog.select_text(VDlgEditMuscle::kOriginSegmentControl, "Femur"));
  ASSERT_TRUE(dialog.set_text(VDlgEditMuscle::kInsertionControls[0], "0.3"));
  ASSERT_TRUE(dialog.click(VDlgNonModal::kPreviewControl));
  // These two checks show that "Preview" really changed the muscle; without them, the restored
  // values below would prove little.
  EXPECT_DOUBLE_EQ(muscle->GetDefinition().insertion_point.x, 0.3);
  EXPECT_NE(muscle->GetOriginSegment(), pelvis);
  Close(dialog);
  EXPECT_EQ(muscle->GetDisplayName(), "Psoas");
  // A name, a segment link and a coordinate are checked, as Cancel has to restore each of these
  // kinds of value. The insertion had been at 0 before.
  EXPECT_EQ(muscle->GetOriginSegment(), pelvis);
  EXPECT_DOUBLE_EQ(muscle->GetDefinition().insertion_point.x, 0.0);
}

}  // namespace

// ---------------------------------------------------------------- segment drawing

namespace {

// The dialogs are created and run directly here and not through the services, so neither the
// openers nor a model tree is needed.
class SegmentDrawingTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    resources::install_program_resources();
  }
};

TEST_F(SegmentDrawingTest, MeshEditTranslatesInMetresScalesThenTurns) {
  VDlgEditMeshSegment edit;
  // The translation is typed in millimetres, so 10 becomes 0.01. The scale doubles the first axis,
  // and the rotation counts quarter turns, one about X here.
  edit.translation = {10, 0, 0};
  edit.scale = {2, 1, 1};
  edit.rotation = {1, 0, 0};
  C3Matrix placement;
  // ApplyTo() works on the matrix it is given, which is the identity for a newly made C3Matrix.
  edit.ApplyTo(placement);
  // The turn about X leaves the first axis and the translation's x as they were.
  EXPECT_EQ(placement[0], C3Vector(2.0, 0.0, 0.0));
  EXPECT_DOUBLE_EQ(placement.Translation().x, 0.01);
  // The quarter turn carries the second axis from y to z. The sine and cosine leave rounding
  // errors, hence the tolerance.
  EXPECT_NEAR(placement[1].z, 1.0, 1e-9);
  EXPECT_NEAR(placement[1].y, 0.0, 1e-9);
  // Twice a quarter turn about Z: the axes turn twice, the translation is the last edit's,
  // turned once.
  VDlgEditMeshSegment turn;
  // The translation lies across the axis of the turn, so unlike the first edit it is moved by it.
  turn.translation = {0, 10, 0};
  turn.rotation = {0, 0, 1};
  C3Matrix twice;
  turn.ApplyTo(twice);
  turn.ApplyTo(twice);
  // Two quarter turns make a half turn, which reverses the first two axes.
  EXPECT_NEAR(twice[0].x, -1.0, 1e-9);
  EXPECT_NEAR(twice[1].y, -1.0, 1e-9);
  // Only the size is checked, which leaves the sense of the turn open.
  EXPECT_NEAR(std::fabs(twice.Translation().x), 0.01, 1e-9);
  // This is what shows that the second translation replaced the first. Had they added up, the
  // turned sum would have kept 0.01 along y as well.
  EXPECT_NEAR(twice.Translation().y, 0.0, 1e-9);
  // A flip negates its axis.
  VDlgEditMeshSegment flip;
  // The flip names an axis by its index, so 2 is the third. The edits above left it unset and no
  // axis was negated by it.
  flip.flip = 2;
  C3Matrix flipped;
  flip.ApplyTo(flipped);
  EXPECT_EQ(flipped[2], C3Vector(0.0, 0.0, -1.0));
}

TEST_F(SegmentDrawingTest, OnlyAMeshSegmentOffersTheMeshControls) {
  VDlgPropertiesSegment dialog;
  // Kind 0 is the box, shown by button 1031, so the dialog opens with the mesh controls disabled.
  dialog.kind = 0;
  prompts()
      .expect_dialog(VDlgPropertiesSegment::kTemplateId)
      .drive([](DialogDriver& d) {
        EXPECT_EQ(d.check_state(1031), 1);
        EXPECT_FALSE(d.is_enabled(VDlgPropertiesSegment::kEditMeshControl));
        ASSERT_TRUE(d.set_check(1029, true));
        EXPECT_TRUE(d.is_enabled(VDlgPropertiesSegment::kEditMeshControl));
        EXPECT_TRUE(d.is_enabled(VDlgPropertiesSegment::kMeshFileControl));
        ASSERT_TRUE(d.click(VDlgPropertiesSegment::kEditMeshControl));
      })
      .answer(plat::dlg::kIdOk);
  // This second dialog opens inside the first one's script, at the click on "Edit Mesh...". It has
  // to be queued before do_modal() starts them both.
  prompts()
      .expect_dialog(VDlgEditMeshSegment::kTemplateId)
      .set_field("1432", "3")
      .answer(plat::dlg::kIdOk);
  ASSERT_EQ(dialog.do_modal(), plat::dlg::kIdOk);
  // The kind follows the button checked in the script, not the 0 that was set before.
  EXPECT_EQ(dialog.kind, VDlgPropertiesSegment::kMeshKind);
  // The 3 typed in the mesh dialog arrives as a scale of the first axis, applied to a placement
  // that began as the identity.
  EXPECT_EQ(dialog.placement[0], C3Vector(3.0, 0.0, 0.0));
  // Without OBJ files the mesh names are empty.
  EXPECT_EQ(dialog.mesh_file, "");
  EXPECT_EQ(dialog.mesh_segment, "");
}

}  // namespace
