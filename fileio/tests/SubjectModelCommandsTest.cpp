// The File menu's subject model commands: Load, Save and Save As on the data bar's selected
// Subject Data node, the file the report keeps for each subject of a trial, and the reload of
// those files into a trial's subjects.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/ImportDoubles.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VXMLPlatform.h"
#include "resources/strings/SubjectModelStrings.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/tests/ModelTreeSupport.h"

namespace ids = resources::ids;
namespace prompt = plat::prompt;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The active report with a data bar whose selection the test sets.
class SelectingReport : public model_tree::ActiveReport {
 public:
  using ActiveReport::ActiveReport;
  VDataBarElement* GetDataBarSelectedNode() const override { return selected; }
  VDataBarElement* selected = nullptr;
};

class SubjectModelCommandsTest : public model_tree::ModelTreeTest {
 protected:
  void SetUp() override {
    ModelTreeTest::SetUp();
    xml_.InitialiseXMLPlatform();
    report_ = std::make_unique<SelectingReport>(*source_);
    VDataModelServices::Install(report_.get());

    // Jane: Pelvis > Thigh with a marker on the thigh; Joe: the same segments, no model yet.
    VTreeNodeSegment* pelvis = AddSegmentFolder(*skeleton_, "Pelvis");
    VTreeNodeSegment* thigh = AddSegmentFolder(*pelvis, "Thigh");
    SegmentOf(*pelvis)->SetSize(VDoubleGaussian(0.3, 1e20), false);
    SegmentOf(*thigh)->SetSize(VDoubleGaussian(0.4, 1e20), false);
    JointOf(*pelvis)->SetType(VKinematicJoint::kFree);
    JointOf(*thigh)->SetType(VKinematicJoint::kBall);
    AddTrajectory(*trajectories_, "LKNE", {C3Vector(0.0, 0.0, 0.5)});
    AddModelMarker(*thigh, "LKNE", C3Vector(0.0, 0.1, 0.9));
    character_->SetSkeletonName("Legs");

    joe_ = MakeRef<VTreeNode>("Joe", element_type::kSubjectData);
    trial_->AddChild(joe_.get(), true);
    VRef<VTreeNode> trajectories = MakeRef<VTreeNode>(element_type::kTrajectories);
    joe_->AddChild(trajectories.get(), true);
    AddTrajectory(*trajectories, "LKNE", {C3Vector(0.0, 0.0, 0.5)});
    VRef<VTreeNode> skeleton = MakeRef<VTreeNode>(element_type::kSkeleton);
    joe_->AddChild(skeleton.get(), true);
    AddSegmentFolder(*skeleton, "Pelvis");
    AddSegmentFolder(*skeleton, "Thigh");
  }
  void TearDown() override {
    joe_ = nullptr;
    VDataModelServices::Install(nullptr);
    report_.reset();
    ModelTreeTest::TearDown();
  }

  std::string SkeletonNameOf(VTreeNode& subject) {
    auto* character = dynamic_cast<VDataCharacter*>(
        subject.FindNodeOfType(element_type::kSkeleton)->FindDataOfType(element_type::kSkeleton));
    return character ? character->GetSkeletonName() : std::string();
  }

  VXMLPlatform xml_;
  std::unique_ptr<SelectingReport> report_;
  importtest::RecordingImportServices files_;
  ScopedImportServices files_scope_{files_};
  VFileManager manager_;
  VRef<VTreeNode> joe_;
};

TEST_F(SubjectModelCommandsTest, TheCommandsNeedASelectedSubject) {
  for (uint32_t command :
       {VFileManager::kCommandLoadSubjectModel, VFileManager::kCommandSaveSubjectModel,
        VFileManager::kCommandSaveSubjectModelAs}) {
    report_->selected = nullptr;
    EXPECT_FALSE(manager_.query_state(command).enabled()) << command;
    report_->selected = trial_.get();
    EXPECT_FALSE(manager_.query_state(command).enabled()) << command;
    report_->selected = subject_.get();
    EXPECT_TRUE(manager_.query_state(command).enabled()) << command;
  }
}

