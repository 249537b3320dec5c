// A graph pane of the authoring program on a real (virtual) display, only through the screen:
// after the main window and a pane change size the graph shows what the same report shows when
// it is opened afresh at that size; the time ruler's "Zoom Out" moves the curve's pixels to the
// wider range and "Full Range" puts them back; and a graph normalised to the gait cycle with a
// numeric label, saved, comes back the same in the authoring program and in the viewer. Keys and
// clicks go through the X test extension; the test reaches into no object of the program.
//
// With KORVATH_PICTURES naming a folder, a picture of the screen is kept there for each step.
// Skipped when Xvfb or the X test extension is missing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DesktopSession.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/present/testsupport/DesktopDriver.h"

// Last: the key symbols are plain macros.
#include <X11/keysym.h>

namespace korvath::graph_display::test {
namespace {

namespace fs = std::filesystem;
namespace ts = plat::present::testsupport;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Pixels hold 0x00BBGGRR.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kButtonFace = 0xC8D0D4;
// A numeric label's box.
constexpr uint32_t kLabelFill = 0xC0FFFF;
// Menus: rows of 19 pixels, separators of 8; the middle of a row from the menu's top.
constexpr int kRow = 19, kSeparator = 8;
constexpr int row_middle(int rows, int separators) {
  return rows * kRow + separators * kSeparator + kRow / 2;
}

uint32_t rgb(uint32_t p) { return p & 0xFFFFFF; }

// A graph's trace is drawn red (more red than 96, little green and blue).
bool is_trace_pixel(uint32_t p) {
  const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
  return r >= 96 && g < 48 && b < 48;
}

// The graph pane inside a picture of the main window with a text pane on its left: right of the
// text pane's scroll bar, above the time bar. Found on the row across the middle of the panes.
std::optional<plat::Rect> graph_pane(const plat::gfx::Bitmap& window) {
  const int y = window.height() / 2;
  int run = 0, x = 220;
  for (; x < window.width() && run < 12; ++x)
    run = rgb(window.pixel(x, y)) == kButtonFace ? run + 1 : 0;
  while (x < window.width() && rgb(window.pixel(x, y)) != kWhite) ++x;
  if (x >= window.width() - 200) return std::nullopt;
  return plat::Rect{x + 2, 140, window.width() - 12, window.height() - 115};
}

std::shared_ptr<plat::gfx::Bitmap> graph_part(const plat::gfx::Bitmap& window) {
  std::optional<plat::Rect> pane = graph_pane(window);
  return pane ? window.cropped(*pane) : nullptr;
}

// What a graph's picture shows, read from its pixels: the axes (the longest black column and
// row), the trace's extent and its shape, the numeric label's box.
struct GraphReading {
  int axis_x = -1, axis_y = -1;        // the value axis's column, the time axis's row
  int axis_top = -1, axis_right = -1;  // the ends of the axes (their arrows' tips)
  int trace_left = -1, trace_right = -1;
  int peak_x = -1, peak_y = -1;  // the trace's highest point
  int64_t trace_pixels = 0;
  int64_t label_pixels = 0;
  // The trace's mean height in each of 40 columns across the time axis, as a share of the value
  // axis's length (NaN where a column holds none).
  std::vector<double> profile;
};

GraphReading read_graph(const plat::gfx::Bitmap& g) {
  GraphReading out;
  const int w = g.width(), h = g.height();
  // The axes are the longest black lines; a line at the value zero can be nearly as long as the
  // time axis, which lies below it (and the value axis left of any other column).
  // Rows are read through their pixels' memory: each reading looks at every pixel several times.
  auto at = [&](int x, int y) { return rgb(g.scanline(y)[x]); };
  std::vector<int> columns(static_cast<size_t>(w), 0), rows(static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = g.scanline(y);
    for (int x = 0; x < w; ++x) {
      if (rgb(row[x]) != kBlack) continue;
      ++columns[static_cast<size_t>(x)];
      ++rows[static_cast<size_t>(y)];
    }
  }
  const int most_in_column = *std::max_element(columns.begin(), columns.end());
  const int most_in_row = *std::max_element(rows.begin(), rows.end());
  for (int x = 0; x < w && out.axis_x < 0 && most_in_column > 0; ++x)
    if (columns[static_cast<size_t>(x)] * 10 >= most_in_column * 9) out.axis_x = x;
  for (int y = h - 1; y >= 0 && out.axis_y < 0 && most_in_row > 0; --y)
    if (rows[static_cast<size_t>(y)] * 10 >= most_in_row * 9) out.axis_y = y;
  if (out.axis_x < 0 || out.axis_y < 0) return out;
  // The axes run from where they cross to their arrows' tips; a curve or the time cursor drawn
  // over them leaves gaps of a few pixels.
  out.axis_top = out.axis_y;
  for (int y = out.axis_y; y >= 0 && out.axis_top - y <= 6; --y)
    if (at(out.axis_x, y) == kBlack) out.axis_top = y;
  out.axis_right = out.axis_x;
  for (int x = out.axis_x; x < w && x - out.axis_right <= 6; ++x)
    if (at(x, out.axis_y) == kBlack) out.axis_right = x;
  // The label's box, grown a little: its text is drawn in the trace's colour.
  plat::Rect label{w, h, -1, -1};
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = g.scanline(y);
    for (int x = 0; x < w; ++x) {
      if (rgb(row[x]) != kLabelFill) continue;
      ++out.label_pixels;
      label = {std::min(label.left, x - 3), std::min(label.top, y - 3),
               std::max(label.right, x + 4), std::max(label.bottom, y + 4)};
    }
  }
  // Whether the pixel is the trace's, outside the label; read once for the whole picture.
  std::vector<char> trace(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = g.scanline(y);
    const bool by_label = y >= label.top && y < label.bottom;
    for (int x = 0; x < w; ++x) {
      trace[static_cast<size_t>(y) * w + x] =
          is_trace_pixel(row[x]) && !(by_label && x >= label.left && x < label.right);
    }
  }
  auto counts = [&](int x, int y) { return trace[static_cast<size_t>(y) * w + x] != 0; };
  // A column the trace's colour fills over a third of the axis is the time cursor's line.
  std::vector<int> in_column(static_cast<size_t>(w), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) in_column[static_cast<size_t>(x)] += counts(x, y);
  }
  std::vector<char> cursor(static_cast<size_t>(w), 0);
  for (int x = 0; x < w; ++x)
    cursor[static_cast<size_t>(x)] =
        in_column[static_cast<size_t>(x)] * 3 > out.axis_y - out.axis_top;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (cursor[static_cast<size_t>(x)] || !counts(x, y)) continue;
      ++out.trace_pixels;
      if (out.trace_left < 0 || x < out.trace_left) out.trace_left = x;
      out.trace_right = std::max(out.trace_right, x);
      if (out.peak_y < 0) out.peak_y = y, out.peak_x = x;
    }
  }
  constexpr int kColumns = 40;
  const double length = std::max(1, out.axis_y - out.axis_top);
  const int span = std::max(1, out.axis_right - out.axis_x);
  out.profile.assign(kColumns, std::nan(""));
  for (int c = 0; c < kColumns; ++c) {
    int64_t sum = 0, n = 0;
    for (int x = out.axis_x + span * c / kColumns; x < out.axis_x + span * (c + 1) / kColumns;
         ++x) {
      if (cursor[static_cast<size_t>(x)]) continue;
      for (int y = out.axis_top; y < out.axis_y; ++y) {
        if (!counts(x, y)) continue;
        sum += y - out.axis_top;
        ++n;
      }
    }
    if (n > 0) out.profile[static_cast<size_t>(c)] = static_cast<double>(sum) / n / length;
  }
  return out;
}

