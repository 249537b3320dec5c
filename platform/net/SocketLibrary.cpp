/*
 * Grants a version and counts starts against ends in one process-wide atomic counter; no system
 * call is involved.
 */
#include "platform/net/SocketLibrary.h"

#include <atomic>

namespace plat::net {
namespace {

std::atomic<int32_t> g_starts{0};

bool older(SocketVersion a, SocketVersion b) {
  return a.major < b.major || (a.major == b.major && a.minor < b.minor);
}

}  // namespace

bool start_sockets(SocketVersion requested, SocketVersion* granted) {
  if (requested.major < 1) return false;
  if (granted != nullptr)
    *granted = older(requested, kNewestSocketVersion) ? requested : kNewestSocketVersion;
  ++g_starts;
  return true;
}

bool end_sockets() {
  int32_t starts = g_starts.load();
  // A failed exchange reloads starts, so ends racing in several threads cannot take the count
  // below zero.
  while (starts > 0) {
    if (g_starts.compare_exchange_weak(starts, starts - 1)) return true;
  }
  return false;
}

}  // namespace plat::net
