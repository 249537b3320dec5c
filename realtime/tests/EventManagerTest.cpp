// The event manager: numbering and hand-over through the main window's message, deferred events
// in the idle step, the handler tree (general types first), registrations and removals during a
// dispatch, and the one-waiting-event rule of frame events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fw/Application.h"
#include "platform/fw/FrameWnd.h"
#include "platform/sys/Thread.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "realtime/RealTimeEvents.h"
#include "realtime/VEventManager.h"
#include "realtime/tests/RealTimeTestSupport.h"

namespace {

using rttest::KindOf;

using rttest::kWait;

// Writes "name:kind#number" for every event it gets.
class Recorder : public VEventHandler {
 public:
  Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  void HandleEvent(IEvent& event) override {
    log_.push_back(name_ + ":" + KindOf(event) + "#" + std::to_string(event.GetSequenceNumber()));
    if (on_event) on_event(event);
  }
  std::function<void(IEvent&)> on_event;

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// An event that counts its own deletions and answers BeginDispatch and ShouldRepost as told.
class ProbeEvent : public IEvent {
 public:
  ProbeEvent(int* deleted, bool begin, int reposts)
      : deleted_(deleted), begin_(begin), reposts_(reposts) {}
  ProbeEvent(const ProbeEvent&) = default;
  ~ProbeEvent() override { ++*deleted_; }
  bool BeginDispatch(VEventManager*) override { return begin_; }
  bool ShouldRepost(VEventManager*) override { return reposts_-- > 0; }
  std::unique_ptr<IEvent> Clone() const override { return CloneEvent(*this); }

 private:
  int* deleted_;
  bool begin_;
  int reposts_;
};

// The program's main frame: it hands message 0xBFF2 to the manager, as the real one does.
class MainFrame : public plat::fw::FrameWnd {
 public:
  VEventManager* manager = nullptr;
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override {
    if (message == kEventManagerMessage && manager != nullptr) {
      manager->OnPostedEvent(static_cast<uint32_t>(wparam));
      return 0;
    }
    return FrameWnd::window_proc(message, wparam, lparam);
  }
};

class EventManagerTest : public plat::testkit::Fixture {
 protected:
  void TearDown() override {
    manager_.reset();
    app_.reset();
    plat::ui::pump_pending();
    Fixture::TearDown();
  }

  // An application with a main frame, made before the manager as at start-up.
  void StartApplication() {
    app_ = std::make_unique<plat::fw::Application>("Korvath");
    auto frame = std::make_unique<MainFrame>();
    ASSERT_TRUE(frame->create_frame("Korvath", plat::ui::ws::kOverlappedWindow, {0, 0, 400, 300}));
    frame_ = frame.get();
    app_->set_main_frame(std::move(frame));
    manager_ = std::make_unique<VEventManager>();
    frame_->manager = manager_.get();
  }

