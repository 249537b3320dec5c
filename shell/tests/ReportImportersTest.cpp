// The importers inside the authoring program: a report made through File New takes a C3D trial
// whose subject names an MKR marker set beside it, an OBJ mesh, a rich text, a picture and a
// movie; with a folder keeping an importer of every kind it is saved, closed and opened again
// through the application, and every folder comes back with its importer and its data.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataMesh.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VElementType.h"
#include "datamodel/VInterface.h"
#include "datamodel/VMesh.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VDlgLogResult.h"
#include "fileio/VFileManager.h"
#include "fileio/VInterfaceFile.h"
#include "fileio/VInterfaceList.h"
#include "fileio/tests/C3DTestWriter.h"
#include "foundation/VStreamServices.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/MovieClip.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/VirtualTime.h"
#include "prefstore/VPreferences.h"
#include "resources/OfficeExportResources.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/PelvisTrial.h"
#include "shell/testing/ReportAppFixture.h"
#include "subjectmodel/VDataTimeMKRDisplaySet.h"
#include "views/VViewStreamServices.h"

namespace {

namespace fs = std::filesystem;
namespace et = element_type;

// Pat's bones: the pelvis and the thigh, each on four markers.
constexpr const char* kBones =
    "!MKR#2\r\n"
    "[Bones]\r\n"
    "LASI\r\nRASI\r\nLPSI\r\nRPSI\r\nLKNE\r\nLTHI\r\nLKNM\r\nLTHB\r\n"
    "Pelvis = LASI, RASI, LPSI, RPSI\r\n"
    "Thigh = LKNE, LTHI, LKNM, LTHB\r\n";

// Pat's model: the thigh as the root with the pelvis below it, the thigh's size bound to a
// parameter, and a muscle set of one model and one muscle.
constexpr const char* kPatModel =
    "<KinematicModel VERSION=\"1.5\">"
    "<Parameters><Parameter NAME=\"LegLength\" VALUE=\"420\"/></Parameters>"
    "<Skeleton NAME=\"Legs\"><Segment NAME=\"Thigh\" SIZE=\"LegLength\"><JointFree/>"
    "<Segment NAME=\"Pelvis\" SIZE=\"300\"><JointBall/></Segment></Segment></Skeleton>"
    "<MuscleSet><MuscleModel NAME=\"Generic\"><ActiveForceLength><Point LENGTH=\"1\" "
    "FORCE=\"1\"/></ActiveForceLength><PassiveForceLength/><PassiveForceVelocity/>"
    "<TendonForceLength/></MuscleModel><Muscles><Muscle NAME=\"LRectus\" "
    "MUSCLE-MODEL=\"Generic\" MAX-FORCE=\"780\" OPTIMAL-LENGTH=\"84\" "
    "TENDON-SLACK-LENGTH=\"346\" PENNATION-ANGLE=\"5\" MAX-VELOCITY=\"10\" "
    "ORIGIN-SEGMENT=\"Pelvis\" ORIGIN-POSITION=\"0.1 0.05 0\" INSERTION-SEGMENT=\"Thigh\" "
    "INSERTION-POSITION=\"0 0.03 0.1\"/></Muscles></MuscleSet></KinematicModel>";

// One unnamed object: the mesh is named after the file.
constexpr const char* kMesh =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
    "f 1 2 3\nf 1 3 4\n";

class ReportImportersTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    std::filesystem::create_directories(home().path() + "/trials");
  }

  // File > New into the folder (the folder dialog's OK takes the folder it starts on); the new
  // report.
  VValdrinViewerDoc* NewReportIn(const std::string& folder) {
    std::filesystem::create_directories(folder);
    VPreferences::Instance().report_root_directory = folder;
    prompts().expect_dialog(VDlgDirectory::kTemplateId).answer(plat::dlg::kIdOk);
    app_->on_file_new();
    plat::ui::pump_pending();
    return ActiveReport();
  }

  std::string TrialFile(const std::string& name, const std::string& content) {
    return home().write_file("trials/" + name, content);
  }

  // The folder of the report's tree at the path of display names, "/" between them.
  static VTreeNode* Folder(VTreeNode& root, const std::vector<std::string>& names) {
    VTreeNode* at = &root;
    for (const std::string& name : names) {
      VTreeNode* next = nullptr;
      for (int32_t i = 0; at && i < at->GetChildCount(); ++i) {
        if (at->GetChild(i)->GetDisplayName() == name) next = at->GetChild(i);
      }
      at = next;
    }
    return at;
  }

  static void ExpectSticksAndSegments(VTreeNode& display_sets) {
    ASSERT_EQ(display_sets.GetDataCount(), 1);
    auto* set = dynamic_cast<VDataTimeMKRDisplaySet*>(display_sets.GetData(0));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetDisplayName(), "Pelvis markers");
    std::vector<VData*> first;
    std::vector<VData*> second;
    set->GetStickTrajectories(first, second);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->GetDisplayName(), "RASI");
    EXPECT_EQ(second[0]->GetDisplayName(), "LASI");
    EXPECT_EQ(first[1]->GetDisplayName(), "RPSI");
    std::vector<VData*> points[4];
    std::vector<std::string> names;
    set->GetSegmentTrajectories(points, names);
    ASSERT_EQ(names, (std::vector<std::string>{"Pelvis"}));
    ASSERT_NE(points[3][0], nullptr);
    EXPECT_EQ(points[3][0]->GetDisplayName(), "RPSI");
    EXPECT_TRUE(set->GetRange().IsSet());
    EXPECT_TRUE(set->GetBounds().IsSet());
  }
};

