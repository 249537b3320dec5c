/*
 * Checks which numbers reach the worksheet cells when data of a trial with foot contact events are
 * exported to Excel. The fixture supplies a trial folder, an in-memory workbook and the export
 * object; a test puts data into a folder of the trial, registers a column for the data's name and
 * only then calls ExportToExcel. The expected numbers follow from the ramp: 4 elements give five
 * rows, 10 to 14, a quarter of a cycle apart, so neighbouring rows differ by 2.5.
 */
#include <gtest/gtest.h>

#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/tests/EnvelopeDouble.h"
#include "datamodel/tests/EventContextSupport.h"
#include "office/VExcelExport.h"
#include "platform/office/Workbook.h"

namespace cycle_export_test {

using namespace eventtest;

namespace {

using plat::office::Variant;

// Data of a trial with the context Left (foot contacts at 1, 2 and 3 s) sent to a template of
// 4 elements: context in row 3, unit in row 4, data from row 10.
class CycleExportTest : public EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
    // Zero masks leave both cycles, 1 to 2 s and 2 to 3 s, included; the average over all cycles
    // needs the two of them.
    AddContext("Left", {{FC, 1.0}, {FC, 2.0}, {FC, 3.0}})->SetMasks(0, 0);
    VRef<VTreeNode> angles = MakeRef<VTreeNode>(element_type::kAngles);
    trial_->AddChild(angles.get(), true);
    angles_ = angles.get();
    data_ = book_.add_sheet("Data");
    export_.SetDataSheet(data_);
    export_.SetNormalSheet(book_.add_sheet("Normal"));
    export_.SetLayoutNumbers(4, 3, 4, 10);
  }

  // 100 frames per second from 0 s; the value at t seconds is 10 t.
  VDataTimeDoubles* AddSeries(const std::string& name) {
    VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
    series->SetName(name);
    // 4 s over 400 frames puts frame f at f / 100 s, so its value f / 10 is 10 t. Both ends have a
    // sample, hence 401 of them.
    const VDouble period(4.0, U("s"));
    series->SetProperty("TimePeriod", "", &period);
    const VDouble frames(400);
    series->SetProperty("FrameRange", "", &frames);
    for (int32_t f = 0; f <= 400; ++f)
      series->AppendValue(std::make_unique<VDouble>(f / 10.0), nullptr);
    // The folder's reference keeps the series alive once the local one goes, so the returned raw
    // pointer stays usable.
    angles_->AddData(series.get());
    return series.get();
  }

  double Cell(int32_t row, int32_t column) const {
    return plat::office::to_double(data_->cell(row, column));
  }

  VTreeNode* angles_ = nullptr;
  plat::office::MemoryWorkbook book_;
  plat::office::Worksheet* data_ = nullptr;
  VExcelExport export_;
};

TEST_F(CycleExportTest, Series_ExportsTheFirstIncludedCycleOrTheAverageOfAll) {
  VDataTimeDoubles* knee = AddSeries("LKneeAngles");
  export_.AddColumnName("LKneeAngles", 2, false);
  knee->ExportToExcel(export_);
  EXPECT_EQ(data_->cell(3, 2), Variant(std::string("Left")));
  // Row 12 (j = 2) is the middle of the first cycle, 1.5 s, and holds 15.
  for (int32_t j = 0; j <= 4; ++j) EXPECT_NEAR(Cell(10 + j, 2), 10 + 2.5 * j, 1e-3) << j;

  // With 1 here the column takes the mean of both cycles: row 12 becomes (15 + 25) / 2 = 20,
  // written over the earlier number.
  VPreferences::Instance().nominated_cycles[VPreferences::kNominatedForExport] = 1;
  knee->ExportToExcel(export_);
  for (int32_t j = 0; j <= 4; ++j) EXPECT_NEAR(Cell(10 + j, 2), 15 + 2.5 * j, 1e-3) << j;
}

TEST_F(CycleExportTest, SingleValue_WritesItsContextAboveTheValue) {
  VRef<VDataSingleValue> speed = MakeRef<VDataSingleValue>();
  speed->SetName("LStepLength");
  speed->SetValueAt(0, std::make_unique<VDouble>(0.7), nullptr);
  angles_->AddData(speed.get());
  export_.AddColumnName("LStepLength", 1, false);
  speed->ExportToExcel(export_);
  EXPECT_EQ(data_->cell(3, 1), Variant(std::string("Left")));
  EXPECT_EQ(data_->cell(10, 1), Variant(0.7));
}

}  // namespace

namespace {

using envelopetest::Doubler;
using envelopetest::EnvelopeServices;

TEST_F(CycleExportTest, AnalogueSeries_IsExportedThroughTheEnvelopeWhichGoesAfterwards) {
  EnvelopeServices services;
  ScopedDataModelServices scope(services);
  VRef<VTreeNode> analogue = MakeRef<VTreeNode>(element_type::kAnalogueData);
  trial_->AddChild(analogue.get(), true);
  VDataTimeDoubles* emg = AddSeries("LEMG");
  // AddSeries has put the signal into the angles folder. It joins the analogue folder before it
  // leaves that one, so a reference to it remains throughout.
  analogue->AddData(emg);
  angles_->RemoveElement(emg);
  export_.AddColumnName("LEMG", 3, false);
  emg->ExportToExcel(export_);
  for (int32_t j = 0; j <= 4; ++j) EXPECT_NEAR(Cell(10 + j, 3), 2 * (10 + 2.5 * j), 1e-3) << j;
  // The envelope is attached for the export only; afterwards the signal has no function and no
  // Doubler is left alive.
  EXPECT_EQ(emg->GetFunction(), nullptr);
  EXPECT_EQ(Doubler::live, 0);
}

}  // namespace

}  // namespace cycle_export_test
