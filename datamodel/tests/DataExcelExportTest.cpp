/*
 * Checks the cells that single values, scalar series and vector series write into an Excel
 * template, without any cycles involved. The export object maps a name to a column, and its flag
 * chooses between the data sheet and the sheet of normal limits; a name must be registered before
 * ExportToExcel writes anything for it. Series are resampled to the five rows of the template, and
 * their unit goes into a row of its own. Tests that run out of columns announce the expected
 * message box before they start the export.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VRange.h"
#include "datamodel/VVector.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "office/VExcelExport.h"
#include "platform/office/Workbook.h"
#include "platform/prompt/Requests.h"
#include "prefstore/VPreferences.h"

namespace {

using plat::office::Variant;

// A template with 4 elements (5 rows from row 10), the context in row 3 and the unit in row 4.
class DataExcelExportTest : public valuetest::ValueTest {
 protected:
  // Both sheets come from the in-memory workbook, so cells can be read back without Excel. The
  // callback collects the progress texts in order, which shows which columns were really
  // processed.
  void SetUp() override {
    ValueTest::SetUp();
    data_ = book_.add_sheet("Data");
    normal_ = book_.add_sheet("Normal");
    export_.SetDataSheet(data_);
    export_.SetNormalSheet(normal_);
    export_.SetLayoutNumbers(4, 3, 4, 10);
    export_.SetProgressCallback([this](const std::string& text) { progress_.push_back(text); });
  }

  // A scalar series over 0 to 1 s, frames 0 to 10, sample i holding i in the unit (values
  // are held in base units).
  VRef<VDataTimeDoubles> Ramp(const std::string& name, const char* symbol) {
    VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
    series->SetName(name);
    VUnit* unit = U(symbol);
    // Sample i is converted to base units before it is stored, so that reading it in the given
    // unit yields i again: in mm, sample 10 comes out as 10.
    for (int32_t i = 0; i <= 10; ++i)
      series->SetValueAt(i, std::make_unique<VDouble>(unit->ToBase(i), unit), nullptr);
    // 1 s over frames 0 to 10 puts the samples 0.1 s apart, so a time of 0.25 s falls between
    // frames 2 and 3.
    VRange period(0.0, 1.0, U("s"));
    series->SetProperty("TimePeriod", "", &period);
    VRange frames(0.0, 10.0);
    series->SetProperty("FrameRange", "", &frames);
    return series;
  }

  // 4 elements need five rows, since both ends of the curve are written: 10 to 14.
  std::vector<Variant> Column(plat::office::Worksheet* sheet, int32_t column) const {
    std::vector<Variant> cells;
    for (int32_t row = 10; row <= 14; ++row) cells.push_back(sheet->cell(row, column));
    return cells;
  }

  plat::office::MemoryWorkbook book_;
  plat::office::Worksheet* data_ = nullptr;
  plat::office::Worksheet* normal_ = nullptr;
  VExcelExport export_;
  std::vector<std::string> progress_;
};

TEST_F(DataExcelExportTest, SingleValue_WritesUnitAndValueIntoItsColumn) {
  VRef<VDataSingleValue> speed = MakeRef<VDataSingleValue>();
  speed->SetName("Speed");
  speed->SetValueAt(0, std::make_unique<VDouble>(1.25, U("m/s")), nullptr);
  speed->ExportToExcel(export_);  // not in the template: nothing
  EXPECT_TRUE(plat::office::is_empty(data_->cell(10, 2)));

  // Only now does the name have a column; the same call that wrote nothing before fills the unit
  // and value rows.
  export_.AddColumnName("Speed", 2, false);
  speed->ExportToExcel(export_);
  EXPECT_EQ(data_->cell(4, 2), Variant(std::string("m/s")));  // the unit as templates write it
  EXPECT_EQ(data_->cell(10, 2), Variant(1.25));
}

TEST_F(DataExcelExportTest, SingleValue_WithDeviationWritesLimitsIntoTwoNormalColumns) {
  VRef<VDataSingleValue> cadence = MakeRef<VDataSingleValue>();
  cadence->SetName("Cadence");
  cadence->SetValueAt(0, std::make_unique<VDouble>(100.0), std::make_unique<VDouble>(5.0));
  // The registered column takes the upper limit and the one to its left the lower: 100 - 5 = 95
  // goes into column 2 and 100 + 5 = 105 into column 3.
  export_.AddColumnName("Cadence", 3, true);
  cadence->ExportToExcel(export_);
  EXPECT_EQ(normal_->cell(10, 2), Variant(95.0));
  EXPECT_EQ(normal_->cell(10, 3), Variant(105.0));
  // A plain number has no unit to write.
  EXPECT_EQ(plat::office::to_text(normal_->cell(4, 2)), "");
  EXPECT_EQ(plat::office::to_text(normal_->cell(4, 3)), "");
  // A name registered for the normal sheet leaves the data sheet alone.
  EXPECT_TRUE(plat::office::is_empty(data_->cell(10, 3)));

  // Column 1 leaves no room for the lower limit.
  export_.AddColumnName("Cadence", 1, true);
  // The box comes up inside the export call, so its answer has to be ready beforehand. Nothing is
  // written after it.
  prompts().expect_message_box().with_text("two columns per").answer(plat::prompt::kAnswerOk);
  cadence->ExportToExcel(export_);
  EXPECT_TRUE(plat::office::is_empty(normal_->cell(10, 1)));
}

TEST_F(DataExcelExportTest, ScalarSeries_ResamplesTheCurveInItsUnit) {
  VRef<VDataTimeDoubles> series = Ramp("LKneeMoment", "mm");
  export_.AddColumnName("LKneeMoment", 5, false);
  series->ExportToExcel(export_);
  // Times 0, 0.25, ..., 1 s are frames 0, 2.5, ..., 10; the ramp's values in millimetres.
  const std::vector<Variant> expected = {0.0, 2.5, 5.0, 7.5, 10.0};
  const std::vector<Variant> cells = Column(data_, 5);
  // Row 11 (i = 1) lies at frame 2.5, halfway between the samples 2 and 3, and so must hold 2.5.
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(plat::office::to_double(cells[i]), plat::office::to_double(expected[i]), 1e-4) << i;
  EXPECT_EQ(data_->cell(4, 5), Variant(std::string("mm")));
  EXPECT_EQ(progress_, std::vector<std::string>{"LKneeMoment"});
  // This text is present after an export that filled its cells, so finding it does not by itself
  // mean a failure.
  EXPECT_EQ(export_.GetErrorText(), "Could not write data to Excel!");
}

TEST_F(DataExcelExportTest, MomentSeries_UnitRowNamesTheUnitOfTheNumbersWritten) {
  // With "Export Moments to Excel in Nm" a moment's numbers go out in newton metres (per kilogram
  // for a relative moment), and the unit row says so; without it, in the series' own unit.
  struct Case {
    const char* unit;
    // Goes straight into the preference: 1 asks for newton metres, 0 keeps the series' own unit.
    int32_t in_newton_metres;
    // The number expected in the last row, which is sample 10 of the ramp: 10 Nmm become 0.01 Nm
    // and 10 Ncm become 0.1 Nm, while 10 Nm stay 10.
    double last;
    const char* written;
  } cases[] = {
      {"Nmm", 1, 0.01, "Nm"},  {"Nmm/kg", 1, 0.01, "Nm/kg"}, {"Ncm", 1, 0.1, "Nm"},
      {"Nmm", 0, 10.0, "Nmm"}, {"Nm", 1, 10.0, "Nm"},        {"Nmm/kg", 0, 10.0, "Nmm/kg"},
  };
  int32_t column = 1;
  for (const Case& c : cases) {
    // The preference has to be in place before the export, which reads it for both the numbers and
    // the unit row.
    VPreferences::Instance().export_in_newton_metres = c.in_newton_metres;
    // Each case has a name and a column of its own, so no case can pass on cells left by the one
    // before.
    VRef<VDataTimeDoubles> series = Ramp("Moment " + std::to_string(column), c.unit);
    export_.AddColumnName(series->GetName(false), column, false);
    series->ExportToExcel(export_);
    // The tolerance grows with the expected number; a fixed one would be too coarse for 0.01 or
    // needlessly tight for 10.
    EXPECT_NEAR(plat::office::to_double(data_->cell(14, column)), c.last, c.last * 1e-6) << c.unit;
    EXPECT_EQ(data_->cell(4, column), Variant(std::string(c.written))) << c.unit;
    ++column;
  }
}

TEST_F(DataExcelExportTest, ScalarSeries_MissingSamplesLeaveEmptyTexts) {
  VRef<VDataTimeDoubles> series = Ramp("EMG", "V");
  for (int32_t i = 0; i <= 10; ++i)
    series->SetValueAt(i, std::make_unique<VDouble>(std::nan(""), U("V")), nullptr);
  // Only frame 0 has a number again. Row 10 falls exactly on it, while row 11 lies at frame 2.5
  // between two missing samples.
  series->SetValueAt(0, std::make_unique<VDouble>(1.0, U("V")), nullptr);
  export_.AddColumnName("EMG", 1, false);
  series->ExportToExcel(export_);
  EXPECT_NEAR(plat::office::to_double(data_->cell(10, 1)), 1.0, 1e-6);
  // A missing point is written as a text without characters rather than as a NaN number.
  EXPECT_EQ(data_->cell(11, 1), Variant(std::string()));
}

TEST_F(DataExcelExportTest, VectorSeries_WritesEachComponentUnderItsNumber) {
  VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
  series->SetName("LHipAngles");
  for (int32_t i = 0; i <= 10; ++i)
    series->SetValueAt(i, std::make_unique<VVector>(i, 2 * i, 3 * i), nullptr);
  VRange period(0.0, 1.0, U("s"));
  series->SetProperty("TimePeriod", "", &period);
  VRange frames(0.0, 10.0);
  series->SetProperty("FrameRange", "", &frames);
  // The number in brackets picks the component, counted from 1. The second one has no column and
  // is left out, also from the progress texts.
  export_.AddColumnName("LHipAngles (1)", 1, false);
  export_.AddColumnName("LHipAngles (3)", 2, false);
  series->ExportToExcel(export_);
  EXPECT_NEAR(plat::office::to_double(data_->cell(14, 1)), 10.0, 1e-4);
  // Row 12 is 0.5 s, frame 5, where the third component is 3 * 5 = 15.
  EXPECT_NEAR(plat::office::to_double(data_->cell(12, 2)), 15.0, 1e-4);
  EXPECT_EQ(progress_, (std::vector<std::string>{"LHipAngles (1)", "LHipAngles (3)"}));
}

TEST_F(DataExcelExportTest, SeriesWithDeviations_NeedsTwoColumnsForItsLimits) {
  VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
  series->SetName("Normal");
  // Every sample is 10 with a deviation of 2, so each row expects the same limits wherever its
  // time falls.
  for (int32_t i = 0; i <= 10; ++i)
    series->SetValueAt(i, std::make_unique<VDouble>(10.0), std::make_unique<VDouble>(2.0));
  // The limits need the registered column and the one before it, and column 1 has none before it.
  export_.AddColumnName("Normal", 1, true);
  prompts()
      .expect_message_box()
      .with_text("Insufficient number of columns")
      .answer(plat::prompt::kAnswerOk);
  series->ExportToExcel(export_);
  EXPECT_TRUE(plat::office::is_empty(normal_->cell(10, 1)));

  // Registering the name again moves it to column 4: the lower limit 10 - 2 = 8 goes into column 3
  // and the upper limit 12 into column 4, in all five rows.
  export_.AddColumnName("Normal", 4, true);
  series->ExportToExcel(export_);
  for (int32_t row = 10; row <= 14; ++row) {
    EXPECT_NEAR(plat::office::to_double(normal_->cell(row, 3)), 8.0, 1e-6) << row;
    EXPECT_NEAR(plat::office::to_double(normal_->cell(row, 4)), 12.0, 1e-6) << row;
  }
}

}  // namespace
