// What a C3D trial import reads beside the trial: its movies with their delays and its subject's
// marker set, what the person is told of those it could not import, and a data section that can
// no longer be opened.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VInterfaceFile.h"
#include "fileio/VInterfaceFileC3D.h"
#include "fileio/VInterfaceList.h"
#include "fileio/tests/ImportDoubles.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/MovieClip.h"
#include "resources/strings/FileioStrings.h"
#include "subjectmodel/SubjectModelClasses.h"

namespace {

// An importer whose trial file disappears while its parameters are read.
class VanishingTrialImporter : public VInterfaceFileC3D {
 public:
  void OnSubject(const std::string& name, const std::string& prefix, const std::string& markers,
                 const std::string& display, const std::string& model,
                 const std::string& parameters) override {
    plat::files::delete_file(GetPath());
    VInterfaceFileC3D::OnSubject(name, prefix, markers, display, model, parameters);
  }
};

class C3DFilesBesideTrialTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VDataClassRegistry::Instance();
    RegisterSubjectModelDataClasses();
    VInterfaceList::Instance();
  }
  void TearDown() override {
    VInterfaceList::DeleteInstance();
    VDataClassRegistry::Release();
    Fixture::TearDown();
  }

  int32_t Import(std::unique_ptr<VInterfaceFileC3D> importer, const c3dtest::C3DTestWriter& w,
                 VRef<VTreeNode>& trial) {
    importer->SetPath(home().write_file("walk01.c3d", w.Write()));
    trial = MakeRef<VTreeNode>("walk01.c3d", 1);
    VOperationDataLoad operation(trial.get(), std::move(importer));
    operation.Redo();
    return operation.GetResult();
  }

  static c3dtest::C3DTestWriter WithSubject(const std::string& marker_set) {
    c3dtest::C3DTestWriter w = importtest::SmallTrial();
    w.AddGroup("SUBJECTS");
    w.AddStrings("SUBJECTS", "NAMES", {"Pat"});
    w.AddStrings("SUBJECTS", "MARKER_SETS", {marker_set});
    return w;
  }
};

// A file of a movie's name that is no movie is not taken as the trial's movie, and the person is
// told of it.
TEST_F(C3DFilesBesideTrialTest, MoviesTakeTheDelayOfTheirMovieId) {
  c3dtest::C3DTestWriter w = importtest::SmallTrial();
  w.AddFloats("POINT", "MOVIE_DELAY", {0.5f, 1.25f}, {2});
  w.AddStrings("POINT", "MOVIE_ID", {"walk01", "1"});
  for (const char* clip : {"walk01.avi", "walk01.1.avi", "walk01.1.overlay.avi", "walk02.avi"}) {
    ASSERT_TRUE(plat::testkit::write_movie_clip(home().path() + "/" + clip, {})) << clip;
  }
  home().write_file("walk01.2.avi", "RIFF");
  prompts().expect_message_box(resources::ids::kImportBesideTrialFailed).with_text("walk01.2.avi");
  VRef<VTreeNode> trial;
  ASSERT_EQ(Import(std::make_unique<VInterfaceFileC3D>(), w, trial), 1);
  VTreeNode* movies = trial->FindNode("Movies", true);
  ASSERT_NE(movies, nullptr);
  ASSERT_EQ(movies->GetDataCount(), 2)
      << "the overlay, the other trial's movie and the file that is no movie are left out";
  auto* whole = dynamic_cast<VDataMovie*>(movies->FindData("walk01.avi", false, false));
  auto* first = dynamic_cast<VDataMovie*>(movies->FindData("walk01.1.avi", false, false));
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_DOUBLE_EQ(whole->GetTimeOffset(), 0.5);
  EXPECT_DOUBLE_EQ(first->GetTimeOffset(), 1.25);
}

// The notice names only the files the trial names (its marker set), not movies it has none of,
// and comes once for the import: a reload of the changed trial does not repeat it.
TEST_F(C3DFilesBesideTrialTest, ThePersonIsToldOnceOfNamedFilesThatCouldNotBeImported) {
  c3dtest::C3DTestWriter w = WithSubject("C:\\Sets\\Gone");
  w.AddFloats("POINT", "MOVIE_DELAY", {0.5f});
  prompts().expect_message_box(resources::ids::kImportBesideTrialFailed).with_text("Gone.mkr");
  VRef<VTreeNode> trial;
  EXPECT_EQ(Import(std::make_unique<VInterfaceFileC3D>(), w, trial), 1)
      << "the trial itself is imported";
  ASSERT_FALSE(prompts().transcript().empty());
  const plat::prompt::MessageBoxRequest* notice = prompts().transcript().back().message_box();
  ASSERT_NE(notice, nullptr);
  for (const char* movie : {".avi", ".mpg"})
    EXPECT_EQ(notice->text.find(movie), std::string::npos) << notice->text;

  // The trial file changes and the person reloads it: only the question is asked.
  auto* importer = dynamic_cast<VInterfaceFile*>(trial->GetFileInterface());
  ASSERT_NE(importer, nullptr);
  importer->SetFileTime(0);
  prompts()
      .expect_message_box(resources::ids::kImportFileModified)
      .answer(plat::prompt::kAnswerYes);
  const size_t asked = prompts().transcript().size();
  EXPECT_NO_THROW(trial->CheckFileTimes());
  EXPECT_EQ(prompts().transcript().size(), asked + 1);
  EXPECT_NE(trial->FindNode("Trajectories", true), nullptr) << "the trial is read again";

  // The same in a report opened since, whose trial has an importer read from the report.
  VRef<VTreeNode> reopened = importtest::SavedAndRead(*trial);
  auto* read_importer = dynamic_cast<VInterfaceFile*>(reopened->GetFileInterface());
  ASSERT_NE(read_importer, nullptr);
  read_importer->SetFileTime(0);
  prompts()
      .expect_message_box(resources::ids::kImportFileModified)
      .answer(plat::prompt::kAnswerYes);
  const size_t asked_again = prompts().transcript().size();
  EXPECT_NO_THROW(reopened->CheckFileTimes());
  EXPECT_EQ(prompts().transcript().size(), asked_again + 1);

  // A marker set that is there is imported without a word.
  home().write_file("Here.mkr", "!MKR#2\nLASI\nRASI\nLASI, RASI\n");
  ASSERT_EQ(Import(std::make_unique<VInterfaceFileC3D>(), WithSubject("Here"), trial), 1);
  VTreeNode* sets = trial->FindNode("Display Sets", true);
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(sets->GetDataCount(), 1);
}

TEST_F(C3DFilesBesideTrialTest, ADataSectionThatNoLongerOpensFailsTheImport) {
  // Only the failure is told: the marker set it could not find no longer matters.
  prompts().expect_message_box(resources::ids::kImportDataSectionFailed).with_text("walk01.c3d");
  VRef<VTreeNode> trial;
  EXPECT_EQ(Import(std::make_unique<VanishingTrialImporter>(), WithSubject("Gone"), trial), 0);
}

}  // namespace
