#pragma once
// IPv4 addresses of TCP peers. An address is held in host byte order (127.0.0.1 is 0x7F000001).
//
// Host texts come from settings a user typed, so they are outside input: resolve() looks up only
// texts that are well-formed host names or dotted addresses (letters, digits, '-' and '.', at
// most 253 bytes), and refuses anything else without asking the resolver.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::net {

// The classic dotted form: one to four parts separated by '.', each decimal, octal (leading 0)
// or hexadecimal (leading 0x); the last part fills the remaining bytes ("127.1" is 127.0.0.1).
// Nothing when the text is not of that form or a part is out of range.
std::optional<uint32_t> parse_dotted(std::string_view text);

// The first IPv4 address of the host-name lookup of the text; when the lookup finds nothing, the
// text taken as a dotted address. Nothing when neither gives an address or the text is no
// well-formed host name.
std::optional<uint32_t> resolve(std::string_view host);

// "a.b.c.d".
std::string format_address(uint32_t address);

constexpr uint32_t kLoopbackAddress = 0x7F000001u;

}  // namespace plat::net
