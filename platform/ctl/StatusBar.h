#pragma once
// The status bar control ("msctls_statusbar32"): a strip along the bottom of its parent, split
// into parts whose right edges the program sets (-1: to the end), each with a text (a tab before
// it centres it, two right-align it) drawn sunken, without borders or raised, or drawn by the
// owner (kDrawItem, the part as the item). Simple mode shows one text across the whole bar.
// Unless told otherwise (ccs::kNoParentAlign) the bar keeps itself along the bottom of its
// parent's client area, the whole width, whenever it is sized. Clicks tell the parent
// nm::kClick, kDblClk and kRClick with the part.
//
// A part may show an icon before its text. With sbars::kToolTips the bar keeps a tooltip with a
// tool over each part that has a tip text; the tooltip's notifications go on to the parent.
//
// The frame's status bar object (fw::StatusBar) keeps its own panes; this is the control that
// dialogs and windows place themselves.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ctl/BarToolTip.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/Icon.h"

namespace plat::ctl {

namespace sbmsg {
constexpr uint32_t kSetText = 0x0401;        // wparam: part | sbt:: kind, lparam: text
constexpr uint32_t kGetText = 0x0402;        // wparam: part, lparam: buffer; (length, kind)
constexpr uint32_t kGetTextLength = 0x0403;  // wparam: part; (length, kind)
constexpr uint32_t kSetParts = 0x0404;       // wparam: count, lparam: const int32_t* right edges
constexpr uint32_t kGetParts = 0x0406;       // wparam: room, lparam: int32_t*; the count
constexpr uint32_t kGetBorders = 0x0407;     // lparam: int32_t[3]
constexpr uint32_t kSetMinHeight = 0x0408;
constexpr uint32_t kSimple = 0x0409;   // wparam: simple mode on
constexpr uint32_t kGetRect = 0x040A;  // wparam: part, lparam: Rect*
constexpr uint32_t kIsSimple = 0x040E;
constexpr uint32_t kSetIcon = 0x040F;     // wparam: part, lparam: const gfx::Icon* (null: none)
constexpr uint32_t kSetTipText = 0x0410;  // wparam: part, lparam: text
constexpr uint32_t kGetTipText = 0x0412;  // wparam: part | room << 16, lparam: buffer
constexpr uint32_t kGetIcon = 0x0414;     // wparam: part; const gfx::Icon*, null when none
}  // namespace sbmsg
// Kinds of a part's text (high byte of kSetText's first parameter).
namespace sbt {
constexpr uint32_t kNoBorders = 0x0100;
constexpr uint32_t kPopOut = 0x0200;
constexpr uint32_t kRtlReading = 0x0400;
constexpr uint32_t kOwnerDraw = 0x1000;
}  // namespace sbt
constexpr uint32_t kSbSimpleId = 0x00FF;  // the part of simple mode's text
namespace sbars {
constexpr uint32_t kSizeGrip = 0x0100;
constexpr uint32_t kToolTips = 0x0800;
}  // namespace sbars
// Placement styles shared by the status bar and the toolbar.
namespace ccs {
constexpr uint32_t kTop = 0x0001;
constexpr uint32_t kNoMoveY = 0x0002;
constexpr uint32_t kBottom = 0x0003;
constexpr uint32_t kNoResize = 0x0004;
constexpr uint32_t kNoParentAlign = 0x0008;
constexpr uint32_t kNoDivider = 0x0040;
}  // namespace ccs

// What a click on a status bar or toolbar tells its parent.
struct MouseNotify {
  NotifyHeader header;
  uintptr_t item_spec = 0;  // the part or the button's command
  uintptr_t item_data = 0;
  Point pt;
  LParam hit_info = 0;
};

class StatusBar : public Control {
 public:
  explicit StatusBar(Handle window);

  int32_t part_count() const { return static_cast<int32_t>(parts_.size()); }
  std::string text(int32_t part) const;
  uint32_t text_kind(int32_t part) const;
  // The part's rectangle in client coordinates (the whole bar in simple mode).
  Rect part_rect(int32_t part) const;
  // The part under a client point, -1 when none.
  int32_t part_at(Point p) const;
  bool simple() const { return simple_; }
  int32_t bar_height() const;
  // The width of a bordered part that shows the text whole in the bar's font.
  int32_t part_width_for(std::string_view text) const;
  std::string tip_text(int32_t part) const;
  Handle tooltip() const { return tooltip_.handle(); }

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;

 private:
  struct Part {
    int32_t right = -1;
    std::string text;
    uint32_t kind = 0;
    uintptr_t data = 0;  // an owner-drawn part's value
    gfx::Icon icon;
    std::string tip;
  };

  void align_to_parent();
  Part* part(int32_t index);
  const Part* part(int32_t index) const;
  void draw_part(gfx::DeviceContext& dc, const Part& p, Rect r, uint32_t index);
  void tell_mouse(uint32_t code, LParam lparam);
  void sync_layout() override;

  std::vector<Part> parts_;
  Part simple_part_;
  bool simple_ = false;
  int32_t min_height_ = 0;
  bool aligning_ = false;
  BarToolTip tooltip_;
  int32_t tools_ = 0;  // the tooltip has tools 0 .. tools_ - 1, one per part
};

}  // namespace plat::ctl
