/*
 * Draws a box with a pointer to a point on a curve, holding either a fixed text or the numbers
 * read there. Draw asks LookUpTrace for the tip, PreparePicture builds an image and a mask around
 * the offset from box to tip, and Draw saves the pixels beneath before it blends them in; Erase
 * puts those pixels back. Anything that changes the look calls Unprepare, so that the next Draw
 * rebuilds the picture. The polar label replaces the lookup, the sliding and the numbers and
 * reuses the rest. After Load the trace is found by index in ResolveAttachments.
 */
#include "drawing/VVisualTraceLabel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "datamodel/VHintColour.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VisualCodes.h"
#include "foundation/VObjectStreamer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/RasterOp.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/TextFormat.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/GraphStrings.h"
#include "resources/strings/ShellStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

// 8 points in the areas' font size unit (1/50 point).
constexpr int32_t kFontSize = 8 * 50;
constexpr const char* kDefaultFormat = "%2.3f";
// Ordered from most to fewest decimals, because FormatNumbers stops at the first one that fits.
constexpr std::array<const char*, 7> kFittingFormats = {"%2.6f", "%2.5f", "%2.4f", "%2.3f",
                                                        "%2.2f", "%2.1f", "%2.0f"};

// The format with exactly one floating-point conversion, else the default: a format typed into
// a report must not read arguments that are not there.
std::string SafeFormat(const std::string& format) {
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // A doubled percent sign prints one sign and reads no argument, so both characters are skipped
    // and not counted.
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < format.size() &&
           std::string_view("-+ #0123456789.").find(format[j]) != std::string_view::npos)
      ++j;
    // The scan above accepts flags, width and precision but no `*` or length letter. So "%*f",
    // which would read an extra int, and "%Lf", which would read a long double, both fall back to
    // the default.
    if (j >= format.size() || std::string_view("fFeEgG").find(format[j]) == std::string_view::npos)
      return kDefaultFormat;
    ++conversions;
    i = j;
  }
  // "%.1f" passes with one conversion; "%.1f of %.1f" has two and a plain "abc" has none, so both
  // give the default.
  return conversions == 1 ? format : kDefaultFormat;
}

std::string FormatOne(const std::string& format, const VDouble& number, bool with_unit) {
  const VUnit* unit = number.GetUnit();
  // Values are held in base units and converted just for display; a number without a unit is
  // printed as it is.
  const double shown = unit ? unit->FromBase(number.AsDouble()) : number.AsDouble();
  char buffer[128];
  // A width in the format can ask for more than the buffer holds, such as "%200.1f"; snprintf then
  // cuts the text at 127 characters.
  std::snprintf(buffer, sizeof buffer, format.c_str(), shown);
  std::string text = buffer;
  if (with_unit && unit && unit != VUnitManager::GetDefaultUnit()) text += unit->GetSymbol();
  return text;
}

bool IsTimeUnit(const VUnit* unit) { return unit && unit->IsTime(); }

}  // namespace

// ---------------------------------------------------------------- construction

VVisualTraceLabel::VVisualTraceLabel() : VVisualCursor(0, kHorizontal), format_(kDefaultFormat) {}

// The text argument has two roles: with text_label set it is the label's wording, otherwise it is
// the number format, and an empty one selects the default. So "%.1f" with text_label 0 changes how
// numbers print and leaves text_ empty.
VVisualTraceLabel::VVisualTraceLabel(VVisualGraphTrace* trace, int32_t position_code,
                                     const std::string& text, int32_t text_label)
    : VVisualCursor(position_code, kHorizontal),
      text_(text_label ? text : std::string()),
      format_(!text_label && !text.empty() ? text : std::string(kDefaultFormat)),
      text_label_(text_label) {
  BindTrace(trace);
}

VVisualTraceLabel::~VVisualTraceLabel() {
  BindTrace(nullptr);
  // The root keeps the captured visual as a plain static pointer, which would dangle if the label
  // ended in the middle of a drag.
  if (VVisualRootNode::GetCapturedVisual() == this) VVisualRootNode::SetCapturedVisual(nullptr);
}

const std::string& VVisualTraceLabel::GetClassCode() const {
  static const std::string code = "TRA";
  return code;
}

// A new trace can mean another colour and other numbers, so the picture is dropped with the old
// binding. Binding the same trace again keeps the picture and the single observation.
void VVisualTraceLabel::BindTrace(VVisualTrace* trace) {
  if (trace_ == trace) return;
  if (trace_) StopObserving(trace_);
  trace_ = trace;
  if (trace_) Observe(trace_);
  Unprepare();
}

