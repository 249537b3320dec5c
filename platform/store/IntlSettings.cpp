/*
 * Reads and writes the regional settings in the current user's hive through the Registry.
 * IntlSettings::read() starts from a struct that holds the defaults and looks up each setting in
 * turn, with the field's own value as the fallback. Each lookup is a registry read of its own, so
 * another program's change can fall between two of them.
 */
#include "platform/store/IntlSettings.h"

#include "platform/store/Registry.h"

namespace plat::store {

namespace {

Registry& registry_or_current(Registry* registry) {
  return registry != nullptr ? *registry : Registry::current();
}

// Skips blanks, takes one optional sign and stops at the first character that is no digit: "
// -12abc" gives -12 and "abc" gives 0. The sum runs in unsigned arithmetic, so an overlong number
// wraps modulo 2^32 instead of overflowing a signed type.
int32_t leading_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    n = n * 10 + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - n : n);
}

}  // namespace

std::string intl_string(std::string_view name, std::string_view default_value, Registry* registry) {
  const auto value =
      registry_or_current(registry).get_value(Hive::CurrentUser, IntlSettings::kKeyPath, name);
  if (!value) return std::string(default_value);
  // A value stored as a number is given as decimal text: dword:0000002a reads as "42". Binary
  // values and string lists have no text form here and take the default.
  if (value->type() == ValueType::Number) return std::to_string(value->number());
  if (value->type() != ValueType::String) return std::string(default_value);
  return value->text();
}

int32_t intl_int(std::string_view name, int32_t default_value, Registry* registry) {
  const auto value =
      registry_or_current(registry).get_value(Hive::CurrentUser, IntlSettings::kKeyPath, name);
  if (!value) return default_value;
  // Numbers above 0x7FFFFFFF come out negative: dword:ffffffff gives -1.
  if (value->type() == ValueType::Number) return static_cast<int32_t>(value->number());
  if (value->type() != ValueType::String) return default_value;
  return leading_number(value->text());
}

bool write_intl(std::string_view name, std::string_view value, Registry* registry) {
  return registry_or_current(registry).set_value(Hive::CurrentUser, IntlSettings::kKeyPath, name,
                                                 RegValue::string(std::string(value)));
}

IntlSettings IntlSettings::read(Registry* registry) {
  Registry& reg = registry_or_current(registry);
  IntlSettings s;
  // The default is a view of the field being assigned; intl_string() returns a new string,
  // complete before the assignment replaces the old text.
  s.date_separator = intl_string("sDate", s.date_separator, &reg);
  s.time_separator = intl_string("sTime", s.time_separator, &reg);
  s.time_format = intl_int("iTime", s.time_format, &reg);
  s.date_order = intl_int("iDate", s.date_order, &reg);
  s.hour_leading_zero = intl_int("iTLZero", s.hour_leading_zero, &reg);
  s.am_symbol = intl_string("s1159", s.am_symbol, &reg);
  s.pm_symbol = intl_string("s2359", s.pm_symbol, &reg);
  s.short_date = intl_string("sShortDate", s.short_date, &reg);
  s.long_date = intl_string("sLongDate", s.long_date, &reg);
  s.time_pattern = intl_string("sTimeFormat", s.time_pattern, &reg);
  s.decimal_separator = intl_string("sDecimal", s.decimal_separator, &reg);
  s.thousand_separator = intl_string("sThousand", s.thousand_separator, &reg);
  s.list_separator = intl_string("sList", s.list_separator, &reg);
  s.measure = intl_int("iMeasure", s.measure, &reg);
  return s;
}

}  // namespace plat::store
