/*
 * Keeps the list of panes and turns it into right edges and texts for a status bar control. Pane
 * changes, command updates that alter something and size messages all end in sync_parts(), which
 * recomputes the whole row from the list and the current client width. Panes may be set before
 * create(): sync_parts() does nothing without a window, and create() calls it once the window
 * exists.
 */
#include "platform/fw/StatusBar.h"

#include <algorithm>

#include "platform/ctl/StatusBar.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"

namespace plat::fw {
namespace {

constexpr int32_t kHeight = 20;
constexpr int32_t kGap = 2;        // between two panes and after the last, as the control keeps
constexpr int32_t kCharWidth = 7;  // an indicator is sized to its text in the bar's font

}  // namespace

FW_DEFINE_CLASS(StatusBar, ControlBar);

StatusBar::StatusBar() = default;
StatusBar::~StatusBar() = default;

bool StatusBar::create(FrameWnd& frame, uint32_t style, uint32_t id) {
  // The control's class has to be registered before create_bar() asks for a window of it by name.
  ctl::register_controls();
  // The frame lays the bar out; the control must not place itself along its parent.
  if (!create_bar(frame, style, id, "msctls_statusbar32",
                  ctl::ccs::kNoParentAlign | ctl::ccs::kNoResize)) {
    return false;
  }
  sync_parts();
  return true;
}

bool StatusBar::set_indicators(std::span<const uint32_t> ids) {
  panes_.clear();
  for (uint32_t id : ids) {
    Pane p;
    p.id = id;
    if (id == 0) {
      p.style = sbps::kNoBorders | sbps::kStretch;
    } else {
      p.text = res::load_string(id);
      // The width comes from the byte length of the text: "CAP" gives 3 * 7 + 2 * 2 = 25.
      p.width = std::max<int32_t>(static_cast<int32_t>(p.text.size()) * kCharWidth + 2 * kGap, 2);
    }
    panes_.push_back(std::move(p));
  }
  // The sync is called outright because a layout that leaves the bar's size as it was need not
  // bring a kSize to pass the new panes on.
  if (frame() != nullptr) frame()->recalc_layout();
  sync_parts();
  return true;
}

// With duplicate ids the first pane wins; id 0 finds the first pane that has it. No match gives
// -1.
int32_t StatusBar::command_to_index(uint32_t id) const {
  for (size_t i = 0; i < panes_.size(); ++i) {
    if (panes_[i].id == id) return static_cast<int32_t>(i);
  }
  return -1;
}

// The pane's text stays as it was. A negative width becomes 0, and a kStretch style makes
// sync_parts() ignore the width.
void StatusBar::set_pane_info(int32_t index, uint32_t id, uint32_t style, int32_t width) {
  if (index < 0 || index >= count()) return;
  Pane& p = panes_[static_cast<size_t>(index)];
  p.id = id;
  p.style = style;
  p.width = std::max(width, 0);
  sync_parts();
}

bool StatusBar::set_pane_text(int32_t index, std::string_view text) {
  if (index < 0 || index >= count()) return false;
  Pane& p = panes_[static_cast<size_t>(index)];
  // An equal text counts as success without another sync. A new text leaves the width alone, so a
  // longer one does not widen its pane.
  if (p.text == text) return true;
  p.text = std::string(text);
  sync_parts();
  return true;
}

std::string StatusBar::pane_text(int32_t index) const {
  if (index < 0 || index >= count()) return {};
  return panes_[static_cast<size_t>(index)].text;
}

Rect StatusBar::item_rect(int32_t index) const {
  if (index < 0 || index >= count() || !has_window()) return {};
  auto* bar = dynamic_cast<ctl::StatusBar*>(ctl::Control::from_handle(handle()));
  return bar != nullptr ? bar->part_rect(index) : Rect{};
}

Size StatusBar::calc_fixed_layout(bool /*horizontal*/) const { return {0, kHeight}; }

// Panes whose id has no handler keep their style and text, whatever the second argument says.
// Changes are gathered over the loop so that the control is synced at most once per pass.
void StatusBar::update_command_states(CommandTarget& target, bool /*disable_if_no_handler*/) {
  bool changed = false;
  for (Pane& p : panes_) {
    if (p.id == 0) continue;
    bool handled = false;
    CommandState state = target.query_state(p.id, &handled);
    if (!handled) continue;
    uint32_t style = p.style;
    // Only a handler that set the enabled state moves the kDisabled bit. The text stays in the
    // pane while disabled, so enabling it shows the text again.
    if (state.enable_changed())
      style = state.enabled() ? (style & ~sbps::kDisabled) : (style | sbps::kDisabled);
    if (state.text() && *state.text() != p.text) {
      p.text = *state.text();
      changed = true;
    }
    if (style != p.style) {
      p.style = style;
      changed = true;
    }
  }
  if (changed) sync_parts();
}

void StatusBar::sync_parts() {
  if (!has_window() || panes_.empty()) return;
  // The stretching panes share what the others leave; the last pane ends a gap short of the
  // bar's right edge.
  int32_t width = client_rect().width();
  int32_t fixed = 0;
  int32_t stretching = 0;
  for (const Pane& p : panes_) {
    if ((p.style & sbps::kStretch) != 0)
      ++stretching;
    else
      fixed += p.width;
  }
  // For a width of 400, a stretching pane and indicators of 25, 25 and 32, spare is 400 - 82 - 4 *
  // 2 = 310. The edges are then 310, 337, 364 and 398, two short of the right side.
  int32_t spare = std::max(width - fixed - kGap * count(), 0);
  std::vector<int32_t> edges;
  int32_t x = 0;
  int32_t stretched = 0;
  for (const Pane& p : panes_) {
    int32_t w = p.width;
    if ((p.style & sbps::kStretch) != 0) {
      ++stretched;
      // The last stretching pane takes the division's remainder: 101 over three panes gives 33, 33
      // and 35. The division is reached only with at least one such pane, so never by zero.
      w = stretched == stretching ? spare - (spare / stretching) * (stretching - 1)
                                  : spare / stretching;
    }
    edges.push_back(x + w);
    x += w + kGap;
  }
  send(ctl::sbmsg::kSetParts, edges.size(), reinterpret_cast<ui::LParam>(edges.data()));
  for (int32_t i = 0; i < count(); ++i) {
    const Pane& p = panes_[static_cast<size_t>(i)];
    // These two style bits lie above the low byte, so they can be joined with a pane index below
    // 256 without disturbing it.
    uint32_t kind = p.style & (sbps::kNoBorders | sbps::kPopOut);
    const char* text = (p.style & sbps::kDisabled) != 0 ? "" : p.text.c_str();
    send(ctl::sbmsg::kSetText, static_cast<ui::WParam>(i) | kind,
         reinterpret_cast<ui::LParam>(text));
  }
}

ui::LResult StatusBar::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  // The base class handles the size message first; the parts are then cut from the client width as
  // it stands afterwards.
  ui::LResult r = ControlBar::window_proc(message, wparam, lparam);
  if (message == ui::msg::kSize) sync_parts();
  return r;
}

}  // namespace plat::fw
