/*
 * Draws a single data value as a vertical line over a graph, or as a band of the mean plus and
 * minus its deviation, and lets the user select and adjust it. The value is held both as an
 * observed pointer and as a path: Update drops or swaps the pointer when the value is destroyed or
 * replaced, and Draw searches by path when the pointer is null. Draw records the rectangle it
 * painted for HitTest, which sets the selection that commands, menu items and tip text depend on.
 */
#include "drawing/VVisualSingleValueCursor.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VString.h"
#include "drawing/ITraceAppearanceEditor.h"
#include "drawing/VVisualGraphTrace.h"
#include "foundation/ResourcePath.h"
#include "foundation/VObjectStreamer.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Pen.h"
#include "platform/gfx/RasterOp.h"
#include "platform/gfx/Region.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/GraphStrings.h"

namespace {

std::string NodeNotFound(const std::string& path) {
  const std::string format = plat::res::load_string(resources::ids::kExceptionNodeNotInTree);
  const std::string shown = ExpandResourcePath(path);
  std::string text;
  const size_t at = format.find("%s");
  // The path is inserted by hand, so percent signs in it are not read as format codes. A text
  // without %s is returned unchanged.
  if (at == std::string::npos) return format;
  return format.substr(0, at) + shown + format.substr(at + 2);
}

}  // namespace

VVisualSingleValueCursor::VVisualSingleValueCursor(VDataSingleValue* value)
    : VVisualCursor(0, kVertical) {
  if (!value) return;
  VEventContext* context = value->GetEventContext();
  SetColour(context ? context->GetColour() : 0);
  show_deviation_ = value->HasDeviation() ? 1 : 0;
  path_ = value->GetPath(true, 0);
  Bind(value);
}

VVisualSingleValueCursor::~VVisualSingleValueCursor() { Bind(nullptr); }

const std::string& VVisualSingleValueCursor::GetClassCode() const {
  static const std::string code = "VDT";
  return code;
}

// Keeps pointer and observation in step: the old value is let go before the new one is observed,
// and binding the same value again does nothing.
void VVisualSingleValueCursor::Bind(VDataSingleValue* value) {
  if (value_ == value) return;
  if (value_) StopObserving(value_);
  value_ = value;
  if (value_) Observe(value_);
}

bool VVisualSingleValueCursor::FindByPath() {
  if (path_.empty()) return false;
  auto* found =
      dynamic_cast<VDataSingleValue*>(VDataModelServices::Get().FindApplicationData(path_));
  if (!found) return false;
  Bind(found);
  return true;
}

int VVisualSingleValueCursor::Update(int code, VHint* hint) {
  // This must be worked out before Bind changes value_. A destroy notice without a hint counts as
  // the value's own; path_ is kept, so Draw can find a value there again.
  const bool from_value = value_ && hint && hint->GetSender() == value_;
  if (code == kCodeDestroyed && value_ && (!hint || from_value)) {
    Bind(nullptr);
  } else if (code == kCodeReplaced && from_value) {
    auto* pointer = dynamic_cast<VHintPointer*>(hint);
    // The hint must carry a VObservationNode, which the static_cast cannot check. If that node is
    // not a single value, the old binding stays.
    auto* next =
        pointer
            ? dynamic_cast<VDataSingleValue*>(static_cast<VObservationNode*>(pointer->GetPointer()))
            : nullptr;
    if (next) {
      Bind(next);
      path_ = next->GetPath(true, 0);
    }
  }
  return VVisualCursor::Update(code, hint);
}

