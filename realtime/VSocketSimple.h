#pragma once
// One IPv4 socket of the live-data clients: create, connect, send, receive, close. A thin owner
// over the platform's socket; the CG-stream client uses it directly, and a connection's two
// stream buffers share one through a shared pointer (the socket closes with the last of them).
//
// Threads: one thread receives and one sends (they may be the same); Close may come from any
// thread and wakes a receive or send blocked in another.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat::net {
class TcpSocket;
}

// The value Send and Receive answer on a socket error.
constexpr int kSocketError = -1;

// Starts the socket library asking for version 2.0; true only when exactly 2.0 was granted (any
// other grant is given back). The program goes on whatever it answers.
bool InitialiseWinsock();

class VSocketSimple {
 public:
  enum EKind : int32_t { kDatagram = 0, kStream = 1 };

  VSocketSimple();
  virtual ~VSocketSimple();
  VSocketSimple(const VSocketSimple&) = delete;
  VSocketSimple& operator=(const VSocketSimple&) = delete;

  // False when a socket is open already, the kind is neither 0 nor 1, or the system refuses.
  bool Create(int32_t kind);
  // Resolves the host (a name, else a dotted address) and connects. On any failure an open
  // socket is closed, so the caller creates a new one before trying again.
  bool Connect(const std::string& host, int32_t port);
  // False when no socket is open. Not graceful: the connection is reset instead of ended in
  // order.
  bool Close(bool graceful);
  bool IsOpen() const;

  // One send or receive: the bytes sent or read, 0 at the peer's orderly close (receive), or
  // kSocketError. Flags are accepted for the callers' sake; none changes the call.
  int Send(const void* bytes, size_t length, int flags);
  int Receive(void* buffer, size_t size, int flags);
  // Tests for data to read without waiting: 1 when data (or the end) waits, 0 when not,
  // kSocketError on failure.
  int IsReadable();

  bool SetNoDelay(bool on);
  int32_t GetKind() const { return kind_; }

 private:
  std::unique_ptr<plat::net::TcpSocket> socket_;
  int32_t kind_ = kStream;
};
