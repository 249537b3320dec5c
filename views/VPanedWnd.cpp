/*
 * Keeps a tree of splits and panes in one window and lets the mouse rearrange it. root_ owns the
 * tree, while panes_, the bar lists and the move and remove pointers only point into it and must
 * change along with it. A whole tree comes from a layout description or from a stored record and
 * is then fitted to the client area; single panes are inserted and removed afterwards. Mouse
 * messages are handled according to mode_: idle, dragging bars, picking a pane or dragging the
 * prompt. Around a press and its release the written record is compared, so that a changed layout
 * marks the report modified.
 */
#include "views/VPanedWnd.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/IStreamDocument.h"
#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/View.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/PaneStrings.h"
#include "views/IReportDocument.h"
#include "views/VSplitPane.h"
#include "views/VSplitPaneView.h"

namespace {

namespace ids = resources::ids;

constexpr std::string_view kNameCharacters = "*ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
// Splits nested deeper than this are no layout anyone can see; the parse stops there rather
// than running out of stack.
constexpr int32_t kMaxNodeDepth = 64;

// The decimal number at the front of the text, as the C library reads it (0 for none).
int32_t LeadingNumber(std::string_view text) {
  return static_cast<int32_t>(std::atol(std::string(text).c_str()));
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

// A node as the layout description writes it: "*" for a pane, else the split's code, its child
// count unless it is 2, and its children only when one of them is a split.
std::string DescribeNode(const VSplitPaneBase& node) {
  const auto* split = dynamic_cast<const VSplitPane*>(&node);
  if (!split) return "*";
  std::string out = split->GetTypeCode();
  const size_t count = split->GetChildCount();
  if (count != 2) out += "(" + std::to_string(count) + ")";
  bool nested = false;
  for (size_t i = 0; i < count; ++i)
    nested |= dynamic_cast<const VSplitPane*>(split->GetChild(i)) != nullptr;
  // Plain panes need no braces, since the parser makes that many by itself. Three panes in one HO
  // come out as HO(3); a HO holding a VE of two panes and a single pane comes out as HO{VE,*}.
  if (!nested) return out;
  out += "{";
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ",";
    out += DescribeNode(*split->GetChild(i));
  }
  return out + "}";
}

}  // namespace

VPanedWnd::VPanedWnd() = default;

VPanedWnd::~VPanedWnd() {
  if (mode_ != kIdle && has_window()) plat::ui::release_capture();
  ClearPanes();
  prompt_.Close();
  destroy();
}

bool VPanedWnd::Create(plat::Handle parent, uint32_t style, uintptr_t id) {
  prompt_.Create();
  if (!plat::ui::find_class(kWindowClassName, nullptr)) {
    plat::ui::WindowClass window_class;
    window_class.name = kWindowClassName;
    plat::ui::register_class(window_class);
  }
  plat::ui::WindowSpec window_spec;
  window_spec.class_name = kWindowClassName;
  window_spec.style = style & ~plat::ui::ws::kBorder;
  window_spec.parent = parent;
  window_spec.id = id;
  if (!create_window(std::move(window_spec))) return false;
  // The panes draw their own bevels: the frame's sunken edge goes.
  if (parent && plat::ui::modify_ex_style(parent, plat::ui::ws::kExClientEdge, 0)) {
    // A changed edge style shows only once the frame is worked out again, which kFrameChanged asks
    // for; the other flags keep position, size and stacking order.
    plat::ui::set_window_pos(parent, plat::ui::kInsertTop, {},
                             plat::ui::swp::kNoMove | plat::ui::swp::kNoSize |
                                 plat::ui::swp::kNoZOrder | plat::ui::swp::kFrameChanged);
  }
  return has_window();
}

// ---------------------------------------------------------------- layout description

void VPanedWnd::AddDefaultPane(VSplitPane& node) {
  auto pane = std::make_unique<VSplitPaneView>();
  panes_.push_back(pane.get());
  node.AddChild(std::move(pane));
}

