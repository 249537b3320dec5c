// A virtual marker a person adds to a subject from the data bar ("Add > Virtual Marker" on the
// subject's Calculated folder) in a report that is then saved as a template with its trial as
// the placeholder: the report made from the template keeps the marker's expression for the trial
// that fills the placeholder, and the marker computes on that trial's markers, as its file gives
// them, and so after the report is saved and opened again.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <source_location>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VData.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VType.h"
#include "datamodel/VVector.h"
#include "fileio/VDlgDataDestination.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DSampleFile.h"
#include "fileio/tests/C3DTestWriter.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/dialogs/VDlgAddTreeNode.h"
#include "resources/ModelBuildingResources.h"
#include "resources/strings/FileioStrings.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/TemplateAnswers.h"
#include "views/VDlgNonModal.h"

namespace databar::test {
namespace {

namespace et = element_type;
namespace fs = std::filesystem;
namespace ids = resources::ids;

class TemplateVirtualMarkerTest : public DataBarFixture {
 protected:
  // A walk of the subject CGM24 whose four pelvis markers move their own way: no number of the
  // sample walk is among its numbers.
  std::string WriteWalk() {
    c3dtest::C3DTestWriter w;
    w.floatData = true;
    w.AddGroup("POINT");
    w.AddGroup("ANALOG");
    w.AddGroup("SUBJECTS");
    w.AddInts("POINT", "USED", {4});
    w.AddFloats("POINT", "RATE", {100.0f});
    w.AddStrings("POINT", "LABELS", {"LASI", "RASI", "LPSI", "RPSI"});
    w.AddStrings("POINT", "UNITS", {"mm"});
    w.AddInts("ANALOG", "USED", {0});
    w.AddStrings("SUBJECTS", "NAMES", {"CGM24"});
    w.AddInts("SUBJECTS", "USES_PREFIXES", {0});
    for (int f = 0; f < 20; ++f) {
      std::vector<c3dtest::PointSample> samples;
      for (int p = 0; p < 4; ++p) {
        const auto t = static_cast<float>(f);
        samples.push_back({-300.0f + 7.0f * t + 90.0f * static_cast<float>(p),
                           40.0f * static_cast<float>(p) - 3.0f * t, 870.0f + 0.25f * t * t, 0});
      }
      w.AddFrame(samples);
    }
    const std::string path = home().path() + "/trials/Walk.c3d";
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << w.Write();
    return path;
  }

  // The expression value of the name in or below the folder, or null.
  static VDataExpressionValue* Find(VTreeNode* folder, const std::string& name) {
    for (int32_t i = 0; folder != nullptr && i < folder->GetDataCount(); ++i) {
      auto* value = dynamic_cast<VDataExpressionValue*>(folder->GetData(i));
      if (value != nullptr && value->GetDisplayName() == name) return value;
    }
    for (int32_t i = 0; folder != nullptr && i < folder->GetChildCount(); ++i) {
      if (VDataExpressionValue* in = Find(folder->GetChild(i), name)) return in;
    }
    return nullptr;
  }

  // The number of virtual points the folders of the subtree keep for the trial that fills them.
  static size_t Kept(VTreeNode* folder) {
    size_t kept = folder->GetKeptPointCount();
    for (int32_t i = 0; i < folder->GetChildCount(); ++i) kept += Kept(folder->GetChild(i));
    return kept;
  }

  // The report's trial that waits for a trial's data.
  static VTreeNode* Placeholder(VValdrinViewerDoc& report) {
    VTreeNode* root = report.GetRoot();
    for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
      if (root->GetChild(i)->IsPlaceholder(true)) return root->GetChild(i);
    }
    return nullptr;
  }