VVisual* VVisualSingleValueCursor::HitTest(int32_t x, int32_t y) {
  const plat::Rect& drawn = GetDrawnRect();
  if (drawn.is_empty()) return nullptr;
  // A thin line is hard to hit, so its middle is widened by the tolerance: a line at 100 with a
  // tolerance of 3 is hit from 97 to 103.
  const int32_t middle = (drawn.left + drawn.right) / 2;
  const plat::Rect strip =
      plat::Rect{middle, drawn.top, middle + 1, drawn.bottom}.inflated(HitTolerance(), 0);
  const plat::Point point{x, y};
  if (drawn.contains(point) || strip.contains(point)) {
    // A hit test also changes the selection. The others are deselected first, since doing it
    // afterwards could clear this cursor too.
    if (VVisual* root = GetRoot(); root != this) root->DeselectAll();
    SetSelected(1);
    Invalidate(kStateLayout);
    return this;
  }
  if (GetSelected()) {
    SetSelected(0);
    Invalidate(kStateLayout);
  }
  return nullptr;
}

int32_t VVisualSingleValueCursor::GetProperty(int32_t code, VType& value) {
  if (code == kPropertyTipText && GetSelected() && value_) {
    // The description goes on a new line below any text already in the value.
    std::string text = VString(value).GetText();
    if (!text.empty()) text += "\r\n";
    text += value_->GetDescription();
    value.Assign(VString(text));
  }
  return VVisualCursor::GetProperty(code, value);
}

int32_t VVisualSingleValueCursor::OnCommand(uint32_t id, int32_t) {
  if (!GetSelected()) return 0;
  switch (id) {
    case kCommandRemove:
      if (VVisual* parent = GetParentVisual()) {
        // The parent may hold the last reference, so an extra one keeps this object alive until
        // RemoveChild returns. After Release no member may be touched, hence the direct return.
        AddRef();
        parent->RemoveChild(this);
        Release();
      }
      return 1;
    case kCommandAlignTop:
      value_alignment_ = kAlignTop;
      break;
    case kCommandAlignBottom:
      value_alignment_ = kAlignBottom;
      break;
    case kCommandAlignFullSpan:
      value_alignment_ = kAlignFullSpan;
      break;
    case kCommandIncrease:
      size_ += 10;
      break;
    case kCommandDecrease:
      // The size stays above zero: 20 becomes 10, and 10 stays 10.
      if (size_ - 10 > 0) size_ -= 10;
      break;
    case kCommandAppearance: {
      ITraceAppearanceEditor* editor = ITraceAppearanceEditor::Get();
      uint32_t colour = GetColour();
      int32_t style = pen_style_;
      if (editor && editor->EditAppearance(colour, style)) {
        SetColour(colour);
        pen_style_ = std::clamp(style, 0, 4);
        break;
      }
      return 1;
    }
    case kCommandShowStdev:
      show_deviation_ = !show_deviation_;
      break;
    default:
      return 0;
  }
  Invalidate(kStateLayout);
  return 1;
}

int32_t VVisualSingleValueCursor::IsCommandEnabled(uint32_t id) {
  if (!GetSelected()) return 0;
  switch (id) {
    case kCommandShowStdev:
      return value_ && value_->HasDeviation() ? 1 : 0;
    case kCommandRemove:
    case kCommandAlignTop:
    case kCommandAlignBottom:
    case kCommandAlignFullSpan:
    case kCommandIncrease:
    case kCommandDecrease:
    case kCommandAppearance:
      return 1;
    default:
      return 0;
  }
}