// The mean difference of two profiles over the columns both have; 1 when they share too few.
double profile_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double total = 0.0;
  int compared = 0, either = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    either += !std::isnan(a[i]) || !std::isnan(b[i]);
    if (std::isnan(a[i]) || std::isnan(b[i])) continue;
    total += std::abs(a[i] - b[i]);
    ++compared;
  }
  return compared == 0 || compared * 5 < either * 4 ? 1.0 : total / compared;
}

// The share of pixels in which two graph pictures of one size differ. A selected or focused axis
// is drawn in another grey, which a picture drawn afresh need not share: a share below kSame is
// the same graph, while a picture that kept parts of an old layout differs in several per cent.
constexpr double kSame = 0.005;
double differing(const std::shared_ptr<plat::gfx::Bitmap>& a,
                 const std::shared_ptr<plat::gfx::Bitmap>& b) {
  if (!a || !b || a->width() != b->width() || a->height() != b->height()) return 1.0;
  return ts::share_of_pixels_differing(*a, *b, 0);
}

class GraphOnDisplayTest : public desktop_test::DesktopSession {
 protected:
  GraphOnDisplayTest() : DesktopSession("graph-display", "graph-") {}
  void SetUp() override {
    DesktopSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    trial_ = test_trial();
    ASSERT_FALSE(trial_.empty());
  }
  using DesktopSession::keep_picture;
  void keep_picture(const std::string& step, const std::shared_ptr<plat::gfx::Bitmap>& picture) {
    if (picture) DesktopSession::keep_picture(step, *picture);
  }

