/*
 * Turns host texts into IPv4 addresses and back. A text first has to pass a check of length and
 * characters; then the system resolver is asked, and the dotted parser is tried when that gives no
 * IPv4 address. Byte order changes at one point, where the resolver's answer is read; the rest
 * works on host-order numbers.
 */
#include "platform/net/Address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <vector>

namespace plat::net {
namespace {

constexpr size_t kMaxHostName = 253;

// Checks bytes and length, not the shape of the name: "a..b" passes and is left to the resolver. A
// zero byte is refused, so the C string made in resolve() holds the whole text.
bool is_host_name(std::string_view text) {
  if (text.empty() || text.size() > kMaxHostName) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// One part of a dotted address in C's integer notation; nothing past the limit.
std::optional<uint64_t> parse_part(std::string_view part, uint64_t limit) {
  if (part.empty()) return std::nullopt;
  uint32_t base = 10;
  size_t i = 0;
  if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    i = 2;
    if (i == part.size()) return std::nullopt;
  } else if (part[0] == '0') {
    // A lone "0" also comes here and gives 0; "08" fails below, as 8 is no octal digit.
    base = 8;
  }
  uint64_t value = 0;
  for (; i < part.size(); ++i) {
    const char c = part[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication by
    // 8, 10 or 16, and 64 bits cannot overflow however long the text is.
    if (value > limit) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<uint32_t> parse_dotted(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? text.npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
    if (parts.size() == 4) return std::nullopt;
  }
  uint32_t address = 0;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto part = parse_part(parts[i], 0xFF);
    if (!part) return std::nullopt;
    address |= static_cast<uint32_t>(*part) << (24 - 8 * i);
  }
  // The last part fills every byte not yet given.
  const size_t remaining_bytes = 5 - parts.size();
  // "127.1" has two parts: three bytes remain, the limit is 0xFFFFFF, and the result is 0x7F000000
  // | 1. A single part may reach 0xFFFFFFFF, which needs the 64-bit shift by 32.
  const uint64_t limit = (uint64_t{1} << (8 * remaining_bytes)) - 1;
  const auto last = parse_part(parts.back(), limit);
  if (!last) return std::nullopt;
  return address | static_cast<uint32_t>(*last);
}

std::optional<uint32_t> resolve(std::string_view host) {
  if (!is_host_name(host)) return std::nullopt;
  const std::string name(host);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0 && found != nullptr) {
    std::optional<uint32_t> address;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
      if (a->ai_family == AF_INET && a->ai_addr != nullptr) {
        address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
        break;
      }
    }
    freeaddrinfo(found);
    if (address) return address;
  }
  return parse_dotted(host);
}

std::string format_address(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  return text;
}

}  // namespace plat::net
