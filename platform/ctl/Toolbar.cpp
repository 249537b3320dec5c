/*
 * Keeps a row or rows of buttons in a vector and works out their places afresh from it whenever
 * they are needed. Messages read or change that vector and the image, text and size settings;
 * item_rect turns them into rectangles, which hit testing, painting, the bar's height and the
 * tooltip's tools all share. A mouse press is held in pressed_ together with the mouse capture,
 * and a release inside the same button runs click, which updates check marks and sends kCommand to
 * the parent. Code that inserts or erases buttons must keep pressed_ pointing at the same button.
 */
#include "platform/ctl/Toolbar.h"

#include <algorithm>
#include <cstring>

#include "platform/ctl/BarToolTip.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/StatusBar.h"
#include "platform/ctl/ToolTip.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl {
namespace {

// Serves twice: as the width of a separator that gives none, and as the extra gap below a row that
// ends in a separator.
constexpr int32_t kSeparatorWidth = 8;
// The first row starts this far down, which leaves free the two pixel rows where paint draws the
// divider; bar_height adds the same margin again at the bottom.
constexpr int32_t kTopMargin = 2;
constexpr int32_t kDropArrowWidth = 14;
// Pixels of this colour in an added strip are masked out, so the button face shows through them.
constexpr Color kImageBackground = 0x00C0C0C0;

bool is_separator(const ToolbarButton& b) { return (b.style & tbstyle::kSep) != 0; }

}  // namespace

Toolbar::Toolbar(Handle window) : Control(window) {}
Toolbar::~Toolbar() = default;

// Separators are passed over, so a separator whose command field happens to equal the one sought
// cannot hide the real button. With duplicate commands the first button wins, and an unknown
// command gives -1.
int32_t Toolbar::command_to_index(int32_t command) const {
  for (int32_t i = 0; i < count(); ++i) {
    if (!is_separator(buttons_[static_cast<size_t>(i)]) &&
        buttons_[static_cast<size_t>(i)].command == command)
      return i;
  }
  return -1;
}

// True when at least one button has a valid index into strings_. Hidden buttons count too, so
// hiding the only button with a text does not change the button size.
bool Toolbar::has_texts() const {
  return std::any_of(buttons_.begin(), buttons_.end(), [this](const ToolbarButton& b) {
    return !is_separator(b) && b.string >= 0 && b.string < static_cast<intptr_t>(strings_.size());
  });
}

// The string field is an index into strings_; a negative one, or one past the end, gives an empty
// text instead of failing.
std::string Toolbar::text_of(const ToolbarButton& b) const {
  if (is_separator(b) || b.string < 0 || b.string >= static_cast<intptr_t>(strings_.size()))
    return {};
  return strings_[static_cast<size_t>(b.string)];
}

// A list set by kSetImageList takes precedence over the one built by add_bitmap, which is kept and
// comes back into use when the set list is null.
const gfx::ImageList* Toolbar::images() const { return images_ ? images_ : own_images_.get(); }

int32_t Toolbar::image_count() const {
  const gfx::ImageList* list = images();
  return list ? list->count() : 0;
}

// Replaces a button whole, except that the button now held by the mouse keeps its pressed bit.
// Without that, a caller rewriting a button during a press would make it pop up under the pointer.
bool Toolbar::set_button(int32_t index, const ToolbarButton& b) {
  if (index < 0 || index >= count()) return false;
  ToolbarButton& at = buttons_[static_cast<size_t>(index)];
  uint8_t pressed = index == pressed_ ? (at.state & tbstate::kPressed) : 0;
  at = b;
  at.state = static_cast<uint8_t>(at.state | pressed);
  invalidate();
  return true;
}

