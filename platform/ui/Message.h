#pragma once
// Window messages. Every message keeps the number the system's code uses: the standard
// messages below, application messages from kAppFirst (0x8000) to 0xBFFF, and messages
// registered by name from 0xC000 up (register_window_message). The two parameters are
// pointer-sized so that a handler may pass a pointer, as the system's code does; window handles
// are 32-bit.

#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/base/HandleTable.h"

namespace plat::ui {

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// One message as the queue hands it out.
struct Message {
  Handle window = kNullHandle;  // 0 for a message posted to the thread itself
  uint32_t message = 0;
  WParam wparam = 0;
  LParam lparam = 0;
  uint32_t time = 0;  // tick_count() when it was posted or generated
  Point pt;           // the mouse position in screen coordinates at that moment
};

// The window procedure: every message to a window goes through one.
using WindowProc = LResult (*)(Handle window, uint32_t message, WParam wparam, LParam lparam);

// Packing of two 16-bit values into a parameter, as the messages carry sizes and points.
constexpr LParam make_lparam(int32_t low, int32_t high) {
  return static_cast<LParam>(static_cast<int32_t>((static_cast<uint32_t>(low) & 0xFFFFu) |
                                                  (static_cast<uint32_t>(high) << 16)));
}
constexpr WParam make_wparam(uint32_t low, uint32_t high) {
  return static_cast<WParam>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr uint16_t low_word(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFFu); }
constexpr uint16_t high_word(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFFu); }
// The signed coordinates of a mouse message's point.
constexpr int32_t x_of(LParam l) {
  return static_cast<int16_t>(low_word(static_cast<uintptr_t>(l)));
}
constexpr int32_t y_of(LParam l) {
  return static_cast<int16_t>(high_word(static_cast<uintptr_t>(l)));
}
constexpr Point point_of(LParam l) { return {x_of(l), y_of(l)}; }

namespace msg {
constexpr uint32_t kNull = 0x0000;
constexpr uint32_t kCreate = 0x0001;
constexpr uint32_t kDestroy = 0x0002;
constexpr uint32_t kMove = 0x0003;
constexpr uint32_t kSize = 0x0005;
constexpr uint32_t kActivate = 0x0006;
constexpr uint32_t kSetFocus = 0x0007;
constexpr uint32_t kKillFocus = 0x0008;
constexpr uint32_t kEnable = 0x000A;
constexpr uint32_t kSetRedraw = 0x000B;
constexpr uint32_t kSetText = 0x000C;
constexpr uint32_t kGetText = 0x000D;
constexpr uint32_t kGetTextLength = 0x000E;
constexpr uint32_t kPaint = 0x000F;
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kQuit = 0x0012;
constexpr uint32_t kEraseBkgnd = 0x0014;
constexpr uint32_t kShowWindow = 0x0018;
constexpr uint32_t kActivateApp = 0x001C;
constexpr uint32_t kCancelMode = 0x001F;
constexpr uint32_t kSetCursor = 0x0020;
constexpr uint32_t kMouseActivate = 0x0021;
constexpr uint32_t kGetMinMaxInfo = 0x0024;
constexpr uint32_t kSetFont = 0x0030;
constexpr uint32_t kGetFont = 0x0031;
constexpr uint32_t kWindowPosChanging = 0x0046;
constexpr uint32_t kWindowPosChanged = 0x0047;
constexpr uint32_t kNotify = 0x004E;
constexpr uint32_t kContextMenu = 0x007B;
// The screen changed size: wparam bits per pixel, lparam width (low word) and height (high word).
constexpr uint32_t kDisplayChange = 0x007E;
constexpr uint32_t kSetIcon = 0x0080;
constexpr uint32_t kNcCreate = 0x0081;
constexpr uint32_t kNcDestroy = 0x0082;
constexpr uint32_t kNcCalcSize = 0x0083;
constexpr uint32_t kNcHitTest = 0x0084;
constexpr uint32_t kNcPaint = 0x0085;
constexpr uint32_t kNcActivate = 0x0086;
constexpr uint32_t kGetDlgCode = 0x0087;
constexpr uint32_t kNcMouseMove = 0x00A0;
constexpr uint32_t kNcLButtonDown = 0x00A1;
constexpr uint32_t kNcLButtonUp = 0x00A2;
constexpr uint32_t kNcLButtonDblClk = 0x00A3;
constexpr uint32_t kNcRButtonDown = 0x00A4;
constexpr uint32_t kNcRButtonUp = 0x00A5;
constexpr uint32_t kNcMButtonDown = 0x00A7;
constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kChar = 0x0102;
constexpr uint32_t kSysKeyDown = 0x0104;
constexpr uint32_t kSysKeyUp = 0x0105;
constexpr uint32_t kSysChar = 0x0106;
constexpr uint32_t kInitDialog = 0x0110;
constexpr uint32_t kCommand = 0x0111;
constexpr uint32_t kSysCommand = 0x0112;
constexpr uint32_t kTimer = 0x0113;
constexpr uint32_t kHScroll = 0x0114;
constexpr uint32_t kVScroll = 0x0115;
constexpr uint32_t kInitMenu = 0x0116;
constexpr uint32_t kInitMenuPopup = 0x0117;
constexpr uint32_t kSysTimer = 0x0118;
constexpr uint32_t kMenuSelect = 0x011F;
constexpr uint32_t kEnterIdle = 0x0121;
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLButtonDown = 0x0201;
constexpr uint32_t kLButtonUp = 0x0202;
constexpr uint32_t kLButtonDblClk = 0x0203;
constexpr uint32_t kRButtonDown = 0x0204;
constexpr uint32_t kRButtonUp = 0x0205;
constexpr uint32_t kRButtonDblClk = 0x0206;
constexpr uint32_t kMButtonDown = 0x0207;
constexpr uint32_t kMButtonUp = 0x0208;
constexpr uint32_t kMButtonDblClk = 0x0209;
constexpr uint32_t kMouseWheel = 0x020A;
constexpr uint32_t kParentNotify = 0x0210;
constexpr uint32_t kCaptureChanged = 0x0215;
constexpr uint32_t kCut = 0x0300;
constexpr uint32_t kCopy = 0x0301;
constexpr uint32_t kPaste = 0x0302;
constexpr uint32_t kClear = 0x0303;
constexpr uint32_t kUndo = 0x0304;
constexpr uint32_t kDropFiles = 0x0233;  // wparam: the drop (FileDrop.h)
constexpr uint32_t kRenderFormat = 0x0305;
constexpr uint32_t kRenderAllFormats = 0x0306;
constexpr uint32_t kDestroyClipboard = 0x0307;
constexpr uint32_t kUser = 0x0400;
constexpr uint32_t kAppFirst = 0x8000;
constexpr uint32_t kAppLast = 0xBFFF;
constexpr uint32_t kRegisteredFirst = 0xC000;
constexpr uint32_t kRegisteredLast = 0xFFFF;

constexpr uint32_t kMouseFirst = kMouseMove;
constexpr uint32_t kMouseLast = kMouseWheel;
constexpr uint32_t kKeyFirst = kKeyDown;
constexpr uint32_t kKeyLast = 0x0109;
}  // namespace msg

