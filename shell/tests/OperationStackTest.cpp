#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VOperation.h"
#include "datamodel/VOperationStack.h"
#include "datamodel/tests/EventContextSupport.h"
#include "platform/prompt/Requests.h"
#include "shell/VOperationEvents.h"

namespace {

// ---------------------------------------------------------------- the stack

// An edit that writes what is done to it into a shared log; it refers to one element when told.
class LoggedOperation : public VOperation {
 public:
  LoggedOperation(std::string name, std::vector<std::string>& log,
                  const VDataBarElement* target = nullptr)
      : name_(std::move(name)), log_(log), target_(target) {}
  void Redo() override {
    log_.push_back("do " + name_);
    SetResult(static_cast<int32_t>(log_.size()));
  }
  void Undo() override { log_.push_back("undo " + name_); }
  // The name stands in for the description, so that the stack's texts show which edit is where.
  std::string GetDescription() const override { return name_; }
  bool RefersTo(const VDataBarElement* element) const override {
    return target_ && element == target_;
  }
  bool CanUndoNow() const override { return !stale; }
  bool CanRedoNow() const override { return !stale; }
  // What the edit changed has been replaced as a whole: it can neither be taken back nor redone.
  bool stale = false;

 private:
  std::string name_;
  std::vector<std::string>& log_;
  const VDataBarElement* target_;
};

class StackTest : public ::testing::Test {
 protected:
  int32_t Push(const std::string& name, const VDataBarElement* target = nullptr) {
    auto operation = std::make_unique<LoggedOperation>(name, log_, target);
    last_ = operation.get();
    return stack_.Push(std::move(operation));
  }
  LoggedOperation* last_ = nullptr;
  std::vector<std::string> log_;
  VOperationStack stack_;
};

TEST_F(StackTest, PushPerformsAndUndoRedoWalkTheStack) {
  EXPECT_EQ(Push("a"), 1);  // the result is what the edit's first run reported
  Push("b");
  EXPECT_EQ(stack_.GetUndoText(), "b");
  EXPECT_EQ(stack_.GetRedoText(), "");

  stack_.Undo();
  stack_.Undo();
  stack_.Undo();  // nothing left to undo
  EXPECT_FALSE(stack_.CanUndo());
  EXPECT_EQ(stack_.GetRedoText(), "a");
  stack_.Redo();
  EXPECT_EQ(stack_.GetUndoText(), "a");
  EXPECT_EQ(stack_.GetRedoText(), "b");
  EXPECT_EQ(log_, (std::vector<std::string>{"do a", "do b", "undo b", "undo a", "do a"}));
}

TEST_F(StackTest, PushAfterUndoDropsWhatCouldHaveBeenRedone) {
  Push("a");
  Push("b");
  Push("c");
  stack_.Undo();
  stack_.Undo();
  Push("d");
  EXPECT_EQ(stack_.GetCount(), 2u);
  EXPECT_FALSE(stack_.CanRedo());
  stack_.Undo();
  EXPECT_EQ(stack_.GetUndoText(), "a");
}

// Edits that can no longer act are passed over: Undo and Redo take the next edit that can,
// and say there is none when no edit can.
TEST_F(StackTest, EditsThatCanNoLongerActArePassedOverAndDropped) {
  Push("a");
  Push("b");
  LoggedOperation* b = last_;
  Push("c");
  LoggedOperation* c = last_;
  c->stale = true;
  b->stale = true;
  EXPECT_TRUE(stack_.CanUndo());
  EXPECT_EQ(stack_.GetUndoText(), "a");
  stack_.Undo();
  EXPECT_EQ(stack_.GetCount(), 1u) << "the two that could not act went";
  EXPECT_FALSE(stack_.CanUndo());
  EXPECT_EQ(stack_.GetRedoText(), "a");

  Push("d");
  Push("e");
  stack_.Undo();
  stack_.Undo();
  last_->stale = true;  // "e" can no longer be made again
  EXPECT_EQ(stack_.GetRedoText(), "d");
  stack_.Redo();
  stack_.Redo();
  EXPECT_FALSE(stack_.CanRedo());
  EXPECT_EQ(log_, (std::vector<std::string>{"do a", "do b", "do c", "undo a", "do d", "do e",
                                            "undo e", "undo d", "do d"}));
}

TEST_F(StackTest, TheHundredAndFirstPushDropsTheOldest) {
  for (int i = 0; i < 100; ++i) Push(std::to_string(i));
  EXPECT_EQ(stack_.GetCount(), 100u);
  Push("100");
  EXPECT_EQ(stack_.GetCount(), 100u);
  EXPECT_EQ(stack_.GetIndex(), 100u);
  for (int i = 0; i < 100; ++i) stack_.Undo();
  EXPECT_EQ(stack_.GetRedoText(), "1");  // "0" is gone
}

TEST_F(StackTest, RemoveOperationsKeepsTheOthersInPlace) {
  // Edits a to e; x marks those that refer to the removed element.
  struct Case {
    const char* refers;  // one letter per edit: x refers, . does not
    int undos;           // undone before the removal
    size_t count, index;
    const char* undo_text;
    const char* redo_text;
  };
  const Case cases[] = {
      {".....", 0, 5, 5, "e", ""},
      {"....x", 0, 4, 4, "d", ""},   // the current edit goes: the one before becomes current
      {"x....", 2, 4, 2, "c", "d"},  // a performed edit below the current one
      {"...x.", 2, 4, 3, "c", "e"},  // an undone edit: the index stays
      {"..x..", 2, 4, 2, "b", "d"},  // the current edit itself
      {"xxxxx", 1, 0, 0, "", ""},
  };
  VDataBarElement* const target = reinterpret_cast<VDataBarElement*>(&log_);  // compared only
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refers);
    stack_.Clear();
    for (int i = 0; i < 5; ++i) {
      Push(std::string(1, static_cast<char>('a' + i)), c.refers[i] == 'x' ? target : nullptr);
    }
    for (int i = 0; i < c.undos; ++i) stack_.Undo();
    stack_.RemoveOperations(target);
    EXPECT_EQ(stack_.GetCount(), c.count);
    EXPECT_EQ(stack_.GetIndex(), c.index);
    EXPECT_EQ(stack_.GetUndoText(), c.undo_text);
    EXPECT_EQ(stack_.GetRedoText(), c.redo_text);
  }
}

