#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "platform/web/HtmlPage.h"

namespace plat::web {
namespace {

class HtmlPageTest : public testkit::Fixture {};

std::string pictures() { return testkit::test_data_path("pictures"); }

TEST_F(HtmlPageTest, DrawsTextAndLocalPictures) {
  auto page = HtmlPage::parse(
      "<html><head><title>Gait &amp; more</title></head><body style='margin:0'>"
      "<img src='two-colours.jpg' width='32' height='16'><p>Knee angle</p></body></html>",
      pictures());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "Gait & more");
  const int32_t height = page->layout(200);
  EXPECT_GT(height, 16);
  ASSERT_EQ(page->loaded_images().size(), 1u);

  auto surface = gfx::Bitmap::create({200, 100});
  gfx::DeviceContext dc(surface);
  page->draw(dc, {0, 0, 200, 100}, {0, 0}, 0xFFFFFF);
  // The picture stretched to 32 by 16: red on the left, blue on the right.
  EXPECT_GT(red_of(surface->pixel(4, 8)), 200);
  EXPECT_LT(blue_of(surface->pixel(4, 8)), 60);
  EXPECT_GT(blue_of(surface->pixel(28, 8)), 200);
  // Beside it the page's white; below it some dark text pixels.
  EXPECT_EQ(surface->pixel(100, 8), 0xFFFFFFu);
  int dark = 0;
  for (int32_t y = 16; y < 100; ++y) {
    for (int32_t x = 0; x < 200; ++x) dark += surface->pixel(x, y) == 0 ? 1 : 0;
  }
  EXPECT_GT(dark, 10);
}

TEST_F(HtmlPageTest, FetchesNothingButLocalFiles) {
  auto page = HtmlPage::parse(
      "<body><img src='http://example.invalid/a.png'><img src='javascript:alert(1)'>"
      "<img src='//host/share/b.gif'><img src='transparent.gif'></body>",
      pictures());
  ASSERT_TRUE(page);
  page->layout(300);
  EXPECT_EQ(page->loaded_images().size(), 1u);
  EXPECT_EQ(page->refused_sources().size(), 3u);
}

TEST_F(HtmlPageTest, SourcesThatAreNoPlainFilesShowNothing) {
  // Pictures and style sheets naming a folder, a pipe no one writes and an endless device; the
  // page itself loads from a file, and a readable picture beside them still shows.
  const std::string pipe = home().file("pipe.css");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string page_path = home().write_file(
      "page.htm",
      "<html><head><link rel=stylesheet href='/dev/zero'><link rel=stylesheet href='pipe.css'>"
      "<link rel=stylesheet href='.'></head><body><img src='.'><img src='/dev/zero'>"
      "<img src='pipe.css'><img src='" +
          pictures() + "/transparent.gif'><p>Stride</p></body></html>");
  auto page = HtmlPage::load(page_path);
  ASSERT_TRUE(page);
  EXPECT_GT(page->layout(300), 0);
  EXPECT_EQ(page->loaded_images().size(), 1u);
  EXPECT_TRUE(page->refused_sources().empty());
  // A folder, a pipe or a device named as the page is no page.
  EXPECT_FALSE(HtmlPage::load(home().path()));
  EXPECT_FALSE(HtmlPage::load(pipe));
  EXPECT_FALSE(HtmlPage::load("/dev/zero"));
}

TEST_F(HtmlPageTest, ReportsTheLinkUnderAPoint) {
  auto page = HtmlPage::parse(
      "<body style='margin:0'><a href='next.htm'><img src='two-colours.jpg' width='40' "
      "height='20'></a></body>",
      pictures());
  ASSERT_TRUE(page);
  page->layout(300);
  EXPECT_EQ(page->link_at({10, 10}), "next.htm");
  EXPECT_EQ(page->link_at({250, 10}), "");
}

// `depth` tables, each in the second cell of the one around it, as a page of 657 bytes holds
// 18 of them; the innermost cell holds `content`.
std::string nested_tables(int depth, const std::string& content) {
  std::string html = "<html><body style='margin:0'>";
  for (int i = 0; i < depth; ++i) html += "<table><tr><td>1</td><td colspan=2>";
  html += content;
  for (int i = 0; i < depth; ++i) html += "</td></tr></table>";
  return html + "</body></html>";
}

TEST_F(HtmlPageTest, NestedTablesAreLaidOutWithinABoundedWork) {
  // Each level lays the one inside out about three times over: a page deep enough is given up
  // after a work that does not grow with its depth, and the pane can say so.
  struct Case {
    int depth;
    bool too_complex;
  };
  const Case cases[] = {{1, false}, {4, false}, {8, false}, {12, true}, {16, true}, {18, true}};
  uint64_t deepest_shown = 0;
  uint64_t shallowest_given_up = 0;
  for (const Case& c : cases) {
    auto page = HtmlPage::parse(nested_tables(c.depth, "<a href='in.htm'>Stride</a>"), pictures());
    ASSERT_TRUE(page);
    const int32_t height = page->layout(400);
    EXPECT_EQ(page->too_complex(), c.too_complex) << c.depth;
    // The page's allowance (its size's share and the floor every page has) and the walk of the
    // elements started when it ran out.
    EXPECT_LT(page->layout_work().spent, 1100000u) << c.depth;
    if (c.too_complex) {
      if (shallowest_given_up == 0) shallowest_given_up = page->layout_work().spent;
      EXPECT_LT(page->layout_work().spent, shallowest_given_up + shallowest_given_up / 50)
          << c.depth;
      EXPECT_EQ(height, 0) << c.depth;
      EXPECT_EQ(page->size().cy, 0) << c.depth;
      EXPECT_EQ(page->link_at({2, 2}), "") << c.depth;
    } else {
      EXPECT_GT(page->layout_work().spent, deepest_shown) << c.depth;
      deepest_shown = page->layout_work().spent;
      EXPECT_GT(height, 10) << c.depth;
    }
  }
  // A page given up draws its background only.
  auto page = HtmlPage::parse(nested_tables(18, "<p style='background:#000000'>Stride</p>"), "/");
  ASSERT_TRUE(page);
  page->layout(200);
  ASSERT_TRUE(page->too_complex());
  auto surface = gfx::Bitmap::create_filled({200, 100}, 0x000000);
  gfx::DeviceContext dc(surface);
  page->draw(dc, {0, 0, 200, 100}, {0, 0}, 0x00FF00);
  for (int32_t y = 0; y < 100; y += 9) {
    for (int32_t x = 0; x < 200; x += 9)
      ASSERT_EQ(surface->pixel(x, y), 0x00FF00u) << x << "," << y;
  }
}

TEST_F(HtmlPageTest, PicturesInNestedTablesAreLookedUpOnce) {
  // Every pass over a cell asks for its pictures again: each source is refused or read once and
  // listed once, and the layout stays within the page's work.
  std::string pictures_cell;
  for (int i = 0; i < 40; ++i) {
    pictures_cell += "<img src='http://example.invalid/" + std::to_string(i) +
                     ".png'><img src='transparent.gif'><img src='./transparent.gif?" +
                     std::to_string(i) + "'>";
  }
  for (const int depth : {3, 18}) {
    auto page = HtmlPage::parse(nested_tables(depth, pictures_cell), pictures());
    ASSERT_TRUE(page);
    page->layout(300);
    EXPECT_EQ(page->too_complex(), depth == 18);
    EXPECT_EQ(page->refused_sources().size(), 40u);
    EXPECT_EQ(page->loaded_images(), std::vector<std::string>{pictures() + "/transparent.gif"});
    EXPECT_LT(page->layout_work().spent, 1100000u);
  }
}

TEST_F(HtmlPageTest, EscapesEveryValue) {
  EXPECT_EQ(escape_html("a\"><script>x='1'&</script>"),
            "a&quot;&gt;&lt;script&gt;x=&#39;1&#39;&amp;&lt;/script&gt;");
}

TEST_F(HtmlPageTest, LocalFilesOfAddresses) {
  struct Case {
    const char* address;
    const char* expected;
  };
  const Case cases[] = {
      {"page.htm", "/report/page.htm"},
      {"sub\\pic.jpg", "/report/sub/pic.jpg"},
      {"my%20page.htm#top", "/report/my page.htm"},
      {"file:///abs/a%23b.jpg", "/abs/a#b.jpg"},
      {"../outside.htm", "/outside.htm"},
      {"/abs/file.gif", "/abs/file.gif"},
      {"file:///abs/my%20file.htm", "/abs/my file.htm"},
      {"FILE:/abs/x.htm#part", "/abs/x.htm"},
      {"file://localhost/abs/y.htm", "/abs/y.htm"},
      {"file://server/share/z.htm", ""},
      {"\\\\server\\share\\z.htm", ""},
      {"http://example.invalid/", ""},
      {"javascript:alert(1)", ""},
      {"data:text/html,hi", ""},
      {"  ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(local_file_of(c.address, "/report"), c.expected) << c.address;
  }
}

}  // namespace
}  // namespace plat::web
