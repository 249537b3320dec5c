// Undo and Redo around a save in the authoring program: a report whose edits are taken back after
// it was saved is modified again, so that closing asks and the next save writes what the person
// sees; the report that comes back is the one that was shown. The undo list of one report holds
// nothing of another report that closed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VOperationStack.h"
#include "datamodel/VTreeNode.h"
#include "drawing/IVisualClock.h"
#include "fileio/VFileManager.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/ReportSaveReadBack.h"

namespace {

namespace ui = plat::ui;

using TimedEvents = std::vector<std::pair<std::string, double>>;

std::string BytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UndoAroundSaveTest : public shell::test::BothProgramsFixture {
 protected:
  static TimedEvents EventsOf(const VEventContext* context) {
    TimedEvents out;
    for (int32_t i = 0; context != nullptr && i < context->GetDataCount(); ++i) {
      if (auto* e = dynamic_cast<VDataEventInstant*>(context->GetData(i)))
        out.emplace_back(e->GetName(false), e->GetTime());
    }
    return out;
  }
  // A foot contact placed from the event bar, named in its question.
  void AddContact(VEventContext& context, const std::string& name, double time) {
    prompts()
        .expect_dialog(152)
        .with_caption("Enter Event Name")
        .set_field("1026", name)
        .answer(plat::prompt::kDialogOk);
    ASSERT_TRUE(VDrawingServices::Get().AddEvent(context, time, VDataEventInstant::kFootContact));
  }
  // The report opened at the folder with the sample walk imported, a foot contact placed in its
  // "Right" context, and saved: the report and the context, or nulls.
  struct ReportAndContext {
    VValdrinViewerDoc* report = nullptr;
    VEventContext* right = nullptr;
  };
  ReportAndContext SavedReportWithContact(const std::string& folder, const std::string& contact,
                                          double time) {
    ReportAndContext made;
    VValdrinViewerDoc* report = OpenReport(folder);
    if (report == nullptr) return made;
    VEventContext* right = ImportSampleWithContext("Right");
    if (right == nullptr) return made;
    AddContact(*right, contact, time);
    if (!report->OnSaveDocument(std::string())) return made;
    return {report, right};
  }
  static VDataEventInstant* Named(VEventContext& context, const std::string& name) {
    return dynamic_cast<VDataEventInstant*>(context.FindData(name, false, false));
  }
};

TEST_F(UndoAroundSaveTest, EditsTakenBackAfterASaveAreSavedAsShown) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VEventContext* right = ImportSampleWithContext("Right");
  ASSERT_NE(right, nullptr);
  AddContact(*right, "FC1", 1.0);
  AddContact(*right, "FC2", 2.0);
  AddContact(*right, "FC3", 3.0);
  VDataEventInstant* second = Named(*right, "FC2");
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(VDrawingServices::Get().MoveEvent(*second, VDouble(2.25)));
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  ASSERT_EQ(report->GetModified(), 0);