  // The program's main window once it shows at least this size and its title ends so.
  std::optional<ts::Place> wait_for_main(const std::string& prefix, const std::string& ending = {},
                                         int width = 1600, int height = 900) {
    std::optional<ts::Place> main;
    screen_.eventually([&] {
      main = main_window(prefix);
      return main && main->width >= width && main->height >= height &&
             screen_.title(main->window).ends_with(ending);
    });
    if (main && !screen_.eventually([&] { return screen_.focus() == main->window; }))
      return std::nullopt;
    return main;
  }
  // The menu that opens after the action, beside those open before it.
  std::optional<ts::Place> menu_opened_by(const ts::Place& main, const std::function<void()>& act,
                                          milliseconds patience = milliseconds(ts::kPatience)) {
    std::vector<ts::Place> before = open_menus(main);
    act();
    std::optional<ts::Place> opened;
    screen_.eventually(
        [&] {
          for (const ts::Place& p : open_menus(main)) {
            if (std::none_of(before.begin(), before.end(),
                             [&](const ts::Place& b) { return b.window == p.window; }))
              opened = p;
          }
          return opened.has_value();
        },
        patience);
    if (opened) pause(milliseconds(300));  // drawn before the pointer moves on
    return opened;
  }
  // Clicks the row of an open menu (entered at its first row from where the pointer is) and
  // says whether every menu closed.
  bool choose(const ts::Place& main, const ts::Place& menu, int row_y) {
    screen_.move_to(menu.x + 12, menu.y + kRow / 2);
    screen_.move_to(menu.x + 30, menu.y + row_y);
    screen_.click(menu.x + 30, menu.y + row_y);
    return screen_.eventually([&] { return open_menus(main).empty(); });
  }
  // A pop-up of an open menu, opened where the pointer rests on its row.
  // A person whose first move went unseen moves the pointer along the row again.
  std::optional<ts::Place> sub_menu(const ts::Place& main, const ts::Place& menu, int row_y) {
    std::optional<ts::Place> opened = menu_opened_by(
        main, [&] { screen_.move_to(menu.x + 30, menu.y + row_y); }, milliseconds(10000));
    if (opened) return opened;
    return menu_opened_by(main, [&] { screen_.move_to(menu.x + 40, menu.y + row_y); });
  }
  // The main window's picture once the graph pane shows a curve and the screen has settled.
  std::shared_ptr<plat::gfx::Bitmap> settled_graph(const ts::Place& main) {
    std::shared_ptr<plat::gfx::Bitmap> window;
    screen_.eventually([&] {
      window = wait_until_still(main, milliseconds(600));
      std::shared_ptr<plat::gfx::Bitmap> graph = window ? graph_part(*window) : nullptr;
      return graph && read_graph(*graph).trace_pixels > 200;
    });
    return window;
  }

