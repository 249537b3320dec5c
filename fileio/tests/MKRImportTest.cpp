// The MKR import: display-set nodes under a subject's trial, the bones skeleton and autolabel
// marker rings, what a display set shows of the trial's trajectories, the importer's block with
// its copy of the file, and damaged files that leave the tree as it was.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VElementType.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VTreeNodeSubject.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"
#include "fileio/VFileManager.h"
#include "fileio/VInterfaceFileMKR.h"
#include "fileio/VInterfaceList.h"
#include "fileio/tests/ImportDoubles.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "foundation/VXMLPlatform.h"
#include "platform/files/FileSystem.h"
#include "platform/testkit/Fixture.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/SubjectModelStrings.h"
#include "subjectmodel/SubjectModelClasses.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataTimeMKRDisplaySet.h"
#include "units/VUnitManager.h"

namespace et = element_type;

namespace {

constexpr const char* kMarkerSet =
    "!MKR#2\r\n"
    "LASI\r\nRASI\r\nLPSI\r\nRPSI\r\nLKNE\r\n"
    "Pelvis = LASI, RASI, LPSI, RPSI\r\n"
    "Thigh = LASI, LKNE, RPSI\r\n"
    "LASI, LKNE\r\n";

class MKRImportTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VDataClassRegistry::Instance();
    RegisterSubjectModelDataClasses();
    VInterfaceList::Instance();
    services_.active = &report_;

    VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk.c3d", et::kFile);
    report_.GetRoot()->AddChild(trial.get(), true);
    trial_ = trial.get();
    VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
    subject->SetName("Pat");
    trial_->AddChild(subject.get(), true);
    subject_ = subject.get();
    VRef<VTreeNode> trajectories = MakeRef<VTreeNode>(et::kTrajectories);
    subject_->AddChild(trajectories.get(), true);
    trajectories_ = trajectories.get();
    VRef<VTreeNode> display_sets = MakeRef<VTreeNode>(et::kDisplaySets);
    subject_->AddChild(display_sets.get(), true);
    display_sets_ = display_sets.get();
  }
  void TearDown() override {
    VInterfaceList::DeleteInstance();
    VDataClassRegistry::Release();
    Fixture::TearDown();
  }

  // A trajectory of two samples at the two points (mm), recorded over the seconds given.
  void AddTrajectory(const std::string& label, const C3Vector& a, const C3Vector& b,
                     double from = 0.0, double to = 1.0) {
    VUnit* mm = VUnitManager::Instance().FindUnit("mm");
    VRef<VDataTimeVectors> data = MakeRef<VDataTimeVectors>();
    data->SetName(label);
    data->SetValueAt(0, std::make_unique<VVector>(a.x, a.y, a.z, mm), nullptr);
    data->SetValueAt(1, std::make_unique<VVector>(b.x, b.y, b.z, mm), nullptr);
    const VRange period(from, to, VUnitManager::Instance().FindUnit("s"));
    data->SetProperty("TimePeriod", {}, &period);
    trajectories_->AddData(data.get());
  }

  // Imports the marker-set file into the subject's Display Sets folder, as the C3D import does.
  int32_t ImportInto(VTreeNode& folder, const std::string& path) {
    std::unique_ptr<VInterface> importer = VFileManager::FindInterface(path, false);
    if (!importer) return -1;
    VOperationDataLoad operation(&folder, std::move(importer));
    operation.Redo();
    return operation.GetResult();
  }

  VDataTimeMKRDisplaySet* DisplaySet(VTreeNode& folder, int32_t index) {
    return dynamic_cast<VDataTimeMKRDisplaySet*>(folder.GetData(index));
  }

  // The folder's record written and read back into a new folder of the same place.
  VRef<VTreeNode> RoundTrip(VTreeNode& folder) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream writer(out, nullptr, nullptr, 0, "");
      folder.Write(writer);
      writer.Flush();
    }
    VRef<VTreeNode> read = MakeRef<VTreeNode>();
    subject_->AddChild(read.get(), true);
    std::istringstream in(out.str());
    VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
    read->Read(reader);
    return read;
  }

  VDataSource report_;
  importtest::ReportServices services_;
  ScopedDataModelServices services_scope_{services_};
  VTreeNode* trial_ = nullptr;
  VTreeNode* subject_ = nullptr;
  VTreeNode* trajectories_ = nullptr;
  VTreeNode* display_sets_ = nullptr;
};

