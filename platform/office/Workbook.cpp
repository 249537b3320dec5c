/*
 * Converts cell values to text and numbers and keeps worksheets in memory. A sheet stores just the
 * cells that hold a value, in a map ordered by row and then column. Its search compares cells
 * through to_text, so a number is found by its written form.
 */
#include "platform/office/Workbook.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/office/AutomationError.h"

namespace plat::office {

std::string to_text(const Variant& v) {
  if (const auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

// Outer spaces and one plus sign are dropped because from_chars takes neither, and the rest must
// be used up whole: " +1.5 " gives 1.5, while "1.5 kg" throws.
double to_double(const Variant& v) {
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) {
    size_t first = s->find_first_not_of(' ');
    size_t last = s->find_last_not_of(' ');
    if (first == std::string::npos) throw AutomationError("type mismatch: empty text");
    const char* begin = s->data() + first;
    const char* end = s->data() + last + 1;
    if (*begin == '+') ++begin;
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) throw AutomationError("type mismatch: \"" + *s + "\"");
    return value;
  }
  return 0;
}

int32_t to_int32(const Variant& v) {
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  // In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
  double d = std::nearbyint(to_double(v));
  // The negated form also refuses NaN, which fails both comparisons and could not be cast.
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) throw AutomationError("overflow");
  return static_cast<int32_t>(d);
}

namespace {
void check_cell(int32_t row, int32_t column) {
  if (row < 1 || column < 1) throw AutomationError("cell out of range");
}
}  // namespace

Variant MemoryWorksheet::cell(int32_t row, int32_t column) const {
  check_cell(row, column);
  auto it = cells_.find({row, column});
  return it == cells_.end() ? Variant() : it->second;
}

void MemoryWorksheet::set_cell(int32_t row, int32_t column, Variant value) {
  check_cell(row, column);
  // Erasing instead of storing an empty value keeps used_cells() true.
  if (is_empty(value)) {
    cells_.erase({row, column});
    return;
  }
  cells_[{row, column}] = std::move(value);
}

std::optional<CellRef> MemoryWorksheet::find(std::string_view what, SearchOrder order) const {
  // Cells in search order; the top-left cell (1,1) is searched last.
  std::optional<CellRef> best;
  std::optional<CellRef> top_left;
  auto before = [order](const CellRef& a, const CellRef& b) {
    return order == SearchOrder::ByRows ? std::pair(a.row, a.column) < std::pair(b.row, b.column)
                                        : std::pair(a.column, a.row) < std::pair(b.column, b.row);
  };
  // With matches at (1,1), (1,3) and (2,2), searching by rows gives (1,3) and by columns (2,2);
  // (1,1) is returned just when it is alone.
  for (const auto& [key, value] : cells_) {
    if (to_text(value) != what) continue;
    CellRef ref{key.first, key.second};
    if (ref.row == 1 && ref.column == 1) {
      top_left = ref;
      continue;
    }
    if (!best || before(ref, *best)) best = ref;
  }
  return best ? best : top_left;
}

MemoryWorksheet* MemoryWorkbook::add_sheet(std::string name) {
  // Each sheet is allocated on its own, so the returned pointer stays valid when the vector grows.
  sheets_.push_back(std::make_unique<MemoryWorksheet>(std::move(name)));
  return sheets_.back().get();
}

Worksheet* MemoryWorkbook::sheet(int32_t index) {
  if (index < 1 || index > sheet_count()) return nullptr;
  return sheets_[static_cast<size_t>(index - 1)].get();
}

}  // namespace plat::office
