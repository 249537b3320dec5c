// A graph pane on a thumbnail page: its frame, labels, value lines and time marks drawn in its
// cell around the plot area where its traces draw, or the table of its temporal parameters.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualSingleValueCursor.h"
#include "drawing/VisualCodes.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/res/ResourceModule.h"
#include "resources/GraphPageDialogs.h"
#include "units/VUnit.h"

namespace {

// A value line this close to zero, in the range's base units, counts as the zero line. Lines are
// computed from a step and may miss 0.0 by a rounding error.
constexpr double kZeroLine = 1.1920928955078125e-06;
// A page's time marks are few; a spacing that would give more is not drawn.
constexpr double kMostTimeMarks = 2000;
// In fiftieths of a point, like the band sizes. It lies below the 50 that BandFontSize allows, so
// that even the smallest band font can shrink twice, from 50 to 40 and then to 30.
constexpr int32_t kSmallestShrunkSize = 30;
// Layout finds the cursor areas among the graph's siblings by this name, so it must equal the name
// those areas carry.
const char* const kCursorCacheName = "CursorCache";

// The gait temporal parameters in the order the event context numbers them.
const char* const kTemporalParameters[] = {
    "Cadence",        "Stride Time",    "Opposite Foot Off", "Opposite Foot Contact", "Step Time",
    "Single Support", "Double Support", "Foot Off",          "Stride Length",         "Step Length",
    "Walking Speed",  "Step Width",     "Limp Index"};

// The position in the table is the number passed to the event context, so entries must not be
// reordered, and the 13 must follow the table's length. An unknown name gives -1, and its row is
// skipped.
int32_t TemporalParameterIndex(const std::string& name) {
  for (int32_t i = 0; i < 13; ++i) {
    if (name == kTemporalParameters[i]) return i;
  }
  return -1;
}

// Negative distances enlarge the rectangle. Distances larger than the rectangle leave a negative
// width or height, so callers that shrink must test the result before drawing in it.
plat::Rect Deflated(const plat::Rect& r, int32_t dx, int32_t dy) {
  return {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

// A band's font size (fiftieths of a point) as a font can have it: 1 to 200 points. A record
// may hold any number.
int32_t BandFontSize(uint32_t size) {
  // The clamp works on the unsigned number before the cast, so a huge stored size such as
  // 0xFFFFFFFF becomes 10000 and not a negative size.
  return static_cast<int32_t>(std::clamp<uint32_t>(size, 50, 10000));
}

// The font of a band at a size that fits the text into the width: lowered by 10 while it does
// not fit and stays at 30 or more. False when even that does not fit.
bool SelectFittingFont(plat::gfx::DeviceContext& dc, uint32_t size, const std::string& face,
                       const std::string& text, int32_t width) {
  // The last font tried stays selected in the device context, also when false is returned. Callers
  // rely on this when they measure and draw the text right afterwards.
  int32_t shown = BandFontSize(size);
  dc.select_font(VVisualArea::CreateAreaFont(dc, shown, false, face));
  while (dc.text_extent(text).cx > width && shown - 10 >= kSmallestShrunkSize) {
    shown -= 10;
    dc.select_font(VVisualArea::CreateAreaFont(dc, shown, false, face));
  }
  // The loop may end because the text fits or because the smallest size was reached, so the width
  // is tested once more.
  return dc.text_extent(text).cx <= width;
}

}  // namespace

plat::Rect VVisualGraphCache::Draw(plat::gfx::DeviceContext& dc) {
  frame_rect_ = {};
  // Each child starts a drawing pass with its option cleared.
  for (VVisual* child : Children()) child->SetOption(0);
  // Layout marks the pane clean as soon as it starts, so a pane drawn before would reach the base
  // class as clean; it is marked as having a changed child instead.
  if (GetState() == kStateClean) SetState(kStateChildChanged);
  return VVisualCache::Draw(dc);
}

// Places one text left of the plot and moves the plot's left edge when there is not enough room.
// The edge is changed in the caller's rectangle even when draw is false, so pass a copy if the
// plot itself must stay.
void VVisualGraphCache::DrawSideText(plat::gfx::DeviceContext& dc, const plat::Rect& cell,
                                     plat::Rect& plot, int32_t y, const std::string& text,
                                     double offset, bool draw) {
  if (text.empty()) return;
  const plat::Size extent = dc.text_extent(text);
  const bool vertical = vertical_side_label_ != 0;
  // A vertical text runs upwards from its point: its width on the page is its height.
  const int32_t width = vertical ? extent.cy : extent.cx;
  const int32_t along = vertical ? extent.cx : extent.cy;
  // The offset centres the text on y. A level text 20 high with -0.5 starts at y - 10; a turned
  // one 60 long with 0.5 starts at y + 30 and runs up to y - 30.
  const int32_t top = y + static_cast<int32_t>(along * offset);
  int32_t x = plot.left;
  // With cell.left 0 and plot.left 40, a text 30 wide stands at x 10 and the plot stays. One 50
  // wide starts at 0 and pushes the plot to 50. With no room at all the text starts at the plot's
  // edge, which moves by the full width.
  if (cell.left < plot.left && width <= plot.left - cell.left) {
    x = plot.left - width;
  } else if (cell.left < plot.left) {
    x = cell.left;
    plot.left = cell.left + width;
  } else {
    plot.left += width;
  }
  if (draw) dc.text_out({x, top}, text);
}

// Works out the room the labels need and raises the automatic label spaces in the thumbnail
// settings, which Layout reads later. The spaces are raised and not lowered here, so they keep the
// largest need measured against the same settings. Without a value range nothing is changed, extra
// included.
void VVisualGraphCache::MeasureFrame(plat::gfx::DeviceContext& dc, plat::Size& extra) {
  if (!value_range_.IsSet()) return;
  const VUnit* unit = value_range_.GetUnit();
  // The formatting calls below are what can set this again, so the reset must come before them and
  // the tests after them.
  tick_numbers_ = 0;
  const std::string top = FormatAxisText(top_string_, unit);
  const std::string bottom = FormatAxisText(bottom_string_, unit);
  const std::string middle = FormatAxisText(middle_string_, unit);
  const std::string high = FormatTickValue(value_range_.GetMaximum(), value_range_);
  const std::string low = FormatTickValue(value_range_.GetMinimum(), value_range_);
  const int32_t saved = dc.save();
  dc.select_font(CreateAreaFont(dc, BandFontSize(top_label_size_), false, top_font_));
  // An empty title is measured as one letter, so its band still gets the height of a line.
  const int32_t title_height = dc.text_extent(GetName().empty() ? "X" : GetName()).cy;
  dc.select_font(CreateAreaFont(dc, BandFontSize(bottom_label_size_), false, bottom_font_));
  int32_t bottom_height = 0;
  if (!bottom_label_.empty()) bottom_height += dc.text_extent(bottom_label_).cy;
  if (!second_bottom_label_.empty()) bottom_height += dc.text_extent(second_bottom_label_).cy;
  const bool vertical = vertical_side_label_ != 0;
  dc.select_font(CreateAreaFont(dc, BandFontSize(side_label_size_), vertical, side_font_));
  int32_t side_width = 0;
  if (vertical) {
    // Turned texts share one column as wide as a line is high, so the three strings are measured
    // together for their height alone.
    side_width = dc.text_extent(top + bottom + middle).cy;
    if (tick_numbers_) side_width += dc.text_extent(high + low).cx;
  } else {
    int32_t tallest = 0;
    for (const std::string* text : {&top, &bottom, &middle, &high, &low}) {
      const plat::Size size = dc.text_extent(*text);
      side_width = std::max(side_width, size.cx);
      tallest = std::max(tallest, size.cy);
    }
    // With tick numbers the axis strings are drawn turned, to the left of the numbers, which takes
    // one more line height beside the widest text.
    if (tick_numbers_) side_width += tallest;
  }
  dc.restore(saved);
  ThumbnailSettings& settings = GetThumbnailSettings();
  const auto raise = [](uint16_t& space, int64_t wanted) {
    // The spaces are 16-bit fields: without the upper limit a need of 65540 would be stored as 4.
    space = static_cast<uint16_t>(std::clamp<int64_t>(std::max<int64_t>(space, wanted), 0, 0xFFFF));
  };
  const int64_t thickness = boundary_thickness_;
  raise(settings.auto_top_label_space, title_height + thickness);
  raise(settings.auto_side_label_space, side_width + thickness);
  raise(settings.auto_bottom_label_space, bottom_height + thickness);
  // This is the room the cell needs beyond its plot area: both label bands in height, the side
  // band and one boundary thickness in width.
  extra.cy = settings.auto_top_label_space + settings.auto_bottom_label_space;
  extra.cx = settings.auto_side_label_space + static_cast<int32_t>(thickness);
}

// Lays out and draws the pane in its cell. A call with extent does no drawing: it brings the
// pane's settings and frame up to date and returns before the first output. On leaving,
// frame_rect_ is the plot area, the whole cell for a table or an empty pane, or empty when there
// is no room or no range.
void VVisualGraphCache::Layout(plat::gfx::DeviceContext& dc, const plat::Rect& cell,
                               plat::Rect* extent) {
  MarkPageLaidOut();
  SetState(kStateClean);
  // 1. Temporal parameters take the whole cell.
  if (show_temporal_) {
    frame_rect_ = cell;
    title_band_ = side_band_ = bottom_band_ = {};
    if (!extent) DrawTemporalParameters(dc, cell);
    return;
  }
  // 2. to 4.
  if (background_colour_ == kBackgroundFromDevice) background_colour_ = dc.bk_color();
  const ThumbnailSettings& settings = GetThumbnailSettings();
  // The larger of the set and the measured space is used, so a set space can widen a band but not
  // cut off its text.
  const int32_t top_space = std::max(settings.top_label_space, settings.auto_top_label_space);
  const int32_t side_space = std::max(settings.side_label_space, settings.auto_side_label_space);
  const int32_t bottom_space =
      std::max(settings.bottom_label_space, settings.auto_bottom_label_space);
  // A negative spacing means that none has been settled yet, so the root is asked. It is set to 0
  // first: if the root has no answer the marks stay off and the question is not repeated.
  if (time_mark_spacing_ < 0.0) {
    VDouble asked;
    VVisual* root = GetRoot();
    time_mark_spacing_ = 0.0;
    if (root != this && root->GetProperty(kPropertyTimeMarkSpacing, asked) && asked.IsSet() &&
        asked.AsDouble() >= 0.0)
      time_mark_spacing_ = asked.AsDouble();
  }
  // 5. Nothing to draw.
  if (GetChildCount() == 0) {
    frame_rect_ = cell;
    return;
  }
  if (!time_range_.IsSet() || !value_range_.IsSet()) {
    frame_rect_ = {};
    return;
  }
  if (extent) return;

  // 6. to 10.
  frame_rect_ = cell;
  const plat::Rect inner = Deflated(cell, settings.side_margin, settings.top_margin);
  plat::Rect w = inner;
  const VUnit* unit = value_range_.GetUnit();
  tick_numbers_ = 0;
  const std::string top_text = FormatAxisText(top_string_, unit);
  const std::string bottom_text = FormatAxisText(bottom_string_, unit);
  const std::string middle_text = FormatAxisText(middle_string_, unit);
  const std::string high = FormatTickValue(value_range_.GetMaximum(), value_range_);
  const std::string low = FormatTickValue(value_range_.GetMinimum(), value_range_);
  w.left += side_space;
  w.top += top_space;
  w.bottom -= bottom_space;
  // The ratio is height over width. A 200 by 200 area with ratio 0.5 wants height 100 and loses 50
  // at top and bottom; with ratio 2 it wants width 100 and loses 50 on each side. An odd excess of
  // 51 splits into 25 and 26. The tests on the ratio also keep the division below from a zero.
  if (fixed_aspect_ && aspect_ratio_ > 0.0 && std::isfinite(aspect_ratio_)) {
    const int32_t width = w.width();
    const int32_t height = w.height();
    const auto wanted_height = static_cast<int64_t>(width * aspect_ratio_);
    const auto wanted_width = static_cast<int64_t>(height / aspect_ratio_);
    if (wanted_height < height) {
      const int32_t excess = height - static_cast<int32_t>(wanted_height);
      w.top += excess / 2;
      w.bottom -= excess - excess / 2;
    } else if (wanted_width < width) {
      const int32_t excess = width - static_cast<int32_t>(wanted_width);
      w.left += excess / 2;
      w.right -= excess - excess / 2;
    }
  }
  const int32_t thickness = static_cast<int32_t>(std::min<uint32_t>(boundary_thickness_, 10));
  // The rectangle is grown by the boundary for now, so that the labels placed against its edges
  // stand outside the boundary lines. Step 15 shrinks it back.
  w = Deflated(w, -thickness, -thickness);

  const int32_t saved = dc.save();
  dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  // 11. The title over the plot.
  title_band_ = {w.left, inner.top, w.right, w.top};
  if (SelectFittingFont(dc, top_label_size_, top_font_, GetName(), w.width())) {
    const plat::Size size = dc.text_extent(GetName());
    dc.set_text_color(top_label_colour_);
    dc.text_out({(w.left + w.right) / 2 - size.cx / 2, w.top - size.cy}, GetName());
  }
  // 12. The second bottom label at the bottom of the cell.
  if (!second_bottom_label_.empty() &&
      SelectFittingFont(dc, bottom_label_size_, bottom_font_, second_bottom_label_, w.width())) {
    const plat::Size size = dc.text_extent(second_bottom_label_);
    dc.set_text_color(bottom_label_colour_);
    dc.text_out({(w.left + w.right) / 2 - size.cx / 2, inner.bottom - size.cy},
                second_bottom_label_);
  }
  // 13. The bottom label under the plot, or the time marks' numbers.
  const std::string tick_values = plat::res::load_string(resources::ids::kTickMarkValues);
  const std::string tick_values_unit =
      plat::res::load_string(resources::ids::kTickMarkValuesAndUnit);
  const bool mark_numbers = bottom_label_ == tick_values || bottom_label_ == tick_values_unit;
  bool bottom_fits = false;
  if (!bottom_label_.empty()) {
    // Numbers are drawn one at a time at their marks, so the fit is tested with a typical number
    // instead of the label's own text.
    bottom_fits = SelectFittingFont(dc, bottom_label_size_, bottom_font_,
                                    mark_numbers ? std::string("100") : bottom_label_, w.width());
    if (bottom_fits && !mark_numbers) {
      const plat::Size size = dc.text_extent(bottom_label_);
      dc.set_text_color(bottom_label_colour_);
      dc.text_out({(w.left + w.right) / 2 - size.cx / 2, w.bottom}, bottom_label_);
    }
    bottom_band_ = {w.left, w.bottom, w.right, inner.bottom};
  } else {
    // Without a label a strip as high as the top margin still serves as the bottom band.
    bottom_band_ = {w.left, w.bottom, w.right, w.bottom + settings.top_margin};
  }
  // This is kept before the side font is selected, because the numbers of the time marks in step
  // 18 need the bottom font in the size that fitted.
  const plat::gfx::Font bottom_font = dc.font();

  // 14. The side texts.
  dc.select_pen(plat::gfx::Pen::solid(frame_colour_));
  const bool vertical = vertical_side_label_ != 0;
  dc.select_font(CreateAreaFont(dc, BandFontSize(side_label_size_), vertical, side_font_));
  dc.set_text_color(side_label_colour_);
  const double offset = vertical ? 0.5 : -0.5;
  // A long text moves the left edge of this copy, and the later texts then follow the moved edge,
  // while w and so the plot stay where they are.
  plat::Rect side_plot = w;
  // When numbers are drawn at the value lines, these texts have to wait: steps 16 and 17 place the
  // numbers first and the strings beside them.
  if (!tick_numbers_) {
    DrawSideText(dc, inner, side_plot, w.top, high, offset, true);
    DrawSideText(dc, inner, side_plot, w.bottom, low, offset, true);
    // The strings stand at a quarter, three quarters and half of the height: for a top of 100 and
    // a bottom of 500 that is 200, 400 and 300.
    DrawSideText(dc, inner, side_plot, (w.bottom + 3 * w.top) / 4, top_text, offset, true);
    DrawSideText(dc, inner, side_plot, (w.top + 3 * w.bottom) / 4, bottom_text, offset, true);
    DrawSideText(dc, inner, side_plot, (w.top + w.bottom) / 2, middle_text, offset, true);
  }
  side_band_ = {inner.left, w.top, w.left, w.bottom};

  // 15. The boundary and the plot area inside it.
  w = Deflated(w, thickness, thickness);
  dc.select_brush(plat::gfx::Brush::null());
  // Each pass draws a rectangle one pixel further out, so the boundary grows away from the plot.
  for (int32_t i = 0; i < thickness; ++i) dc.rectangle(Deflated(w, -i, -i));
  plat::Rect plot = Deflated(w, 1, 1);
  // The cell is too small for its labels. The device context must be restored on this way out too,
  // and the empty frame shows that no plot was drawn.
  if (plot.width() <= 0 || plot.height() <= 0) {
    dc.restore(saved);
    frame_rect_ = {};
    return;
  }
  if (background_colour_ != dc.bk_color())
    dc.fill_rect(plot, plat::gfx::Brush::solid(background_colour_));

  // 16. The value lines (and their numbers).
  const double start = value_range_.GetMinimum();
  const double end = value_range_.GetMaximum();
  const double unit_offset = unit ? unit->GetOffset() : 0.0;
  const double unit_scale = unit ? unit->GetScale() : 1.0;
  // The span divides below, so an empty or infinite range draws no lines.
  if (end > start && std::isfinite(end - start)) {
    const double step =
        value_step_ > 0.0 ? value_step_ : AutomaticValueStep(start, end, unit_offset, unit_scale);
    int32_t widest = 0;
    for (double value : ValueLines(start, end, unit_offset, unit_scale, step)) {
      const bool zero = std::fabs(value) <= kZeroLine;
      // For a range of 0 to 50, a plot 200 high and its bottom at 300, the value 10 gives 200 * 10
      // / 50 + 0.5, cut to 40, and so y = 260.
      const int32_t y =
          plot.bottom - static_cast<int32_t>(plot.height() * (value - start) / (end - start) + 0.5);
      // Lines that would fall on the plot's border rows are left out, among them the one at the
      // very start of the range.
      if (!(plot.top < y && y < plot.bottom - 1)) continue;
      dc.select_pen(plat::gfx::Pen::solid(zero ? coarse_grid_colour_ : fine_grid_colour_));
      // The zero line crosses the whole plot; other values get a short mark at the left, at most
      // as long as the plot is wide.
      const int32_t right =
          zero ? plot.right : plot.left + std::min(value_line_length_, plot.width());
      dc.move_to({plot.left, y});
      dc.line_to({right, y});
      if (tick_numbers_) {
        const std::string number = FormatTickValue(value, value_range_);
        // Each number gets a fresh copy, so a wide number does not push the next one aside.
        plat::Rect numbers = w;
        DrawSideText(dc, inner, numbers, y, number, offset, true);
        widest = std::max(widest, dc.text_extent(number).cx);
      }
    }
    // 17. The axis strings left of the numbers, turned.
    if (tick_numbers_) {
      dc.select_font(CreateAreaFont(dc, BandFontSize(side_label_size_), true, side_font_));
      // The left edge is moved by the widest number drawn, so the strings end up beside the
      // numbers: with w.left 80 and a number 25 wide they are placed against 55.
      plat::Rect strings = {w.left - widest, w.top, w.right, w.bottom};
      const bool was_vertical = vertical_side_label_ != 0;
      // DrawSideText reads the direction from this member, so it is switched for the three calls
      // and must be put back afterwards.
      vertical_side_label_ = 1;
      DrawSideText(dc, inner, strings, (w.bottom + 3 * w.top) / 4, top_text, 0.5, true);
      DrawSideText(dc, inner, strings, (w.top + 3 * w.bottom) / 4, bottom_text, 0.5, true);
      DrawSideText(dc, inner, strings, (w.top + w.bottom) / 2, middle_text, 0.5, true);
      vertical_side_label_ = was_vertical ? 1 : 0;
    }
  }

  // 18. The time marks of a percent axis.
  const VUnit* time_unit = time_range_.GetUnit();
  const double spacing = time_mark_spacing_;
  if (time_unit && time_unit->GetSymbol() == "%" && spacing > 0.0 && std::isfinite(spacing)) {
    const double t_offset = time_unit->GetOffset();
    const double t_scale = time_unit->GetScale();
    // The limits are turned into display units, in which the spacing is given: with offset 0 and
    // scale 100, 0.6 becomes 60.
    const double first = (time_range_.GetMinimum() - t_offset) * t_scale;
    const double last = (time_range_.GetMaximum() - t_offset) * t_scale;
    // From 0 to 100 a spacing of 10 passes, while 0.01 would give 10000 marks and draws none. The
    // limit also keeps the quotient within the integer it is cast to below.
    if (last > first && std::isfinite(last - first) && (last - first) / spacing <= kMostTimeMarks) {
      dc.select_font(bottom_font);
      dc.set_text_color(bottom_label_colour_);
      const auto marks = static_cast<int32_t>((last - first) / spacing);
      for (int32_t k = 0; k <= marks; ++k) {
        // Counted, not summed, so that a mark far from zero still moves on.
        const double o = first + k * spacing;
        // A mark at the end of the range is left out: from 0 to 100 by 10 the last one drawn is
        // 90.
        if (!(o < last)) break;
        const int32_t x =
            plot.left + static_cast<int32_t>((o - first) * plot.width() / (last - first));
        if (x < plot.left || x >= plot.right) continue;
        const double whole = std::trunc(o);
        // Whole multiples of 100 % are the borders between cycles and get a line over the full
        // height; other marks are short ticks up from the bottom.
        if (whole == o && std::fmod(whole, 100.0) == 0.0) {
          dc.select_pen(plat::gfx::Pen::solid(coarse_grid_colour_));
          dc.move_to({x, plot.top});
          dc.line_to({x, plot.bottom});
        } else {
          dc.select_pen(plat::gfx::Pen::solid(fine_grid_colour_));
          const int32_t length = std::min(time_mark_length_, plot.height());
          dc.move_to({x, plot.bottom});
          dc.line_to({x, plot.bottom - length});
        }
        if (mark_numbers && bottom_fits) {
          // The fraction is dropped in the number, so a mark at 12.5 stands at its exact place but
          // reads 12.
          std::string number = std::to_string(static_cast<int64_t>(whole));
          if (bottom_label_ == tick_values_unit) number += time_unit->GetSymbol();
          const plat::Size size = dc.text_extent(number);
          dc.text_out({x - size.cx / 2, bottom_band_.top}, number);
        }
      }
    }
  }
  dc.restore(saved);

  // 19. The traces in the plot area.
  frame_rect_ = plot;
  const int32_t clip = dc.save();
  dc.intersect_clip_rect(plot);
  if (VVisual* parent = GetParentVisual()) {
    const std::string name = kCursorCacheName;
    // The cursors belong to the parent and not to this graph, so they are looked up there and laid
    // out in this plot area, before the traces.
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
      auto* cursors = dynamic_cast<VVisualArea*>(parent->ChildAt(i));
      if (!cursors || cursors->GetName() != name) continue;
      // Single values stand over this graph while it lays them out (a page of graphs).
      std::vector<VVisualSingleValueCursor*> singles;
      for (int32_t j = 0; j < cursors->GetChildCount(); ++j) {
        if (auto* cursor = dynamic_cast<VVisualSingleValueCursor*>(cursors->ChildAt(j)))
          singles.push_back(cursor);
      }
      for (VVisualSingleValueCursor* cursor : singles) cursor->SetDrawnOver(this);
      // The cursor area needs this graph's time range before it is laid out, since its own may
      // come from another graph of the page.
      cursors->SetProperty(kPropertyTimeRange, time_range_);
      cursors->Layout(dc, plot, nullptr);
      // The link must be cleared again, or the cursor would still refer to this graph after its
      // layout is over.
      for (VVisualSingleValueCursor* cursor : singles) cursor->SetDrawnOver(nullptr);
    }
  }
  VVisualCache::Layout(dc, plot, nullptr);
  dc.restore(clip);
}

// Draws a table with one row for each parameter and one column for each event context. When the
// root knows a current time, values and colours are those of the cycle at that time; otherwise
// they are those of cycle 0.
void VVisualGraphCache::DrawTemporalParameters(plat::gfx::DeviceContext& dc,
                                               const plat::Rect& rect) {
  VDouble now;
  VVisual* root = GetRoot();
  const bool timed = root != this && root->GetProperty(kPropertyCurrentTime, now) && now.IsSet();
  const ThumbnailSettings& settings = GetThumbnailSettings();
  const plat::Rect area = Deflated(rect, settings.side_margin, settings.top_margin);
  if (area.width() <= 0 || area.height() <= 0) return;
  std::vector<std::string> names;
  VVisualCache::CollectProperties(kPropertyContextsShown, names);
  VDataSource* source = VDataModelServices::Get().GetActiveDataSource();
  std::vector<VEventContext*> contexts;
  for (const std::string& name : names) {
    auto* context = source ? dynamic_cast<VEventContext*>(source->FindData(name)) : nullptr;
    // Names that lead to no event context are dropped, and a context named twice gets one column.
    if (context && std::find(contexts.begin(), contexts.end(), context) == contexts.end())
      contexts.push_back(context);
  }
  if (contexts.empty()) return;

  const int32_t saved = dc.save();
  dc.intersect_clip_rect(area);
  dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  dc.select_font(CreateAreaFont(dc, BandFontSize(top_label_size_), false, top_font_));
  const int32_t line = std::max(1, dc.text_metrics().height);
  int32_t label_width = 0;
  // Names and texts are paired by index, so the shorter list sets the number of rows.
  const size_t rows = std::min(parameter_names_.size(), parameter_texts_.size());
  for (size_t i = 0; i < rows; ++i)
    label_width = std::max(label_width, dc.text_extent(parameter_texts_[i]).cx);
  // An area 500 wide with labels of 120, a line height of 20 as gap and three contexts gives
  // columns of 360 / 3 = 120. There is at least one context here, so the division holds.
  const int32_t column =
      (area.width() - label_width - line) / static_cast<int32_t>(contexts.size());
  for (size_t k = 0; k < contexts.size(); ++k) {
    VEventContext* context = contexts[k];
    const int32_t x = area.left + label_width + line + static_cast<int32_t>(k) * column;
    std::string heading = context->GetDisplayName();
    // The longest heading that fits is used: the name with its ancestor's in brackets, else the
    // name alone, else none.
    if (VTreeNode* trial = context->FindAncestorOfType(1)) {
      const std::string full = heading + " (" + trial->GetDisplayName() + ")";
      if (dc.text_extent(full).cx <= column) heading = full;
    }
    if (dc.text_extent(heading).cx <= column) {
      dc.set_text_color(top_label_colour_);
      dc.text_out({x, area.top}, heading);
    }
    int32_t y = area.top + line * 3 / 2;
    for (size_t i = 0; i < rows; ++i) {
      const int32_t index = TemporalParameterIndex(parameter_names_[i]);
      // A skipped name leaves no gap, because y does not move. Each column skips the same rows, so
      // the values stay level with their labels.
      if (index < 0) continue;
      if (k == 0) {
        dc.set_text_color(top_label_colour_);
        dc.text_out({area.left, y}, parameter_texts_[i]);
      }
      const VDouble value = timed ? context->GetCycleParameterAtTime(index, now.AsDouble())
                                  : context->GetCycleParameter(index, 0);
      // An unset value leaves its place empty, and the row still counts.
      if (value.IsSet()) {
        std::string text = value.AsVString(false).GetText();
        if (display_units_ && value.GetUnit()) text += " " + value.GetUnit()->GetSymbol();
        dc.set_text_color(timed ? context->GetCycleColourAtTime(now.AsDouble())
                                : context->GetCycleColour(0));
        dc.text_out({x, y}, text);
      }
      y += line;
    }
  }
  dc.restore(saved);
}
