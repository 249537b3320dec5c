/*
 * Defines the numbers that controls, their parents and dialogs exchange, in one namespace for each
 * kind of message, notification, style or answer. A program drives a control with messages such as
 * em or lb; the control reports back with a notification code (en, lbn) sent through
 * Control::notify_parent. Names recur between namespaces with different values, and equal values
 * recur with different meanings, so a number means something only together with the class of
 * control it belongs to.
 */
#pragma once
// Messages, notification codes and style bits of the common controls, with the numbers the
// system's code sends and compares against.

#include <cstdint>

namespace plat::ctl {

// Messages a parent receives from its controls, and the owner-draw requests.
namespace msg {
constexpr uint32_t kDrawItem = 0x002B;
constexpr uint32_t kMeasureItem = 0x002C;
constexpr uint32_t kDeleteItem = 0x002D;
constexpr uint32_t kCompareItem = 0x0039;
constexpr uint32_t kNextDlgCtl = 0x0028;
}  // namespace msg

// Answers to kGetDlgCode.
namespace dlgc {
// Separate bits, joined with |. An edit answers kHasSetSel | kWantChars | kWantArrows = 0x0089,
// and adds kWantAllKeys, giving 0x008D, for an Enter it wants to keep.
constexpr int32_t kWantArrows = 0x0001;
constexpr int32_t kWantTab = 0x0002;
constexpr int32_t kWantAllKeys = 0x0004;
constexpr int32_t kHasSetSel = 0x0008;
constexpr int32_t kDefPushButton = 0x0010;
constexpr int32_t kUndefPushButton = 0x0020;
constexpr int32_t kRadioButton = 0x0040;
constexpr int32_t kWantChars = 0x0080;
constexpr int32_t kStatic = 0x0100;
constexpr int32_t kButton = 0x2000;
}  // namespace dlgc

// Buttons.
namespace bm {
constexpr uint32_t kGetCheck = 0x00F0;
constexpr uint32_t kSetCheck = 0x00F1;
constexpr uint32_t kGetState = 0x00F2;
constexpr uint32_t kSetState = 0x00F3;
constexpr uint32_t kSetStyle = 0x00F4;
constexpr uint32_t kClick = 0x00F5;
}  // namespace bm
namespace bn {
// Zero is a real code here, so a kCommand with code 0 from a button is a click and not an empty
// notification.
constexpr uint16_t kClicked = 0;
constexpr uint16_t kDoubleClicked = 5;
}  // namespace bn
namespace bs {
constexpr uint32_t kPushButton = 0x0;
constexpr uint32_t kDefPushButton = 0x1;
constexpr uint32_t kCheckBox = 0x2;
constexpr uint32_t kAutoCheckBox = 0x3;
constexpr uint32_t kRadioButton = 0x4;
constexpr uint32_t k3State = 0x5;
constexpr uint32_t kAuto3State = 0x6;
constexpr uint32_t kGroupBox = 0x7;
constexpr uint32_t kAutoRadioButton = 0x9;
constexpr uint32_t kOwnerDraw = 0xB;
// The types are numbers, not flags: mask the style, then compare. A style of 0x2003 masks to 0x3,
// kAutoCheckBox, while a plain test for the kCheckBox bit (0x2) would also match kAutoCheckBox,
// k3State's neighbour kAuto3State and kOwnerDraw.
constexpr uint32_t kTypeMask = 0xF;
// The caption breaks into lines (at its line ends, and between words where it is too wide).
constexpr uint32_t kMultiLineCaption = 0x2000;
}  // namespace bs
// The three check values fit in the two lowest bits, below kButtonPushed and kButtonFocus, so one
// number can hold both: checked and held down is 1 | 4 = 5.
constexpr uint32_t kUnchecked = 0;
constexpr uint32_t kChecked = 1;
constexpr uint32_t kIndeterminate = 2;
constexpr uint32_t kButtonPushed = 0x0004;  // kGetState: the button is held down
constexpr uint32_t kButtonFocus = 0x0008;

// Edits.
namespace em {
// Edit works in two units: selection and line offsets are bytes of the UTF-8 text, while the text
// limit counts characters.
constexpr uint32_t kGetSel = 0x00B0;
constexpr uint32_t kSetSel = 0x00B1;
constexpr uint32_t kGetModify = 0x00B8;
constexpr uint32_t kSetModify = 0x00B9;
constexpr uint32_t kGetLineCount = 0x00BA;
constexpr uint32_t kLineIndex = 0x00BB;   // wparam: line (-1: the caret's); its first offset
constexpr uint32_t kLineScroll = 0x00B6;  // wparam: characters across, lparam: lines down
constexpr uint32_t kScrollCaret = 0x00B7;
constexpr uint32_t kLineFromChar = 0x00C9;  // wparam: offset (-1: the caret's); its line
constexpr uint32_t kGetFirstVisibleLine = 0x00CE;
constexpr uint32_t kReplaceSel = 0x00C2;  // wparam: the change can be undone
constexpr uint32_t kCanUndo = 0x00C6;
constexpr uint32_t kUndo = 0x00C7;
constexpr uint32_t kEmptyUndoBuffer = 0x00CD;
// A limit of 0 stands for the largest one, not for an edit that takes no text.
constexpr uint32_t kLimitText = 0x00C5;
constexpr uint32_t kSetReadOnly = 0x00CF;
constexpr uint32_t kGetLimitText = 0x00D5;
}  // namespace em
namespace en {
constexpr uint16_t kSetFocus = 0x0100;
constexpr uint16_t kKillFocus = 0x0200;
// Edit sends kUpdate and then kChange after the text has been replaced, whether by the user, by
// undo or by kSetText.
constexpr uint16_t kChange = 0x0300;
constexpr uint16_t kUpdate = 0x0400;
// Sent while an insertion is being cut down to the limit, before the text changes; kUpdate and
// kChange follow if something is still replaced.
constexpr uint16_t kMaxText = 0x0501;
}  // namespace en
namespace es {
// Independent bits, each tested with &. The same bits mean other things to other classes: 0x2000
// is kNumber here and kMultiLineCaption for a button.
constexpr uint32_t kMultiLine = 0x0004;
constexpr uint32_t kPassword = 0x0020;
constexpr uint32_t kAutoVScroll = 0x0040;
constexpr uint32_t kAutoHScroll = 0x0080;
constexpr uint32_t kWantReturn = 0x1000;
// Can change during the edit's life: em::kSetReadOnly sets or clears this bit in the window style.
constexpr uint32_t kReadOnly = 0x0800;
constexpr uint32_t kNumber = 0x2000;
}  // namespace es

// Statics.
namespace ss {
constexpr uint32_t kLeft = 0x0;
constexpr uint32_t kCenter = 0x1;
constexpr uint32_t kRight = 0x2;
constexpr uint32_t kOwnerDraw = 0xD;
// Alignment and owner draw share one number, so mask before comparing: 0x1001 masks to kCenter,
// with kSunken left out. kOwnerDraw (0xD) contains the kCenter bit too.
constexpr uint32_t kTypeMask = 0x1F;
constexpr uint32_t kNotify = 0x100;
constexpr uint32_t kSunken = 0x1000;
}  // namespace ss

// List boxes.
namespace lb {
// The combo box has messages of the same names with other numbers (kAddString is 0x0143 there), so
// a list message cannot be passed on to a combo box unchanged.
constexpr uint32_t kAddString = 0x0180;
constexpr uint32_t kInsertString = 0x0181;
constexpr uint32_t kDeleteString = 0x0182;
constexpr uint32_t kResetContent = 0x0184;
constexpr uint32_t kSetSel = 0x0185;
constexpr uint32_t kSetCurSel = 0x0186;
constexpr uint32_t kGetSel = 0x0187;
constexpr uint32_t kGetCurSel = 0x0188;
constexpr uint32_t kGetText = 0x0189;
constexpr uint32_t kGetTextLen = 0x018A;
constexpr uint32_t kGetCount = 0x018B;
constexpr uint32_t kSelectString = 0x018C;
constexpr uint32_t kGetTopIndex = 0x018E;
constexpr uint32_t kFindString = 0x018F;
constexpr uint32_t kGetSelCount = 0x0190;
constexpr uint32_t kSetTabStops = 0x0192;
constexpr uint32_t kSetTopIndex = 0x0197;
constexpr uint32_t kGetItemRect = 0x0198;
constexpr uint32_t kGetItemData = 0x0199;
constexpr uint32_t kSetItemData = 0x019A;
constexpr uint32_t kSetItemHeight = 0x01A0;
constexpr uint32_t kGetItemHeight = 0x01A1;
constexpr uint32_t kFindStringExact = 0x01A2;
}  // namespace lb
namespace lbn {
constexpr uint16_t kSelChange = 1;
constexpr uint16_t kDblClk = 2;
constexpr uint16_t kSelCancel = 3;
// The focus codes differ from the combo box's: 4 is kSetFocus from a list box but kKillFocus from
// a combo box.
constexpr uint16_t kSetFocus = 4;
constexpr uint16_t kKillFocus = 5;
}  // namespace lbn
namespace lbs {
constexpr uint32_t kNotify = 0x0001;
constexpr uint32_t kSort = 0x0002;
constexpr uint32_t kMultipleSel = 0x0008;
constexpr uint32_t kOwnerDrawFixed = 0x0010;
constexpr uint32_t kOwnerDrawVariable = 0x0020;
constexpr uint32_t kHasStrings = 0x0040;
constexpr uint32_t kUseTabStops = 0x0080;
constexpr uint32_t kExtendedSel = 0x0800;
}  // namespace lbs
// Signed and as wide as a pointer, so it compares correctly with a message's result. Index 0 is a
// valid answer; test for this value, not for zero.
constexpr intptr_t kLbErr = -1;

// Combo boxes.
namespace cb {
constexpr uint32_t kGetEditSel = 0x0140;
constexpr uint32_t kLimitText = 0x0141;
constexpr uint32_t kSetEditSel = 0x0142;
constexpr uint32_t kAddString = 0x0143;
constexpr uint32_t kDeleteString = 0x0144;
constexpr uint32_t kGetCount = 0x0146;
constexpr uint32_t kGetCurSel = 0x0147;
constexpr uint32_t kGetLbText = 0x0148;
constexpr uint32_t kGetLbTextLen = 0x0149;
constexpr uint32_t kInsertString = 0x014A;
constexpr uint32_t kResetContent = 0x014B;
constexpr uint32_t kFindString = 0x014C;
constexpr uint32_t kSelectString = 0x014D;
constexpr uint32_t kSetCurSel = 0x014E;
constexpr uint32_t kShowDropDown = 0x014F;
constexpr uint32_t kGetItemData = 0x0150;
constexpr uint32_t kSetItemData = 0x0151;
constexpr uint32_t kSetItemHeight = 0x0153;
constexpr uint32_t kGetItemHeight = 0x0154;
constexpr uint32_t kGetDroppedState = 0x0157;
constexpr uint32_t kFindStringExact = 0x0158;
}  // namespace cb
namespace cbn {
// The first two codes match the list box's, the later ones do not, so a parent must know which
// kind of control sent the code.
constexpr uint16_t kSelChange = 1;
constexpr uint16_t kDblClk = 2;
constexpr uint16_t kSetFocus = 3;
constexpr uint16_t kKillFocus = 4;
constexpr uint16_t kEditChange = 5;
constexpr uint16_t kEditUpdate = 6;
constexpr uint16_t kDropDown = 7;
constexpr uint16_t kCloseUp = 8;
constexpr uint16_t kSelEndOk = 9;
constexpr uint16_t kSelEndCancel = 10;
}  // namespace cbn
namespace cbs {
constexpr uint32_t kSimple = 0x0001;
constexpr uint32_t kDropDown = 0x0002;
constexpr uint32_t kDropDownList = 0x0003;
// kDropDownList is 0x3, the bits of kSimple and kDropDown together. Testing for kDropDown alone
// would match it as well, so mask and compare.
constexpr uint32_t kTypeMask = 0x0003;
constexpr uint32_t kOwnerDrawFixed = 0x0010;
constexpr uint32_t kOwnerDrawVariable = 0x0020;
constexpr uint32_t kAutoHScroll = 0x0040;
constexpr uint32_t kSort = 0x0100;
constexpr uint32_t kHasStrings = 0x0200;
}  // namespace cbs
constexpr intptr_t kCbErr = -1;

}  // namespace plat::ctl
