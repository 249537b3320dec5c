#pragma once
// Names of the dialog fields that describe a control rather than hold its value: "<id>.items"
// lists a combo box's entries, one a line; "<id>.enabled" of "0" disables the control. A
// provider that shows the dialog applies them before it sets the controls' values; a scripted
// provider leaves them to the test to read.

#include <string>
#include <string_view>

namespace plat::prompt {

inline constexpr std::string_view kFieldItemsSuffix = ".items";
inline constexpr std::string_view kFieldEnabledSuffix = ".enabled";

inline std::string items_field(int id) {
  return std::to_string(id) + std::string(kFieldItemsSuffix);
}
inline std::string enabled_field(int id) {
  return std::to_string(id) + std::string(kFieldEnabledSuffix);
}

}  // namespace plat::prompt