// ResolveAttachments asks this before it binds what an index led to, so a derived label can accept
// another kind of trace.
bool VVisualTraceLabel::Accepts(VVisual* visual) const {
  return dynamic_cast<VVisualGraphTrace*>(visual) != nullptr;
}

void VVisualTraceLabel::Remove() {
  // A parent that is letting its children go (its own end) no longer lists the label.
  VVisual* parent = GetParentVisual();
  if (parent && parent->IndexOfChild(this) >= 0) parent->RemoveChild(this);
}

// ---------------------------------------------------------------- notifications

int VVisualTraceLabel::Update(int code, VHint* hint) {
  const bool from_trace = trace_ && hint && hint->GetSender() == trace_;
  if (code == kCodeTraceGoing && from_trace) {
    // The trace is released before Remove, since removal may end this label and nothing may touch
    // its members afterwards.
    BindTrace(nullptr);
    Remove();
    return 0;
  }
  if (code == kCodeDestroyed && from_trace) {
    trace_ = nullptr;
    return 0;
  }
  // A colour change is taken from any sender, not just the trace. The colour is painted into the
  // prepared image, hence the rebuild.
  if (code == kCodeColourChanged) {
    if (auto* colour = dynamic_cast<VHintColour*>(hint)) {
      SetColour(colour->GetColour());
      Unprepare();
      Invalidate(kStateCursors);
    }
    return 0;
  }
  return VVisualCursor::Update(code, hint);
}

// ---------------------------------------------------------------- the trace

bool VVisualTraceLabel::LookUpTrace(plat::Point& point) {
  auto* trace = dynamic_cast<VVisualGraphTrace*>(trace_);
  if (!trace) return false;
  VDouble value;
  const bool found = trace->ValueAndPoint(GetPosition(), value, point);
  // The value is stored even when nothing was found, so that no earlier number lingers in the
  // label.
  value_ = value;
  const uint32_t colour = trace->ColourAt(GetPosition());
  if (colour != GetColour()) {
    SetColour(colour);
    Unprepare();
  }
  return found && value_.IsSet();
}

bool VVisualTraceLabel::SlideTip(int32_t x) {
  auto* trace = dynamic_cast<VVisualGraphTrace*>(trace_);
  if (!trace) return false;
  VDouble time;
  VDouble value;
  plat::Point point;
  // A column without a curve point leaves time and value as they were; otherwise the position
  // moves to the time the trace reports for that pixel.
  if (!trace->TimeAndValueAtPixel(x, time, value, point)) return false;
  SetPosition(time);
  value_ = value;
  return true;
}

void VVisualTraceLabel::Numbers(VDouble& x, VDouble& y) const {
  x = GetPosition();
  // This is the value cached by LookUpTrace or SlideTip, so the numbers are current only after one
  // of them has run for the present position.
  y = value_;
  // The time reads as the axis under the label does: on a graph normalised to the gait cycle a
  // label that follows the clock gives the share of the cycle, not the trial's seconds.
  if (auto* trace = dynamic_cast<VVisualGraphTrace*>(trace_)) x = trace->TimeOnAxis(x);
}

// ---------------------------------------------------------------- texts

std::string VVisualTraceLabel::FormatNumbers(plat::gfx::DeviceContext& dc, const VDouble& x,
                                             const VDouble& y, int32_t max_width) const {
  std::vector<std::string> formats;
  // Width 0 means unlimited: the label's own format is used and nothing is measured. With a width,
  // the fitting formats are tried in turn.
  if (max_width == 0) {
    formats.push_back(SafeFormat(format_.GetText()));
  } else {
    formats.assign(kFittingFormats.begin(), kFittingFormats.end());
  }
  std::string text;
  for (const std::string& format : formats) {
    text = FormatOne(format, x, show_units_ != 0) + ", " + FormatOne(format, y, show_units_ != 0);
    // If even the text without decimals is too wide, the loop ends with that last text and it is
    // returned anyway.
    if (max_width == 0 || dc.text_extent(text).cx <= max_width) break;
  }
  return text;
}

plat::Point VVisualTraceLabel::ClampedTip() const {
  const plat::Rect& area = GetRect();
  // An empty area has no valid limits for std::clamp, whose upper bound must not lie below the
  // lower one. Otherwise the right and bottom edges are exclusive: in an area from 0 to 200 a tip
  // at 200 becomes 199.
  if (area.is_empty()) return tip_;
  return {std::clamp(tip_.x, area.left, area.right - 1),
          std::clamp(tip_.y, area.top, area.bottom - 1)};
}

