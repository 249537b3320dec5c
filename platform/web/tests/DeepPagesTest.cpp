// Pages many levels deep. Each is shown or given up by the work it takes, counted by kind before
// the work is done, whatever its depth: the styling (an inherited property is looked up through
// the ancestors), the layout (tables nested in tables lay each level out again) and the look-ups
// of a line's edges (which go up to the element holding its floats). A deep page inherits the
// styles a shallow one does, and reading a damaged deep page holds memory in proportion to its
// size.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/testkit/Fixture.h"
#include "platform/web/HtmlPage.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has them; the compiler's headers do not all declare them.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace plat::web {
namespace {

class DeepPagesTest : public testkit::Fixture {};

std::string repeated(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// A report page cut and glued back by a damaged copy: after its head, `copies` of a run whose
// table cell is never closed (its tag runs into an entity), with a paragraph end and two
// pictures, one missing; then the page's own end. Each copy nests a table in the cell before it:
// the parser makes a table, its body, a row and a cell of each, four levels.
std::string damaged_run(int copies) {
  const std::string head =
      "<!DOCTYPE html><html><head><title>T</title><style>body{font-family:Arial;color:#333} "
      ".x{width:50%;float:left} table td{border:1px solid red;padding:2px}</style></head>\n"
      "<body><h1>Gait report</h1><p class=\"x\">Text <b>bold</b> <i>it</i> <a "
      "href=\"other.html#x\">link</a> &amp; &lt; &#x263A; &eacute;</p>\n"
      "<img src=\"pic.png\" width=\"20\" height=\"10\"><img src=\"missing.gif\">\n";
  const std::string run =
      "<table><tr><td c#x263A; &eacute;</p>\n"
      "<img src=\"pic.png\" width=\"20\" height=\"10\"><img src=\"missing.gif\">\n";
  const std::string tail =
      "<table><tr><td colspan=\"2\">a</td><td rowspan=\"3\">b</td></tr><tr><td>c</td><td>d</td>"
      "</tr></table>\n<ul><li>one<li>two<ol><li>nested</ol></ul><pre>pre   text</pre><div "
      "style=\"position:absolute;left:10px;top:-5px;width:1000000px\">abs</div>\n<form><input "
      "type=text value=x><select><option>o</select></form></body></html>\n";
  return head + repeated(run, copies) + tail;
}

// `depth` divisions, each in the one before, each starting with a word.
std::string divisions(int depth) {
  return "<html><body>" + repeated("<div>Knee ", depth) + repeated("</div>", depth) +
         "</body></html>";
}

// What a kind of work may overrun its allowance by: the last step taken before it was spent (an
// element laid out, with its children).
constexpr uint64_t kLastStep = 64;

TEST_F(DeepPagesTest, APageIsShownOrGivenUpByItsWorkWhateverItsDepth) {
  struct Case {
    const char* shape;
    int depth;
    std::string html;
    bool too_complex;
  };
  std::vector<Case> cases;
  // The damaged run nests tables in tables: each copy lays the ones inside out three times over,
  // and the layout gives the page up. A thousand copies lie too deep to be built at all.
  for (const int depth : {100, 250, 500, 934, 1000}) {
    cases.push_back({"damaged run", depth, damaged_run(depth), true});
  }
  for (const int depth : {100, 250, 500, 990}) {
    cases.push_back({"divisions", depth, divisions(depth), false});
  }
  cases.push_back({"divisions", 1000, divisions(1000), true});

  double least_style_per_element = 0;
  double most_style_per_element = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.depth) + " deep");
    auto page = HtmlPage::load(home().write_file("deep.htm", c.html));
    ASSERT_TRUE(page);
    const int32_t height = page->layout(640);
    EXPECT_EQ(page->too_complex(), c.too_complex);
    const HtmlPage::Work styles = page->style_work();
    const HtmlPage::Work layout = page->layout_work();
    const HtmlPage::Work lines = page->line_work();
    // No kind of work goes past its allowance, whatever the depth.
    EXPECT_LE(styles.spent, styles.allowance + kLastStep);
    EXPECT_LE(layout.spent, layout.allowance + kLastStep);
    EXPECT_LE(lines.spent, lines.allowance + kLastStep);
    if (c.depth == 1000) {
      // Too deep to build: it stands as an empty page, and is not laid out.
      EXPECT_LT(styles.spent, 1000u);
      EXPECT_EQ(layout.spent, 0u);
      continue;
    }
    // Every page of these shapes is styled whole well within its allowance: a look-up goes up a
    // few levels at most, so the styling of an element takes as much at any depth.
    EXPECT_LT(styles.spent, styles.allowance / 2);
    if (c.too_complex) {
      // The nested tables are what gives the damaged run up, when the layout has spent its
      // allowance.
      EXPECT_GE(layout.spent, layout.allowance);
      EXPECT_EQ(height, 0);
      EXPECT_EQ(page->link_at({10, 10}), "");
    } else {
      EXPECT_LT(layout.spent, layout.allowance);
      EXPECT_LT(lines.spent, lines.allowance);
      EXPECT_GT(height, c.depth * 10);
      const double per_element = static_cast<double>(styles.spent) / (c.depth + 3);
      least_style_per_element = least_style_per_element == 0
                                    ? per_element
                                    : std::min(least_style_per_element, per_element);
      most_style_per_element = std::max(most_style_per_element, per_element);
    }
  }
  EXPECT_LT(most_style_per_element, least_style_per_element * 1.5);
}

