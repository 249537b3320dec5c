/*
 * Shows one event context as a coloured lane: its cycles as blocks over the displayed time range,
 * its events as child markers, and the first letter of its name in the margin, on a button where
 * one can be made. SetEventContext drops the old markers and clock time, moves the observation to
 * the new context and builds the markers again. Draw and CycleAt share CycleBlock, so a click
 * finds the block that was painted. Changes in the context arrive through Update.
 * AddContextMenuItems notes the clicked cycle for OnCommand to act on later.
 */
#include "drawing/VVisualBar.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VString.h"
#include "drawing/VVisualBitmapCursor.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VisualCodes.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DrawingStrings.h"
#include "resources/strings/GraphEventStrings.h"
#include "resources/strings/ShellStrings.h"
#include "units/VUnitManager.h"

namespace {

constexpr int kCodeContextShown = VEventContext::kCodeContextShown;
constexpr int kCodeContextHidden = VEventContext::kCodeContextHidden;
constexpr int kCodeEventAdded = VEventContext::kCodeEventAdded;
constexpr uint32_t kTimeBarView = 4;
// The label's first letter stands in the margin left of the bar, from x = 4.
constexpr int32_t kLabelLeft = 4;

// The clock of the report the bar's view follows; null when it follows none.
IVisualClock* ClockOf(VVisual& bar) {
  auto* root = dynamic_cast<VVisualRootNode*>(bar.GetRoot());
  return root ? root->GetClock() : nullptr;
}

bool HasLength(const VRange& range) {
  return range.IsSet() && range.GetMaximum() - range.GetMinimum() > 0.0;
}

// The time a context covers: the recorded time of its trial (the union of the time ranges of the
// trial's series, in their frames), else the span of its events in seconds; no value when that
// has no length.
VRange CoveredTime(VEventContext& context) {
  VRange covered;
  if (VTreeNode* trial = context.FindAncestorOfType(kTrialType)) {
    // The stack walks the trial's whole subtree, since series may lie in folders at any depth. A
    // series of a single instant is passed over and cannot widen the union.
    std::vector<VTreeNode*> folders{trial};
    while (!folders.empty()) {
      VTreeNode* folder = folders.back();
      folders.pop_back();
      for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
        auto* series = dynamic_cast<VDataTimeSeries*>(folder->GetData(i));
        if (series && HasLength(series->GetRange())) covered.Unite(series->GetRange());
      }
      for (int32_t i = 0; i < folder->GetChildCount(); ++i) folders.push_back(folder->GetChild(i));
    }
  }
  if (HasLength(covered)) return covered;
  // The fallback needs two different event times: events at 1.2 and 0.4 give 0.4 to 1.2, while a
  // single event makes first equal to last and so gives an unset range. Times that are not finite
  // are left out, as they would spoil the minimum and maximum.
  double first = 0.0;
  double last = 0.0;
  bool any = false;
  for (int32_t i = 0; i < context.GetDataCount(); ++i) {
    auto* event = dynamic_cast<VDataEventInstant*>(context.GetData(i));
    if (!event || !event->HasValue()) continue;
    const double time = event->GetTime();
    if (!std::isfinite(time)) continue;
    first = any ? std::min(first, time) : time;
    last = any ? std::max(last, time) : time;
    any = true;
  }
  const VRange events(first, last, VUnitManager::Instance().FindUnit("s"));
  return any && HasLength(events) ? events : VRange();
}

// Converting a double beyond the range of int32_t is undefined, and a strongly magnified time
// range can give such values. The limit of 2^28 leaves room to add a bar's left edge without
// overflow. NaN becomes 0, as clamp would let it through.
int32_t Truncate(double value) {
  constexpr double kLimit = 1 << 28;
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

}  // namespace

VVisualBar::VVisualBar() = default;

VVisualBar::VVisualBar(uint32_t colour, int32_t vertical, int32_t thickness) {
  SetOrientation(colour, vertical, thickness);
}

VVisualBar::~VVisualBar() {
  ReleaseContext();
  DestroyLabelButton();
}

