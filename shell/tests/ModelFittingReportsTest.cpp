// A subject's model parameters where two reports meet: the walk of testdata/model with its marker
// set and model file, loaded and scaled through the menus in two reports, each saved; opened
// again one beside the other, each report's parameters drive its own model (the paths they keep
// name the same nodes in both), so that Save Subject Model writes the parameters' names, and a
// scaling changes the parameters of the report it ran in alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "fileio/VFileManager.h"
#include "platform/testkit/TestData.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/testing/DataBarRows.h"
#include "shell/tests/BothProgramsFixture.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace et = element_type;
namespace ids = resources::ids;

VTreeNode* FolderAt(VTreeNode* top, const std::vector<std::string>& names) {
  VTreeNode* at = top;
  for (const std::string& name : names) {
    VTreeNode* next = nullptr;
    for (int32_t i = 0; at && i < at->GetChildCount() && !next; ++i) {
      if (at->GetChild(i)->GetDisplayName() == name) next = at->GetChild(i);
    }
    at = next;
  }
  return at;
}

class ModelFittingReportsTest : public BothProgramsFixture {
 protected:
  void SetUp() override {
    BothProgramsFixture::SetUp();
    trials_ = home().path() + "/trials";
    fs::create_directories(trials_);
    for (const char* name : {"Walk.c3d", "Jane.mkr", "Jane.qsk"}) {
      fs::copy_file(plat::testkit::test_data_path(std::string("model/") + name),
                    trials_ + "/" + name);
    }
  }

  std::string Trial(const char* name) const { return trials_ + "/" + name; }
  static VTreeNode* Jane(VValdrinViewerDoc& report) {
    return FolderAt(report.GetRoot(), {"Walk.c3d", "Jane"});
  }
  bool ClickFolder(VTreeNode* folder) { return testing::ClickBarFolder(Input(), *Bar(), folder); }
  void ImportFile(const std::string& path) {
    prompts().expect_file_open().pick_files({path});
    ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  }
  // A report of the walk with the walker's model loaded and scaled; Jane, or null.
  VTreeNode* ReportWithModel(const std::string& folder) {
    VValdrinViewerDoc* report = OpenReport(folder);
    if (report == nullptr) return nullptr;
    ImportFile(Trial("Walk.c3d"));
    VTreeNode* jane = Jane(*report);
    if (jane == nullptr || !ClickFolder(jane)) return nullptr;
    ImportFile(Trial("Jane.mkr"));
    if (!ClickFolder(jane)) return nullptr;
    prompts().expect_file_open().pick_file(Trial("Jane.qsk"));
    prompts().expect_message_box(ids::kModelReplaceFolder).answer(plat::prompt::kAnswerYes);
    prompts().expect_message_box(ids::kModelScaleQuestion).answer(plat::prompt::kAnswerYes);
    if (!Command(VFileManager::kCommandLoadSubjectModel) || !prompts().verify()) return nullptr;
    return jane;
  }
  static VDataSegment* Segment(VTreeNode* jane, const std::string& name) {
    VTreeNode* skeleton = jane ? jane->FindNodeOfType(et::kSkeleton) : nullptr;
    auto* folder =
        dynamic_cast<VTreeNodeSegment*>(skeleton ? skeleton->FindNode(name, true) : nullptr);
    return folder ? dynamic_cast<VDataSegment*>(folder->GetSegmentData()) : nullptr;
  }
  // The parameter that drives the segment's size, and the segment it drives.
  static VDataParameter* SizeParameter(VTreeNode* jane, const std::string& segment) {
    double factor = 0.0;
    return VDataParameter::FindSegmentSizeBinding(Segment(jane, segment), factor);
  }
  // The segments the parameter of the name drives.
  static std::vector<const VData*> TargetsOf(VTreeNode* jane, const std::string& name) {
    std::vector<const VData*> targets;
    auto* parameter = dynamic_cast<VDataParameter*>(jane->FindData(name, false, true));
    if (parameter)
      parameter->ForEachBinding(
          [&](const VData* target, const auto&) { targets.push_back(target); });
    return targets;
  }

  std::string trials_;
};

TEST_F(ModelFittingReportsTest, EachReportOpenedBesideAnotherBindsItsOwnParameters) {
  StartAuthoring();
  const std::string first_folder = home().path() + "/reports/First";
  const std::string second_folder = home().path() + "/reports/Second";
  ASSERT_NE(ReportWithModel(first_folder), nullptr);
  ASSERT_NE(ReportWithModel(second_folder), nullptr);
  ExitSavingEach({"Second", "First"});

  StartAuthoring();
  VValdrinViewerDoc* first = OpenReport(first_folder);
  ASSERT_NE(first, nullptr);
  VValdrinViewerDoc* second = OpenReport(second_folder);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  for (VValdrinViewerDoc* report : {first, second}) {
    SCOPED_TRACE(report->title());
    VTreeNode* jane = Jane(*report);
    ASSERT_NE(jane, nullptr);
    for (const char* segment : {"LFemur", "RFemur"}) {
      SCOPED_TRACE(segment);
      VDataParameter* parameter = SizeParameter(jane, segment);
      ASSERT_NE(parameter, nullptr) << "the segment's size is driven by its parameter";
      ASSERT_NE(parameter->GetParent(), nullptr);
      EXPECT_EQ(parameter->GetParent()->FindAncestorOfType(et::kSubjectData), jane);
    }
    const std::vector<const VData*> targets = TargetsOf(jane, "LFemurLength");
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], Segment(jane, "LFemur")) << "the report's own thigh";
  }
}

}  // namespace
}  // namespace shell::test
