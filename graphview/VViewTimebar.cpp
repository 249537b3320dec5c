/*
 * Shows a time ruler above two event bars in a child window, with cursors over the ruler for the
 * current time and the two ends of the replay. The visual tree is built with the view and exists
 * before and after its window, so the window's handle is lent to the bars on creation and taken
 * back on destruction. Window messages are turned into mouse actions, paints and layouts of that
 * tree, and commands are offered to its root first. The bars can also be written to a stream, read
 * back or skipped, upper bar before lower, and searched for the next event time.
 */
#include "graphview/VViewTimebar.h"

#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "graphview/GraphViewShared.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/ToolTip.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "units/VUnit.h"

namespace {

using graphview::Adopt;

constexpr int32_t kPropertyTimeRange = 3;
// The bit in a mouse message's wparam that is set while Shift is down.
constexpr uint32_t kShiftHeld = 0x4;
constexpr const char* kTickCacheName = "TickCache";

}  // namespace

VViewTimebar::VViewTimebar() : VVisualTarget(kKindTimebar) { BuildTree(); }

// The window goes first, while the tree still stands: messages sent during its destruction reach
// this class, and on_window_destroyed uses both bars.
VViewTimebar::~VViewTimebar() {
  if (has_window()) destroy();
  StopObserving(root_);
  // Release gives up this view's reference; clearing the target first means that a root held
  // elsewhere does not point back to a dead view.
  root_->SetTarget(nullptr);
  root_->Release();
}

// Stacks the parts from the bottom up: the lower bar on the border, the upper bar on it and the
// ruler on top. They are created in that order because each attachment needs its sibling to exist
// already.
void VViewTimebar::BuildTree() {
  root_ = new VVisualRootNode("TimebarRoot", 1);
  root_->SetTarget(this);

  auto* ticks = Adopt(root_, new VVisualCache(kTickCacheName));
  ticks->SetInsets(5, 5, 5, 5);

  lower_ = new VVisualBar(kBarColour, 0, kBarThickness);
  lower_->SetInsets(20, 0, 20, 3);
  lower_->AttachToBorder(VVisualArea::kSideBottom);
  // SaveEventBars finds the bars by these names, so a bar without its name would be left out of
  // the stream.
  lower_->SetName(VVisualBar::kLowerBarName);
  upper_ = new VVisualBar(kBarColour, 0, kBarThickness);
  upper_->SetInsets(20, 0, 20, 3);
  upper_->AttachToSibling(VVisualArea::kSideBottom, lower_, VVisualArea::kSideTop);
  upper_->SetName(VVisualBar::kUpperBarName);
  Adopt(ticks, lower_);
  Adopt(ticks, upper_);

  ruler_ = Adopt(ticks, new VVisualRuler(0, 1, 1, 0));
  ruler_->SetInsets(20, 0, 20, 5);
  ruler_->AttachToSibling(VVisualArea::kSideBottom, upper_, VVisualArea::kSideTop);
  ruler_->SetDrawAxisLine(1);
  ruler_->SetPanMode(1);

  struct Marker {
    int32_t code;
    uint32_t bitmap;
    int32_t alignment;
    int32_t anchor;
  };
  const Marker markers[] = {
      {VVisualCursor::kPropertyCurrentTime, kCurrentTimeBitmap, 2,
       VVisualBitmapCursor::kAnchorCentred},
      {VVisualBitmapCursor::kPropertyReplayStart, kReplayStartBitmap, 3,
       VVisualBitmapCursor::kAnchorBefore},
      {VVisualBitmapCursor::kPropertyReplayEnd, kReplayEndBitmap, 3,
       VVisualBitmapCursor::kAnchorAfter},
  };
  for (const Marker& m : markers) {
    auto* cursor = new VVisualBitmapCursor(m.code, VVisualCursor::kVertical, m.bitmap,
                                           VVisualBitmapCursor::kModeImage, 0);
    cursor->SetAlignment(m.alignment);
    cursor->SetOffset(m.anchor);
    root_->AddCursor(cursor);
    // Drops the reference from new; the root's own keeps the cursor alive for the lines below. The
    // pointer kept in current_marker_ holds no reference and is good only as long as the tree.
    cursor->Release();
    // With all four sides tied to the ruler, the cursor covers the ruler's rectangle and follows
    // it through each layout, leaving the bars free.
    cursor->AttachToSibling(VVisualArea::kSideTop, ruler_, VVisualArea::kSideTop);
    cursor->AttachToSibling(VVisualArea::kSideBottom, ruler_, VVisualArea::kSideBottom);
    cursor->AttachToSibling(VVisualArea::kSideLeft, ruler_, VVisualArea::kSideLeft);
    cursor->AttachToSibling(VVisualArea::kSideRight, ruler_, VVisualArea::kSideRight);
    if (m.code == VVisualCursor::kPropertyCurrentTime) current_marker_ = cursor;
  }
  // Paired with StopObserving in the destructor.
  Observe(root_);
  // The clock the root follows announces its ranges and time again, so the new tree shows them.
  if (IVisualClock* clock = root_->GetClock()) clock->ResetRange();
}