void VVisualSingleValueCursor::AddContextMenuItems(plat::menu::Menu& menu, int32_t, int32_t) {
  namespace mf = plat::menu;
  if (!GetSelected()) return;
  std::unique_ptr<mf::Menu> resource = mf::Menu::load(resources::ids::kGraphContextMenu);
  const mf::Menu* popup = resource ? resource->sub_menu(resources::ids::kCursorPopup) : nullptr;
  if (!popup) return;
  const std::string title =
      resource->text(resources::ids::kCursorPopup, mf::kByPosition).value_or("");
  // A popup with this title may have been added already, for instance by another selected cursor,
  // and is not added twice.
  for (int i = 0; i < menu.count(); ++i) {
    if (menu.sub_menu(i) && menu.text(static_cast<uint32_t>(i), mf::kByPosition) == title) return;
  }
  // The popup belongs to the loaded resource menu, which is freed on return, so the caller's menu
  // gets a copy.
  std::unique_ptr<mf::Menu> items = popup->clone();
  const uint32_t aligned[] = {kCommandAlignTop, kCommandAlignBottom, kCommandAlignFullSpan};
  // The alignment is an index into the table, whose order must follow the kAlign constants. Load
  // accepts any signed byte, so the range is tested.
  if (value_alignment_ >= 0 && value_alignment_ <= 2)
    items->check(aligned[value_alignment_], mf::kByCommand | mf::kChecked);
  if (value_ && value_->HasDeviation()) {
    if (show_deviation_) items->check(kCommandShowStdev, mf::kByCommand | mf::kChecked);
  } else {
    items->enable(kCommandShowStdev, mf::kByCommand | mf::kGrayed);
  }
  if (!menu.empty()) menu.append(mf::kSeparator);
  menu.append_popup(mf::kPopup, std::move(items), title);
}

void VVisualSingleValueCursor::Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page,
                                      plat::Rect* extent) {
  if (extent) return;
  SetRect(page);
  Draw(dc);
}

plat::Rect VVisualSingleValueCursor::Draw(plat::gfx::DeviceContext& dc) {
  if (!value_ && !path_.empty()) FindByPath();
  if (!value_) return GetDrawnRect();
  VVisual* graph = drawn_over_;
  // Without a fixed graph, the root's current graph is looked up by name. If none is found, the
  // trial check is skipped and drawing goes on.
  if (!graph) {
    VVisual* root = GetRoot();
    VString current;
    if (root && root != this &&
        root->GetProperty(VVisualGraphTrace::kPropertyCurrentGraph, current) != 0) {
      const std::string name = current.GetText();
      graph = root->FindByName(&name);
    }
  }
  if (graph && !StandsOver(graph)) {
    SetDrawnRect({});
    return {};
  }
  // Emptied before the checks, so that a cursor left unpainted cannot be hit at its former place.
  SetDrawnRect({});
  const VType& mean_value = value_->GetValueAt(0);
  const VDouble mean(mean_value.AsDouble(), mean_value.GetUnit());
  if (!mean_value.IsSet() || !OfAxisQuantity(mean) || !GetAxisRange().IsSet()) return {};
  const double span = GetAxisRange().GetMaximum() - GetAxisRange().GetMinimum();
  if (!(span != 0.0)) return {};
  double low = mean.AsDouble();
  double high = low;
  const VType& deviation = value_->GetDeviationAt(0);
  const bool band = show_deviation_ && deviation.IsSet();
  if (band) {
    low = mean.AsDouble() - deviation.AsDouble();
    high = mean.AsDouble() + deviation.AsDouble();
  }
  const plat::Rect& area = GetRect();
  const int32_t x1 = ValueToPixel(low);
  const int32_t x2 = ValueToPixel(high);
  // Minimum and maximum allow for an axis running either way, and the added 1 makes a lone value
  // one pixel wide. A mean of 5 with deviation 0.5 spans 4.5 to 5.5; if these map to 120 and 140,
  // the rectangle runs from 120 to 141.
  plat::Rect drawn{std::min(x1, x2), area.top, std::max(x1, x2) + 1, area.bottom};
  // In an area from 0 to 200 with size 30, top alignment leaves 0 to 30 and bottom alignment 170
  // to 200.
  if (value_alignment_ == kAlignTop && drawn.height() > size_) drawn.bottom = drawn.top + size_;
  if (value_alignment_ == kAlignBottom && drawn.height() > size_) drawn.top = drawn.bottom - size_;
  // Nothing shows outside the plotting area.
  drawn = drawn.intersected(area);
  if (drawn.is_empty()) return {};

  const uint32_t background = dc.bk_color() & 0xFFFFFF;
  // MaskPen combines by AND and MergePen by OR, so traces underneath still show. On white, AND
  // yields the pen's colour; on black, OR does.
  const plat::gfx::Rop2 previous_rop =
      dc.set_rop2(background != 0 ? plat::gfx::Rop2::MaskPen : plat::gfx::Rop2::MergePen);
  // The background's own colour would leave no mark, so the stored colour itself changes to the
  // complement: white 0xFFFFFF becomes 0.
  if ((GetColour() & 0xFFFFFF) == background) SetColour(~background & 0xFFFFFF);
  const VPreferences& prefs = VPreferences::Instance();
  uint32_t colour = GetColour() & 0xFFFFFF;
  if (GetSelected()) {
    colour = ~background & 0xFFFFFF;
  } else if (band) {
    colour =
        (prefs.presentation_mode ? prefs.stdev_colour_presentation : prefs.stdev_colour) & 0xFFFFFF;
  }
  if (drawn.width() <= 1) {
    const plat::gfx::Pen pen({static_cast<uint32_t>(pen_style_), 1, colour});
    const plat::gfx::Pen previous_pen = dc.select_pen(pen);
    dc.move_to({drawn.left, drawn.top});
    dc.line_to({drawn.left, drawn.bottom});
    dc.select_pen(previous_pen);
  } else {
    const plat::gfx::Brush previous_brush = dc.select_brush(plat::gfx::Brush::solid(colour));
    dc.paint_region(plat::gfx::Region(drawn));
    dc.select_brush(previous_brush);
  }
  dc.set_rop2(previous_rop);
  SetDrawnRect(drawn);
  return drawn;
}