// Cuts a horizontal strip into images of bitmap_size_ and returns the list index of the first one
// added, or -1 when nothing could be added. A count of zero or less takes as many as fit.
int32_t Toolbar::add_bitmap(int32_t count, const ToolbarAddBitmap& from) {
  // Keeps the decoded bitmap alive until the end of the function, since strip only points into it.
  std::shared_ptr<gfx::Bitmap> loaded;
  const gfx::Bitmap* strip = nullptr;
  if (from.module) {
    const res::EmbeddedFile* file =
        from.module->find_file(res::ResourceType::kBitmap, static_cast<uint32_t>(from.id));
    if (file) loaded = gfx::decode_bmp(file->bytes());
    strip = loaded.get();
  } else {
    strip = reinterpret_cast<const gfx::Bitmap*>(from.id);  // the caller's; the list copies it
  }
  if (!strip || bitmap_size_.cx <= 0 || bitmap_size_.cy <= 0) return -1;
  // Only whole images count: a strip 100 wide with images 16 wide holds 6, and a count of 4 lowers
  // that to 4.
  int32_t fits = strip->size().cx / bitmap_size_.cx;
  if (count > 0) fits = std::min(fits, count);
  if (fits <= 0 || strip->size().cy < bitmap_size_.cy) return -1;
  // The own list is made at the first call, and made anew for another image size only while it is
  // still empty.
  if (!own_images_ || own_images_->image_size() != bitmap_size_) {
    if (own_images_ && own_images_->count() > 0) return -1;  // images of another size cannot join
    own_images_ = std::make_unique<gfx::ImageList>(bitmap_size_, true);
  }
  // The copy is trimmed to whole images and to one image's height, so leftover columns (the last 4
  // of 100 when 6 images of 16 are taken) and lower rows stay out of the list.
  auto part = gfx::Bitmap::create({fits * bitmap_size_.cx, bitmap_size_.cy});
  for (int32_t y = 0; y < bitmap_size_.cy; ++y) {
    for (int32_t x = 0; x < fits * bitmap_size_.cx; ++x) part->set_pixel(x, y, strip->pixel(x, y));
  }
  int32_t first = own_images_->add_masked(*part, kImageBackground);
  invalidate();
  return first;
}

// A size set by kSetButtonSize is used when both its sides are positive. Otherwise the size comes
// from the image plus 7 each way: a 16 by 15 image gives 23 by 22. With texts, the list style
// widens that by the widest text plus 4; the other style adds a text line below, so a line of 13
// makes the height 36. All buttons share the result.
Size Toolbar::button_size() const {
  if (button_size_.cx > 0 && button_size_.cy > 0) return button_size_;
  Size image = images() ? images()->image_size() : bitmap_size_;
  Size s{image.cx + 7, image.cy + 7};
  if (has_texts()) {
    auto dc = ui::client_dc(handle());
    int32_t widest = 0, line = 13;
    if (dc) {
      dc->select_font(font());
      line = dc->text_metrics().height;
      for (const ToolbarButton& b : buttons_)
        widest = std::max(widest, dc->text_extent(text_of(b)).cx);
    }
    if (style() & tbstyle::kList) {
      s.cx += widest + 4;
    } else {
      s.cx = std::max(s.cx, widest + 8);
      s.cy += line + 1;
    }
  }
  return s;
}

// For a separator the bitmap field is a width in pixels, not an image index; zero or less means
// the default.
int32_t Toolbar::separator_width(const ToolbarButton& b) const {
  return b.bitmap > 0 ? b.bitmap : kSeparatorWidth;
}

