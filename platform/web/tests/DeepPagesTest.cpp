// Pages many levels deep: reading a damaged deep page holds memory in proportion to its size.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>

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
