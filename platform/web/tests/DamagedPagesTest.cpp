// Damaged and unexpected pages in the multimedia pane: each is read from a file as the pane reads
// it, laid out and drawn; none may crash, hang or take memory beyond its size's share.

#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/tests/LargestAllocation.h"
#include "platform/testkit/DamagedCopies.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "platform/web/HtmlPage.h"

namespace plat::web {
namespace {

// Writes markup into the fixture's home folder, then takes it through loading, layout, drawing and
// a link look-up. Show reports only whether the page loaded, so a page given up during layout
// still counts as shown; the nesting test makes those calls itself to check the height, the link
// and a pixel. The home folder is the shared state: pictures and style sheets have to be written
// there before the page that names them is loaded. What a page looks like is mostly left
// unchecked, since the point is to get through the calls.
class DamagedPagesTest : public testkit::Fixture {
 protected:
  // Loads the page file as the pane does, lays it out and draws it; whether it loaded.
  bool Show(const std::string& name, const std::string& bytes) {
    // The page lands in the folder where the tests put page.css and two-colours.jpg, so its
    // relative names lead to them.
    const std::string path = home().write_file(name, bytes);
    auto page = HtmlPage::load(path);
    if (!page) return false;
    // The layout comes before the drawing and the link look-up, and its width matches the 320
    // pixels of the surface.
    page->layout(320);
    auto surface = gfx::Bitmap::create({320, 240});
    gfx::DeviceContext dc(surface);
    page->draw(dc, {0, 0, 320, 240}, {0, 0}, 0xFFFFFF);
    // The answer is dropped, as a damaged page may have anything at this point; the look-up only
    // has to return.
    page->link_at({10, 10});
    return true;
  }
};

std::string repeated(const std::string& text, size_t count) {
  std::string out;
  // The final length is known, so the text grows without reallocating: "<div>" 100000 times
  // reserves 500000 bytes.
  out.reserve(text.size() * count);
  for (size_t i = 0; i < count; ++i) out += text;
  return out;
}

// A page with a title, a style sheet beside it, a local picture, a table, a list and a link.
constexpr const char* kGoodPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Gait summary \xc3\xa9t\xc3\xa9"
    "</title><link rel=\"stylesheet\" href=\"page.css\"><style>td { padding: 2px 4px; }"
    "</style></head>\n<body><h1>Walking trial</h1><p>Cadence <b>112</b> steps/min, "
    "<a href=\"trial.htm#left\">left side</a>.</p><img src=\"two-colours.jpg\" width=\"64\" "
    "height=\"32\"><table border=\"1\"><tr><th>Joint</th><th>Range</th></tr><tr><td>Knee</td>"
    "<td>62.5&deg;</td></tr><tr><td>Hip</td><td>44&#176;</td></tr></table><ul><li>Stride "
    "1.31 m</li><li>Step 0.66 m</li></ul></body></html>\n";

// Its rules match elements that kGoodPage has, so damage here can reach the layout and drawing of
// that page.
constexpr const char* kGoodSheet =
    "body { font-family: Arial, sans-serif; font-size: 13px; margin: 4px; }\n"
    "h1 { color: #203040; font-size: 18px; }\nimg { border: 1px solid #000; }\n";

// Each layout and drawing of a page takes a while under the sanitizers: fewer copies, as many
// kinds.
const testkit::DamageOptions kFewer = {.flips = 24, .cuts = 12, .field_bytes = 64, .field_step = 8};

TEST_F(DamagedPagesTest, DamagedCopiesOfAPageAndItsStyleSheet) {
  home().write_file("two-colours.jpg", testkit::read_test_data("pictures/two-colours.jpg"));
  home().write_file("page.css", kGoodSheet);
  // The undamaged pair has to load first, or the failures of its copies would say nothing about
  // the damage.
  ASSERT_TRUE(Show("good.htm", kGoodPage));
  // An empty or cut page is still a page: each shows what it has.
  for (const auto& copy : testkit::damaged_copies(kGoodPage, kFewer)) {
    SCOPED_TRACE("page " + copy.name);
    EXPECT_TRUE(Show("page.htm", copy.bytes));
  }
  for (const auto& copy : testkit::damaged_copies(kGoodSheet, kFewer)) {
    SCOPED_TRACE("style sheet " + copy.name);
    // Replaced before Show, which loads the page afresh, so each round meets its own copy of the
    // sheet.
    home().write_file("page.css", copy.bytes);
    EXPECT_TRUE(Show("page.htm", kGoodPage));
  }
  for (const auto& copy : testkit::damaged_numbers(kGoodSheet, 12)) {
    SCOPED_TRACE("style sheet " + copy.name);
    home().write_file("page.css", copy.bytes);
    EXPECT_TRUE(Show("page.htm", kGoodPage));
  }
  // The loop above leaves its last altered sheet behind; the good one goes back so that only the
  // page is damaged below.
  home().write_file("page.css", kGoodSheet);
  for (const auto& copy : testkit::damaged_numbers(kGoodPage, 20)) {
    SCOPED_TRACE("page " + copy.name);
    EXPECT_TRUE(Show("page.htm", copy.bytes));
  }
}

TEST_F(DamagedPagesTest, UnexpectedPages) {
  home().write_file("two-colours.jpg", testkit::read_test_data("pictures/two-colours.jpg"));
  home().write_file("self.css", "@import url(self.css);\nbody { color: red }\n");
  // a.css and b.css import each other, a loop that comparing a sheet with its direct importer's
  // own name alone would not reveal. The two imports also differ in form, url() and a quoted
  // string.
  home().write_file("a.css", "@import url(b.css);\np { margin: 1px }\n");
  home().write_file("b.css", "@import 'a.css';\np { padding: 1px }\n");
  struct Case {
    const char* name;
    std::string html;
  };
  // The case with nulls gives its length, 36 with the three nulls counted; without it the string
  // would end after the 7 characters of "<p>knee". The broken UTF-8 includes an encoded surrogate
  // (ed a0 80), a value past U+10FFFF (f4 90 80 80) and a sequence cut short at the end of the
  // file.
  const Case cases[] = {
      {"elements nested deeply", repeated("<div>", 100000) + "Knee" + repeated("</div>", 100000)},
      {"deep nesting never closed", repeated("<span><b>", 60000) + "Hip"},
      {"inline elements misnested",
       repeated("<b><i><a href='x'>", 3000) + "x" + repeated("</b></a></i>", 3000)},
      {"list items nested", repeated("<ul><li>", 20000) + "Ankle"},
      {"a huge attribute value",
       "<body><p title=\"" + std::string(1 << 20, 'A') + "\">Pelvis</p></body>"},
      {"a huge picture source", "<img src=\"" + std::string(4 << 20, 'p') + ".png\">"},
      {"a huge width", "<img src='two-colours.jpg' width='2147483647' height='99999999999'>"},
      {"negative sizes",
       "<img src='two-colours.jpg' width='-2147483648' height='-5'>"
       "<table width='-1' cellspacing='-99999'><tr><td colspan='-3' "
       "rowspan='2147483647'>x</td></tr></table>"},
      {"huge spans", "<table><tr><td colspan='65535' rowspan='65535'>x</td></tr></table>"},
      {"huge style numbers",
       "<p style='font-size:99999999px;margin:-99999999px;border:2147483647px solid red;"
       "width:1e308px;line-height:nan'>x</p>"},
      {"broken UTF-8",
       "<title>\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\xbc</title><p>\xff\xfe"
       "\xed\xa0\x80\xf4\x90\x80\x80 knee \xc3</p><p title='\xe2\x82'>\xe2\x82"},
      {"nulls in text", std::string("<p>knee\0hip\0</p><img src='two\0.jpg'>", 36)},
      {"a style sheet importing itself", "<link rel='stylesheet' href='self.css'><p>x</p>"},
      {"style sheets importing each other", "<link rel='stylesheet' href='a.css'><p>x</p>"},
      {"a style element importing itself", "<style>@import url(self.css);</style><p>x</p>"},
      {"unclosed comment and tags", "<p>x<!-- <table><tr><td>" + repeated("<td>", 1000)},
      {"a long word", "<p>" + std::string(64 << 10, 'w') + "</p>"},
      {"many entities", "<p>" + repeated("&amp;&#x10FFFF;&#99999999999;&#0;&bogus;", 5000)},
      {"many attributes", "<p " + repeated("a=1 ", 20000) + ">x</p>"},
      {"deep style nesting", "<style>" + repeated("p{", 50000) + "</style><p>x</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened after the case's markup has been built, so that building it is not measured.
    gfx::testing::LargestAllocation largest;
    EXPECT_TRUE(Show("unexpected.htm", c.html));
    if (gfx::testing::LargestAllocation::available()) {
      // 64 bytes for each byte of markup, plus 64 MiB for small pages. The 4 MiB picture source
      // may thus take about 320 MiB, while the short page with huge spans gets barely more than 64
      // MiB, far too little for a grid of 65535 by 65535 cells.
      EXPECT_LT(largest.bytes(), 64u * c.html.size() + (64u << 20));
    }
  }
}

TEST_F(DamagedPagesTest, PagesNestedTooDeeplyAreGivenUp) {
  struct Case {
    const char* name;
    std::string html;
    bool too_complex;
  };
  // Depth counts open elements, not tags: 450 list pairs make 900 levels and pass, while 3000
  // closed divisions stay one deep. Tags within a script or comment are plain text, and the script
  // here ends at an end tag in capitals.
  const Case cases[] = {
      {"divisions 990 deep", repeated("<div>", 990) + "Knee" + repeated("</div>", 990), false},
      {"lists 450 deep", repeated("<ul><li>", 450) + "Knee", false},
      {"divisions 100000 deep", repeated("<div>", 100000) + "Knee", true},
      {"lists 20000 deep", repeated("<ol><li>", 20000) + "Knee", true},
      {"closed divisions one after another", repeated("<div>Knee</div>", 3000), false},
      // Elements whose end may be left out close each other: a long table or list is not deep.
      {"unclosed cells and rows", "<table>" + repeated("<tr><td>1<td>2", 1500) + "</table>", false},
      {"unclosed paragraphs and items",
       repeated("<p>Hip", 1500) + "<ul>" + repeated("<li>Step<br>", 1500) + "</ul>", false},
      {"tags inside a script and a comment",
       "<script>" + repeated("<div>", 5000) + "</SCRIPT><!--" + repeated("<div>", 5000) +
           "--><p>Knee",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = HtmlPage::load(home().write_file("nested.htm", c.html));
    // A page nested too deeply still loads; it is too_complex, asked after the layout, that tells
    // it apart.
    ASSERT_TRUE(page);
    const int32_t height = page->layout(320);
    EXPECT_EQ(page->too_complex(), c.too_complex);
    if (c.too_complex) {
      EXPECT_EQ(height, 0);
      EXPECT_EQ(page->link_at({1, 1}), "");
    } else {
      EXPECT_GT(height, 10);
    }
    auto surface = gfx::Bitmap::create({320, 240});
    gfx::DeviceContext dc(surface);
    // Green, unlike the white used in Show, makes the background recognisable in the pixel check
    // below.
    page->draw(dc, {0, 0, 320, 240}, {0, 0}, 0x00FF00);
    if (c.too_complex) {
      // A page given up still has to paint its background, so that the area does not keep what was
      // there before.
      EXPECT_EQ(surface->pixel(100, 100), 0x00FF00u);
    }
  }
}

TEST_F(DamagedPagesTest, FilesThatAreNoPages) {
  EXPECT_FALSE(HtmlPage::load(home().file("missing.htm")));
  // The home folder itself: a path that exists but is no file gives no page either.
  EXPECT_FALSE(HtmlPage::load(home().path()));
  // A picture, a C3D trial and a page in UTF-16 read as text show what they can.
  EXPECT_TRUE(Show("picture.htm", testkit::read_test_data("pictures/two-colours.jpg")));
  // The length is given because of the nulls: two bytes of byte order mark and seven characters of
  // two bytes make 16.
  EXPECT_TRUE(Show("utf16.htm", std::string("\xff\xfe<\0p\0>\0k\0n\0e\0e\0", 16)));
}

}  // namespace
}  // namespace plat::web