TEST_F(DeepPagesTest, EachKindOfWorkGivesAPageUpOnItsOwn) {
  struct Case {
    const char* name;
    std::string html;
    bool by_styles;
    bool by_layout;
    bool by_lines;
  };
  // Selectors naming an ancestor no element has look through every ancestor of every element
  // they might match, which no kept answer shortens.
  std::string selectors = "<style>";
  for (int i = 0; i < 40; ++i) selectors += "q" + std::to_string(i) + " span { color: red }\n";
  selectors += "</style>";
  const Case cases[] = {
      {"selectors through 900 ancestors",
       "<html><head>" + selectors + "</head><body>" + repeated("<span>Knee ", 900) +
           "</body></html>",
       true, false, false},
      {"tables nested 14 deep",
       "<html><body>" + repeated("<table><tr><td>1</td><td colspan=2>", 14) + "Knee" +
           repeated("</td></tr></table>", 14) + "</body></html>",
       false, true, false},
      {"lines 900 divisions deep",
       "<html><body>" + repeated("<div>", 900) + repeated("Knee<br>", 3000) +
           repeated("</div>", 900) + "</body></html>",
       false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = HtmlPage::parse(c.html, home().path());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->layout(640), 0);
    EXPECT_TRUE(page->too_complex());
    const HtmlPage::Work styles = page->style_work();
    const HtmlPage::Work layout = page->layout_work();
    const HtmlPage::Work lines = page->line_work();
    EXPECT_EQ(styles.spent >= styles.allowance, c.by_styles);
    EXPECT_LE(styles.spent, styles.allowance + kLastStep);
    EXPECT_EQ(layout.spent >= layout.allowance, c.by_layout);
    EXPECT_LE(layout.spent, layout.allowance + kLastStep);
    EXPECT_EQ(lines.spent >= lines.allowance, c.by_lines);
    EXPECT_LE(lines.spent, lines.allowance + kLastStep);
    // A page whose styles are not all known is not laid out.
    if (c.by_styles) {
      EXPECT_EQ(layout.spent, 0u);
    }
  }
}

// The colour of each line of text drawn, top to bottom: 'r' red, 'b' blue, 'g' green.
std::string line_colours(const gfx::Bitmap& surface) {
  std::string colours;
  bool in_line = false;
  for (int32_t y = 0; y < surface.height(); ++y) {
    char seen = 0;
    for (int32_t x = 0; x < surface.width() && seen == 0; ++x) {
      const uint32_t p = surface.pixel(x, y);
      const int r = red_of(p), g = green_of(p), b = blue_of(p);
      if (r > 150 && g < 100 && b < 100) seen = 'r';
      if (b > 150 && r < 100 && g < 100) seen = 'b';
      if (g > 150 && r < 100 && b < 100) seen = 'g';
    }
    if (seen != 0 && !in_line) colours += seen;
    in_line = seen != 0;
  }
  return colours;
}

