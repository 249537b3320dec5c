// The socket framework: the simple socket, block reads that deliver a whole message or nothing,
// and the connector with its receiver thread, which ends in OnDisconnected after a stop and in
// OnConnectionLost otherwise.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/Event.h"
#include "platform/testkit/LoopbackPeer.h"
#include "realtime/VConnector.h"
#include "realtime/VReceiverTask.h"
#include "realtime/VSocketSimple.h"
#include "realtime/VSocketStream.h"
#include "realtime/tests/RealTimeTestSupport.h"

namespace {

using rttest::kWait;

// Reads 4-byte messages; the message 0xFFFFFFFF ends the connection from this side.
class WordReceiver : public VReceiverTask {
 public:
  WordReceiver(TIODataStreamBinary* connection, VCommunicator* communicator,
               std::vector<uint32_t>& words)
      : VReceiverTask(connection, communicator), words_(words) {}

 protected:
  int ProcessMessage() override {
    uint32_t word = 0;
    GetConnection()->GetInputStream().read(reinterpret_cast<char*>(&word), sizeof word);
    if (!GetConnection()->GetInputStream()) return 1;
    if (word == 0xFFFFFFFFu) {
      GetCommunicator()->SetConnectionFlag(GetConnection(), true);
      return 1;
    }
    words_.push_back(word);
    return 0;
  }

 private:
  std::vector<uint32_t>& words_;
};

class WordConnector : public VConnector {
 public:
  explicit WordConnector(int32_t port) : VConnector(port) {}
  void OnConnection(TIODataStreamBinary* connection) override {
    connection->GetSocket().SetNoDelay(true);
    (new WordReceiver(connection, this, words))->Start();
  }
  void OnDisconnected() override { ends.push_back("disconnected"); }
  void OnConnectionLost() override { ends.push_back("lost"); }
  void OnStopping() override { ends.push_back("stopping"); }

  std::vector<uint32_t> words;
  std::vector<std::string> ends;
};

class SocketFrameworkTest : public plat::testkit::Fixture {
 protected:
  void TearDown() override {
    peer_.close_client();
    rttest::WaitForThreadsToEnd(threads_);
    Fixture::TearDown();
  }

  // Waits until the connector's receiver has ended.
  bool WaitIdle(WordConnector& connector) { return connector.GetIdleEvent().Wait(kWait); }

