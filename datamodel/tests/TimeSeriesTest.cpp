#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataMultipleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "datamodel/tests/RecordRoundTrip.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "units/VUnit.h"

namespace {

class TimeSeriesTest : public valuetest::ValueTest {
 protected:
  // A series over `seconds` with frames 0..frames, sample f holding the value f.
  static VRef<VDataTimeSeries> Series(double seconds, double frames, double start = 0) {
    VRef<VDataTimeSeries> series = MakeRef<VDataTimeSeries>();
    if (start != 0) {
      const VRange period(start, start + seconds, U("s"));
      series->SetProperty("TimePeriod", "", &period);
    } else {
      const VDouble period(seconds, U("s"));
      series->SetProperty("TimePeriod", "", &period);
    }
    const VDouble frame_count(frames);
    series->SetProperty("FrameRange", "", &frame_count);
    for (int f = 0; f <= static_cast<int>(frames); ++f)
      series->AppendValue(std::make_unique<VDouble>(f), nullptr);
    return series;
  }

  static double FrameAt(const VDataTimeSeries& series, double time) {
    const VType& value = series.ValueAtTime(time);
    return value.IsSet() ? value.AsDouble() : -1;
  }
};

TEST_F(TimeSeriesTest, FrameRange_MakesTheFrameUnitFromPeriodAndFrames) {
  VRef<VDataTimeSeries> series = Series(2.0, 200);
  VUnit* unit = series->GetOwnTimeUnit();
  ASSERT_NE(unit, nullptr);
  EXPECT_DOUBLE_EQ(unit->GetScale(), 100.0);
  EXPECT_DOUBLE_EQ(unit->GetOffset(), 0.0);
  EXPECT_EQ(series->GetTimeUnit(), unit);

  VRef<VDataTimeSeries> later = Series(2.0, 200, 1.0);
  EXPECT_DOUBLE_EQ(later->GetOwnTimeUnit()->GetOffset(), 1.0);
  EXPECT_DOUBLE_EQ(FrameAt(*later, 1.5), 50);
}

TEST_F(TimeSeriesTest, ValueAtTime_TakesTheNearestFrameWithinTheRange) {
  VRef<VDataTimeSeries> series = Series(2.0, 200);
  struct Case {
    double time;
    double frame;
  } cases[] = {{0.004, 0}, {0.005, 1}, {2.0, 200}, {2.0001, -1}, {-0.001, -1}, {NAN, -1}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(FrameAt(*series, c.time), c.frame) << c.time;
}

TEST_F(TimeSeriesTest, Record_RoundTripsTheSamplingAndValues) {
  VRef<VDataTimeSeries> series = Series(2.0, 200, 1.0);
  series->SetName("Fz");
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    series->Write(stream);
    stream.Flush();
  }
  std::istringstream in(out.str());
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  VRef<VDataTimeSeries> copy = DynamicRefCast<VDataTimeSeries>(series->CreateInstance());
  ASSERT_TRUE(copy);
  copy->Read(stream);
  ASSERT_NE(copy->GetOwnTimeUnit(), nullptr);
  EXPECT_DOUBLE_EQ(copy->GetOwnTimeUnit()->GetScale(), 100.0);
  EXPECT_DOUBLE_EQ(copy->GetOwnTimeUnit()->GetOffset(), 1.0);
  EXPECT_EQ(copy->GetValueCount(), 201);
  EXPECT_DOUBLE_EQ(FrameAt(*copy, 1.5), 50);
  EXPECT_EQ(copy->GetClassName(), "VDataTimeSeries");
}

// A series' record starts with the version bytes of its class and its bases, then the element's
// and the data object's fields. Records whose data or element parts are of the older versions
// (without the context name, without the ignore-stdev flag) read as they always did, whatever
// the class; a version byte no reader knows fails with its number.
TEST_F(TimeSeriesTest, Record_HeadsOfEveryVersionReadAsWritten) {
  struct Case {
    const char* what;
    VRef<VData> data;
    size_t lead;  // the version bytes before the data record's
  };
  VRef<VDataTimeVectors> vectors = MakeRef<VDataTimeVectors>();
  vectors->AppendValue(std::make_unique<VVector>(1.0, 2.0, 3.0, U("mm")), nullptr);
  vectors->AppendValue(std::make_unique<VVector>(4.0, 5.0, 6.0, U("mm")), nullptr);
  VRef<VDataTimeSeries> series = Series(1.0, 3);
  VRef<VDataMultipleValue> values = MakeRef<VDataMultipleValue>();
  values->AppendValue(std::make_unique<VDouble>(0.5, U("m")), nullptr);
  values->AppendValue(std::make_unique<VDouble>(1.5, U("m")), nullptr);
  const Case cases[] = {{"vectors", VRef<VData>(vectors.get()), 3},
                        {"series", VRef<VData>(series.get()), 2},
                        {"values", VRef<VData>(values.get()), 1}};
  for (const Case& c : cases) {
    VData& data = *c.data;
    data.SetName("LKnee");
    data.SetKey("3 7");
    data.SetDescriptionText("knee");
    data.SetPopulation(4);
    data.SetContextName("Left");
    data.SetIgnoreStdev(1);
    const std::string current = recordtest::WriteWithClassName(data);
    // The data record's version byte, then the element's; the element's flag and the data
    // object's context name, which the older versions lack.
    const size_t head = valuetest::kFileHead + 2 + data.GetClassName().size() + c.lead;
    const size_t flag = head + 2 + (2 + 4) + 4 + (2 + 5) + (2 + 3);
    const size_t context = flag + 1 + 4;
    ASSERT_EQ(current.substr(head, 2), std::string("\x02\x02", 2)) << c.what;
    ASSERT_EQ(current[flag], 'T') << c.what;
    ASSERT_EQ(current.substr(context, 6), std::string("\x04\x00Left", 6)) << c.what;

    for (const int data_version : {1, 2}) {
      for (const int element_version : {1, 2}) {
        std::string record = current;
        if (data_version == 1) record.erase(context, 6);
        if (element_version == 1) record.erase(flag, 1);
        record[head] = static_cast<char>(data_version);
        record[head + 1] = static_cast<char>(element_version);
        const std::string what = std::string(c.what) + " " + std::to_string(data_version) + "/" +
                                 std::to_string(element_version);
        VRef<VDataBarElement> read = recordtest::ReadWithClassName(record);
        auto* copy = dynamic_cast<VData*>(read.get());
        ASSERT_NE(copy, nullptr) << what;
        EXPECT_EQ(copy->GetName(false), "LKnee") << what;
        EXPECT_EQ(copy->GetKey(), "3 7") << what;
        EXPECT_EQ(copy->GetDescriptionText(), "knee") << what;
        EXPECT_EQ(copy->GetPopulationValue(), 4) << what;
        EXPECT_EQ(copy->GetContextName(), data_version == 2 ? "Left" : "") << what;
        EXPECT_EQ(copy->GetIgnoreStdev(), element_version == 2 ? 1 : 0) << what;
        // Everything else as written: the copy writes what the object writes without the
        // fields the older record lacks.
        data.SetContextName(data_version == 2 ? "Left" : "");
        data.SetIgnoreStdev(element_version == 2 ? 1 : 0);
        EXPECT_TRUE(recordtest::WriteWithClassName(*copy) == recordtest::WriteWithClassName(data))
            << what;
        data.SetContextName("Left");
        data.SetIgnoreStdev(1);
      }
    }

    for (size_t at = head - c.lead; at < head + 2; ++at) {
      std::string record = current;
      record[at] = 9;
      std::istringstream in(record);
      VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
      std::string class_name;
      stream.ReadString(class_name);
      VRef<VDataBarElement> element = VDataClassRegistry::Instance().CreateByClassName(class_name);
      try {
        element->Read(stream);
        ADD_FAILURE() << c.what << " read with version byte " << at - (head - c.lead) << " 9";
      } catch (const VStreamError& error) {
        EXPECT_EQ(error.GetText(), "Unknown version number 9 found!") << c.what << " " << at;
      }
    }
  }
}

TEST_F(TimeSeriesTest, Properties_ObeyTheNamePrefix) {
  VRef<VDataTimeSeries> series = Series(2.0, 200);
  series->SetName("LKnee");
  const VDouble period(4.0, U("s"));
  series->SetProperty("TimePeriod", "R", &period);
  EXPECT_DOUBLE_EQ(series->GetRange().GetMaximum(), 2.0);
  series->SetProperty("TimePeriod", "L", &period);
  EXPECT_DOUBLE_EQ(series->GetRange().GetMaximum(), 4.0);
}

TEST_F(TimeSeriesTest, ClearValues_KeepsTheDeviationFlag) {
  VRef<VDataTimeSeries> series = MakeRef<VDataTimeSeries>();
  series->SetValueAt(0, std::make_unique<VDouble>(1), std::make_unique<VDouble>(0.5));
  series->SetPopulation(3);
  series->ClearValues();
  EXPECT_EQ(series->GetValueCount(), 0);
  EXPECT_EQ(series->GetPopulationValue(), 0);
  EXPECT_TRUE(series->HasDeviation());
  EXPECT_FALSE(series->HasValue());
}

}  // namespace