TEST_F(DeepPagesTest, ADeepPageInheritsItsStylesAsAShallowOneDoes) {
  // Red from the body down, blue from a division in the middle down, "inherit" taking it on, red
  // again beside the blue division, and a link turning green only while it is pointed at. Nested
  // a few levels each look-up asks every ancestor; nested hundreds, the answers kept on the way.
  for (const int depth : {3, 400}) {
    SCOPED_TRACE(std::to_string(depth) + " levels");
    const std::string html =
        "<html><head><style>p { margin: 2px 0; font: 20px Arial } a:hover { color: #00ff00 } "
        "a { color: inherit; text-decoration: none }</style></head><body style='margin:0; "
        "color:#ff0000'>" +
        repeated("<div>", depth) + "<p>Knee</p><div style='color:#0000ff'>" +
        repeated("<div>", depth) + "<p>Hip</p><div style='color:inherit'><p>Ankle</p></div>" +
        repeated("</div>", depth) + "</div><p><a href='toe.htm'>Toe Toe Toe</a></p>" +
        repeated("</div>", depth) + "</body></html>";
    auto page = HtmlPage::parse(html, home().path());
    ASSERT_TRUE(page);
    ASSERT_GT(page->layout(300), 40);
    ASSERT_FALSE(page->too_complex());
    const auto draw = [&] {
      auto surface = gfx::Bitmap::create({300, page->size().cy});
      gfx::DeviceContext dc(surface);
      page->draw(dc, {0, 0, 300, page->size().cy}, {0, 0}, 0xFFFFFF);
      return line_colours(*surface);
    };
    EXPECT_EQ(draw(), "rbbr");
    // Pointing at the link styles it again, and again when the pointer leaves it.
    const int32_t link_y = page->size().cy - 12;
    EXPECT_EQ(page->link_at({10, link_y}), "toe.htm");
    EXPECT_EQ(draw(), "rbbr");
    EXPECT_FALSE(page->too_complex());
  }
}

// The most memory the process holds at once while a watch is open, above what it held when the
// watch opened, seen through the address sanitizer. Without the sanitizer nothing is seen.
class PeakAllocation {
 public:
  PeakAllocation() {
#if defined(__SANITIZE_ADDRESS__)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(on_allocate, on_free);
    (void)installed;
    start_ = __sanitizer_get_current_allocated_bytes();
    peak().store(start_);
    watching().store(true);
#endif
  }
  ~PeakAllocation() { watching().store(false); }
  PeakAllocation(const PeakAllocation&) = delete;
  PeakAllocation& operator=(const PeakAllocation&) = delete;

  static bool available() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
  }
  size_t bytes() const { return peak().load() - start_; }

 private:
  static std::atomic<size_t>& peak() {
    static std::atomic<size_t> value{0};
    return value;
  }
  static std::atomic<bool>& watching() {
    static std::atomic<bool> value{false};
    return value;
  }
  static void on_allocate(const volatile void*, size_t) {
#if defined(__SANITIZE_ADDRESS__)
    if (!watching().load(std::memory_order_relaxed)) return;
    const size_t now = __sanitizer_get_current_allocated_bytes();
    size_t seen = peak().load(std::memory_order_relaxed);
    while (now > seen && !peak().compare_exchange_weak(seen, now)) {
    }
#endif
  }
  static void on_free(const volatile void*) {}
  size_t start_ = 0;
};

TEST_F(DeepPagesTest, ADamagedDeepPageIsReadInMemoryOfItsSize) {
  if (!PeakAllocation::available()) GTEST_SKIP() << "needs the address sanitizer";
  // End tags closing nothing, deep inside: each is an error of the markup, which the parser
  // would record with the list of the elements open (a thousand) for nobody to read.
  struct Case {
    const char* name;
    std::string html;
  };
  const Case cases[] = {
      {"stray end tags 990 divisions deep",
       repeated("<div>", 990) + "Knee" + repeated("</q>", 20000) + repeated("</div>", 990)},
      {"the damaged run 934 times", damaged_run(934)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeakAllocation peak;
    auto page = HtmlPage::parse(c.html, home().path());
    ASSERT_TRUE(page);
    EXPECT_LT(peak.bytes(), 128 * c.html.size() + (16u << 20));
  }
}

}  // namespace
}  // namespace plat::web
