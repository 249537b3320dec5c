// The CG-stream client against a loopback server that speaks the stream byte by byte: the offer
// and the first request, one frame per request, the queues, pausing, and every way a connection
// ends (the server closing, malformed packets, refusal, Stop and a new start).

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/testkit/LoopbackPeer.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VEventManager.h"
#include "realtime/tests/CGStreamBytes.h"
#include "realtime/tests/RealTimeTestSupport.h"

namespace cgstream_client_test {

using namespace cgbytes;

namespace {

using EStatus = VCGStreamClient::EStatus;

class CGStreamClientTest : public rttest::RealTimeFixture {
 protected:
  void SetUp() override {
    RealTimeFixture::SetUp();
    client_ = std::make_unique<VCGStreamClient>(*manager_, 50,
                                                QuelmCGStream::VObjectEnums{1, 2, 5, 6, 9});
    client_->SetPort(peer_.port());
  }
  void TearDown() override {
    client_.reset();
    peer_.close_client();
    RealTimeFixture::TearDown();
  }

  // Starts the client and plays the server up to the client's first request.
  void StartStreaming() {
    client_->SetHostAndStart("127.0.0.1");
    ASSERT_TRUE(peer_.accept());
    ASSERT_TRUE(peer_.send(Packet({ObjectEnums({1, 2, 5, 6, 9, 100})})));
    ASSERT_TRUE(peer_.receive(kFirstRequestSize));
  }

  // Sends a packet and waits for the next request, by which time the client has queued it.
  void Answer(const Bytes& packet) {
    ASSERT_TRUE(peer_.send(packet));
    ASSERT_TRUE(peer_.receive(kRequestSize));
  }

  std::vector<uint32_t> QueuedFrameNumbers() {
    std::vector<uint32_t> numbers;
    while (client_->HasDynamicObjects()) {
      numbers.push_back(client_->PopDynamicObjects()->frame_info.frame_number);
    }
    return numbers;
  }

  plat::testkit::LoopbackPeer peer_;
  std::unique_ptr<VCGStreamClient> client_;
};

TEST_F(CGStreamClientTest, AgreesTheKindsThenReceivesOneFramePerRequest) {
  client_->SetHostAndStart("127.0.0.1");
  ASSERT_TRUE(peer_.accept());
  ASSERT_TRUE(
      peer_.send(Packet({FrameInfo(0), ObjectEnums({1, 2, 5, 6, 9, 100}), ObjectEnums({3})})));
  // The first request carries the kinds wanted; every later one only asks for a frame.
  const Bytes first = {0x01, 0x00, 0x2B, 0x1A, 41,   0, 0, 0, 0xA1, 0x86, 0x01, 0x00, 24,
                       0,    0,    0,    5,    0,    0, 0, 1, 0,    0,    0,    2,    0,
                       0,    0,    5,    0,    0,    0, 6, 0, 0,    0,    9,    0,    0,
                       0,    0xA2, 0x86, 0x01, 0x00, 1, 0, 0, 0,    0};
  EXPECT_EQ(peer_.receive(kFirstRequestSize), first);

  // A packet with a static description and a frame queues both, the description's event first.
  ASSERT_TRUE(peer_.send(Packet({StreamInfo(1350000), SubjectInfo(1, "Walker"), FrameInfo(1),
                                 LabeledRecons(7, 12.5), GlobalSegments(3.0)})));
  const Bytes later = {0x01, 0x00, 0x2B, 0x1A, 9, 0, 0, 0, 0xA2, 0x86, 0x01, 0x00, 1, 0, 0, 0, 0};
  EXPECT_EQ(peer_.receive(kRequestSize), later);
  ASSERT_TRUE(WaitForEvents("dynamic"));
  EXPECT_EQ(events_.log, (std::vector<std::string>{"connected", "static", "dynamic"}));
  EXPECT_TRUE(client_->IsConnected());

  ASSERT_TRUE(client_->HasStaticObjects());
  std::shared_ptr<VCGStaticObjects> description = client_->PopStaticObjects();
  EXPECT_EQ(description->stream_info.period, 1350000);
  ASSERT_EQ(description->subjects.size(), 1u);
  EXPECT_EQ(description->subjects[0].name, "Walker");
  std::shared_ptr<VCGDynamicObjects> frame = client_->GetLatestDynamicObjects();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->frame_info.frame_number, 1u);
  EXPECT_EQ(frame->labeled_recons.recons.at(0).position[1], 25.0);
  EXPECT_EQ(frame->global_segments.at(0).segments.at(0).origin[0], 3.0);
  frame.reset();

  // A description without subjects is a description all the same.
  Answer(Packet({StreamInfo(2700000)}));
  Answer(Frame(2));
  ASSERT_TRUE(WaitForEvents("dynamic", 2));
  ASSERT_TRUE(client_->HasStaticObjects());
  EXPECT_TRUE(client_->PopStaticObjects()->subjects.empty());
  EXPECT_EQ(QueuedFrameNumbers(), (std::vector<uint32_t>{1, 2}));

