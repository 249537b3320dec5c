/*
 * Builds character tables in which chosen delimiters alone count as white space, and wraps them in
 * locales for stream extraction. Each table starts as a copy of the classic one, loses all its
 * space and blank marks, then regains them for the delimiters.
 */
#include "foundation/ctypeDelimited.h"

#include <algorithm>

ctypeDelimited::ctypeDelimited(char delimiter, size_t refs)
    : std::ctype<char>(m_table, false, refs) {
  std::copy(classic_table(), classic_table() + table_size, m_table);
  for (mask& m : m_table) m &= static_cast<mask>(~(space | blank));
  MarkDelimiter(delimiter);
}

ctypeDelimited::ctypeDelimited(const char* delimiters, size_t refs)
    : std::ctype<char>(m_table, false, refs) {
  std::copy(classic_table(), classic_table() + table_size, m_table);
  for (mask& m : m_table) m &= static_cast<mask>(~(space | blank));
  // A null or empty set marks nothing, so no character separates fields.
  for (const char* c = delimiters; c != nullptr && *c != '\0'; ++c) MarkDelimiter(*c);
}

ctypeDelimited::~ctypeDelimited() = default;

void ctypeDelimited::MarkDelimiter(char c) {
  // The cast keeps the index in 0 to 255; where char is signed, '\xE9' would otherwise index at
  // -23 instead of 233.
  m_table[static_cast<unsigned char>(c)] |= space | blank;
}

// A locale takes ownership of a facet given to it by pointer (its reference count starts at 0) and
// deletes it with the last copy of the locale.
std::locale MakeDelimitedLocale(char delimiter) {
  return std::locale(std::locale::classic(), new ctypeDelimited(delimiter));
}

std::locale MakeDelimitedLocale(const char* delimiters) {
  return std::locale(std::locale::classic(), new ctypeDelimited(delimiters));
}

std::locale MakeCommaDelimitedLocale() { return MakeDelimitedLocale(','); }
std::locale MakeSemicolonDelimitedLocale() { return MakeDelimitedLocale(';'); }
std::locale MakeColonDelimitedLocale() { return MakeDelimitedLocale(':'); }
std::locale MakeTabDelimitedLocale() { return MakeDelimitedLocale('\t'); }
std::locale MakeUnderscoreDelimitedLocale() { return MakeDelimitedLocale('_'); }
