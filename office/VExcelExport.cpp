/*
 * Reads and writes the cells of a spreadsheet export through worksheet pointers set from outside.
 * Values on the layout sheet are addressed by a pair of key texts, which are searched for and
 * turned into a row and a column before the ordinary cell access runs. The layout reader uses this
 * to fetch its row numbers and then maps the data names of the other two sheets to columns, so all
 * three sheets must be set before it runs. Cell writes also feed a counter that tells whether an
 * export produced anything.
 */
#include "office/VExcelExport.h"

#include "platform/fw/UserException.h"
#include "platform/office/AutomationError.h"
#include "platform/office/Workbook.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FileioStrings.h"

namespace {

// Turns a sheet that was never set into an AutomationError, which callers can catch, instead of a
// null dereference. This overload serves the read paths, the one below the writes.
const plat::office::Worksheet& require(const plat::office::Worksheet* sheet) {
  if (sheet == nullptr) throw plat::office::AutomationError("no worksheet");
  return *sheet;
}

plat::office::Worksheet& require(plat::office::Worksheet* sheet) {
  if (sheet == nullptr) throw plat::office::AutomationError("no worksheet");
  return *sheet;
}

}  // namespace

VExcelExport::VExcelExport() = default;
VExcelExport::~VExcelExport() = default;

void VExcelExport::SetLayoutNumbers(int32_t element_count, int32_t context_row, int32_t unit_row,
                                    int32_t first_data_row) {
  element_count_ = element_count;
  context_row_ = context_row;
  unit_row_ = unit_row;
  first_data_row_ = first_data_row;
}

void VExcelExport::SetProgressText(const std::string& text) const {
  if (progress_) progress_(text);
}

std::string VExcelExport::GetSheetName(const Worksheet& sheet) { return sheet.name(); }

plat::office::Worksheet* VExcelExport::GetWorksheet(plat::office::Workbook& workbook,
                                                    const std::string& name) {
  // Sheets are numbered from 1, so the last index is sheet_count() itself. The first sheet with a
  // matching name wins.
  for (int32_t i = 1; i <= workbook.sheet_count(); ++i) {
    Worksheet* sheet = workbook.sheet(i);
    if (sheet != nullptr && sheet->name() == name) return sheet;
  }
  return nullptr;
}

plat::office::Variant VExcelExport::GetCell(const Worksheet* sheet, int32_t row,
                                            int32_t column) const {
  return require(sheet).cell(row, column);
}

void VExcelExport::SetCell(Worksheet* sheet, int32_t row, int32_t column, const Variant& value) {
  require(sheet).set_cell(row, column, value);
  // Counted after the write, so a cell whose write throws does not add to the total.
  CountWritten(sheet, value);
}

void VExcelExport::SetColumn(Worksheet* sheet, int32_t first_row, int32_t column,
                             const std::vector<Variant>& cells) {
  Worksheet& target = require(sheet);
  for (size_t i = 0; i < cells.size(); ++i) {
    // The value at index i lands in row first_row + i: three cells from row 5 fill rows 5, 6 and
    // 7. Empty values are written too, though they are not counted.
    target.set_cell(first_row + static_cast<int32_t>(i), column, cells[i]);
    CountWritten(sheet, cells[i]);
  }
}

void VExcelExport::CountWritten(const Worksheet* sheet, const Variant& value) {
  if (sheet == nullptr || plat::office::is_empty(value)) return;
  // Sheets are told apart by pointer, so the data and normative sheets must be set before the
  // first write for it to count. Values put on a separate layout sheet leave the counter alone.
  if (sheet == data_sheet_ || sheet == normal_sheet_) ++written_cells_;
}

void VExcelExport::LocateNamedCell(const std::string& row_key, const std::string& column_key,
                                   int32_t& row, int32_t& column) {
  const Worksheet& layout = require(layout_sheet_);
  // The row label is searched column by column, the heading row by row.
  auto row_cell = layout.find(row_key, plat::office::SearchOrder::ByColumns);
  auto column_cell = layout.find(column_key, plat::office::SearchOrder::ByRows);
  // Both searches finish before either output is assigned, so row and column keep their old values
  // when a key is missing.
  if (!row_cell || !column_cell) {
    error_text_ = plat::res::load_string(resources::ids::kExcelParameterNotFound) + "\n(" +
                  row_key + "," + column_key + ")";
    throw plat::fw::UserException();
  }
  row = row_cell->row;
  column = column_cell->column;
}

plat::office::Variant VExcelExport::GetNamedValue(const std::string& row_key,
                                                  const std::string& column_key) {
  int32_t row = 0;
  int32_t column = 0;
  LocateNamedCell(row_key, column_key, row, column);
  return GetCell(layout_sheet_, row, column);
}

void VExcelExport::SetNamedValue(const std::string& row_key, const std::string& column_key,
                                 const Variant& value) {
  int32_t row = 0;
  int32_t column = 0;
  LocateNamedCell(row_key, column_key, row, column);
  SetCell(layout_sheet_, row, column, value);
}

void VExcelExport::ReadLayout() {
  // Each lookup can throw, and the numbers read before it then stay assigned.
  element_count_ = plat::office::to_int32(GetNamedValue("NUM_ELEM", "VAL"));
  context_row_ = plat::office::to_int32(GetNamedValue("CONTEXT_ROW", "VAL"));
  first_data_row_ = plat::office::to_int32(GetNamedValue("FIRST_DATA_ROW", "VAL"));
  unit_row_ = plat::office::to_int32(GetNamedValue("UNIT_ROW", "VAL"));
  int32_t name_row = plat::office::to_int32(GetNamedValue("DATA_NAME_ROW", "VAL"));
  // The name row read from the layout sheet applies to both sheets, so their data names must stand
  // in the same row.
  IndexColumns(data_sheet_, name_row, data_columns_);
  IndexColumns(normal_sheet_, name_row, normal_columns_);
}

void VExcelExport::IndexColumns(const Worksheet* sheet, int32_t name_row,
                                std::map<std::string, int32_t>& map) {
  const Worksheet& source = require(sheet);
  // The first empty cell is the only end of this loop, so a gap hides what follows: names in
  // columns 1, 2 and 4 index only 1 and 2. Entries already in the map stay unless the same name
  // turns up.
  for (int32_t column = 1;; ++column) {
    std::string name = plat::office::to_text(source.cell(name_row, column));
    if (name.empty()) break;
    map[name] = column;  // a name seen again takes the later column
  }
}

int32_t VExcelExport::FindIndex(const std::string& name, bool normal) const {
  const auto& map = normal ? normal_columns_ : data_columns_;
  auto it = map.find(name);
  // Indexing starts at column 1, so -1 cannot be mistaken for a column found there.
  return it == map.end() ? -1 : it->second;
}

void VExcelExport::AddColumnName(const std::string& name, int32_t column, bool normal) {
  (normal ? normal_columns_ : data_columns_)[name] = column;
}
