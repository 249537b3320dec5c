// The CG-stream manager against a loopback server: connecting, the live tree built from each
// static description, frames applied at most five per event, pausing, and every way a
// connection ends with or without the message.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "platform/testkit/LoopbackPeer.h"
#include "prefstore/VPreferences.h"
#include "realtime/IRealTimeApplication.h"
#include "realtime/RealTimeClasses.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VEventManager.h"
#include "realtime/VRTManagerCGStream.h"
#include "realtime/VRTTreeBuilder.h"
#include "realtime/tests/CGStreamBytes.h"
#include "realtime/tests/RealTimeTestSupport.h"
#include "resources/strings/RealtimeStrings.h"
#include "subjectmodel/SubjectModelClasses.h"
#include "units/VUnitManager.h"

namespace cgstream_manager_test {

using namespace cgbytes;

namespace {

// An application that counts what the manager asks of it.
class CountingApplication : public IRealTimeApplication {
 public:
  VDataSource& GetRealTimeDataSource() override { return source; }
  void LockDataBarDrawing(bool locked) override { locks.push_back(locked); }
  VEventManager* GetEventManager() const override { return events; }
  void UpdateRealTimeDataBar() override { ++data_bar_updates; }
  void NotifyRealTimeFrame() override { ++frames; }
  void NotifyRealTimeFramesProcessed() override { ++batches; }

  VDataSource source;
  VEventManager* events = nullptr;
  std::vector<bool> locks;
  int data_bar_updates = 0;
  int frames = 0;
  int batches = 0;
};

Bytes Description(const std::string& subject) {
  return Packet({StreamInfo(1350000), SubjectInfo(1, subject)});
}

class RTManagerCGStreamTest : public rttest::RealTimeFixture {
 protected:
  void SetUp() override {
    RealTimeFixture::SetUp();
    VUnitManager::Instance();
    RegisterSubjectModelDataClasses();
    RegisterRealTimeDataClasses();
    app_.events = manager_.get();
    rt_ = std::make_unique<VRTManagerCGStream>(&app_);
    ASSERT_NE(rt_->GetClient(), nullptr);
    rt_->GetClient()->SetPort(peer_.port());
  }
  void TearDown() override {
    rt_.reset();
    peer_.close_client();
    app_.source.GetRoot()->DeleteContents();
    VDataClassRegistry::Release();
    VTypeRegistry::Release();
    VPreferences::DeleteInstance();
    VUnitManager::Release();
    RealTimeFixture::TearDown();
  }

  // Connects and plays the server up to the client's first request.
  void StartStreaming() {
    rt_->Connect("127.0.0.1");
    ASSERT_TRUE(peer_.accept());
    ASSERT_TRUE(peer_.send(Packet({ObjectEnums({1, 2, 5, 6, 9, 100})})));
    ASSERT_TRUE(peer_.receive(kFirstRequestSize));
    ASSERT_TRUE(WaitUntil([&] { return rt_->IsConnected(); }));
  }

  // Sends a packet and waits for the next request, by which time the client has queued it.
  void Answer(const Bytes& packet) {
    ASSERT_TRUE(peer_.send(packet));
    ASSERT_TRUE(peer_.receive(kRequestSize));
  }

  // Streams with the subject's description applied.
  void StartWithSubject(const std::string& subject) {
    StartStreaming();
    Answer(Description(subject));
    ASSERT_TRUE(WaitUntil([&] { return rt_->GetTreeBuilder() != nullptr; }));
  }

  bool HasSubject(const std::string& name) {
    VTreeNode* root = app_.source.GetRoot();
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
      if (root->GetChild(i)->GetDisplayName() == name) return true;
    }
    return false;
  }

  std::vector<uint32_t> QueuedFrameNumbers() {
    std::vector<uint32_t> numbers;
    while (rt_->GetClient()->HasDynamicObjects()) {
      numbers.push_back(rt_->GetClient()->PopDynamicObjects()->frame_info.frame_number);
    }
    return numbers;
  }