// On failure the bars are left without a parent for their buttons. The window receives kCreate
// inside create_window, so the tool tips already exist when the handle is handed to the bars.
bool VViewTimebar::Create(plat::Handle parent, const plat::Rect& rect, uint32_t id) {
  plat::ui::WindowSpec window_spec;
  window_spec.class_name = kViewWindowClass;
  window_spec.style = plat::ui::ws::kChild | plat::ui::ws::kVisible;
  window_spec.rect = rect;
  window_spec.parent = parent;
  window_spec.id = id;
  if (!create_window(std::move(window_spec))) return false;
  // The bars' label buttons live in this window.
  upper_->SetButtonParent(handle());
  lower_->SetButtonParent(handle());
  return true;
}

VVisual* VViewTimebar::GetRootVisual() { return root_; }

void VViewTimebar::Refresh() {
  if (has_window()) plat::ui::invalidate_rect(handle(), nullptr, false);
}

void VViewTimebar::UpdateToolTips() {
  if (!plat::ui::is_window(tool_tips_)) return;
  const std::pair<VVisualBar*, uintptr_t> tools[] = {{upper_, kUpperTool}, {lower_, kLowerTool}};
  for (const auto& [bar, id] : tools) {
    plat::ctl::ToolInfo info;
    info.window = handle();
    info.id = id;
    // The tool is known by its window and id. Removing it before adding it again replaces the old
    // rectangle and text instead of registering it twice.
    plat::ui::send_message(tool_tips_, plat::ctl::ttm::kDelTool, 0,
                           reinterpret_cast<plat::ui::LParam>(&info));
    // The local string must outlive the kAddTool message, since info.text points into it;
    // send_message returns after the message has been handled.
    std::string text = bar->GetLabelText();
    info.rect = bar->GetRect();
    info.text = text.data();
    plat::ui::send_message(tool_tips_, plat::ctl::ttm::kAddTool, 0,
                           reinterpret_cast<plat::ui::LParam>(&info));
  }
}

void VViewTimebar::SaveEventBars(VObjectStreamer& stream) {
  stream.WriteByte(kEventBarsVersion);
  // Numbering starts at 1 here and in LoadEventBars, which resolves the attachments after
  // numbering. Keep the two alike.
  uint16_t counter = 1;
  root_->AssignIndices(&counter);
  // The order is part of the format: LoadEventBars reads the upper bar first and checks no names.
  for (const char* name : {VVisualBar::kUpperBarName, VVisualBar::kLowerBarName}) {
    const std::string wanted = name;
    if (auto* bar = dynamic_cast<VVisualBar*>(root_->FindByName(&wanted))) bar->Save(stream);
  }
}

void VViewTimebar::LoadEventBars(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kEventBarsVersion) stream.FailUnknownVersion(version);
  upper_->Load(stream);
  lower_->Load(stream);
  uint16_t counter = 1;
  root_->AssignIndices(&counter);
  // Resolved after both bars are read and the tree is numbered, because one bar may hang on the
  // other, as the upper does on the lower in BuildTree.
  upper_->ResolveAttachments();
  lower_->ResolveAttachments();
  root_->Invalidate(VVisualArea::kStateLayout);
  UpdateToolTips();
}

