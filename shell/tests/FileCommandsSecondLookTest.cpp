// File import and Save Data as a person uses them: gait cycle files imported through Data >
// Import File... while the mapping file beside the program is not what the program shipped
// (emptied or cut short while another program writes it, naming none of the file's variables, or
// saved by an editor as UTF-8 with its mark in front), and a trial written out with Save Data and
// brought into another report. The numbers are checked against those the test wrote the files
// with.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VElementType.h"
#include "datamodel/VInterface.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "fileio/VFileManager.h"
#include "foundation/C3Vector.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/PelvisTrial.h"
#include "shell/tests/BothProgramsFixture.h"
#include "subjectmodel/VDataTimeMKRDisplaySet.h"

namespace file_commands_second_look_test {
namespace {

namespace fs = std::filesystem;

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Curves are held in single precision.
constexpr double kSingle = 1e-5;

// A knee curve of 51 pairs (value and deviation, degrees), one pair a line, and its numbers.
struct Curve {
  std::vector<double> values;
  std::vector<double> deviations;
  std::string text;
};
Curve MakeCurve(double start, double step) {
  Curve curve;
  for (int i = 0; i <= 50; ++i) {
    curve.values.push_back(start + step * i);
    curve.deviations.push_back(0.5 + 0.01 * i);
    char line[64];
    std::snprintf(line, sizeof line, "%.4f %.4f\n", curve.values.back(), curve.deviations.back());
    curve.text += line;
  }
  return curve;
}

void ExpectCurve(VTreeNode* trial, const Curve& curve, const std::string& where) {
  SCOPED_TRACE(where);
  ASSERT_NE(trial, nullptr);
  VTreeNode* angles = trial->FindNode("Angles", true);
  ASSERT_NE(angles, nullptr);
  VData* knee = angles->FindData("LKneeFlexExt", false, false);
  ASSERT_NE(knee, nullptr);
  ASSERT_EQ(knee->GetValueCount(), static_cast<int32_t>(curve.values.size()));
  for (size_t i = 0; i < curve.values.size(); ++i) {
    const auto k = static_cast<int32_t>(i);
    EXPECT_NEAR(knee->GetValueAt(k).AsDouble(), curve.values[i] * kDegree, kSingle) << i;
    EXPECT_NEAR(knee->GetDeviationAt(k).AsDouble(), curve.deviations[i] * kDegree, kSingle) << i;
  }
}

class FileCommandsSecondLookTest : public shell::test::BothProgramsFixture {
 protected:
  void SetUp() override {
    BothProgramsFixture::SetUp();
    const std::string shipped = plat::testkit::test_data_dir() + "/../resources/data/GCDMap.txt";
    std::ifstream input(shipped, std::ios::binary);
    shipped_map_.assign(std::istreambuf_iterator<char>(input), {});
    ASSERT_FALSE(shipped_map_.empty());
    WriteMap(shipped_map_);
  }
  std::string MapPath() const { return home().path() + "/program/GCDMap.txt"; }
  void WriteMap(const std::string& bytes) { Write(MapPath(), bytes); }
  static std::string Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  // A walk's gait cycle file: the left knee curve and the left cadence.
  std::string WriteWalk(const std::string& name, const Curve& knee) {
    return Write(home().path() + "/trials/" + name,
                 "#!DST 1.0\n!LeftKneeFlexExt 51\n" + knee.text + "$LeftCadence\n112.5\n");
  }
  // The refusal of a gait cycle file that the mapping file takes nothing of.
  void ExpectNothingMappedRefusal(const std::string& trial_name, const std::string& last_line) {
    prompts()
        .expect_message_box()
        .with_text("No variable of the trial " + trial_name +
                   " could be read through the GCD mapping file " + MapPath() + ".\n" + last_line)
        .answer(plat::prompt::kAnswerOk);
  }