// Walks from the first button up to the wanted one, adding widths and starting a new row after
// each kWrap. With 23 by 22 buttons, a button, a default separator and a button, the third is at x
// 31 to 54 and y 2 to 24. An index out of range or a hidden button gives an empty rectangle, which
// callers take as "not there".
Rect Toolbar::item_rect(int32_t index) const {
  if (index < 0 || index >= count()) return {};
  Size bs = button_size();
  int32_t x = 0, y = kTopMargin;
  for (int32_t i = 0; i < count(); ++i) {
    const ToolbarButton& b = buttons_[static_cast<size_t>(i)];
    // A hidden button takes no room, and its kWrap bit is ignored as well, because the loop moves
    // on before reading it.
    if (b.state & tbstate::kHidden) {
      if (i == index) return {};
      continue;
    }
    int32_t w = is_separator(b) ? separator_width(b) : bs.cx;
    if ((b.style & tbstyle::kDropDown) && (ex_style_ & tbstyle::kExDrawDdArrows))
      w += kDropArrowWidth;
    if (i == index) return {x, y, x + w, y + bs.cy};
    x += w;
    if (b.state & tbstate::kWrap) {
      x = 0;
      y += bs.cy + (is_separator(b) ? kSeparatorWidth : 0);
    }
  }
  return {};
}

// Room for one row is kept even when there are no visible buttons: with buttons 22 high that is 2
// + 22 + 2 = 26. Wrapped rows push the bottom further down.
int32_t Toolbar::bar_height() const {
  int32_t bottom = kTopMargin + button_size().cy;
  for (int32_t i = 0; i < count(); ++i) bottom = std::max(bottom, item_rect(i).bottom);
  return bottom + kTopMargin;
}

// A button gives its index and everything else a negative number: a separator at index i gives -(i
// + 1), a miss gives -(count + 1). With three items, a separator at index 1 gives -2 and empty
// space gives -4, so a caller that wants a button need only test for a negative.
int32_t Toolbar::hit_test(Point p) const {
  for (int32_t i = 0; i < count(); ++i) {
    if (item_rect(i).contains(p))
      return is_separator(buttons_[static_cast<size_t>(i)]) ? -(i + 1) : i;
  }
  return -(count() + 1);
}

// The result says whether the command exists, not whether the state changed; a redraw is asked for
// only on a real change.
bool Toolbar::change_state(int32_t command, uint8_t bits, bool on) {
  int32_t i = command_to_index(command);
  if (i < 0) return false;
  uint8_t& s = buttons_[static_cast<size_t>(i)].state;
  uint8_t before = s;
  s = on ? static_cast<uint8_t>(s | bits) : static_cast<uint8_t>(s & ~bits);
  if (s != before) invalidate();
  return true;
}

// An index outside the list is clamped, so a negative one inserts at the front and a large one
// appends. A held button at or after the place moves up by one and pressed_ follows it; -1 is
// below every clamped index and stays as it is.
void Toolbar::insert(int32_t index, const ToolbarButton& b) {
  index = std::clamp(index, 0, count());
  buttons_.insert(buttons_.begin() + index, b);
  if (pressed_ >= index) ++pressed_;
  invalidate();
}

// The index must be valid; it is not checked here. Check marks change before the parent is told,
// so a parent that asks for the state while handling the command sees the new one.
void Toolbar::click(int32_t index) {
  ToolbarButton& b = buttons_[static_cast<size_t>(index)];
  // Comparing with the whole mask matters: a button that has only some of the kCheckGroup bits
  // falls through to the plain toggle below.
  if ((b.style & tbstyle::kCheckGroup) == tbstyle::kCheckGroup) {
    // The neighbouring check-group buttons form the group; one of them is checked.
    int32_t first = index, last = index;
    auto in_group = [this](int32_t i) {
      return i >= 0 && i < count() &&
             (buttons_[static_cast<size_t>(i)].style & tbstyle::kCheckGroup) ==
                 tbstyle::kCheckGroup;
    };
    while (in_group(first - 1)) --first;
    while (in_group(last + 1)) ++last;
    // The whole run is cleared first and the clicked button set afterwards, so clicking the one
    // already checked leaves it checked.
    for (int32_t i = first; i <= last; ++i)
      buttons_[static_cast<size_t>(i)].state &= static_cast<uint8_t>(~tbstate::kChecked);
    b.state |= tbstate::kChecked;
  } else if (b.style & tbstyle::kCheck) {
    b.state ^= tbstate::kChecked;
  }
  invalidate();
  // The button's reference is not used once the message is sent, because a parent that adds or
  // deletes buttons in answer would leave it dangling.
  int32_t command = b.command;
  if (Handle owner = parent()) {
    ui::send_message(owner, ui::msg::kCommand,
                     ui::make_wparam(static_cast<uint32_t>(command), bn::kClicked),
                     static_cast<LParam>(handle()));
  }
}