plat::Rect VVisualTraceLabel::GetDrawnTextRect() const {
  const plat::Rect& drawn = GetDrawnRect();
  // text_rect_ is relative to the picture, so it means something on screen only while the picture
  // is drawn; the empty answer also makes HitTest miss.
  if (drawn.is_empty()) return {};
  return text_rect_.translated(drawn.left, drawn.top);
}

// ---------------------------------------------------------------- the picture

void VVisualTraceLabel::PreparePicture() {
  // The one-pixel bitmap just provides a context in which text can be measured when no drawing
  // context is at hand.
  plat::gfx::DeviceContext dc(plat::gfx::Bitmap::create({1, 1}));
  PreparePicture(dc);
}

void VVisualTraceLabel::PreparePicture(plat::gfx::DeviceContext& dc) {
  const plat::gfx::Font font = CreateAreaFont(dc, kFontSize, false, "Arial");
  const plat::gfx::Font previous_font = dc.select_font(font);
  if (!text_label_) {
    VDouble x;
    VDouble y;
    Numbers(x, y);
    // The numbers are formatted without a width limit, so the box takes its size from the label's
    // own format; Draw later fits the text into that box.
    text_ = VString(FormatNumbers(dc, x, y, 0));
  }
  const plat::Size extent = dc.text_extent(text_.GetText());
  dc.select_font(previous_font);
  // The extra 8 pixels are the 4 on either side that text_rect_ leaves free at the end of this
  // method.
  const int32_t w = extent.cx + 8;
  const int32_t h = extent.cy + 8;

  // dx_ and dy_ run from the box's top-left corner to the tip. Adding the tip's movement keeps a
  // stuck box in place: with the tip at 100 and dx_ 30 the box starts at 70, and when the tip goes
  // to 110 dx_ becomes 40 and the start is still 70. The movement is then zeroed so that a second
  // preparation does not add it again.
  if (stick_) {
    dx_ += stick_dx_;
    dy_ += stick_dy_;
    stick_dx_ = 0;
    stick_dy_ = 0;
  }
  // The box stays inside the area; the right and bottom edges win. The pointer reaches no
  // further than the area's edge, so that the picture (box and pointer) never asks for more than
  // the pane shows, wherever the trace puts the tip and whatever offset a report held.
  const plat::Rect& area = GetRect();
  if (tip_.x != kNoPoint || tip_.y != kNoPoint) {
    const plat::Point tip = ClampedTip();
    if (tip.x - area.left < dx_) dx_ = tip.x - area.left;
    // The box's right edge is tip.x - dx_ + w. In an area from 0 to 200, with the tip at 190, w 60
    // and dx_ 10, the box would span 180 to 240; over is 40, dx_ becomes 50 and the box spans 140
    // to 200.
    if (const int32_t over = tip.x + w - area.right - dx_; over > 0) dx_ += over;
    if (tip.y - area.top < dy_) dy_ = tip.y - area.top;
    if (const int32_t over = tip.y + h - area.bottom - dy_; over > 0) dy_ += over;
  }
  // This bound holds even without a tip or an area, and it limits how large the bitmaps below can
  // get.
  dx_ = std::clamp(dx_, -kOffsetLimit, kOffsetLimit);
  dy_ = std::clamp(dy_, -kOffsetLimit, kOffsetLimit);
  if (!area.is_empty()) {
    // A box wider or taller than the area still starts at its edge.
    dx_ = std::clamp(dx_, -std::max(0, area.width() - w), std::max(0, area.width()));
    dy_ = std::clamp(dy_, -std::max(0, area.height() - h), std::max(0, area.height()));
  }

  // The picture covers both box and tip. For w 60, a dx_ of 90 puts the tip beyond the right edge
  // and gives width 90; -20 puts it left of the box and gives 80; 30 lies within the box's width
  // and gives 60.
  bitmap_width_ = dx_ > w ? dx_ : dx_ < 0 ? w - dx_ : w;
  bitmap_height_ = dy_ > h ? dy_ : dy_ < 0 ? h - dy_ : h;
  // The origin is the picture's corner relative to the tip. A dx_ of 30 starts the picture 30
  // pixels left of the tip, while a negative dx_ starts it at the tip itself.
  origin_x_ = dx_ > 0 ? -dx_ : 0;
  origin_y_ = dy_ > 0 ? -dy_ : 0;
  // Where the box lies in the picture, and the tip in picture coordinates.
  const int32_t box_x = dx_ < 0 ? -dx_ : 0;
  const int32_t box_y = dy_ < 0 ? -dy_ : 0;

  const plat::Size size{std::max(1, bitmap_width_), std::max(1, bitmap_height_)};
  // The image is black and the mask white outside the shape, so the AND and OR in Draw leave those
  // pixels alone. The save-under bitmap needs no fill, because Draw copies the screen into it
  // first.
  image_ = plat::gfx::Bitmap::create_filled(size, 0x000000);
  save_under_ = plat::gfx::Bitmap::create(size);
  mask_ = plat::gfx::Bitmap::create_filled(size, 0xFFFFFF);

  // The outline: the box's corners with the pointer on the side that faces the tip.
  const int32_t p = (2 * pointer_size_) / 3;
  // Here p is half the pointer's base on a straight side, and s is how far a corner pointer cuts
  // into both sides. A pointer_size_ of 9 gives p 6, a base 12 wide, and s 9.
  const int32_t s = pointer_size_;
  const int32_t tx = dx_;
  const int32_t ty = dy_;
  std::vector<plat::Point> outline;
  // The outline runs clockwise from the top-left corner, so a is the base point met first on that
  // walk and b the second. Swapping them would make the outline cross itself.
  const auto pointer = [&](plat::Point a, plat::Point b) {
    outline.push_back(a);
    outline.push_back({tx, ty});
    outline.push_back(b);
  };
  // These flags place the tip relative to the box, in box coordinates. A tip both across and
  // beside lies inside the box and gets no pointer, leaving a plain rectangle. With w 60, h 20 and
  // a tip at (30, 40), across and below hold, so the pointer leaves the bottom side.
  const bool left = tx <= 0;
  const bool right = tx > w;
  const bool above = ty <= 0;
  const bool below = ty >= h;
  const bool across = !left && !right;
  const bool beside = !above && !below;
  // Top-left corner.
  if (left && above) {
    pointer({0, std::min(h, s)}, {std::min(w, s), 0});
  } else {
    outline.push_back({0, 0});
  }
  if (across && above) pointer({std::max(0, tx - p), 0}, {std::min(w, tx + p), 0});
  // Top-right corner.
  if (right && above) {
    pointer({std::max(0, w - s), 0}, {w, std::min(h, s)});
  } else {
    outline.push_back({w, 0});
  }
  if (right && beside) pointer({w, std::max(0, ty - p)}, {w, std::min(h, ty + p)});
  // Bottom-right corner.
  if (right && below) {
    pointer({w, std::max(0, h - s)}, {std::max(0, w - s), h});
  } else {
    outline.push_back({w, h});
  }
  // With tx 30 and p 6 the base runs from 36 to 24 along the bottom. The limits keep the base on
  // the side when the tip is near a corner.
  if (across && below) pointer({std::min(w, tx + p), h}, {std::max(0, tx - p), h});
  // Bottom-left corner.
  if (left && below) {
    pointer({std::min(w, s), h}, {0, std::max(0, h - s)});
  } else {
    outline.push_back({0, h});
  }
  if (left && beside) pointer({0, std::min(h, ty + p)}, {0, std::max(0, ty - p)});
  // Up to here the points are relative to the box; the bitmaps start at the picture's corner,
  // which differs when the tip lies left of or above the box.
  for (plat::Point& point : outline) {
    point.x += box_x;
    point.y += box_y;
  }

  const plat::gfx::Region shape =
      plat::gfx::Region::from_polygon(outline, plat::gfx::FillMode::Winding);
  const plat::Rect box{box_x, box_y, box_x + w, box_y + h};
  {
    plat::gfx::DeviceContext image(image_);
    // The whole shape takes the curve's colour first. Filling the box again, 2 pixels smaller on
    // each side, leaves a coloured frame and pointer around the background.
    image.fill_region(shape, plat::gfx::Brush::solid(GetColour() & 0xFFFFFF));
    image.fill_solid_rect(box.inflated(-2, -2), text_label_ ? kTextBoxColour : kNumberBoxColour);
  }
  {
    plat::gfx::DeviceContext mask(mask_);
    mask.fill_region(shape, plat::gfx::Brush::solid(0x000000));
  }
  text_rect_ = box.inflated(-4, -4);
  SetPrepared(1);
}

