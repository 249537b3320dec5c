/*
 * Fits smoothing splines to scalar and vector channels through two data functions and compares the
 * results with curves worked out by hand or with a direct call of the GCV routines. The
 * differential kind answers derivatives only after a successful Precompute, whereas the filter
 * kind fits on its own when Evaluate is first called. Both hold on to their tables until
 * InvalidateCache frees them, and the filter also refits when its apply-twice option changes. The
 * later tests cover the texts, the stored records byte by byte, and the creation of both kinds
 * from their type codes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "datamodel/VDataSingleValue.h"
#include "datamodel/VString.h"
#include "derived/VDataFunctionFactory.h"
#include "derived/VDataFunctionWithDifferential.h"
#include "derived/VDataFunctionWolteringFilter.h"
#include "derived/VTypePredicate.h"
#include "derived/gcv/GcvSpline.h"
#include "derived/tests/FunctionTestSupport.h"
#include "platform/menu/Menu.h"
#include "platform/ui/Cursor.h"

namespace spline_function_test {

using namespace function_test;

namespace {

// y = 1 + 2t + 3t^2: a spline of half order 3 reproduces it whatever its smoothing, so its
// value and derivatives are known by hand.
double Quadratic(double t) { return 1 + 2 * t + 3 * t * t; }
// The derivative of Quadratic. The second derivative is the constant 6, which the first test uses
// as a plain number.
double QuadraticSlope(double t) { return 2 + 6 * t; }

// A live channel: a scalar series that answers the live sub-kind.
class LiveDoubles : public VDataTimeDoubles {
 public:
  // This answer is the only difference from an ordinary series, so a refused Precompute can be put
  // down to it.
  int32_t GetSubKind() const override { return 1; }

 protected:
  // With a protected destructor the object cannot sit on the stack or be deleted by outside code;
  // it lives behind the VRef that MakeRef returns.
  ~LiveDoubles() override = default;
};

// Doubles every value before the fit.
class Twice : public VTypePredicate {
 public:
  // An unset value stays unset, so a gap is not turned into a number. The result is built from the
  // number alone, without passing on a unit.
  VDouble Convert(const VType& value) const override {
    return value.IsSet() ? VDouble(2 * value.AsDouble()) : VDouble();
  }
};

// Adds nothing of its own; the helpers used below come from FunctionTest and the function_test
// namespace.
class SplineFunctionTest : public FunctionTest {};

TEST_F(SplineFunctionTest, Differential_EvaluatesToNoValueAndServesItsDerivatives) {
  // 100 frames per second over 1 s, in metres.
  VRef<VDataTimeDoubles> series = Doubles(100, 100.0, Quadratic, U("m"));
  // The arguments are half order, mode, highest derivative and mode value. A highest derivative of
  // 2 means orders 0, 1 and 2 can be read afterwards.
  VDataFunctionWithDifferential function(3, 2, 2, 20.0);
  EXPECT_EQ(function.GetUnit(), nullptr);
  EXPECT_FALSE(function.Evaluate(*series, 50, false)->IsSet());

  VDouble result;
  // GetDerivative does not start the fit by itself. Callers have to run Precompute first, or they
  // get an unset result.
  function.GetDerivative(result, *series, 50, 0, false);
  EXPECT_FALSE(result.IsSet()) << "nothing before the tables are computed";
  ASSERT_TRUE(function.Precompute(*series, nullptr, false));
  EXPECT_EQ(plat::ui::wait_cursor_depth(), 0) << "the wait cursor ends with the computation";
  EXPECT_FALSE(function.Evaluate(*series, 50, false)->IsSet()) << "the kind itself has no value";

  struct Case {
    int32_t frame;
    int32_t n;
    double expected;
  };
  // Frame k lies at k / 100 s. Frame 37 is t = 0.37, so the value is 1 + 0.74 + 0.4107 = 2.1507;
  // frame 73 has the slope 2 + 4.38 = 6.38.
  for (const Case& c :
       {Case{0, 0, Quadratic(0)}, Case{37, 0, Quadratic(0.37)}, Case{100, 0, Quadratic(1)},
        Case{10, 1, QuadraticSlope(0.1)}, Case{73, 1, QuadraticSlope(0.73)}, Case{50, 2, 6.0}}) {
    function.GetDerivative(result, *series, c.frame, c.n, false);
    ASSERT_TRUE(result.IsSet()) << c.frame << " " << c.n;
    EXPECT_NEAR(result.GetValue(), c.expected, 1e-6) << c.frame << " " << c.n;
  }
  VUnit* metres = U("m");
  // Units are compared by address here, so the test relies on Divide giving the same object for
  // the same quotient.
  VUnit* speed = metres->Divide(*U("s"));
  function.GetDerivative(result, *series, 10, 1, false);
  EXPECT_EQ(result.GetUnit(), speed);
  EXPECT_EQ(function.GetUnit(), speed) << "the unit of the derivative read last";
  function.GetDerivative(result, *series, 10, 0, false);
  EXPECT_EQ(result.GetUnit(), metres);

  // Above the highest derivative, and outside the frames, there is nothing.
  for (auto [frame, n] : {std::pair{50, 3}, std::pair{-1, 0}, std::pair{101, 0}}) {
    // The result still holds a number from the read before the loop, so GetDerivative has to clear
    // it and not merely return early. Frames run from 0 to 100, which puts -1 and 101 just
    // outside.
    function.GetDerivative(result, *series, frame, n, false);
    EXPECT_FALSE(result.IsSet()) << frame << " " << n;
  }
}

TEST_F(SplineFunctionTest, Differential_LeavesNaNOutsideTheValidFramesAndBridgesGaps) {
  // The first and last 10 frames and frames 40 .. 44 have no value.
  VRef<VDataTimeDoubles> series = Doubles(100, 100.0, [](double t) {
    // Rounding is needed because the product may fall just below the whole number: 0.29 * 100 is
    // slightly less than 29 in doubles, and a plain cast would give 28.
    const int frame = static_cast<int>(std::lround(t * 100));
    if (frame < 10 || frame > 90 || (frame >= 40 && frame <= 44)) return kNaN;
    return Quadratic(t);
  });
  VDataFunctionWithDifferential function(3, 2, 1, 20.0);
  ASSERT_TRUE(function.Precompute(*series, nullptr, false));
  VDouble result;
  for (int32_t frame : {0, 9, 91, 100}) {
    function.GetDerivative(result, *series, frame, 0, false);
    // Inside the frame range but outside the valid data the result is set and holds NaN. That
    // differs from a frame outside the series, where the result is unset, so a caller has to test
    // for both.
    EXPECT_TRUE(result.IsSet()) << frame;
    EXPECT_TRUE(std::isnan(result.GetValue())) << frame;
  }
  // Frames 10 and 90 are the first and last valid ones, and 42 lies in the middle of the gap. The
  // samples on both sides belong to one parabola, so the bridged value must be 1 + 0.84 + 0.5292 =
  // 2.3692.
  for (int32_t frame : {10, 42, 90}) {
    function.GetDerivative(result, *series, frame, 0, false);
    EXPECT_NEAR(result.GetValue(), Quadratic(frame / 100.0), 1e-6) << frame;
    function.GetDerivative(result, *series, frame, 1, false);
    EXPECT_NEAR(result.GetValue(), QuadraticSlope(frame / 100.0), 1e-5) << frame;
  }
}

TEST_F(SplineFunctionTest, Differential_ConvertsEachValueAndRecomputesOnlyWhenFreed) {
  VRef<VDataTimeDoubles> series = Doubles(50, 100.0, Quadratic);
  // Mode 1 takes the last argument as the smoothing parameter itself; a tiny one keeps the curve
  // close to the samples.
  VDataFunctionWithDifferential function(3, 1, 0, 1e-6);
  const Twice twice;
  ASSERT_TRUE(function.Precompute(*series, &twice, false));
  VDouble result;
  function.GetDerivative(result, *series, 20, 0, false);
  // Quadratic(0.2) is 1.52, so the converted curve must give 3.04. The factor of two makes it
  // plain which of the two inputs was fitted.
  EXPECT_NEAR(result.GetValue(), 2 * Quadratic(0.2), 1e-6);

  // Computed tables stay until freed, whatever converter comes next.
  ASSERT_TRUE(function.Precompute(*series, nullptr, false));
  // The second Precompute returned true because tables were already there, not because it had
  // fitted the raw values; the answer is therefore still 3.04.
  function.GetDerivative(result, *series, 20, 0, false);
  EXPECT_NEAR(result.GetValue(), 2 * Quadratic(0.2), 1e-6);
  // Whoever changes the converter or the data has to call this, since Precompute itself does not
  // notice the change.
  function.InvalidateCache();
  EXPECT_FALSE(function.IsComputed());
  ASSERT_TRUE(function.Precompute(*series, nullptr, false));
  function.GetDerivative(result, *series, 20, 0, false);
  EXPECT_NEAR(result.GetValue(), Quadratic(0.2), 1e-6);
}

TEST_F(SplineFunctionTest, Differential_LiveInputOrNoRangeComputesNothing) {
  VRef<LiveDoubles> live = MakeRef<LiveDoubles>();
  // The channel gets a time range and 21 values, more than a quintic spline needs, so neither can
  // be the reason for the refusal.
  SetFrames(*live, 20, 100.0);
  for (int i = 0; i <= 20; ++i) live->AppendValue(std::make_unique<VDouble>(i), nullptr);
  VDataFunctionWithDifferential function;
  EXPECT_FALSE(function.Precompute(*live, nullptr, false));
  VDouble result;
  function.GetDerivative(result, *live, 5, 0, false);
  EXPECT_FALSE(result.IsSet());

  // A node without a time range.
  VRef<VDataSingleValue> single = MakeRef<VDataSingleValue>();
  single->SetValueAt(0, std::make_unique<VDouble>(1.0), nullptr);
  // This input holds a value but no time range to place frames in, so the function reports failure
  // and stays uncomputed.
  EXPECT_FALSE(function.Precompute(*single, nullptr, false));
  EXPECT_FALSE(function.IsComputed()) << "the next evaluation tries again";
}

// Two kinds of bad parameters are told apart. A fit that cannot be done still counts as computed
// and fills the tables with NaN, while an impossible highest derivative yields no tables at all.
TEST_F(SplineFunctionTest, Differential_TooFewFramesOrADamagedOrderGiveNaNNotACrash) {
  // Five frames cannot carry a quintic spline (six are needed).
  VRef<VDataTimeDoubles> short_series = Doubles(4, 100.0, Quadratic);
  struct Case {
    const char* name;
    int32_t half_order;
    int32_t mode;
    int32_t highest;
    VDataTimeDoubles* input;
    // Both the expected return of Precompute and the choice between a NaN result and an unset one.
    bool computed;
  };
  VRef<VDataTimeDoubles> series = Doubles(40, 100.0, Quadratic);
  // The huge values guard the size arithmetic: 41 frames times a half order of 1 << 28 is about
  // 1.1e10, which no longer fits into 32 bits.
  for (const Case& c : {Case{"too few frames", 3, 2, 0, short_series.get(), true},
                        Case{"half order 0", 0, 2, 0, series.get(), true},
                        Case{"huge half order", 1 << 28, 2, 0, series.get(), true},
                        Case{"unknown mode", 3, 9, 0, series.get(), true},
                        Case{"negative derivative", 3, 2, -1, series.get(), false},
                        Case{"huge derivative", 3, 2, 1 << 30, series.get(), false}}) {
    VDataFunctionWithDifferential function(c.half_order, c.mode, c.highest, 20.0);
    EXPECT_EQ(function.Precompute(*c.input, nullptr, false), c.computed) << c.name;
    VDouble result;
    // Frame 2 exists even in the short series of frames 0 to 4, so a missing value comes from the
    // parameters and not from the frame.
    function.GetDerivative(result, *c.input, 2, 0, false);
    if (c.computed) {
      EXPECT_TRUE(result.IsSet() && std::isnan(result.GetValue())) << c.name;
    } else {
      EXPECT_FALSE(result.IsSet()) << c.name;
    }
  }
}

TEST_F(SplineFunctionTest, Filter_FiltersAComponentTheLengthOrAScalar) {
  auto path = [](double t) { return C3Vector(t * t, 2 + t, -1.0); };
  VRef<VDataTimeVectors> markers = Vectors(100, 100.0, path, U("m"));
  VRef<VDataTimeDoubles> scalar = Doubles(100, 100.0, Quadratic, U("m"));
  struct Case {
    const char* name;
    int32_t derivative;
    // 1 to 3 choose x, y or z and 0 the length. A scalar input stands in for x, and its length is
    // the absolute value.
    int32_t component;
    VData* input;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    double (*expected)(double);
    // The channels hold floats: a second derivative shows their rounding.
    double tolerance = 1e-5;
  };
  const Case cases[] = {
      {"y", 0, 2, markers.get(), [](double t) { return 2 + t; }},
      {"x velocity", 1, 1, markers.get(), [](double t) { return 2 * t; }},
      {"x acceleration", 2, 1, markers.get(), [](double) { return 2.0; }, 1e-3},
      {"length", 0, 0, markers.get(),
       [](double t) { return std::sqrt(t * t * t * t + (2 + t) * (2 + t) + 1); }},
      {"scalar as x", 0, 1, scalar.get(), Quadratic},
      {"scalar length", 1, 0, scalar.get(), [](double t) { return std::fabs(QuadraticSlope(t)); }},
  };
  for (const Case& c : cases) {
    // A new filter for each case, because a filter keeps the curve of its first input.
    VDataFunctionWolteringFilter filter(3, 2, c.derivative, c.component, 20.0);
    for (int32_t frame : {0, 25, 61, 100}) {
      EXPECT_NEAR(ValueOf(filter.Evaluate(*c.input, frame, false)), c.expected(frame / 100.0),
                  c.tolerance)
          << c.name << " at " << frame;
    }
    EXPECT_FALSE(filter.Evaluate(*c.input, 101, false)->IsSet()) << c.name;
    EXPECT_FALSE(filter.Evaluate(*c.input, -1, false)->IsSet()) << c.name;
  }

  VDataFunctionWolteringFilter velocity(3, 2, 1, 1, 20.0);
  EXPECT_EQ(velocity.GetUnit(), nullptr) << "no unit before the first fit";
  // The first derivative divides the unit of the channel by seconds. The filter takes over this
  // unit with the fit, which is why GetUnit is null before and m/s after.
  EXPECT_EQ(velocity.Evaluate(*markers, 5, false)->GetUnit(), U("m")->Divide(*U("s")));
  EXPECT_EQ(velocity.GetUnit(), U("m")->Divide(*U("s")));

  // Component 4 is beyond z, and the filter answers with an unset value.
  VDataFunctionWolteringFilter out_of_range(3, 2, 0, 4, 20.0);
  EXPECT_FALSE(out_of_range.Evaluate(*markers, 5, false)->IsSet());
}

// The reference of the apply-twice test: a mode-1 fit of (time, value) evaluated at the times.
std::vector<double> Smoothed(const std::vector<double>& t, const std::vector<double>& y, double p) {
  // A half order m of 2 gives a cubic spline (degree 2m - 1 = 3), k is the number of data sets,
  // and md = 1 uses p as the given smoothing parameter.
  const int32_t n = static_cast<int32_t>(t.size()), m = 2, k = 1, md = 1;
  // Unit weights treat all samples alike. The work array has to be sized from n and m before the
  // call.
  std::vector<double> wx(t.size(), 1.0), c(t.size()), wk(gcv::gcvspl_work_size(n, m));
  const double wy = 1.0;
  int32_t ier = 0;
  gcv::GcvSpline spline;
  spline.GCVSPL(t.data(), y.data(), &n, wx.data(), &wy, &m, &n, &k, &md, &p, c.data(), &n,
                wk.data(), &ier);
  EXPECT_EQ(ier, 0);
  // SPLDER needs 2m work entries in q, thus 4 for m = 2; a larger m would need a longer array.
  std::vector<double> out(t.size()), q(4);
  // l carries the knot interval from one call to the next as a starting point for the search, and
  // ider = 0 asks for the value itself.
  int32_t l = 0, ider = 0;
  for (size_t i = 0; i < t.size(); ++i)
    out[i] = gcv::SPLDER(&ider, &m, &n, &t[i], t.data(), c.data(), &l, q.data());
  return out;
}

TEST_F(SplineFunctionTest, Filter_ApplyTwiceSmoothsTheFirstOutputAgainAndRecomputes) {
  // A spike in the middle of 21 frames, smoothed by a cubic spline of fixed parameter.
  auto spike = [](double t) { return std::fabs(t - 1.0) < 1e-9 ? 10.0 : 0.0; };
  // 21 frames at 10 per second cover 0 to 2 s, which puts the spike at frame 10.
  VRef<VDataTimeDoubles> series = Doubles(20, 10.0, spike);
  std::vector<double> t(21), y(21);
  for (int i = 0; i <= 20; ++i) {
    t[i] = i / 10.0;
    y[i] = spike(t[i]);
  }
  const std::vector<double> once = Smoothed(t, y, 1e-3);
  const std::vector<double> twice = Smoothed(t, once, 1e-3);

  // Half order 2, mode 1 and 1e-3 must match the values used in Smoothed, or the comparison with
  // the reference loses its meaning.
  VDataFunctionWolteringFilter filter(2, 1, 0, 1, 1e-3);
  // Evaluating before the switch leaves a single-pass curve in the filter, so the checks below
  // fail if the option does not discard it.
  EXPECT_NEAR(ValueOf(filter.Evaluate(*series, 10, false)), once[10], 1e-9);
  EXPECT_TRUE(filter.OnOptionCommand(VDataFunctionWolteringFilter::kCommandApplyTwice));
  EXPECT_TRUE(filter.GetApplyTwice());
  for (int frame : {0, 8, 10, 13}) {
    EXPECT_NEAR(ValueOf(filter.Evaluate(*series, frame, false)), twice[frame], 1e-9) << frame;
  }
  // The second pass flattens the spike further. This also shows that the two reference curves
  // differ, so the checks above can tell them apart.
  EXPECT_LT(twice[10], once[10]);

  plat::menu::Menu menu;
  // The item must be in the menu before CheckOptionMenuItems runs, since that call marks it by its
  // command number.
  menu.append(plat::menu::kString, VDataFunctionWolteringFilter::kCommandApplyTwice, "twice");
  filter.CheckOptionMenuItems(menu);
  EXPECT_TRUE(menu.state(VDataFunctionWolteringFilter::kCommandApplyTwice, 0) &
              plat::menu::kChecked);

  // The same command switches the option off again, and the next evaluation must return to the
  // single pass.
  EXPECT_TRUE(filter.OnOptionCommand(VDataFunctionWolteringFilter::kCommandApplyTwice));
  EXPECT_FALSE(filter.GetApplyTwice());
  EXPECT_NEAR(ValueOf(filter.Evaluate(*series, 10, false)), once[10], 1e-9);
  EXPECT_FALSE(filter.OnOptionCommand(33229));
  EXPECT_FALSE(filter.CloneFor(nullptr)->OnOptionCommand(0));
}

TEST_F(SplineFunctionTest, Filter_FollowsChangedDataAfterInvalidateCache) {
  VRef<VDataTimeDoubles> series = Doubles(30, 100.0, Quadratic);
  VDataFunctionWolteringFilter filter(3, 2, 0, 1, 20.0);
  EXPECT_NEAR(ValueOf(filter.Evaluate(*series, 10, false)), Quadratic(0.1), 1e-6);
  // The samples change from the parabola, 1.23 at frame 10, to a constant 5, which a spline also
  // reproduces exactly.
  for (int i = 0; i <= 30; ++i) series->SetValueAt(i, std::make_unique<VDouble>(5.0), nullptr);
  // The trace recomputes its curve after the data changed; a stale curve would stay.
  filter.InvalidateCache();
  EXPECT_NEAR(ValueOf(filter.Evaluate(*series, 10, false)), 5.0, 1e-6);

  // Tables of a shorter input answer no frame beyond them; they are never read past their end.
  VRef<VDataTimeDoubles> longer = Doubles(100, 100.0, Quadratic);
  // Frame 80 exists in the longer series but not in the tables for frames 0 to 30. The tables set
  // the limit, and a different input does not trigger a new fit.
  EXPECT_FALSE(filter.Evaluate(*longer, 80, false)->IsSet());
  VDataFunctionWithDifferential differential;
  ASSERT_TRUE(differential.Precompute(*series, nullptr, false));
  VDouble result;
  differential.GetDerivative(result, *longer, 80, 0, false);
  EXPECT_FALSE(result.IsSet());
}

TEST_F(SplineFunctionTest, Filter_TextsNameTheDerivativeComponentAndSmoothing) {
  VDataFunctionWolteringFilter gcv(3, 2, 1, 2, 20.0);
  // The old content must be replaced by the text, not added to.
  std::string text = "stale";
  EXPECT_EQ(gcv.GetParameterText(text), "Filtered data, 1. derivative\r\nUsed GCV filter\r\n");
  // In mode 3 the text also gives the smoothing parameter, shown a thousandfold: 0.02 becomes 20.
  VDataFunctionWolteringFilter mse(3, 3, 0, 1, 0.02);
  EXPECT_EQ(mse.GetParameterText(text),
            "Filtered data, 0. derivative\r\nUsed MSE filter, smoothing parameter 20\r\n");

  VString label("LASI(m)");
  label.SetUnit(U("m"));
  // The short label puts the component number in place of the bracketed unit, while the full label
  // keeps the unit and appends quantity and axis.
  EXPECT_EQ(gcv.MakeShortLabel(&label), "LASI(2)");
  EXPECT_EQ(gcv.MakeLabel(&label), "LASI(m)(Velocity Y)");
  VDataFunctionWolteringFilter length(3, 2, 2, 0, 20.0);
  EXPECT_EQ(length.MakeLabel(&label), "LASI(m)(Acceleration Magnitude)");
  // There is no name for a fifth derivative, so only the blank and the axis letter remain in the
  // brackets.
  VDataFunctionWolteringFilter unnamed(3, 2, 5, 1, 20.0);
  EXPECT_EQ(unnamed.MakeLabel(&label), "LASI(m)( X)");
}

TEST_F(SplineFunctionTest, Records_HoldTheDocumentedFieldsAndReadBack) {
  VDataFunctionWithDifferential differential(4, 3, 2, 0.5);
  const std::string dd = Record([&](VObjectStreamer& s) { differential.Save(s); });
  // Field order on disk: version, half order, mode, mode value, highest derivative, closing
  // version byte. The mode value comes before the derivative, unlike in the constructor.
  EXPECT_EQ(dd, Byte(1) + Bytes(int32_t{4}) + Bytes(int32_t{3}) + Bytes(0.5) + Bytes(int32_t{2}) +
                    Byte(1));
  VDataFunctionWithDifferential dd_read;
  ReadRecord(dd, [&](VObjectStreamer& s) { dd_read.Load(s); });
  EXPECT_EQ(dd_read.GetHalfOrder(), 4);
  EXPECT_EQ(dd_read.GetMode(), 3);
  EXPECT_EQ(dd_read.GetModeValue(), 0.5);
  EXPECT_EQ(dd_read.GetHighestDerivative(), 2);

  VDataFunctionWolteringFilter filter(2, 3, 1, 3, 0.015);
  filter.SetApplyTwice(true);
  const std::string dw = Record([&](VObjectStreamer& s) { filter.Save(s); });
  // The apply-twice flag is stored as a letter after the component, ahead of the closing byte.
  EXPECT_EQ(dw, Byte(1) + Bytes(int32_t{2}) + Bytes(int32_t{3}) + Bytes(0.015) + Bytes(int32_t{1}) +
                    Bytes(int32_t{3}) + "T" + Byte(1));
  VDataFunctionWolteringFilter dw_read;
  ReadRecord(dw, [&](VObjectStreamer& s) { dw_read.Load(s); });
  EXPECT_EQ(dw_read.GetHalfOrder(), 2);
  EXPECT_EQ(dw_read.GetMode(), 3);
  EXPECT_EQ(dw_read.GetModeValue(), 0.015);
  EXPECT_EQ(dw_read.GetDerivative(), 1);
  EXPECT_EQ(dw_read.GetComponent(), 3);
  EXPECT_TRUE(dw_read.GetApplyTwice());
  // A clone keeps the parameters but not the apply-twice flag.
  auto clone = dw_read.CloneFor(nullptr);
  auto* cloned = dynamic_cast<VDataFunctionWolteringFilter*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->GetComponent(), 3);
  EXPECT_EQ(cloned->GetModeValue(), 0.015);
  EXPECT_FALSE(cloned->GetApplyTwice());

  // One variant damages the opening version byte and the other the closing one; both are checked
  // on reading.
  for (const std::string& bad :
       {Byte(2) + dd.substr(1), Byte(1) + dd.substr(1, dd.size() - 2) + Byte(0)}) {
    VDataFunctionWithDifferential f;
    EXPECT_EQ(ReadError(bad, [&](VObjectStreamer& s) { f.Load(s); }),
              "Unknown version number " + std::to_string(bad == Byte(2) + dd.substr(1) ? 2 : 0) +
                  " found!");
  }
  VDataFunctionWolteringFilter f;
  EXPECT_EQ(ReadError(Byte(0) + dw.substr(1), [&](VObjectStreamer& s) { f.Load(s); }),
            "Unknown version number 0 found!");
}

TEST_F(SplineFunctionTest, Factory_MakesTheSplineKindsWithTheirDefaults) {
  auto dd = CreateDataFunctionFromCode("DD");
  // The cast checks the class that was made, and the assertion after it stops the test before a
  // null pointer is used.
  auto* differential = dynamic_cast<VDataFunctionWithDifferential*>(dd.get());
  ASSERT_NE(differential, nullptr);
  EXPECT_EQ(differential->GetHalfOrder(), 3);
  EXPECT_EQ(differential->GetMode(), 2);
  EXPECT_EQ(differential->GetHighestDerivative(), 0);
  EXPECT_EQ(differential->GetModeValue(), 20.0);

  auto dw = CreateDataFunctionFromCode("DW");
  auto* filter = dynamic_cast<VDataFunctionWolteringFilter*>(dw.get());
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->GetHalfOrder(), 3);
  EXPECT_EQ(filter->GetMode(), 2);
  EXPECT_EQ(filter->GetDerivative(), 0);
  EXPECT_EQ(filter->GetComponent(), 0);
  EXPECT_EQ(filter->GetModeValue(), 20.0);
  EXPECT_FALSE(filter->GetApplyTwice());

  for (const char* code : {"DD", "DW"}) {
    std::string text;
    EXPECT_EQ(CreateDataFunctionFromCode(code)->GetTypeCode(text), code);
  }
  VDataFunctionWolteringFilter written(2, 3, 2, 1, 0.004);
  const std::string record =
      Record([&](VObjectStreamer& s) { WriteDataFunctionRecord(s, written); });
  // A failed ASSERT_NE leaves only this lambda, not the whole test.
  ReadRecord(record, [&](VObjectStreamer& s) {
    auto read = ReadDataFunctionRecord(s);
    auto* typed = dynamic_cast<VDataFunctionWolteringFilter*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetDerivative(), 2);
    EXPECT_EQ(typed->GetModeValue(), 0.004);
  });
}

}  // namespace

}  // namespace spline_function_test