// Reads one node from the front of text and leaves text behind it; null when no split can be read.
// For 3:HO{VE,*}, HO expects two children. VE has no braces, so it gets two empty panes, and * is
// no split, so the caller puts one empty pane there. That makes the three panes SetLayout expects.
// Panes are added to panes_ as they are made, so the limit can be checked on the way.
VSplitPaneBase::Owned VPanedWnd::ParseNode(std::string_view& text, int32_t depth) {
  if (depth > kMaxNodeDepth) {
    // Null alone would not stop the parse, because the caller puts an empty pane in place of a
    // child it cannot read. The flag outlives that, and SetLayout then refuses the whole
    // description.
    parse_overflow_ = true;
    return nullptr;
  }
  const size_t name_end = std::min(text.find_first_not_of(kNameCharacters), text.size());
  const std::string_view name = Trimmed(text.substr(0, name_end));
  VSplitPaneBase::Owned node;
  // Only the two split codes are created, which the cast to VSplitPane below relies on; * ends in
  // null.
  if (name == "HO" || name == "VE") node = VSplitPaneBase::Create(name);
  if (!node) return nullptr;
  auto& split = static_cast<VSplitPane&>(*node);
  text.remove_prefix(name_end);

  int32_t children = 2;
  // Text between the name and the next delimiter is skipped. A comma or closing brace found here
  // belongs to the parent's list and is left for it.
  const size_t cut = text.find_first_of("(){},");
  if (cut != std::string_view::npos) {
    if (text[cut] == ')') return nullptr;
    if (text[cut] == '(') {
      const size_t close = text.find(')', cut);
      if (close == std::string_view::npos) return nullptr;
      children = LeadingNumber(text.substr(cut + 1, close - cut - 1));
      if (children <= 0) return nullptr;
      text.remove_prefix(close + 1);
      SkipBlanks(text);
    } else {
      text.remove_prefix(cut);
    }
  } else {
    text = {};
  }

  // More panes than the description counts can never be accepted: stop before making them.
  if (static_cast<size_t>(children) > parse_limit_ - std::min(parse_limit_, panes_.size())) {
    // The min above keeps the unsigned subtraction from wrapping. With a limit of 3 and 2 panes
    // made, 1 is left, so a split of 2 is refused.
    parse_overflow_ = true;
    return nullptr;
  }
  if (text.empty() || text.front() != '{') {
    for (int32_t i = 0; i < children; ++i) AddDefaultPane(split);
    return node;
  }
  text.remove_prefix(1);
  for (int32_t i = 0; i < children; ++i) {
    SkipBlanks(text);
    const size_t panes_before = panes_.size();
    // The child reads from a copy, so a failed attempt uses up nothing and the search for the
    // separator starts at the child's own text.
    std::string_view rest = text;
    VSplitPaneBase::Owned child = ParseNode(rest, depth + 1);
    if (child) {
      text = rest;
      split.AddChild(std::move(child));
    } else {
      // Whatever is not a node is one empty pane; panes the failed child made go with it.
      panes_.resize(panes_before);
      AddDefaultPane(split);
    }
    // Children are parted by commas and the last is followed by a closing brace. HO{VE} fails
    // here: after the first of two children a comma is due, but the brace comes first.
    const size_t separator = text.find_first_of(",}");
    const char expected = i + 1 < children ? ',' : '}';
    if (separator == std::string_view::npos || text[separator] != expected) return nullptr;
    text.remove_prefix(separator + 1);
    SkipBlanks(text);
  }
  return node;
}

// The number before the colon is the pane count, and the parse must make exactly that many. A
// count below 1, or a larger count than 1 without a colon, is refused with the present panes kept.
// Once parsing starts they are gone, and a failed parse leaves the window without panes.
bool VPanedWnd::SetLayout(std::string_view description) {
  const size_t colon = description.find(':');
  const int32_t count = LeadingNumber(description.substr(0, colon));
  if (count <= 0) return false;
  // One pane has no split to describe, so what follows the number is not read: "1" and "1:" give
  // the same window.
  if (count == 1) {
    ClearPanes();
    auto pane = std::make_unique<VSplitPaneView>();
    panes_.push_back(pane.get());
    root_ = std::move(pane);
  } else {
    if (colon == std::string_view::npos) return false;
    ClearPanes();
    std::string_view text = description.substr(colon + 1);
    parse_limit_ = static_cast<size_t>(count);
    parse_overflow_ = false;
    root_ = ParseNode(text, 0);
    if (!root_ || parse_overflow_ || panes_.size() != static_cast<size_t>(count)) {
      ClearPanes();
      return false;
    }
  }
  root_->SetRootSlot(&root_);
  FitRootToClient();
  return true;
}