  std::string shipped_map_;
};

// A mapping file that takes nothing of the file refuses the import, naming the mapping file: the
// import made a trial without one of the file's curves, without a word when the mapping file was
// empty (caught while another program wrote it), and the report took the empty trial for one. The
// report stays unmodified: the contexts made for the refused trial marked it changed.
TEST_F(FileCommandsSecondLookTest, AMappingFileThatTakesNothingRefusesTheImport) {
  struct Case {
    const char* what;
    std::string map;
    // What the mapping file's own reading says first, when anything.
    const char* said_first;
  };
  const std::string first_line = shipped_map_.substr(0, shipped_map_.find('\n'));
  const Case cases[] = {
      {"empty", "", nullptr},
      {"cut within its first line", first_line.substr(0, 8), "File invalid!"},
      {"a blank first line", "\n" + shipped_map_, "File invalid!"},
      {"naming other variables",
       "&GROUPNODE 3;;Angles;;Angles;;;;\n"
       "!RightKneeFlexExt;double;Knee;deg;RKneeFlexExt;VDataTimeDoubles;Angles;;\n",
       nullptr},
  };
  const Curve knee = MakeCurve(-10.0, 0.75);
  const std::string file = WriteWalk("Walk01.gcd", knee);
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteMap(c.map);
    prompts().expect_file_open().pick_files({file});
    if (c.said_first != nullptr) {
      prompts().expect_message_box().with_text(c.said_first).answer(plat::prompt::kAnswerOk);
    }
    ExpectNothingMappedRefusal("Walk01.gcd", "The trial is not imported.");
    ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
    EXPECT_TRUE(prompts().verify());
    EXPECT_EQ(report->GetRoot()->GetChildCount(), 0);
    EXPECT_EQ(report->GetModified(), 0);
  }
  // The mapping file put back, the same file imports with the numbers it holds.
  WriteMap(shipped_map_);
  ExpectCurve(ImportTrialAt(file), knee, "with the mapping file put back");
  EXPECT_TRUE(prompts().verify());
}

// A report's trial read again from its changed file while the mapping file beside the program is
// empty keeps its curve, and says so: the new import put an empty
// trial in its place, and the save that followed lost the curve for good.
TEST_F(FileCommandsSecondLookTest, AReloadThroughAnEmptyMappingFileKeepsTheTrial) {
  const Curve first = MakeCurve(-10.0, 0.75);
  const std::string file = WriteWalk("Walk01.gcd", first);
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ExpectCurve(ImportTrialAt(file), first, "imported");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  WriteWalk("Walk01.gcd", MakeCurve(20.0, -0.5));
  fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::hours(1));
  WriteMap("");
  StartAuthoring();
  prompts()
      .expect_message_box()
      .with_text("File has been modified! Reload?")
      .answer(plat::prompt::kAnswerYes);
  ExpectNothingMappedRefusal("Walk01.gcd", "The trial keeps the data it had.");
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(prompts().verify());
  ExpectCurve(report->GetRoot()->FindNode("Walk01.gcd", true), first, "reload refused");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  // Asked again at the next open, the mapping file back: the file's new curve comes in, and the
  // viewer shows it from the saved report.
  const Curve changed = MakeCurve(20.0, -0.5);
  WriteMap(shipped_map_);
  StartAuthoring();
  prompts()
      .expect_message_box()
      .with_text("File has been modified! Reload?")
      .answer(plat::prompt::kAnswerYes);
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(prompts().verify());
  ExpectCurve(report->GetRoot()->FindNode("Walk01.gcd", true), changed, "reloaded");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  ExpectCurve(ActiveReport()->GetRoot()->FindNode("Walk01.gcd", true), changed, "viewer");
}

// A mapping file saved by an editor as UTF-8 with its mark in front maps as the file the program
// shipped, its texts read as UTF-8: the mark made the first entry's field 1 begin with three odd
// characters, so that the "Kinematic Data" folder was refused with a message and the angles went
// to the trial's top.
TEST_F(FileCommandsSecondLookTest, AMappingFileSavedAsUtf8WithItsMarkMapsAsShipped) {
  std::string map = shipped_map_;
  const std::string plain = "Knee flexion/extension;";
  const size_t at = map.find(plain);
  ASSERT_NE(at, std::string::npos);
  map.replace(at, plain.size(), "Knee flexion/extension (\xC2\xB0);");
  WriteMap("\xEF\xBB\xBF" + map);
  const Curve knee = MakeCurve(5.0, -0.25);
  StartAuthoring();
  ASSERT_NE(OpenReport(home().path() + "/reports/Walk"), nullptr);
  VTreeNode* trial = ImportTrialAt(WriteWalk("Walk01.gcd", knee));
  EXPECT_TRUE(prompts().verify());
  ASSERT_NE(trial, nullptr);
  VTreeNode* kinematics = trial->FindNode("Kinematic Data", true);
  ASSERT_NE(kinematics, nullptr);
  ASSERT_NE(kinematics->FindNode("Angles", true), nullptr);
  ExpectCurve(kinematics, knee, "below Kinematic Data");
  VData* data = kinematics->FindNode("Angles", true)->FindData("LKneeFlexExt", false, false);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetDescriptionText(), "Knee flexion/extension (\xC2\xB0)");
}

