/*
 * Checks the data objects that hold one value or a row of values with optional deviations:
 * averaging, missing values, records, display text, context menus, descriptions and the ownership
 * of an attached function. The tests build an object, often through the fixture's helpers, and
 * compare what it answers; the record tests pass it through an in-memory stream and compare a
 * fresh copy with what was written. The trace colour counter and the count of live functions are
 * static, so the tests that use them reset them first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VDataMultipleValue.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VZeroValue.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"

namespace {

class DataObjectTest : public valuetest::ValueTest {
 protected:
  static std::unique_ptr<VType> D(double value) { return std::make_unique<VDouble>(value); }

  // Gives an object with one value and no deviation: the null third argument leaves the deviation
  // out. Tests that need a deviation call SetValueAt(0, ...) again with both.
  static VRef<VDataSingleValue> Single(double value) {
    VRef<VDataSingleValue> data = MakeRef<VDataSingleValue>();
    data->SetValueAt(0, D(value), nullptr);
    return data;
  }

  // Writes the object's record to a memory file and reads it into a fresh object of its class.
  template <typename T>
  static VRef<T> RoundTrip(T& data) {
    std::ostringstream out;
    {
      // The writing stream has a block of its own, so it is flushed and destroyed before the text
      // is taken out of the buffer.
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      data.Write(stream);
      stream.Flush();
    }
    std::istringstream in(out.str());
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    // CreateInstance() returns a base reference to a new object of data's own class, and the cast
    // brings it back to T. The cast must succeed, because the next line uses the copy without a
    // check.
    VRef<T> copy = DynamicRefCast<T>(data.CreateInstance());
    copy->Read(stream);
    return copy;
  }
};

// A data function that counts how many of its kind are alive.
class CountedFunction : public VDataFunctionBase {
 public:
  // One count for all instances. It is not tied to a test, so a test sets it to 0 before it starts
  // counting.
  static inline int live = 0;
  CountedFunction() { ++live; }
  // Overrides a virtual destructor, so deleting a function through a VDataFunctionBase pointer
  // lowers the count too.
  ~CountedFunction() override { --live; }
  const VType* Evaluate(VData&, int32_t, bool) override { return nullptr; }
};

// Each call folds one sample into the running mean and deviation, and the population grows with
// it. For 10, 20 and 30 the mean is 20 and the sample deviation is sqrt((100 + 0 + 100) / 2) = 10.
TEST_F(DataObjectTest, Averaging_AddsAndRemovesSamplesByCombinedMeanAndDeviation) {
  VRef<VDataSingleValue> average = MakeRef<VDataSingleValue>();
  VRef<VDataSingleValue> samples[3] = {Single(10), Single(20), Single(30)};
  for (auto& sample : samples) average->AddToAverage(*sample, 0, 0, true);

  EXPECT_DOUBLE_EQ(average->GetValueAt(0).AsDouble(), 20.0);
  EXPECT_DOUBLE_EQ(average->GetDeviationAt(0).AsDouble(), 10.0);
  EXPECT_EQ(average->GetPopulation(), 3);

  // With false the sample is taken out again, and the new population is returned. 10 and 20
  // remain: mean 15, deviation sqrt((25 + 25) / 1) = 7.0710678.
  EXPECT_EQ(average->AddToAverage(*samples[2], 0, 0, false), 2);
  EXPECT_DOUBLE_EQ(average->GetValueAt(0).AsDouble(), 15.0);
  EXPECT_NEAR(average->GetDeviationAt(0).AsDouble(), 7.0710678, 1e-6);
}

TEST_F(DataObjectTest, Averaging_IgnoresAnObjectWithoutAValue) {
  VRef<VDataSingleValue> average = Single(4);
  // The population is set to 2 by hand, so an empty sample that was counted by mistake would show
  // up as 3.
  average->SetPopulation(2);
  VRef<VDataSingleValue> empty = MakeRef<VDataSingleValue>();
  EXPECT_EQ(average->AddToAverage(*empty, 0, 0, true), 2);
  EXPECT_DOUBLE_EQ(average->GetValueAt(0).AsDouble(), 4.0);
}

TEST_F(DataObjectTest, IgnoreStdev_CountsAsOneSampleAndHidesDeviations) {
  VRef<VDataMultipleValue> data = MakeRef<VDataMultipleValue>();
  data->SetValueAt(0, D(1), D(0.5));
  data->SetPopulation(7);
  data->SetIgnoreStdev(1);
  // The 7 given above reads as 1 while the flag is set, because one sample has no spread to
  // report.
  EXPECT_EQ(data->GetPopulation(), 1);
  // Compares addresses: the answer must be the registry's shared zero object, not just some value
  // equal to zero.
  EXPECT_EQ(&data->GetDeviationAt(0), &VTypeRegistry::Instance().GetZeroValue());
}

TEST_F(DataObjectTest, MultipleValue_SetAtLaterIndexLeavesEmptyEntriesAsNoValue) {
  VRef<VDataMultipleValue> data = MakeRef<VDataMultipleValue>();
  // Setting index 5 of an empty object grows it to six entries, 0 to 5, of which the first five
  // were never given a value.
  data->SetValueAt(5, D(2), D(0.1));
  EXPECT_EQ(data->GetValueCount(), 6);
  EXPECT_TRUE(data->HasDeviation());
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(&data->GetValueAt(i), &VTypeRegistry::Instance().GetNoValue()) << i;
  // Reading outside the range, past the end or below zero, gives the shared no-value object, so a
  // reader needs no bounds check. Writing at a negative index throws instead.
  EXPECT_EQ(&data->GetValueAt(6), &VTypeRegistry::Instance().GetNoValue());
  EXPECT_EQ(&data->GetValueAt(-1), &VTypeRegistry::Instance().GetNoValue());
  EXPECT_THROW(data->SetValueAt(-1, D(1), nullptr), std::invalid_argument);
}

// A deviation first given at a later index is kept and survives a save and a reload.
TEST_F(DataObjectTest, MultipleValue_DeviationFirstGivenLaterIsKeptAndWritten) {
  VRef<VDataMultipleValue> data = MakeRef<VDataMultipleValue>();
  data->SetName("LKneeAngles");
  // Three entries go in without a deviation, so the deviation at index 3 is the first one and has
  // nothing stored before it.
  for (int i = 0; i < 3; ++i) data->AppendValue(D(i), nullptr);
  data->SetValueAt(3, D(3), D(0.25));
  ASSERT_TRUE(data->HasDeviation());

  VRef<VDataMultipleValue> copy = RoundTrip(*data);
  EXPECT_EQ(copy->GetDisplayName(), "LKneeAngles");
  ASSERT_EQ(copy->GetValueCount(), 4);
  ASSERT_TRUE(copy->HasDeviation());
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(copy->GetValueAt(i).AsDouble(), i);
  EXPECT_DOUBLE_EQ(copy->GetDeviationAt(3).AsDouble(), 0.25);
  // An entry that had no deviation must come back unset, not as a deviation of zero.
  EXPECT_FALSE(copy->GetDeviationAt(0).IsSet());
}

TEST_F(DataObjectTest, SingleValue_RoundTripsWithAndWithoutDeviation) {
  VRef<VDataSingleValue> with = Single(1.5);
  with->SetValueAt(0, D(1.5), D(0.5));
  with->SetPopulation(4);
  with->SetContextName("Left");
  VRef<VDataSingleValue> copy = RoundTrip(*with);
  EXPECT_DOUBLE_EQ(copy->GetValueAt(0).AsDouble(), 1.5);
  EXPECT_DOUBLE_EQ(copy->GetDeviationAt(0).AsDouble(), 0.5);
  EXPECT_EQ(copy->GetPopulation(), 4);
  EXPECT_EQ(copy->GetContextName(), "Left");

  // An object with neither value nor deviation must also write a record that can be read, and come
  // back just as empty.
  VRef<VDataSingleValue> empty = MakeRef<VDataSingleValue>();
  VRef<VDataSingleValue> empty_copy = RoundTrip(*empty);
  EXPECT_FALSE(empty_copy->HasValues());
  EXPECT_FALSE(empty_copy->HasDeviation());
}

TEST_F(DataObjectTest, SingleValue_UnknownValueTypeAbandonsTheRead) {
  VRef<VDataSingleValue> data = Single(1);
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    data->Write(stream);
    stream.Flush();
  }
  std::string file = out.str();
  const size_t at = file.find("double");
  // Guards the replace below: with npos as its position it would throw, and the test would stop
  // for the wrong reason.
  ASSERT_NE(at, std::string::npos);
  // The value's type is stored by name. The damaged name has the same length, so the rest of the
  // record stays in place and the unknown name is what stops the read.
  file.replace(at, 6, "dooble");
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  VRef<VDataSingleValue> copy = MakeRef<VDataSingleValue>();
  EXPECT_ANY_THROW(copy->Read(stream));
}

TEST_F(DataObjectTest, DisplayText_ShowsNameValuesAndNoData) {
  VRef<VDataMultipleValue> data = MakeRef<VDataMultipleValue>();
  data->SetName("Cadence");
  EXPECT_EQ(data->GetDisplayText(true, false), "Cadence: No data");
  VRef<VDataSingleValue> single = MakeRef<VDataSingleValue>();
  single->SetName("Speed");
  single->SetValueAt(0, std::make_unique<VDouble>(2, U("m/s")), std::make_unique<VDouble>(0.5));
  const std::string text = single->GetDisplayText(true, true);
  // rfind with position 0 can match at the very start, so this tests that the text begins with the
  // name.
  EXPECT_EQ(text.rfind("Speed: ", 0), 0u) << text;
  // \xC2\xB1 is the plus-minus sign in UTF-8.
  EXPECT_NE(text.find(" \xC2\xB1 "), std::string::npos) << "deviation shown by default: " << text;
  // The unit stands once, at the end, after the deviation, which was itself given without a unit.
  EXPECT_EQ(text.substr(text.size() - 4), " m/s") << text;
  // The preference is looked up when the text is made, so an object that already exists follows
  // the change.
  VPreferences::Instance().display_stdev_with_value = 0;
  EXPECT_EQ(single->GetDisplayText(false, false).find("\xC2\xB1"), std::string::npos);
}

// One way to say "no value": a missing scalar sample (not-a-number), a missing vector sample and
// an ignored deviation all read as nothing, never "nan" with a unit or a sign before nothing.
TEST_F(DataObjectTest, MissingValuesReadAsNothing) {
  // A not-a-number value drops its unit as well; the set value two lines below keeps it.
  EXPECT_EQ(VDouble(std::nan(""), U("W")).AsVString(true).GetText(), "");
  EXPECT_EQ(VNoValue().AsVString(true).GetText(), "");
  EXPECT_EQ(VDouble(2.0, U("W")).AsVString(true).GetText(), "2.00 W");

  VRef<VDataSingleValue> cadence = MakeRef<VDataSingleValue>();
  cadence->SetName("Cadence");
  cadence->SetValueAt(0, std::make_unique<VDouble>(116.0), std::make_unique<VDouble>(11.2));
  EXPECT_EQ(cadence->GetDisplayText(false, false), "116 \xC2\xB1 11.2");
  cadence->SetIgnoreStdev(1);
  // Ignoring the deviation must remove the sign together with the number, leaving the bare value.
  EXPECT_EQ(cadence->GetDisplayText(false, false), "116");
}

TEST_F(DataObjectTest, Function_IsReleasedWhenReplacedOrWhenTheObjectDies) {
  CountedFunction::live = 0;
  {
    VRef<VDataSingleValue> data = Single(1);
    data->SetFunction(new CountedFunction);
    EXPECT_EQ(CountedFunction::live, 1);
    // The object owns the raw pointer it is given. Setting another one deletes the first, so the
    // count stays at 1 rather than reaching 2.
    data->SetFunction(new CountedFunction);  // the first one goes
    EXPECT_EQ(CountedFunction::live, 1);

    // Ownership passes back to the caller, who must hand the function over again or delete it.
    VDataFunctionBase* taken = data->TakeFunction();  // handed back, not freed
    EXPECT_EQ(data->GetFunction(), nullptr);
    EXPECT_EQ(CountedFunction::live, 1);
    data->SetFunction(taken);
    // Deletes the attached function, unlike TakeFunction(), so the count falls to 0.
    data->ReleaseFunction();
    EXPECT_EQ(CountedFunction::live, 0);
    // Left attached on purpose: the end of the block destroys the object, which must delete this
    // one.
    data->SetFunction(new CountedFunction);
  }
  EXPECT_EQ(CountedFunction::live, 0);
}

TEST_F(DataObjectTest, TraceColours_CycleThroughTenColours) {
  VDataSingleValue::ResetTraceColours();
  EXPECT_EQ(VDataSingleValue::NextTraceColour(), 0x000080u);
  // One colour was taken above and eight are skipped here, so the next call gives the tenth, the
  // last of the cycle.
  for (int i = 1; i < 9; ++i) VDataSingleValue::NextTraceColour();
  EXPECT_EQ(VDataSingleValue::NextTraceColour(), 0x000000u);
  EXPECT_EQ(VDataSingleValue::NextTraceColour(), 0x000080u);  // the eleventh trace
}

TEST(DataCombine, RemovingTheLastButOneLeavesNoDeviation) {
  double mean = 0, deviation = 0;
  // Takes the sample 20 out of a pair with mean 15: (15 * 2 - 20 * 1) / 1 = 10. One sample has no
  // spread, so the deviation must be exactly 0, not a rounding remainder of the rounded 7.0710678.
  VData::CombineMeanAndDeviation(mean, deviation, 15, 7.0710678, 2, 20, 0, 1, false);
  EXPECT_DOUBLE_EQ(mean, 10.0);
  EXPECT_EQ(deviation, 0.0);
}

}  // namespace

#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"

namespace {

using namespace plat::menu;

TEST_F(DataObjectTest, ContextMenu_SingleValueOffersTextTableAndGraph) {
  VRef<VDataSingleValue> data = Single(1);
  Menu menu;
  data->BuildContextMenu(menu);
  ASSERT_EQ(menu.count(), 3);
  EXPECT_EQ(menu.text(32840, kByCommand), "Display as Text");
  // The default item is greyed here, so it is found only when disabled items are let into the
  // search.
  EXPECT_EQ(menu.default_item(false, kDefaultUseDisabled), 32840u);
  EXPECT_TRUE(menu.state(32840, kByCommand) & kGrayed) << "no open report";
  EXPECT_TRUE(menu.state(33138, kByCommand) & kGrayed);
  EXPECT_EQ(menu.text(33203, kByCommand), "Add to Graph");

  // A second object of the selection turns the same items plural instead of adding its own.
  data->BuildContextMenu(menu);
  EXPECT_EQ(menu.count(), 3);
  EXPECT_EQ(menu.text(32840, kByCommand), "Display All");
}

TEST_F(DataObjectTest, ContextMenu_MultipleValueSaysNoDataUntilItHasValues) {
  VRef<VDataMultipleValue> data = MakeRef<VDataMultipleValue>();
  Menu menu;
  data->BuildContextMenu(menu);
  ASSERT_EQ(menu.count(), 1);
  EXPECT_EQ(menu.text(32836, kByCommand), "No data");
  EXPECT_TRUE(menu.state(32836, kByCommand) & kGrayed);

  data->AppendValue(D(1), nullptr);
  // The same menu is filled again. The "No data" item from the first call must be taken out, or it
  // would stand beside the real items.
  data->BuildContextMenu(menu);
  EXPECT_EQ(menu.position_of(32836), -1);
  EXPECT_EQ(menu.text(32840, kByCommand), "Display as Text");
}

}  // namespace

namespace {

TEST_F(DataObjectTest, Description_NamesOriginSubjectSamplesAndPopulation) {
  VRef<VTreeNode> root = MakeRef<VTreeNode>("Report", element_type::kNone);
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk01", element_type::kFile);
  VRef<VTreeNode> subject = MakeRef<VTreeNode>("Jane", element_type::kSubjectData);
  root->AddChild(trial.get(), false);
  trial->AddChild(subject.get(), false);
  VRef<VDataMultipleValue> angles = MakeRef<VDataMultipleValue>();
  angles->SetName("LKneeAngles");
  for (int32_t i = 0; i < 3; ++i)
    angles->SetValueAt(i, std::make_unique<VDouble>(i), std::make_unique<VDouble>(0.5));
  angles->SetPopulation(4);
  // Outside a tree there is no origin or subject to name, so the text holds just the object's own
  // lines.
  EXPECT_EQ(angles->GetDescription(),
            "Data object: LKneeAngles\r\nSamples: 3\r\nAveraged population: 4\r\n");
  // Now the folders above supply two more lines: the file folder gives the origin and the subject
  // folder gives the subject's name.
  subject->AddData(angles.get());
  EXPECT_EQ(angles->GetDescription(),
            "Data object: LKneeAngles\r\nData origin: Walk01\r\nSubject Name: Jane\r\n"
            "Samples: 3\r\nAveraged population: 4\r\n");

  VRef<VDataSingleValue> speed = MakeRef<VDataSingleValue>();
  speed->SetName("Speed");
  // Placed directly in the trial, with no subject folder above it, so the text has an origin but
  // no subject line. A single value also shows no sample count.
  trial->AddData(speed.get());
  EXPECT_EQ(speed->GetDescription(), "Speed\r\nData origin: Walk01\r\n");
}

}  // namespace