std::string VPanedWnd::GetLayoutDescription() const {
  if (!root_) return {};
  std::vector<VSplitPaneBase*> panes;
  root_->CollectPanes(panes);
  // A lone pane has no split code; the count and colon are enough for SetLayout to make it again.
  if (!dynamic_cast<const VSplitPane*>(root_.get())) return "1:";
  return std::to_string(panes.size()) + ":" + DescribeNode(*root_);
}

// ---------------------------------------------------------------- panes and views

bool VPanedWnd::SetViewInPane(plat::fw::View* view, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= panes_.size()) return false;
  panes_[static_cast<size_t>(index)]->AddView(view);
  return true;
}

bool VPanedWnd::ContainsView(const plat::fw::View* view) const {
  return std::any_of(panes_.begin(), panes_.end(),
                     [view](const VSplitPaneBase* pane) { return pane->HasView(view); });
}

bool VPanedWnd::AddPaneWithView(VSplitPaneBase::Owned pane) {
  VSplitPaneBase* target = root_ ? root_->GetLargestPane() : nullptr;
  if (!target) return false;
  // The longer side of the target is divided: 300 wide by 200 high puts the new pane on the right,
  // 200 by 200 puts it at the bottom.
  const int32_t side =
      target->GetHeight() < target->GetWidth() ? VSplitPaneBase::kRight : VSplitPaneBase::kBottom;
  return InsertPane(pane, target, side);
}

bool VPanedWnd::InsertPane(VSplitPaneBase::Owned& pane, VSplitPaneBase* target, int32_t side) {
  VSplitPaneBase* inserted = pane.get();
  const plat::Rect changed = target && pane ? target->InsertAt(pane, side) : plat::Rect{};
  // An empty rectangle means the tree refused the pane. The caller's pointer still owns it then,
  // which OnLButtonUp and RestorePendingPane rely on.
  if (changed.is_empty()) {
    FailInPrompt(ids::kPaneCannotInsert);
    return false;
  }
  panes_.push_back(inserted);
  inserted->TakeFairShare();
  Repaint(changed);
  return true;
}

bool VPanedWnd::RemovePane(VSplitPaneBase* pane, bool destroy, VSplitPaneBase::Owned* detached) {
  const plat::Rect changed = root_ ? root_->RemovePane(pane, destroy, detached) : plat::Rect{};
  if (changed.is_empty()) {
    FailInPrompt(ids::kPaneCannotRemove);
    return false;
  }
  Repaint(changed);
  // The pane may already be destroyed, so it is only compared by address. The repaint before this
  // draws through root_ and does not look at panes_.
  std::erase(panes_, pane);
  return true;
}

bool VPanedWnd::RemoveViewPane(plat::Handle view_window, bool destroy) {
  if (!root_ || !plat::ui::is_window(view_window)) return false;
  VSplitPaneBase* pane = root_->FindPaneByViewWindow(view_window);
  return pane && RemovePane(pane, destroy);
}

// Everything emptied after root_ points into the tree without owning it, so none of it may stay
// behind. pending_pane_ is outside the tree and is kept.
void VPanedWnd::ClearPanes() {
  root_.reset();
  panes_.clear();
  vertical_bars_.clear();
  horizontal_bars_.clear();
  pane_to_remove_ = move_source_ = move_target_ = nullptr;
}

