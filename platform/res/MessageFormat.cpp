/*
 * Fills printf-style texts from arguments that carry their own type. format_message scans the
 * text, rebuilds each conversion from the flags, width and precision it parsed, and chooses the
 * length modifier itself, so the C type given to snprintf does not depend on what the text claims.
 * The argument is first converted to the integer, double or text that the conversion asks for.
 * format_string reads its text from the current resource module, so a needed module switch must
 * come before the call.
 */
#include "platform/res/MessageFormat.h"

#include <cstdio>
#include <cstdlib>

#include "platform/res/ResourceModule.h"

namespace plat::res {

namespace {

// Width and precision beyond this are taken as this: a table entry cannot ask for megabytes.
constexpr int kMaxField = 1024;

// A text is read as far as it is a decimal number, so "12" gives 12 and "abc" gives 0; a double
// loses its fraction, 2.9 giving 2.
int64_t as_signed(const FormatArg& a) {
  return std::visit(
      [](const auto& v) -> int64_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return std::strtoll(v.c_str(), nullptr, 10);
        } else {
          return static_cast<int64_t>(v);
        }
      },
      a.value());
}

double as_double(const FormatArg& a) {
  return std::visit(
      [](const auto& v) -> double {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return std::strtod(v.c_str(), nullptr);
        } else {
          return static_cast<double>(v);
        }
      },
      a.value());
}

// snprintf returns the full length even when it cuts the output, so a result of 64 characters or
// more is printed a second time into a string of n + 1 bytes, whose terminator is then dropped.
template <typename T>
std::string printf_one(const std::string& conversion, T value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), value);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), conversion.c_str(), value);
  out.resize(static_cast<size_t>(n));
  return out;
}

bool is_conversion(char c) {
  return std::string_view("diouxXeEfFgGcs").find(c) != std::string_view::npos;
}

}  // namespace

std::string FormatArg::text() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, double>) {
          return printf_one("%g", v);
        } else {
          return std::to_string(v);
        }
      },
      value_);
}

std::string format_message(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  size_t next_arg = 0;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // %[flags][width][.precision][length]conversion
    size_t j = i + 1;
    std::string flags;
    while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
      flags += format[j++];
    int width = -1;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
      width = (width < 0 ? 0 : width) * 10 + (format[j++] - '0');
      // Capping after each digit also keeps the product from overflowing: it never exceeds 1024 *
      // 10 + 9.
      if (width > kMaxField) width = kMaxField;
    }
    int precision = -1;
    if (j < format.size() && format[j] == '.') {
      ++j;
      // A dot without digits means precision 0, while -1 means that no precision was written.
      precision = 0;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
        precision = precision * 10 + (format[j++] - '0');
        if (precision > kMaxField) precision = kMaxField;
      }
    }
    while (j < format.size() &&
           std::string_view("hlLqjzt").find(format[j]) != std::string_view::npos)
      ++j;
    // The "I64" prefix is skipped like the length letters above, since the argument's own type
    // decides the size.
    if (j + 2 < format.size() && format[j] == 'I' && format[j + 1] == '6' && format[j + 2] == '4')
      j += 3;
    if (j >= format.size() || !is_conversion(format[j])) {
      out += format.substr(i, j - i);  // not a conversion: keep the text
      // The character at j is not consumed: for "%q" the "%" is copied here and "q" by the next
      // round, and a "%" at j can still start a conversion.
      i = j;
      continue;
    }
    const char conv = format[j];
    i = j + 1;
    if (next_arg >= args.size()) continue;  // a missing argument shows as nothing
    const FormatArg& arg = args[next_arg++];

    std::string conversion = "%" + flags;
    if (width >= 0) conversion += std::to_string(width);
    if (precision >= 0) {
      conversion += '.';
      conversion += std::to_string(precision);
    }
    switch (conv) {
      case 'd':
      case 'i':
        out += printf_one(conversion + "lld", static_cast<long long>(as_signed(arg)));
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        // An unsigned value is taken directly to keep its full range; a negative one wraps to 64
        // bits, so -1 with "%x" gives sixteen "f".
        const auto* u = std::get_if<uint64_t>(&arg.value());
        const unsigned long long v = u ? *u : static_cast<unsigned long long>(as_signed(arg));
        out += printf_one(conversion + "ll" + conv, v);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
        out += printf_one(conversion + conv, as_double(arg));
        break;
      case 'c': {
        const auto* s = std::get_if<std::string>(&arg.value());
        out += s ? std::string(s->empty() ? "" : s->substr(0, 1))
                 : printf_one(conversion + "c", static_cast<int>(as_signed(arg)));
        break;
      }
      case 's': {
        const std::string text = arg.text();
        out += printf_one(conversion + "s", text.c_str());
        break;
      }
    }
  }
  return out;
}

std::string format_string(uint32_t id, std::initializer_list<FormatArg> args) {
  return format_message(load_string(id), args);
}

}  // namespace plat::res
