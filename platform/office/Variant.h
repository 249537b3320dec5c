#pragma once
// The value of one workbook cell: empty, a whole number, a number or a text. Cells written by the
// system and read back from templates hold one of these; anything else a workbook could hold
// (dates, formulas, errors) is read as its text.

#include <cstdint>
#include <string>
#include <variant>

namespace plat::office {

using Variant = std::variant<std::monostate, int32_t, double, std::string>;

inline bool is_empty(const Variant& v) { return std::holds_alternative<std::monostate>(v); }

// The cell as text: empty for an empty cell, numbers in their shortest round-trip form.
std::string to_text(const Variant& v);

// The cell as a number: 0 for an empty cell; a text that is a whole number or a decimal number is
// converted; any other text throws AutomationError, as the spreadsheet does for a type mismatch.
double to_double(const Variant& v);
int32_t to_int32(const Variant& v);

}  // namespace plat::office