TEST_F(MKRImportTest, EachSetBecomesADisplaySetShowingTheSubjectsTrajectories) {
  AddTrajectory("LASI", {0, 0, 0}, {10, 0, 0}, 0.0, 2.0);
  AddTrajectory("RASI", {100, 0, 0}, {110, 0, 0}, 0.5, 3.0);
  AddTrajectory("LPSI", {0, 100, 0}, {0, 110, 0}, 1.0, 4.0);
  AddTrajectory("LKNE", {0, 0, 500}, {0, 0, 510}, 0.0, 1.0);
  // RPSI has no trajectory.
  const std::string path = home().write_file("Pat.mkr", kMarkerSet);
  ASSERT_EQ(ImportInto(*display_sets_, path), 1);

  EXPECT_EQ(display_sets_->GetDisplayName(), "Display Sets");
  EXPECT_EQ(display_sets_->GetElementType(), et::kDisplaySets);
  EXPECT_EQ(display_sets_->GetDescriptionText(), "Pat.mkr");
  ASSERT_NE(dynamic_cast<VInterfaceFileMKR*>(display_sets_->GetFileInterface()), nullptr)
      << "the importer stays with its folder";
  ASSERT_EQ(display_sets_->GetDataCount(), 1);
  VDataTimeMKRDisplaySet* set = DisplaySet(*display_sets_, 0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetDisplayName(), "Pat");
  EXPECT_EQ(set->GetSubjectName(), "Pat");

  std::vector<VData*> first;
  std::vector<VData*> second;
  set->GetStickTrajectories(first, second);
  ASSERT_EQ(first.size(), 1u) << "only the link whose labels both have trajectories";
  EXPECT_EQ(first[0]->GetDisplayName(), "LKNE");
  EXPECT_EQ(second[0]->GetDisplayName(), "LASI");

  std::vector<VData*> points[4];
  std::vector<std::string> names;
  set->GetSegmentTrajectories(points, names);
  // Pelvis has its first three and lacks its fourth; Thigh lacks its third (RPSI).
  ASSERT_EQ(names, (std::vector<std::string>{"Pelvis"}));
  EXPECT_EQ(points[0][0]->GetDisplayName(), "LASI");
  EXPECT_EQ(points[3][0], nullptr);

  // The range covers where linked trajectories overlap; the bounds enclose their boxes.
  const VRange& range = set->GetRange();
  ASSERT_TRUE(range.IsSet());
  EXPECT_DOUBLE_EQ(range.GetMinimum(), 0.0);
  EXPECT_DOUBLE_EQ(range.GetMaximum(), 3.0);
  const VBoundingBox& bounds = set->GetBounds();
  ASSERT_TRUE(bounds.IsSet());
  EXPECT_DOUBLE_EQ(bounds.Maximum().x, 110.0) << "the union of the boxes, not their sum";
  EXPECT_DOUBLE_EQ(bounds.Maximum().y, 110.0);
  EXPECT_DOUBLE_EQ(bounds.Maximum().z, 510.0);
  EXPECT_DOUBLE_EQ(bounds.Minimum().x, 0.0);
}

