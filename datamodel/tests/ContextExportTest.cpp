/*
 * Checks how an event context writes itself into a spreadsheet layout addressed by row labels and
 * column headings. The fixture builds the keyed sheet in memory and hands it to the export object;
 * each test then adds contexts, exports them and reads cells back by key. Exports share that
 * sheet, so call order matters: the first context fills NAME_CONTEXT1 and the second
 * NAME_CONTEXT2.
 */
#include <gtest/gtest.h>

#include "datamodel/tests/EventContextSupport.h"
#include "office/VExcelExport.h"
#include "platform/fw/UserException.h"
#include "platform/office/Workbook.h"

namespace context_export_test {

using namespace eventtest;

namespace {

using plat::office::Variant;

// A template's layout sheet with the context keys: row labels in column 1, headings in row 1.
class ContextExportTest : public EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
    layout_ = book_.add_sheet("Layout");
    const char* headings[] = {"VAL",          "R",          "G",          "B",
                              "CONTEXTSTART", "CONTEXTEND", "EVENTNAME1", "EVENTVAL1",
                              "EVENTNAME2",   "EVENTVAL2",  "EVENT_COUNT"};
    // The bound must match the length of headings: i = 0 puts VAL in column 2 and i = 10 puts
    // EVENT_COUNT in column 12.
    for (int32_t i = 0; i < 11; ++i) layout_->set_cell(1, 2 + i, std::string(headings[i]));
    const char* labels[] = {"CONTEXT_COUNT", "NAME_CONTEXT1", "NAME_CONTEXT2"};
    for (int32_t i = 0; i < 3; ++i) layout_->set_cell(2 + i, 1, std::string(labels[i]));
    // Row 2, column 2 is where CONTEXT_COUNT meets VAL, so counting starts from 0.
    layout_->set_cell(2, 2, int32_t{0});
    export_.SetLayoutSheet(layout_);
  }

  Variant Cell(const std::string& row, const std::string& column) {
    return export_.GetNamedValue(row, column);
  }

  // Members are destroyed in reverse order, so the book outlives export_, which is given a pointer
  // to one of its sheets.
  plat::office::MemoryWorkbook book_;
  plat::office::MemoryWorksheet* layout_ = nullptr;
  VExcelExport export_;
};

TEST_F(ContextExportTest, TwoContexts_AreCountedNamedAndTheirEventsPlacedOnTheCycle) {
  VEventContext* left = AddContext("Left", {{FC, 1.0}, {FO, 1.6}, {FC, 2.0}, {FC, 3.0}});
  VEventContext* right =
      AddContext("Right", {{FC, 0.5}, {GE, 1.0}, {FO, 1.25}, {FC, 1.5}, {GE, 1.0}});
  left->ExportToExcel(export_);
  right->ExportToExcel(export_);

  EXPECT_EQ(plat::office::to_int32(Cell("CONTEXT_COUNT", "VAL")), 2);
  EXPECT_EQ(plat::office::to_text(Cell("NAME_CONTEXT1", "VAL")), "Left");
  EXPECT_EQ(plat::office::to_text(Cell("NAME_CONTEXT2", "VAL")), "Right");
  // This text is present after two exports that went through, so finding it does not by itself
  // mean a failure.
  EXPECT_EQ(export_.GetErrorText(), "Could not write data to Excel!");

  // Left: red 192, the cycle 1.0 to 2.0 s, the foot off at 60 %; the closing contact is not
  // inside the cycle.
  EXPECT_EQ(plat::office::to_int32(Cell("NAME_CONTEXT1", "R")), 192);
  EXPECT_EQ(plat::office::to_int32(Cell("NAME_CONTEXT1", "G")), 0);
  EXPECT_DOUBLE_EQ(plat::office::to_double(Cell("NAME_CONTEXT1", "CONTEXTSTART")), 1.0);
  // The contacts at 1, 2 and 3 s bound two cycles; an end of 2.0 shows that the first is exported.
  EXPECT_DOUBLE_EQ(plat::office::to_double(Cell("NAME_CONTEXT1", "CONTEXTEND")), 2.0);
  EXPECT_EQ(plat::office::to_text(Cell("NAME_CONTEXT1", "EVENTNAME1")), "Event 2");
  EXPECT_DOUBLE_EQ(plat::office::to_double(Cell("NAME_CONTEXT1", "EVENTVAL1")), 60.0);
  EXPECT_EQ(plat::office::to_int32(Cell("NAME_CONTEXT1", "EVENT_COUNT")), 1);

  // Right: events of every kind in time order; the second general event at 1.0 s is passed over.
  EXPECT_EQ(plat::office::to_int32(Cell("NAME_CONTEXT2", "G")), 192);
  EXPECT_EQ(plat::office::to_text(Cell("NAME_CONTEXT2", "EVENTNAME1")), "Event 2");
  // The cycle runs from 0.5 to 1.5 s, so 1.0 s gives 50 % and 1.25 s gives 75 %.
  EXPECT_DOUBLE_EQ(plat::office::to_double(Cell("NAME_CONTEXT2", "EVENTVAL1")), 50.0);
  EXPECT_DOUBLE_EQ(plat::office::to_double(Cell("NAME_CONTEXT2", "EVENTVAL2")), 75.0);
  EXPECT_EQ(plat::office::to_int32(Cell("NAME_CONTEXT2", "EVENT_COUNT")), 2);
}

// A lone foot off bounds no cycle, so there is nothing to place it on and it is not counted.
TEST_F(ContextExportTest, ContextWithoutCycle_LeavesTheTimesEmpty) {
  VEventContext* left = AddContext("Left", {{FO, 1.0}});
  left->ExportToExcel(export_);
  EXPECT_TRUE(plat::office::is_empty(Cell("NAME_CONTEXT1", "CONTEXTSTART")));
  EXPECT_EQ(plat::office::to_int32(Cell("NAME_CONTEXT1", "EVENT_COUNT")), 0);
}

TEST_F(ContextExportTest, TemplateWithoutTheKeys_StopsTheExport) {
  VEventContext* left = AddContext("Left", {{FC, 1.0}, {FC, 2.0}});
  plat::office::MemoryWorksheet* empty = book_.add_sheet("Empty");
  export_.SetLayoutSheet(empty);
  EXPECT_THROW(left->ExportToExcel(export_), plat::fw::UserException);
  // An untouched sheet shows that the exception comes before anything is written.
  EXPECT_EQ(empty->used_cells(), 0u);
}

}  // namespace

}  // namespace context_export_test