namespace {

TEST_F(TimeSeriesTest, Replacement_TakesOverTheOldSeriesTimeUnitWithItsOwnSampling) {
  VRef<VDataTimeSeries> old_series = Series(2.0, 200);
  VRef<VDataTimeSeries> replacement = Series(2.0, 100);
  VUnit* old_unit = old_series->GetOwnTimeUnit();
  VHintPointer hint(old_series.get(), static_cast<VData*>(replacement.get()));
  old_series->Notify(44, &hint);

  EXPECT_EQ(replacement->GetOwnTimeUnit(), old_unit);
  EXPECT_DOUBLE_EQ(old_unit->GetScale(), 50.0);
  EXPECT_EQ(replacement->GetRange().GetUnit(), old_unit);
  EXPECT_EQ(old_series->GetOwnTimeUnit(), nullptr);
  EXPECT_DOUBLE_EQ(replacement->ValueAtTime(1.0).AsDouble(), 50.0);
}

// A folder taking in a series of the same name tells the old one, as the tree does, and the new
// one takes the old series' time unit over.
TEST_F(TimeSeriesTest, Replacement_ThroughAFolderMergeTakesOverTheTimeUnit) {
  VRef<VTreeNode> root = MakeRef<VTreeNode>();
  VRef<VTreeNode> trial = MakeRef<VTreeNode>();
  trial->SetName("Walk");
  root->AddChild(trial.get(), true);
  VRef<VTreeNode> imported_root = MakeRef<VTreeNode>();
  VRef<VTreeNode> imported = MakeRef<VTreeNode>();
  imported->SetName("Walk");
  imported_root->AddChild(imported.get(), true);
  VRef<VDataTimeSeries> old_series = Series(2.0, 200);
  VRef<VDataTimeSeries> replacement = Series(2.0, 100);
  old_series->SetName("LKneeAngles");
  replacement->SetName("LKneeAngles");
  trial->AddData(old_series.get());
  imported->AddData(replacement.get());
  VUnit* old_unit = old_series->GetOwnTimeUnit();

  root->MergeNode(imported.get(), false);

  EXPECT_EQ(replacement->GetOwnTimeUnit(), old_unit);
  EXPECT_EQ(old_series->GetOwnTimeUnit(), nullptr);
  EXPECT_DOUBLE_EQ(replacement->ValueAtTime(1.0).AsDouble(), 50.0);
}

// A series' own unit lives while anything holds it: a copy of the range keeps it after the
// series is gone, and the last holder let go returns it to the pool.
TEST_F(TimeSeriesTest, OwnTimeUnit_LivesWhileHeldAndGoesWithTheLastHolder) {
  std::unique_ptr<VRange> kept;
  auto series_come_and_go = [&] {
    VRef<VDataTimeSeries> series = Series(2.0, 200, 1.0);
    ASSERT_TRUE(series->GetOwnTimeUnit()->IsCounted());
    kept = std::make_unique<VRange>(series->GetRange());
    VRef<VDataTimeSeries> resampled = Series(2.0, 100);
    // A unit the series stops using stays with the values that hold it.
    const VRange earlier(resampled->GetRange());
    const VDouble period(4.0, U("s"));
    resampled->SetProperty("TimePeriod", "", &period);
    resampled->SetProperty("FrameRange", "", &period);
    EXPECT_NE(resampled->GetOwnTimeUnit(), earlier.GetUnit());
    EXPECT_DOUBLE_EQ(earlier.GetUnit()->GetScale(), 50.0);
  };
  series_come_and_go();  // whatever the first use of these units makes for good
  kept.reset();
  const size_t before = VUnit::CountLive();
  series_come_and_go();
  ASSERT_EQ(VUnit::CountLive(), before + 1);
  EXPECT_DOUBLE_EQ(kept->GetUnit()->GetScale(), 100.0);
  EXPECT_DOUBLE_EQ(kept->GetUnit()->GetOffset(), 1.0);
  kept.reset();
  EXPECT_EQ(VUnit::CountLive(), before);
}

// Reading the same report again and again, as a viewer opening it over and over does, leaves
// the unit pool as it was after the first read: every series' unit goes with its report.
TEST_F(TimeSeriesTest, OwnTimeUnit_RereadingAReportDoesNotGrowTheUnitPool) {
  VDataClassRegistry::Instance();
  std::ostringstream out;
  {
    VRef<VTreeNode> trial = MakeRef<VTreeNode>();
    trial->SetName("Walk");
    for (int i = 0; i < 20; ++i) {
      VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
      series->SetName("S" + std::to_string(i));
      const VRange period(0.01 * i, 0.01 * i + 2.0, U("s"));
      const VDouble frames(200);
      series->SetProperty("TimePeriod", "", &period);
      series->SetProperty("FrameRange", "", &frames);
      for (int f = 0; f <= 200; ++f) series->AppendValue(std::make_unique<VDouble>(f), nullptr);
      trial->AddData(series.get());
    }
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    trial->Write(stream);
    stream.Flush();
    trial->DeleteContents();
  }
  auto read = [&] {
    std::istringstream in(out.str());
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    VRef<VTreeNode> trial = MakeRef<VTreeNode>();
    trial->Read(stream);
    EXPECT_EQ(trial->CountDataInSubtree(), 20);
    trial->DeleteContents();
  };
  read();
  const size_t after_first = VUnit::CountLive();
  for (int i = 0; i < 10; ++i) read();
  EXPECT_EQ(VUnit::CountLive(), after_first);
  VDataClassRegistry::Release();
}

}  // namespace

