#pragma once
// Workbooks as .xlsx files (Office Open XML spreadsheet packages). `XlsxWorkbook::open` reads a
// template workbook; its worksheets are found, searched, read and written through the Workbook
// interface; `save_as` writes the result as a new file.
//
// Only what is written changes: the parts of the package that hold no written cell are saved
// byte for byte as they were read, and in a written worksheet every row without a written cell
// keeps its text. A written cell keeps its style; a written text goes into the cell itself, so
// the shared text table stays as it was. Writing over a formula drops the workbook's calculation
// chain (a cache the spreadsheet rebuilds), and any written value asks the spreadsheet to
// recalculate the formulas when it opens the file, so that they show the new values.
//
// A cell that holds the formula of a range (a shared or array formula's first cell) refuses to be
// written: the other cells of the range would lose their formula.
//
// Workbooks belong to the user-interface thread.

#include <memory>
#include <string>
#include <vector>

#include "platform/office/Package.h"
#include "platform/office/Workbook.h"

namespace plat::office {

class XlsxWorksheet;

class XlsxWorkbook final : public Workbook {
 public:
  // Reads the workbook at `path`. A file that is not a readable workbook throws AutomationError
  // naming the file and what is wrong with it.
  static std::unique_ptr<XlsxWorkbook> open(const std::string& path);
  // A new, empty workbook of one worksheet.
  static std::unique_ptr<XlsxWorkbook> create(const std::string& sheet_name = "Sheet1");
  ~XlsxWorkbook() override;

  int32_t sheet_count() const override;
  Worksheet* sheet(int32_t index) override;

  // Writes the workbook to `path` (see Package::write for the rules on existing files).
  void save_as(const std::string& path, Package::Replace replace = Package::Replace::Never);

  const std::string& path() const { return path_; }
  bool modified() const;

 private:
  XlsxWorkbook() = default;
  // Reads the worksheets of the package.
  void load();

  std::string path_;
  Package package_;
  std::vector<std::unique_ptr<XlsxWorksheet>> sheets_;
};

}  // namespace plat::office
