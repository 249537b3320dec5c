#pragma once
// The version block of a deliverable: file and product version numbers and the named texts
// ("CompanyName", "FileDescription", "FileVersion", "ProductName", "ProductVersion", ...).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::res {

struct VersionInfo {
  std::array<uint16_t, 4> file_version{};
  std::array<uint16_t, 4> product_version{};
  uint16_t language = 0x0409;
  uint16_t code_page = 1252;
  std::vector<std::pair<std::string, std::string>> strings;

  // The text of a named entry (names compare exactly), nullopt when absent.
  std::optional<std::string_view> find(std::string_view key) const {
    for (const auto& [k, v] : strings) {
      if (k == key) return std::string_view(v);
    }
    return std::nullopt;
  }
};

// "1.2.3.4" for {1, 2, 3, 4}.
inline std::string format_version(const std::array<uint16_t, 4>& v) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
         std::to_string(v[3]);
}

}  // namespace plat::res