  std::unique_ptr<plat::fw::Application> app_;
  MainFrame* frame_ = nullptr;
  std::unique_ptr<VEventManager> manager_ = std::make_unique<VEventManager>();
  std::vector<std::string> log_;
};

TEST_F(EventManagerTest, WorkerEventsReachHandlersThroughTheMainWindowAndTheIdleStep) {
  manager_.reset();
  StartApplication();
  EXPECT_EQ(GetMainWindow(), frame_->handle());
  Recorder all(log_, "all");
  manager_->Register(&all, IEvent());

  plat::sys::Thread worker("worker");
  ASSERT_TRUE(worker.start([&] {
    EXPECT_EQ(GetMainWindow(), plat::kNullHandle);
    manager_->Submit(VConnectionEvent(true));
    manager_->Submit(VStaticObjectsEvent());
    manager_->Submit(VConnectionEvent(false));
  }));
  ASSERT_TRUE(worker.join(kWait));

  // The messages hand over the connection events at once; the static one waits for idle time.
  plat::ui::pump_pending();
  EXPECT_EQ(log_, (std::vector<std::string>{"all:connected#0", "all:disconnected#2"}));
  EXPECT_EQ(manager_->GetDeferredCount(), 1u);
  manager_->OnIdle();
  EXPECT_EQ(log_.back(), "all:static#1");
  EXPECT_EQ(manager_->GetPostedCount(), 0u);
}

TEST_F(EventManagerTest, WithoutAMainWindowTheIdleStepPostsTheMessageAgain) {
  Recorder all(log_, "all");
  manager_->Register(&all, IEvent());
  manager_->Submit(VConnectionEvent(true));
  EXPECT_EQ(manager_->GetPostedCount(), 1u);
  manager_->OnIdle();  // no window: the event keeps waiting
  EXPECT_TRUE(log_.empty());

  StartApplication();  // a new manager, made with a main window
  manager_->Register(&all, IEvent());
  manager_->Submit(VConnectionEvent(false));
  // A lost message is made good by the idle step.
  plat::ui::Message m;
  while (plat::ui::peek_message(m, frame_->handle(), kEventManagerMessage, kEventManagerMessage)) {
  }
  manager_->OnIdle();
  plat::ui::pump_pending();
  EXPECT_EQ(log_, (std::vector<std::string>{"all:disconnected#0"}));
}

TEST_F(EventManagerTest, AMessageHandsOverExactlyTheEventsNumberedUpToItsNumber) {
  Recorder all(log_, "all");
  manager_->Register(&all, IEvent());
  struct Case {
    uint32_t first;
    uint32_t message;
    size_t handed;
  };
  // Three events numbered from `first`; the message's number decides how many go.
  const Case cases[] = {
      {0, 0, 1},
      {0, 2, 3},
      {5, 4, 0},
      {0xFFFFFFFEu, 0xFFFFFFFFu, 2},
      {0xFFFFFFFEu, 0u, 3},
      {0xFFFFFFFFu, 0xFFFFFFFEu, 0},
      {10, 9 + 0x80000000u, 3},
      {10, 10 + 0x80000000u, 0},
  };
  for (const Case& c : cases) {
    log_.clear();
    manager_->SetNextSequenceNumberForTest(c.first);
    for (int i = 0; i < 3; ++i) manager_->Submit(VConnectionEvent(true));
    EXPECT_TRUE(manager_->OnPostedEvent(c.message));
    EXPECT_EQ(log_.size(), c.handed) << c.first << " " << c.message;
    EXPECT_EQ(manager_->GetPostedCount(), 3 - c.handed);
    manager_->OnPostedEvent(c.first + 2);  // drains the rest
  }
}

TEST_F(EventManagerTest, OnlyTheUserInterfaceThreadHandsEventsOver) {
  Recorder all(log_, "all");
  manager_->Register(&all, IEvent());
  manager_->Submit(VConnectionEvent(true));
  bool answered = true;
  plat::sys::Thread worker("worker");
  ASSERT_TRUE(worker.start([&] {
    answered = manager_->OnPostedEvent(0);
    manager_->OnIdle();
  }));
  ASSERT_TRUE(worker.join(kWait));
  EXPECT_FALSE(answered);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(manager_->OnPostedEvent(0));
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(EventManagerTest, HandlersOfGeneralTypesRunFirstAndEachHandlerOncePerEvent) {
  Recorder general(log_, "general");
  Recorder smart(log_, "smart");
  Recorder dynamic(log_, "dynamic");
  Recorder both(log_, "both");
  manager_->Register(&dynamic, VDynamicObjectsEvent());
  manager_->Register(&smart, VSmartEvent());  // takes the dynamic node under its own
  manager_->Register(&general, IEvent());
  manager_->Register(&both, VDynamicObjectsEvent());
  manager_->Register(&both, VSmartEvent());           // covers its dynamic registration
  manager_->Register(&both, VDynamicObjectsEvent());  // covered: changes nothing

  manager_->Submit(VDynamicObjectsEvent());
  manager_->Submit(VConnectionEvent(true));
  manager_->OnPostedEvent(1);
  manager_->OnIdle();
  EXPECT_EQ(log_,
            (std::vector<std::string>{"general:connected#1", "general:dynamic#0", "smart:dynamic#0",
                                      "both:dynamic#0", "dynamic:dynamic#0"}));

  // Without its smart handlers the smart node goes and the dynamic node moves up.
  manager_->Unregister(&smart);
  manager_->Unregister(&both);
  log_.clear();
  manager_->Submit(VDynamicObjectsEvent());
  manager_->OnPostedEvent(2);
  manager_->OnIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"general:dynamic#2", "dynamic:dynamic#2"}));
}

