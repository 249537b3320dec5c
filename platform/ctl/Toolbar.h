#pragma once
// The toolbar control ("ToolbarWindow32"): a row of buttons with images from an image list and
// optional texts, separators between groups, check buttons and check groups, drop-down buttons,
// states (enabled, checked, pressed, hidden, indeterminate, wrap) set by command id. A click on
// an enabled button (pressed, then let go over it) checks it as its style says and tells the
// parent kCommand with the button's command; a drop-down button tells tbn::kDropDown when
// pressed. With tbstyle::kToolTips the bar keeps a tooltip with a tool per button and passes the
// tooltip's requests for texts on to its parent. Unless told otherwise (ccs::) the bar keeps
// itself along the top of its parent, the whole width (kAutoSize and whenever it is sized).
//
// The frame's toolbar object (fw::ToolBar) is a bar of the frame's layout with its own buttons;
// this is the control that dialogs and windows place themselves.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ctl/BarToolTip.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/OwnerDraw.h"

namespace plat::gfx {
class ImageList;
}
namespace plat::res {
class ResourceModule;
}

namespace plat::ctl {

namespace tbmsg {
constexpr uint32_t kEnableButton = 0x0401;  // wparam: command, lparam: on
constexpr uint32_t kCheckButton = 0x0402;
constexpr uint32_t kPressButton = 0x0403;
constexpr uint32_t kHideButton = 0x0404;
constexpr uint32_t kIndeterminate = 0x0405;
constexpr uint32_t kIsButtonEnabled = 0x0409;
constexpr uint32_t kIsButtonChecked = 0x040A;
constexpr uint32_t kIsButtonPressed = 0x040B;
constexpr uint32_t kIsButtonHidden = 0x040C;
constexpr uint32_t kAddBitmap = 0x0413;     // wparam: image count, lparam: const ToolbarAddBitmap*
constexpr uint32_t kSetState = 0x0411;      // wparam: command, lparam: tbstate::
constexpr uint32_t kGetState = 0x0412;      // wparam: command; -1 when there is none
constexpr uint32_t kAddButtons = 0x0414;    // wparam: count, lparam: const ToolbarButton*
constexpr uint32_t kInsertButton = 0x0415;  // wparam: index, lparam: const ToolbarButton*
constexpr uint32_t kDeleteButton = 0x0416;  // wparam: index
constexpr uint32_t kGetButton = 0x0417;     // wparam: index, lparam: ToolbarButton*
constexpr uint32_t kButtonCount = 0x0418;
constexpr uint32_t kCommandToIndex = 0x0419;
constexpr uint32_t kAddString = 0x041C;    // lparam: texts each ending in a zero, two at the end
constexpr uint32_t kGetItemRect = 0x041D;  // wparam: index, lparam: Rect*
constexpr uint32_t kButtonStructSize = 0x041E;
constexpr uint32_t kSetButtonSize = 0x041F;  // lparam: low width, high height
constexpr uint32_t kSetBitmapSize = 0x0420;
constexpr uint32_t kAutoSize = 0x0421;
constexpr uint32_t kGetToolTips = 0x0423;
constexpr uint32_t kSetToolTips = 0x0424;
constexpr uint32_t kSetImageList = 0x0430;  // lparam: gfx::ImageList*
constexpr uint32_t kGetImageList = 0x0431;
constexpr uint32_t kGetRect = 0x0433;  // wparam: command, lparam: Rect*
constexpr uint32_t kGetButtonSize = 0x043A;
constexpr uint32_t kHitTest = 0x0445;  // lparam: Point*; the index, negative off buttons
constexpr uint32_t kSetExtendedStyle = 0x0454;
constexpr uint32_t kGetExtendedStyle = 0x0455;
}  // namespace tbmsg
namespace tbstate {
constexpr uint8_t kChecked = 0x01;
constexpr uint8_t kPressed = 0x02;
constexpr uint8_t kEnabled = 0x04;
constexpr uint8_t kHidden = 0x08;
constexpr uint8_t kIndeterminate = 0x10;
constexpr uint8_t kWrap = 0x20;
}  // namespace tbstate
namespace tbstyle {
// Button styles.
constexpr uint8_t kButton = 0x00;
constexpr uint8_t kSep = 0x01;
constexpr uint8_t kCheck = 0x02;
constexpr uint8_t kGroup = 0x04;
constexpr uint8_t kCheckGroup = kGroup | kCheck;
constexpr uint8_t kDropDown = 0x08;
// Window styles.
constexpr uint32_t kToolTips = 0x0100;
constexpr uint32_t kWrapable = 0x0200;
constexpr uint32_t kFlat = 0x0800;
constexpr uint32_t kList = 0x1000;
// Extended styles.
constexpr uint32_t kExDrawDdArrows = 0x0001;
}  // namespace tbstyle
namespace tbn {
constexpr uint32_t kDropDown = static_cast<uint32_t>(-710);
}  // namespace tbn
// Answers to tbn::kDropDown.
constexpr LResult kTbDdRetDefault = 0;

struct ToolbarButton {
  int32_t bitmap = 0;  // the image; a separator's width (0: the usual)
  int32_t command = 0;
  uint8_t state = tbstate::kEnabled;
  uint8_t style = tbstyle::kButton;
  uintptr_t data = 0;
  intptr_t string = -1;  // index of a text added with kAddString, -1 none
};

// Images for the bar's own image list: a bitmap of the resource module `module` by its id, or,
// with no module, the bitmap `id` points at. Light grey (0x00C0C0C0) is the images' background
// and shows the button face. The bar uses its own list only while no image list is set.
struct ToolbarAddBitmap {
  const res::ResourceModule* module = nullptr;
  uintptr_t id = 0;
};

struct ToolbarNotify {
  NotifyHeader header;
  int32_t item = 0;  // the button's command
  ToolbarButton button;
  Rect button_rect;
};

class Toolbar : public Control {
 public:
  explicit Toolbar(Handle window);
  ~Toolbar() override;

