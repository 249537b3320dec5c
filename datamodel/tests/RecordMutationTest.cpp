// Damaged data records: counts changed to the largest values of every field width, in small
// valid records of the series and value classes that reports, the viewer's packed reports and
// imported external data all read. A damaged record fails with the stream's error; it never
// makes the reader hold much more memory than the record has bytes.
//
// Under AddressSanitizer the whole test program refuses any single allocation above 256 MB
// (max_allocation_size_mb), so that a count that sizes an allocation before the data is read
// ends the run instead of passing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataMultipleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDataTimeVectorTriple.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorTriple.h"
#include "datamodel/tests/RecordRoundTrip.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "resources/strings/FoundationStrings.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=256"; }
#endif

namespace {

using valuetest::kFileHead;

// What reading a record did: read whole, failed with the stream's error (its string id), or
// failed some other way (a fault).
struct Outcome {
  bool read = false;
  uint32_t stream_error = 0;
  std::string other;
};

Outcome ReadRecord(const std::string& file) {
  Outcome outcome;
  try {
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    std::string class_name;
    stream.ReadString(class_name);
    VRef<VDataBarElement> element = VDataClassRegistry::Instance().CreateByClassName(class_name);
    if (!element) stream.Fail(resources::ids::kStreamUnknownFormat);
    element->Read(stream);
    outcome.read = true;
  } catch (const VStreamError& error) {
    outcome.stream_error = error.GetStringId();
  } catch (const std::exception& error) {
    outcome.other = error.what();
  }
  return outcome;
}

class RecordMutationTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    VPreferences::Instance().force_plate_threshold = 20;
  }
  void TearDown() override {
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }

  static std::unique_ptr<VType> Scalar(double value, const char* unit) {
    return std::make_unique<VDouble>(value, U(unit));
  }
  static std::unique_ptr<VType> Triple(double fz, double mz) {
    return std::make_unique<VVectorTriple>(VVector(0.0, 1.0, fz, U("N")),
                                           VVector(0.5, 0.25, mz, U("Nm")),
                                           VVector(0.3, 0.2, 0.0, U("m")));
  }

  // Small valid records of each class, with their class names in front, as a folder stores them.
  static std::vector<std::string> Records() {
    std::vector<std::string> records;
    auto add = [&records](VDataBarElement& element) {
      records.push_back(recordtest::WriteWithClassName(element));
    };
    {
      VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
      for (int32_t i = 0; i < 6; ++i) series->SetValueAt(i, Scalar(i * 0.5, "V"), nullptr);
      series->SetValueAt(3, Scalar(7.0, "V"), Scalar(0.25, "V"));
      add(*series);
    }
    {
      // Every sample equal: the channel is one run and its last sample.
      VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
      for (int32_t i = 0; i < 5; ++i) series->SetValueAt(i, Scalar(2.0, "V"), nullptr);
      add(*series);
    }
    {
      VRef<VDataTimeVectors> trajectory = MakeRef<VDataTimeVectors>();
      trajectory->SetValueAt(0, std::make_unique<VVector>(1.0, 2.0, 3.0, U("m")), nullptr);
      trajectory->SetValueAt(2, std::make_unique<VVector>(4.0, 5.0, 6.0, U("m")),
                             std::make_unique<VVector>(0.1, 0.1, 0.1, U("m")));
      add(*trajectory);
    }
    {
      VRef<VDataMultipleValue> values = MakeRef<VDataMultipleValue>();
      values->SetValueAt(0, Scalar(1.5, "m"), nullptr);
      values->SetValueAt(2, Scalar(2.5, "m"), Scalar(0.5, "m"));
      add(*values);
    }
    {
      VRef<VDataTimeVectorTriple> series = MakeRef<VDataTimeVectorTriple>();
      for (int32_t i = 0; i < 4; ++i) series->SetValueAt(i, Triple(10.0 * i, 1.0), nullptr);
      add(*series);
    }
    {
      VRef<VDataTimeForcePlate> plate = MakeRef<VDataTimeForcePlate>(
          6, VVector(0.6, 0.4, 0.0, U("m")), VVector(0.0, 0.4, 0.0, U("m")),
          VVector(0.0, 0.0, 0.0, U("m")), VVector(0.6, 0.0, 0.0, U("m")));
      for (int32_t i = 1; i < 5; ++i) plate->SetValueAt(i, Triple(100.0 * i, 2.0), nullptr);
      plate->SetValueAt(2, Triple(150.0, 2.0), Triple(1.0, 0.5));
      add(*plate);
    }
    return records;
  }
};

// The largest values of each field width, and the count that once grew a reader to 3.6 GB.
struct Mutation {
  size_t width;
  uint64_t value;
};
constexpr Mutation kMutations[] = {
    {1, 0xFF},
    {1, 0x7F},
    {1, 0x80},
    {2, 0xFFFF},
    {2, 0x7FFF},
    {2, 0x8000},
    {4, 0xFFFFFFFF},
    {4, 0x7FFFFFFF},
    {4, 0x80000000},
    {4, 0x30000000},
    {8, 0x7FFFFFFFFFFFFFFF},
};