TEST_F(EventManagerTest, ChangesDuringADispatchWaitUntilItEnds) {
  Recorder first(log_, "first");
  Recorder second(log_, "second");
  auto late = std::make_unique<Recorder>(log_, "late");
  manager_->Register(&first, IEvent());
  manager_->Register(&second, IEvent());
  first.on_event = [&](IEvent&) {
    if (first.GetManager() == nullptr) return;
    manager_->Unregister(&first);              // the running walk goes on
    manager_->Register(late.get(), IEvent());  // joins after the dispatch
    manager_->Unregister(&second);
    manager_->Register(&second, VConnectionEvent());
  };
  manager_->Submit(VConnectionEvent(true));
  manager_->OnPostedEvent(0);
  EXPECT_EQ(log_, (std::vector<std::string>{"first:connected#0"}));

  log_.clear();
  manager_->Submit(VConnectionEvent(false));
  manager_->OnPostedEvent(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"late:disconnected#1", "second:disconnected#1"}));

  // A handler destroyed goes from the tree; one that outlives its manager forgets it.
  late.reset();
  manager_.reset();
  EXPECT_EQ(second.GetManager(), nullptr);
}

TEST_F(EventManagerTest, EventsThatArriveWhileAHandlerRunsWaitForIt) {
  Recorder all(log_, "all");
  manager_->Register(&all, IEvent());
  all.on_event = [&](IEvent& event) {
    if (event.GetSequenceNumber() != 0) return;
    // A handler that lets messages through (a message box) meets the next message.
    manager_->Submit(VConnectionEvent(false));
    manager_->OnPostedEvent(1);
    log_.push_back("end of #0");
  };
  manager_->Submit(VConnectionEvent(true));
  manager_->OnPostedEvent(0);
  EXPECT_EQ(log_, (std::vector<std::string>{"all:connected#0", "end of #0", "all:disconnected#1"}));
}

TEST_F(EventManagerTest, FrameEventsWaitOneAtATimeAndStaticOnesAreNeverDropped) {
  Recorder all(log_, "all");
  manager_->Register(&all, IEvent());
  manager_->Submit(VDynamicObjectsEvent());
  manager_->Submit(VDynamicObjectsEvent());  // dropped: one is waiting
  manager_->Submit(VStaticObjectsEvent());
  manager_->Submit(VStaticObjectsEvent());
  EXPECT_EQ(manager_->GetPostedCount(), 3u);

  // Once the waiting one's handling started, the next is accepted.
  all.on_event = [&](IEvent& event) {
    if (KindOf(event) == "dynamic" && event.GetSequenceNumber() == 0) {
      manager_->Submit(VDynamicObjectsEvent());
    }
  };
  manager_->OnPostedEvent(2);
  manager_->OnIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"all:dynamic#0", "all:static#1", "all:static#2"}));
  EXPECT_EQ(manager_->GetPostedCount(), 1u);

  // Another manager has its own waiting event, and a manager destroyed with one waiting leaves
  // nothing behind for a later one.
  VEventManager other;
  EXPECT_TRUE(VDynamicObjectsEvent().CanSubmit(&other));
  EXPECT_FALSE(VDynamicObjectsEvent().CanSubmit(nullptr));
  manager_ = std::make_unique<VEventManager>();
  manager_->Submit(VDynamicObjectsEvent());
  EXPECT_EQ(manager_->GetPostedCount(), 1u);
}

TEST_F(EventManagerTest, RefusedEventsAreDeletedUnhandledAndRepostedOnesComeBackNumberedAnew) {
  Recorder all(log_, "all");
  manager_->Register(&all, IEvent());
  int deleted = 0;
  {
    ProbeEvent refused(&deleted, false, 0);
    manager_->Submit(refused);
    manager_->OnPostedEvent(0);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(deleted, 1);  // the queued copy; the caller keeps its own
  }
  deleted = 0;
  manager_->Submit(ProbeEvent(&deleted, true, 1));
  EXPECT_EQ(deleted, 1);  // the temporary
  manager_->OnPostedEvent(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"all:event#1"}));
  EXPECT_EQ(deleted, 1);
  manager_->OnPostedEvent(2);
  EXPECT_EQ(log_, (std::vector<std::string>{"all:event#1", "all:event#2"}));
  EXPECT_EQ(deleted, 2);
}

}  // namespace
