// The text view's exchanges with the bars and keys around it: the format bar's font and size
// boxes, and the keys the pane takes before the frame's accelerators do.

#include <algorithm>
#include <cstring>

#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "views/CRichEditCtrl2.h"
#include "views/VFormatBar.h"
#include "views/VNavigationKey.h"
#include "views/VViewText.h"

namespace cfm = plat::richtext::cfm;
namespace ui = plat::ui;
using plat::richtext::CharFormat2;

namespace {

// The keys of the numeric keypad's plus and minus.
constexpr ui::WParam kKeypadPlus = 0x6B;
constexpr ui::WParam kKeypadMinus = 0x6D;
constexpr ui::WParam kDeleteKey = 0x2E;

// The fields the format bar exchanges.
constexpr uint32_t kBarMask = cfm::kFace | cfm::kCharset | cfm::kSize;

}  // namespace

plat::ui::LResult VViewText::OnFormatBarNotify(plat::ui::LParam lparam) {
  auto* record = reinterpret_cast<SFormatNotify*>(lparam);
  if (record == nullptr) return 0;
  const uint32_t code = record->header.code;
  if (code == plat::ctl::nm::kSetFocus) {
    format_bar_focus_ = true;
    return 1;
  }
  if (code == plat::ctl::nm::kKillFocus) {
    format_bar_focus_ = false;
    return 1;
  }
  if (!control_->has_window()) return 0;
  if (code == plat::ctl::nm::kReturn) {
    ui::set_focus(control_->handle());
    return 1;
  }
  if (code == VFormatBar::kQueryFormat) {
    const CharFormat2 current = control_->GetSelectionCharFormat();
    SFormatBarFormat& format = record->format;
    format.mask = current.mask & kBarMask;
    format.height = current.height;
    format.charset = current.charset;
    format.pitch_and_family = current.pitch_and_family;
    std::memset(format.face, 0, sizeof(format.face));
    std::copy_n(current.face_name.begin(),
                std::min(current.face_name.size(), sizeof(format.face) - 1), format.face);
    return 1;
  }
  if (code == VFormatBar::kApplyFormat) {
    const SFormatBarFormat& format = record->format;
    CharFormat2 change;
    change.mask = format.mask & kBarMask;
    change.height = format.height;
    change.charset = format.charset;
    change.pitch_and_family = format.pitch_and_family;
    std::copy_n(format.face, std::min(sizeof(format.face), change.face_name.size() - 1),
                change.face_name.begin());
    change.face_name.back() = '\0';
    control_->SetSelectionCharFormat(change);
    control_->SetModify(true);
    return 1;
  }
  return 0;
}

bool VViewText::PreTranslateMessage(plat::ui::Message& message) {
  // Return, Space, the page and arrow keys move in the text, not through the report's links.
  if (DispatchNavigationKey(message)) return true;
  const bool key = message.message == ui::msg::kKeyDown || message.message == ui::msg::kKeyUp ||
                   message.message == ui::msg::kChar;
  // Delete goes to the text, which keeps the register in step with the links it removes; the
  // frame's Delete command does not run as well.
  if (message.message == ui::msg::kKeyDown && message.wparam == kDeleteKey) {
    ui::translate_message(message);
    ui::dispatch_message(message);
    return true;
  }
  // The keypad's plus and minus are typed into the text; their keys elsewhere (the graphs'
  // trace width) do not fire while the text pane has the keyboard.
  if (key && (message.wparam == kKeypadPlus || message.wparam == kKeypadMinus)) {
    ui::translate_message(message);
    ui::dispatch_message(message);
    return true;
  }
  return false;
}

VViewText* VViewText::FromKeyboardWindow(plat::Handle window) {
  for (plat::Handle at = window; at != plat::kNullHandle; at = ui::parent_of(at)) {
    if (auto* view = dynamic_cast<VViewText*>(plat::fw::Wnd::from_handle(at))) {
      return view->control_->has_window() && window == view->control_->handle() ? view : nullptr;
    }
  }
  return nullptr;
}