// Save As writes the first subject's model as a template; Load on the second subject reads it
// and the report keeps the file for that subject's index; Save writes to the kept file; a
// reload loads the kept file again with the update question.
TEST_F(SubjectModelCommandsTest, SaveAsLoadSaveAndReloadThroughTheMenuCommands) {
  const std::string path = home().file("legs.qst");
  report_->selected = subject_.get();
  prompts()
      .expect_file_save()
      .with_filter("Quelm Skeleton Template (*.qst)|*.qst|Quelm Skeleton (*.qsk)|*.qsk|")
      .with_flags(prompt::kFileOverwritePrompt | prompt::kFileHideReadOnly)
      .pick_file(path);
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModelAs));
  EXPECT_NE(ReadFile(path).find("<KinematicModelTemplate VERSION=\"1.5\">"), std::string::npos);
  EXPECT_EQ(files_.model_files[trial_.get()], (std::vector<std::string>{path}))
      << "kept for the first subject's index";

  report_->selected = joe_.get();
  prompts().expect_file_open().pick_file(path);
  prompts()
      .expect_message_box(ids::kModelReplaceFolder)
      .with_text("Replace Skeleton?")
      .answer(prompt::kAnswerYes);
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandLoadSubjectModel));
  EXPECT_EQ(SkeletonNameOf(*joe_), "Legs");
  EXPECT_EQ(files_.model_files[trial_.get()], (std::vector<std::string>{path, path}))
      << "kept for the second subject's index, and for the first as it was saved";
  EXPECT_EQ(VFileManager::SubjectIndex(*joe_), 1);
  VTreeNode* joe_thigh = joe_->FindNode("Thigh", true);
  ASSERT_NE(joe_thigh, nullptr);
  EXPECT_EQ(joe_thigh->GetParent()->GetDisplayName(), "Pelvis") << "nested as in the file";
  EXPECT_NE(joe_thigh->FindData("LKNE", false, false), nullptr);

  // Save writes to the kept file without asking.
  auto* joe_model = dynamic_cast<VDataCharacter*>(
      joe_->FindNodeOfType(element_type::kSkeleton)->FindDataOfType(element_type::kSkeleton));
  joe_model->SetSkeletonName("Joe's legs");
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModel));
  EXPECT_NE(ReadFile(path).find("NAME=\"Joe's legs\""), std::string::npos);
  EXPECT_NE(ReadFile(path).find("<KinematicModelTemplate"), std::string::npos);

  // A kept model file stays a model file.
  const std::string model = home().file("joe.qsk");
  files_.SetSubjectModelFile(*trial_, 1, model);
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModel));
  EXPECT_NE(ReadFile(model).find("<KinematicModel VERSION"), std::string::npos);
  files_.SetSubjectModelFile(*trial_, 1, path);

  // The first subject has no kept file: Save asks as Save As does.
  files_.SetSubjectModelFile(*trial_, 0, "");
  report_->selected = subject_.get();
  prompts().expect_file_save().cancel();
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModel));

  // The trial's kept files are read again into its subjects, asking to update.
  joe_model->SetSkeletonName("changed");
  prompts()
      .expect_message_box(ids::kModelUpdateFolder)
      .with_text("Update Skeleton?")
      .answer(prompt::kAnswerYes);
  manager_.ReloadSubjectModels(*trial_);
  EXPECT_EQ(SkeletonNameOf(*joe_), "Joe's legs");
  EXPECT_EQ(SkeletonNameOf(*subject_), "Legs") << "the first subject keeps no file";
}

// A model loaded from a shared template and saved under a name of its own: a later Save writes
// the person's changes there and leaves the template as it was.
TEST_F(SubjectModelCommandsTest, SaveAfterSaveAsWritesTheNewFileNotTheTemplate) {
  const std::string generic = home().file("generic.qst");
  report_->selected = subject_.get();
  prompts().expect_file_save().pick_file(generic);
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModelAs));
  report_->selected = joe_.get();
  prompts().expect_file_open().pick_file(generic);
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandLoadSubjectModel));
  const std::string template_text = ReadFile(generic);

  const std::string own = home().file("joe.qsk");
  prompts().expect_file_save().pick_file(own);
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModelAs));
  auto* joe_model = dynamic_cast<VDataCharacter*>(
      joe_->FindNodeOfType(element_type::kSkeleton)->FindDataOfType(element_type::kSkeleton));
  ASSERT_NE(joe_model, nullptr);
  joe_model->SetSkeletonName("Joe's legs");
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModel));
  EXPECT_NE(ReadFile(own).find("NAME=\"Joe's legs\""), std::string::npos);
  EXPECT_NE(ReadFile(own).find("<KinematicModel VERSION"), std::string::npos);
  EXPECT_EQ(ReadFile(generic), template_text) << "the shared template is untouched";
}

// Save As writes the kind the chosen name says: a ".qsk" has the model's root and reads back as
// a model.
TEST_F(SubjectModelCommandsTest, SaveAsAModelNameWritesAModel) {
  report_->selected = subject_.get();
  const std::string model = home().file("legs.qsk");
  prompts().expect_file_save().pick_file(model);
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModelAs));
  EXPECT_NE(ReadFile(model).find("<KinematicModel VERSION=\"1.5\">"), std::string::npos);
  EXPECT_EQ(ReadFile(model).find("KinematicModelTemplate"), std::string::npos);

  const std::string generic = home().file("legs.QST");
  prompts().expect_file_save().pick_file(generic);
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModelAs));
  EXPECT_NE(ReadFile(generic).find("<KinematicModelTemplate VERSION=\"1.5\">"), std::string::npos);
}

