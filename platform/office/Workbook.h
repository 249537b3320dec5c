#pragma once
// Workbooks as plain objects: named worksheets of cells addressed by 1-based row and column, and
// the search a template's keys are found by. `MemoryWorkbook` keeps its sheets in memory; it is
// what headless runs and tests export into.
//
// Workbooks belong to the user-interface thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/office/Variant.h"

namespace plat::office {

struct CellRef {
  int32_t row = 0;
  int32_t column = 0;
  bool operator==(const CellRef&) const = default;
};

enum class SearchOrder { ByRows, ByColumns };

class Worksheet {
 public:
  virtual ~Worksheet() = default;
  virtual std::string name() const = 0;
  // An empty Variant for a cell never written. Rows and columns below 1 throw AutomationError.
  virtual Variant cell(int32_t row, int32_t column) const = 0;
  virtual void set_cell(int32_t row, int32_t column, Variant value) = 0;
  // The first cell whose text equals `what` exactly, searched row by row or column by column
  // starting after the top-left cell, which comes last (as a spreadsheet's find does).
  virtual std::optional<CellRef> find(std::string_view what, SearchOrder order) const = 0;
};

class Workbook {
 public:
  virtual ~Workbook() = default;
  virtual int32_t sheet_count() const = 0;
  // 1-based; null outside 1..sheet_count().
  virtual Worksheet* sheet(int32_t index) = 0;
};

class MemoryWorksheet final : public Worksheet {
 public:
  explicit MemoryWorksheet(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  Variant cell(int32_t row, int32_t column) const override;
  void set_cell(int32_t row, int32_t column, Variant value) override;
  std::optional<CellRef> find(std::string_view what, SearchOrder order) const override;

  // Count of cells holding a value.
  size_t used_cells() const { return cells_.size(); }

 private:
  std::string name_;
  std::map<std::pair<int32_t, int32_t>, Variant> cells_;  // (row, column)
};

class MemoryWorkbook final : public Workbook {
 public:
  MemoryWorksheet* add_sheet(std::string name);
  int32_t sheet_count() const override { return static_cast<int32_t>(sheets_.size()); }
  Worksheet* sheet(int32_t index) override;

 private:
  std::vector<std::unique_ptr<MemoryWorksheet>> sheets_;
};

}  // namespace plat::office
