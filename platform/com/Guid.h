#pragma once
// A 128-bit identifier of a class, an interface or a type library, written as text in the
// registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hexadecimal).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::com {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};

  friend bool operator==(const Guid&, const Guid&) = default;

  bool is_null() const { return *this == Guid{}; }
  std::string to_string() const;
  // The registry form, braces required, hexadecimal in either case; nothing for any other text.
  static std::optional<Guid> parse(std::string_view text);
};

}  // namespace plat::com
