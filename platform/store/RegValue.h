#pragma once
// A typed value of the registry: a string, a 32-bit number, binary bytes or a list of strings.
// The type numbers are the ones the system's registry callers use.

#include <cstdint>
#include <string>
#include <vector>

namespace plat::store {

enum class ValueType : uint32_t {
  String = 1,
  Binary = 3,
  Number = 4,
  MultiString = 7,
};

class RegValue {
 public:
  static RegValue string(std::string text);
  static RegValue number(uint32_t value);
  static RegValue binary(std::vector<uint8_t> bytes);
  static RegValue multi_string(std::vector<std::string> strings);

  ValueType type() const { return type_; }
  // Each accessor gives its own kind's content; another kind gives an empty one (0).
  const std::string& text() const { return text_; }
  uint32_t number() const { return number_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  const std::vector<std::string>& strings() const { return strings_; }

  bool operator==(const RegValue&) const = default;

 private:
  RegValue() = default;

  ValueType type_ = ValueType::String;
  std::string text_;
  uint32_t number_ = 0;
  std::vector<uint8_t> bytes_;
  std::vector<std::string> strings_;
};

}  // namespace plat::store