  // Import File (Ctrl+Q) with the trial's path; the data bar's tree shows it, then its
  // trajectories; the first marker's Components pop-up puts its first component into a new
  // graph pane beside the text pane.
  void graph_of_a_marker(const ts::Place& main) {
    ASSERT_TRUE(import_trial(main, trial_)) << "the trial did not show in the data bar";
    ASSERT_TRUE(show_trajectories(main)) << "the trajectories did not show";
    // The marker's menu: Cut, Copy, Paste, Delete, a separator, Components.
    std::optional<ts::Place> marker_menu =
        menu_opened_by(main, [&] { screen_.click(main.x + 60, main.y + 526, 3); });
    ASSERT_TRUE(marker_menu) << "the marker has no menu";
    std::optional<ts::Place> components = sub_menu(main, *marker_menu, row_middle(4, 1));
    ASSERT_TRUE(components) << "no Components pop-up";
    ASSERT_TRUE(choose(main, *components, row_middle(0, 0)));
    std::shared_ptr<plat::gfx::Bitmap> window = settled_graph(main);
    keep_picture("graph-pane");
    ASSERT_TRUE(window) << "no graph pane with a curve showed";
  }
  // Where a click on the graph's trace lands on the screen: a trace pixel in the left third of
  // the time axis.
  std::optional<plat::Point> a_trace_point(const ts::Place& main, const plat::gfx::Bitmap& window) {
    std::optional<plat::Rect> pane = graph_pane(window);
    if (!pane) return std::nullopt;
    std::shared_ptr<plat::gfx::Bitmap> graph = window.cropped(*pane);
    const GraphReading r = read_graph(*graph);
    const int x = r.axis_x + (r.axis_right - r.axis_x) / 4;
    for (int y = r.axis_top; y < r.axis_y; ++y) {
      if (is_trace_pixel(graph->pixel(x, y)))
        return plat::Point{main.x + pane->left + x, main.y + pane->top + y};
    }
    return std::nullopt;
  }
  // An event of the first kind (Foot Contact) at the current time, through the upper event
  // bar's menu: Normalization Scheme, Add Event > Foot Contact, a name.
  void add_foot_contact(const ts::Place& main, const std::string& name) {
    std::optional<ts::Place> bar_menu =
        menu_opened_by(main, [&] { screen_.click(main.x + 1200, main.y + 1013, 3); });
    ASSERT_TRUE(bar_menu) << "the event bar has no menu";
    std::optional<ts::Place> add_event = sub_menu(main, *bar_menu, row_middle(1, 0));
    ASSERT_TRUE(add_event) << "Add Event did not open";
    ASSERT_TRUE(choose(main, *add_event, row_middle(0, 0)));
    ASSERT_TRUE(wait_for_window_with_keyboard("Enter Event Name")) << "Add Event asked for no name";
    screen_.type(name);
    screen_.press(XK_Return);
    ASSERT_TRUE(wait_until_gone("Enter Event Name"));
  }
  // Steps the report's time by frames with the arrow keys (the keyboard on the graph pane) and
  // waits until the time display has settled.
  void step_frames(const ts::Place& main, unsigned long key, int count) {
    const ts::Place time_display{0, main.x + 10, main.y + 1008, 96, 22};
    std::shared_ptr<plat::gfx::Bitmap> was = screen_.grab(time_display);
    screen_.click(main.x + main.width * 5 / 6, main.y + 300);
    // The first key goes where the keyboard was until the pane has taken it: the click is let
    // settle in the graph pane first, then the first step is waited for, the key pressed again
    // until it is seen.
    wait_until_still(ts::Place{0, main.x + main.width * 2 / 3, main.y + 140, main.width / 3 - 12,
                               main.height - 260});
    bool stepped = false;
    for (int tries = 0; tries < 10 && !stepped; ++tries) {
      screen_.press(key);
      stepped = screen_.eventually(
          [&] {
            auto now = screen_.grab(time_display);
            return now && was && ts::share_of_pixels_differing(*now, *was, 8) > 0.01;
          },
          seconds(3));
    }
    ASSERT_TRUE(stepped) << "the arrow key did not step the time";
    for (int i = 1; i < count; ++i) screen_.press(key);
    ASSERT_TRUE(screen_.eventually([&] {
      auto now = wait_until_still(time_display, seconds(1));
      return now && was && ts::share_of_pixels_differing(*now, *was, 8) > 0.01;
    })) << "the arrow keys did not step the time";
  }

  fs::path trial_;
};