TEST_F(MKRImportTest, BonesBuildASkeletonOnceAndAutolabelRingsItsSegments) {
  const std::string path =
      home().write_file("Pat.mkr",
                        "!MKR#2\n"
                        "[Bones]\nA\nB\nC\nD\nE\nPelvis = A, B, C, D\nShort = A, B, C\n"
                        "[AutoLabel]\nA\nB\nC\nPelvis = A, B, C\nNowhere = A\n");
  ASSERT_EQ(ImportInto(*display_sets_, path), 1);
  EXPECT_EQ(display_sets_->GetDataCount(), 2);

  VTreeNode* skeleton = subject_->FindNodeOfType(et::kSkeleton);
  ASSERT_NE(skeleton, nullptr);
  ASSERT_EQ(skeleton->GetChildCount(), 1) << "only segments of four labels";
  auto* pelvis = dynamic_cast<VTreeNodeSegment*>(skeleton->GetChild(0));
  ASSERT_NE(pelvis, nullptr);
  EXPECT_EQ(pelvis->GetDisplayName(), "Pelvis");
  auto* segment = dynamic_cast<VDataSegment*>(pelvis->GetSegmentData());
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->GetMarkerNames(), (std::vector<std::string>{"A", "B", "C", "D"}));

  ASSERT_EQ(skeleton->GetDataCount(), 1);
  auto* character = dynamic_cast<VDataCharacter*>(skeleton->GetData(0));
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->GetDisplayName(), "Display Set");
  EXPECT_EQ(character->GetSkeletonName(), "Pat");
  EXPECT_EQ(character->GetMarkerSetName(), "Pat");

  // The autolabel ring of Pelvis: three markers and three sticks, the last closing the ring.
  ASSERT_EQ(pelvis->GetDataCount(), 3);
  EXPECT_EQ(dynamic_cast<VDataMarker*>(pelvis->GetData(0))->GetLabel(), "A");
  const std::vector<VMarkerStick> sticks = character->GetSticks();
  ASSERT_EQ(sticks.size(), 3u);
  EXPECT_EQ(sticks[2].marker1, "C");
  EXPECT_EQ(sticks[2].marker2, "A");
  EXPECT_DOUBLE_EQ(sticks[0].colour.GetVector().x, 125.0);

  // A second import of the file under the same subject adds no segment twice.
  VRef<VTreeNode> again = MakeRef<VTreeNode>(et::kDisplaySets);
  subject_->AddChild(again.get(), true);
  ASSERT_EQ(ImportInto(*again, path), 1);
  EXPECT_EQ(skeleton->GetChildCount(), 1);
  EXPECT_EQ(skeleton->GetDataCount(), 1) << "no second character";
}