TEST_F(ReportImportersTest, AReportHoldingEveryImporterKindSavesAndReopens) {
  const std::string folder = home().path() + "/reports/Walk";
  fs::create_directories(folder);
  // The folder dialog opens on the reports' root; OK takes the folder it starts on.
  VPreferences::Instance().report_root_directory = folder;
  prompts()
      .expect_dialog(VDlgDirectory::kTemplateId)
      .with_caption("New Report")
      .answer(plat::dlg::kIdOk);
  app_->on_file_new();
  plat::ui::pump_pending();
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  VFileManager& files = *app_->GetFileManager();

  // The trial with its subject's marker set beside it.
  TrialFile("Pat.mkr", shell::testing::kPelvisMarkerSet);
  VTreeNode* trial =
      files.ImportFile(TrialFile("Walk01.c3d", shell::testing::PelvisTrial()), "", false);
  ASSERT_NE(trial, nullptr);
  VTreeNode* display_sets = Folder(*trial, {"Pat", "Display Sets"});
  ASSERT_NE(display_sets, nullptr);
  ASSERT_NE(display_sets->GetFileInterface(), nullptr);
  EXPECT_EQ(display_sets->GetFileInterface()->GetTypeTag(), "MKR");
  ExpectSticksAndSegments(*display_sets);

  // A mesh, a rich text, a picture and a movie.
  VTreeNode* mesh = files.ImportFile(TrialFile("Femur.obj", kMesh), "", false);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetDataCount(), 1);
  auto* femur = dynamic_cast<VDataMesh*>(mesh->GetData(0));
  ASSERT_NE(femur, nullptr);
  EXPECT_EQ(femur->GetDisplayName(), "Femur");
  ASSERT_NE(femur->GetMesh(), nullptr);
  EXPECT_TRUE(femur->GetMesh()->GetBoundingBox().IsSet()) << "read by the scene's OBJ reader";
  EXPECT_EQ(mesh->GetFileInterface()->GetTypeTag(), "MESH");

  VTreeNode* texts = files.ImportFile(TrialFile("notes.rtf", "{\\rtf1 Gait notes}"), "", false);
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->GetDisplayName(), "Text Files");
  VTreeNode* pictures = files.ImportFile(TrialFile("photo.gif", "GIF89a"), "", false);
  ASSERT_NE(pictures, nullptr);
  EXPECT_EQ(pictures->GetDisplayName(), "Multimedia Files");
  const std::string clip = home().file("trials/Walk01.avi");
  ASSERT_TRUE(plat::testkit::write_movie_clip(clip, {}));
  VTreeNode* movie = files.ImportFile(clip, "", false);
  ASSERT_NE(movie, nullptr);
  ASSERT_NE(dynamic_cast<VDataMovie*>(movie->GetData(0)), nullptr);

  // Folders that keep an importer of each remaining kind, as reports of other origins hold them.
  struct Kept {
    VTreeNode* folder;
    std::string tag;
    std::string path;
  };
  const std::string mpg = TrialFile("Walk01.mpg", "MPEG");
  const std::vector<Kept> kept = {
      {pictures, "HTM", TrialFile("photo.gif", "GIF89a")},
      {movie, "AVI", clip},
      {texts, "RTF", TrialFile("notes.rtf", "{\\rtf1 Gait notes}")},
  };
  for (const Kept& k : kept) {
    std::unique_ptr<VInterface> importer = VInterfaceList::Instance().CreateInterface(k.tag);
    ASSERT_NE(importer, nullptr);
    importer->SetPath(k.path);
    k.folder->SetFileInterface(std::move(importer));
  }
  VTreeNode& root = *report->GetRoot();
  for (const char* tag : {"MOV", "TMVS", "VDF", "GCD", "FILE"}) {
    VRef<VTreeNode> other = MakeRef<VTreeNode>(std::string("Kept ") + tag, et::kOtherData);
    other->AddData(MakeRef<VDataHTML>().get());
    std::unique_ptr<VInterface> importer = VInterfaceList::Instance().CreateInterface(tag);
    if (!importer) importer = std::make_unique<VInterfaceFile>();
    importer->SetPath(mpg);
    other->SetFileInterface(std::move(importer));
    root.AddChild(other.get(), true);
  }

  ASSERT_TRUE(report->do_file_save());
  report->OnCloseDocument();
  plat::ui::pump_pending();
  ASSERT_EQ(ActiveReport(), nullptr);

  ASSERT_NE(app_->open_document_file(folder), nullptr);
  plat::ui::pump_pending();
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  VTreeNode& read = *report->GetRoot();

  VTreeNode* read_trial = Folder(read, {"Walk01.c3d"});
  ASSERT_NE(read_trial, nullptr);
  EXPECT_EQ(read_trial->GetFileInterface()->GetTypeTag(), "C3D");
  VTreeNode* read_sets = Folder(*read_trial, {"Pat", "Display Sets"});
  ASSERT_NE(read_sets, nullptr);
  ASSERT_NE(read_sets->GetFileInterface(), nullptr);
  EXPECT_EQ(read_sets->GetFileInterface()->GetTypeTag(), "MKR");
  ExpectSticksAndSegments(*read_sets);

  VTreeNode* read_mesh = Folder(read, {"Femur.obj"});
  ASSERT_NE(read_mesh, nullptr);
  EXPECT_EQ(read_mesh->GetFileInterface()->GetTypeTag(), "MESH");
  ASSERT_EQ(read_mesh->GetDataCount(), 1) << "read from the file again, not stored";
  EXPECT_NE(dynamic_cast<VDataMesh*>(read_mesh->GetData(0))->GetMesh(), nullptr);

  // The kinds whose block carries their file keep their importer; those whose block carries only
  // a node file read it and then lose the importer to the file check, keeping their data.
  struct Expected {
    std::string folder;
    std::string tag;  // empty: dropped after the read
    int32_t data;
  };
  const Expected expected[] = {
      {"Multimedia Files", "HTM", 1},
      {"Walk01.avi", "AVI", 1},
      {"Kept MOV", "MOV", 1},
      {"Kept GCD", "GCD", 1},
      {"Text Files", "", 2},  // the imported notes and the report's
                              // own text
      {"Kept TMVS", "", 1},
      {"Kept VDF", "", 1},
      {"Kept FILE", "", 1},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.folder);
    VTreeNode* found = Folder(read, {e.folder});
    ASSERT_NE(found, nullptr);
    VInterface* importer = found->GetFileInterface();
    EXPECT_EQ(importer ? importer->GetTypeTag() : std::string(), e.tag);
    EXPECT_EQ(found->GetDataCount(), e.data);
  }
  EXPECT_NE(dynamic_cast<VDataRTF*>(Folder(read, {"Text Files"})->GetData(0)), nullptr);
}