// The main window sized smaller from the desktop and a pane made narrower and wider again by its
// bar: the graph pane shows what the saved report shows when it is opened afresh at that size.
// Then the time ruler's Zoom Out: the curve's highest sample moves to where the doubled range
// puts it, and Full Range brings the picture back, as a double click on the ruler does.
TEST_F(GraphOnDisplayTest, TheGraphLaysOutAfreshWhenItsWindowOrPaneChangesSizeAndZooms) {
  ASSERT_NO_FATAL_FAILURE(start_korvath());
  std::optional<ts::Place> main = wait_for_main("Korvath");
  ASSERT_TRUE(main) << "no main window";
  ASSERT_TRUE(make_report("sizes")) << "the new report did not open";
  ASSERT_NO_FATAL_FAILURE(graph_of_a_marker(*main));

  // 1. The desktop sizes the main window to 1500x900.
  screen_.resize(*main, 1500, 900);
  ASSERT_TRUE(screen_.eventually([&] {
    main = main_window("Korvath");
    return main && main->width == 1500 && main->height == 900;
  })) << "the main window kept its size";
  // A program busy laying out can leave the screen still for a while before the panes follow:
  // the graph is waited for until its curve ends inside its pane (or the patience runs out, and
  // the comparison below shows what stayed). The time axis's arrow reaches the pane's edge at
  // this size even when laid out afresh; the curve of a graph still laid out for the wider
  // window runs past it.
  std::shared_ptr<plat::gfx::Bitmap> sized;
  screen_.eventually([&] {
    sized = settled_graph(*main);
    std::shared_ptr<plat::gfx::Bitmap> graph = sized ? graph_part(*sized) : nullptr;
    return graph && read_graph(*graph).trace_right < graph->width() - 3;
  });
  keep_picture("1-window-sized");
  ASSERT_TRUE(sized) << "no curve in the graph after the window's size changed";

  // The same report saved, closed and opened again (File > Close, Yes; File > Open): its panes
  // are laid out afresh in the window of that size.
  screen_.chord(XK_Alt_L, XK_f);
  screen_.press(XK_c);
  ASSERT_TRUE(wait_for_window_with_keyboard("Korvath")) << "no question whether to save";
  screen_.press(XK_Return);
  ASSERT_TRUE(screen_.eventually([&] {
    auto now = main_window("Korvath");
    return now && !screen_.title(now->window).ends_with("/Reports/sizes");
  })) << "the report did not close";
  // With no report open the data manager stands over the frame again.
  ASSERT_TRUE(wait_for_window_with_keyboard("Tessark Data Manager"))
      << "no data manager without a report";
  ASSERT_NO_FATAL_FAILURE(put_the_data_manager_away());
  screen_.chord(XK_Alt_L, XK_f);
  screen_.press(XK_o);
  // The folder dialog opens on the Report Root Directory, the report's folder first in it.
  const bool open_shown = wait_for_window_with_keyboard("Open Report").has_value();
  keep_picture("1-open-report");
  ASSERT_TRUE(open_shown) << "File > Open showed no dialog";
  screen_.press(XK_Down);
  screen_.press(XK_Return);
  main = wait_for_main("Korvath", "/Reports/sizes", 1500, 900);
  ASSERT_TRUE(main) << "the report did not open again";
  std::shared_ptr<plat::gfx::Bitmap> fresh = settled_graph(*main);
  keep_picture("1-opened-afresh");
  ASSERT_TRUE(fresh);
  std::shared_ptr<plat::gfx::Bitmap> fresh_graph = graph_part(*fresh);
  ASSERT_TRUE(fresh_graph);
  keep_picture("1-sized-graph", graph_part(*sized));
  keep_picture("1-fresh-graph", fresh_graph);
  EXPECT_LT(differing(graph_part(*sized), fresh_graph), kSame)
      << "the graph drawn after the window's size changed differs from the graph drawn afresh in "
      << differing(graph_part(*sized), fresh_graph) * 100 << "% of its pixels"
      << (graph_part(*sized) ? "" : " (no graph pane found after the size changed)");

  // 2. The bar between the text pane and the graph pane dragged 250 pixels right and back.
  const std::optional<plat::Rect> pane = graph_pane(*fresh);
  ASSERT_TRUE(pane);
  const int bar_x = main->x + pane->left - 3, bar_y = main->y + main->height / 2;
  // The pointer rests on the bar before the button goes down, as a hand's does.
  screen_.move_to(bar_x, bar_y);
  pause(milliseconds(500));
  screen_.drag(bar_x, bar_y, bar_x + 250, bar_y);
  std::shared_ptr<plat::gfx::Bitmap> narrow;
  std::optional<plat::Rect> narrow_pane;
  const bool bar_moved = screen_.eventually([&] {
    narrow = settled_graph(*main);
    narrow_pane = narrow ? graph_pane(*narrow) : std::nullopt;
    return narrow_pane && std::abs(narrow_pane->left - (pane->left + 250)) <= 4;
  });
  keep_picture("2-pane-narrower");
  ASSERT_TRUE(bar_moved) << "the bar between the panes did not move";
  const GraphReading narrowed = read_graph(*graph_part(*narrow));
  const GraphReading wide = read_graph(*fresh_graph);
  EXPECT_NEAR(narrowed.axis_right - narrowed.axis_x, wide.axis_right - wide.axis_x - 250, 8)
      << "the time axis did not follow the pane's width";
  EXPECT_GT(narrowed.trace_pixels, 200);
  screen_.move_to(bar_x + 250, bar_y);
  pause(milliseconds(500));
  screen_.drag(bar_x + 250, bar_y, bar_x, bar_y);
  std::shared_ptr<plat::gfx::Bitmap> back;
  const bool same_again = screen_.eventually([&] {
    back = settled_graph(*main);
    return back && differing(graph_part(*back), fresh_graph) < kSame;
  });
  keep_picture("2-pane-back");
  ASSERT_TRUE(back);
  EXPECT_TRUE(same_again)
      << "the graph drawn after its pane's size changed differs from the graph drawn afresh in "
      << differing(graph_part(*back), fresh_graph) * 100 << "% of its pixels";

  // 3. The time ruler's menu (a right click under the time axis): Create Hyperlink, Copy to
  //    Clipboard, a separator, Zoom In, Zoom Out, Full Range. Zoom Out doubles the range about
  //    its middle: the curve is half as wide and its highest sample half as far from its start.
  const GraphReading before = read_graph(*graph_part(*back));
  ASSERT_GT(before.trace_pixels, 200);
  ASSERT_GT(before.peak_x - before.trace_left, 40) << "the curve's peak is at its start";
  auto ruler_menu = [&] {
    return menu_opened_by(*main, [&] {
      screen_.click(main->x + pane->left + (before.axis_x + before.axis_right) / 2,
                    main->y + pane->top + before.axis_y + 12, 3);
    });
  };
  std::optional<ts::Place> menu = ruler_menu();
  keep_picture("3-ruler-menu");
  ASSERT_TRUE(menu) << "the time ruler has no menu";
  ASSERT_TRUE(choose(*main, *menu, row_middle(3, 1)));
  std::shared_ptr<plat::gfx::Bitmap> zoomed;
  GraphReading after;
  const bool moved = screen_.eventually([&] {
    zoomed = settled_graph(*main);
    if (!zoomed) return false;
    after = read_graph(*graph_part(*zoomed));
    return after.trace_pixels > 100 && std::abs(after.peak_x - before.peak_x) > 20;
  });
  keep_picture("3-zoomed-out");
  ASSERT_TRUE(moved) << "Zoom Out left the curve's peak where it was";
  EXPECT_NEAR(after.trace_right - after.trace_left, (before.trace_right - before.trace_left) / 2.0,
              3);
  EXPECT_NEAR(after.peak_x - after.trace_left, (before.peak_x - before.trace_left) / 2.0, 3);
  EXPECT_NEAR(after.peak_y, before.peak_y, 2) << "the value axis changed with the time axis";
  menu = ruler_menu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(choose(*main, *menu, row_middle(4, 1)));
  const bool restored = screen_.eventually([&] {
    auto now = settled_graph(*main);
    return now && differing(graph_part(*now), fresh_graph) < kSame;
  });
  keep_picture("3-full-range");
  EXPECT_TRUE(restored) << "Full Range did not bring the picture back";

  // 4. Zoom Out again, then a double click on the time ruler fits it to the data as Full Range
  //    does: the pane's window class lets two quick presses make a double click.
  menu = ruler_menu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(choose(*main, *menu, row_middle(3, 1)));
  ASSERT_TRUE(screen_.eventually([&] {
    auto now = settled_graph(*main);
    return now && differing(graph_part(*now), fresh_graph) >= kSame;
  })) << "Zoom Out changed nothing";
  screen_.double_click(main->x + pane->left + (before.axis_x + before.axis_right) / 2,
                       main->y + pane->top + before.axis_y + 12);
  const bool fitted = screen_.eventually([&] {
    auto now = settled_graph(*main);
    return now && differing(graph_part(*now), fresh_graph) < kSame;
  });
  keep_picture("4-double-clicked");
  EXPECT_TRUE(fitted) << "a double click on the time ruler did not fit it to the data";
}