// File > Save Data on a saved report's gait cycle trial names the trial after the file written:
// the report is then changed, so leaving the program asks whether to save it, and once saved it
// opens again with the trial under its new name, still read from its gait cycle file. The program
// ended without a question and the new name was dropped.
TEST_F(FileCommandsSecondLookTest, SaveDataMarksTheReportChangedByTheTrialsNewName) {
  const Curve knee = MakeCurve(5.0, -0.25);
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt(WriteWalk("Walk01.gcd", knee));
  ASSERT_NE(trial, nullptr);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  ASSERT_EQ(report->GetModified(), 0);

  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), trial));
  prompts().expect_file_save().pick_file(home().path() + "/trials/Walk01.vdx");
  ASSERT_TRUE(Command(VFileManager::kCommandSaveData));
  EXPECT_EQ(trial->GetDisplayName(), "Walk01.vdx");
  EXPECT_TRUE(fs::exists(home().path() + "/trials/Walk01.vdx"));
  EXPECT_NE(report->GetModified(), 0);
  // File > Exit asks to save the report; Yes.
  ExitSavingEach({"Walk"});
  EXPECT_TRUE(prompts().verify());
  RemoveOpenReportFolder(folder);

  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* renamed = report->GetRoot()->FindNode("Walk01.vdx", true);
  ASSERT_NE(renamed, nullptr);
  ASSERT_NE(renamed->GetFileInterface(), nullptr);
  EXPECT_EQ(renamed->GetFileInterface()->GetTypeTag(), "GCD");
  ExpectCurve(renamed, knee, "reopened");
}

// A trial written out with File > Save Data and imported into another report that holds a trial
// already: its markers hold the positions its file was written with, and its display set's sticks
// join its own markers, not those of the trial before it, in the report as imported and after a
// save, in both programs. The report it came from keeps its trial.
TEST_F(FileCommandsSecondLookTest, SavedDataComesBackIntoAnotherReportWithItsNumbers) {
  home().write_file("trials/Pat.mkr", shell::testing::kPelvisMarkerSet);
  const std::string walk = home().write_file("trials/Walk01.c3d", shell::testing::PelvisTrial());
  const std::string other =
      home().write_file("trials/Other.c3d", shell::testing::PelvisTrial(false));
  const std::string saved = home().path() + "/trials/Walk01.vdx";
  const std::string first = home().path() + "/reports/First";
  const std::string second = home().path() + "/reports/Second";
  // The trial's left front marker at its three frames (counted from 1): x grows by 10 mm a frame.
  auto expect_trial = [](VValdrinViewerDoc* report, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_NE(report, nullptr);
    VTreeNode* trial = report->GetRoot()->FindNode("Walk01.vdx", true);
    ASSERT_NE(trial, nullptr);
    VData* front = trial->FindData("LASI", false, true);
    ASSERT_NE(front, nullptr);
    for (int frame = 1; frame <= 3; ++frame) {
      const C3Vector at = front->GetValueAt(frame).AsVVector().GetVector();
      EXPECT_NEAR(at.x, 0.010 * (frame - 1), 1e-6) << frame;
      EXPECT_NEAR(at.y, 0.0, 1e-6) << frame;
      EXPECT_NEAR(at.z, 0.900, 1e-6) << frame;
    }
    VTreeNode* sets = trial->FindNodeOfType(element_type::kDisplaySets);
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->GetDataCount(), 1);
    auto* set = dynamic_cast<VDataTimeMKRDisplaySet*>(sets->GetData(0));
    ASSERT_NE(set, nullptr);
    std::vector<VData*> from;
    std::vector<VData*> to;
    set->GetStickTrajectories(from, to);
    ASSERT_EQ(from.size(), 2u);
    for (VData* end : from) {
      ASSERT_NE(end, nullptr);
      EXPECT_EQ(end->GetParent()->FindAncestorOfType(element_type::kFile), trial)
          << end->GetPath(false, 0);
    }
  };
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(first);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt(walk);
  ASSERT_NE(trial, nullptr);
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), trial));
  prompts().expect_file_save().pick_file(saved);
  ASSERT_TRUE(Command(VFileManager::kCommandSaveData));
  expect_trial(report, "written out");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));

  report = OpenReport(second);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(ImportTrialAt(other), nullptr);
  ASSERT_NE(ImportTrialAt(saved), nullptr);
  EXPECT_TRUE(prompts().verify());
  expect_trial(report, "imported");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  expect_trial(OpenReport(second), "reopened");
  expect_trial(OpenReport(first), "the report it came from, reopened");
  StopProgram();
  RemoveOpenReportFolder(second);
  StartViewer(second);
  expect_trial(ActiveReport(), "viewer");
}

}  // namespace
}  // namespace file_commands_second_look_test