#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"

namespace {

TEST_F(TimeSeriesTest, KineticData_IsDataHeldBelowAKineticDataFolder) {
  VRef<VTreeNode> kinetic = MakeRef<VTreeNode>(element_type::kKineticData);
  VRef<VTreeNode> forces = MakeRef<VTreeNode>(element_type::kOtherData);
  kinetic->AddChild(forces.get(), false);
  VRef<VDataTimeSeries> series = MakeRef<VDataTimeSeries>();
  EXPECT_FALSE(series->IsKineticData());
  forces->AddData(series.get());
  EXPECT_TRUE(series->IsKineticData());
}

// Series read with the same sampling share one time unit. Redefining one series' unit (a
// replacement with another sampling taking it over) must leave the other series as they were,
// in memory and when the report is saved and read again.
TEST_F(TimeSeriesTest, SharedTimeUnit_RedefiningOneSeriesLeavesTheOthersAlone) {
  VDataClassRegistry::Instance();
  const auto doubles = [](const std::string& name, double frames) {
    VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
    series->SetName(name);
    const VRange period(1.0, 3.0, U("s"));
    const VDouble frame_count(frames);
    series->SetProperty("TimePeriod", "", &period);
    series->SetProperty("FrameRange", "", &frame_count);
    for (int f = 0; f <= static_cast<int>(frames); ++f)
      series->AppendValue(std::make_unique<VDouble>(f), nullptr);
    return series;
  };
  const auto write = [](VTreeNode& trial) { return recordtest::WriteRecord(trial); };
  const auto read = [](const std::string& file) {
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    VRef<VTreeNode> trial = MakeRef<VTreeNode>();
    trial->Read(stream);
    return trial;
  };
  const auto series_named = [](const VTreeNode& trial, const std::string& name) {
    return dynamic_cast<VDataTimeSeries*>(trial.FindData(name, false, false));
  };
  // A folder of the same name as `trial` with a replacement for each series named, at 50 Hz,
  // merged in as an import is.
  const auto merge_replacements = [&](VTreeNode& root, std::initializer_list<const char*> names) {
    VRef<VTreeNode> imported_root = MakeRef<VTreeNode>();
    VRef<VTreeNode> imported = MakeRef<VTreeNode>();
    imported->SetName("Walk");
    imported_root->AddChild(imported.get(), true);
    for (const char* name : names) imported->AddData(doubles(name, 100).get());
    root.MergeNode(imported.get(), false);
    imported_root->DeleteContents();
  };
  std::string file;
  {
    VRef<VTreeNode> trial = MakeRef<VTreeNode>();
    trial->SetName("Walk");
    for (const char* name : {"LKnee", "RKnee", "LHip"}) trial->AddData(doubles(name, 200).get());
    file = write(*trial);
    trial->DeleteContents();
  }

  VRef<VTreeNode> root = MakeRef<VTreeNode>();
  VRef<VTreeNode> trial = read(file);
  VDataTimeSeries* right = series_named(*trial, "RKnee");
  VDataTimeSeries* hip = series_named(*trial, "LHip");
  ASSERT_TRUE(series_named(*trial, "LKnee") && right && hip);
  VUnit* shared = right->GetOwnTimeUnit();
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(series_named(*trial, "LKnee")->GetOwnTimeUnit(), shared)
      << "series of the same sampling share their unit";
  ASSERT_EQ(hip->GetOwnTimeUnit(), shared);
  EXPECT_TRUE(write(*trial) == file) << "a report read with shared units saves byte for byte";
  root->AddChild(trial.get(), true);

  merge_replacements(*root, {"LKnee"});
  VDataTimeSeries* left = series_named(*trial, "LKnee");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(left->GetOwnTimeUnit(), nullptr);
  EXPECT_NE(left->GetOwnTimeUnit(), shared);
  EXPECT_DOUBLE_EQ(left->GetOwnTimeUnit()->GetScale(), 50.0);
  EXPECT_DOUBLE_EQ(left->ValueAtTime(2.0).AsDouble(), 50.0);
  for (VDataTimeSeries* other : {right, hip}) {
    EXPECT_EQ(other->GetOwnTimeUnit(), shared);
    EXPECT_DOUBLE_EQ(other->GetOwnTimeUnit()->GetScale(), 100.0);
    EXPECT_DOUBLE_EQ(other->GetOwnTimeUnit()->GetOffset(), 1.0);
    EXPECT_DOUBLE_EQ(FrameAt(*other, 2.0), 100);
  }

  // Saved and read again, every series comes back with its own sampling, exactly.
  const std::string resaved = write(*trial);
  VRef<VTreeNode> reread = read(resaved);
  EXPECT_TRUE(write(*reread) == resaved);
  struct Case {
    const char* name;
    double scale;
    double frame_at_2s;
  } cases[] = {{"LKnee", 50.0, 50}, {"RKnee", 100.0, 100}, {"LHip", 100.0, 100}};
  for (const Case& c : cases) {
    VDataTimeSeries* series = series_named(*reread, c.name);
    ASSERT_NE(series, nullptr) << c.name;
    ASSERT_NE(series->GetOwnTimeUnit(), nullptr) << c.name;
    EXPECT_DOUBLE_EQ(series->GetOwnTimeUnit()->GetScale(), c.scale) << c.name;
    EXPECT_DOUBLE_EQ(series->GetOwnTimeUnit()->GetOffset(), 1.0) << c.name;
    EXPECT_DOUBLE_EQ(FrameAt(*series, 2.0), c.frame_at_2s) << c.name;
  }
  reread->DeleteContents();

  // With one series left holding it, the unit is that series' alone: its replacement takes it
  // over redefined in place, as before any sharing.
  merge_replacements(*root, {"RKnee"});
  EXPECT_DOUBLE_EQ(shared->GetScale(), 100.0);
  EXPECT_EQ(hip->GetOwnTimeUnit(), shared);
  merge_replacements(*root, {"LHip"});
  EXPECT_EQ(series_named(*trial, "LHip")->GetOwnTimeUnit(), shared);
  EXPECT_DOUBLE_EQ(shared->GetScale(), 50.0);
  EXPECT_DOUBLE_EQ(series_named(*trial, "RKnee")->GetOwnTimeUnit()->GetScale(), 50.0);
  root->DeleteContents();
  VDataClassRegistry::Release();
}

}  // namespace