TEST_F(RecordMutationTest, DamagedCountsFailWithTheStreamErrorAndHoldLittleMemory) {
  for (const std::string& record : Records()) {
    ASSERT_TRUE(ReadRecord(record).read) << "the undamaged record reads";
    int failures = 0;
    for (size_t at = kFileHead; at < record.size(); ++at) {
      for (const Mutation& m : kMutations) {
        if (at + m.width > record.size()) continue;
        std::string damaged = record;
        std::memcpy(damaged.data() + at, &m.value, m.width);
        const Outcome outcome = ReadRecord(damaged);
        EXPECT_TRUE(outcome.other.empty())
            << "byte " << at << " width " << m.width << ": " << outcome.other;
        if (!outcome.read) ++failures;
      }
    }
    EXPECT_GT(failures, 0) << "some damage is noticed";
  }
}

// The record with its values count (the stored and deviations flags, then the count 3 as a
// 32-bit integer) replaced; empty when the record holds no such count.
std::string WithCount(const std::string& record, int32_t count) {
  const int32_t three = 3;
  for (size_t at = kFileHead; at + 6 <= record.size(); ++at) {
    const auto flag = [&](size_t i) { return record[i] == 'T' || record[i] == 'F'; };
    if (!flag(at) || !flag(at + 1) || std::memcmp(record.data() + at + 2, &three, 4) != 0) continue;
    std::string changed = record;
    std::memcpy(changed.data() + at + 2, &count, 4);
    return changed;
  }
  return {};
}

// A count the record does not hold, at each reader's count field: the reader meets the end of
// the data and fails with "Streaming error - unknown format!".
TEST_F(RecordMutationTest, CountsBeyondTheDataFailAtTheEndOfTheData) {
  struct Case {
    const char* what;
    VRef<VDataBarElement> element;
  };
  VRef<VDataMultipleValue> values = MakeRef<VDataMultipleValue>();
  VRef<VDataTimeDoubles> samples = MakeRef<VDataTimeDoubles>();
  VRef<VDataTimeDoubles> constant = MakeRef<VDataTimeDoubles>();
  VRef<VDataTimeVectors> trajectory = MakeRef<VDataTimeVectors>();
  for (int32_t i = 0; i < 3; ++i) {
    values->SetValueAt(i, Scalar(i, "m"), nullptr);
    samples->SetValueAt(i, Scalar(i, "V"), nullptr);
    constant->SetValueAt(i, Scalar(1.0, "V"), nullptr);
    trajectory->SetValueAt(i, std::make_unique<VVector>(1.0, 2.0, i * 1.0, U("m")), nullptr);
  }
  const Case cases[] = {{"stored values", values},
                        {"a channel of samples", samples},
                        {"a channel of one run", constant},
                        {"a trajectory", trajectory}};
  for (const Case& c : cases) {
    const std::string record = recordtest::WriteWithClassName(*c.element);
    for (const int32_t count : {0x7FFFFFFF, 0x30000000, 0x10000, 6}) {
      const std::string damaged = WithCount(record, count);
      ASSERT_FALSE(damaged.empty()) << c.what;
      const Outcome outcome = ReadRecord(damaged);
      EXPECT_FALSE(outcome.read) << c.what << " " << count;
      EXPECT_EQ(outcome.stream_error, resources::ids::kStreamUnknownFormat)
          << c.what << " " << count << " " << outcome.other;
    }
  }
}

// A plate or triple series whose count is larger than the frames the record carries keeps the
// frames it carries; the others are without value and take no storage.
TEST_F(RecordMutationTest, FramesPastTheRecordAreWithoutValue) {
  VRef<VDataTimeForcePlate> plate = MakeRef<VDataTimeForcePlate>(
      3, VVector(0.6, 0.4, 0.0, U("m")), VVector(0.0, 0.4, 0.0, U("m")),
      VVector(0.0, 0.0, 0.0, U("m")), VVector(0.6, 0.0, 0.0, U("m")));
  plate->SetValueAt(1, Triple(100.0, 2.0), nullptr);
  plate->SetValueAt(2, std::make_unique<VVectorTriple>(), nullptr);
  const int32_t huge = 0x7FFFFFFF;
  const std::string record = WithCount(recordtest::WriteWithClassName(*plate), huge);
  ASSERT_FALSE(record.empty());
  VRef<VDataBarElement> element = recordtest::ReadWithClassName(record);
  auto copy = DynamicRefCast<VDataTimeForcePlate>(element);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetValueCount(), huge);
  EXPECT_DOUBLE_EQ(copy->GetValueAt(1).AsVVectorTriple().GetAt(0).z, 100.0);
  EXPECT_FALSE(copy->GetValueAt(2).IsSet());
  EXPECT_FALSE(copy->GetValueAt(huge - 1).IsSet());
}

}  // namespace
