#pragma once
// A TCP peer on 127.0.0.1 for tests of the system's clients: it listens on a port the system
// picks, accepts one client at a time and talks to it in raw bytes. Every wait is bounded by a
// time-out, so a client that misbehaves fails the test instead of hanging it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace plat::net {
class TcpSocket;
}

namespace plat::testkit {

class LoopbackPeer {
 public:
  static constexpr uint32_t kWaitMs = 10000;

  LoopbackPeer();
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  // The port to connect to, 0 when listening failed.
  uint16_t port() const;

  // Waits for the next client; false on time-out. A client connected before is dropped.
  bool accept(uint32_t timeout_ms = kWaitMs);
  bool connected() const { return client_ != nullptr; }

  bool send(const std::vector<uint8_t>& bytes);
  // Exactly n bytes from the client; nothing on time-out or when the client closed first.
  std::optional<std::vector<uint8_t>> receive(size_t n, uint32_t timeout_ms = kWaitMs);
  // True when the client ended the connection within the time; bytes it sent meanwhile are
  // read and dropped.
  bool wait_closed(uint32_t timeout_ms = kWaitMs);
  // True when nothing arrives within the time (and the connection is still open).
  bool silent_for(uint32_t timeout_ms);

  // Ends the connection with the client (the listener stays).
  void close_client();
  // Ends the connection with a reset instead of an orderly close.
  void reset_client();
  // Stops listening: later connects are refused.
  void stop_listening();

 private:
  std::unique_ptr<net::TcpSocket> listener_;
  std::unique_ptr<net::TcpSocket> client_;
  uint16_t port_ = 0;
};

}  // namespace plat::testkit