void VPanedWnd::RestorePendingPane() {
  if (!pending_pane_) return;
  VSplitPaneBase* target = root_ ? root_->GetLargestPane() : nullptr;
  if (target) {
    const int32_t side =
        target->GetHeight() < target->GetWidth() ? VSplitPaneBase::kRight : VSplitPaneBase::kBottom;
    // Success empties pending_pane_; after a refusal it still owns the pane for the fallback
    // below.
    if (InsertPane(pending_pane_, target, side)) return;
  }
  // No room anywhere: the views become tabs of the largest pane.
  std::vector<plat::fw::View*> views;
  pending_pane_->CollectViews(views);
  pending_pane_.reset();
  for (plat::fw::View* view : views) {
    if (target) target->AddView(view);
  }
}

// ---------------------------------------------------------------- records

void VPanedWnd::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  if (!root_) {
    // A window without panes stores one empty pane, which reads back as a window of one pane.
    VSplitPaneView empty;
    stream.WriteString(empty.GetTypeCode());
    empty.Write(stream);
    return;
  }
  stream.WriteString(root_->GetTypeCode());
  root_->Write(stream);
}

void VPanedWnd::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kRecordVersion) stream.FailUnknownVersion(version);
  std::string type_code;
  stream.ReadString(type_code);
  VSplitPaneBase::Owned root = VSplitPaneBase::Create(type_code);
  if (!root) stream.Fail(resources::ids::kStreamUnknownFormat);
  root->Read(stream);
  // Streams that only count or scan the record keep nothing of it.
  if (!stream.IsDocumentStream()) return;

  // The old tree goes only once the new one is read: a damaged record leaves the panes as
  // they were.
  ClearPanes();
  root_ = std::move(root);
  root_->SetRootSlot(&root_);
  FitRootToClient();
  root_->CollectPanes(panes_);
  std::vector<plat::fw::View*> kept;
  root_->CollectViews(kept);

  // The report's views that no pane shows any more go.
  if (IStreamDocument* document = stream.GetDocument()) {
    plat::fw::FrameWnd* frame = nullptr;
    if (has_window()) {
      frame = dynamic_cast<plat::fw::FrameWnd*>(Wnd::from_handle(plat::ui::parent_of(handle())));
    }
    for (IStreamView* candidate : document->GetViews()) {
      auto* view = dynamic_cast<plat::fw::View*>(candidate);
      if (!view || root_->HasView(view)) continue;
      // The frame must not keep a view about to be destroyed as its active one, so the first view
      // still shown takes its place.
      if (frame && frame->active_view() == view && !kept.empty()) {
        frame->set_active_view(kept.front(), true);
      }
      document->DestroyView(candidate);
    }
  }
  if (has_window()) plat::ui::invalidate_rect(handle(), nullptr, false);
}

// ---------------------------------------------------------------- window

void VPanedWnd::FitRootToClient() {
  if (!root_ || !has_window()) return;
  const plat::Rect client = client_rect();
  const auto [min_width, min_height] = root_->GetMinSize();
  root_->SetPosition(0, 0);
  // The tree is not laid out below its minimum: with a client width of 80 and a minimum of 100 it
  // is 100 wide, and the window cuts off the rest.
  root_->SetSize(std::max(client.width(), min_width), std::max(client.height(), min_height));
  root_->Layout();
}

void VPanedWnd::Repaint(const plat::Rect& rect) {
  if (!has_window() || rect.is_empty()) return;
  plat::ui::invalidate_rect(handle(), &rect, false);
  plat::ui::update_window(handle());
}

void VPanedWnd::ShowCursor(uint32_t id) {
  // OnLButtonDown chooses the kind of drag by the cursor last shown, so the id must be kept up to
  // date here.
  cursor_id_ = id;
  plat::ui::CursorHandle cursor = id == kCursorArrow ? 0 : plat::ui::load_cursor(id);
  if (!cursor) cursor = plat::ui::load_system_cursor(plat::ui::idc::kArrow);
  plat::ui::set_cursor(cursor);
}

void VPanedWnd::FailInPrompt(uint32_t string_id) {
  prompt_.SetBitmap(VDlgInfoPane::kBitmapFailure);
  prompt_.SetMessage(string_id);
}

