#pragma once
// A character-type facet in which only chosen delimiter characters are white space, so that the
// standard extraction operators read delimited fields: a string extraction reads one field and
// stops before the next delimiter, while blanks, tabs and line breaks stay inside the field.
// The preferences' text files read with ";" (so ";;" is one run of separators); the subject
// model files read and write attribute lists through such locales.

#include <locale>

class ctypeDelimited : public std::ctype<char> {
 public:
  // Only `delimiter` is white space.
  explicit ctypeDelimited(char delimiter, size_t refs = 0);
  // Exactly the characters of the zero-terminated set are white space.
  explicit ctypeDelimited(const char* delimiters, size_t refs = 0);
  ~ctypeDelimited() override;

 private:
  void MarkDelimiter(char c);

  mask m_table[table_size];
};

// The classic locale with its character-type facet replaced by a ctypeDelimited; the locale owns
// the facet and keeps it alive while any stream or copy uses it.
std::locale MakeDelimitedLocale(char delimiter);
std::locale MakeDelimitedLocale(const char* delimiters);

std::locale MakeCommaDelimitedLocale();
std::locale MakeSemicolonDelimitedLocale();
std::locale MakeColonDelimitedLocale();
std::locale MakeTabDelimitedLocale();
std::locale MakeUnderscoreDelimitedLocale();