  client_->Stop();
  EXPECT_EQ(client_->GetStatus(), EStatus::kStopped);
  EXPECT_EQ(client_->GetOfferedObjectEnums().types, (std::set<uint32_t>{1, 2, 5, 6, 9, 100}));
  ASSERT_TRUE(WaitForEvents("disconnected"));
  EXPECT_EQ(Count("disconnected"), 1u);
  EXPECT_FALSE(client_->IsConnected());
}

TEST_F(CGStreamClientTest, AServerThatClosesAtOnceGivesOneEventEachWay) {
  client_->SetHostAndStart("127.0.0.1");
  ASSERT_TRUE(peer_.accept());
  peer_.close_client();
  ASSERT_TRUE(WaitForEvents("disconnected"));
  EXPECT_EQ(events_.log, (std::vector<std::string>{"connected", "disconnected"}));
  EXPECT_EQ(client_->GetStatus(), EStatus::kConnectionLost);
  EXPECT_FALSE(client_->IsConnected());
}

TEST_F(CGStreamClientTest, MalformedPacketsEndTheConnectionWithTheirReasonAndQueueNothing) {
  Bytes bad_magic = Frame(1);
  bad_magic[0] = 0x02;
  Bytes past_the_packet = Frame(1);
  past_the_packet[12] = 0xF0;  // the first item's length runs past the packet
  Bytes cut_recons = Packet({FrameInfo(1), Item(6, {200, 0, 0, 0, 1, 2, 3})});
  Bytes header_only;
  U32(header_only, 0x1A2B0001u);
  U32(header_only, 0x7FFFFFF0u);  // never followed by its payload: refused before any wait
  struct Case {
    const char* what;
    Bytes offer;
    Bytes frame;
    EStatus status;
  };
  const Case cases[] = {
      {"an offer without kinds", Packet({FrameInfo(0)}), {}, EStatus::kNoOffer},
      {"an offer with a wrong magic", bad_magic, {}, EStatus::kBadMagic},
      {"a frame with a wrong magic", {}, bad_magic, EStatus::kBadMagic},
      {"an item past its packet", {}, past_the_packet, EStatus::kMalformedPacket},
      {"a list longer than its item", {}, cut_recons, EStatus::kMalformedPacket},
      {"a length beyond the limit", {}, header_only, EStatus::kPacketTooLarge},
  };
  size_t ends = 0;
  for (const Case& c : cases) {
    client_->SetHostAndStart("127.0.0.1");
    ASSERT_TRUE(peer_.accept()) << c.what;
    ASSERT_TRUE(peer_.send(c.offer.empty() ? Packet({ObjectEnums({1, 5})}) : c.offer));
    if (c.offer.empty()) {
      ASSERT_TRUE(peer_.receive(kFirstRequestSize)) << c.what;
      ASSERT_TRUE(peer_.send(c.frame));
    }
    // The client closes the connection without another request.
    EXPECT_TRUE(peer_.wait_closed()) << c.what;
    ASSERT_TRUE(WaitForEvents("disconnected", ++ends)) << c.what;
    EXPECT_EQ(client_->GetStatus(), c.status) << c.what;
    EXPECT_FALSE(client_->HasDynamicObjects()) << c.what;
    EXPECT_FALSE(client_->HasStaticObjects()) << c.what;
  }
}

TEST_F(CGStreamClientTest, TheFrameQueueKeepsTheNewestFramesAndTheNewestDescription) {
  StartStreaming();
  for (uint32_t number = 1; number <= 51; ++number) Answer(Frame(number));
  Answer(Packet({StreamInfo(1), SubjectInfo(1, "Old")}));
  Answer(Packet({StreamInfo(2), SubjectInfo(1, "New")}));
  ASSERT_TRUE(WaitForEvents("static", 2));
  std::vector<uint32_t> numbers = QueuedFrameNumbers();
  ASSERT_EQ(numbers.size(), 50u);
  EXPECT_EQ(numbers.front(), 2u);
  EXPECT_EQ(numbers.back(), 51u);
  ASSERT_TRUE(client_->HasStaticObjects());
  EXPECT_EQ(client_->PopStaticObjects()->subjects.at(0).name, "New");
  EXPECT_FALSE(client_->HasStaticObjects());
  EXPECT_EQ(client_->PopStaticObjects(), nullptr);
  EXPECT_EQ(client_->PopDynamicObjects(), nullptr);
}

TEST_F(CGStreamClientTest, PausingKeepsRequestingButDropsFramesAndResumingStartsAfresh) {
  StartStreaming();
  Answer(Frame(1));
  client_->SetPaused(true);
  EXPECT_TRUE(client_->IsPaused());
  Answer(Frame(2));  // still requested while paused
  Answer(Packet({StreamInfo(5)}));
  EXPECT_EQ(QueuedFrameNumbers(), (std::vector<uint32_t>{1}));
  Answer(Frame(3));

  // The frames of the pause are gone; the description sent in it stays for the frames to come.
  client_->SetPaused(false);
  Answer(Frame(4));
  EXPECT_EQ(QueuedFrameNumbers(), (std::vector<uint32_t>{4}));
  ASSERT_TRUE(client_->HasStaticObjects());
  EXPECT_EQ(client_->PopStaticObjects()->stream_info.period, 5);

  // A connection lost while paused: the next one streams without a resume.
  client_->SetPaused(true);
  peer_.close_client();
  ASSERT_TRUE(WaitForEvents("disconnected"));
  EXPECT_TRUE(client_->IsPaused());
  StartStreaming();
  EXPECT_FALSE(client_->IsPaused());
  Answer(Frame(9));
  EXPECT_EQ(QueuedFrameNumbers(), (std::vector<uint32_t>{9}));
}

TEST_F(CGStreamClientTest, StopAndRestartEachEndTheRunningConnectionFirst) {
  // Stop on a client that never connected still says it is disconnected.
  client_->Stop();
  ASSERT_TRUE(WaitForEvents("disconnected"));
  EXPECT_EQ(events_.log, (std::vector<std::string>{"disconnected"}));

  // A new start while connected: the old connection's end comes before the new connection.
  StartStreaming();
  client_->SetHostAndStart("127.0.0.1");
  ASSERT_TRUE(peer_.accept());
  ASSERT_TRUE(WaitForEvents("connected", 2));
  EXPECT_EQ(events_.log,
            (std::vector<std::string>{"disconnected", "connected", "disconnected", "connected"}));

  // A silent server does not keep Stop waiting.
  ASSERT_TRUE(peer_.send(Packet({ObjectEnums({5})})));
  ASSERT_TRUE(peer_.receive(kFirstRequestSize));
  Answer(Frame(1));
  client_->Stop();
  EXPECT_FALSE(client_->HasDynamicObjects());
  EXPECT_FALSE(client_->IsConnected());
  ASSERT_TRUE(WaitForEvents("disconnected", 3));
}

// A server that sends packets unasked and reads none of the requests: the client reads on, all
// of them, and its requests never keep it from reading. Sending one request per packet, as many
// packets as these would have filled every buffer between the two with requests; the client
// would have stopped reading with the server stopped sending.
TEST_F(CGStreamClientTest, AServerSendingUnaskedNeverStopsTheClientReading) {
  StartStreaming();
  constexpr size_t kUnasked = 600000;
  const Bytes unasked = Packet({Item(100, {})});
  Bytes burst;
  burst.reserve(unasked.size() * kUnasked + 32);
  for (size_t i = 0; i < kUnasked; ++i) Append(burst, unasked);
  Append(burst, Frame(7));
  std::atomic<bool> sent{false};
  std::thread server([&] { sent = peer_.send(burst); });

  // The client posts nothing until the frame after the burst: on a slow machine (a sanitised
  // build beside other work) reading the burst outlasts one wait, so a jammed client is told
  // from a slow one after a minute.
  bool read_all = false;
  for (int wait = 0; wait < 6 && !read_all; ++wait) read_all = WaitForEvents("dynamic");
  if (!read_all) client_->Stop();  // a jammed client: its end lets the server's send return
  server.join();
  ASSERT_TRUE(read_all) << "the client stopped reading";
  EXPECT_TRUE(sent);
  std::shared_ptr<VCGDynamicObjects> frame = client_->GetLatestDynamicObjects();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->frame_info.frame_number, 7u);
  EXPECT_TRUE(client_->IsConnected());
  EXPECT_EQ(client_->GetStatus(), EStatus::kStreaming);
}

