/*
 * Wraps an IPv4 socket so that one thread can close it while others are inside a call on it. Calls
 * borrow the descriptor through a counted Use object and give it back on return. Closing shuts the
 * connection down at once, but the descriptor is released when the last borrower leaves, so its
 * number cannot pass to another socket under a running call.
 */
#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/base/LiveCounters.h"

namespace plat::net {
namespace {

std::atomic<size_t> g_live_sockets{0};

[[maybe_unused]] const bool g_counter_registered = [] {
  register_live_counter("sockets", [] { return g_live_sockets.load(); });
  return true;
}();

}  // namespace

struct TcpSocket::State {
  std::mutex lock;
  int descriptor = -1;
  bool closing = false;  // shut down; the descriptor goes when the last user leaves
  uint32_t users = 0;
  std::atomic<int> last_error{0};

  // The descriptor for one call, or -1 when closed; every successful take is given back.
  int take() {
    std::lock_guard guard(lock);
    // Once closing is set no new user gets in, so the count can only fall towards the release.
    if (descriptor < 0 || closing) return -1;
    ++users;
    return descriptor;
  }
  void give_back() {
    std::lock_guard guard(lock);
    --users;
    if (closing && users == 0) release_locked();
  }
  // Call with the lock held and users at 0; the mutex is not recursive, so it must not be taken
  // again here. Resetting both fields lets open() be used again.
  bool release_locked() {
    const int result = ::close(descriptor);
    descriptor = -1;
    closing = false;
    --g_live_sockets;
    return result == 0;
  }

