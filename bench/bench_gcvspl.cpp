// Cost of GCV spline fits as the number of samples grows. A fit with the GCV search (MD = 2) is
// a few dozen band solutions, each linear in N, so the time per sample must stay flat from
// N = 1,000 to N = 100,000. Each case reports its time per sample, that time relative to the
// N = 1,000 fit of the same kind measured in the same run ("vs_1k", near 1 when the cost is
// linear), and relative to a plain loop over the same samples ("vs_loop"), measured in the same
// run and linear by construction: a ratio that stays put from 1,000 to 100,000 samples shows
// linear growth.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "derived/gcv/GcvSpline.h"

namespace {

// A marker trajectory sampled at 100 Hz: a few slow movements and measurement noise.
struct Trial {
  std::vector<double> x, y, wx, wy, c, wk, q;
  int32_t n;

  explicit Trial(int32_t count) : n(count) {
    x.resize(static_cast<size_t>(n));
    y.resize(x.size());
    for (int32_t i = 0; i < n; ++i) {
      const double t = i / 100.0;
      x[static_cast<size_t>(i)] = t;
      y[static_cast<size_t>(i)] = 0.4 * std::sin(2.0 * std::numbers::pi * 0.9 * t) +
                                  0.1 * std::sin(2.0 * std::numbers::pi * 2.7 * t + 1.0) +
                                  0.002 * std::sin(12345.678 * static_cast<double>(i) * (i + 1));
    }
    wx.assign(x.size(), 1.0);
    wy.assign(1, 1.0);
    c.assign(x.size(), 0.0);
    wk.assign(static_cast<size_t>(gcv::gcvspl_work_size(n, 3)), 0.0);
    q.assign(6, 0.0);
  }

  void fit(int32_t md, double val) {
    const int32_t m = 3, k = 1;
    int32_t ier = 0;
    gcv::GcvSpline spline;
    spline.GCVSPL(x.data(), y.data(), &n, wx.data(), wy.data(), &m, &n, &k, &md, &val, c.data(), &n,
                  wk.data(), &ier);
    benchmark::DoNotOptimize(c.data());
  }
};

double seconds_per_call(auto&& call, int repeats) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

// Time per sample of the N = 1,000 fit of a mode, measured once per run.
double reference_per_sample(int32_t md, double val) {
  static std::map<std::pair<int32_t, double>, double> cache;
  const auto key = std::make_pair(md, val);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Trial small(1000);
  small.fit(md, val);  // warm up
  const double s = seconds_per_call([&] { small.fit(md, val); }, 50) / 1000.0;
  cache[key] = s;
  return s;
}

// The plain-loop baseline: one pass over the samples forming their weighted sum of squares, the
// least any fit has to do per sample. It grows linearly with N by construction.
double loop_per_sample(const Trial& trial) {
  const int repeats = std::max(1, 20000000 / trial.n);
  const double s = seconds_per_call(
      [&] {
        double sum = 0.0;
        for (int32_t i = 0; i < trial.n; ++i) {
          const double v = trial.y[static_cast<size_t>(i)];
          sum += trial.wx[static_cast<size_t>(i)] * v * v;
        }
        benchmark::DoNotOptimize(sum);
      },
      repeats);
  return s / trial.n;
}

void run(benchmark::State& state, int32_t md, double val) {
  const auto n = static_cast<int32_t>(state.range(0));
  const double reference = reference_per_sample(md, val);
  Trial trial(n);
  const double loop = loop_per_sample(trial);
  double total = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    trial.fit(md, val);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double per_sample = total / static_cast<double>(state.iterations()) / n;
  state.counters["ns_per_sample"] = per_sample * 1e9;
  state.counters["vs_1k"] = per_sample / reference;
  state.counters["vs_loop"] = per_sample / loop;
  state.counters["p"] = trial.wk[3];
  state.SetItemsProcessed(state.iterations() * n);
}

// The GCV search, as the differentiating functions and the filter run it.
void BM_GcvsplGcvSearch(benchmark::State& state) { run(state, 2, 20.0); }
// One fit at a given smoothing parameter: design matrices and a single band solution.
void BM_GcvsplGivenSmoothing(benchmark::State& state) { run(state, 1, 1e-9); }

BENCHMARK(BM_GcvsplGcvSearch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GcvsplGivenSmoothing)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The same piecewise polynomial as a fit, written out once per interval as 2M coefficients in
// powers of (t - x_l), and evaluated by Horner's rule: the least an evaluation has to do.
struct PiecewisePolynomial {
  int32_t order = 0;  // 2M coefficients per interval
  std::vector<double> knots;
  std::vector<double> coefficients;  // interval after interval, the constant term first