// A graph normalised to the gait cycle (a context of two foot contacts, chosen from the trace's
// menu) with a numeric label, saved; the authoring program shows it again pixel for pixel, and
// the viewer, whose pane is wider, shows the same axis ranges, curve and label.
TEST_F(GraphOnDisplayTest, AGraphNormalisedToTheCycleWithALabelComesBackInBothPrograms) {
  ASSERT_NO_FATAL_FAILURE(start_korvath());
  std::optional<ts::Place> main = wait_for_main("Korvath");
  ASSERT_TRUE(main) << "no main window";
  ASSERT_TRUE(make_report("cycle")) << "the new report did not open";
  ASSERT_NO_FATAL_FAILURE(graph_of_a_marker(*main));

  // 1. The trial's menu: Add Context ("Left"), then Display Contexts (its eleventh and twelfth
  //    rows, after four separators).
  auto trial_menu = [&] {
    screen_.click(main->x + 85, main->y + 132);
    pause(milliseconds(500));
    return menu_opened_by(*main, [&] { screen_.click(main->x + 85, main->y + 132, 3); });
  };
  std::optional<ts::Place> menu = trial_menu();
  ASSERT_TRUE(menu) << "the trial has no menu";
  ASSERT_TRUE(choose(*main, *menu, row_middle(10, 4)));
  ASSERT_TRUE(wait_for_window_with_keyboard("Enter Context Name"));
  screen_.type("Left");
  screen_.press(XK_Return);
  ASSERT_TRUE(wait_until_gone("Enter Context Name"));
  menu = trial_menu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(choose(*main, *menu, row_middle(11, 4)));

  // 2. Foot contacts at 2.0 s and 3.2 s (100 and 60 frames on) make a gait cycle; the time goes
  //    back into the cycle.
  ASSERT_NO_FATAL_FAILURE(step_frames(*main, XK_Right, 100));
  ASSERT_NO_FATAL_FAILURE(add_foot_contact(*main, "FC1"));
  ASSERT_NO_FATAL_FAILURE(step_frames(*main, XK_Right, 60));
  ASSERT_NO_FATAL_FAILURE(add_foot_contact(*main, "FC2"));
  ASSERT_NO_FATAL_FAILURE(step_frames(*main, XK_Left, 30));
  keep_picture("1-cycle");

  // 3. The trace's menu (Create Hyperlink, Copy to Clipboard, Grid, Trace, ...): Trace > Choose
  //    Context > Left normalises the graph to the cycle; Trace > Add Numeric Label.
  auto trace_menu = [&]() -> std::optional<ts::Place> {
    std::shared_ptr<plat::gfx::Bitmap> window = settled_graph(*main);
    std::optional<plat::Point> at = window ? a_trace_point(*main, *window) : std::nullopt;
    if (!at) return std::nullopt;
    std::optional<ts::Place> opened =
        menu_opened_by(*main, [&] { screen_.click(at->x, at->y, 3); });
    if (!opened) return std::nullopt;
    return sub_menu(*main, *opened, row_middle(3, 2));
  };
  std::optional<ts::Place> trace = trace_menu();
  ASSERT_TRUE(trace) << "no Trace pop-up in the trace's menu";
  std::optional<ts::Place> contexts = sub_menu(*main, *trace, row_middle(1, 0));
  ASSERT_TRUE(contexts) << "no Choose Context pop-up";
  ASSERT_TRUE(choose(*main, *contexts, row_middle(0, 0)));
  std::shared_ptr<plat::gfx::Bitmap> normalised = settled_graph(*main);
  ASSERT_TRUE(normalised);
  keep_picture("2-normalised");
  trace = trace_menu();
  ASSERT_TRUE(trace);
  ASSERT_TRUE(choose(*main, *trace, row_middle(6, 2)));
  std::shared_ptr<plat::gfx::Bitmap> authored;
  GraphReading made;
  ASSERT_TRUE(screen_.eventually([&] {
    authored = settled_graph(*main);
    made = authored ? read_graph(*graph_part(*authored)) : GraphReading{};
    return made.label_pixels > 100;
  })) << "no numeric label showed";
  keep_picture("2-labelled");
  // Normalised: the curve runs across the whole time axis.
  EXPECT_LT(made.trace_left - made.axis_x, 4);
  EXPECT_GT(made.trace_right - made.axis_x, (made.axis_right - made.axis_x) * 9 / 10);

  // 4. File > Exit, the report saved when asked; the program ends with 0.
  screen_.chord(XK_Alt_L, XK_f);
  screen_.press(XK_x);
  std::optional<int> status;
  ASSERT_TRUE(screen_.eventually([&] {
    if ((status = program_->wait_exit(milliseconds(0)))) return true;
    if (auto asked = screen_.window_named("Korvath"); asked && asked->width < 800) {
      screen_.press(XK_Return);
      wait_until_gone("Korvath");
    }
    return false;
  })) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);

  // 5. The authoring program opens the saved report: the graph pane is the same, pixel for pixel.
  const std::string folder = (reports() / "cycle").string();
  ASSERT_NO_FATAL_FAILURE(start_korvath({folder}, "/Reports/cycle"));
  main = wait_for_main("Korvath", "/Reports/cycle");
  ASSERT_TRUE(main) << "the authoring program did not open the saved report";
  std::shared_ptr<plat::gfx::Bitmap> shown;
  // The report's opening may show the data manager again over the frame: it is put away.
  screen_.pause(std::chrono::milliseconds(1500));
  if (screen_.window_named("Tessark Data Manager")) {
    ASSERT_NO_FATAL_FAILURE(put_the_data_manager_away());
  }
  const bool same = screen_.eventually(
      [&] {
        shown = settled_graph(*main);
        return shown && differing(graph_part(*shown), graph_part(*authored)) < kSame;
      },
      seconds(30));
  keep_picture("3-reopened");
  keep_picture("3-authored-graph", graph_part(*authored));
  if (shown) keep_picture("3-reopened-graph", graph_part(*shown));
  EXPECT_TRUE(same) << "the reopened graph differs in "
                    << (shown ? differing(graph_part(*shown), graph_part(*authored)) : 1.0) * 100
                    << "% of its pixels";
  ASSERT_EQ(::kill(program_->pid(), SIGTERM), 0);
  ASSERT_TRUE(program_->wait_exit());

  // 6. The viewer opens it: its graph pane is wider, so the graphs are compared by what they
  //    show on their axes: where the curve starts and ends on the time axis, its shape against
  //    the value axis, and the label.
  start(VALDRINVIEWER_PROGRAM_PATH, {folder});
  std::optional<ts::Place> viewer = wait_for_main("ValdrinViewer", "/Reports/cycle");
  ASSERT_TRUE(viewer) << "the viewer did not open the saved report";
  auto viewer_graph = [&](const plat::gfx::Bitmap& window) {
    // No data bar and no text pane's scroll bar to go by: the right half of the panes.
    return window.cropped(
        plat::Rect{window.width() / 2 + 20, 114, window.width() - 12, window.height() - 115});
  };
  GraphReading seen;
  std::shared_ptr<plat::gfx::Bitmap> picture;
  const bool agrees = screen_.eventually(
      [&] {
        picture = wait_until_still(*viewer, milliseconds(600));
        if (!picture) return false;
        seen = read_graph(*viewer_graph(*picture));
        return seen.trace_pixels > 200 && seen.label_pixels > 100 &&
               profile_difference(seen.profile, made.profile) < 0.02;
      },
      seconds(30));
  keep_picture("4-viewer");
  if (picture) keep_picture("4-viewer-graph", viewer_graph(*picture));
  EXPECT_TRUE(agrees) << "the viewer's graph: " << seen.trace_pixels << " trace pixels, "
                      << seen.label_pixels << " label pixels, profile difference "
                      << profile_difference(seen.profile, made.profile);
  auto share = [](int from, int to, const GraphReading& r) {
    return static_cast<double>(to - from) / std::max(1, r.axis_right - r.axis_x);
  };
  EXPECT_NEAR(share(seen.axis_x, seen.trace_left, seen), share(made.axis_x, made.trace_left, made),
              0.02);
  EXPECT_NEAR(share(seen.axis_x, seen.trace_right, seen),
              share(made.axis_x, made.trace_right, made), 0.02);
  ASSERT_EQ(::kill(program_->pid(), SIGTERM), 0);
  ASSERT_TRUE(program_->wait_exit());
}

}  // namespace
}  // namespace korvath::graph_display::test