// Does not touch pending_pane_: cancelling a move must go on to RestorePendingPane, as OnLButtonUp
// does.
void VPanedWnd::EndPick() {
  mode_ = kIdle;
  prompt_.Show(false);
  if (has_window()) plat::ui::release_capture();
}

void VPanedWnd::StartMovePane() {
  prompt_.SetCaption(ids::kPaneMovingCaption);
  prompt_.SetMessage(ids::kPanePickMove);
  prompt_.SetBitmap(VDlgInfoPane::kBitmapPickMove);
  prompt_.Show(true);
  mode_ = kMovePane;
  move_source_ = move_target_ = nullptr;
  if (has_window()) plat::ui::set_capture(handle());
}

void VPanedWnd::StartRemovePane() {
  prompt_.SetCaption(ids::kPaneDeletingCaption);
  prompt_.SetMessage(ids::kPanePickDelete);
  prompt_.SetBitmap(VDlgInfoPane::kBitmapPickRemove);
  prompt_.Show(true);
  mode_ = kRemovePane;
  ShowCursor(kCursorPick);
  if (has_window()) plat::ui::set_capture(handle());
}

void VPanedWnd::OnSize() {
  FitRootToClient();
  // Every pane moves with a new size, and a pane puts its view where it now stands when it is
  // drawn: the whole window is drawn again, not only what the change exposed (a smaller window
  // exposes nothing).
  if (has_window()) plat::ui::invalidate_rect(handle(), nullptr, false);
}

void VPanedWnd::OnPaint() {
  plat::ui::PaintStruct ps = plat::ui::begin_paint(handle());
  if (root_ && ps.dc) root_->Draw(*ps.dc, client_rect());
  plat::ui::end_paint(handle(), ps);
}

void VPanedWnd::OnMouseMove(plat::Point point) {
  switch (mode_) {
    case kIdle: {
      // Without a list to fill, only the count of bars at the point is used; OnLButtonDown repeats
      // the test to collect the panes.
      const int32_t vertical = root_ ? root_->HitVerticalBars(point, nullptr) : 0;
      const int32_t horizontal = root_ ? root_->HitHorizontalBars(point, nullptr) : 0;
      uint32_t cursor = kCursorArrow;
      if (horizontal > 0) cursor = kCursorUpDown;
      if (vertical > 0) cursor = kCursorLeftRight;
      if (vertical > 0 && horizontal > 0) cursor = kCursorCrossing;
      ShowCursor(cursor);
      break;
    }
    case kDragHorizontalBars:
    case kDragVerticalBars:
    case kDragCrossing: {
      // A crossing drag passes this test and the next, so edges move on both axes. An axis whose
      // coordinate did not change is skipped, and invalid_ gathers the touched areas until the
      // button is released.
      if (mode_ != kDragVerticalBars && point.y != last_point_.y) {
        for (VSplitPaneBase* pane : horizontal_bars_) {
          invalid_ = invalid_.united(pane->MoveEdgeTo(VSplitPaneBase::kUnchanged, point.y));
        }
      }
      if (mode_ != kDragHorizontalBars && point.x != last_point_.x) {
        for (VSplitPaneBase* pane : vertical_bars_) {
          invalid_ = invalid_.united(pane->MoveEdgeTo(point.x, VSplitPaneBase::kUnchanged));
        }
      }
      // Outlines only: the windows are repainted when the button is released.
      if (auto dc = plat::ui::client_dc(handle())) {
        for (VSplitPaneBase* pane : panes_) pane->DrawTracker(*dc);
      }
      break;
    }
    case kMovePane:
    case kRemovePane:
      ShowCursor(kCursorPick);
      break;
    case kDragPrompt: {
      // The prompt follows the pointer's steps in screen coordinates: from an anchor of 500,300 to
      // 510,295 it moves 10 right and 5 up. While its cancel button is pressed it stays still, but
      // the anchor goes on following.
      const plat::Point screen = plat::ui::client_to_screen(handle(), point);
      if (!prompt_.IsCancelPressed()) {
        prompt_.MoveBy(screen.x - prompt_anchor_.x, screen.y - prompt_anchor_.y);
      }
      prompt_anchor_ = screen;
      break;
    }
    default:
      break;
  }
  last_point_ = point;
}