  PiecewisePolynomial(Trial& trial, int32_t m) : order(2 * m), knots(trial.x) {
    int32_t l = 0;
    coefficients.resize(static_cast<size_t>(trial.n - 1) * static_cast<size_t>(order));
    for (int32_t i = 0; i + 1 < trial.n; ++i) {
      double factorial = 1.0;
      for (int32_t d = 0; d < order; ++d) {
        if (d > 0) factorial *= d;
        const double t = trial.x[static_cast<size_t>(i)];
        coefficients[static_cast<size_t>(i) * order + d] =
            gcv::SPLDER(&d, &m, &trial.n, &t, trial.x.data(), trial.c.data(), &l, trial.q.data()) /
            factorial;
      }
    }
  }

  // The derivative d at t, with the interval found from the hint *l as the package's search does
  // for increasing abscissae.
  double at(int32_t d, double t, int32_t* l) const {
    const auto last = static_cast<int32_t>(knots.size()) - 2;
    int32_t i = std::clamp(*l, 0, last);
    while (i < last && knots[static_cast<size_t>(i) + 1] <= t) ++i;
    while (i > 0 && knots[static_cast<size_t>(i)] > t) --i;
    *l = i;
    const double u = t - knots[static_cast<size_t>(i)];
    const double* a = coefficients.data() + static_cast<size_t>(i) * order;
    double sum = 0.0;
    for (int32_t k = order - 1; k >= d; --k) {
      double falling = 1.0;
      for (int32_t j = 0; j < d; ++j) falling *= k - j;
      sum = sum * u + a[k] * falling;
    }
    return sum;
  }
};

// Evaluating the fit at every sample for the value and two derivatives, as the tables are filled,
// beside the Horner evaluation of the same polynomial pieces timed in the same run. The tables
// evaluate the pieces the spline is written out as once per fit (SplinePieces): "vs_horner" is
// that evaluation's time over Horner's, "with_prepare_vs_horner" adds the writing out, and
// "splder_vs_horner" is the package's own SPLDER, which evaluates the B-spline sum at every call.
void BM_SplderTables(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  Trial trial(n);
  trial.fit(2, 20.0);
  const int32_t m = 3;
  const PiecewisePolynomial pieces(trial, m);
  double splder_seconds = 0.0, prepare_seconds = 0.0, prepared_seconds = 0.0, horner_seconds = 0.0;
  gcv::SplinePieces prepared;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int32_t l = 0;
    for (int32_t d = 0; d <= 2; ++d) {
      for (int32_t i = 0; i < n; ++i) {
        const double t = trial.x[static_cast<size_t>(i)];
        benchmark::DoNotOptimize(
            gcv::SPLDER(&d, &m, &n, &t, trial.x.data(), trial.c.data(), &l, trial.q.data()));
      }
    }
    splder_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    start = std::chrono::steady_clock::now();
    prepared.Prepare(m, n, trial.x.data(), trial.c.data());
    prepare_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    int32_t interval = 0;
    for (int32_t d = 0; d <= 2; ++d) {
      for (int32_t i = 0; i < n; ++i) {
        benchmark::DoNotOptimize(prepared.Evaluate(d, trial.x[static_cast<size_t>(i)], &interval));
      }
    }
    prepared_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    start = std::chrono::steady_clock::now();
    int32_t hint = 0;
    for (int32_t d = 0; d <= 2; ++d) {
      for (int32_t i = 0; i < n; ++i) {
        benchmark::DoNotOptimize(pieces.at(d, trial.x[static_cast<size_t>(i)], &hint));
      }
    }
    horner_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double evaluations = static_cast<double>(state.iterations()) * n * 3;
  state.counters["ns_per_eval"] = prepared_seconds / evaluations * 1e9;
  state.counters["prepare_ns_per_sample"] =
      prepare_seconds / static_cast<double>(state.iterations()) / n * 1e9;
  state.counters["horner_ns_per_eval"] = horner_seconds / evaluations * 1e9;
  state.counters["vs_horner"] = prepared_seconds / horner_seconds;
  state.counters["with_prepare_vs_horner"] = (prepared_seconds + prepare_seconds) / horner_seconds;
  state.counters["splder_vs_horner"] = splder_seconds / horner_seconds;
  state.SetItemsProcessed(state.iterations() * n * 3);
}
BENCHMARK(BM_SplderTables)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
