/*
 * Tests a series of scalar samples in which NaN marks a gap: the bytes of its stored channel,
 * storing in bulk against storing singly, the value range, interpolation, averaging and a full
 * record round trip. The fixture drives the channel code without a series around it: one helper
 * writes samples and strips the file head, another puts a head of a chosen build before given
 * bytes and reads them. Expected channels are assembled by hand, so a layout change made alike in
 * writer and reader still shows. Whole objects go through Write and Read instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VNoValue.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "units/VUnit.h"

namespace {

using valuetest::Bytes;
using valuetest::DoubleBytes;
using valuetest::kFileHead;

// Copies the float's memory as it stands, so the bytes are in host order and a NaN keeps its exact
// bit pattern. Expected channels match only where the stream uses the same order.
std::string FloatBytes(float value) {
  std::string out(sizeof value, '\0');
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}
std::string IntBytes(int32_t value) {
  std::string out(sizeof value, '\0');
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

class TimeDoublesTest : public valuetest::ValueTest {
 protected:
  static std::unique_ptr<VType> D(double value) { return std::make_unique<VDouble>(value); }

  // Returns the channel's bytes alone, with the file head cut off. For no samples nothing follows
  // the head, and the result is an empty string.
  static std::string Channel(const std::vector<float>& samples) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      VDataTimeDoubles::WriteChannel(stream,
                                     VScalarSamples::Storage(samples.begin(), samples.end()));
      stream.Flush();
    }
    return out.str().substr(kFileHead);
  }

  // Reads a channel of `count` samples from bytes under a file head of the given build.
  static std::vector<float> ReadChannel(uint16_t build, const std::string& body, int32_t count) {
    // The head is the two build bytes and then four zero bytes. The build has to be in place
    // before the stream is opened, since it decides how wide the channel's samples are read.
    std::string file(2, '\0');
    std::memcpy(file.data(), &build, 2);
    file += IntBytes(0) + body;
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    VScalarSamples::Storage samples;
    VDataTimeDoubles::ReadChannel(stream, samples, count);
    return std::vector<float>(samples.begin(), samples.end());
  }

  // Passes the object through a string in memory. The copy's class comes from CreateInstance on
  // the original, not from the stream, so a class whose CreateInstance gives another type would
  // fail here.
  template <typename T>
  static VRef<T> RoundTrip(T& data) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      data.Write(stream);
      stream.Flush();
    }
    std::istringstream in(out.str());
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    VRef<T> copy = DynamicRefCast<T>(data.CreateInstance());
    copy->Read(stream);
    return copy;
  }
};

// A channel is the first sample, a four-byte run length, then every sample after the run. The run
// counts the leading samples equal to the first, NaN matching NaN, but stops one short of the end
// so that the last sample is always written out. Thus 2, 2, 2, 5, 6 gives 2, run 3, 5, 6; four
// NaNs give run 3 and one more NaN; a lone 7 gives run 0 and 7 again.
TEST_F(TimeDoublesTest, Channel_StoresTheLeadingRunOnce) {
  const float nan = NAN;
  const std::string n = FloatBytes(nan);
  struct Case {
    std::vector<float> samples;
    std::string bytes;
  } cases[] = {
      {{2, 2, 2, 5, 6}, FloatBytes(2) + IntBytes(3) + FloatBytes(5) + FloatBytes(6)},
      {{nan, nan, nan, nan}, n + IntBytes(3) + n},
      {{7}, FloatBytes(7) + IntBytes(0) + FloatBytes(7)},
      {{1, 2, 2}, FloatBytes(1) + IntBytes(1) + FloatBytes(2) + FloatBytes(2)},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Channel(c.samples), c.bytes) << c.samples.size();
    const std::vector<float> back =
        ReadChannel(200, c.bytes, static_cast<int32_t>(c.samples.size()));
    ASSERT_EQ(back.size(), c.samples.size());
    // NaN never equals itself, so gaps need isnan where the other samples are compared by value.
    for (size_t i = 0; i < back.size(); ++i) {
      if (std::isnan(c.samples[i]))
        EXPECT_TRUE(std::isnan(back[i]));
      else
        EXPECT_EQ(back[i], c.samples[i]);
    }
  }
}

// The two builds on either side of the format change: 96 has eight-byte samples, 97 four-byte
// ones. The run length is four bytes in both, so only the samples around it change width.
TEST_F(TimeDoublesTest, Channel_OfBuild96HoldsDoubles) {
  const std::string old_body = DoubleBytes(2) + IntBytes(3) + DoubleBytes(5) + DoubleBytes(6);
  EXPECT_EQ(ReadChannel(96, old_body, 5), (std::vector<float>{2, 2, 2, 5, 6}));
  const std::string new_body = FloatBytes(2) + IntBytes(3) + FloatBytes(5) + FloatBytes(6);
  EXPECT_EQ(ReadChannel(97, new_body, 5), (std::vector<float>{2, 2, 2, 5, 6}));
}

// The channel doesn't carry its own sample count; the caller passes it. A run of 5 against a count
// of 3 must therefore end in an error instead of filling samples beyond the third.
TEST_F(TimeDoublesTest, Channel_RefusesARunPastItsSamples) {
  EXPECT_THROW(ReadChannel(200, FloatBytes(1) + IntBytes(5), 3), VStreamError);
}

// A run stored at once holds what its values stored one after the other hold, to the last bit:
// samples, gaps for numbers that are no number or not finite, and the value range, the sign of a
// zero at its ends included (the first zero met stays).
TEST_F(TimeDoublesTest, StoreSamples_IsStoreSampleOneAfterTheOther) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The runs put zeros of both signs at the low end, at the high end and inside the range, and one
  // has no finite number at all. Values such as 0.1 and 1/3 have no exact binary form, so a
  // difference in rounding between the two ways would show.
  const std::vector<std::vector<double>> runs = {
      {nan, 3.0, -0.0, 2.5, 0.0, 7.25, -inf, 1e-3, 0.0, 4.0, -0.0},
      {5.0, 0.0, 1.0, -0.0, 2.0, 3.0, 0.0, 4.0, 5.0},
      {-0.0, -0.0, 0.0, 0.0, 0.0},
      {0.0, 1.0, 2.0, 3.0, 4.0, -0.0, -1.0, 6.0, 1.0 / 3.0},
      {nan, inf, nan},
      {5.0, 1.0, 2.0, 0.0, 3.0, -0.0, 4.0},
      {-5.0, -1.0, -2.0, -0.0, -3.0, 0.0, -4.0},
      {-2.0, 9.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 10.5, -2.5},
  };
  // Each run alone, and each after the one before it (the range then already set).
  for (size_t r = 0; r < runs.size(); ++r) {
    for (int after_another = 0; after_another < 2; ++after_another) {
      SCOPED_TRACE(std::to_string(r) + (after_another ? " after another" : ""));
      VRef<VDataTimeDoubles> at_once = MakeRef<VDataTimeDoubles>();
      VRef<VDataTimeDoubles> one_by_one = MakeRef<VDataTimeDoubles>();
      int32_t first = 0;
      if (after_another) {
        // The modulo wraps round, so run 0 follows the last run and each run gets a predecessor.
        const std::vector<double>& before = runs[(r + runs.size() - 1) % runs.size()];
        at_once->StoreSamples(0, before.data(), before.size(), U("V"));
        for (size_t i = 0; i < before.size(); ++i)
          one_by_one->StoreSample(static_cast<int32_t>(i), before[i], U("V"));
        // Starting two places past the end makes both ways fill a gap as well. After the 13 values
        // of the last run, storing resumes at index 15, and 13 and 14 have to match too.
        first = static_cast<int32_t>(before.size()) + 2;
      }
      at_once->StoreSamples(first, runs[r].data(), runs[r].size(), U("V"));
      for (size_t i = 0; i < runs[r].size(); ++i)
        one_by_one->StoreSample(first + static_cast<int32_t>(i), runs[r][i], U("V"));
      ASSERT_EQ(at_once->GetValueCount(), one_by_one->GetValueCount());
      for (int32_t i = 0; i < at_once->GetValueCount(); ++i) {
        const VType& a = at_once->GetValueAt(i);
        const VType& b = one_by_one->GetValueAt(i);
        ASSERT_EQ(a.IsSet(), b.IsSet()) << i;
        if (a.IsSet()) {
          // Comparing bytes tells 0.0 from -0.0, which == treats as equal, and lets two identical
          // NaNs match, which == would refuse.
          EXPECT_EQ(DoubleBytes(a.AsVDouble().GetValue()), DoubleBytes(b.AsVDouble().GetValue()))
              << i;
        }
      }
      const VRange& a = at_once->GetValueRange();
      const VRange& b = one_by_one->GetValueRange();
      ASSERT_EQ(a.IsSet(), b.IsSet());
      EXPECT_EQ(DoubleBytes(a.GetMinimum()), DoubleBytes(b.GetMinimum()));
      EXPECT_EQ(DoubleBytes(a.GetMaximum()), DoubleBytes(b.GetMaximum()));
      EXPECT_EQ(a.GetUnit(), b.GetUnit());
    }
  }
}

// Setting index 10 of an empty series makes 11 samples. The ten before it read as set values
// holding NaN, while an index past the end reads as unset; the gaps leave the value range alone.
TEST_F(TimeDoublesTest, SetValueAt_FillsGapsWithNaNAndWidensTheValueRange) {
  VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
  series->SetValueAt(10, std::make_unique<VDouble>(3.5, U("m")), nullptr);
  EXPECT_EQ(series->GetValueCount(), 11);
  EXPECT_DOUBLE_EQ(series->GetValueRange().GetMinimum(), 3.5);
  EXPECT_DOUBLE_EQ(series->GetValueRange().GetMaximum(), 3.5);
  EXPECT_EQ(series->GetValueRange().GetUnit(), U("m"));
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(series->GetValueAt(i).IsSet()) << "a missing scalar is a set NaN";
    EXPECT_TRUE(std::isnan(series->GetValueAt(i).AsDouble())) << i;
  }
  EXPECT_FALSE(series->GetValueAt(11).IsSet());

  // The range covers value and deviation together: 3.5 with 0.5 either way widens it to 3.0 to
  // 4.0.
  series->SetValueAt(10, std::make_unique<VDouble>(3.5, U("m")), D(0.5));
  EXPECT_DOUBLE_EQ(series->GetValueRange().GetMinimum(), 3.0);
  EXPECT_DOUBLE_EQ(series->GetValueRange().GetMaximum(), 4.0);
  EXPECT_TRUE(series->HasDeviation());
  EXPECT_THROW(series->SetValueAt(-1, D(1), nullptr), std::invalid_argument);
}

TEST_F(TimeDoublesTest, Interpolation_BridgesBetweenSetSamples) {
  VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
  const VDouble period(2.0, U("s"));
  const VDouble frames(200);
  series->SetProperty("TimePeriod", "", &period);
  series->SetProperty("FrameRange", "", &frames);
  for (int f = 0; f <= 200; ++f) series->AppendValue(D(f == 11 ? 8 : 4), nullptr);

  // 200 frames over 2 s are 100 per second, so 0.1025 s is frame 10.25. A quarter of the way from
  // 4 at frame 10 to 8 at frame 11 gives 5.
  EXPECT_DOUBLE_EQ(series->InterpolatedValueAtTime(0.1025, false).AsDouble(), 5.0);
  // Within 1e-4 of a whole frame the sample itself is taken.
  EXPECT_DOUBLE_EQ(series->InterpolatedValueAtTime(0.1099995, false).AsDouble(), 8.0);
  // 2.5 s would be frame 250, beyond the last frame 200, and yields an unset value, not the
  // nearest sample.
  EXPECT_FALSE(series->InterpolatedValueAtTime(2.5, false).IsSet());

  // A NaN counts as a set sample: the result is NaN.
  series->SetValueAt(11, D(NAN), nullptr);
  EXPECT_TRUE(std::isnan(series->InterpolatedValueAtTime(0.1025, false).AsDouble()));
}

TEST_F(TimeDoublesTest, Record_RoundTripsGapsDeviationsAndTheFrameUnit) {
  VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
  series->SetName("EMG1");
  const VRange period(1.0, 3.0, U("s"));
  const VDouble frames(200);
  series->SetProperty("TimePeriod", "", &period);
  series->SetProperty("FrameRange", "", &frames);
  series->SetValueAt(0, std::make_unique<VDouble>(1.0, U("V")), nullptr);
  series->SetValueAt(5, std::make_unique<VDouble>(2.0, U("V")), D(0.25));
  // This sample is given no unit, yet the value range must still report V after the round trip.
  series->SetValueAt(6, D(NAN), nullptr);

  VRef<VDataTimeDoubles> copy = RoundTrip(*series);
  EXPECT_EQ(copy->GetClassName(), "VDataTimeDoubles");
  ASSERT_EQ(copy->GetValueCount(), 7);
  EXPECT_DOUBLE_EQ(copy->GetValueAt(0).AsDouble(), 1.0);
  EXPECT_TRUE(std::isnan(copy->GetValueAt(3).AsDouble()));
  EXPECT_DOUBLE_EQ(copy->GetValueAt(5).AsDouble(), 2.0);
  EXPECT_TRUE(std::isnan(copy->GetValueAt(6).AsDouble()));
  ASSERT_TRUE(copy->HasDeviation());
  EXPECT_DOUBLE_EQ(copy->GetDeviationAt(5).AsDouble(), 0.25);
  EXPECT_EQ(copy->GetValueRange().GetUnit(), U("V"));
  ASSERT_NE(copy->GetOwnTimeUnit(), nullptr);
  // The period of 1 to 3 s with 200 frames gives 100 frames per second starting at 1 s, so 1.05 s
  // below falls on frame 5, which holds 2.0.
  EXPECT_DOUBLE_EQ(copy->GetOwnTimeUnit()->GetScale(), 100.0);
  EXPECT_DOUBLE_EQ(copy->GetOwnTimeUnit()->GetOffset(), 1.0);
  EXPECT_DOUBLE_EQ(copy->ValueAtTime(1.05).AsDouble(), 2.0);
}

// The population tells AccumulateAt how many values are already in, so the test raises it between
// calls. From 10 and 20 the mean is 15; adding 30 as the third gives (2 * 15 + 30) / 3 = 20.
TEST_F(TimeDoublesTest, AccumulateAt_AveragesPointByPoint) {
  VRef<VDataTimeDoubles> average = MakeRef<VDataTimeDoubles>();
  average->AccumulateAt(0, VDouble(10), 1, nullptr, true);
  average->SetPopulation(1);
  average->AccumulateAt(0, VDouble(20), 1, nullptr, true);
  average->SetPopulation(2);
  average->AccumulateAt(0, VDouble(30), 1, nullptr, true);
  EXPECT_DOUBLE_EQ(average->GetValueAt(0).AsDouble(), 20.0);
  // This is the sample deviation, dividing by n - 1: the squares 100, 0 and 100 over 2 give 100,
  // whose root is 10.
  EXPECT_NEAR(average->GetDeviationAt(0).AsDouble(), 10.0, 1e-5);
}

}  // namespace