// A "bones" set of three segments gives three segments side by side under the Skeleton folder.
// Made one model below the first (as Set Parent Segment does), Save Subject Model writes every
// segment with its markers, and the file read back gives the same segments, markers and sticks.
TEST_F(MKRImportTest, BonesOfThreeSegmentsSaveAsOneModelAndReadBackEqual) {
  VXMLPlatform xml;
  xml.InitialiseXMLPlatform();
  const std::string mkr = home().write_file(
      "Pat.mkr",
      "!MKR#2\n"
      "[Bones]\nA\nB\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\n"
      "Pelvis = A, B, C, D\nThigh = E, F, G, H\nShank = I, J, K, L\n"
      "[AutoLabel]\nA\nB\nE\nF\nI\nJ\nPelvis = A, B\nThigh = E, F\nShank = I, J\n");
  ASSERT_EQ(ImportInto(*display_sets_, mkr), 1);
  VTreeNode* skeleton = subject_->FindNodeOfType(et::kSkeleton);
  ASSERT_NE(skeleton, nullptr);
  ASSERT_EQ(skeleton->GetChildCount(), 3) << "side by side";
  VTreeNode* pelvis = skeleton->GetChild(0);
  EXPECT_EQ(pelvis->GetDisplayName(), "Pelvis");
  for (const char* name : {"Thigh", "Shank"}) {
    VRef<VTreeNode> bone(skeleton->FindNode(name, false));
    ASSERT_TRUE(bone) << name;
    EXPECT_EQ(bone->GetParent(), skeleton);
    skeleton->RemoveChild(bone.get());
    pelvis->AddChild(bone.get(), true);
  }
  auto* character = dynamic_cast<VDataCharacter*>(skeleton->FindDataOfType(et::kSkeleton));
  ASSERT_NE(character, nullptr);

  // Each segment's ring markers at their own places.
  struct SMarker {
    std::string segment;
    std::string parent;
    std::string name;
    C3Vector position;
  };
  const auto markers_of_model = [&] {
    std::vector<SMarker> found;
    std::vector<VTreeNode*> segments;
    skeleton->CollectNodesOfType(et::kSegment, segments);
    for (VTreeNode* segment : segments) {
      for (int32_t i = 0; i < segment->GetDataCount(); ++i) {
        auto* marker = dynamic_cast<VDataMarker*>(segment->GetData(i));
        if (!marker) continue;
        found.push_back({segment->GetDisplayName(), segment->GetParent()->GetDisplayName(),
                         marker->GetDisplayName(), marker->GetPositionRef().GetMean()});
      }
    }
    return found;
  };
  double k = 1.0;
  for (const SMarker& m : markers_of_model()) {
    auto* marker = dynamic_cast<VDataMarker*>(
        skeleton->FindNode(m.segment, true)->FindData(m.name, false, false));
    VVectorGaussian position;
    marker->GetPosition(position);
    position.SetMean(C3Vector(0.01 * k, -0.02 * k, 0.1));
    marker->SetPosition(position, false);
    k += 1.0;
  }
  const std::vector<SMarker> saved = markers_of_model();
  ASSERT_EQ(saved.size(), 6u);
  const std::vector<VMarkerStick> sticks = character->GetSticks();
  ASSERT_EQ(sticks.size(), 6u);

  services_.selected = subject_;
  VFileManager manager;
  const std::string model = home().file("Pat.qsk");
  prompts().expect_file_save().pick_file(model);
  ASSERT_TRUE(manager.execute_command(VFileManager::kCommandSaveSubjectModelAs));
  ASSERT_TRUE(prompts().verify());

  // The person takes the markers off every segment, then loads the saved model.
  std::vector<VTreeNode*> segments;
  skeleton->CollectNodesOfType(et::kSegment, segments);
  for (VTreeNode* segment : segments) {
    while (segment->GetDataCount() > 0) segment->RemoveElement(segment->GetData(0));
  }
  character->SetSticks({});
  prompts().expect_file_open().pick_file(model);
  prompts()
      .expect_message_box(resources::ids::kModelReplaceFolder)
      .answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(manager.execute_command(VFileManager::kCommandLoadSubjectModel));
  ASSERT_TRUE(prompts().verify());

  const std::vector<SMarker> read = markers_of_model();
  ASSERT_EQ(read.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    SCOPED_TRACE(saved[i].name);
    EXPECT_EQ(read[i].segment, saved[i].segment);
    EXPECT_EQ(read[i].parent, saved[i].parent);
    EXPECT_EQ(read[i].name, saved[i].name);
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(read[i].position[axis], saved[i].position[axis], 1e-12);
  }
  EXPECT_EQ(skeleton->GetChildCount(), 1);
  ASSERT_EQ(character->GetSticks().size(), sticks.size());
  for (size_t i = 0; i < sticks.size(); ++i) {
    EXPECT_EQ(character->GetSticks()[i].marker1, sticks[i].marker1);
    EXPECT_EQ(character->GetSticks()[i].marker2, sticks[i].marker2);
  }

  // Another file's bones join the skeleton beside its segments.
  const std::string feet =
      home().write_file("Feet.mkr", "!MKR#2\n[Bones]\nM\nN\nO\nP\nFoot = M, N, O, P\n");
  VRef<VTreeNode> more = MakeRef<VTreeNode>(et::kDisplaySets);
  subject_->AddChild(more.get(), true);
  ASSERT_EQ(ImportInto(*more, feet), 1);
  EXPECT_EQ(skeleton->GetChildCount(), 2);
  ASSERT_NE(skeleton->FindNode("Foot", true), nullptr);
  EXPECT_EQ(skeleton->FindNode("Foot", true)->GetParent(), skeleton);
}