void VPanedWnd::OnLButtonDown(plat::Point point) {
  down_point_ = point;
  last_point_ = point;
  // Relies on the order of the cursor ids: kCursorUpDown has to lie between kCursorLeftRight and
  // kCursorCrossing.
  if (mode_ == kIdle && cursor_id_ >= kCursorLeftRight && cursor_id_ <= kCursorCrossing) {
    invalid_ = {};
    vertical_bars_.clear();
    horizontal_bars_.clear();
    if (root_) {
      root_->HitVerticalBars(point, &vertical_bars_);
      root_->HitHorizontalBars(point, &horizontal_bars_);
    }
    mode_ = cursor_id_ == kCursorLeftRight ? kDragVerticalBars
            : cursor_id_ == kCursorUpDown  ? kDragHorizontalBars
                                           : kDragCrossing;
    plat::ui::set_capture(handle());
    return;
  }
  if (mode_ == kMovePane || mode_ == kRemovePane) {
    const plat::Point screen = plat::ui::client_to_screen(handle(), point);
    // During a pick only a press on the prompt matters here; panes are picked when the button
    // comes up. The capture brings the press to this window, so the prompt is found by screen
    // position.
    if (!prompt_.GetScreenRect().contains(screen)) return;
    prompt_.SetCancelPressed(prompt_.GetCancelScreenRect().contains(screen));
    previous_mode_ = mode_;
    mode_ = kDragPrompt;
    prompt_anchor_ = screen;
  }
}

void VPanedWnd::OnLButtonUp(plat::Point point) {
  switch (mode_) {
    case kDragHorizontalBars:
    case kDragVerticalBars:
    case kDragCrossing:
      Repaint(invalid_);
      mode_ = kIdle;
      plat::ui::release_capture();
      return;
    case kDragPrompt: {
      const plat::Point screen = plat::ui::client_to_screen(handle(), point);
      // Cancelling takes both the press and the release on the button; sliding off before letting
      // go returns to the pick. A pane already taken out of the tree is put back.
      if (prompt_.IsCancelPressed() && prompt_.GetCancelScreenRect().contains(screen)) {
        EndPick();
        RestorePendingPane();
        return;
      }
      prompt_.SetCancelPressed(false);
      mode_ = previous_mode_;
      return;
    }
    case kIdle: {
      const int32_t dx = point.x - down_point_.x;
      const int32_t dy = point.y - down_point_.y;
      // A release more than 2 pixels away from the press is no click: an offset of 2,0 gives 4 and
      // still selects a tab, 2,1 gives 5 and does not.
      if (dx * dx + dy * dy > 4 || !root_) return;
      Repaint(root_->SelectTabAt(point));
      return;
    }
    case kMovePane: {
      VSplitPaneBase* pane = root_ ? root_->PaneAtPoint(point) : nullptr;
      if (!move_source_ && !pending_pane_) {
        if (!pane) return;
        move_source_ = pane;
        prompt_.SetMessage(ids::kPanePickTarget);
        prompt_.SetBitmap(VDlgInfoPane::kBitmapPickTarget);
        return;
      }
      move_target_ = pane;
      if (pending_pane_) {
        // A second try after a failed insertion: the pane is already out of the tree.
        if (!pane) return;
        if (InsertPane(pending_pane_, pane, pane->GetDropSide(point))) EndPick();
        return;
      }
      prompt_.Show(false);
      if (pane && pane != move_source_) {
        // Worked out before the source is removed, because the removal can resize the target and
        // so change the side the point falls on.
        const int32_t side = pane->GetDropSide(point);
        VSplitPaneBase::Owned detached;
        if (RemovePane(move_source_, false, &detached) && !InsertPane(detached, pane, side)) {
          // The pane stays with the window until another target takes it or the move is
          // cancelled; the prompt tells why.
          pending_pane_ = std::move(detached);
          move_source_ = nullptr;
          prompt_.Show(true);
          return;
        }
      }
      move_source_ = nullptr;
      mode_ = kIdle;
      plat::ui::release_capture();
      return;
    }
    case kRemovePane: {
      VSplitPaneBase* pane = root_ ? root_->PaneAtPoint(point) : nullptr;
      if (!pane) return;
      // ClearPanes nulls this member if the whole tree goes while the message is handled.
      // Afterwards it is only compared with the entries of panes_, not followed.
      pane_to_remove_ = pane;
      plat::fw::View* view = pane->GetView();
      const plat::Handle window = view ? view->handle() : plat::kNullHandle;
      // The pick ends before the parent is told, so the mode is idle and the capture free while
      // the message is handled. send_message returns only after that, so panes_ then shows the
      // outcome.
      EndPick();
      plat::ui::send_message(plat::ui::parent_of(handle()), kRemoveViewPaneMessage, window, 0);
      // A pane that stayed (the report's only one) was refused; the prompt that would say so is
      // hidden with the pick ended, so the person is told in a box.
      if (std::find(panes_.begin(), panes_.end(), pane_to_remove_) != panes_.end()) {
        plat::prompt::message_box(ids::kPaneCannotRemove, plat::prompt::kOk,
                                  plat::prompt::kIconWarning);
      }
      pane_to_remove_ = nullptr;
      return;
    }
    default:
      return;
  }
}