  int32_t count() const { return static_cast<int32_t>(buttons_.size()); }
  const ToolbarButton& button(int32_t index) const {
    return buttons_.at(static_cast<size_t>(index));
  }
  // Replaces a button in place (a press in progress stays with its place); false off the bar.
  bool set_button(int32_t index, const ToolbarButton& b);
  // The images the buttons draw from: the list set with kSetImageList, else the bar's own.
  const gfx::ImageList* images() const;
  int32_t image_count() const;
  int32_t command_to_index(int32_t command) const;
  Rect item_rect(int32_t index) const;
  // The button under a client point; a separator's index as -(index + 1), and a negative count
  // past the last button when none, as the system's bars answer.
  int32_t hit_test(Point p) const;
  Size button_size() const;
  Handle tooltip() const { return tooltip_.handle(); }
  // The height the bar wants for its rows of buttons.
  int32_t bar_height() const;

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  void sync_layout() override;

 private:
  int32_t separator_width(const ToolbarButton& b) const;
  // Changes the state bits of a button by command; false when there is no such button.
  bool change_state(int32_t command, uint8_t bits, bool on);
  void insert(int32_t index, const ToolbarButton& b);
  void click(int32_t index);
  void align_to_parent();
  void sync_tools();
  bool has_texts() const;
  std::string text_of(const ToolbarButton& b) const;
  // Adds a strip of `count` images to the bar's own list; the first image's index or -1.
  int32_t add_bitmap(int32_t count, const ToolbarAddBitmap& from);

  std::vector<ToolbarButton> buttons_;
  std::vector<std::string> strings_;
  gfx::ImageList* images_ = nullptr;
  std::unique_ptr<gfx::ImageList> own_images_;
  Size bitmap_size_{16, 15};
  Size button_size_{0, 0};  // 0: from the image (and text) size
  uint32_t ex_style_ = 0;
  BarToolTip tooltip_;
  std::vector<uintptr_t> tool_ids_;  // the commands the tooltip has tools for
  int32_t pressed_ = -1;
  bool aligning_ = false;
};

}  // namespace plat::ctl