TEST_F(MKRImportTest, AStandAloneImportGoesBelowTheSelectedSubject) {
  const std::string path = home().write_file("Pat.mkr", kMarkerSet);
  VFileManager manager;

  // Nothing, or no subject, selected: the person is asked to pick one, and told nothing of the
  // file's format, which is sound; nothing is added.
  for (VDataBarElement* selected :
       {static_cast<VDataBarElement*>(nullptr), static_cast<VDataBarElement*>(trial_)}) {
    services_.selected = selected;
    prompts().expect_message_box().with_text(
        "No Subject Node selected!\nPlease highlight one in the data bar.");
    EXPECT_EQ(manager.ImportFile(path, "", false), nullptr);
    EXPECT_EQ(subject_->GetChildCount(), 2);
    EXPECT_TRUE(prompts().verify());
  }

  services_.selected = subject_;
  VTreeNode* placed = manager.ImportFile(path, "", false);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->GetParent(), subject_);
  EXPECT_EQ(placed->GetDisplayName(), "Display Sets");
  EXPECT_EQ(placed->GetDataCount(), 1);
  EXPECT_EQ(report_.GetRoot()->GetChildCount(), 1) << "nothing merged at the report's root";
  EXPECT_EQ(display_sets_->GetDataCount(), 0) << "the other Display Sets folder is untouched";
}

TEST_F(MKRImportTest, ADamagedFileLeavesTheTreeAsItWas) {
  const std::string damaged[] = {
      "!MKR#2\nA\nS = A, Q\n",
      "!MKR#2\n[]\n",
      "!MKR#2\nA\nA, B\n",
  };
  services_.selected = subject_;
  VFileManager manager;
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    const std::string path = home().write_file("Bad.mkr", text);
    prompts().expect_message_box().with_text("MKR");
    prompts().expect_message_box().with_text("Incompatible file format");
    EXPECT_EQ(manager.ImportFile(path, "", false), nullptr);
    EXPECT_EQ(subject_->GetChildCount(), 2);
    EXPECT_EQ(subject_->FindNodeOfType(et::kSkeleton), nullptr);
    EXPECT_TRUE(prompts().verify());

    prompts().expect_message_box().with_text("MKR");
    EXPECT_EQ(ImportInto(*display_sets_, path), 0);
    EXPECT_EQ(display_sets_->GetDataCount(), 0);
    EXPECT_EQ(display_sets_->GetFileInterface(), nullptr);
    EXPECT_TRUE(prompts().verify());
  }
}

TEST_F(MKRImportTest, TheBlockKeepsTheFilesTextForAReportWhoseFileHasGone) {
  const std::string path = home().write_file("Pat.mkr", kMarkerSet);
  ASSERT_EQ(ImportInto(*display_sets_, path), 1);

  VRef<VTreeNode> read = RoundTrip(*display_sets_);
  ASSERT_EQ(read->GetDataCount(), 1) << "the display sets are rebuilt, not stored";
  EXPECT_EQ(DisplaySet(*read, 0)->GetDisplayName(), "Pat");

  plat::files::delete_file(path);
  VRef<VTreeNode> again = RoundTrip(*display_sets_);
  ASSERT_EQ(again->GetDataCount(), 1) << "read from the text kept in the report";
  auto* importer = dynamic_cast<VInterfaceFileMKR*>(again->GetFileInterface());
  ASSERT_NE(importer, nullptr);
  EXPECT_NE(importer->GetStoredText().find("Pelvis = LASI, RASI, LPSI, RPSI\r\n"),
            std::string::npos);
  again->CheckFileTimes();
  EXPECT_EQ(again->GetFileInterface(), importer) << "kept without asking";

  // Written again from the stored text, it still reads.
  VRef<VTreeNode> third = RoundTrip(*again);
  EXPECT_EQ(third->GetDataCount(), 1);

  // Without a text and without the file the report is read without the display sets, saying
  // which file is missing, and keeps naming the file: they come back with it.
  VRef<VTreeNode> empty = MakeRef<VTreeNode>(et::kDisplaySets);
  auto lost = std::make_unique<VInterfaceFileMKR>();
  lost->SetPath(path);
  empty->SetFileInterface(std::move(lost));
  prompts().expect_message_box().with_text("Could not locate the following file:\n" + path);
  VRef<VTreeNode> without = RoundTrip(*empty);
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(without->GetDataCount(), 0);
  without->CheckFileTimes();
  ASSERT_NE(without->GetFileInterface(), nullptr) << "the report still names the file";
  EXPECT_EQ(without->GetFileInterface()->GetPath(), path);
  home().write_file("Pat.mkr", kMarkerSet);
  EXPECT_EQ(RoundTrip(*without)->GetDataCount(), 1);
}