// A trial whose file has changed since the report was saved is read again when the person says
// Yes to "File has been modified! Reload?". The new import makes the trial's subject anew from
// the file, and the subject model the person loaded into it is loaded again: its parameters, its
// muscle set and the nesting of its segments are still there.
TEST_F(ReportImportersTest, AReloadedTrialKeepsTheSubjectModelLoadedIntoIt) {
  const std::string folder = home().path() + "/reports/Model";
  VValdrinViewerDoc* report = NewReportIn(folder);
  ASSERT_NE(report, nullptr);
  VMainFrame& frame = *app_->GetMainFrame();

  TrialFile("Pat.mkr", kBones);
  const std::string trial_path = TrialFile("Walk01.c3d", shell::testing::PelvisTrial());
  VTreeNode* trial = ImportTrialAt(trial_path);
  ASSERT_NE(trial, nullptr);
  ASSERT_NE(Folder(*trial, {"Pat", "Skeleton", "Thigh"}), nullptr) << "the bones, side by side";

  // Load Subject Model on Pat.
  const std::string model = TrialFile("Pat.qsk", kPatModel);
  ASSERT_TRUE(
      shell::testing::ClickBarFolder(Input(), *frame.GetTreeDialogbar(), Folder(*trial, {"Pat"})));
  prompts().expect_file_open().pick_file(model);
  prompts()
      .expect_message_box(resources::ids::kModelReplaceFolder)
      .answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(Choose(VFileManager::kCommandLoadSubjectModel));
  ASSERT_TRUE(prompts().verify());
  const auto expect_model = [](VTreeNode& pat) {
    EXPECT_NE(Folder(pat, {"Skeleton", "Thigh", "Pelvis"}), nullptr) << "the pelvis below";
    VTreeNode* parameters = Folder(pat, {"Subject Parameters"});
    ASSERT_NE(parameters, nullptr);
    EXPECT_NE(parameters->FindData("LegLength", false, false), nullptr);
    VTreeNode* muscles = Folder(pat, {"Muscle Set", "Muscles"});
    ASSERT_NE(muscles, nullptr);
    EXPECT_NE(muscles->FindData("LRectus", false, false), nullptr);
    EXPECT_NE(Folder(pat, {"Muscle Set", "Muscle Models"}), nullptr);
  };
  expect_model(*Folder(*trial, {"Pat"}));

  ASSERT_TRUE(report->do_file_save());
  report->OnCloseDocument();
  plat::ui::pump_pending();

  // The trial file changes on disk; the report is opened and the person reloads the trial.
  TrialFile("Walk01.c3d", shell::testing::PelvisTrial());
  fs::last_write_time(trial_path, fs::file_time_type::clock::now() + std::chrono::hours(1));
  prompts()
      .expect_message_box(resources::ids::kImportFileModified)
      .with_text("File has been modified! Reload?")
      .answer(plat::prompt::kAnswerYes);
  prompts()
      .expect_message_box(resources::ids::kModelUpdateFolder)
      .with_text("Update Skeleton?")
      .answer(plat::prompt::kAnswerYes);
  ASSERT_NE(app_->open_document_file(folder), nullptr);
  plat::ui::pump_pending();
  ASSERT_TRUE(prompts().verify());
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  VTreeNode* pat = Folder(*report->GetRoot(), {"Walk01.c3d", "Pat"});
  ASSERT_NE(pat, nullptr);
  expect_model(*pat);
  std::string kept;
  EXPECT_TRUE(report->GetSubjectModelFile(Folder(*report->GetRoot(), {"Walk01.c3d"}), 0, kept));
  EXPECT_EQ(kept, model);
}