// Key and button flags in the first parameter of mouse messages.
namespace mk {
constexpr WParam kLButton = 0x0001;
constexpr WParam kRButton = 0x0002;
constexpr WParam kShift = 0x0004;
constexpr WParam kControl = 0x0008;
constexpr WParam kMButton = 0x0010;
}  // namespace mk

// Activation states of kActivate's first parameter.
constexpr WParam kWaInactive = 0;
constexpr WParam kWaActive = 1;
constexpr WParam kWaClickActive = 2;

// The system command of kSysCommand's first parameter that closes the window.
constexpr WParam kScClose = 0xF060;

// One notch of the mouse wheel in kMouseWheel's delta, and the lines a notch scrolls.
constexpr int32_t kWheelDelta = 120;
constexpr int32_t kWheelLines = 3;

// Answers to kMouseActivate.
constexpr LResult kMaActivate = 1;
constexpr LResult kMaActivateAndEat = 2;
constexpr LResult kMaNoActivate = 3;
constexpr LResult kMaNoActivateAndEat = 4;

// Hit-test codes (kNcHitTest's answer, the low word of kSetCursor's second parameter).
constexpr int32_t kHtError = -2;
constexpr int32_t kHtTransparent = -1;
constexpr int32_t kHtNowhere = 0;
constexpr int32_t kHtClient = 1;
constexpr int32_t kHtCaption = 2;
constexpr int32_t kHtMenu = 5;
constexpr int32_t kHtHScroll = 6;
constexpr int32_t kHtVScroll = 7;
constexpr int32_t kHtBorder = 18;
constexpr int32_t kHtClose = 20;

// Size kinds of kSize's first parameter.
constexpr WParam kSizeRestored = 0;
constexpr WParam kSizeMinimized = 1;
constexpr WParam kSizeMaximized = 2;

// Flags of peek_message.
constexpr uint32_t kPmNoRemove = 0x0000;
constexpr uint32_t kPmRemove = 0x0001;

}  // namespace plat::ui