// Stretches the bar across the parent's client area at the top or, with kBottom, at the bottom: a
// bar 26 high in a client area ending at 300 goes from 274 to 300.
void Toolbar::align_to_parent() {
  if (aligning_ || (style() & ccs::kNoParentAlign) || (style() & ccs::kNoResize)) return;
  Handle owner = parent();
  if (!owner) return;
  Rect pc = ui::client_rect(owner);
  int32_t h = bar_height();
  bool bottom = (style() & ccs::kBottom) == ccs::kBottom;
  Rect want = bottom ? Rect{pc.left, pc.bottom - h, pc.right, pc.bottom}
                     : Rect{pc.left, pc.top, pc.right, pc.top + h};
  if (ui::window_rect_in_parent(handle()) == want) return;
  // Moving the window can bring a kSize back here through on_message; the flag makes that inner
  // call return at once.
  aligning_ = true;
  ui::move_window(handle(), want);
  aligning_ = false;
}

// Brings the tooltip's tools in line with the visible buttons: adds the missing ones, moves those
// whose rectangle changed, and deletes those whose button has gone or is hidden. Tools are told
// apart by command, so buttons sharing a command share one tool.
void Toolbar::sync_tools() {
  if (!tooltip_) return;
  Handle tip = tooltip_.handle();
  // One tool per visible button, named by its command.
  std::vector<uintptr_t> wanted;
  for (int32_t i = 0; i < count(); ++i) {
    const ToolbarButton& b = buttons_[static_cast<size_t>(i)];
    if (is_separator(b) || (b.state & tbstate::kHidden)) continue;
    ToolInfo t;
    t.window = handle();
    t.id = static_cast<uintptr_t>(b.command);
    t.rect = item_rect(i);
    t.text = kTextCallback;
    wanted.push_back(t.id);
    // The query goes out with a copy because the answer is written into it; t keeps the wanted
    // rectangle for the comparison and for the update.
    ToolInfo known = t;
    if (ui::send_message(tip, ttm::kGetToolInfo, 0, reinterpret_cast<LParam>(&known))) {
      if (known.rect != t.rect)
        ui::send_message(tip, ttm::kNewToolRect, 0, reinterpret_cast<LParam>(&t));
    } else {
      ui::send_message(tip, ttm::kAddTool, 0, reinterpret_cast<LParam>(&t));
    }
  }
  // tool_ids_ holds the commands registered by the previous run, the only record here of tools
  // that may now be out of date.
  for (uintptr_t id : tool_ids_) {
    if (std::find(wanted.begin(), wanted.end(), id) != wanted.end()) continue;
    ToolInfo t;
    t.window = handle();
    t.id = id;
    ui::send_message(tip, ttm::kDelTool, 0, reinterpret_cast<LParam>(&t));
  }
  tool_ids_ = std::move(wanted);
}

void Toolbar::sync_layout() { sync_tools(); }

