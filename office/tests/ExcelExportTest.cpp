/*
 * Checks the exporter against a workbook held in memory, so no Excel file is read or written.
 * SetUp fills the layout sheet and hands all three sheets to the exporter; the tests then call it
 * and compare its getters, its error text or the cells themselves. Cells are addressed row first,
 * then column, both counted from 1. Names are looked up only after ReadLayout has run.
 */
#include <gtest/gtest.h>

#include "office/VExcelExport.h"
#include "platform/fw/UserException.h"
#include "platform/office/AutomationError.h"
#include "platform/office/Workbook.h"
#include "platform/testkit/Fixture.h"

namespace {

using plat::office::Variant;

// A template: the layout keys on the first sheet under the heading "VAL", data names along row 2
// of the data and normative sheets.
class ExcelExportTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    layout = book.add_sheet("Layout");
    data = book.add_sheet("Data");
    normal = book.add_sheet("Normal");
    layout->set_cell(1, 3, std::string("VAL"));
    const char* keys[] = {"NUM_ELEM", "CONTEXT_ROW",   "FIRST_DATA_ROW",
                          "UNIT_ROW", "DATA_NAME_ROW", "NAME_DATA"};
    // The types are mixed on purpose: a whole number, a double and a text must all come back as
    // plain numbers, so "5" is expected as 5 and 3.0 as 3.
    Variant values[] = {int32_t{50}, 3.0,        std::string("5"),
                        int32_t{4},  int32_t{2}, std::string("Data")};
    // Keys go to column 1 and values to column 3, under the heading: i = 2 puts FIRST_DATA_ROW and
    // its "5" on row 4.
    for (int32_t i = 0; i < 6; ++i) {
      layout->set_cell(2 + i, 1, std::string(keys[i]));
      layout->set_cell(2 + i, 3, values[i]);
    }
    export_.SetLayoutSheet(layout);
    export_.SetDataSheet(VExcelExport::GetWorksheet(book, "Data"));
    export_.SetNormalSheet(VExcelExport::GetWorksheet(book, "Normal"));
  }

  // Declared before the exporter, so it is destroyed after it; the sheet pointers below point into
  // this workbook.
  plat::office::MemoryWorkbook book;
  plat::office::MemoryWorksheet* layout = nullptr;
  plat::office::MemoryWorksheet* data = nullptr;
  plat::office::MemoryWorksheet* normal = nullptr;
  VExcelExport export_;
};

TEST_F(ExcelExportTest, ReadsTheLayoutAndIndexesNamesUpToTheFirstGap) {
  data->set_cell(2, 1, std::string("LKneeAngles"));
  data->set_cell(2, 2, std::string("Speed"));
  data->set_cell(2, 3, std::string("LKneeAngles"));
  data->set_cell(2, 5, std::string("AfterTheGap"));
  normal->set_cell(2, 2, std::string("NotIndexed"));  // column 1 is empty: nothing is indexed

  export_.ReadLayout();

  EXPECT_EQ(export_.GetElementCount(), 50);
  EXPECT_EQ(export_.GetContextRow(), 3);
  EXPECT_EQ(export_.GetFirstDataRow(), 5);
  EXPECT_EQ(export_.GetUnitRow(), 4);
  EXPECT_EQ(export_.FindIndex("LKneeAngles", false), 3);  // the later column
  EXPECT_EQ(export_.FindIndex("Speed", false), 2);
  EXPECT_EQ(export_.FindIndex("AfterTheGap", false), -1);
  EXPECT_EQ(export_.FindIndex("Speed", true), -1);
  EXPECT_EQ(export_.FindIndex("NotIndexed", true), -1);
}

TEST_F(ExcelExportTest, NamedValuesSitWhereTheRowLabelMeetsTheHeading) {
  EXPECT_EQ(plat::office::to_text(export_.GetNamedValue("NAME_DATA", "VAL")), "Data");
  export_.SetNamedValue("NUM_ELEM", "VAL", int32_t{100});
  // NUM_ELEM is on row 2 and VAL heads column 3. std::get also requires that the cell still holds
  // an int32_t.
  EXPECT_EQ(std::get<int32_t>(layout->cell(2, 3)), 100);
}

TEST_F(ExcelExportTest, AMissingKeyDescribesItselfAndEndsQuietly) {
  EXPECT_THROW(export_.GetNamedValue("CONTEXT_COUNT", "VAL"), plat::fw::UserException);
  EXPECT_EQ(export_.GetErrorText(), "Can't find parameter in Excel template!\n(CONTEXT_COUNT,VAL)");
}

TEST_F(ExcelExportTest, SheetLookupAndCellsOfAMissingSheet) {
  EXPECT_EQ(VExcelExport::GetWorksheet(book, "data"), nullptr);  // names compare exactly
  EXPECT_THROW(export_.SetCell(nullptr, 1, 1, 1.0), plat::office::AutomationError);
  // Starts at row 5 of column 2 and goes down: the empty value in the middle takes up row 6
  // without filling it, so "x" lands on row 7.
  export_.SetColumn(data, 5, 2, {1.0, Variant(), std::string("x")});
  EXPECT_EQ(std::get<double>(data->cell(5, 2)), 1.0);
  EXPECT_TRUE(plat::office::is_empty(data->cell(6, 2)));
  EXPECT_EQ(std::get<std::string>(data->cell(7, 2)), "x");
}

}  // namespace
