/*
 * Turns a time into short local date and time texts, using regional settings held in one cache
 * that is filled on first use. Formatting takes two steps: strftime fills in the numbers and
 * leaves "%s" where a separator belongs, then the cached separator replaces each "%s". A changed
 * regional setting therefore has no effect until ReadIntlSettings runs again.
 */
#include "foundation/LocaleFormat.h"

#include <cctype>

#include "platform/base/Utf8.h"
#include "platform/store/IntlSettings.h"

namespace {

VIntlCache& Cache() {
  static VIntlCache cache;
  return cache;
}

// The settings keep one character of each separator.
std::string FirstCharacter(const std::string& text) {
  // Cuts after a whole UTF-8 character, not after one byte; gives an empty text when no character
  // can be read.
  size_t pos = 0;
  char32_t cp = 0;
  if (!plat::next_utf8(text, pos, cp)) return {};
  return text.substr(0, pos);
}

std::string Formatted(const char* pattern, time_t time) {
  std::tm local{};
  if (::localtime_r(&time, &local) == nullptr) return {};
  // strftime gives 0 when the text does not fit, which leads to an empty result.
  char buffer[128];
  const size_t length = std::strftime(buffer, sizeof buffer, pattern, &local);
  return std::string(buffer, length);
}

void FillPlaceholders(std::string& text, const std::string& separator) {
  // The search goes on after the inserted separator, so inserted text is not scanned again.
  for (size_t pos = text.find("%s"); pos != std::string::npos;
       pos = text.find("%s", pos + separator.size())) {
    text.replace(pos, 2, separator);
  }
}

const VIntlCache& LoadedCache() {
  if (!Cache().loaded) ReadIntlSettings();
  return Cache();
}

}  // namespace

void ReadIntlSettings() {
  const plat::store::IntlSettings settings = plat::store::IntlSettings::read();
  VIntlCache& cache = Cache();
  cache.dateSeparator = FirstCharacter(settings.date_separator);
  cache.timeFormat = settings.time_format;
  cache.dateOrder = settings.date_order;
  cache.hourLeadingZero = settings.hour_leading_zero;
  cache.timeSeparator = FirstCharacter(settings.time_separator);
  cache.loaded = true;
}

const VIntlCache& IntlCache() { return LoadedCache(); }

std::string FormatLocaleDate(time_t time) {
  const VIntlCache& settings = LoadedCache();
  // "%%s" comes out of strftime as "%s": order 1 on 25 December 2026 gives "25%s12%s26" first. A
  // value other than 1 or 2 falls to month first.
  const char* pattern = settings.dateOrder == 1   ? "%d%%s%m%%s%y"
                        : settings.dateOrder == 2 ? "%y%%s%m%%s%d"
                                                  : "%m%%s%d%%s%y";
  std::string text = Formatted(pattern, time);
  FillPlaceholders(text, settings.dateSeparator);
  return text;
}

std::string FormatLocaleTime(time_t time) {
  const VIntlCache& settings = LoadedCache();
  std::string text = Formatted(settings.timeFormat == 1 ? "%H%%s%M" : "%I%%s%M %p", time);
  // Applies to both clocks: "03:05 pm" becomes "3:05 pm" and "00:15" becomes "0:15".
  if (settings.hourLeadingZero == 0 && text.starts_with('0')) text.erase(0, 1);
  // Lowers the AM/PM text. The "%s" marks are lower case already, so they survive for the next
  // step.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  FillPlaceholders(text, settings.timeSeparator);
  return text;
}