// ---------------------------------------------------------------- drawing

plat::Rect VVisualTraceLabel::Draw(plat::gfx::DeviceContext& dc) {
  // Clearing the drawn area first means that each early return below leaves Erase and HitTest with
  // nothing to act on.
  SetDrawnRect({});
  if (!GetPosition().IsSet() || !trace_) return {};
  plat::Point point{kNoPoint, kNoPoint};
  if (!LookUpTrace(point) || (point.x == kNoPoint && point.y == kNoPoint)) return {};
  time_ = GetPosition();
  if (stick_) {
    // With no earlier tip there is no movement to make up for, so the offset stays as it is, for
    // example as it was loaded.
    if (tip_.x == kNoPoint && tip_.y == kNoPoint) tip_ = point;
    stick_dx_ = point.x - tip_.x;
    stick_dy_ = point.y - tip_.y;
    if (stick_dx_ != 0 || stick_dy_ != 0) Unprepare();
  } else {
    stick_dx_ = 0;
    stick_dy_ = 0;
  }
  tip_ = point;
  // A tip the area does not show (a value beyond the value axis) draws no label.
  if (GetRect().is_empty() || !GetRect().inflated(1, 1).contains(tip_)) return {};
  // The test above lets through a tip one pixel outside the area; it is drawn at the edge.
  tip_ = ClampedTip();
  // A numeric label's text follows its value.
  if (!text_label_) Unprepare();
  if (!GetPrepared()) PreparePicture(dc);
  plat::Rect drawn{tip_.x + origin_x_, tip_.y + origin_y_, tip_.x + origin_x_ + bitmap_width_,
                   tip_.y + origin_y_ + bitmap_height_};
  // A kept picture may have been built for another tip or area. Preparing it again recomputes the
  // offsets, and with them the origin and size, for the present tip.
  if (!GetRect().contains(drawn)) {
    PreparePicture(dc);
    drawn = {tip_.x + origin_x_, tip_.y + origin_y_, tip_.x + origin_x_ + bitmap_width_,
             tip_.y + origin_y_ + bitmap_height_};
  }
  const plat::Size size = drawn.size();
  {
    // The pixels must be saved before anything is painted, as Erase has no other copy of them.
    plat::gfx::DeviceContext under(save_under_);
    under.bit_blt({0, 0}, size, dc, drawn.top_left(), plat::gfx::rop::SrcCopy);
  }
  const plat::Color background = dc.set_bk_color(0xFFFFFF);
  const plat::Color text_colour = dc.set_text_color(0x000000);
  // The AND turns the shape's pixels black and keeps the rest; the OR then puts the image into the
  // black hole. In the reverse order the AND would wipe out the image.
  dc.bit_blt(drawn.top_left(), size, *mask_, {0, 0}, plat::gfx::rop::SrcAnd);
  dc.bit_blt(drawn.top_left(), size, *image_, {0, 0}, plat::gfx::rop::SrcPaint);
  dc.set_bk_color(background);

  // The font must match the one PreparePicture measured with, or the text would not fit its box.
  const plat::gfx::Font font = CreateAreaFont(dc, kFontSize, false, "Arial");
  const plat::gfx::Font previous_font = dc.select_font(font);
  const plat::gfx::BkMode mode = dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  dc.set_text_color(GetColour() & 0xFFFFFF);
  const plat::Rect text_rect = text_rect_.translated(drawn.left, drawn.top);
  std::string text = text_.GetText();
  if (!text_label_) {
    VDouble x;
    VDouble y;
    Numbers(x, y);
    // The box is already fixed, so the number of decimals gives way to its inner width.
    text = FormatNumbers(dc, x, y, text_rect.width());
  }
  dc.text_out(text_rect.top_left(), text);
  dc.set_bk_mode(mode);
  dc.set_text_color(text_colour);
  dc.select_font(previous_font);
  // Recorded once the picture is on screen, since Erase takes both the place and the size to
  // restore from it.
  SetDrawnRect(drawn);
  return drawn;
}

