#pragma once
// Dates and times as texts in the user's regional format (the "Intl" settings), read once and
// kept for the life of the program. User-interface thread only: the cache is not locked.

#include <cstdint>
#include <ctime>
#include <string>

struct VIntlCache {
  std::string dateSeparator = "/";  // one character
  int32_t timeFormat = 0;           // 0 12-hour clock, 1 24-hour clock
  int32_t dateOrder = 0;            // 0 month-day-year, 1 day-month-year, 2 year-month-day
  int32_t hourLeadingZero = 0;      // 0 none
  std::string timeSeparator = ":";  // one character
  bool loaded = false;
};

// Reads the regional settings into the cache (again, when called again).
void ReadIntlSettings();
const VIntlCache& IntlCache();

// "12/25/26" in the regional order and separator, as local time.
std::string FormatLocaleDate(time_t time);
// "3:05 pm" or "15:05" by the regional clock, as local time.
std::string FormatLocaleTime(time_t time);