IReportDocument* VPanedWnd::GetReport() const {
  auto* frame =
      dynamic_cast<plat::fw::FrameWnd*>(plat::fw::Wnd::from_handle(plat::ui::parent_of(handle())));
  return frame != nullptr ? dynamic_cast<IReportDocument*>(frame->active_document()) : nullptr;
}

std::string VPanedWnd::LayoutImage() {
  std::ostringstream out;
  try {
    VObjectStreamerIOStream writer(out, nullptr, nullptr, 0, std::string());
    Write(writer);
    writer.Flush();
  } catch (const VStreamError&) {
    // A record that cannot be written now is compared as far as it went.
  }
  return out.str();
}

void VPanedWnd::OnRButtonDown() {
  // kMovePane is not in this test, so a right click ends a removal pick but leaves a move running.
  if (mode_ != kRemovePane && mode_ != kUnusedPick) return;
  ShowCursor(kCursorArrow);
  EndPick();
}

plat::ui::LResult VPanedWnd::window_proc(uint32_t message, plat::ui::WParam wparam,
                                         plat::ui::LParam lparam) {
  namespace msg = plat::ui::msg;
  switch (message) {
    case msg::kSize: {
      const plat::ui::LResult result = default_proc(message, wparam, lparam);
      OnSize();
      return result;
    }
    case msg::kPaint:
      OnPaint();
      return 0;
    case msg::kEraseBkgnd:
      // Reports the background as done, so nothing is cleared before OnPaint draws and the panes
      // do not flicker.
      return 1;
    case msg::kKeyDown:
    case msg::kHScroll:
    case msg::kVScroll:
      return 0;
    case msg::kMouseMove:
      OnMouseMove(plat::ui::point_of(lparam));
      return 0;
    case msg::kLButtonDown: {
      // The image is taken before the press can change anything, and only while the report counts
      // as unmodified; one already modified needs no comparison.
      press_image_.reset();
      if (IReportDocument* report = GetReport(); report != nullptr && report->GetModified() == 0)
        press_image_ = std::make_unique<std::string>(LayoutImage());
      OnLButtonDown(plat::ui::point_of(lparam));
      return 0;
    }
    case msg::kLButtonUp: {
      OnLButtonUp(plat::ui::point_of(lparam));
      // Moved out so that one press serves one release. The report is looked up again after
      // OnLButtonUp, because handling the release may have changed what the frame holds.
      const std::unique_ptr<std::string> before = std::move(press_image_);
      IReportDocument* report = GetReport();
      if (before != nullptr && report != nullptr && LayoutImage() != *before)
        report->SetModified(1);
      return 0;
    }
    case msg::kRButtonDown:
      OnRButtonDown();
      return 0;
    default:
      return Wnd::window_proc(message, wparam, lparam);
  }
}