  plat::testkit::LoopbackPeer peer_;
  size_t threads_ = rttest::LiveThreads();
};

TEST_F(SocketFrameworkTest, TheSimpleSocketRefusesWhatItCannotDo) {
  EXPECT_TRUE(InitialiseWinsock());
  VSocketSimple socket;
  EXPECT_FALSE(socket.Close(true));
  EXPECT_FALSE(socket.Create(2));
  EXPECT_FALSE(socket.SetNoDelay(true));
  ASSERT_TRUE(socket.Create(VSocketSimple::kStream));
  EXPECT_FALSE(socket.Create(VSocketSimple::kStream));
  // A name that is neither a host nor a dotted address: no connection, and no socket left.
  EXPECT_FALSE(socket.Connect("no such host", peer_.port()));
  EXPECT_FALSE(socket.IsOpen());
  ASSERT_TRUE(socket.Create(VSocketSimple::kStream));
  ASSERT_TRUE(socket.Connect("localhost", peer_.port()));
  ASSERT_TRUE(peer_.accept());
  EXPECT_TRUE(socket.SetNoDelay(true));
  EXPECT_EQ(socket.Send("abc", 3, 0), 3);
  EXPECT_EQ(peer_.receive(3), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_TRUE(socket.Close(false));
  EXPECT_EQ(socket.Send("abc", 3, 0), kSocketError);
}

TEST_F(SocketFrameworkTest, ABlockReadDeliversTheWholeMessageOrNothing) {
  auto socket = std::make_shared<VSocketSimple>();
  ASSERT_TRUE(socket->Create(VSocketSimple::kStream));
  ASSERT_TRUE(socket->Connect("127.0.0.1", peer_.port()));
  ASSERT_TRUE(peer_.accept());
  basic_VSocketInputStream input(socket);
  basic_VSocketOutputStream output(socket);

  // Writes collect until the flush, past the first 4096 bytes of the put area.
  std::string text(10000, 'x');
  text.back() = 'y';
  output << text;
  EXPECT_TRUE(peer_.silent_for(0));
  output.flush();
  EXPECT_TRUE(output.good());
  auto sent = peer_.receive(text.size());
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->back(), 'y');

  // A message sent in two pieces is read whole.
  ASSERT_TRUE(peer_.send({1, 2}));
  ASSERT_TRUE(peer_.send({3, 4, 5}));
  char message[5] = {};
  input.read(message, 5);
  EXPECT_EQ(input.gcount(), 5);
  EXPECT_EQ(message[4], 5);

  // A message cut by the peer's close delivers nothing.
  ASSERT_TRUE(peer_.send({9, 9, 9}));
  peer_.close_client();
  char cut[8] = {};
  input.read(cut, 8);
  EXPECT_EQ(input.gcount(), 0);
  EXPECT_TRUE(input.eof());
  EXPECT_TRUE(input.fail());
}

TEST_F(SocketFrameworkTest, APeerThatClosesEndsTheReceiverAsALostConnection) {
  WordConnector connector(peer_.port());
  EXPECT_FALSE(connector.IsConnected(false));
  connector.Stop();  // idle: nothing happens
  EXPECT_TRUE(connector.ends.empty());

  ASSERT_TRUE(connector.Connect("127.0.0.1"));
  ASSERT_TRUE(peer_.accept());
  ASSERT_TRUE(peer_.send({7, 0, 0, 0, 8, 0, 0}));  // one word and part of another
  peer_.close_client();
  ASSERT_TRUE(WaitIdle(connector));
  EXPECT_EQ(connector.words, (std::vector<uint32_t>{7}));
  EXPECT_EQ(connector.ends, (std::vector<std::string>{"lost"}));
  EXPECT_FALSE(connector.IsConnected(false));
}

TEST_F(SocketFrameworkTest, AStopEndsTheReceiverAsADisconnectionAndTheNextConnectWaitsForIt) {
  WordConnector connector(peer_.port());
  ASSERT_TRUE(connector.Connect("127.0.0.1"));
  ASSERT_TRUE(peer_.accept());
  ASSERT_TRUE(peer_.send({1, 0, 0, 0}));
  connector.Stop();
  EXPECT_FALSE(connector.IsConnected(true));  // waits for the receiver's end
  EXPECT_EQ(connector.ends, (std::vector<std::string>{"stopping", "disconnected"}));
  EXPECT_TRUE(peer_.wait_closed());

  // A connect while connected stops the running connection and waits for its receiver.
  ASSERT_TRUE(connector.Connect("127.0.0.1"));
  ASSERT_TRUE(peer_.accept());
  ASSERT_TRUE(connector.Connect("127.0.0.1"));
  EXPECT_EQ(connector.ends,
            (std::vector<std::string>{"stopping", "disconnected", "stopping", "disconnected"}));
  ASSERT_TRUE(peer_.accept());

  // A receiver that ends the connection itself marks the stop: a disconnection too.
  ASSERT_TRUE(peer_.send({0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(WaitIdle(connector));
  EXPECT_EQ(connector.ends.back(), "disconnected");
  EXPECT_FALSE(connector.IsConnected(true));
}

TEST_F(SocketFrameworkTest, AFailedConnectLeavesTheConnectorIdle) {
  WordConnector connector(peer_.port());
  EXPECT_FALSE(connector.Connect("no such host"));
  peer_.stop_listening();
  EXPECT_FALSE(connector.Connect("127.0.0.1"));
  EXPECT_FALSE(connector.IsConnected(true));
  EXPECT_TRUE(connector.GetIdleEvent().Wait(0));
  EXPECT_TRUE(connector.ends.empty());
}

}  // namespace