// Moves the stream past what SaveEventBars wrote without touching the bars on show. Two throwaway
// bars do the reading, so the stream advances just as far as in LoadEventBars.
void VViewTimebar::SkipEventBars(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kEventBarsVersion) stream.FailUnknownVersion(version);
  for (int bar = 0; bar < 2; ++bar) {
    auto* scratch = new VVisualBar(kBarColour, 0, kBarThickness);
    // Releases the scratch bar at the end of each round, also when Load throws.
    struct Let {
      VVisualBar* bar;
      ~Let() { bar->Release(); }
    } let{scratch};
    scratch->Load(stream);
  }
}

// Finds the nearest event strictly after or before the given time, an unset time counting as 0. An
// event at the given time itself does not qualify, so feeding the result back in steps from event
// to event.
void VViewTimebar::GetNextEventTime(VType& time, bool forward) {
  std::vector<double> times;
  upper_->CollectEventTimes(times);
  lower_->CollectEventTimes(times);
  const double given = time.IsSet() ? time.AsDouble() : 0.0;
  auto qualifies = [&](double t) { return forward ? t > given : t < given; };
  bool found = false;
  double best = 0.0;
  if (!times.empty()) {
    best = times.front();
    for (double t : times) {
      if (!qualifies(t)) continue;
      // The times need no order. For 1, 9, 4, 7 and a given time of 3 going forward, best starts
      // at 1, which does not qualify, so 9 replaces it, then 4 does, and 7 is no nearer.
      if (!qualifies(best) || (forward ? t < best : t > best)) best = t;
    }
    // Still the unfit first entry if no time qualified.
    found = qualifies(best);
  }
  if (found) {
    time.AssignDouble(VDouble(best, time.GetUnit()));
  } else {
    // Without an event on that side the given time is overwritten too, not left standing.
    time.AssignDouble(VDouble());
  }
}

void VViewTimebar::AddTargetMenuItems(plat::menu::Menu& menu) {
  using namespace plat::menu;
  if (!menu.empty()) menu.append(kSeparator);
  IVisualClock* clock = root_->GetClock();
  if (!clock) return;
  menu.append(clock->GetActiveRange().IsSet() ? kChecked : kString, kCommandReplayLoop,
              plat::res::load_string(kReplayLoopText));
  // Ticked while looping is off, the reverse of the clock's flag.
  menu.append(!clock->GetLoop() ? kChecked : kString, kCommandSinglePlay,
              plat::res::load_string(kCommandSinglePlay));
  VRange range;
  // Time counts as frames when its unit has an empty symbol. A range without a unit leaves the
  // item unticked, and the unit is tested before its symbol is read.
  const bool frames = root_->GetProperty(kPropertyTimeRange, range) == 1 && range.GetUnit() &&
                      range.GetUnit()->GetSymbol().empty();
  menu.append(frames ? kChecked : kString, kCommandShowFrames,
              plat::res::load_string(kCommandShowFrames));
}

bool VViewTimebar::on_command_message(plat::ui::WParam wparam, plat::ui::LParam lparam) {
  // The low word of wparam is the command id; the high word carries a notification code.
  const uint32_t id = static_cast<uint32_t>(wparam) & 0xFFFF;
  if (root_->OnCommand(id, static_cast<int32_t>(lparam))) return true;
  return Wnd::on_command_message(wparam, lparam);
}

void VViewTimebar::Paint() {
  // Begun and ended even while a stream is being read and nothing is drawn: that pair validates
  // the window, and without it the system would keep sending paint messages.
  plat::ui::PaintStruct ps = plat::ui::begin_paint(handle());
  if (!VObjectStreamerIOStream::IsReading() && ps.dc) {
    root_->SetExposedRect(ps.paint);
    ps.dc->set_bk_color(kBackgroundColour);
    // The layout spans the whole client area, not just the exposed part, which the root was told
    // separately.
    root_->Paint(*ps.dc, client_rect());
  }
  plat::ui::end_paint(handle(), ps);
}