// The button is a child of the old window, so it goes before the parent changes. The new one is
// not made here: the invalidated bar makes it in a later Draw, through UpdateLabelButton.
void VVisualBar::SetButtonParent(plat::Handle window) {
  if (window == button_parent_) return;
  DestroyLabelButton();
  button_parent_ = window;
  Invalidate(kStateContent);
}

void VVisualBar::DestroyLabelButton() {
  // A window's children are destroyed with it, so the handle may already be dead when this runs.
  if (button_ != plat::kNullHandle && plat::ui::is_window(button_))
    plat::ui::destroy_window(button_);
  button_ = plat::kNullHandle;
}

// Makes the button on first need, and again when its window has gone, then sets its letter and
// place on each call. Without a live parent window or a command for this bar's name none is made,
// and while button_ is null Draw writes the letter itself.
void VVisualBar::UpdateLabelButton(const plat::Rect& bar, const std::string& letter) {
  if (button_parent_ == plat::kNullHandle || !plat::ui::is_window(button_parent_)) return;
  const uint32_t id = ButtonCommand();
  if (id == 0) return;
  if (button_ == plat::kNullHandle || !plat::ui::is_window(button_)) {
    plat::ctl::register_controls();
    plat::ui::WindowSpec window_spec;
    window_spec.class_name = "Button";
    window_spec.style = plat::ui::ws::kChild | plat::ui::ws::kVisible;
    window_spec.parent = button_parent_;
    window_spec.id = id;
    button_ = plat::ui::create_window(std::move(window_spec));
    if (button_ == plat::kNullHandle) return;
  }
  plat::ui::set_window_text(button_, letter);
  // The button fills the margin and stands 2 above and below the bar: a bar with left 24, top 10
  // and bottom 26 gets one from (4, 8) to (24, 28). A bar starting at x = 4 or less has no margin,
  // and the button stays where it was.
  const plat::Rect place{kLabelLeft, bar.top - 2, bar.left, bar.bottom + 2};
  if (!place.is_empty()) plat::ui::move_window(button_, place);
}

const std::string& VVisualBar::GetClassCode() const {
  static const std::string code = "BAR";
  return code;
}

void VVisualBar::SetOrientation(uint32_t colour, int32_t vertical, int32_t thickness) {
  SetColour(colour);
  thickness_ = thickness;
  ReleaseContext();
  clicked_cycle_ = -1;
  if (vertical) {
    SetHorizontal(0);
    SetStretch(0, 1);
  } else {
    SetHorizontal(1);
    SetStretch(1, 0);
  }
}

void VVisualBar::Measure(plat::gfx::DeviceContext& dc) {
  if (IsHorizontal()) {
    SetSize({0, thickness_});
  } else {
    SetSize({thickness_, 0});
  }
  VVisualCache::Measure(dc);
}

// Gives back what taking a context set up: the shown flag and the observation. Without a context
// it does nothing, so callers need not check first.
void VVisualBar::ReleaseContext() {
  if (!context_) return;
  context_->SetShownFlag(0);
  StopObserving(context_);
  context_ = nullptr;
}

// Takes a context without building label, markers or clock time, which is the work of
// SetEventContext. Null or data of another kind releases the present context; the same context
// again changes nothing.
void VVisualBar::AttachData(VData* data) {
  auto* context = dynamic_cast<VEventContext*>(static_cast<VDataBarElement*>(data));
  if (context && context == context_) return;
  ReleaseContext();
  if (!context) return;
  context_ = context;
  Observe(context_);
  context_->SetShownFlag(1);
  SetSelected(0);
}