plat::Rect VVisualTraceLabel::Erase(plat::gfx::DeviceContext& dc) {
  const plat::Rect drawn = GetDrawnRect();
  if (drawn.is_empty() || !save_under_) return {};
  dc.bit_blt(drawn.top_left(), drawn.size(), *save_under_, {0, 0}, plat::gfx::rop::SrcCopy);
  SetDrawnRect({});
  // A delete command just sets this flag; the label leaves the tree here, once its pixels are
  // restored. `drawn` is a local copy, so the return below reads no member of a label that may be
  // gone.
  if (GetRemoveAfterErase()) {
    VVisual* root = GetRoot();
    if (root != this) root->RemoveChild(this);
  }
  return drawn;
}

// ---------------------------------------------------------------- the user

VVisual* VVisualTraceLabel::HitTest(int32_t x, int32_t y) {
  // Only the text area reacts to the pointer, not the frame or the arrow to the curve.
  const plat::Rect text = GetDrawnTextRect();
  return !text.is_empty() && text.contains(plat::Point{x, y}) ? this : nullptr;
}

void VVisualTraceLabel::SetProperty(int32_t code, const VType& value) {
  // The position code names the property the label follows. A detached label has code 0 and keeps
  // its position, which is why 0 is excluded.
  if (code == GetPositionCode() && code != 0) {
    SetPosition(VDouble(value.AsDouble(), value.GetUnit()));
    // The number and unit alone do not carry the unset state, so it is copied over; Draw then
    // shows nothing.
    if (!value.IsSet()) {
      VDouble unset = GetPosition();
      unset.SetStatus(VType::kStatusUnset);
      SetPosition(unset);
    }
    Invalidate(kStateCursors);
    return;
  }
  if (code == kPropertyTimeRange) {
    // The old pixel position means nothing on a new axis. Forgetting it also keeps a stuck label
    // from taking the rescaling as a movement of its tip.
    tip_ = {kNoPoint, kNoPoint};
    const VRange old = GetAxisRange();
    const VRange range = value.AsVRange();
    const double old_width = old.GetMaximum() - old.GetMinimum();
    if (GetPosition().IsSet() && GetPositionCode() == kPropertyFixedTime && old.IsSet() &&
        range.IsSet() && old_width != 0.0) {
      // A label at a fixed time keeps its relative place in the range: 2.5 on a range of 0 to 10
      // has f 0.25 and goes to 25 on a range of 0 to 100, taking the new range's unit. Labels that
      // follow another property keep their position until that property is sent.
      const double f = (GetPosition().AsDouble() - old.GetMinimum()) / old_width;
      SetAxisRange(range);
      SetPosition(VDouble(range.GetMinimum() + f * (range.GetMaximum() - range.GetMinimum()),
                          range.GetUnit()));
    } else {
      SetAxisRange(range);
    }
    Invalidate(kStateCursors);
    return;
  }
  if (code == kPropertyValueRange) {
    tip_ = {kNoPoint, kNoPoint};
    Invalidate(kStateCursors);
  }
}

