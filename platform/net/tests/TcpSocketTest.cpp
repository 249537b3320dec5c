/*
 * Exercises the address parser, the start and end calls of the socket library and TcpSocket itself
 * over the loopback interface. The socket tests share one fixture whose peer plays the server: a
 * test connects a client to it, then drives either end and checks what the other sees. Two tests
 * block a second thread in a call and close the socket under it, using an event and a join with a
 * time limit so that a failure shows as a failed check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Address.h"
#include "platform/net/SocketLibrary.h"
#include "platform/net/TcpSocket.h"
#include "platform/sys/Event.h"
#include "platform/sys/Thread.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/LoopbackPeer.h"

namespace plat::net {
namespace {

// Upper limit for waits, 10 seconds where it is passed as timeout_ms. A wait that succeeds ends as
// soon as its event comes, so the size costs time only when a test fails.
constexpr uint32_t kWait = 10000;

class TcpSocketTest : public testkit::Fixture {
 protected:
  void TearDown() override {
    peer_.close_client();
    Fixture::TearDown();
  }

  // A client connected to the peer, or null.
  std::unique_ptr<TcpSocket> connect_client() {
    // Connecting before the peer accepts works in one thread because the system completes the
    // handshake for a listening socket by itself; accept() then just picks the connection up.
    auto client = std::make_unique<TcpSocket>();
    if (!client->open() || !client->connect(kLoopbackAddress, peer_.port())) return nullptr;
    if (!peer_.accept()) return nullptr;
    return client;
  }

  testkit::LoopbackPeer peer_;
};

TEST(Address, ParseDottedTakesTheClassicForms) {
  struct Case {
    const char* text;
    std::optional<uint32_t> address;
  };
  // The last part fills all bytes that remain: in 127.1 the 1 covers three bytes, and 1.2.65536
  // fails because two bytes hold at most 65535. A leading 0 means octal, so 0177 is 127 while 08
  // is no number.
  const Case cases[] = {
      {"127.0.0.1", 0x7F000001u},
      {"10.1.2.3", 0x0A010203u},
      {"127.1", 0x7F000001u},
      {"0x7f.0.0.1", 0x7F000001u},
      {"0177.0.0.1", 0x7F000001u},
      {"2130706433", 0x7F000001u},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"256.0.0.1", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1..2.3", std::nullopt},
      {"", std::nullopt},
      {"1.2.3.", std::nullopt},
      {"08.0.0.1", std::nullopt},
      {"1.2.65536", std::nullopt},
      {"host", std::nullopt},
      {"0x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_dotted(c.text), c.address) << c.text;
}

TEST(Address, ResolveLooksUpNamesAndRefusesMalformedTextWithoutALookup) {
  EXPECT_EQ(resolve("localhost"), kLoopbackAddress);
  EXPECT_EQ(resolve("127.0.0.1"), kLoopbackAddress);
  // Not host names: refused before any lookup.
  for (const char* text : {"", "no such host", "host;rm -rf", "a/b", "\xC3\xA9t\xC3\xA9"}) {
    EXPECT_EQ(resolve(text), std::nullopt) << text;
  }
  // One character more than the 253 a DNS name may have.
  EXPECT_EQ(resolve(std::string(254, 'a')), std::nullopt);
  EXPECT_EQ(format_address(0x7F000001u), "127.0.0.1");
}

TEST(SocketLibrary, GrantsTheVersionAskedUpToTheNewest) {
  struct Case {
    SocketVersion requested;
    bool ok;
    SocketVersion granted;
  };
  const Case cases[] = {
      {{2, 0}, true, {2, 0}}, {{1, 1}, true, {1, 1}}, {{2, 2}, true, {2, 2}},
      {{3, 0}, true, {2, 2}}, {{2, 5}, true, {2, 2}}, {{0, 9}, false, {7, 7}},
  };
  for (const Case& c : cases) {
    // 7.7 is a marker no case is granted, so the refused 0.9 request also proves that the output
    // is left untouched.
    SocketVersion granted{7, 7};
    EXPECT_EQ(start_sockets(c.requested, &granted), c.ok);
    EXPECT_EQ(granted, c.granted);
    if (c.ok) {
      EXPECT_TRUE(end_sockets());
    }
  }
  // The loop ended each start that was granted, so one more end has nothing to match.
  EXPECT_FALSE(end_sockets());
}

TEST_F(TcpSocketTest, BytesTravelBothWaysAndAnOrderlyCloseReadsAsZero) {
  std::unique_ptr<TcpSocket> client = connect_client();
  ASSERT_TRUE(client);
  EXPECT_TRUE(client->set_no_delay(true));

  const char hello[] = "hello";
  EXPECT_EQ(client->send(hello, 5), 5);
  EXPECT_EQ(peer_.receive(5), std::vector<uint8_t>(hello, hello + 5));

  ASSERT_TRUE(peer_.send({1, 2, 3}));
  ASSERT_EQ(client->wait_readable(kWait), Readiness::kReady);
  uint8_t buffer[8] = {};
  EXPECT_EQ(client->receive(buffer, sizeof buffer), 3);
  EXPECT_EQ(buffer[2], 3);

  peer_.close_client();
  EXPECT_EQ(client->receive(buffer, sizeof buffer), 0);
  EXPECT_TRUE(client->close());
  EXPECT_FALSE(client->close());
  EXPECT_FALSE(client->is_open());
}

// The receive of another thread must end when the socket closes, or a worker blocked on a
// silent peer could never be joined.
TEST_F(TcpSocketTest, CloseWakesAReceiveBlockedInAnotherThread) {
  std::unique_ptr<TcpSocket> client = connect_client();
  ASSERT_TRUE(client);
  sys::Event ended(sys::Event::kManualReset, false);
  // 99 is no possible answer to a one-byte receive, so the check below cannot pass on a result
  // that was never written.
  int64_t result = 99;
  sys::Thread receiver("receiver");
  ASSERT_TRUE(receiver.start([&] {
    uint8_t byte;
    result = client->receive(&byte, 1);
    ended.set();
  }));
  EXPECT_TRUE(peer_.silent_for(0));
  EXPECT_TRUE(client->close());
  ASSERT_EQ(ended.wait(kWait), sys::WaitStatus::kSignalled);
  ASSERT_TRUE(receiver.join(kWait));
  // 0 if the receive was already blocked when close() ran, -1 if the thread got there only
  // afterwards. Both orders are allowed.
  EXPECT_LE(result, 0);
  // The peer sees the end of the connection too.
  EXPECT_TRUE(peer_.wait_closed());
  // A closed socket fails every call instead of touching a descriptor it gave up.
  uint8_t byte;
  EXPECT_EQ(client->receive(&byte, 1), -1);
  EXPECT_EQ(client->send(&byte, 1), -1);
  EXPECT_FALSE(client->set_no_delay(true));
}

TEST_F(TcpSocketTest, ConnectToAPortNobodyListensOnFails) {
  // The port is read first, while the peer still listens on it.
  const uint16_t port = peer_.port();
  peer_.stop_listening();
  TcpSocket client;
  ASSERT_TRUE(client.open());
  EXPECT_FALSE(client.connect(kLoopbackAddress, port));
  EXPECT_NE(client.last_error(), 0);
  EXPECT_TRUE(client.close());
}

TEST_F(TcpSocketTest, SendToAResetPeerFailsWithoutEndingTheProgram) {
  std::unique_ptr<TcpSocket> client = connect_client();
  ASSERT_TRUE(client);
  peer_.reset_client();
  std::vector<uint8_t> block(65536, 0xAB);
  int64_t sent = 0;
  // The first sends may still be taken by the local buffer; the reset shows within a few.
  for (int i = 0; i < 100 && sent >= 0; ++i) sent = client->send(block.data(), block.size());
  EXPECT_EQ(sent, -1);
}

TEST_F(TcpSocketTest, OpenTwiceFailsAndAcceptTimesOutOrEndsOnClose) {
  TcpSocket socket;
  ASSERT_TRUE(socket.open());
  EXPECT_FALSE(socket.open());
  EXPECT_TRUE(socket.close());
  EXPECT_TRUE(socket.open(SocketKind::kDatagram));
  EXPECT_TRUE(socket.close());

  TcpSocket listener;
  ASSERT_TRUE(listener.open());
  ASSERT_TRUE(listener.listen(kLoopbackAddress));
  EXPECT_NE(listener.local_port(), 0);
  EXPECT_EQ(listener.accept(0), nullptr);

  sys::Event ended(sys::Event::kManualReset, false);
  sys::Thread acceptor("acceptor");
  std::unique_ptr<TcpSocket> accepted;
  ASSERT_TRUE(acceptor.start([&] {
    accepted = listener.accept(kWait);
    ended.set();
  }));
  // The acceptor may not have entered accept() yet; the expected null is the same whether close()
  // comes before or during the wait.
  EXPECT_TRUE(listener.close());
  ASSERT_EQ(ended.wait(kWait), sys::WaitStatus::kSignalled);
  ASSERT_TRUE(acceptor.join(kWait));
  EXPECT_EQ(accepted, nullptr);
}

}  // namespace
}  // namespace plat::net
