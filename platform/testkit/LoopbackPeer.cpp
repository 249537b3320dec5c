/*
 * Plays the server's side of a TCP connection: the constructor starts the listener, accept stores
 * the connection in client_, and the transfers use it until it is dropped. Without a client they
 * return failure at once. receive and wait_closed turn their time-out into one deadline, so a
 * client that trickles bytes cannot stretch the wait.
 */
#include "platform/testkit/LoopbackPeer.h"

#include <chrono>

#include "platform/net/Address.h"
#include "platform/net/TcpSocket.h"

namespace plat::testkit {
namespace {

using SteadyClock = std::chrono::steady_clock;

uint32_t remaining_ms(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  // Stops at 0 because a negative rest would wrap: 5 ms late would become a wait of 4294967291 ms.
  return left.count() > 0 ? static_cast<uint32_t>(left.count()) : 0;
}

}  // namespace

LoopbackPeer::LoopbackPeer() : listener_(std::make_unique<net::TcpSocket>()) {
  if (listener_->open() && listener_->listen(net::kLoopbackAddress, 0)) {
    port_ = listener_->local_port();
  }
}

LoopbackPeer::~LoopbackPeer() {
  close_client();
  stop_listening();
}

uint16_t LoopbackPeer::port() const { return port_; }

bool LoopbackPeer::accept(uint32_t timeout_ms) {
  close_client();
  client_ = listener_->accept(timeout_ms);
  return client_ != nullptr;
}

bool LoopbackPeer::send(const std::vector<uint8_t>& bytes) {
  if (!client_) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // One call may take only part: if 4 of 10 bytes go, the next offers the remaining 6.
    const int64_t sent = client_->send(bytes.data() + done, bytes.size() - done);
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

std::optional<std::vector<uint8_t>> LoopbackPeer::receive(size_t n, uint32_t timeout_ms) {
  if (!client_) return std::nullopt;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  std::vector<uint8_t> bytes(n);
  size_t done = 0;
  while (done < n) {
    if (client_->wait_readable(remaining_ms(deadline)) != net::Readiness::kReady) {
      // Bytes read so far are dropped, so a later receive does not see them.
      return std::nullopt;
    }
    const int64_t got = client_->receive(bytes.data() + done, n - done);
    if (got <= 0) return std::nullopt;
    done += static_cast<size_t>(got);
  }
  return bytes;
}

bool LoopbackPeer::wait_closed(uint32_t timeout_ms) {
  if (!client_) return false;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  uint8_t scratch[4096];
  while (true) {
    if (client_->wait_readable(remaining_ms(deadline)) != net::Readiness::kReady) return false;
    const int64_t got = client_->receive(scratch, sizeof scratch);
    if (got <= 0) return true;
  }
}

bool LoopbackPeer::silent_for(uint32_t timeout_ms) {
  // A connection the client has closed also turns readable, so it does not count as silent.
  return client_ && client_->wait_readable(timeout_ms) == net::Readiness::kTimeout;
}

void LoopbackPeer::close_client() {
  if (client_) client_->close();
  client_.reset();
}

void LoopbackPeer::reset_client() {
  // Lingering for zero seconds makes the close drop unsent data and send a reset, so it must be
  // set first.
  if (client_) client_->set_linger(true, 0);
  close_client();
}

void LoopbackPeer::stop_listening() {
  if (listener_) listener_->close();
}

}  // namespace plat::testkit
