// Pages against their nesting, each beside a page measured in the same iterations.
//
// BM_NestedTablesLayout: N tables each nested in a cell of the one around it (the page that held
// the authoring program's pane for minutes), laid out beside a page of one table. The ratio stays
// flat once a page asks more work than its size allows, and the work counter shows what a layout
// took.
//
// BM_PageShownOrGivenUp: a page read and laid out as the pane does it, N deep, beside a flat page
// of about the same size made of the same pieces closed one after another. The shapes are a
// damaged run (a table cell left open with an entity, a paragraph end and two pictures, N times:
// each copy nests a table four levels deeper; 934 copies, 97 KB, held the programs 25 seconds)
// and plain divisions. Goal: whatever the depth, a deep page costs at most the flat page's time
// and one layout's allowance (about 0.15 s), well under a second: ratio <= 5 for pages of 50 KB
// and more. The damaged run was 1.2 s at 500 copies, 5.5 s at 934 and 10.7 s at 990 (ratios 18,
// 50 and 84), and divisions 990 deep 0.18 s; they are now about 0.2-0.4 s and 0.04 s.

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
  state.counters["work"] = static_cast<double>(page->layout_work().spent);
  state.counters["too_complex"] = page->too_complex() ? 1 : 0;
}
BENCHMARK(BM_NestedTablesLayout)
    ->ArgsProduct({benchmark::CreateDenseRange(2, 18, 2), {1, 400}})
    ->ArgNames({"depth", "words"})
    ->Unit(benchmark::kMillisecond);

constexpr const char* kHead =
    "<!DOCTYPE html><html><head><title>T</title><style>body{font-family:Arial;color:#333} "
    ".x{width:50%;float:left} table td{border:1px solid red;padding:2px}</style></head>\n"
    "<body><h1>Gait report</h1><p class=\"x\">Text <b>bold</b> <a href=\"other.html#x\">link</a> "
    "&amp; &#x263A; &eacute;</p>\n";

// `copies` of the damaged run; closed, each copy's table ends before the next begins.
std::string damaged_run(int copies, bool closed) {
  std::string html = kHead;
  for (int i = 0; i < copies; ++i) {
    html +=
        "<table><tr><td c#x263A; &eacute;</p>\n<img src=\"pic.png\" width=\"20\" height=\"10\">"
        "<img src=\"missing.gif\">\n";
    if (closed) html += "</table>\n";
  }
  return html + "</body></html>";
}

// `count` divisions, each holding a word, nested or one after another.
std::string divisions(int count, bool closed) {
  std::string html = kHead;
  for (int i = 0; i < count; ++i) html += closed ? "<div>Knee</div>" : "<div>Knee";
  if (!closed) {
    for (int i = 0; i < count; ++i) html += "</div>";
  }
  return html + "</body></html>";
}

// Reads and lays the page out as the pane does; whether it was given up.
bool show(const std::string& html) {
  auto page = plat::web::HtmlPage::parse(html, "/nonexistent");
  page->layout(800);
  return page->too_complex();
}

void BM_PageShownOrGivenUp(benchmark::State& state) {
  const bool run = state.range(0) == 0;
  const int depth = static_cast<int>(state.range(1));
  const std::string deep = run ? damaged_run(depth, false) : divisions(depth, false);
  const std::string flat = run ? damaged_run(depth, true) : divisions(depth, true);
  double measured = 0;
  double base = 0;
  bool given_up = false;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(show(flat));
    base += seconds_since(t0);
    t0 = std::chrono::steady_clock::now();
    given_up = show(deep);
    measured += seconds_since(t0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_per_page"] = measured * 1e3 / n;
  state.counters["flat_ms_per_page"] = base * 1e3 / n;
  state.counters["ratio"] = base > 0 ? measured / base : 0;
  state.counters["deep_kb"] = static_cast<double>(deep.size()) / 1024;
  state.counters["flat_kb"] = static_cast<double>(flat.size()) / 1024;
  state.counters["too_complex"] = given_up ? 1 : 0;
}
BENCHMARK(BM_PageShownOrGivenUp)
    ->ArgsProduct({{0, 1}, {100, 250, 500, 750, 934, 990}})
    ->ArgNames({"divisions", "depth"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
