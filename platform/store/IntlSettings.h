#pragma once
// The regional settings ("Intl") the system formats dates, times and numbers with. They live in
// the current user's registry key "Control Panel\International", one string value per setting
// named as in the "Intl" section ("sDate", "iTime", ...); a missing value takes the default
// below. The defaults are fixed (the month-day-year, 12-hour settings), not taken from the Linux
// locale, so reports format alike on every machine until a user sets them.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::store {

class Registry;

struct IntlSettings {
  static constexpr std::string_view kKeyPath = "Control Panel\\International";

  std::string date_separator = "/";  // "sDate"
  std::string time_separator = ":";  // "sTime"
  int32_t time_format = 0;           // "iTime": 0 12-hour clock, 1 24-hour clock
  int32_t date_order = 0;         // "iDate": 0 month-day-year, 1 day-month-year, 2 year-month-day
  int32_t hour_leading_zero = 0;  // "iTLZero": 0 none, 1 "09:05"
  std::string am_symbol = "AM";   // "s1159"
  std::string pm_symbol = "PM";   // "s2359"
  std::string short_date = "M/d/yyyy";            // "sShortDate"
  std::string long_date = "dddd, MMMM dd, yyyy";  // "sLongDate"
  std::string time_pattern = "h:mm:ss tt";        // "sTimeFormat"
  std::string decimal_separator = ".";            // "sDecimal"
  std::string thousand_separator = ",";           // "sThousand"
  std::string list_separator = ",";               // "sList"
  int32_t measure = 1;                            // "iMeasure": 0 metric, 1 U.S.

  // The settings as stored now, defaults for what is missing. `registry` null: the registry of
  // the environment.
  static IntlSettings read(Registry* registry = nullptr);
};

// One setting by its "Intl" name ("sDate", "iTime", ...): the stored text, or the default given.
std::string intl_string(std::string_view name, std::string_view default_value,
                        Registry* registry = nullptr);
// A numeric setting: the stored text's leading decimal number (0 when it has none), or the default.
int32_t intl_int(std::string_view name, int32_t default_value, Registry* registry = nullptr);
// Stores one setting as text.
bool write_intl(std::string_view name, std::string_view value, Registry* registry = nullptr);

}  // namespace plat::store