bool VVisualSingleValueCursor::StandsOver(VVisual* graph) const {
  // Without a trial or a graph there is nothing to compare and the cursor is shown. Otherwise a
  // trace of the graph must belong to the value's trial.
  const VTreeNode* own = value_ ? VVisualGraphTrace::TrialOf(value_) : nullptr;
  if (!own || !graph) return true;
  for (int32_t i = 0; i < graph->GetChildCount(); ++i) {
    auto* trace = dynamic_cast<VVisualGraphTrace*>(graph->ChildAt(i));
    if (trace && VVisualGraphTrace::TrialOf(trace->GetData()) == own) return true;
  }
  return false;
}

plat::Rect VVisualSingleValueCursor::Erase(plat::gfx::DeviceContext&) { return ComputeRect(); }

void VVisualSingleValueCursor::Save(VObjectStreamer& stream) {
  stream.WriteByte(kSingleValueRecordVersion);
  VVisualCursor::Save(stream);
  // A path without a bound value counts as present, so a cursor whose value was not found survives
  // another save.
  const bool present = value_ != nullptr || !path_.empty();
  stream.WriteBool(present);
  if (!present) return;
  stream.WriteString(path_);
  stream.WriteByte(static_cast<uint8_t>(static_cast<int8_t>(value_alignment_)));
  stream.WriteLong(size_);
  stream.WriteULong(static_cast<uint32_t>(pen_style_));
  stream.WriteBool(show_deviation_);
}

void VVisualSingleValueCursor::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kSingleValueRecordVersion) stream.FailUnknownVersion(version);
  VVisualCursor::Load(stream);
  int32_t present = 0;
  stream.ReadBool(present);
  // The old value is dropped first, or a failed search would leave the cursor bound to it.
  Bind(nullptr);
  if (!present) return;
  stream.ReadString(path_);
  // A missing value adds a message, but the remaining fields are still read to keep the stream in
  // step, and Draw tries the path again later.
  if (!FindByPath()) stream.AddMessage(NodeNotFound(path_));
  uint8_t alignment = 0;
  stream.ReadByte(alignment);
  value_alignment_ = static_cast<int8_t>(alignment);
  stream.ReadLong(size_);
  uint32_t style = 0;
  stream.ReadULong(style);
  // The limit is applied while the style is unsigned: 0xFFFFFFFF becomes 4, not -1.
  pen_style_ = static_cast<int32_t>(std::min<uint32_t>(style, 4));
  stream.ReadBool(show_deviation_);
}
