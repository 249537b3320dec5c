#pragma once
// The tooltip control ("tooltips_class32"): a small pop-up that shows a tool's text when the
// mouse rests over it. A tool is a rectangle of a window (or a whole window, ttf::kIdIsHwnd)
// with a text, or kTextCallback to ask the window for it each time (ttn::kGetDispInfo). The
// tooltip sees the mouse through kRelayEvent, or by itself for tools added with
// ttf::kSubclass. After the initial delay it shows the text below the pointer (telling the tool's
// window ttn::kShow), hides it after the automatic-pop delay or when the mouse leaves the tool or
// a button is pressed (ttn::kPop); moving to another tool while a tip shows shows the next one
// after the short reshow delay. Tracking tools (ttf::kTrack) show only while kTrackActivate
// says so, at the place kTrackPosition gives.
//
// The tooltip is a top-level pop-up window owned by the window it serves. Belongs to that
// window's thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ctl/Control.h"
#include "platform/ctl/OwnerDraw.h"

namespace plat::ctl {

namespace ttm {
constexpr uint32_t kActivate = 0x0401;      // wparam: active
constexpr uint32_t kSetDelayTime = 0x0403;  // wparam: ttdt::, lparam: milliseconds (-1: default)
constexpr uint32_t kAddTool = 0x0404;       // lparam: const ToolInfo*
constexpr uint32_t kDelTool = 0x0405;
constexpr uint32_t kNewToolRect = 0x0406;
constexpr uint32_t kRelayEvent = 0x0407;  // lparam: const ui::Message*
constexpr uint32_t kGetToolInfo = 0x0408;
constexpr uint32_t kSetToolInfo = 0x0409;
constexpr uint32_t kHitTest = 0x040A;  // lparam: ToolHitTest*
constexpr uint32_t kGetText = 0x040B;  // wparam: room, lparam: ToolInfo* whose text receives it
constexpr uint32_t kUpdateTipText = 0x040C;
constexpr uint32_t kGetToolCount = 0x040D;
constexpr uint32_t kTrackActivate = 0x0411;  // wparam: on, lparam: const ToolInfo*
constexpr uint32_t kTrackPosition = 0x0412;  // lparam: screen point (low x, high y)
constexpr uint32_t kGetDelayTime = 0x0415;
constexpr uint32_t kSetMaxTipWidth = 0x0418;
constexpr uint32_t kPop = 0x041C;
}  // namespace ttm
namespace ttn {
constexpr uint32_t kGetDispInfo = static_cast<uint32_t>(-520);
constexpr uint32_t kNeedText = kGetDispInfo;
constexpr uint32_t kShow = static_cast<uint32_t>(-521);
constexpr uint32_t kPop = static_cast<uint32_t>(-522);
}  // namespace ttn
namespace ttf {
constexpr uint32_t kIdIsHwnd = 0x0001;
constexpr uint32_t kCenterTip = 0x0002;
constexpr uint32_t kSubclass = 0x0010;
constexpr uint32_t kTrack = 0x0020;
constexpr uint32_t kAbsolute = 0x0080;
constexpr uint32_t kTransparent = 0x0100;
}  // namespace ttf
namespace ttdt {
constexpr uint32_t kAutomatic = 0;
constexpr uint32_t kReshow = 1;
constexpr uint32_t kAutoPop = 2;
constexpr uint32_t kInitial = 3;
}  // namespace ttdt
namespace tts {
constexpr uint32_t kAlwaysTip = 0x01;
constexpr uint32_t kNoPrefix = 0x02;
}  // namespace tts

// A tool's text asked for at each showing.
inline char* const kTextCallback = reinterpret_cast<char*>(static_cast<intptr_t>(-1));

struct ToolInfo {
  uint32_t size = sizeof(ToolInfo);
  uint32_t flags = 0;
  Handle window = kNullHandle;  // the window the tool belongs to, told what happens
  uintptr_t id = 0;             // the tool's id, or a window handle with ttf::kIdIsHwnd
  Rect rect;                    // in the window's client coordinates
  char* text = nullptr;         // the text, kTextCallback, or a string id (below 0x10000)
  LParam param = 0;
};

struct ToolHitTest {
  Handle window = kNullHandle;
  Point pt;
  ToolInfo tool;
};

// ttn::kGetDispInfo: the window answers with `text` (a pointer that stays valid while the tip
// shows, or a string id below 0x10000) or by filling `buffer`.
struct ToolTipDispInfo {
  NotifyHeader header;
  const char* text = nullptr;
  char buffer[80] = {};
  uint32_t flags = 0;
  LParam param = 0;
};

class ToolTip : public Control {
 public:
  explicit ToolTip(Handle window) : Control(window) {}
  ~ToolTip() override;

  int32_t tool_count() const { return static_cast<int32_t>(tools_.size()); }
  bool showing() const;
  // The text of the tip that shows (or last showed).
  const std::string& shown_text() const { return shown_text_; }
  uint32_t delay(uint32_t which) const;

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;

 private:
  struct Tool {
    uint32_t flags = 0;
    Handle window = kNullHandle;
    uintptr_t id = 0;
    Rect rect;
    std::string text;
    bool callback = false;
    LParam param = 0;
  };

  static LResult subclass_proc(Handle window, uint32_t message, WParam wparam, LParam lparam);
  int32_t find(Handle window, uintptr_t id) const;
  // The tool under a point of a window's client area, -1 when none.
  int32_t tool_at(Handle window, Point p) const;
  std::string text_of(const Tool& tool);
  void fill(const Tool& tool, ToolInfo& out) const;
  void relay(const ui::Message& m);
  void show(int32_t tool, Point screen);
  void hide();
  void start(uintptr_t timer, uint32_t ms);
  void stop(uintptr_t timer);
  void release_subclass(Handle window);

  std::vector<Tool> tools_;
  bool active_ = true;
  int32_t current_ = -1;      // the tool under the mouse
  int32_t shown_ = -1;        // the tool whose tip shows
  int32_t tracking_ = -1;     // the tracking tool that is on
  uint32_t last_hidden_ = 0;  // when a tip last went, for the reshow delay
  bool was_shown_ = false;
  Point last_pos_;
  std::string shown_text_;
  int32_t max_width_ = -1;
  int32_t delays_[4] = {500, 100, 5000, 500};  // automatic, reshow, autopop, initial
};

}  // namespace plat::ctl
