// Page layout against the page's nesting: N tables each nested in a cell of the one around it
// (the page that held the authoring program's pane for minutes). Each depth is timed beside a
// page of one table measured in the same iterations; the ratio stays flat once a page asks more
// work than its size allows, and the work counter shows what a layout took.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/web/HtmlPage.h"

namespace {

// `depth` tables, each in the second cell of the one around it; the innermost cell holds `words`
// short runs of text.
std::string nested_tables(int depth, int words = 1) {
  std::string html = "<html><body>";
  for (int i = 0; i < depth; ++i) html += "<table><tr><td>1</td><td colspan=2>";
  for (int i = 0; i < words; ++i) html += "<span>knee angle</span> ";
  for (int i = 0; i < depth; ++i) html += "</td></tr></table>";
  return html + "</body></html>";
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_NestedTablesLayout(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const int words = static_cast<int>(state.range(1));
  auto page = plat::web::HtmlPage::parse(nested_tables(depth, words), "/");
  auto baseline = plat::web::HtmlPage::parse(nested_tables(1), "/");
  double measured = 0;
  double base = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(baseline->layout(800));
    base += seconds_since(t0);
    t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(page->layout(800));
    measured += seconds_since(t0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_per_layout"] = measured * 1e3 / n;
  state.counters["baseline_ms_per_layout"] = base * 1e3 / n;
  state.counters["ratio"] = base > 0 ? measured / base : 0;
  state.counters["work"] = static_cast<double>(page->layout_work());
  state.counters["too_complex"] = page->too_complex() ? 1 : 0;
}
BENCHMARK(BM_NestedTablesLayout)
    ->ArgsProduct({benchmark::CreateDenseRange(2, 18, 2), {1, 400}})
    ->ArgNames({"depth", "words"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
