// Undo and Redo around a save in the authoring program: a report whose edits are taken back after
// it was saved is modified again, so that closing asks and the next save writes what the person
// sees; the report that comes back is the one that was shown. The undo list of one report holds
// nothing of another report that closed.

#include <gtest/gtest.h>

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
#include "shell/tests/BothProgramsFixture.h"

namespace {

namespace ui = plat::ui;

using TimedEvents = std::vector<std::pair<std::string, double>>;

class UndoAroundSaveTest : public shell::test::BothProgramsFixture {
 protected:
  static VEventContext* ContextIn(VValdrinViewerDoc* report, const std::string& name) {
    if (report == nullptr || report->GetRoot() == nullptr) return nullptr;
    for (int32_t t = 0; t < report->GetRoot()->GetChildCount(); ++t) {
      VTreeNode* events = report->GetRoot()->GetChild(t)->FindNodeOfType(element_type::kEvents);
      for (int32_t i = 0; events != nullptr && i < events->GetChildCount(); ++i) {
        auto* found = dynamic_cast<VEventContext*>(events->GetChild(i));
        if (found && found->GetName(false) == name) return found;
      }
    }
    return nullptr;
  }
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
  EXPECT_EQ(EventsOf(ContextIn(report, "Right")), shown);
}

// A second report closed while the first keeps edits on its undo list: Undo and Redo in the first
// act on its own events only, and its save keeps them.
TEST_F(UndoAroundSaveTest, UndoAfterAnotherReportClosedActsOnItsOwnReport) {
  const std::string walk = home().path() + "/reports/Walk";
  const std::string run = home().path() + "/reports/Run";
  StartAuthoring();
  VValdrinViewerDoc* first = OpenReport(walk);
  ASSERT_NE(first, nullptr);
  VEventContext* right = ImportSampleWithContext("Right");
  ASSERT_NE(right, nullptr);
  AddContact(*right, "FC1", 1.0);
  ASSERT_TRUE(first->OnSaveDocument(std::string()));

  VValdrinViewerDoc* second = OpenReport(run);
  ASSERT_NE(second, nullptr);
  VEventContext* other = ImportSampleWithContext("Right");
  ASSERT_NE(other, nullptr);
  AddContact(*other, "Other", 1.5);
  ASSERT_TRUE(second->OnSaveDocument(std::string()));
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
  EXPECT_EQ(EventsOf(ContextIn(OpenReport(walk), "Right")), (TimedEvents{{"FC1", 1.0}}));
}

}  // namespace