void VViewTimebar::on_window_destroyed() {
  upper_->SetButtonParent(plat::kNullHandle);
  lower_->SetButtonParent(plat::kNullHandle);
  // Tested first because the system may already have destroyed the tips along with the window that
  // owns them.
  if (plat::ui::is_window(tool_tips_)) plat::ui::destroy_window(tool_tips_);
  tool_tips_ = plat::kNullHandle;
}

plat::ui::LResult VViewTimebar::window_proc(uint32_t message, plat::ui::WParam wparam,
                                            plat::ui::LParam lparam) {
  namespace msg = plat::ui::msg;
  // The tool tips hear every message of the window first.
  if (plat::ui::is_window(tool_tips_) && message >= msg::kMouseMove &&
      message <= msg::kRButtonDblClk) {
    // Covers the pointer's moves and the left and right button messages, from which the tips learn
    // when the pointer rests on a tool.
    plat::ui::Message relayed;
    relayed.window = handle();
    relayed.message = message;
    relayed.wparam = wparam;
    relayed.lparam = lparam;
    plat::ui::send_message(tool_tips_, plat::ctl::ttm::kRelayEvent, 0,
                           reinterpret_cast<plat::ui::LParam>(&relayed));
  }
  int32_t action = -1;
  switch (message) {
    case msg::kCreate: {
      const plat::ui::LResult result = Wnd::window_proc(message, wparam, lparam);
      // The tool tip class must be registered before a window of it is created. The tips start
      // empty; UpdateToolTips fills them on kSize or after LoadEventBars.
      plat::ctl::register_controls();
      plat::ui::WindowSpec window_spec;
      window_spec.class_name = "tooltips_class32";
      window_spec.style = plat::ui::ws::kPopup | plat::ctl::tts::kAlwaysTip;
      window_spec.parent = handle();
      tool_tips_ = plat::ui::create_window(std::move(window_spec));
      return result;
    }
    case msg::kSize: {
      const plat::ui::LResult result = Wnd::window_proc(message, wparam, lparam);
      UpdateToolTips();
      // Laid out again and repainted whole: the window system repaints only what the change
      // exposed.
      if (root_) root_->Invalidate(VVisualArea::kStateLayout);
      plat::ui::invalidate_rect(handle(), nullptr, false);
      return result;
    }
    case msg::kEraseBkgnd:
      // Reports the background as dealt with, so the system does not wipe the window before Paint
      // and cause flicker.
      return 1;
    case msg::kPaint:
      Paint();
      return 0;
    case msg::kLButtonDown:
      HidePropertyTip();
      // With Shift held the click shows the property tip and goes no further into the tree; the
      // focus stays where it was.
      if (static_cast<uint32_t>(wparam) & kShiftHeld) {
        ShowPropertyTip();
        return Wnd::window_proc(message, wparam, lparam);
      }
      plat::ui::set_focus(handle());
      action = VVisual::kMouseLeftDown;
      break;
    case msg::kLButtonUp:
      action = VVisual::kMouseLeftUp;
      break;
    case msg::kLButtonDblClk:
      action = VVisual::kMouseLeftDoubleClick;
      break;
    case msg::kRButtonDown:
      plat::ui::set_focus(handle());
      action = VVisual::kMouseRightDown;
      break;
    case msg::kRButtonUp:
      action = VVisual::kMouseRightUp;
      break;
    case msg::kRButtonDblClk:
      action = VVisual::kMouseRightDoubleClick;
      break;
    case msg::kMouseMove:
      action = VVisual::kMouseMove;
      break;
    default:
      return Wnd::window_proc(message, wparam, lparam);
  }
  // Reached from the mouse cases alone, each of which has set action, so the initial -1 is not
  // passed on.
  HandleMouse(action, static_cast<uint32_t>(wparam), plat::ui::x_of(lparam),
              plat::ui::y_of(lparam));
  return Wnd::window_proc(message, wparam, lparam);
}
