/*
 * Cuts fields out of delimited lines, pads and trims fixed-width text, and prints numbers with a
 * given count of decimals. Reading and taking a field share one search for its start and one
 * trimming step, so an index means the same field in both. Number text comes from printf and is
 * then corrected at exact halves by a carry worked on the digits.
 */
#include "foundation/TextFields.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsWhite(text[begin])) ++begin;
  while (end > begin && IsWhite(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The position after `index` delimiters, npos when the line has fewer.
size_t FieldStart(const std::string& line, int index, char delimiter) {
  size_t pos = 0;
  for (int i = 0; i < index; ++i) {
    const size_t found = line.find(delimiter, pos);
    if (found == std::string::npos) return std::string::npos;
    // For "a,b,c" and index 2 the position moves 0, 2, 4. After a delimiter at the line's end it
    // equals the size, which substr accepts and turns into an empty field.
    pos = found + 1;
  }
  return pos;
}

}  // namespace

std::string GetDelimitedField(const std::string& line, int index, char delimiter) {
  // The skip over white space below stops at the delimiter even when that is itself white, so an
  // empty field between two tabs stays empty.
  size_t pos = FieldStart(line, index, delimiter);
  if (pos == std::string::npos) return {};
  while (pos < line.size() && line[pos] != delimiter && IsWhite(line[pos])) ++pos;
  size_t end = line.find(delimiter, pos);
  if (end == std::string::npos) end = line.size();
  return Trimmed(line.substr(pos, end - pos));
}

std::string TakeDelimitedField(std::string& line, int index, char delimiter) {
  const size_t pos = FieldStart(line, index, delimiter);
  if (pos == std::string::npos) return {};
  const size_t end = line.find(delimiter, pos);
  std::string field;
  // Taking "b" from "a,b,c" erases "b," and leaves "a,c"; taking "c" leaves "a,b,", whose last
  // delimiter is dropped below.
  if (end == std::string::npos) {
    field = line.substr(pos);
    line.erase(pos);
  } else {
    field = line.substr(pos, end - pos);
    line.erase(pos, end + 1 - pos);
  }
  if (!line.empty() && line.back() == delimiter) line.pop_back();
  return Trimmed(field);
}

void CopyPadded(char* target, const char* source, int width) {
  int i = 0;
  for (; i < width && source != nullptr && source[i] != '\0'; ++i) target[i] = source[i];
  for (; i < width; ++i) target[i] = ' ';
}

int CopyFilled(const char* source, char* target, int width, char fill) {
  int copied = 0;
  for (; copied < width && source != nullptr && source[copied] != '\0'; ++copied)
    target[copied] = source[copied];
  for (int i = copied; i < width; ++i) target[i] = fill;
  return copied - 1;
}

std::string TrimPadded(const char* field, int width) {
  if (field == nullptr || width <= 0) return {};
  // strnlen keeps the read inside the field, which need not hold a terminator.
  std::string text(field, strnlen(field, static_cast<size_t>(width)));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int CountChar(const char* text, char c) {
  if (text == nullptr) return 0;
  if (c == '\0') return 1;
  int count = 0;
  for (; *text != '\0'; ++text) count += *text == c ? 1 : 0;
  return count;
}

int FindStringInArray(const std::vector<std::string>& array, const std::string& text) {
  for (size_t i = 0; i < array.size(); ++i) {
    if (array[i] == text) return static_cast<int>(i);
  }
  return -1;
}

namespace {

std::string Printed(double value, int decimals) {
  // The first call only measures; the second also writes a terminator, hence the extra byte, which
  // the resize drops.
  const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.resize(static_cast<size_t>(size));
  return text;
}

// Adds one unit in the last place of a digit text with an optional point ("9.99" -> "10.00").
void IncrementLastDigit(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    // A 9 turns to 0 and carries to the left; a new leading 1 is needed only when every digit was
    // 9.
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string FormatFixed(double value, int decimals, bool keep_zeros) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (decimals < 0) decimals = 0;
  const double magnitude = std::fabs(value);
  // printf gives the integer digits with a leading "0" below 1 and rounds the exact binary value;
  // a value exactly halfway between two results is rounded away from zero, as people round.
  std::string digits = Printed(magnitude, decimals);
  const std::string longer = Printed(magnitude, decimals + 40);
  const size_t tie_digit = longer.size() - 40;
  // 0.125 with 2 decimals prints "0.12" and continues with 5 and zeros only, so it becomes "0.13".
  // 0.375 already printed as "0.38", which differs from the longer text's "0.37", and must not go
  // up twice.
  if (longer[tie_digit] == '5' &&
      longer.find_first_not_of('0', tie_digit + 1) == std::string::npos &&
      digits.compare(0, digits.size(), longer, 0, digits.size()) == 0) {
    IncrementLastDigit(digits);
  }
  // The point shields the integer's own zeros from the trimming: "10." ends as "10", not "1".
  if (decimals == 0) digits += '.';
  if (!keep_zeros) {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
  }
  return value < 0 ? "-" + digits : digits;
}