// A trial whose parameter section the reader refuses: File > Import File fails with the reader's
// reason, leaves no trial in the report, and "Last Error" then shows the reason again.
TEST_F(ReportImportersTest, ARefusedTrialFailsWithItsReasonAndLastErrorShowsIt) {
  const std::string folder = home().path() + "/reports/Refused";
  VValdrinViewerDoc* report = NewReportIn(folder);
  ASSERT_NE(report, nullptr);
  VMainFrame& frame = *app_->GetMainFrame();
  EXPECT_FALSE(frame.query_state(VValdrinViewerDoc::kCommandLastError).enabled());

  // POINT:LABELS's offset ends one byte before its data do.
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddInts("POINT", "USED", {1});
  w.AddStrings("POINT", "LABELS", {"LASI"});
  w.AddFrame({{1, 2, 3, 0}});
  w.withoutDescription = "LABELS";
  w.offsetChange = -1;
  const std::string path = TrialFile("Face01.c3d", w.Write());
  const std::string reason =
      "The parameter section of the trial Face01.c3d cannot be read: a record is cut short or "
      "malformed.";
  prompts().expect_file_open().pick_files({path});
  prompts().expect_message_box().with_text(reason);
  ASSERT_TRUE(Choose(VFileManager::kCommandImportFile));
  plat::ui::pump_pending();
  EXPECT_EQ(Folder(*report->GetRoot(), {"Face01.c3d"}), nullptr) << "no empty trial";
  ASSERT_TRUE(prompts().verify());

  ASSERT_TRUE(frame.query_state(VValdrinViewerDoc::kCommandLastError).enabled());
  prompts().expect_dialog(VDlgLogResult::kTemplateId).drive([&](plat::dlg::DialogDriver& dialog) {
    EXPECT_NE(dialog.text(resources::ids::kLogText).find(reason), std::string::npos);
  });
  ASSERT_TRUE(Choose(VValdrinViewerDoc::kCommandLastError));
}