  // The walk imported into a new report, a Calculated folder added to its subject ("Add Tree
  // Node...") and the virtual marker "Mid" halfway between LASI and RASI added there from the
  // data bar; the trial.
  VTreeNode* WalkWithMarker() {
    report_ = NewReport("Walk");
    if (report_ == nullptr) return nullptr;
    auto* author = dynamic_cast<VValdrinAuthorApp*>(app_.get());
    VTreeNode* trial = author->GetFileManager()->ImportFile(WriteWalk(), {}, false);
    VTreeNode* subject = trial ? trial->FindNodeOfType(et::kSubjectData) : nullptr;
    if (subject == nullptr) return nullptr;
    Bar()->UpdateSource(report_, nullptr, true);
    if (!ClickFolder(subject)) return nullptr;
    prompts()
        .expect_dialog(VDlgAddTreeNode::kTemplateId)
        .drive([](plat::dlg::DialogDriver& dialog) {
          EXPECT_TRUE(dialog.set_text(VDlgAddTreeNode::kNameControl, "Calculated"));
          EXPECT_TRUE(dialog.select_text(VDlgAddTreeNode::kTypeList, "Calculated"));
          EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
        });
    Choose(VTreeDialogbar::kCmdAddTreeNode);
    VTreeNode* calculated = subject->FindNodeOfType(et::kCalculated);
    if (calculated == nullptr) return nullptr;
    AddVirtualMarker(*calculated, "Mid", "(LASI + RASI) / 2");
    return Find(calculated, "Mid") != nullptr ? trial : nullptr;
  }

  // "Add > Virtual Marker" on the Calculated folder, the name and the expression typed, and OK.
  void AddVirtualMarker(VTreeNode& calculated, const std::string& name,
                        const std::string& expression) {
    if (!ClickFolder(&calculated)) return;
    prompts()
        .expect_popup_menu()
        .with_item(ids::kCommandAddVirtualMarker)
        .choose(ids::kCommandAddVirtualMarker);
    RightClickBarSelection();
    ASSERT_EQ(VDlgNonModal::OpenCount(), 1u);
    plat::dlg::DialogDriver dialog(*VDlgNonModal::GetOpen(0));
    EXPECT_TRUE(dialog.set_text(1077, name));
    EXPECT_TRUE(dialog.set_text(1325, expression));
    EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
  }

  // "New (Template)..." with the template picked and the report's name typed.
  VValdrinViewerDoc* NewFromTemplate(const std::string& path, const std::string& name) {
    shell::testing::AnswerNewFromTemplate(prompts(), path, name);
    EXPECT_TRUE(Choose(VValdrinAuthorApp::kCmdNewFromTemplate));
    plat::ui::pump_pending();
    return ActiveReport();
  }

  // Data > Import File... with the file picked and the report's placeholder as its destination;
  // the trial that holds the file's data.
  VTreeNode* FillThePlaceholder(VValdrinViewerDoc& report, const std::string& file) {
    VTreeNode* waiting = Placeholder(report);
    if (waiting == nullptr) return nullptr;
    const std::string placeholder = waiting->GetDisplayName();
    // The sample walk names a marker set that does not come with it: the person reads so.
    prompts().expect_file_open().pick_files({file});
    prompts().expect_message_box(ids::kImportBesideTrialFailed).answer(plat::prompt::kAnswerOk);
    prompts()
        .expect_dialog(VDlgDataDestination::kTemplateId)
        .drive([placeholder](plat::dlg::DialogDriver& dialog) {
          EXPECT_TRUE(dialog.select_text(VDlgDataDestination::kListBox, placeholder));
        })
        .answer(plat::prompt::kDialogOk);
    EXPECT_TRUE(Choose(VFileManager::kCommandImportFile));
    plat::ui::pump_pending();
    return shell::testing::ImportedTrial(file, std::source_location::current());
  }