LResult Toolbar::on_message(uint32_t message, WParam wparam, LParam lparam) {
  LResult answer = 0;
  // The tooltip helper sees each message first, and one it answers never reaches the switch.
  if (tooltip_.on_bar_message(handle(), message, wparam, lparam, answer)) return answer;
  // Only the cases that address a button by command use this; others read wparam as an index, a
  // count or a handle.
  auto command = static_cast<int32_t>(wparam);
  switch (message) {
    case ui::msg::kCreate: {
      if (style() & tbstyle::kToolTips) tooltip_.create(handle());
      align_to_parent();
      return 0;
    }
    case ui::msg::kSize:
      align_to_parent();
      return Control::on_message(message, wparam, lparam);
    case ui::msg::kDestroy:
      tooltip_.destroy();
      return Control::on_message(message, wparam, lparam);
    case ui::msg::kNotify:
      return 0;
    case tbmsg::kEnableButton:
      return change_state(command, tbstate::kEnabled, lparam != 0) ? 1 : 0;
    case tbmsg::kCheckButton:
      return change_state(command, tbstate::kChecked, lparam != 0) ? 1 : 0;
    case tbmsg::kPressButton:
      return change_state(command, tbstate::kPressed, lparam != 0) ? 1 : 0;
    case tbmsg::kHideButton:
      return change_state(command, tbstate::kHidden, lparam != 0) ? 1 : 0;
    case tbmsg::kIndeterminate:
      return change_state(command, tbstate::kIndeterminate, lparam != 0) ? 1 : 0;
    // An unknown command answers 0, the same as a button whose bit is clear.
    case tbmsg::kIsButtonEnabled:
    case tbmsg::kIsButtonChecked:
    case tbmsg::kIsButtonPressed:
    case tbmsg::kIsButtonHidden: {
      int32_t i = command_to_index(command);
      if (i < 0) return 0;
      uint8_t bit = message == tbmsg::kIsButtonEnabled   ? tbstate::kEnabled
                    : message == tbmsg::kIsButtonChecked ? tbstate::kChecked
                    : message == tbmsg::kIsButtonPressed ? tbstate::kPressed
                                                         : tbstate::kHidden;
      return (buttons_[static_cast<size_t>(i)].state & bit) ? 1 : 0;
    }
    // Replaces the entire state byte, unlike the messages above that touch one bit: leaving
    // kEnabled out of the value disables the button.
    case tbmsg::kSetState: {
      int32_t i = command_to_index(command);
      if (i < 0) return 0;
      buttons_[static_cast<size_t>(i)].state = static_cast<uint8_t>(lparam);
      invalidate();
      return 1;
    }
    // An unknown command answers -1, so it can be told from a button whose state is 0.
    case tbmsg::kGetState: {
      int32_t i = command_to_index(command);
      return i < 0 ? -1 : buttons_[static_cast<size_t>(i)].state;
    }
    case tbmsg::kAddButtons:
    case tbmsg::kInsertButton: {
      const auto* in = reinterpret_cast<const ToolbarButton*>(lparam);
      if (!in) return 0;
      if (message == tbmsg::kInsertButton) {
        insert(static_cast<int32_t>(wparam), *in);
      } else {
        // count() is read again for each button, so every one lands after the one before and the
        // array's order is kept.
        for (WParam k = 0; k < wparam; ++k) insert(count(), in[k]);
      }
      return 1;
    }
    case tbmsg::kDeleteButton: {
      auto i = static_cast<int32_t>(wparam);
      if (i < 0 || i >= count()) return 0;
      buttons_.erase(buttons_.begin() + i);
      // Keeps pressed_ on the same button: with button 3 held, deleting button 1 makes it 2, and
      // deleting button 3 itself ends the press.
      if (pressed_ == i)
        pressed_ = -1;
      else if (pressed_ > i)
        --pressed_;
      invalidate();
      return 1;
    }
    case tbmsg::kGetButton: {
      auto i = static_cast<int32_t>(wparam);
      if (i < 0 || i >= count() || !lparam) return 0;
      *reinterpret_cast<ToolbarButton*>(lparam) = buttons_[static_cast<size_t>(i)];
      return 1;
    }
    case tbmsg::kButtonCount:
      return count();
    case tbmsg::kCommandToIndex:
      return command_to_index(command);
    case tbmsg::kAddString: {
      // Texts each ending in a zero byte, the list ending in an empty one.
      const auto* p = reinterpret_cast<const char*>(lparam);
      if (!p) return -1;
      auto first = static_cast<LResult>(strings_.size());
      // Each step skips the text and its zero byte, 4 bytes for "Cut". With two strings stored
      // already, "Cut" and "Copy" become 2 and 3 and the answer is 2.
      while (*p) {
        strings_.emplace_back(p);
        p += strings_.back().size() + 1;
      }
      invalidate();
      return first;
    }
    case tbmsg::kGetItemRect: {
      auto i = static_cast<int32_t>(wparam);
      Rect r = item_rect(i);
      // An empty rectangle means the button is hidden, and the caller's rectangle is then left
      // untouched.
      if (i < 0 || i >= count() || !lparam || r.is_empty()) return 0;
      *reinterpret_cast<Rect*>(lparam) = r;
      return 1;
    }
    case tbmsg::kGetRect: {
      int32_t i = command_to_index(command);
      Rect r = item_rect(i);
      if (i < 0 || !lparam || r.is_empty()) return 0;
      *reinterpret_cast<Rect*>(lparam) = r;
      return 1;
    }
    case tbmsg::kButtonStructSize:
      return 0;
    // The width is in the low word and the height in the high word. A zero in either brings back
    // the size that button_size computes.
    case tbmsg::kSetButtonSize:
      button_size_ = {ui::low_word(static_cast<uintptr_t>(lparam)),
                      ui::high_word(static_cast<uintptr_t>(lparam))};
      invalidate();
      return 1;
    // Once the own list holds images, add_bitmap refuses strips for a size other than theirs.
    case tbmsg::kSetBitmapSize:
      bitmap_size_ = {ui::low_word(static_cast<uintptr_t>(lparam)),
                      ui::high_word(static_cast<uintptr_t>(lparam))};
      invalidate();
      return 1;
    case tbmsg::kGetButtonSize: {
      Size s = button_size();
      return ui::make_lparam(s.cx, s.cy);
    }
    case tbmsg::kAutoSize:
      align_to_parent();
      invalidate();
      return 0;
    case tbmsg::kGetToolTips:
      return static_cast<LResult>(tooltip_.handle());
    case tbmsg::kSetToolTips:
      tooltip_.replace(static_cast<Handle>(wparam));
      // The remembered ids describe the tools of the previous tooltip, so they are forgotten
      // before the visible buttons are registered with the new one.
      tool_ids_.clear();
      sync_tools();
      return 0;
    case tbmsg::kSetImageList: {
      auto* old = images_;
      // The bar stores the bare pointer and does not delete it, so the list must stay alive while
      // it is set. The previous pointer goes back to the caller.
      images_ = reinterpret_cast<gfx::ImageList*>(lparam);
      invalidate();
      return reinterpret_cast<LResult>(old);
    }
    case tbmsg::kAddBitmap:
      return lparam ? add_bitmap(static_cast<int32_t>(wparam),
                                 *reinterpret_cast<const ToolbarAddBitmap*>(lparam))
                    : -1;
    // Answers only the list set from outside, so it is null while the bar draws from its own
    // images.
    case tbmsg::kGetImageList:
      return reinterpret_cast<LResult>(images_);
    case tbmsg::kHitTest:
      return lparam ? hit_test(*reinterpret_cast<const Point*>(lparam)) : -1;
    case tbmsg::kSetExtendedStyle: {
      uint32_t old = ex_style_;
      ex_style_ = static_cast<uint32_t>(lparam);
      invalidate();
      return old;
    }
    case tbmsg::kGetExtendedStyle:
      return ex_style_;
    case ui::msg::kLButtonDown:
    // A double click is treated as another press, so the second of two quick clicks is not lost.
    case ui::msg::kLButtonDblClk: {
      Point p = ui::point_of(lparam);
      int32_t i = hit_test(p);
      if (i < 0) return 0;
      ToolbarButton& b = buttons_[static_cast<size_t>(i)];
      if (!(b.state & tbstate::kEnabled)) return 0;
      Rect r = item_rect(i);
      // Without drawn arrows the whole of a drop-down button opens its menu; with them only the
      // rightmost 14 pixels do, so a button ending at x 54 opens it from x 40 on.
      bool arrow_part = !(ex_style_ & tbstyle::kExDrawDdArrows) || p.x >= r.right - kDropArrowWidth;
      // The drop-down path sets neither pressed_ nor the capture, so the later button-up finds
      // nothing held and sends no command.
      if ((b.style & tbstyle::kDropDown) && arrow_part) {
        ToolbarNotify n;
        n.header.code = tbn::kDropDown;
        n.item = b.command;
        n.button = b;
        n.button_rect = r;
        notify_parent(n.header);
        return 0;
      }
      pressed_ = i;
      b.state |= tbstate::kPressed;
      // With the capture, moves and the release still arrive here when the pointer has left the
      // bar.
      ui::set_capture(handle());
      invalidate();
      return 0;
    }
    case ui::msg::kMouseMove: {
      if (pressed_ < 0) return 0;
      // The button looks pressed only while the pointer is over it, but stays held outside, so
      // moving back in presses it again. The redraw is asked for only when the edge is crossed.
      bool inside = item_rect(pressed_).contains(ui::point_of(lparam));
      uint8_t& s = buttons_[static_cast<size_t>(pressed_)].state;
      bool was = (s & tbstate::kPressed) != 0;
      if (inside != was) {
        s = inside ? static_cast<uint8_t>(s | tbstate::kPressed)
                   : static_cast<uint8_t>(s & ~tbstate::kPressed);
        invalidate();
      }
      return 0;
    }
    case ui::msg::kLButtonUp: {
      if (pressed_ < 0) return 0;
      int32_t i = pressed_;
      // Cleared before the capture is released, so that a kCaptureChanged caused by the release
      // finds no press to cancel.
      pressed_ = -1;
      ui::release_capture();
      buttons_[static_cast<size_t>(i)].state &= static_cast<uint8_t>(~tbstate::kPressed);
      invalidate();
      // Releasing outside the button cancels the click. This comes last because the parent may
      // change the buttons while handling the command.
      if (item_rect(i).contains(ui::point_of(lparam))) click(i);
      return 0;
    }
    case ui::msg::kCaptureChanged:
      // Another window has taken the capture: the press ends without a click, since the button-up
      // may never arrive here.
      if (pressed_ >= 0 && ui::capture_window() != handle()) {
        buttons_[static_cast<size_t>(pressed_)].state &= static_cast<uint8_t>(~tbstate::kPressed);
        pressed_ = -1;
        invalidate();
      }
      return 0;
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

void Toolbar::paint(gfx::DeviceContext& dc) {
  namespace sc = gfx::sys_color;
  namespace dt = gfx::draw_text_flag;
  Rect c = ui::client_rect(handle());
  dc.fill_solid_rect(c, gfx::system_color(sc::BtnFace));
  if (!(style() & ccs::kNoDivider)) {
    // The divider: an etched line along the top.
    dc.fill_solid_rect(Rect{c.left, c.top, c.right, c.top + 1}, gfx::system_color(sc::BtnShadow));
    dc.fill_solid_rect(Rect{c.left, c.top + 1, c.right, c.top + 2},
                       gfx::system_color(sc::BtnHighlight));
  }
  bool flat = (style() & tbstyle::kFlat) != 0;
  bool list = (style() & tbstyle::kList) != 0;
  const gfx::ImageList* strip = images();
  // With no image list the nominal bitmap size still reserves the image's place, so texts stay
  // where they would be with images.
  Size image = strip ? strip->image_size() : bitmap_size_;
  dc.set_bk_mode(gfx::BkMode::Transparent);
  for (int32_t i = 0; i < count(); ++i) {
    const ToolbarButton& b = buttons_[static_cast<size_t>(i)];
    Rect r = item_rect(i);
    if (r.is_empty()) continue;
    if (is_separator(b)) {
      // Only the flat style draws a separator, as a dark and a light line side by side in its
      // middle: for x 23 to 31 they are columns 26 and 27. In the raised style it is just a gap.
      if (flat) {
        int32_t x = (r.left + r.right) / 2;
        dc.fill_solid_rect(Rect{x - 1, r.top, x, r.bottom}, gfx::system_color(sc::BtnShadow));
        dc.fill_solid_rect(Rect{x, r.top, x + 1, r.bottom}, gfx::system_color(sc::BtnHighlight));
      }
      continue;
    }
    bool enabled = (b.state & tbstate::kEnabled) != 0;
    bool down = (b.state & (tbstate::kPressed | tbstate::kChecked)) != 0;
    Rect face = r;
    if (b.state & tbstate::kChecked && !(b.state & tbstate::kPressed)) {
      // A checked button shows a lighter face, as the system's dithered one looks.
      dc.fill_solid_rect(face, 0x00E0E0E0);
    }
    // Pressed and checked buttons get the sunken edge; a flat button that is neither gets no edge
    // at all.
    if (down) {
      Rect e = face;
      dc.draw_edge(e, flat ? gfx::edge::SunkenOuter : gfx::edge::Sunken, gfx::edge_side::Rect);
    } else if (!flat) {
      Rect e = face;
      dc.draw_edge(e, gfx::edge::Raised, gfx::edge_side::Rect);
    }
    Rect content = r;
    bool arrow = (b.style & tbstyle::kDropDown) && (ex_style_ & tbstyle::kExDrawDdArrows);
    // Taking the arrow's strip off first centres the image and text in the main part of the
    // button.
    if (arrow) content.right -= kDropArrowWidth;
    int32_t shift = down ? 1 : 0;
    std::string text = text_of(b);
    // The 3 pixel offset matches the 7 that button_size adds: in a button 23 wide, a 16 pixel
    // image starts at (23 - 16) / 2 = 3.
    Point at = list ? Point{content.left + 3, content.top + (content.height() - image.cy) / 2}
                    : Point{content.left + (content.width() - image.cx) / 2, content.top + 3};
    at = at.translated(shift, shift);
    if (strip) {
      // Disabled and indeterminate buttons share one look, the image blended half and half with
      // the face colour.
      if (enabled && !(b.state & tbstate::kIndeterminate)) {
        strip->draw(dc, b.bitmap, at, gfx::image_draw::Transparent);
      } else {
        strip->draw_ex(dc, b.bitmap, at, gfx::image_draw::Transparent | gfx::image_draw::Blend50,
                       gfx::system_color(sc::BtnFace));
      }
    }
    if (!text.empty()) {
      Rect t = list ? Rect{at.x + image.cx + 2, content.top, content.right, content.bottom}
                    : Rect{content.left, at.y + image.cy + 1, content.right, content.bottom};
      t.translate_by(shift, shift);
      dc.set_text_color(gfx::system_color(enabled ? sc::BtnText : sc::GrayText));
      dc.draw_text(text, t,
                   (list ? dt::Left | dt::VCenter : dt::Center | dt::Top) | dt::SingleLine |
                       dt::EndEllipsis);
    }
    if (arrow) {
      // The drop-down mark: a small triangle pointing down.
      int32_t cx = r.right - kDropArrowWidth / 2, cy = (r.top + r.bottom) / 2;
      Color ink = gfx::system_color(enabled ? sc::BtnText : sc::GrayText);
      // Each row loses a pixel at both ends, giving rows 5, 3 and 1 pixels wide around cx.
      for (int32_t k = 0; k < 3; ++k)
        dc.fill_solid_rect(Rect{cx - 2 + k, cy - 1 + k, cx + 3 - k, cy + k}, ink);
      // A thin line marks where the arrow part starts, the same x from which a press counts as a
      // drop-down.
      dc.fill_solid_rect(Rect{content.right, r.top + 3, content.right + 1, r.bottom - 3},
                         gfx::system_color(sc::BtnShadow));
    }
  }
}

}  // namespace plat::ctl