// A marker-set file with a line longer than the format's lines is refused at its import, naming
// the line, and leaves the report as it was and savable; a good file imported before it, whose
// file then gains such a line, is saved with the text it was read from.
TEST_F(MKRImportTest, AFileWithAMegabyteLineIsRefusedAndTheReportStillSaves) {
  const std::string good = home().write_file("Pat.mkr", kMarkerSet);
  ASSERT_EQ(ImportInto(*display_sets_, good), 1);

  VRef<VTreeNode> other = MakeRef<VTreeNode>(et::kDisplaySets);
  subject_->AddChild(other.get(), true);
  const std::string line = "LKNE " + std::string(1 << 20, 'k');
  const std::string bad = home().write_file("Long.mkr", "!MKR#2\r\nLASI\r\n" + line + "\r\n");
  prompts().expect_message_box().with_text("MKR line is longer than 199 characters:\n 3: LKNE");
  EXPECT_EQ(ImportInto(*other, bad), 0);
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(other->GetDataCount(), 0);
  EXPECT_EQ(other->GetFileInterface(), nullptr);

  // The good file gains the long line after its import: the report keeps the text it was read
  // from, and reading it back says that the file itself is refused.
  home().write_file("Pat.mkr", std::string(kMarkerSet) + "RKNE " + std::string(1 << 20, 'r'));
  prompts().expect_message_box().with_text("MKR line is longer than 199 characters:\n 10: RKNE");
  VRef<VTreeNode> read;
  ASSERT_NO_THROW(read = RoundTrip(*display_sets_));
  EXPECT_TRUE(prompts().verify());
  ASSERT_EQ(read->GetDataCount(), 1);
  auto* importer = dynamic_cast<VInterfaceFileMKR*>(read->GetFileInterface());
  ASSERT_NE(importer, nullptr);
  EXPECT_EQ(importer->GetStoredText().find("RKNE"), std::string::npos);
  EXPECT_NE(importer->GetStoredText().find("Thigh = LASI, LKNE, RPSI\r\n"), std::string::npos);
}

// A report saved before lines were held to the format's length keeps its marker set's longer
// lines, and reads them back without the file.
TEST_F(MKRImportTest, AStoredTextWithLongerLinesStillReads) {
  const std::string long_line = "LASI " + std::string(600, 'd');
  std::ostringstream out;
  {
    VObjectStreamerIOStream writer(out, nullptr, nullptr, 0, "");
    writer.WriteByte(3);
    writer.WriteBool(false);
    writer.WriteBool(true);
    for (const std::string& line :
         {std::string("!MKR#2"), long_line, std::string("RASI"), std::string("LASI, RASI")}) {
      writer.WriteBool(true);
      writer.WriteString(line);
    }
    writer.WriteBool(false);
    writer.WriteString(home().file("Gone.mkr"));
    writer.Flush();
  }
  std::istringstream in(out.str());
  VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
  VInterfaceFileMKR importer;
  importer.ReadFrom(reader, *display_sets_);
  EXPECT_EQ(display_sets_->GetDataCount(), 1);
  EXPECT_NE(importer.GetStoredText().find(long_line + "\r\n"), std::string::npos);
}

}  // namespace
