#pragma once
// The workbook of a spreadsheet export. A send-to-Excel command opens a workbook from the report's
// template, hands its first worksheet to this object as the layout sheet, looks the data and
// normative sheets up by the names the template gives under NAME_DATA and NAME_NORMAL, reads the
// layout and then lets the data objects write their values through it.
//
// A template names a value by a key text in some row (the row label) and a key text in some
// column (the heading); the value sits where that row and that column cross. The layout numbers
// all sit under the heading "VAL". Rows and columns are 1-based.
//
// Worksheets are not owned: the workbook keeps them. Belongs to the user-interface thread.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/office/Variant.h"

namespace plat::office {
class Workbook;
class Worksheet;
}  // namespace plat::office

class VExcelExport {
 public:
  using Variant = plat::office::Variant;
  using Worksheet = plat::office::Worksheet;

  VExcelExport();
  ~VExcelExport();
  VExcelExport(const VExcelExport&) = delete;
  VExcelExport& operator=(const VExcelExport&) = delete;

  void SetLayoutSheet(Worksheet* sheet) { layout_sheet_ = sheet; }
  void SetDataSheet(Worksheet* sheet) { data_sheet_ = sheet; }
  void SetNormalSheet(Worksheet* sheet) { normal_sheet_ = sheet; }
  Worksheet* GetLayoutSheet() const { return layout_sheet_; }
  Worksheet* GetDataSheet() const { return data_sheet_; }
  Worksheet* GetNormalSheet() const { return normal_sheet_; }

  // The text of the last failure, for the caller to show.
  const std::string& GetErrorText() const { return error_text_; }
  void SetErrorText(std::string text) { error_text_ = std::move(text); }

  int32_t GetElementCount() const { return element_count_; }
  int32_t GetContextRow() const { return context_row_; }
  int32_t GetUnitRow() const { return unit_row_; }
  int32_t GetFirstDataRow() const { return first_data_row_; }
  // The layout numbers as ReadLayout would set them.
  void SetLayoutNumbers(int32_t element_count, int32_t context_row, int32_t unit_row,
                        int32_t first_data_row);

  // The status window's progress text; forwarded to the callback when one is set.
  void SetProgressCallback(std::function<void(const std::string&)> callback) {
    progress_ = std::move(callback);
  }
  void SetProgressText(const std::string& text) const;

  static std::string GetSheetName(const Worksheet& sheet);
  // The workbook's worksheet whose name equals `name` exactly, or null.
  static Worksheet* GetWorksheet(plat::office::Workbook& workbook, const std::string& name);

  Variant GetCell(const Worksheet* sheet, int32_t row, int32_t column) const;
  void SetCell(Worksheet* sheet, int32_t row, int32_t column, const Variant& value);
  // Writes the cells down one column from `first_row` in one assignment.
  void SetColumn(Worksheet* sheet, int32_t first_row, int32_t column,
                 const std::vector<Variant>& cells);
  // How many cells holding something the data and normative sheets have been given: none means
  // the data held nothing the template asks for.
  int32_t GetWrittenCellCount() const { return written_cells_; }

  // The cell where the row labelled `row_key` meets the column headed `column_key` on the layout
  // sheet. A key that is not there sets the error text and throws plat::fw::UserException.
  void LocateNamedCell(const std::string& row_key, const std::string& column_key, int32_t& row,
                       int32_t& column);
  Variant GetNamedValue(const std::string& row_key, const std::string& column_key);
  void SetNamedValue(const std::string& row_key, const std::string& column_key,
                     const Variant& value);

  // Reads NUM_ELEM, CONTEXT_ROW, FIRST_DATA_ROW, UNIT_ROW and DATA_NAME_ROW, then indexes the
  // names along the data-name row of the data and normative sheets up to the first empty cell.
  void ReadLayout();

  // The column of a data name on the normative sheet (normal true) or the data sheet; -1 when
  // the name is not there.
  int32_t FindIndex(const std::string& name, bool normal) const;
  void AddColumnName(const std::string& name, int32_t column, bool normal);

 private:
  void IndexColumns(const Worksheet* sheet, int32_t name_row, std::map<std::string, int32_t>& map);
  void CountWritten(const Worksheet* sheet, const Variant& value);

  Worksheet* layout_sheet_ = nullptr;
  Worksheet* data_sheet_ = nullptr;
  Worksheet* normal_sheet_ = nullptr;
  std::string error_text_;
  int32_t element_count_ = 0;
  int32_t context_row_ = 0;
  int32_t unit_row_ = 0;
  int32_t first_data_row_ = 0;
  std::function<void(const std::string&)> progress_;
  std::map<std::string, int32_t> data_columns_;
  std::map<std::string, int32_t> normal_columns_;
  int32_t written_cells_ = 0;
};