// Also called with the context already shown, to rebuild the markers after an event was added:
// release and observation are then skipped and the rest runs again. Null empties the bar. Clock,
// sibling lanes and displayed range are found through the root and the parent, so a bar outside a
// tree goes without them.
void VVisualBar::SetEventContext(VEventContext* context) {
  // The time of the context shown before goes from the clock with it.
  IVisualClock* clock = ClockOf(*this);
  if (clock) clock->RemoveTimeAllocations(this);
  while (GetChildCount() > 0) RemoveChild(ChildAt(GetChildCount() - 1));
  label_ = context ? context->GetName(false) : std::string();
  // The lanes beside this one may now have to name their trials, or no longer.
  if (VVisual* parent = GetParentVisual()) {
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
      auto* other = dynamic_cast<VVisualBar*>(parent->ChildAt(i));
      if (other && other != this) other->Invalidate(kStateContent);
    }
  }
  if (context != context_) {
    ReleaseContext();
    if (context) {
      context_ = context;
      Observe(context_);
      context_->SetShownFlag(1);
      SetSelected(0);
    }
  }
  if (!context_) {
    Invalidate(kStateContent);
    return;
  }
  // The context's cycles are built when it has none; its nominations stay as the report holds
  // them, so that both programs show the same ones.
  context_->GetCycleCount();
  for (int32_t i = 0; i < context_->GetDataCount(); ++i) {
    if (auto* event = dynamic_cast<VDataEventInstant*>(context_->GetData(i))) {
      event->CreateVisual(kTimeBarView, this);
    }
  }
  // The report's clock takes in the context's time: a report whose only view of the trial is
  // this bar plays, steps and is dragged over it.
  if (clock) {
    const VRange covered = CoveredTime(*context_);
    if (covered.IsSet()) clock->AddTimeAllocation(covered, this);
  }
  // The markers take the displayed time range again.
  VVisual* root = GetRoot();
  VRange range;
  if (root != this && root->GetProperty(kPropertyTimeRange, range) == 1 && range.IsSet()) {
    root->SetProperty(kPropertyTimeRange, range);
  } else if (time_range_.IsSet()) {
    // When the bar is its own root, or the root has no range set, the copy kept by SetProperty
    // goes to the new markers through the base class.
    VVisualCache::SetProperty(kPropertyTimeRange, time_range_);
  }
  Invalidate(kStateLayout);
}

std::string VVisualBar::GetLabelText() const {
  if (!context_) return {};
  std::string text = context_->GetName(false);
  if (VTreeNode* trial = context_->FindAncestorOfType(kTrialType)) {
    text += " (" + trial->GetName(false) + ")";
  }
  return text;
}

// Trials are compared as objects, not by name. With lanes of trials A, A and B all three answer
// their own trial's name; with A and A, or a lane alone, the answer is empty and Draw writes
// nothing. Since the answer depends on the siblings, SetEventContext invalidates them too.
std::string VVisualBar::GetTrialToTell() {
  if (!context_) return {};
  VTreeNode* trial = context_->FindAncestorOfType(kTrialType);
  VVisual* parent = GetParentVisual();
  if (!trial || !parent) return {};
  for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
    auto* other = dynamic_cast<VVisualBar*>(parent->ChildAt(i));
    if (!other || other == this || !other->context_) continue;
    VTreeNode* other_trial = other->context_->FindAncestorOfType(kTrialType);
    if (other_trial && other_trial != trial) return trial->GetName(false);
  }
  return {};
}

// The current time is read from the root, so the bar must hang below one. False leaves range and
// colour untouched. True means that a context and a time were found, not that the time falls
// inside a cycle.
bool VVisualBar::GetCurrentCycle(VRange& range, uint32_t& colour) {
  if (!context_) return false;
  VDouble now;
  VVisual* root = GetRoot();
  if (root != this) root->GetProperty(kPropertyCurrentTime, now);
  if (!now.IsSet()) return false;
  int32_t number = -1;
  range = context_->GetCycleRangeAtTime(now.AsDouble(), &number, VEventContext::kHiddenMask);
  colour = context_->GetCycleColourAtTime(now.AsDouble());
  return true;
}

void VVisualBar::CollectEventTimes(std::vector<double>& times) const {
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    auto* marker = dynamic_cast<VVisualBitmapCursor*>(ChildAt(i));
    double time = 0.0;
    if (marker && marker->GetEventTime(time)) times.push_back(time);
  }
}

bool VVisualBar::IsSynchronised() const { return context_ && context_->GetPartner() != nullptr; }

// 0 means that this bar has no button: UpdateLabelButton then makes none, and OnCommand has to
// rule out id 0 before comparing, or it would match.
uint32_t VVisualBar::ButtonCommand() const {
  if (GetName() == kUpperBarName) return kCommandUpperButton;
  if (GetName() == kLowerBarName) return kCommandLowerButton;
  return 0;
}

