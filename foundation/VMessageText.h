#pragma once
// Messages of the string table filled with their arguments. The table's texts use "%d", "%s" and
// "%f" placeholders; each placeholder, in order, takes the next argument's text. Arguments are
// never read as patterns, so a name holding "%s" is shown as it is.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

std::string FormatMessageText(std::string_view pattern, std::initializer_list<std::string> args);
std::string LoadMessageText(uint32_t string_id, std::initializer_list<std::string> args);