int32_t VVisualTraceLabel::OnCommand(uint32_t id, int32_t) {
  if (!GetSelected()) return 0;
  switch (id) {
    case kCommandStick:
      stick_ = !stick_;
      return 1;
    case kCommandDetach: {
      // The command works as a switch: a following label drops its code, and a detached one takes
      // up its second code.
      if (GetPositionCode() != 0) {
        SetPositionCode(0);
        return 1;
      }
      SetPositionCode(GetSecondCode());
      if (VVisual* root = GetRoot(); root != this && GetPositionCode() != 0) {
        // A label that attaches again fetches the present value from the root at once, instead of
        // staying at its old place until the next change. If the root does not answer, the
        // position is kept.
        VDouble now(0.0, GetPosition().GetUnit());
        if (root->GetProperty(GetPositionCode(), now)) SetPosition(now);
      }
      Invalidate(kStateCursors);
      return 1;
    }
    case kCommandDelete:
      // Removal waits for Erase, which still needs the label and its saved pixels.
      SetRemoveAfterErase(1);
      Invalidate(kStateContent);
      return 1;
    case kCommandShowUnits:
      show_units_ = !show_units_;
      Unprepare();
      Invalidate(kStateCursors);
      return 1;
    default:
      return 0;
  }
}

int32_t VVisualTraceLabel::IsCommandEnabled(uint32_t id) {
  if (!GetSelected()) return 0;
  switch (id) {
    case kCommandDelete:
      return 1;
    case kCommandStick:
    case kCommandDetach:
    case kCommandShowUnits:
      // A fixed text shows no numbers and can just be deleted; the context menu greys the same
      // three commands.
      return text_label_ ? 0 : 1;
    default:
      return 0;
  }
}

