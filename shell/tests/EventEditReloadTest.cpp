// A trial whose C3D file changed since the report was saved, read again on Yes to "Reload?",
// after the person edited its gait events in the report: a foot strike of the file moved, one
// removed, a foot contact added. The file's events come back only when the person says so; the
// report's events otherwise stay as the person left them, and the report, saved, keeps them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "drawing/IVisualClock.h"
#include "fileio/tests/C3DSampleFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FileioStrings.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/C3DFileEvents.h"

namespace {

namespace fs = std::filesystem;
using TimedEvents = std::vector<std::pair<std::string, double>>;

class EventEditReloadTest : public shell::test::BothProgramsFixture {
 protected:
  void SetUp() override {
    BothProgramsFixture::SetUp();
    trials_ = home().path() + "/trials";
    fs::create_directories(trials_);
    trial_file_ = trials_ + "/Walk01.c3d";
    fs::copy_file(plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d"), trial_file_);
    // The marker set and models the trial names, beside it.
    for (const char* name : {"pyCGM2-LowerLimb_CGM24.mkr", "cgm24.qsk", "cgm24_freehip.qsk"}) {
      fs::copy_file(plat::testkit::test_data_path(std::string("model/cgm24/") + name),
                    trials_ + "/" + name);
    }
  }

  static VEventContext* ContextIn(VValdrinViewerDoc* report, const std::string& name) {
    VTreeNode* trial = report ? report->GetRoot()->FindNodeOfType(element_type::kFile) : nullptr;
    VTreeNode* events = trial ? trial->FindNodeOfType(element_type::kEvents) : nullptr;
    for (int32_t i = 0; events != nullptr && i < events->GetChildCount(); ++i) {
      auto* found = dynamic_cast<VEventContext*>(events->GetChild(i));
      if (found && found->GetName(false) == name) return found;
    }
    return nullptr;
  }
  // The context's events by name, earliest first.
  static TimedEvents EventsOf(const VEventContext* context) {
    TimedEvents out;
    for (int32_t i = 0; context != nullptr && i < context->GetDataCount(); ++i) {
      if (auto* e = dynamic_cast<VDataEventInstant*>(context->GetData(i)))
        out.emplace_back(e->GetName(false), e->GetTime());
    }
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
  }
  static VDataEventInstant* Named(VEventContext& context, const std::string& name) {
    return dynamic_cast<VDataEventInstant*>(context.FindData(name, false, false));
  }
  // The mean time of the cycles between the foot strikes among the events; -1 without two.
  static double MeanStride(const TimedEvents& events) {
    std::vector<double> strikes;
    for (const auto& [name, time] : events)
      if (name.starts_with("Foot Strike")) strikes.push_back(time);
    if (strikes.size() < 2) return -1;
    return (strikes.back() - strikes.front()) / static_cast<double>(strikes.size() - 1);
  }
  // The trial's Left Stride Time in its Analysis folder; -1 without one.
  static double LeftStrideTime(VTreeNode* trial) {
    VTreeNode* analysis = trial ? trial->FindNodeOfType(element_type::kAnalysis) : nullptr;
    VData* stride = analysis ? analysis->FindData("Left Stride Time", false, true) : nullptr;
    return stride ? stride->GetValueAt(0).AsDouble() : -1;
  }
  // The file changed after the report read it: its time set an hour past the one it has (the
  // one the report holds), whatever the clock says.
  void TouchTrialFile() {
    fs::last_write_time(trial_file_, fs::last_write_time(trial_file_) + std::chrono::hours(1));
  }

  // The walk imported into a new report, its events edited (the second left foot strike moved a
  // frame and a half later, the first right foot strike removed, a right foot contact "Extra"
  // added), then saved: the left and right events as edited, or the test fails.
  std::pair<TimedEvents, TimedEvents> SavedReportWithEditedEvents(const std::string& folder) {
    std::pair<TimedEvents, TimedEvents> edited;
    VValdrinViewerDoc* report = OpenReport(folder);
    EXPECT_NE(report, nullptr);
    if (report == nullptr) return edited;
    EXPECT_NE(ImportTrialAt(trial_file_), nullptr);
    VEventContext* left = ContextIn(report, "Left");
    VEventContext* right = ContextIn(report, "Right");
    EXPECT_TRUE(left != nullptr && right != nullptr);
    if (left == nullptr || right == nullptr) return edited;
    VDataEventInstant* strike = Named(*left, "Foot Strike 2");
    VDataEventInstant* gone = Named(*right, "Foot Strike 1");
    EXPECT_TRUE(strike != nullptr && gone != nullptr);
    if (strike == nullptr || gone == nullptr) return edited;
    const c3dsample::C3DSampleFile file(trial_file_);
    const double moved = strike->GetTime() + 1.5 / file.PointRate();
    EXPECT_TRUE(VDrawingServices::Get().MoveEvent(*strike, VDouble(moved)));
    EXPECT_TRUE(VDrawingServices::Get().DeleteEvent(*gone));
    const TimedEvents right_events = EventsOf(right);
    const double extra = (right_events.front().second + right_events[1].second) / 2;
    prompts().expect_dialog(152).set_field("1026", "Extra").answer(plat::prompt::kDialogOk);
    EXPECT_TRUE(VDrawingServices::Get().AddEvent(*right, extra, VDataEventInstant::kFootContact));
    edited = {EventsOf(left), EventsOf(right)};
    EXPECT_TRUE(report->OnSaveDocument(std::string()));
    return edited;
  }

  // "Update" of a trial's menu in the data bar: its file read again.
  static constexpr uint32_t kUpdate = 33200;
  std::string trials_;
  std::string trial_file_;
};

TEST_F(EventEditReloadTest, TheEventsEditedInTheReportStayUnlessThePersonTakesTheFiles) {
  const c3dsample::C3DSampleFile file(trial_file_);
  struct Case {
    const char* what;
    int keep_answer;  // to the question whether the report's events stay
  };
  const Case cases[] = {{"kept", plat::prompt::kAnswerYes},
                        {"the file's", plat::prompt::kAnswerNo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = home().path() + "/reports/" + c.what;
    StartAuthoring();
    const auto [left, right] = SavedReportWithEditedEvents(folder);
    ASSERT_FALSE(left.empty());
    StopProgram();

    TouchTrialFile();
    StartAuthoring();
    // The trial's parameters over all its cycles, worked out as it is read.
    VPreferences::Instance().nominated_cycles[VPreferences::kNominatedForTemporal] = 1;
    prompts()
        .expect_message_box()
        .with_text("File has been modified! Reload?")
        .answer(plat::prompt::kAnswerYes);
    prompts()
        .expect_message_box(resources::ids::kReimportEventsEdited)
        .with_text("Walk01.c3d")
        .answer(c.keep_answer);
    // The file's events in place of the report's: the contact added in the report is said gone.
    if (c.keep_answer == plat::prompt::kAnswerNo)
      prompts().expect_message_box(resources::ids::kReimportLostContent).with_text("Extra");
    VValdrinViewerDoc* report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(prompts().verify());
    const TimedEvents left_now = EventsOf(ContextIn(report, "Left"));
    const TimedEvents right_now = EventsOf(ContextIn(report, "Right"));
    // The left stride time is that of the events the report shows.
    EXPECT_NEAR(LeftStrideTime(report->GetRoot()->FindNodeOfType(element_type::kFile)),
                MeanStride(left_now), 1e-9);
    if (c.keep_answer == plat::prompt::kAnswerYes) {
      EXPECT_EQ(left_now, left);
      EXPECT_EQ(right_now, right);
    } else {
      // The file's events, at the file's times.
      std::vector<double> times;
      for (const auto& [name, time] : left_now) times.push_back(time);
      std::vector<double> file_times = shell::test::FileEventTimes(file, "Left");
      ASSERT_EQ(times.size(), file_times.size());
      for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], file_times[i], 1e-6);
      EXPECT_EQ(right_now.size(), shell::test::FileEventTimes(file, "Right").size());
    }
    // Saved and opened again (the file unchanged since), the report holds what it showed.
    ASSERT_TRUE(report->OnSaveDocument(std::string()));
    StopProgram();
    StartAuthoring();
    report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(EventsOf(ContextIn(report, "Left")), left_now);
    EXPECT_EQ(EventsOf(ContextIn(report, "Right")), right_now);
    StopProgram();
  }
}

// A trial file written again within the second the report read it, or replaced by one of another
// size carrying the same time, is offered for reloading as any later file is: the whole time and
// the size count, not the seconds alone.
TEST_F(EventEditReloadTest, AFileChangedWithinTheSecondOfItsReadIsOfferedForReload) {
  using namespace std::chrono;
  struct Case {
    const char* what;
    milliseconds later;  // the file's time past the one the report read
    bool longer;         // bytes added at the end of the file
  };
  const Case cases[] = {{"later in the same second", milliseconds(500), false},
                        {"the same time, another size", milliseconds(0), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = home().path() + "/reports/" + c.what;
    // The file's time at a fifth of a whole second, so that half a second later is the same
    // second.
    const auto whole = floor<seconds>(fs::last_write_time(trial_file_)) + hours(2);
    const fs::file_time_type read_at = whole + milliseconds(200);
    fs::last_write_time(trial_file_, read_at);
    StartAuthoring();
    VValdrinViewerDoc* report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    ASSERT_NE(ImportTrialAt(trial_file_), nullptr);
    ASSERT_TRUE(report->OnSaveDocument(std::string()));
    StopProgram();

    if (c.longer) {
      std::ofstream(trial_file_, std::ios::binary | std::ios::app) << std::string(512, '\0');
    }
    fs::last_write_time(trial_file_, read_at + c.later);
    StartAuthoring();
    prompts()
        .expect_message_box()
        .with_text("File has been modified! Reload?")
        .answer(plat::prompt::kAnswerNo);
    ASSERT_NE(OpenReport(folder), nullptr);
    EXPECT_TRUE(prompts().verify());
    StopProgram();
  }
}

// Update from the trial's menu in the data bar, after the person moved a foot strike and removed
// another: the question says whose events stay. Yes keeps the report's; No takes the file's,
// as the file's times and once each; unedited, the trial is read again without a question.
TEST_F(EventEditReloadTest, UpdateFromTheDataBarAsksWhoseEventsStay) {
  const c3dsample::C3DSampleFile file(trial_file_);
  StartAuthoring();
  VPreferences::Instance().nominated_cycles[VPreferences::kNominatedForTemporal] = 1;
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt(trial_file_);
  ASSERT_NE(trial, nullptr);
  const TimedEvents file_left = EventsOf(ContextIn(report, "Left"));
  const TimedEvents file_right = EventsOf(ContextIn(report, "Right"));
  const auto update = [&] {
    ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), trial));
    BarCommand(kUpdate);
    EXPECT_TRUE(prompts().verify());
  };
  update();  // nothing edited: nothing asked
  EXPECT_EQ(EventsOf(ContextIn(report, "Left")), file_left);

  for (const int answer : {plat::prompt::kAnswerYes, plat::prompt::kAnswerNo}) {
    SCOPED_TRACE(answer == plat::prompt::kAnswerYes ? "kept" : "the file's");
    VEventContext* left = ContextIn(report, "Left");
    VEventContext* right = ContextIn(report, "Right");
    ASSERT_TRUE(left != nullptr && right != nullptr);
    VDataEventInstant* strike = Named(*left, "Foot Strike 2");
    VDataEventInstant* gone = Named(*right, "Foot Strike 1");
    ASSERT_TRUE(strike != nullptr && gone != nullptr);
    ASSERT_TRUE(VDrawingServices::Get().MoveEvent(*strike, VDouble(strike->GetTime() + 0.03)));
    ASSERT_TRUE(VDrawingServices::Get().DeleteEvent(*gone));
    const TimedEvents edited_left = EventsOf(left);
    const TimedEvents edited_right = EventsOf(right);
    prompts()
        .expect_message_box(resources::ids::kReimportEventsEdited)
        .with_text("Walk01.c3d")
        .answer(answer);
    update();
    const bool kept = answer == plat::prompt::kAnswerYes;
    EXPECT_EQ(EventsOf(ContextIn(report, "Left")), kept ? edited_left : file_left);
    EXPECT_EQ(EventsOf(ContextIn(report, "Right")), kept ? edited_right : file_right);
    // The left stride time is that of the events the trial shows.
    EXPECT_NEAR(LeftStrideTime(trial), MeanStride(EventsOf(ContextIn(report, "Left"))), 1e-9);
    if (kept) {
      // Back to the file's times for the next round.
      Command(VValdrinViewerDoc::kCommandUndo);
      Command(VValdrinViewerDoc::kCommandUndo);
      ASSERT_EQ(EventsOf(ContextIn(report, "Left")), file_left);
      ASSERT_EQ(EventsOf(ContextIn(report, "Right")), file_right);
    }
  }
  // The edits taken back after the file's events came: nothing is doubled.
  Command(VValdrinViewerDoc::kCommandUndo);
  Command(VValdrinViewerDoc::kCommandUndo);
  EXPECT_EQ(EventsOf(ContextIn(report, "Left")), file_left);
  EXPECT_EQ(EventsOf(ContextIn(report, "Right")), file_right);
}

}  // namespace
