#pragma once
// The start and end of the socket library. Linux needs neither, but the system's callers agree
// a version with the library at start-up and check what they were granted, so the agreement is
// kept: a request from 1.0 up to 2.2 is granted as asked, a newer one as 2.2, and a request
// below 1.0 is refused. Every successful start is matched by one end.

#include <cstdint>

namespace plat::net {

struct SocketVersion {
  uint8_t major = 0;
  uint8_t minor = 0;
  bool operator==(const SocketVersion&) const = default;
};

constexpr SocketVersion kNewestSocketVersion{2, 2};

// False when the request is refused (granted is then left alone).
bool start_sockets(SocketVersion requested, SocketVersion* granted);
// False when no start is left to end.
bool end_sockets();

}  // namespace plat::net