// Maps the cycle's times linearly onto the bar and cuts them off at its ends. On a bar from x =
// 100 to 500 showing times 2 to 6, a cycle from 3 to 4 covers 200 to 300; one from 5 to 8 starts
// at 400, would reach 700 and is cut at 500. Without a context, a time range or a set cycle the
// answer is an empty rectangle, which Draw skips.
plat::Rect VVisualBar::CycleBlock(int32_t i) {
  if (!context_ || !time_range_.IsSet()) return {};
  const VRange cycle = context_->GetCycleRange(i, false);
  if (!cycle.IsSet()) return {};
  const double s = time_range_.GetMinimum();
  const double span = time_range_.GetMaximum() - s;
  if (!(span > 0.0)) return {};
  const plat::Rect& bar = GetRect();
  const double width = bar.right - bar.left;
  plat::Rect block{bar.left + Truncate(width * (cycle.GetMinimum() - s) / span), bar.top,
                   bar.left + Truncate(width * (cycle.GetMaximum() - s) / span), bar.bottom};
  return block.intersected(bar);
}

int32_t VVisualBar::CycleAt(int32_t x, int32_t y) {
  if (!context_) return -1;
  const int32_t count = context_->GetCycleCount();
  for (int32_t i = 0; i < count; ++i) {
    if (CycleBlock(i).contains(plat::Point{x, y})) return i;
  }
  return -1;
}

// ---------------------------------------------------------------- properties and updates

void VVisualBar::SetProperty(int32_t code, const VType& value) {
  if (code == kPropertyTimeRange) {
    // The bar keeps its own copy because CycleBlock works from it and SetEventContext may have to
    // send it to new markers. The base class still gets the value below.
    time_range_ = value.AsVRange();
    Invalidate(kStateContent);
  }
  VVisualCache::SetProperty(code, value);
}

int32_t VVisualBar::GetProperty(int32_t code, VType& value) {
  if (code == kPropertyTipText && context_) {
    auto* text = dynamic_cast<VString*>(&value);
    if (text) *text = VString(GetLabelText() + "\r\n" + text->GetText());
  }
  return VVisualCache::GetProperty(code, value);
}