  plat::testkit::LoopbackPeer peer_;
  CountingApplication app_;
  std::unique_ptr<VRTManagerCGStream> rt_;
};

TEST_F(RTManagerCGStreamTest, ConnectsBuildsTheLiveTreeAndAppliesFrames) {
  EXPECT_FALSE(rt_->IsConnected());
  StartStreaming();
  EXPECT_TRUE(rt_->IsStreaming());
  EXPECT_FALSE(rt_->IsPaused());
  EXPECT_EQ(rt_->GetAddress(), "127.0.0.1");

  Answer(Description("Pat"));
  ASSERT_TRUE(WaitUntil([&] { return rt_->GetTreeBuilder() != nullptr; }));
  EXPECT_TRUE(HasSubject("Pat"));
  EXPECT_EQ(app_.data_bar_updates, 1);
  // The builder's own lock around the rebuild, then the bar's update under a lock.
  ASSERT_GE(app_.locks.size(), 2u);
  EXPECT_TRUE(app_.locks[app_.locks.size() - 2]);
  EXPECT_FALSE(app_.locks.back());

  Answer(Frame(1));
  ASSERT_TRUE(WaitUntil([&] { return app_.batches >= 1; }));
  EXPECT_EQ(app_.frames, 1);
  EXPECT_EQ(app_.batches, 1);
  // The manager goes away connected: the client stops without a message.
}

TEST_F(RTManagerCGStreamTest, TwelveQueuedFramesAreAppliedFiveAtATime) {
  StartWithSubject("Pat");
  for (uint32_t number = 1; number <= 12; ++number) Answer(Frame(number));
  ASSERT_TRUE(WaitUntil([&] { return app_.batches >= 1; }));
  EXPECT_EQ(app_.frames, 5);
  EXPECT_EQ(app_.batches, 1);
  EXPECT_EQ(QueuedFrameNumbers(), (std::vector<uint32_t>{6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(RTManagerCGStreamTest, ANewDescriptionDropsTheFramesQueuedBeforeIt) {
  StartWithSubject("Pat");
  Answer(Description("Sam"));
  for (uint32_t number = 1; number <= 3; ++number) Answer(Frame(number));
  ASSERT_TRUE(WaitUntil([&] { return app_.batches >= 1; }));
  EXPECT_TRUE(HasSubject("Sam"));
  EXPECT_FALSE(HasSubject("Pat"));
  EXPECT_EQ(app_.frames, 0);
  EXPECT_EQ(app_.data_bar_updates, 2);

  Answer(Frame(4));
  ASSERT_TRUE(WaitUntil([&] { return app_.batches >= 2; }));
  EXPECT_EQ(app_.frames, 1);
}

TEST_F(RTManagerCGStreamTest, FramesBeforeAnyDescriptionAreDropped) {
  StartStreaming();
  Answer(Frame(1));
  Answer(Frame(2));
  ASSERT_TRUE(WaitForEvents("dynamic"));
  EXPECT_EQ(app_.frames, 0);
  EXPECT_FALSE(rt_->GetClient()->HasDynamicObjects());

  Answer(Description("Pat"));
  ASSERT_TRUE(WaitUntil([&] { return rt_->GetTreeBuilder() != nullptr; }));
  Answer(Frame(3));
  ASSERT_TRUE(WaitUntil([&] { return app_.frames >= 1; }));
  EXPECT_TRUE(HasSubject("Pat"));
}

TEST_F(RTManagerCGStreamTest, PausingThrowsFramesAwayAndResumingShowsNewOnes) {
  StartWithSubject("Pat");
  rt_->PauseStream();
  EXPECT_TRUE(rt_->IsConnected());
  EXPECT_FALSE(rt_->IsStreaming());
  EXPECT_TRUE(rt_->IsPaused());
  EXPECT_TRUE(rt_->GetClient()->IsPaused());
  Answer(Frame(1));

  rt_->ResumeStream();
  EXPECT_TRUE(rt_->IsStreaming());
  EXPECT_FALSE(rt_->GetClient()->IsPaused());
  Answer(Frame(2));
  ASSERT_TRUE(WaitUntil([&] { return app_.batches >= 1; }));
  EXPECT_EQ(app_.frames, 1);
}

// The server describes its subjects anew while the stream is paused (the next patient's model):
// the description is taken up, so the frames after resuming go into the objects they name.
TEST_F(RTManagerCGStreamTest, ADescriptionSentWhilePausedIsTakenUp) {
  StartWithSubject("Pat");
  rt_->PauseStream();
  Answer(Description("Sam"));
  rt_->ResumeStream();
  ASSERT_TRUE(WaitUntil([&] { return HasSubject("Sam"); }));
  EXPECT_FALSE(HasSubject("Pat"));
  Answer(Frame(1));
  ASSERT_TRUE(WaitUntil([&] { return app_.frames >= 1; }));
  EXPECT_TRUE(HasSubject("Sam"));
}

TEST_F(RTManagerCGStreamTest, DisconnectingShowsNoMessage) {
  StartStreaming();
  rt_->Disconnect();
  ASSERT_TRUE(WaitForEvents("disconnected"));
  EXPECT_FALSE(rt_->IsConnected());
  EXPECT_FALSE(rt_->IsStreaming());
  EXPECT_FALSE(rt_->IsConnectionRequested());

  // Also when nothing was connected: the request is used up by its own event.
  rt_->Disconnect();
  ASSERT_TRUE(WaitForEvents("disconnected", 2));
  EXPECT_FALSE(rt_->IsConnected());
}

// Connect asked for again before the first connection is up (a person choosing Connect twice,
// or once more while the server is slow to answer): the first attempt ends at the person's
// request, so no "connection lost" is said, and the second one streams.
TEST_F(RTManagerCGStreamTest, ConnectingAgainEndsTheFirstAttemptWithoutTheMessage) {
  rt_->Connect("127.0.0.1");
  rt_->Connect("127.0.0.1");
  // The first attempt may still wait in the listener's queue, closed: the live one answers.
  bool served = false;
  for (int attempt = 0; attempt < 2 && !served; ++attempt) {
    served = peer_.accept() && peer_.send(Packet({ObjectEnums({1, 2, 5, 6, 9})})) &&
             peer_.receive(kFirstRequestSize).has_value();
  }
  ASSERT_TRUE(served);
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnected") >= 1 && rt_->IsConnected(); }));
  EXPECT_TRUE(rt_->IsStreaming());
  EXPECT_TRUE(prompts().verify());
}

TEST_F(RTManagerCGStreamTest, EveryUnaskedEndShowsTheMessageOnce) {
  struct Case {
    const char* name;
    void (*end)(plat::testkit::LoopbackPeer& peer);
  };
  const Case cases[] = {
      {"server closes", [](plat::testkit::LoopbackPeer& peer) { peer.close_client(); }},
      {"server resets", [](plat::testkit::LoopbackPeer& peer) { peer.reset_client(); }},
      {"bad magic",
       [](plat::testkit::LoopbackPeer& peer) {
         Bytes packet = Frame(1);
         packet[0] = 0xFF;
         EXPECT_TRUE(peer.send(packet));
       }},
      {"item past its packet",
       [](plat::testkit::LoopbackPeer& peer) {
         Bytes packet = Frame(1);
         packet[8 + 4] = 0xFF;  // the first item's length
         EXPECT_TRUE(peer.send(packet));
       }},
  };
  size_t ends = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts().expect_message_box(resources::ids::kRealTimeConnectionLost);
    StartStreaming();
    c.end(peer_);
    ++ends;
    ASSERT_TRUE(WaitForEvents("disconnected", ends));
    EXPECT_FALSE(rt_->IsConnected());
    EXPECT_FALSE(rt_->IsStreaming());
    EXPECT_TRUE(prompts().verify());
  }
}

// A connection that cannot be made says so, and where it was tried: not that one was lost.
TEST_F(RTManagerCGStreamTest, ConnectingWhereNothingListensSaysWhereItCouldNotConnect) {
  plat::testkit::LoopbackPeer nobody;
  rt_->GetClient()->SetPort(nobody.port());
  nobody.stop_listening();
  prompts()
      .expect_message_box(resources::ids::kRealTimeCannotConnect)
      .with_text("Could not connect to the real-time engine at 127.0.0.1, port " +
                 std::to_string(nobody.port()) + "!");
  rt_->Connect("127.0.0.1");
  ASSERT_TRUE(WaitForEvents("disconnected"));
  EXPECT_FALSE(rt_->IsConnected());
  EXPECT_FALSE(rt_->IsStreaming());
}

TEST_F(RTManagerCGStreamTest, WithoutAnEventManagerEveryOperationDoesNothing) {
  CountingApplication bare;
  VRTManagerCGStream idle(&bare);
  EXPECT_EQ(idle.GetClient(), nullptr);
  idle.Connect("127.0.0.1");
  idle.PauseStream();
  idle.ResumeStream();
  idle.Disconnect();
  EXPECT_FALSE(idle.IsConnected());
  EXPECT_FALSE(peer_.accept(0));
  VRTManagerCGStream none(nullptr);
  EXPECT_EQ(none.GetClient(), nullptr);
}

}  // namespace

}  // namespace cgstream_manager_test