// A trial whose marker set holds a line of a megabyte, imported after a good one: the marker set
// is refused at the import with its line, and the report saves and reopens with the good trial's
// display sets. A text too long to be stored, from wherever it came, refuses the save naming the
// folder it stands in; without it the report saves again.
TEST_F(ReportImportersTest, AMarkerSetWithAMegabyteLineIsRefusedAndTheReportStillSaves) {
  const std::string folder = home().path() + "/reports/Marked";
  VValdrinViewerDoc* report = NewReportIn(folder);
  ASSERT_NE(report, nullptr);

  TrialFile("Pat.mkr", shell::testing::kPelvisMarkerSet);
  ASSERT_NE(ImportTrialAt(TrialFile("Walk01.c3d", shell::testing::PelvisTrial())), nullptr);
  TrialFile("Pat.mkr", std::string(shell::testing::kPelvisMarkerSet) + "LKNE " +
                           std::string(1 << 20, 'k') + "\r\n");
  prompts().expect_file_open().pick_files({TrialFile("Walk02.c3d", shell::testing::PelvisTrial())});
  prompts().expect_message_box().with_text("MKR line is longer than 199 characters:\n 10: LKNE k");
  prompts().expect_message_box().with_text(
      "The trial Walk02.c3d names files that could not be imported with it:\nPat.mkr");
  ASSERT_TRUE(Choose(VFileManager::kCommandImportFile));
  EXPECT_TRUE(prompts().verify());
  VTreeNode* second = Folder(*report->GetRoot(), {"Walk02.c3d"});
  ASSERT_NE(second, nullptr);
  VTreeNode* refused = Folder(*second, {"Pat", "Display Sets"});
  EXPECT_TRUE(refused == nullptr || refused->GetDataCount() == 0);

  ASSERT_TRUE(report->do_file_save());
  EXPECT_TRUE(prompts().verify()) << "saved without a word";
  report->OnCloseDocument();
  plat::ui::pump_pending();
  // The first trial's display sets come from the text the report kept, not from the report's copy
  // of the file, which now holds the long line.
  ASSERT_NE(app_->open_document_file(folder), nullptr);
  plat::ui::pump_pending();
  EXPECT_TRUE(prompts().verify());
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  VTreeNode* sets = Folder(*report->GetRoot(), {"Walk01.c3d", "Pat", "Display Sets"});
  ASSERT_NE(sets, nullptr);
  ExpectSticksAndSegments(*sets);

  // A text too long to be stored names its folder.
  VRef<VTreeNode> notes = MakeRef<VTreeNode>("Notes", et::kOtherData);
  VRef<VDataHTML> page = MakeRef<VDataHTML>();
  page->SetName(std::string(70000, 'n'));
  notes->AddData(page.get());
  report->GetRoot()->AddChild(notes.get(), true);
  prompts().expect_message_box().with_text(
      "a text of 70000 bytes is too long to be stored!\nIt stands in the data folder "
      "Notes.");
  report->do_file_save();
  EXPECT_TRUE(prompts().verify());
  report->GetRoot()->RemoveChild(notes.get());
  EXPECT_TRUE(report->do_file_save());
  EXPECT_TRUE(prompts().verify());
}

}  // namespace