  // Holds the descriptor for the length of one call.
  class Use {
   public:
    explicit Use(State& state) : state_(state), descriptor_(state.take()) {}
    ~Use() {
      if (descriptor_ >= 0) state_.give_back();
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    int descriptor() const { return descriptor_; }

   private:
    State& state_;
    int descriptor_;
  };
};

TcpSocket::TcpSocket() : state_(std::make_unique<State>()) {}

// No other thread may still be inside a call here: the state it borrows from goes away with this
// object.
TcpSocket::~TcpSocket() { close(); }

bool TcpSocket::open(SocketKind kind) {
  std::lock_guard guard(state_->lock);
  // Also refuses while a closed socket still has users, since the descriptor stays set until the
  // last one leaves.
  if (state_->descriptor >= 0) return false;
  const int type = kind == SocketKind::kStream ? SOCK_STREAM : SOCK_DGRAM;
  const int descriptor = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (descriptor < 0) {
    state_->last_error = errno;
    return false;
  }
  state_->descriptor = descriptor;
  ++g_live_sockets;
  return true;
}

bool TcpSocket::is_open() const {
  std::lock_guard guard(state_->lock);
  return state_->descriptor >= 0 && !state_->closing;
}

bool TcpSocket::connect(uint32_t address, uint16_t port) {
  State::Use use(*state_);
  if (use.descriptor() < 0) return false;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  peer.sin_addr.s_addr = htonl(address);
  int result;
  do {
    result = ::connect(use.descriptor(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
  } while (result != 0 && errno == EINTR);
  if (result != 0) state_->last_error = errno;
  return result == 0;
}

int64_t TcpSocket::send(const void* bytes, size_t length) {
  State::Use use(*state_);
  if (use.descriptor() < 0) {
    state_->last_error = EBADF;
    return -1;
  }
  ssize_t sent;
  do {
    // MSG_NOSIGNAL turns a write to a broken connection into the error EPIPE; without it, SIGPIPE
    // would by default end the process. Fewer bytes than length may be sent, and the rest is up to
    // the caller.
    sent = ::send(use.descriptor(), bytes, length, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) state_->last_error = errno;
  return sent;
}

int64_t TcpSocket::receive(void* buffer, size_t size) {
  State::Use use(*state_);
  if (use.descriptor() < 0) {
    state_->last_error = EBADF;
    return -1;
  }
  ssize_t received;
  do {
    // A result of 0 is no error: on a stream it means the peer has finished sending, or close()
    // has shut the socket down.
    received = ::recv(use.descriptor(), buffer, size, 0);
  } while (received < 0 && errno == EINTR);
  if (received < 0) state_->last_error = errno;
  return received;
}

Readiness TcpSocket::wait_readable(uint32_t timeout_ms) const {
  State::Use use(*state_);
  if (use.descriptor() < 0) return Readiness::kFailed;
  pollfd entry{use.descriptor(), POLLIN, 0};
  // poll() takes a signed count and waits without end on a negative one: 0xFFFFFFFF becomes -1,
  // and 0x7FFFFFFF is the longest finite wait.
  const int result = ::poll(&entry, 1, static_cast<int>(timeout_ms > 0x7FFFFFFF ? -1 : timeout_ms));
  if (result < 0) {
    state_->last_error = errno;
    return Readiness::kFailed;
  }
  if (result == 0) return Readiness::kTimeout;
  if ((entry.revents & POLLNVAL) != 0) return Readiness::kFailed;
  // Also reached on a hang-up or a socket error, which the next receive() then reports.
  return Readiness::kReady;
}

bool TcpSocket::set_no_delay(bool on) {
  State::Use use(*state_);
  if (use.descriptor() < 0) return false;
  const int value = on ? 1 : 0;
  if (::setsockopt(use.descriptor(), IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) != 0) {
    state_->last_error = errno;
    return false;
  }
  return true;
}

bool TcpSocket::set_linger(bool on, uint16_t seconds) {
  State::Use use(*state_);
  if (use.descriptor() < 0) return false;
  linger value{on ? 1 : 0, seconds};
  if (::setsockopt(use.descriptor(), SOL_SOCKET, SO_LINGER, &value, sizeof value) != 0) {
    state_->last_error = errno;
    return false;
  }
  return true;
}

bool TcpSocket::close() {
  std::lock_guard guard(state_->lock);
  if (state_->descriptor < 0 || state_->closing) return false;
  // Wakes a receive blocked in another thread; a datagram or unconnected socket refuses the
  // shutdown, which changes nothing.
  ::shutdown(state_->descriptor, SHUT_RDWR);
  state_->closing = true;
  // With a receive blocked in another thread, users is 1: this call returns true, the receive
  // wakes, and its give_back() counts down to 0 and closes the descriptor. With no users it is
  // closed right here.
  if (state_->users == 0) return state_->release_locked();
  return true;
}

bool TcpSocket::listen(uint32_t address, uint16_t port, int32_t backlog) {
  State::Use use(*state_);
  if (use.descriptor() < 0) return false;
  const int reuse = 1;
  ::setsockopt(use.descriptor(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // Port 0 lets the system choose a free one, which local_port() then reports.
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(address);
  if (::bind(use.descriptor(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::listen(use.descriptor(), backlog) != 0) {
    state_->last_error = errno;
    return false;
  }
  return true;
}

uint16_t TcpSocket::local_port() const {
  State::Use use(*state_);
  if (use.descriptor() < 0) return 0;
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(use.descriptor(), reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  return ntohs(local.sin_port);
}

std::unique_ptr<TcpSocket> TcpSocket::accept(uint32_t timeout_ms) {
  if (wait_readable(timeout_ms) != Readiness::kReady) return nullptr;
  // The wait borrowed the descriptor for itself and gave it back, so it is borrowed anew; after a
  // close() in between, the answer is null.
  State::Use use(*state_);
  if (use.descriptor() < 0) return nullptr;
  int descriptor;
  do {
    descriptor = ::accept4(use.descriptor(), nullptr, nullptr, SOCK_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    state_->last_error = errno;
    return nullptr;
  }
  auto socket = std::make_unique<TcpSocket>();
  // No other thread can see the new socket yet, so its lock is not needed. The live count goes up
  // by hand because open() is bypassed; release_locked() takes it down again.
  socket->state_->descriptor = descriptor;
  ++g_live_sockets;
  return socket;
}

// A later success does not reset this; it keeps the last recorded failure.
int TcpSocket::last_error() const { return state_->last_error.load(); }

}  // namespace plat::net