uint32_t VVisualTraceLabel::OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) {
  switch (action) {
    case kMouseLeftDoubleClick: {
      if (!text_label_) return 0;
      const std::string prompt = std::to_string(resources::ids::kEnterTextPromptControl);
      const std::string edit = std::to_string(resources::ids::kEnterTextEditControl);
      plat::prompt::FieldMap fields{
          {prompt, plat::res::load_string(resources::ids::kEnterLabelText)},
          {edit, text_.GetText()}};
      if (plat::prompt::run_dialog(resources::ids::kDialogEnterText, &fields) ==
          plat::prompt::kDialogOk) {
        // If the dialog returns no such field, the present text is kept.
        text_ = VString(fields.get(edit).value_or(text_.GetText()));
        Unprepare();
        Invalidate(kStateContent);
      }
      return 0;
    }
    case kMouseDragMove: {
      const bool left = (flags & kLeftButton) != 0;
      const bool right = (flags & kRightButton) != 0;
      const plat::Point press = VVisualRootNode::GetPressPoint();
      if (left && !right) {
        // The offset is worked out from its value at the start of the drag, so limits applied in
        // between do not add up. With a start offset of 10 and a press at x 100, moving to 80
        // gives 30, and the box goes 20 pixels left with the pointer.
        dx_ = drag_dx_ + press.x - x;
        dy_ = drag_dy_ + press.y - y;
        Unprepare();
        Invalidate(kStateCursors);
        return 1;
      }
      if (right && !left) {
        const int32_t moved = x - press.x;
        // Moving the press point along makes `moved` the latest step alone. That suits SlideTip,
        // which is given the present tip plus a shift.
        VVisualRootNode::SetPressPoint({x, y});
        if (tip_.x != kNoPoint && SlideTip(tip_.x + moved)) Invalidate(kStateCursors);
        return 1;
      }
      return 0;
    }
    case kMouseDragStart:
      drag_dx_ = dx_;
      drag_dy_ = dy_;
      VVisualRootNode::SetCapturedVisual(this);
      return kMouseCapture;
    case kMouseDrop:
      // The capture is cleared just when this label holds it, so another visual's capture
      // survives.
      if (VVisualRootNode::GetCapturedVisual() == this) VVisualRootNode::SetCapturedVisual(nullptr);
      return kMouseReleaseCapture;
    default:
      return 0;
  }
}

void VVisualTraceLabel::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  if (!HitTest(x, y)) {
    // Building the menu also settles the selection: OnCommand and IsCommandEnabled ignore a label
    // that was not under the pointer.
    SetSelected(0);
    return;
  }
  SetSelected(1);
  std::unique_ptr<mf::Menu> resource = mf::Menu::load(resources::ids::kGraphContextMenu);
  const mf::Menu* popup = resource ? resource->sub_menu(resources::ids::kLabelPopup) : nullptr;
  if (!popup) return;
  const std::string title =
      resource->text(resources::ids::kLabelPopup, mf::kByPosition).value_or("");
  for (int i = 0; i < menu.count(); ++i) {
    // Another label has already added the pop-up; this one stays selected and so still takes its
    // commands.
    if (menu.sub_menu(i) && menu.text(static_cast<uint32_t>(i), mf::kByPosition) == title) return;
  }
  std::unique_ptr<mf::Menu> items = popup->clone();
  if (text_label_) {
    for (uint32_t id : {kCommandDetach, kCommandStick, kCommandShowUnits})
      items->enable(id, mf::kByCommand | mf::kGrayed);
  } else {
    // The check mark at Detach stands for position code 0, the state in which the label follows
    // nothing.
    if (GetPositionCode() == 0) items->check(kCommandDetach, mf::kByCommand | mf::kChecked);
    if (stick_) items->check(kCommandStick, mf::kByCommand | mf::kChecked);
    if (show_units_) items->check(kCommandShowUnits, mf::kByCommand | mf::kChecked);
  }
  if (!menu.empty()) menu.append(mf::kSeparator);
  menu.append_popup(mf::kPopup, std::move(items), title);
}

// ---------------------------------------------------------------- record

void VVisualTraceLabel::ResolveAttachments() {
  VVisual* found = nullptr;
  if (trace_index_ != 0) {
    const uint16_t index = trace_index_;
    found = GetRoot()->FindByIndex(&index);
  }
  // A visual that Accepts refuses leaves the label unbound, and Draw then shows nothing.
  BindTrace(found && Accepts(found) ? dynamic_cast<VVisualTrace*>(found) : nullptr);
  VVisualCursor::ResolveAttachments();
}

void VVisualTraceLabel::Save(VObjectStreamer& stream) {
  stream.WriteByte(kLabelRecordVersion);
  VVisualCursor::Save(stream);
  // The index comes from the bound trace, and 0 stands for none. The order of the fields here must
  // match Load.
  stream.WriteUShort(trace_ ? trace_->GetIndex() : 0);
  stream.WriteValue(text_);
  stream.WriteValue(format_);
  stream.WriteLong(dx_);
  stream.WriteLong(dy_);
  stream.WriteBool(text_label_);
  stream.WriteBool(stick_);
  stream.WriteBool(show_units_);
}

