#pragma once
// Text scanning shared by the operand kinds of the expression language: positions are 0-based
// and -1 stands for none; to trim is to remove blanks, tabs and line ends.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace expr_text {

// Position of the first c at or after `from`, or -1.
int Find(const std::string& text, char c, int from = 0);
// Position of the first of the characters, or -1.
int FindAnyOf(const std::string& text, const char* characters);
void TrimLeft(std::string& text);
void TrimRight(std::string& text);
void Trim(std::string& text);
// The text from `position` on (empty past the end).
std::string From(const std::string& text, int position);
// The text before `position` (empty for 0 or less).
std::string Before(const std::string& text, int position);

// A token of exactly three characters whose first is 'x', 'y' or 'z'.
bool IsAxisOrderToken(const std::string& text);

// The string-table message filled with its arguments ("%s", "%d" and "%c" taken in order).
std::string Message(uint32_t string_id, std::initializer_list<std::string> args);
// Throws the text as the message of a parse error.
[[noreturn]] void Fail(const std::string& message);

}  // namespace expr_text
