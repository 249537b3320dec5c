/*
 * Maps the platform socket's results onto int-based calls with kSocketError for failure. The
 * platform object exists from construction on, so the methods use it without a null check, but it
 * is opened only by Create, which must come before Connect. A failed Connect leaves it closed, and
 * Create can then open it again.
 */
#include "realtime/VSocketSimple.h"

#include <limits>

#include "platform/net/Address.h"
#include "platform/net/SocketLibrary.h"
#include "platform/net/TcpSocket.h"

namespace {

// One call moves at most what an int can count.
size_t ClampLength(size_t length) {
  // A longer request is cut, not refused: for 3000000000 bytes at most 2147483647 move, so callers
  // must go by the returned count and loop. It also keeps that count within int.
  return std::min(length, static_cast<size_t>(std::numeric_limits<int>::max()));
}

}  // namespace

bool InitialiseWinsock() {
  plat::net::SocketVersion granted;
  if (!plat::net::start_sockets({2, 0}, &granted)) return false;
  if (granted == plat::net::SocketVersion{2, 0}) return true;
  plat::net::end_sockets();
  return false;
}

VSocketSimple::VSocketSimple() : socket_(std::make_unique<plat::net::TcpSocket>()) {}

VSocketSimple::~VSocketSimple() { socket_->close(); }

bool VSocketSimple::Create(int32_t kind) {
  if (socket_->is_open()) return false;
  if (kind != kStream && kind != kDatagram) return false;
  if (!socket_->open(kind == kStream ? plat::net::SocketKind::kStream
                                     : plat::net::SocketKind::kDatagram)) {
    return false;
  }
  kind_ = kind;
  return true;
}

bool VSocketSimple::Connect(const std::string& host, int32_t port) {
  const std::optional<uint32_t> address = plat::net::resolve(host);
  // The port's range is tested before the cast to 16 bits, which would otherwise turn 65616 into
  // 80. An unresolved host stops the chain before the address is read.
  const bool ok = address && *address != 0xFFFFFFFFu && port > 0 && port <= 0xFFFF &&
                  socket_->connect(*address, static_cast<uint16_t>(port));
  if (!ok) socket_->close();
  return ok;
}

bool VSocketSimple::Close(bool graceful) {
  if (!socket_->is_open()) return false;
  // The zero linger must be set before close, since close is what acts on it.
  if (!graceful) socket_->set_linger(true, 0);
  return socket_->close();
}

bool VSocketSimple::IsOpen() const { return socket_->is_open(); }

int VSocketSimple::Send(const void* bytes, size_t length, int) {
  const int64_t sent = socket_->send(bytes, ClampLength(length));
  return sent < 0 ? kSocketError : static_cast<int>(sent);
}

int VSocketSimple::Receive(void* buffer, size_t size, int) {
  const int64_t received = socket_->receive(buffer, ClampLength(size));
  return received < 0 ? kSocketError : static_cast<int>(received);
}

int VSocketSimple::IsReadable() {
  switch (socket_->wait_readable(0)) {
    case plat::net::Readiness::kReady:
      return 1;
    case plat::net::Readiness::kTimeout:
      return 0;
    case plat::net::Readiness::kFailed:
      break;
  }
  return kSocketError;
}

bool VSocketSimple::SetNoDelay(bool on) { return socket_->set_no_delay(on); }
