#pragma once
// An IPv4 socket: a TCP stream socket (or a datagram socket) owned by one object.
//
// Closing wakes every thread blocked on the socket: close() shuts the connection down in both
// directions before it lets the descriptor go, so a receive blocked in another thread returns
// at once (0, the end of the stream). The descriptor itself is given back only when no call is
// using it any more, so a receive or send that races with close() never acts on a descriptor
// number the process has since reused: it fails like any call on a closed socket.
//
// Sends never raise SIGPIPE: a send to a peer that has gone fails with an error instead.
//
// Any thread may call any operation; the object is not copied.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::net {

enum class SocketKind : uint8_t { kStream, kDatagram };

// Answers of wait_readable.
enum class Readiness : uint8_t { kReady, kTimeout, kFailed };

class TcpSocket {
 public:
  TcpSocket();
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // False when a socket is already open or the system refuses one.
  bool open(SocketKind kind = SocketKind::kStream);
  bool is_open() const;

  // Blocking connect to an IPv4 address (host byte order) and port. False on failure; the
  // socket stays open (the caller decides whether to close it).
  bool connect(uint32_t address, uint16_t port);

  // One send: the number of bytes sent, or -1 on an error (also when closed).
  int64_t send(const void* bytes, size_t length);
  // One receive: the number of bytes read, 0 at the peer's orderly close (or after close()),
  // -1 on an error.
  int64_t receive(void* buffer, size_t size);
  // Waits up to timeout_ms for data (or the end of the stream) to read.
  Readiness wait_readable(uint32_t timeout_ms) const;

  bool set_no_delay(bool on);
  // Linger on close: with on and 0 seconds the close resets the connection instead of ending
  // it in order.
  bool set_linger(bool on, uint16_t seconds);

  // Shuts the connection down and gives the socket up (see above). False when no socket was
  // open or the system's close failed.
  bool close();

  // --- the server side, for the loopback peers of tests ---
  // Binds to the address and port (0: one the system picks) and listens.
  bool listen(uint32_t address, uint16_t port = 0, int32_t backlog = 8);
  // The local port the socket is bound to, 0 when none.
  uint16_t local_port() const;
  // Waits up to timeout_ms for a connection on a listening socket; null on time-out, on failure
  // and once close() ran (which wakes a waiting accept).
  std::unique_ptr<TcpSocket> accept(uint32_t timeout_ms);

  // The errno of the latest failed call on this socket, 0 when none failed.
  int last_error() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace plat::net
