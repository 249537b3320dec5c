/*
 * Checks the envelope function of a time series at three levels: the computation on plain samples,
 * the evaluation of single frames of a series, and the stored record. `Compute` takes its window
 * in frames while the function object holds it in seconds, so the series tests choose frame rates
 * that turn the one into the other. `Evaluate` answers from a table that outlives a change of the
 * data, so `InvalidateCache` has to come between changing a series and expecting new values. A new
 * or cloned function takes its window from the shared preferences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "datamodel/VString.h"
#include "derived/VDataFunctionEnvelope.h"
#include "derived/VDataFunctionFactory.h"
#include "derived/tests/FunctionTestSupport.h"

namespace envelope_function_test {

using namespace function_test;

namespace {

// A series of the given samples at `fps` frames per second from `start` seconds; NaN is a frame
// without value.
VRef<VDataTimeDoubles> Samples(const std::vector<double>& values, double fps, double start = 0.0,
                               VUnit* unit = nullptr) {
  // The callback gets a time and has to find its way back to an index. Rounding matters, since (t
  // - start) * fps may fall just below a whole number and truncation would then pick the sample
  // before. The count passed is the index of the last sample, so five samples give 4 and fill
  // frames 0 to 4.
  return Doubles(
      static_cast<int32_t>(values.size()) - 1, fps,
      [&](double t) { return values[static_cast<size_t>(std::lround((t - start) * fps))]; }, unit,
      start);
}

class EnvelopeFunctionTest : public FunctionTest {};

// At the ends the window is cut to the frames that exist: in the first case frame 0 averages just
// 1 and 2 to 1.5, while frame 2 averages 2, 3 and 2 to 7/3. Window 0 skips the joining of peaks
// too: a line from 2 to 0.5 would put 1.25 in the middle, but the rectified 1 stays.
TEST_F(EnvelopeFunctionTest, Compute_JoinsThePeaksAndAveragesOverTheWindow) {
  struct Case {
    const char* name;
    std::vector<double> samples;
    int32_t h;
    std::vector<double> expected;
  };
  const Case cases[] = {
      // Peaks 1, 3 and 1 joined by lines give 1 2 3 2 1, averaged over three frames.
      {"peaks", {1, 0, -3, 0, 1}, 1, {1.5, 2, 7.0 / 3, 2, 1.5}},
      {"window 0 keeps the absolute values", {2, -1, 0.5}, 0, {2, 1, 0.5}},
      {"a steady rectified signal", {-3, 3, -3, 3, -3, 3}, 2, {3, 3, 3, 3, 3, 3}},
      // The frame without value counts neither as a peak nor in the average.
      {"a gap", {2, kNaN, 2, 2}, 1, {2, 2, 2, 2}},
      {"nothing", {}, 3, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> envelope = VDataFunctionEnvelope::Compute(c.samples, c.h);
    ASSERT_EQ(envelope.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < envelope.size(); ++i)
      EXPECT_NEAR(envelope[i], c.expected[i], 1e-12) << c.name << " at " << i;
  }
}

TEST_F(EnvelopeFunctionTest, Evaluate_UsesTheWindowInFramesWhateverTheFirstFramesTime) {
  const std::vector<double> samples = {1, 0, -3, 0, 1};
  const std::vector<double> expected = {1.5, 2, 7.0 / 3, 2, 1.5};
  // 2 frames per second and a window of 0.5 s: one frame each side. A trial whose first frame
  // lies at 7 s has the same envelope as one starting at 0 s.
  for (double start : {0.0, 7.0}) {
    // Each start time gets its own function object, so the table built for one series cannot
    // answer for the other.
    VRef<VDataTimeDoubles> series = Samples(samples, 2.0, start, U("mV"));
    VDataFunctionEnvelope envelope;
    envelope.SetWindow(0.5);
    for (int32_t frame = 0; frame < 5; ++frame) {
      const VType* value = envelope.Evaluate(*series, frame, false);
      EXPECT_NEAR(ValueOf(value), expected[static_cast<size_t>(frame)], 1e-12)
          << start << " " << frame;
      EXPECT_EQ(value->GetUnit(), U("mV"));
    }
    // Frames outside the series, one past the end or below zero, still give an object to ask, one
    // without a value.
    EXPECT_FALSE(envelope.Evaluate(*series, 5, false)->IsSet()) << "frame n";
    EXPECT_FALSE(envelope.Evaluate(*series, -1, false)->IsSet());
  }
}

// `Compute` bridges a gap with 2 in the case above, so the missing value at frame 1 cannot simply
// be taken from its result.
TEST_F(EnvelopeFunctionTest, Evaluate_NoValueWhereTheInputHasNone) {
  VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
  SetFrames(*series, 3, 2.0);
  series->AppendValue(std::make_unique<VVector>(1.0, 0.0, 0.0), nullptr);
  series->AppendValue(std::make_unique<VVector>(), nullptr);
  series->AppendValue(std::make_unique<VVector>(1.0, 0.0, 0.0), nullptr);
  VDataFunctionEnvelope envelope;
  envelope.SetWindow(0.5);
  EXPECT_FALSE(envelope.Evaluate(*series, 1, false)->IsSet());
}

TEST_F(EnvelopeFunctionTest, Evaluate_KeepsValuesAndDeviationsApartAndFollowsChangedData) {
  VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
  SetFrames(*series, 3, 2.0);
  // A constant series is its own envelope, so the result tells by its number which column was
  // read: 4 for the values, 1 for the deviations.
  for (int i = 0; i <= 3; ++i)
    series->AppendValue(std::make_unique<VDouble>(4.0), std::make_unique<VDouble>(1.0));
  VDataFunctionEnvelope envelope;
  envelope.SetWindow(0.5);
  EXPECT_DOUBLE_EQ(ValueOf(envelope.Evaluate(*series, 2, true)), 1.0);
  EXPECT_DOUBLE_EQ(ValueOf(envelope.Evaluate(*series, 2, false)), 4.0);
  // Asking for the deviations again after the values shows that the switch does not leave the
  // other column's table in use.
  EXPECT_DOUBLE_EQ(ValueOf(envelope.Evaluate(*series, 2, true)), 1.0);

  for (int i = 0; i <= 3; ++i)
    series->SetValueAt(i, std::make_unique<VDouble>(-6.0), std::make_unique<VDouble>(2.0));
  EXPECT_DOUBLE_EQ(ValueOf(envelope.Evaluate(*series, 2, false)), 4.0) << "served from the table";
  envelope.InvalidateCache();
  EXPECT_DOUBLE_EQ(ValueOf(envelope.Evaluate(*series, 2, false)), 6.0);
  // One invalidation covers both columns: the deviations follow to 2 as well.
  EXPECT_DOUBLE_EQ(ValueOf(envelope.Evaluate(*series, 2, true)), 2.0);
}

TEST_F(EnvelopeFunctionTest, Window_ComesFromThePreferenceAndShowsInMilliseconds) {
  VPreferences::Instance().envelope_parameter = 25;
  VDataFunctionEnvelope envelope;
  EXPECT_DOUBLE_EQ(envelope.GetWindow(), 0.025);
  std::string text;
  EXPECT_EQ(envelope.GetParameterText(text), "Enveloped Data, parameter 25.000000\r\n");

  // 1000 frames per second: the window is 25 frames each side. (The series keeps floats.)
  std::vector<double> samples(301, 0.0);
  // The cast gives `Compute` the same rounded numbers that the series stores; without it the exact
  // comparison below would fail on the lost digits.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(std::sin(0.07 * i) * static_cast<double>(i % 13));
  VRef<VDataTimeDoubles> series = Samples(samples, 1000.0);
  const std::vector<double> h25 = VDataFunctionEnvelope::Compute(samples, 25);
  const std::vector<double> h24 = VDataFunctionEnvelope::Compute(samples, 24);
  // Frames 0 and 300 have a window cut at one end, 30 and 150 a full one of 51 frames.
  for (int32_t frame : {0, 30, 150, 300}) {
    EXPECT_DOUBLE_EQ(ValueOf(envelope.Evaluate(*series, frame, false)), h25[frame]) << frame;
  }
  // Guards the comparison above: with samples for which 24 and 25 frames agree, a window rounded
  // down would go unnoticed.
  EXPECT_NE(h25[150], h24[150]);

  VPreferences::Instance().envelope_parameter = 40;
  // The clone takes the preference of the moment, 40 ms, and not the 25 ms its source started
  // with.
  auto clone = envelope.CloneFor(nullptr);
  EXPECT_DOUBLE_EQ(dynamic_cast<VDataFunctionEnvelope&>(*clone).GetWindow(), 0.04);
  VString label("LTA EMG");
  EXPECT_EQ(envelope.MakeLabel(&label), "LTA EMG");
  EXPECT_EQ(envelope.MakeShortLabel(&label), "LTA EMG");
}

TEST_F(EnvelopeFunctionTest, Record_HoldsVersionBaseAndWindow) {
  VDataFunctionEnvelope envelope;
  envelope.SetWindow(0.1);
  const std::string record =
      Record([&](VObjectStreamer& s) { WriteDataFunctionRecord(s, envelope); });
  // The length 4 is needed because the zero byte would otherwise end the string after one
  // character. The literal is split because D and E are hex digits and would be read as part of
  // the escape before them.
  EXPECT_EQ(record, std::string("\x02\x00"
                                "DE",
                                4) +
                        Byte(1) + Byte(1) + Bytes(0.1));
  ReadRecord(record, [&](VObjectStreamer& s) {
    auto read = ReadDataFunctionRecord(s);
    auto* typed = dynamic_cast<VDataFunctionEnvelope*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_DOUBLE_EQ(typed->GetWindow(), 0.1);
  });
  VDataFunctionEnvelope other;
  // `Load` starts behind the four leading bytes, at the two version bytes. Each is checked by
  // itself, and the message names the one that failed.
  EXPECT_EQ(ReadError(Byte(2) + Byte(1) + Bytes(0.1), [&](VObjectStreamer& s) { other.Load(s); }),
            "Unknown version number 2 found!");
  EXPECT_EQ(ReadError(Byte(1) + Byte(3) + Bytes(0.1), [&](VObjectStreamer& s) { other.Load(s); }),
            "Unknown version number 3 found!");
}

}  // namespace

}  // namespace envelope_function_test