  // The marker is halfway between the two markers at every frame of the file, in metres; where
  // either marker is missing in the file, it has no value.
  static void ExpectMidway(VDataExpressionValue& mid, const std::string& file,
                           const std::string& first, const std::string& second,
                           std::source_location where = std::source_location::current()) {
    SCOPED_TRACE(testing::Message()
                 << "from line " << where.line() << ", " << first << " and " << second);
    const c3dsample::C3DSampleFile c3d(file);
    const int a = c3d.IndexOf("POINT:LABELS", first);
    const int b = c3d.IndexOf("POINT:LABELS", second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_EQ(c3d.Text("POINT:UNITS"), "mm");
    ASSERT_GT(c3d.Frames(), 10u);
    EXPECT_EQ(mid.GetValueCount(), static_cast<int32_t>(c3d.FirstFrame() + c3d.Frames()));
    size_t checked = 0;
    for (size_t k = 0; k < c3d.Frames(); ++k) {
      const VType& value = mid.GetValueAt(static_cast<int32_t>(c3d.FirstFrame() + k));
      const auto pa = static_cast<size_t>(a);
      const auto pb = static_cast<size_t>(b);
      if (c3d.Point(k, pa, 3) < 0 || c3d.Point(k, pb, 3) < 0) {
        EXPECT_FALSE(value.IsSet()) << "frame " << k << " has a missing marker";
        continue;
      }
      ASSERT_TRUE(value.IsSet()) << "frame " << k;
      const C3Vector got = VVector(value).GetVector();
      for (size_t c = 0; c < 3; ++c) {
        const double expected = (c3d.Point(k, pa, c) + c3d.Point(k, pb, c)) / 2 / 1000;
        // The trial holds its samples as floats: the file's numbers to a float's precision.
        EXPECT_NEAR(got[static_cast<int>(c)], expected, 1e-6)
            << "frame " << k << " component " << c;
      }
      ++checked;
    }
    EXPECT_GT(checked, c3d.Frames() / 2) << "too few frames with both markers";
  }

  VValdrinViewerDoc* report_ = nullptr;
};

TEST_F(TemplateVirtualMarkerTest,
       AVirtualMarkerOfTheDataBarComputesOnTheTrialThatFillsTheTemplate) {
  StartAuthoring();
  VTreeNode* trial = WalkWithMarker();
  ASSERT_NE(trial, nullptr) << "the marker was not made";
  const std::string path = home().path() + "/Walk.tpl";
  shell::testing::AnswerSaveAsTemplate(prompts(), path, *trial);
  ASSERT_TRUE(Choose(VValdrinViewerDoc::kCmdSaveAsTemplate));
  ASSERT_TRUE(fs::exists(path));
  EXPECT_NE(Find(trial, "Mid"), nullptr) << "the walk's report lost its marker";

  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, report_);
  VTreeNode* waiting = Placeholder(*made);
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(Kept(waiting), 1u) << "the template lost the virtual marker";

  // The sample walk of the subject CGM24 fills the placeholder.
  const std::string real = home().path() + "/trials/CGM24_Walking01.c3d";
  fs::copy_file(plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d"), real);
  VTreeNode* filled = FillThePlaceholder(*made, real);
  ASSERT_NE(filled, nullptr);
  EXPECT_FALSE(filled->IsPlaceholder(true)) << "the filled trial still waits";
  VDataExpressionValue* mid = Find(filled, "Mid");
  ASSERT_NE(mid, nullptr) << "the filled trial lost the marker";
  EXPECT_EQ(mid->GetExpression(), "(LASI + RASI) / 2");
  ASSERT_NE(mid->GetParent(), nullptr);
  EXPECT_EQ(mid->GetParent()->GetElementType(), static_cast<uint32_t>(et::kTrajectories));
  ExpectMidway(*mid, real, "LASI", "RASI");
  // A marker added to the filled subject's Calculated folder is the report's own.
  VTreeNode* calculated = mid->GetParent()->GetParent();
  ASSERT_EQ(calculated->GetElementType(), static_cast<uint32_t>(et::kCalculated));
  AddVirtualMarker(*calculated, "Back", "(LPSI + RPSI) / 2");
  ASSERT_NE(Find(filled, "Back"), nullptr);

  // Saved and opened again: the markers are there and compute the same.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  const std::string folder = made->GetReportFolder();
  StopProgram();
  StartAuthoring();
  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  mid = Find(reopened->GetRoot(), "Mid");
  ASSERT_NE(mid, nullptr) << "the reopened report lost the marker";
  ExpectMidway(*mid, real, "LASI", "RASI");
  VDataExpressionValue* back = Find(reopened->GetRoot(), "Back");
  ASSERT_NE(back, nullptr) << "the reopened report lost the marker added after the filling";
  ExpectMidway(*back, real, "LPSI", "RPSI");
}

}  // namespace
}  // namespace databar::test
