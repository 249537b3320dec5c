/*
 * Gives the operand parsers int positions in place of std::string's unsigned ones, with npos
 * mapped to -1. The trims edit the caller's string, while From and Before return copies. Message
 * builds the user's text and Fail throws it, which ends the parse.
 */
#include "derived/expr/ExpressionText.h"

#include <cstring>

#include "datamodel/VExpressionServices.h"
#include "foundation/VMessageText.h"
#include "platform/res/ResourceModule.h"

namespace expr_text {

namespace {
constexpr const char* kBlanks = " \t\r\n";
}  // namespace

int Find(const std::string& text, char c, int from) {
  // A negative start cast to size_t would become huge and find nothing.
  if (from < 0) from = 0;
  const size_t found = text.find(c, static_cast<size_t>(from));
  return found == std::string::npos ? -1 : static_cast<int>(found);
}

int FindAnyOf(const std::string& text, const char* characters) {
  const size_t found = text.find_first_of(characters);
  return found == std::string::npos ? -1 : static_cast<int>(found);
}

void TrimLeft(std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  text.erase(0, first == std::string::npos ? text.size() : first);
}

void TrimRight(std::string& text) {
  const size_t last = text.find_last_not_of(kBlanks);
  // Text made only of blanks has no last character to keep and is emptied.
  text.erase(last == std::string::npos ? 0 : last + 1);
}

void Trim(std::string& text) {
  TrimRight(text);
  TrimLeft(text);
}

std::string From(const std::string& text, int position) {
  if (position <= 0) return text;
  // substr would throw for a start beyond the end.
  if (static_cast<size_t>(position) >= text.size()) return {};
  return text.substr(static_cast<size_t>(position));
}

std::string Before(const std::string& text, int position) {
  if (position <= 0) return {};
  return text.substr(0, static_cast<size_t>(position));
}

bool IsAxisOrderToken(const std::string& text) {
  // strchr also matches the terminating zero, so a zero character needs its own test.
  return text.size() == 3 && std::strchr("xyz", text[0]) != nullptr && text[0] != '\0';
}

std::string Message(uint32_t string_id, std::initializer_list<std::string> args) {
  // The bracket messages name characters with "%c"; they are filled like texts.
  std::string pattern = plat::res::load_string(string_id);
  // Every argument is a string, so "%c" has to become "%s" before filling.
  for (size_t at = pattern.find("%c"); at != std::string::npos; at = pattern.find("%c", at + 2))
    pattern[at + 1] = 's';
  return FormatMessageText(pattern, args);
}

void Fail(const std::string& message) { throw VExpressionError(message); }

}  // namespace expr_text