TEST_F(CGStreamClientTest, AHostThatCannotBeReachedEndsWithOneDisconnection) {
  size_t ends = 0;
  for (const char* host : {"no such host", ""}) {
    client_->SetHostAndStart(host);
    ASSERT_TRUE(WaitForEvents("disconnected", ++ends)) << host;
    EXPECT_EQ(client_->GetStatus(), EStatus::kConnectFailed) << host;
  }
  peer_.stop_listening();
  client_->SetHostAndStart("127.0.0.1");
  ASSERT_TRUE(WaitForEvents("disconnected", 3));
  EXPECT_EQ(client_->GetStatus(), EStatus::kConnectFailed);
  EXPECT_EQ(Count("connected"), 0u);
}

}  // namespace

namespace {

// Frames are reused, not reallocated, once the user-interface thread lets them go; and a frame
// still held when its pool goes stays valid.
TEST(VObjectPool, ObjectsComeBackForReuseAndMayOutliveThePool) {
  auto pool = std::make_unique<VObjectPool<VCGDynamicObjects>>();
  std::shared_ptr<VCGDynamicObjects> first = pool->Acquire();
  first->frame_info.frame_number = 7;
  VCGDynamicObjects* address = first.get();
  first.reset();
  EXPECT_EQ(pool->GetFreeCount(), 1u);
  std::shared_ptr<VCGDynamicObjects> again = pool->Acquire();
  EXPECT_EQ(again.get(), address);
  EXPECT_EQ(again->frame_info.frame_number, 7u);  // as it was used: the taker resets it
  std::shared_ptr<VCGDynamicObjects> second = pool->Acquire();
  EXPECT_NE(second.get(), address);
  pool.reset();
  again->frame_info.frame_number = 8;
  again.reset();
  second.reset();
}

}  // namespace

}  // namespace cgstream_client_test
