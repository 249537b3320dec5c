// A subject's model parameters where two reports meet, and where a trial read again meets its
// subject measurements. The walk of testdata/model with its marker set and model file, loaded and
// scaled through the menus in two reports, each saved; opened again one beside the other, each
// report's parameters drive its own model (the paths they keep name the same nodes in both), so
// that Save Subject Model writes the parameters' names, and a scaling changes the parameters of
// the report it ran in alone. The walk opened from the data-management control, whose session
// keeps the walker's leg length, and a model whose thigh is that long: when the walk's file has
// changed and is read again, the trial keeps its measurement and the model is loaded again with
// the thigh bound to it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "fileio/VFileManager.h"
#include "platform/testkit/TestData.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/LegTrial.h"
#include "shell/tests/BothProgramsFixture.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataSubjectMeasurement.h"
#include "units/VUnitManager.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace et = element_type;
namespace ids = resources::ids;

using testing::FolderAt;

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

// Trial 11 of a session: its node file beside its C3D file; Jane's leg length is 420 mm.
class SessionControl : public IDataManagementControl {
 public:
  std::string folder;

  std::optional<std::string> GetDiscreteDataFromPath(const std::string& node_file,
                                                     const std::string& section,
                                                     const std::string& field) override {
    if (node_file != GetTNFNodePath(11) || section != "SUBJECT_MEASUREMENTS Jane") return {};
    if (field == "$LegLength") return std::string("420");
    return {};
  }
  std::optional<std::string> EnumDiscreteDataFromPath(const std::string& node_file,
                                                      const std::string& data,
                                                      const std::string& section) override {
    if (node_file != GetTNFNodePath(11) || data != "SESSION" ||
        section != "SUBJECT_MEASUREMENTS Jane")
      return std::nullopt;
    return std::string("$LegLength;");
  }
  std::string GetTNFNodePath(int32_t node) override {
    return node == 11 ? folder + "/Trial11.tnf" : std::string();
  }
  std::string GetNodePath(int32_t node) override {
    return node == 11 ? folder + "/Trial11" : std::string();
  }
};

TEST_F(ModelFittingReportsTest, ATrialReadAgainKeepsItsMeasurementAndItsModel) {
  const std::string session = home().path() + "/db/Jane/Session";
  fs::create_directories(session);
  SessionControl control;
  control.folder = session;
  const ScopedDataManagementControl installed(control);
  const std::string trial_path = session + "/Trial11.c3d";
  fs::copy_file(Trial("Walk.c3d"), trial_path);
  std::ofstream(session + "/Trial11.tnf") << "[TRIAL_INFO]\n";
  // Jane's model, her left thigh as long as her leg length.
  std::string model;
  {
    std::ifstream in(Trial("Jane.qsk"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    model = text.str();
  }
  const std::string size = "SIZE=\"LFemurLength\"";
  ASSERT_NE(model.find(size), std::string::npos);
  model.replace(model.find(size), size.size(), "SIZE=\"LegLength\"");
  const std::string model_path = home().write_file("Jane.qsk", model);

  StartAuthoring();
  VPreferences::Instance().AcceptMeasurementRange(
      "LegLength", SRange::Between(0.0, 1.5, VUnitManager::Instance().FindUnit("mm")));
  const std::string folder = home().path() + "/reports/Session";
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  // The person opens the trial in the data-management control.
  auto* authoring = dynamic_cast<VValdrinAuthorApp*>(app_.get());
  ASSERT_NE(authoring, nullptr);
  ASSERT_TRUE(authoring->OpenNodeFile(trial_path, 11));
  plat::ui::pump_pending();
  VTreeNode* jane = FolderAt(report->GetRoot(), {"Trial11.c3d", "Jane"});
  ASSERT_NE(jane, nullptr);
  ASSERT_NE(dynamic_cast<VDataSubjectMeasurement*>(jane->FindData("LegLength", false, true)),
            nullptr)
      << "the session's measurement";
  ASSERT_TRUE(ClickFolder(jane));
  ImportFile(Trial("Jane.mkr"));

  ASSERT_TRUE(ClickFolder(jane));
  prompts().expect_file_open().pick_file(model_path);
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(plat::prompt::kAnswerYes);
  prompts().expect_message_box(ids::kModelScaleQuestion).answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(Command(VFileManager::kCommandLoadSubjectModel));
  ASSERT_TRUE(prompts().verify());
  const auto expect_bound = [](VTreeNode* subject) {
    VDataParameter* parameter = SizeParameter(subject, "LFemur");
    ASSERT_NE(parameter, nullptr) << "the thigh's size is the measurement";
    EXPECT_NE(dynamic_cast<VDataSubjectMeasurement*>(parameter), nullptr);
    EXPECT_EQ(parameter->GetDisplayName(), "LegLength");
    EXPECT_DOUBLE_EQ(parameter->GetValue(), 0.42);
  };
  expect_bound(jane);
  ExitSavingEach({"Session"});

  // The trial's file changes; the report is opened and the person reads the trial again.
  fs::last_write_time(trial_path, fs::file_time_type::clock::now() + std::chrono::hours(1));
  StartAuthoring();
  prompts().expect_message_box(ids::kImportFileModified).answer(plat::prompt::kAnswerYes);
  prompts().expect_message_box(ids::kModelUpdateFolder).answer(plat::prompt::kAnswerYes);
  prompts().expect_message_box(ids::kModelScaleQuestion).answer(plat::prompt::kAnswerNo);
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(prompts().verify());
  jane = FolderAt(report->GetRoot(), {"Trial11.c3d", "Jane"});
  ASSERT_NE(jane, nullptr);
  expect_bound(jane);
}

}  // namespace
}  // namespace shell::test