void VVisualTraceLabel::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kLabelRecordVersion) stream.FailUnknownVersion(version);
  VVisualCursor::Load(stream);
  stream.ReadUShort(trace_index_);
  stream.ReadValue(text_);
  stream.ReadValue(format_);
  stream.ReadLong(dx_);
  stream.ReadLong(dy_);
  // The box lies within a pane of its tip: an offset no screen holds is a damaged record.
  if (dx_ < -kOffsetLimit || dx_ > kOffsetLimit || dy_ < -kOffsetLimit || dy_ > kOffsetLimit)
    stream.Fail(resources::ids::kStreamUnknownFormat);
  stream.ReadBool(text_label_);
  stream.ReadBool(stick_);
  stream.ReadBool(show_units_);
  // An index is all that is known of the trace until ResolveAttachments runs, so a binding from
  // before the read must go. The tip and picture belonged to the old state and are dropped as
  // well.
  BindTrace(nullptr);
  tip_ = {kNoPoint, kNoPoint};
  Unprepare();
}

// ---------------------------------------------------------------- polar label

VVisualPolarTraceLabel::VVisualPolarTraceLabel(VVisualPolarTrace* trace, int32_t position_code,
                                               const std::string& text, int32_t text_label)
    : VVisualTraceLabel(nullptr, position_code, text, text_label) {
  // The base constructor takes a graph trace, so it gets null and the polar trace is bound here.
  BindTrace(trace);
}

const std::string& VVisualPolarTraceLabel::GetClassCode() const {
  static const std::string code = "PTR";
  return code;
}

bool VVisualPolarTraceLabel::Accepts(VVisual* visual) const {
  return dynamic_cast<VVisualPolarTrace*>(visual) != nullptr;
}

void VVisualPolarTraceLabel::SetProperty(int32_t code, const VType& value) {
  if (code == kPropertyFixedTime) {
    // Positions in another unit, such as percent, are ignored and the label keeps its time.
    if (IsTimeUnit(value.GetUnit())) SetPosition(VDouble(value.AsDouble(), value.GetUnit()));
    Invalidate(kStateCursors);
    return;
  }
  VVisualTraceLabel::SetProperty(code, value);
}

bool VVisualPolarTraceLabel::LookUpTrace(plat::Point& point) {
  auto* trace = dynamic_cast<VVisualPolarTrace*>(GetTrace());
  if (!trace) return false;
  double x = 0.0;
  double y = 0.0;
  if (!trace->PointAtTime(GetPosition(), x, y, point)) return false;
  VUnit* x_unit = trace->GetXValueRange().GetUnit();
  VUnit* y_unit = trace->GetYValueRange().GetUnit();
  // The trace gives bare numbers; the units come from its value ranges. Numbers shows this pair,
  // so both must be stored before the picture is prepared.
  x_ = VDouble(x, x_unit);
  y_ = VDouble(y, y_unit);
  SetValue(y_);
  if (trace->GetColour() != GetColour()) {
    SetColour(trace->GetColour());
    Unprepare();
  }
  return true;
}

bool VVisualPolarTraceLabel::SlideTip(int32_t x) {
  auto* trace = dynamic_cast<VVisualPolarTrace*>(GetTrace());
  if (!trace || !GetPosition().IsSet()) return false;
  // The tip moves along the curve by the time that the pixel shift stands for across the area.
  const VRange& window =
      trace->GetXWindow().IsSet() ? trace->GetXWindow() : trace->GetCommonTimeRange();
  const plat::Rect& area = GetRect();
  // Without a window or a width there is no scale from pixels to time, and the division below
  // needs a width above zero.
  if (!window.IsSet() || area.width() <= 0) return false;
  const double shift =
      double(x - GetTip().x) / area.width() * (window.GetMaximum() - window.GetMinimum());
  // In an area 400 pixels wide with a window of 2 seconds, a shift of 20 pixels moves the time by
  // 20 / 400 * 2 = 0.1 seconds.
  VDouble time(GetPosition().AsDouble() + shift, GetPosition().GetUnit());
  double vx = 0.0;
  double vy = 0.0;
  plat::Point point;
  // The new time is adopted only if the curve has a point there, so a drag past its end leaves the
  // label where it was.
  if (!trace->PointAtTime(time, vx, vy, point)) return false;
  SetPosition(time);
  return true;
}

// Both numbers are coordinates of the curve point, so unlike the base label no time is shown or
// converted to the axis.
void VVisualPolarTraceLabel::Numbers(VDouble& x, VDouble& y) const {
  x = x_;
  y = y_;
}