// ---------------------------------------------------------------- the event edits

class ActiveReport : public VDataModelServices {
 public:
  VDataSource* GetActiveDataSource() const override { return source; }
  VDataSource* source = nullptr;
};

class EventEditTest : public eventtest::EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
    services_.source = &source_;
    context_ =
        AddContext("Left", {{eventtest::FC, 1.0}, {eventtest::FO, 1.6}, {eventtest::FC, 2.2}});
    source_.SetModified(0);
  }
  std::vector<std::pair<std::string, double>> Events() const {
    std::vector<std::pair<std::string, double>> out;
    for (int32_t i = 0; i < context_->GetDataCount(); ++i) {
      if (auto* e = dynamic_cast<VDataEventInstant*>(context_->GetData(i))) {
        out.emplace_back(e->GetName(false), e->GetTime());
      }
    }
    return out;
  }
  VDataEventInstant* Event(int32_t i) const {
    return dynamic_cast<VDataEventInstant*>(context_->GetData(i));
  }

  ActiveReport services_;
  ScopedDataModelServices scope_{services_};
  VEventContext* context_ = nullptr;
  VOperationStack stack_;
};

using Named = std::vector<std::pair<std::string, double>>;

TEST_F(EventEditTest, AddAsksForAUniqueNameOnceAndUndoRedoKeepIt) {
  // The name is the dialog's edit box (control 1026), as the program's own dialog reads it back.
  prompts().expect_dialog(152).with_caption("Enter Event Name").set_field("1026", "").answer(1);
  prompts().expect_message_box(52538).with_icon(plat::prompt::kIconWarning).answer(1);
  prompts().expect_dialog(152).set_field("1026", "Event 2").answer(1);  // taken
  prompts().expect_message_box(52538).answer(1);
  prompts().expect_dialog(152).set_field("1026", "Toe Up").answer(1);
  stack_.Push(std::make_unique<VOperationAddEvent>(*context_, 1.3, eventtest::GE));
  EXPECT_EQ(Events().back(), (std::pair<std::string, double>{"Toe Up", 1.3}));
  EXPECT_EQ(Event(3)->GetKind(), eventtest::GE);
  EXPECT_EQ(stack_.GetUndoText(), "Add Event");

  stack_.Undo();
  EXPECT_EQ(Events().size(), 3u);
  stack_.Redo();  // no question this time
  EXPECT_EQ(Events().back().first, "Toe Up");
}

