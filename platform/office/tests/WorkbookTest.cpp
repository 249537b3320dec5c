/*
 * Fixes how cell values convert to text and numbers, and how the in-memory sheet and workbook
 * address, clear and search cells. Rows, columns and sheet numbers all count from 1.
 */
#include <gtest/gtest.h>

#include "platform/office/AutomationError.h"
#include "platform/office/Workbook.h"

namespace plat::office {
namespace {

TEST(Variant, ConvertsCellsToTextAndNumbers) {
  EXPECT_EQ(to_text(Variant()), "");
  EXPECT_EQ(to_text(Variant(int32_t{12})), "12");
  EXPECT_EQ(to_text(Variant(0.1)), "0.1");
  EXPECT_EQ(to_double(Variant()), 0.0);
  EXPECT_EQ(to_double(Variant(std::string(" 2.5 "))), 2.5);
  EXPECT_EQ(to_int32(Variant(std::string("7"))), 7);
  // Rounds to the nearest whole number; cutting off would give 6.
  EXPECT_EQ(to_int32(Variant(6.9)), 7);
  EXPECT_THROW(to_double(Variant(std::string("seven"))), AutomationError);
  // Beyond the int32_t maximum of 2147483647, so it throws instead of wrapping.
  EXPECT_THROW(to_int32(Variant(1e12)), AutomationError);
}

TEST(MemoryWorksheet, KeepsCellsAndRefusesCellsOutsideTheSheet) {
  MemoryWorksheet sheet("Data");
  sheet.set_cell(3, 2, 4.5);
  EXPECT_EQ(std::get<double>(sheet.cell(3, 2)), 4.5);
  // Row comes first, so (2, 3) is a different cell from (3, 2).
  EXPECT_TRUE(is_empty(sheet.cell(2, 3)));
  sheet.set_cell(3, 2, Variant());
  EXPECT_EQ(sheet.used_cells(), 0u);
  EXPECT_THROW(sheet.cell(0, 1), AutomationError);
  EXPECT_THROW(sheet.set_cell(1, 0, 1.0), AutomationError);
}

TEST(MemoryWorksheet, FindsInSearchOrderWithTheTopLeftCellLast) {
  MemoryWorksheet sheet("VAL");
  sheet.set_cell(1, 1, std::string("KEY"));
  sheet.set_cell(2, 5, std::string("KEY"));
  sheet.set_cell(4, 2, std::string("KEY"));
  // By rows, row 2 comes before row 4; by columns, column 2 comes before column 5. Cell (1, 1)
  // matches as well but is tried last.
  EXPECT_EQ(sheet.find("KEY", SearchOrder::ByRows), (CellRef{2, 5}));
  EXPECT_EQ(sheet.find("KEY", SearchOrder::ByColumns), (CellRef{4, 2}));
  sheet.set_cell(2, 5, Variant());
  sheet.set_cell(4, 2, Variant());
  EXPECT_EQ(sheet.find("KEY", SearchOrder::ByRows), (CellRef{1, 1}));
  EXPECT_FALSE(sheet.find("key", SearchOrder::ByRows).has_value());
}

TEST(MemoryWorkbook, NumbersSheetsFromOne) {
  MemoryWorkbook book;
  book.add_sheet("VAL");
  book.add_sheet("Data");
  EXPECT_EQ(book.sheet_count(), 2);
  EXPECT_EQ(book.sheet(2)->name(), "Data");
  // A sheet number out of range gives a null pointer, whereas a bad cell position throws.
  EXPECT_EQ(book.sheet(0), nullptr);
  EXPECT_EQ(book.sheet(3), nullptr);
}

}  // namespace
}  // namespace plat::office