  // Each step taken back after the save leaves the report modified: closing would ask.
  const struct {
    const char* step;
    TimedEvents shown;
  } steps[] = {
      {"the move", {{"FC1", 1.0}, {"FC2", 2.0}, {"FC3", 3.0}}},
      {"the third contact", {{"FC1", 1.0}, {"FC2", 2.0}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    Command(VValdrinViewerDoc::kCommandUndo);
    EXPECT_EQ(EventsOf(right), step.shown);
    EXPECT_NE(report->GetModified(), 0);
    ASSERT_TRUE(report->OnSaveDocument(std::string()));
    EXPECT_EQ(report->GetModified(), 0);
  }
  // Redone after a save: modified again.
  Command(VValdrinViewerDoc::kCommandRedo);
  EXPECT_EQ(EventsOf(right).size(), 3u);
  EXPECT_NE(report->GetModified(), 0);
  Command(VValdrinViewerDoc::kCommandRedo);
  ASSERT_NE(Named(*right, "FC2"), nullptr);
  EXPECT_DOUBLE_EQ(Named(*right, "FC2")->GetTime(), 2.25);
  Command(VValdrinViewerDoc::kCommandUndo);
  const TimedEvents shown = EventsOf(right);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(EventsOf(shell::test::EventContextIn(report, "Right")), shown);
}

// A second report closed while the first keeps edits on its undo list: Undo and Redo in the first
// act on its own events only, and its save keeps them.
TEST_F(UndoAroundSaveTest, UndoAfterAnotherReportClosedActsOnItsOwnReport) {
  const std::string walk = home().path() + "/reports/Walk";
  const std::string run = home().path() + "/reports/Run";
  StartAuthoring();
  const auto [first, right] = SavedReportWithContact(walk, "FC1", 1.0);
  ASSERT_NE(right, nullptr);
  VValdrinViewerDoc* second = SavedReportWithContact(run, "Other", 1.5).report;
  ASSERT_NE(second, nullptr);
  second->OnCloseDocument();
  ui::pump_pending();
  ASSERT_EQ(ActiveReport(), first);

  Command(VValdrinViewerDoc::kCommandUndo);
  EXPECT_TRUE(EventsOf(right).empty());
  EXPECT_NE(first->GetModified(), 0);
  Command(VValdrinViewerDoc::kCommandRedo);
  EXPECT_EQ(EventsOf(right), (TimedEvents{{"FC1", 1.0}}));
  ASSERT_TRUE(first->OnSaveDocument(std::string()));
  StopProgram();

  StartAuthoring();
  EXPECT_EQ(EventsOf(shell::test::EventContextIn(OpenReport(walk), "Right")),
            (TimedEvents{{"FC1", 1.0}}));
}

// Trials refused at Data > Import File between two edits of a report: one cut short, one whose
// parameter section is cut off, one of another kind under a trial's name. Nothing of them stays
// in the report, the report is as modified as before, and Undo still takes back the edit made
// before them; saved and opened again, the report holds its trial whole (its frames as the
// file's header gives them) and the events as shown.
TEST_F(UndoAroundSaveTest, RefusedTrialsLeaveTheReportItsUndoAndItsModifiedFlag) {
  const std::string folder = home().path() + "/reports/Walk";
  const std::string sample = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  const std::string whole = BytesOf(sample);
  ASSERT_GT(whole.size(), 2048u);
  // The header: points at word 2, first and last frame at words 4 and 5, the rate at word 11.
  uint16_t points = 0;
  uint16_t first_frame = 0;
  uint16_t last_frame = 0;
  float rate = 0;
  std::memcpy(&points, whole.data() + 2, 2);
  std::memcpy(&first_frame, whole.data() + 6, 2);
  std::memcpy(&last_frame, whole.data() + 8, 2);
  std::memcpy(&rate, whole.data() + 20, 4);
  ASSERT_GT(rate, 0.0f);
  const std::filesystem::path trials = home().path() + "/trials";
  std::filesystem::create_directories(trials);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(trials / name, std::ios::binary) << bytes;
    return (trials / name).string();
  };
  struct Refused {
    const char* what;
    std::string path;
  };
  const Refused refused[] = {
      {"cut short in its frames", write("Walk02.c3d", whole.substr(0, whole.size() * 2 / 3))},
      {"cut short in its parameters", write("Walk03.c3d", whole.substr(0, 700))},
      {"a text under a trial's name", write("Walk04.c3d", "Walk 4, left side\r\n")},
  };

  StartAuthoring();
  auto [report, right] = SavedReportWithContact(folder, "FC1", 1.0);
  ASSERT_NE(right, nullptr);
  ASSERT_EQ(report->GetModified(), 0);
  const int32_t children = report->GetRoot()->GetChildCount();

  for (const bool edited : {false, true}) {
    if (edited) AddContact(*right, "FC2", 2.0);
    for (const Refused& file : refused) {
      SCOPED_TRACE(std::string(file.what) + (edited ? ", after an edit" : ", saved"));
      prompts().expect_file_open().pick_files({file.path});
      prompts().expect_message_box();
      ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
      ui::pump_pending();
      EXPECT_TRUE(prompts().verify());
      EXPECT_EQ(report->GetRoot()->GetChildCount(), children) << "something of it stayed";
      EXPECT_EQ(report->GetModified() != 0, edited);
    }
  }
  Command(VValdrinViewerDoc::kCommandUndo);
  EXPECT_EQ(EventsOf(right), (TimedEvents{{"FC1", 1.0}}));
  Command(VValdrinViewerDoc::kCommandRedo);
  EXPECT_EQ(EventsOf(right), (TimedEvents{{"FC1", 1.0}, {"FC2", 2.0}}));
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(EventsOf(shell::test::EventContextIn(report, "Right")),
            (TimedEvents{{"FC1", 1.0}, {"FC2", 2.0}}));
  ASSERT_EQ(report->GetRoot()->GetChildCount(), children);
  VTreeNode* trial = report->GetRoot()->FindNodeOfType(element_type::kFile);
  ASSERT_NE(trial, nullptr);
  EXPECT_EQ(trial->GetName(false), "Eb015pi.c3d");
  VTreeNode* markers = trial->FindNodeOfType(element_type::kTrajectories);
  ASSERT_NE(markers, nullptr);
  EXPECT_GT(markers->GetDataCount(), 0);
  EXPECT_LE(markers->GetDataCount(), points);
  VDataTimeSeries* marker = dynamic_cast<VDataTimeSeries*>(markers->GetData(0));
  ASSERT_NE(marker, nullptr);
  EXPECT_NEAR(marker->GetRange().GetMinimum(), (first_frame - 1) / rate, 1e-4);
  EXPECT_NEAR(marker->GetRange().GetMaximum(), (last_frame - 1) / rate, 1e-4);
}

// A trial whose file changed since the report was saved into something that cannot be read (cut
// short while it is being written, or another kind of file): Yes to "Reload?" is refused, and
// the report keeps the trial with its events, unmodified, and its edits go on and come back.
TEST_F(UndoAroundSaveTest, ARefusedReloadKeepsTheTrialItsEventsAndItsUndo) {
  const std::string sample = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  const std::string whole = BytesOf(sample);
  const struct {
    const char* what;
    std::string bytes;
  } changes[] = {
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"a text", "Walk 1, left side\r\n"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    const std::string folder = home().path() + "/reports/" + change.what;
    const std::string trial_file = home().path() + "/trials/" + change.what + "/Walk01.c3d";
    std::filesystem::create_directories(home().path() + "/trials/" + change.what);
    std::filesystem::copy_file(sample, trial_file);
    StartAuthoring();
    VValdrinViewerDoc* report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    ASSERT_NE(ImportTrialAt(trial_file), nullptr);
    VTreeNode* trial = report->GetRoot()->FindNodeOfType(element_type::kFile);
    ASSERT_NE(trial, nullptr);
    ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), trial));
    prompts()
        .expect_dialog(kEnterTextDialog)
        .set_field(kEnterTextEdit, "Right")
        .answer(plat::prompt::kDialogOk);
    BarCommand(VTreeDialogbar::kCmdAddContext);
    VEventContext* right = shell::test::EventContextIn(report, "Right");
    ASSERT_NE(right, nullptr);
    AddContact(*right, "FC1", 1.0);
    const int32_t markers = trial->FindNodeOfType(element_type::kTrajectories)->GetDataCount();
    ASSERT_TRUE(report->OnSaveDocument(std::string()));
    StopProgram();

    std::ofstream(trial_file, std::ios::binary | std::ios::trunc) << change.bytes;
    std::filesystem::last_write_time(
        trial_file, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    StartAuthoring();
    prompts()
        .expect_message_box()
        .with_text("File has been modified! Reload?")
        .answer(plat::prompt::kAnswerYes);
    prompts().expect_message_box().with_text("The trial keeps the data it had.");
    report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(prompts().verify());
    right = shell::test::EventContextIn(report, "Right");
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(EventsOf(right), (TimedEvents{{"FC1", 1.0}}));
    trial = report->GetRoot()->FindNodeOfType(element_type::kFile);
    ASSERT_NE(trial, nullptr);
    ASSERT_NE(trial->FindNodeOfType(element_type::kTrajectories), nullptr);
    EXPECT_EQ(trial->FindNodeOfType(element_type::kTrajectories)->GetDataCount(), markers);
    EXPECT_EQ(report->GetModified(), 0);

    AddContact(*right, "FC2", 2.0);
    EXPECT_NE(report->GetModified(), 0);
    Command(VValdrinViewerDoc::kCommandUndo);
    EXPECT_EQ(EventsOf(right), (TimedEvents{{"FC1", 1.0}}));
    Command(VValdrinViewerDoc::kCommandRedo);
    ASSERT_TRUE(report->OnSaveDocument(std::string()));
    StopProgram();

    StartAuthoring();
    prompts()
        .expect_message_box()
        .with_text("File has been modified! Reload?")
        .answer(plat::prompt::kAnswerNo);
    report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(EventsOf(shell::test::EventContextIn(report, "Right")),
              (TimedEvents{{"FC1", 1.0}, {"FC2", 2.0}}));
    trial = report->GetRoot()->FindNodeOfType(element_type::kFile);
    ASSERT_NE(trial, nullptr);
    EXPECT_EQ(trial->FindNodeOfType(element_type::kTrajectories)->GetDataCount(), markers);
    StopProgram();
  }
}