// Cancel at the name leaves the report as it was: no event, no step for Undo that would do
// nothing, and the step undone before can still be redone.
TEST_F(EventEditTest, AddCancelledAtItsNameLeavesNoStepAndKeepsWhatCanBeRedone) {
  stack_.Push(std::make_unique<VOperationDeleteEvent>(*Event(1)));
  stack_.Undo();
  ASSERT_TRUE(stack_.CanRedo());
  prompts().expect_dialog(152).cancel();
  stack_.Push(std::make_unique<VOperationAddEvent>(*context_, 1.3, eventtest::GE));
  EXPECT_EQ(Events().size(), 3u);
  EXPECT_FALSE(stack_.CanUndo());
  EXPECT_EQ(stack_.GetRedoText(), "Remove Event");
  stack_.Redo();
  EXPECT_EQ(Events().size(), 2u);
}

TEST_F(EventEditTest, RemoveUndoRecreatesUnderTheOldNameAndRedoRemovesByTimeAndKind) {
  stack_.Push(std::make_unique<VOperationDeleteEvent>(*Event(1)));
  EXPECT_EQ(Events(), (Named{{"Event 1", 1.0}, {"Event 3", 2.2}}));
  EXPECT_EQ(stack_.GetUndoText(), "Remove Event");
  stack_.Undo();
  EXPECT_EQ(Events().back(), (std::pair<std::string, double>{"Event 2", 1.6}));
  stack_.Redo();
  EXPECT_EQ(Events(), (Named{{"Event 1", 1.0}, {"Event 3", 2.2}}));
}

TEST_F(EventEditTest, RemoveTakesTheFirstOfTwoInstantsAtOneTime) {
  AddEvent(*context_, eventtest::GE, 1.8);
  AddEvent(*context_, eventtest::GE, 1.8);
  stack_.Push(std::make_unique<VOperationDeleteEvent>(*Event(4)));
  EXPECT_EQ(Events(),
            (Named{{"Event 1", 1.0}, {"Event 2", 1.6}, {"Event 3", 2.2}, {"Event 5", 1.8}}));
}

// A move taken back after the report was saved is a change the saved report does not hold.
TEST_F(EventEditTest, MoveAndItsUndoMarkTheReportModified) {
  stack_.Push(std::make_unique<VOperationMoveEvent>(*Event(1), VDouble(1.5)));
  EXPECT_DOUBLE_EQ(Event(1)->GetTime(), 1.5);
  EXPECT_EQ(source_.GetModified(), 1);
  EXPECT_EQ(stack_.GetUndoText(), "Move Event");
  source_.SetModified(0);
  stack_.Undo();
  EXPECT_DOUBLE_EQ(Event(1)->GetTime(), 1.6);
  EXPECT_EQ(source_.GetModified(), 1);
}

TEST_F(EventEditTest, EditsWhoseReportOrTargetIsGoneDoNothing) {
  // A move to a time without a value.
  stack_.Push(std::make_unique<VOperationMoveEvent>(*Event(1), VDouble()));
  EXPECT_DOUBLE_EQ(Event(1)->GetTime(), 1.6);
  EXPECT_EQ(source_.GetModified(), 0);

  // No active report: nothing is found, nothing asked, the stack still advances.
  services_.source = nullptr;
  stack_.Push(std::make_unique<VOperationAddEvent>(*context_, 1.3, eventtest::GE));
  stack_.Push(std::make_unique<VOperationDeleteEvent>(*Event(0)));
  stack_.Push(std::make_unique<VOperationMoveEvent>(*Event(0), VDouble(0.5)));
  EXPECT_EQ(Events().size(), 3u);
  EXPECT_DOUBLE_EQ(Event(0)->GetTime(), 1.0);
  EXPECT_EQ(stack_.GetCount(), 4u);

  // The context removed from the report: the stored path no longer leads to it.
  services_.source = &source_;
  VRef<VTreeNode> removed = events_->RemoveChild(context_);
  stack_.Undo();
  stack_.Undo();
  EXPECT_EQ(Events().size(), 3u);
}

}  // namespace