int VVisualBar::Update(int code, VHint* hint) {
  if (!context_ || !hint || hint->GetSender() != context_) return 0;
  switch (code) {
    case kCodeDestroyed:
      // The context is going: it is no longer ours to mark.
      StopObserving(context_);
      context_ = nullptr;
      // With context_ already null the call finds no change and skips ReleaseContext, which would
      // set a flag on the dying context. It still clears the markers, the label and the clock
      // time.
      SetEventContext(nullptr);
      return 0;
    case kCodeColourChanged:
      SetEventContext(context_);
      Invalidate(kStateContent);
      return 0;
    case kCodeContextShown:
    case kCodeContextHidden:
      Invalidate(kStateContent);
      return 0;
    case kCodeEventsChanged:
      // The present markers are kept and only told, through a property whose unset value carries
      // nothing. An added event needs a marker of its own and hence the whole rebuild below.
      VVisualCache::SetProperty(kPropertyEvents, VDouble());
      Invalidate(kStateContent);
      return 0;
    case kCodeEventAdded:
      SetEventContext(context_);
      return 0;
    case kCodeReplaced: {
      auto* replaced = dynamic_cast<VHintPointer*>(hint);
      auto* next =
          replaced
              ? dynamic_cast<VEventContext*>(static_cast<VDataBarElement*>(replaced->GetPointer()))
              : nullptr;
      StopObserving(context_);
      context_ = next;
      if (context_) {
        Observe(context_);
        context_->SetShownFlag(1);
      }
      return 0;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- selection and hit tests

void VVisualBar::DeselectAll() {
  if (GetSelected()) {
    SetSelected(0);
    Invalidate(kStateContent);
  }
  VVisualCache::DeselectAll();
}

VVisual* VVisualBar::HitTest(int32_t x, int32_t y) {
  // Markers are asked before the bar, from the highest index down, so a hit marker takes
  // precedence over the lane behind it.
  for (int32_t i = GetChildCount() - 1; i >= 0; --i) {
    if (VVisual* hit = ChildAt(i)->HitTest(x, y)) {
      Invalidate(kStateLayout);
      return hit;
    }
  }
  return GetLastDrawn().contains(plat::Point{x, y}) ? this : nullptr;
}

void VVisualBar::Invalidate(int32_t kind) {
  VVisualCache::Invalidate(kind == kStateCursors ? kStateChildChanged : kind);
}

plat::Rect VVisualBar::GetDirtyRect(plat::gfx::DeviceContext& dc, const plat::Rect& rect) {
  if (GetState() == kStateClean) return rect;
  return VVisualCache::GetDirtyRect(dc, rect);
}

// The bar rectangle that Draw fills does not take in the letter, so the margin strip is cleared
// here whether or not the bar has moved. The bar's own area is cleared only after a move;
// otherwise Draw fills it again in place.
plat::Rect VVisualBar::Erase(plat::gfx::DeviceContext& dc) {
  const plat::Rect old = GetLastDrawn();
  if (!old.is_empty() && old.left > kLabelLeft) {
    dc.fill_solid_rect({kLabelLeft, old.top, old.left, old.bottom}, dc.bk_color());
  }
  if (GetState() != kStateMoved) return {};
  return VVisualArea::Erase(dc);
}

// ---------------------------------------------------------------- drawing

plat::Rect VVisualBar::Draw(plat::gfx::DeviceContext& dc) {
  const plat::Rect bar = GetRect();
  if (GetState() == kStateClean || bar.is_empty()) return {};
  dc.fill_solid_rect(bar, GetColour());
  if (GetSelected()) {
    // The frame takes bits 1 to 8 of the bar's colour: 0xC0C0C0 shifted is 0x606060, its low byte
    // 0x60, and the frame becomes 0x600000.
    const uint32_t b = (GetColour() >> 1) & 0xFF;
    const uint32_t frame = ((b & 0x7F) << 16) | ((b & 0x80) << 8);
    dc.frame_rect(bar, plat::gfx::Brush::solid(frame));
  }

  const plat::gfx::Font font = CreateAreaFont(dc, bar.height() * 25, false, "Times New Roman");
  const plat::gfx::Font previous_font = dc.select_font(font);
  const plat::Color previous_text = dc.set_text_color(0x000000);
  const std::string letter = label_.substr(0, std::min<size_t>(1, label_.size()));
  const bool fits = !letter.empty() && dc.text_extent(letter).cx < bar.left - kLabelLeft;
  UpdateLabelButton(bar, fits ? letter : std::string());
  if (fits && button_ == plat::kNullHandle) dc.text_out({kLabelLeft, bar.top}, letter);

  if (context_ && GetChildCount() > 0) {
    const int32_t count = context_->GetCycleCount();
    for (int32_t i = 0; i < count; ++i) {
      const plat::Rect block = CycleBlock(i);
      if (block.is_empty()) continue;
      const uint32_t colour = context_->GetCycleColour(i);
      // Three looks: hatched while the context has a partner, whatever the nominations; solid for
      // a cycle nominated for kinetics; otherwise two nested frames with the bar's colour showing
      // inside. kExcludedMask is the mask behind the kinetics item of the menu, so being included
      // under it means nominated.
      if (IsSynchronised()) {
        dc.fill_rect(block, plat::gfx::Brush::hatched(plat::gfx::Hatch::DiagonalCross, colour));
      } else if (context_->IsCycleIncluded(i, VEventContext::kExcludedMask)) {
        dc.fill_rect(block, plat::gfx::Brush::solid(colour));
      } else {
        const plat::gfx::Brush frame = plat::gfx::Brush::solid(colour);
        dc.frame_rect(block, frame);
        dc.frame_rect(block.inflated(-1, -1), frame);
      }
      const std::string name = context_->GetCycleName(i);
      const plat::Size extent = dc.text_extent(name);
      if (!name.empty() && extent.cx < block.width()) {
        dc.text_out({block.left + (block.width() - extent.cx) / 2,
                     block.top + (block.height() - extent.cy) / 2},
                    name);
      }
    }
  }
  // Lanes of two trials: each names its trial at its right end.
  const std::string trial = GetTrialToTell();
  const plat::Size trial_extent = dc.text_extent(trial);
  if (!trial.empty() && trial_extent.cx + 8 < bar.width()) {
    dc.text_out({bar.right - trial_extent.cx - 4, bar.top + (bar.height() - trial_extent.cy) / 2},
                trial);
  }
  // Text colour and font go back before the markers are drawn, so that these start from the
  // settings the caller chose. The markers come last and so lie over the blocks.
  dc.set_text_color(previous_text);
  dc.select_font(previous_font);
  if (button_ != plat::kNullHandle) plat::ui::send_message(button_, plat::ctl::bm::kSetStyle, 0, 1);
  const plat::Rect markers = VVisualCache::Draw(dc);
  return bar.united(markers);
}

// ---------------------------------------------------------------- mouse, menu and commands

uint32_t VVisualBar::OnMouse(int32_t action, uint32_t, int32_t x, int32_t y) {
  if (action == kMouseLeftDoubleClick) {
    if (!context_) return 0;
    const int32_t i = CycleAt(x, y);
    if (i >= 0) {
      // kHiddenMask stands behind the kinematics item of the menu and kExcludedMask behind the
      // kinetics item. A cycle included under the first but not the second has the first toggled;
      // in the three other cases the second is toggled.
      if (context_->IsCycleIncluded(i, VEventContext::kHiddenMask) &&
          !context_->IsCycleIncluded(i, VEventContext::kExcludedMask)) {
        context_->ToggleCycleMask(i, VEventContext::kHiddenMask, true);
      } else {
        context_->ToggleCycleMask(i, VEventContext::kExcludedMask, true);
      }
    } else {
      // The parent clears first: this bar's own DeselectAll resets the flag, so a selection made
      // earlier could be lost. A double click beside the cycles selects the bar; a single click
      // only clears.
      if (VVisual* parent = GetParentVisual()) parent->DeselectAll();
      SetSelected(1);
    }
    Invalidate(kStateContent);
    return 1;
  }
  if (action == kMouseLeftClick) {
    if (VVisual* parent = GetParentVisual()) parent->DeselectAll();
    Invalidate(kStateContent);
    return 1;
  }
  return 0;
}

void VVisualBar::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  using namespace plat::menu;
  VVisualCache::AddContextMenuItems(menu, x, y);
  clicked_cycle_ = -1;
  if (!context_ || !GetLastDrawn().contains(plat::Point{x, y})) return;
  // A value from 0 up lets the event commands pass the check in OnCommand. The items that use it
  // as a cycle index are appended only when a cycle was hit, and then the real index replaces it.
  clicked_cycle_ = 1;
  const int32_t i = CycleAt(x, y);
  if (i >= 0) {
    auto range = std::make_unique<Menu>();
    range->append(kString, kCommandCycleName, plat::res::load_string(kCommandCycleName));
    range->append(kString, kCommandCycleColour, plat::res::load_string(kCommandCycleColour));
    range->append(context_->IsCycleIncluded(i, VEventContext::kHiddenMask) ? kChecked : kString,
                  kCommandNominateKinematics, plat::res::load_string(kCommandNominateKinematics));
    range->append(context_->IsCycleIncluded(i, VEventContext::kExcludedMask) ? kChecked : kString,
                  kCommandNominateKinetics, plat::res::load_string(kCommandNominateKinetics));
    // A cycle no assigned force plate was stepped on in cannot be nominated for kinetics.
    if (!context_->CanNominateForKinetics(i))
      range->enable(kCommandNominateKinetics, kByCommand | kGrayed);
    menu.append_popup(kPopup, std::move(range),
                      context_->GetCycleName(i) + " (" + context_->GetName(false) + ")");
    clicked_cycle_ = i;
  }
  auto schemes = std::make_unique<Menu>();
  const auto& list = VPreferences::Instance().GetNormSchemes();
  const std::string current = context_->GetSchemeName();
  // The command number carries the position in the list, which OnCommand recovers by subtracting
  // kFirstSchemeCommand. Schemes beyond the reserved numbers are not offered, as OnCommand would
  // not take them for schemes.
  for (size_t n = 0; n < list.size() && n <= kLastSchemeCommand - kFirstSchemeCommand; ++n) {
    schemes->append(list[n]->name == current ? kChecked : kString,
                    kFirstSchemeCommand + static_cast<uint32_t>(n), list[n]->name);
  }
  menu.append_popup(kPopup, std::move(schemes), plat::res::load_string(kCommandNormScheme));

  VVisual* parent = GetParentVisual();
  // The selection may be a marker, which the cast turns into null. Synchronising is offered on an
  // unselected bar while another one is selected, and on a bar that already has a partner, where
  // the item is checked.
  auto* other = parent ? dynamic_cast<VVisualBar*>(parent->FindSelected()) : nullptr;
  if (other == this) other = nullptr;
  if (IsSynchronised() || (!GetSelected() && other)) {
    std::string text = plat::res::load_string(kCommandSynchronise);
    if (!IsSynchronised() && other && other->GetEventContext()) {
      text += " " + context_->GetName(false) + " to " + other->GetEventContext()->GetName(false);
    }
    menu.append(IsSynchronised() ? kChecked : kString, kCommandSynchronise, text);
  }
  VVisual* selected = parent ? parent->FindSelected() : nullptr;
  // The viewer edits no events: its bars and markers have no handler for these items, which
  // show greyed there.
  const uint32_t edits = VDataModelServices::Get().IsViewer() ? kString | kGrayed : kString;
  // With nothing selected, events can be added; with a visual of class BIT selected, it can be
  // removed; with a bar selected, neither is offered.
  if (!selected) {
    auto events = std::make_unique<Menu>();
    for (uint32_t id : {kCommandAddFootContact, kCommandAddFootOff, kCommandAddGeneralEvent})
      events->append(edits, id, plat::res::load_string(id));
    menu.append_popup(kPopup, std::move(events), plat::res::load_string(kCommandAddEvent));
  } else if (selected->GetClassCode() == "BIT") {
    menu.append(edits, kCommandRemoveEvent, plat::res::load_string(kCommandRemoveEvent));
  }
  if (GetSelected()) {
    menu.append(kString, kCommandRemoveContext, plat::res::load_string(kCommandRemoveContext));
  }
}

bool VVisualBar::AddEventAtCurrentTime(uint32_t kind) {
  if (!context_) return false;
  VDouble now;
  VVisual* root = GetRoot();
  if (root != this) root->GetProperty(kPropertyCurrentTime, now);
  if (!now.IsSet()) return false;
  return VDrawingServices::Get().AddEvent(*context_, now.AsDouble(), kind);
}

int32_t VVisualBar::OnCommand(uint32_t id, int32_t extra) {
  if (VVisualCache::OnCommand(id, extra)) return 1;
  if (id != 0 && id == ButtonCommand()) {
    if (button_ != plat::kNullHandle)
      plat::ui::send_message(button_, plat::ctl::bm::kSetStyle, 0, 1);
    if (!context_) return 1;
    if (context_->GetCycleCount() == 0) context_->BuildCycles(true, false, false);
    const int32_t count = context_->GetCycleCount();
    // The label button acts on all cycles at once. If any is nominated for kinematics, just the
    // nominated ones are toggled: of three cycles with only the second nominated, only the second.
    // If none is, kExcludedMask is toggled on all three.
    bool any_nominated = false;
    for (int32_t i = 0; i < count; ++i) {
      any_nominated = any_nominated || context_->IsCycleIncluded(i, VEventContext::kHiddenMask);
    }
    for (int32_t i = 0; i < count; ++i) {
      if (any_nominated) {
        if (context_->IsCycleIncluded(i, VEventContext::kHiddenMask))
          context_->ToggleCycleMask(i, VEventContext::kHiddenMask, false);
      } else {
        context_->ToggleCycleMask(i, VEventContext::kExcludedMask, false);
      }
    }
    // The temporal parameters follow the nominated cycles when the preferences ask for it.
    context_->CalcTemporalParameters(false, true);
    Invalidate(kStateContent);
    return 1;
  }
  if (id == kCommandRemoveContext) {
    // An unselected bar answers 0, not handled, so that the command does not empty the wrong lane.
    if (!GetSelected()) return 0;
    SetEventContext(nullptr);
    return 1;
  }
  if (id == kCommandSynchronise) {
    VVisual* root = GetRoot();
    if (root != this) root->SetProperty(kPropertySynchronise, VDouble());
    return 1;
  }
  if (id >= kFirstSchemeCommand && id <= kLastSchemeCommand) {
    if (!context_) return 0;
    context_->SelectNormSchemeByIndex(static_cast<int32_t>(id - kFirstSchemeCommand));
    return 1;
  }
  const bool edits_events =
      id == kCommandAddFootContact || id == kCommandAddFootOff || id == kCommandAddGeneralEvent;
  if (edits_events && VDataModelServices::Get().IsViewer()) return 0;
  const int32_t d = clicked_cycle_;
  // Negative when the last menu did not open over this bar's context, or none has opened yet; the
  // commands below are then not meant for this bar.
  if (d < 0 || !context_) return 0;
  switch (id) {
    case kCommandCycleName: {
      const std::string prompt = std::to_string(resources::ids::kEnterTextPromptControl);
      const std::string edit = std::to_string(resources::ids::kEnterTextEditControl);
      plat::prompt::FieldMap fields{{prompt, plat::res::load_string(kCommandCycleName)},
                                    {edit, context_->GetCycleName(d)}};
      if (plat::prompt::run_dialog(resources::ids::kDialogEnterText, &fields) ==
          plat::prompt::kDialogOk) {
        context_->SetCycleName(d, fields.get(edit).value_or(context_->GetCycleName(d)));
        Invalidate(kStateContent);
      }
      return 1;
    }
    case kCommandCycleColour: {
      plat::prompt::ColorRequest request;
      request.initial = context_->GetCycleColour(d);
      if (auto colour = plat::prompt::choose_color(request)) {
        context_->SetCycleColour(d, *colour);
        Invalidate(kStateContent);
      }
      return 1;
    }
    case kCommandNominateKinematics:
      context_->ToggleCycleMask(d, VEventContext::kHiddenMask, true);
      Invalidate(kStateContent);
      return 1;
    case kCommandNominateKinetics:
      context_->ToggleCycleMask(d, VEventContext::kExcludedMask, true);
      Invalidate(kStateContent);
      return 1;
    case kCommandAddFootContact:
      // The kind is 1 for foot contact, 2 for foot off and 0 for a general event. The command
      // counts as handled even when no current time is known and nothing was added.
      AddEventAtCurrentTime(1);
      return 1;
    case kCommandAddFootOff:
      AddEventAtCurrentTime(2);
      return 1;
    case kCommandAddGeneralEvent:
      AddEventAtCurrentTime(0);
      return 1;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- the record

void VVisualBar::Save(VObjectStreamer& stream) {
  // The order of these writes is the record's format, and Load has to read the same sequence. A
  // bar without a context writes an empty path, which Load turns back into none.
  stream.WriteByte(kBarRecordVersion);
  VVisualCache::Save(stream);
  stream.WriteLong(thickness_);
  stream.WriteString(context_ ? context_->GetPath(true, stream.GetPathStyle()) : std::string());
}

void VVisualBar::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kBarRecordVersion) stream.FailUnknownVersion(version);
  VVisualCache::Load(stream);
  stream.ReadLong(thickness_);
  // A damaged layout's thickness is kept to what a pane can show.
  thickness_ = std::clamp(thickness_, 0, kMaxExtent);
  std::string path;
  stream.ReadString(path);
  VDataBarElement* found =
      path.empty() ? nullptr : VDataModelServices::Get().FindApplicationData(path);
  // Comes last, as it removes the children present by now and builds the markers from the context.
  // A path leading to an element of another kind gives null, and the bar loads empty.
  SetEventContext(dynamic_cast<VEventContext*>(found));
}