TEST_F(SubjectModelCommandsTest, ACancelledOrFailedLoadKeepsNoPath) {
  report_->selected = joe_.get();
  prompts().expect_file_open().cancel();
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandLoadSubjectModel));
  const std::string damaged = home().write_file("damaged.qsk", "<KinematicModel><Skeleton>");
  prompts().expect_file_open().pick_file(damaged);
  prompts().expect_dialog(ids::kDialogParseLog).answer(1);
  EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandLoadSubjectModel));
  EXPECT_TRUE(files_.model_files.empty());
}

}  // namespace

// The report saved with Joe's model loaded from his file, and opened in a later program: Save
// Subject Model there writes the model to the file the report keeps without a question while the
// file is as the model was read from it, and asks before it writes over what another program (a
// second program of the person, an editor) saved to the file meanwhile; No keeps that work.
TEST_F(SubjectModelCommandsTest, SaveInALaterProgramAsksBeforeWritingOverAFileChangedMeanwhile) {
  const std::string path = home().file("joe.qsk");
  report_->selected = subject_.get();
  prompts().expect_file_save().pick_file(path);
  ASSERT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModelAs));
  report_->selected = joe_.get();
  prompts().expect_file_open().pick_file(path);
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  ASSERT_TRUE(manager_.execute_command(VFileManager::kCommandLoadSubjectModel));
  ASSERT_TRUE(prompts().verify());

  // The report as its file holds it.
  std::string saved_report;
  {
    std::ostringstream out;
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    source_->Write(stream);
    stream.Flush();
    saved_report = out.str();
  }
  struct SLaterProgram {
    VDataSource report;
    std::unique_ptr<SelectingReport> services;
    VTreeNode* joe = nullptr;
  };
  // The report opened in a later program, Joe selected, the report keeping his file.
  auto open_later = [&](SLaterProgram& later) {
    std::istringstream in(saved_report);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    later.report.Read(stream);
    later.services = std::make_unique<SelectingReport>(later.report);
    VDataModelServices::Install(later.services.get());
    VTreeNode* trial = later.report.GetRoot()->FindNode("Walk01", false);
    ASSERT_NE(trial, nullptr);
    later.joe = trial->FindNode("Joe", false);
    ASSERT_NE(later.joe, nullptr);
    later.services->selected = later.joe;
    files_.SetSubjectModelFile(*trial, 1, path);
  };
  auto skeleton_of = [&](VTreeNode& subject) -> VDataCharacter& {
    return *dynamic_cast<VDataCharacter*>(
        subject.FindNodeOfType(element_type::kSkeleton)->FindDataOfType(element_type::kSkeleton));
  };

  {
    // The file as the model was read from it: saved without a question.
    SLaterProgram later;
    open_later(later);
    skeleton_of(*later.joe).SetSkeletonName("Joe's legs");
    EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModel));
    EXPECT_TRUE(prompts().verify());
    EXPECT_NE(ReadFile(path).find("NAME=\"Joe's legs\""), std::string::npos);
    VDataModelServices::Install(report_.get());
  }
  // The same report's file, written meanwhile by another program.
  const std::string other =
      "<KinematicModel VERSION=\"1.5\"><Skeleton NAME=\"Other\">"
      "<Segment NAME=\"Pelvis\" SIZE=\"300\"><JointFree/></Segment>"
      "</Skeleton></KinematicModel>";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << other;
  {
    SLaterProgram later;
    open_later(later);
    skeleton_of(*later.joe).SetSkeletonName("Joe's own legs");
    prompts()
        .expect_message_box(ids::kModelFileChangedSinceLoad)
        .with_text(path)
        .answer(prompt::kAnswerNo);
    EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModel));
    EXPECT_TRUE(prompts().verify());
    EXPECT_EQ(ReadFile(path), other) << "the other program's model is kept";

    prompts().expect_message_box(ids::kModelFileChangedSinceLoad).answer(prompt::kAnswerYes);
    EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModel));
    EXPECT_TRUE(prompts().verify());
    EXPECT_NE(ReadFile(path).find("NAME=\"Joe's own legs\""), std::string::npos);
    // Written by this report now: the next save asks nothing.
    EXPECT_TRUE(manager_.execute_command(VFileManager::kCommandSaveSubjectModel));
    EXPECT_TRUE(prompts().verify());
    VDataModelServices::Install(report_.get());
  }
}
