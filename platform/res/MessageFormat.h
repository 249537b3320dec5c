#pragma once
// Filling the "%s", "%d", "%f" (and the other printf conversions) of a message text from the
// string tables. Arguments carry their own type, so a placeholder whose type does not match its
// argument converts the argument instead of reading garbage, a missing argument yields nothing,
// and surplus arguments are ignored: a wrong table entry can never crash the program.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace plat::res {

class FormatArg {
 public:
  template <typename T>
  requires std::is_integral_v<T> && std::is_signed_v<T> FormatArg(T v)
      : value_(static_cast<int64_t>(v)) {}
  template <typename T>
  requires std::is_integral_v<T> && std::is_unsigned_v<T> &&(!std::is_same_v<T, bool>)FormatArg(T v)
      : value_(static_cast<uint64_t>(v)) {}
  FormatArg(bool v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(double v) : value_(v) {}
  FormatArg(float v) : value_(static_cast<double>(v)) {}
  FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
  FormatArg(std::string_view v) : value_(std::string(v)) {}
  FormatArg(std::string v) : value_(std::move(v)) {}

  const std::variant<int64_t, uint64_t, double, std::string>& value() const { return value_; }
  // The argument as a text (numbers as "%lld", "%llu" or "%g").
  std::string text() const;

 private:
  std::variant<int64_t, uint64_t, double, std::string> value_;
};

// The format with each conversion replaced by the next argument. "%%" is a percent sign; a "%"
// that starts no conversion is copied as it is.
std::string format_message(std::string_view format, std::span<const FormatArg> args);
inline std::string format_message(std::string_view format, std::initializer_list<FormatArg> args) {
  return format_message(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// The text of a string id of the current resource module, formatted with the arguments.
std::string format_string(uint32_t id, std::initializer_list<FormatArg> args);

}  // namespace plat::res