// A gait cycle file changed since the report was saved into one that is no gait cycle file any
// more (cut short to nothing while it is being written again, or a file of another kind under its
// name): Yes to "Reload?" is refused with the file's path, and the report keeps the trial's curves
// and values, unmodified, where the reload took the file as one without variables and the trial
// stood empty.
TEST_F(UndoAroundSaveTest, ARefusedGaitCycleReloadKeepsTheTrialsData) {
  std::filesystem::copy_file(plat::testkit::test_data_dir() + "/../resources/data/GCDMap.txt",
                             home().path() + "/program/GCDMap.txt");
  std::string curve;
  for (int i = 0; i <= 50; ++i) curve += std::to_string(i) + " 0.5\n";
  const std::string gait_cycle = "#!DST 1.0\n!LeftKneeFlexExt 51\n" + curve +
                                 "!RightKneeFlexExt 51\n" + curve + "$Cadence\n112\n";
  const struct {
    const char* what;
    std::string bytes;
  } changes[] = {
      {"emptied", ""},
      {"a text", "Walk 1, left side\r\n"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    const std::string folder = home().path() + "/reports/" + change.what;
    const std::string file = home().path() + "/trials/" + change.what + "/Walk01.gcd";
    std::filesystem::create_directories(home().path() + "/trials/" + change.what);
    std::ofstream(file, std::ios::binary) << gait_cycle;
    StartAuthoring();
    VValdrinViewerDoc* report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    VTreeNode* trial = ImportTrialAt(file);
    ASSERT_NE(trial, nullptr);
    ASSERT_NE(trial->FindData("LKneeFlexExt", false, true), nullptr);
    ASSERT_TRUE(report->OnSaveDocument(std::string()));
    StopProgram();

    std::ofstream(file, std::ios::binary | std::ios::trunc) << change.bytes;
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    StartAuthoring();
    prompts()
        .expect_message_box()
        .with_text("File has been modified! Reload?")
        .answer(plat::prompt::kAnswerYes);
    prompts().expect_message_box().with_text(file + "\nThe trial keeps the data it had.");
    report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(prompts().verify());
    trial = report->GetRoot()->FindNode("Walk01.gcd", true);
    ASSERT_NE(trial, nullptr);
    VData* knee = trial->FindData("LKneeFlexExt", false, true);
    ASSERT_NE(knee, nullptr) << "the trial's curves went";
    EXPECT_EQ(knee->GetPopulationValue(), 51);
    EXPECT_NE(trial->FindData("Cadence", false, true), nullptr);
    EXPECT_EQ(report->GetModified(), 0);
    StopProgram();
  }
}

}  // namespace
