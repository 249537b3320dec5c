/*
 * Names the numbers from which the style words of dialog templates are put together. The window
 * styles fill the upper sixteen bits and combine with the dialog or control styles in the lower
 * sixteen. A lower value has a meaning only together with its window class: 0x2 is a check box, a
 * right-aligned static, a sorted list or a drop-down combo box.
 */
#pragma once
// Window and control style bits used by dialog templates, with the numbers the system's
// templates and callers use.

#include <cstdint>

namespace plat::res::style {

// Windows.
constexpr uint32_t kPopup = 0x80000000u;
constexpr uint32_t kChild = 0x40000000u;
constexpr uint32_t kVisible = 0x10000000u;
constexpr uint32_t kDisabled = 0x08000000u;
// Contains the kBorder bit, so a test for a caption must compare the masked value with kCaption,
// not with zero.
constexpr uint32_t kCaption = 0x00C00000u;
constexpr uint32_t kBorder = 0x00800000u;
constexpr uint32_t kVScroll = 0x00200000u;
constexpr uint32_t kHScroll = 0x00100000u;
constexpr uint32_t kSysMenu = 0x00080000u;
constexpr uint32_t kThickFrame = 0x00040000u;
constexpr uint32_t kGroup = 0x00020000u;
constexpr uint32_t kTabStop = 0x00010000u;
// Extended window styles.
constexpr uint32_t kExClientEdge = 0x00000200u;
// Equal to kGroup, but meant for the separate extended style word.
constexpr uint32_t kExStaticEdge = 0x00020000u;
// Dialogs.
constexpr uint32_t kDialogSetFont = 0x40u;
constexpr uint32_t kDialogModalFrame = 0x80u;
constexpr uint32_t kDialogControl = 0x400u;
constexpr uint32_t kDialogCenter = 0x800u;
// Buttons.
constexpr uint32_t kPushButton = 0x0u;
constexpr uint32_t kDefPushButton = 0x1u;
constexpr uint32_t kCheckBox = 0x2u;
// The button kinds are numbers, not flags: 0x3 holds the bits of both 0x1 and 0x2, so testing one
// bit cannot tell them apart.
constexpr uint32_t kAutoCheckBox = 0x3u;
constexpr uint32_t kRadioButton = 0x4u;
constexpr uint32_t kGroupBox = 0x7u;
constexpr uint32_t kAutoRadioButton = 0x9u;
constexpr uint32_t kOwnerDrawButton = 0xBu;
// Edits.
constexpr uint32_t kEditLeft = 0x0u;
constexpr uint32_t kEditMultiLine = 0x4u;
constexpr uint32_t kEditAutoVScroll = 0x40u;
constexpr uint32_t kEditAutoHScroll = 0x80u;
constexpr uint32_t kEditReadOnly = 0x800u;
constexpr uint32_t kEditNumber = 0x2000u;
// Statics.
constexpr uint32_t kStaticLeft = 0x0u;
constexpr uint32_t kStaticCenter = 0x1u;
constexpr uint32_t kStaticRight = 0x2u;
constexpr uint32_t kStaticIcon = 0x3u;
constexpr uint32_t kStaticBitmap = 0xEu;
// List and combo boxes.
constexpr uint32_t kListNotify = 0x1u;
constexpr uint32_t kListSort = 0x2u;
constexpr uint32_t kComboDropDown = 0x2u;
constexpr uint32_t kComboDropDownList = 0x3u;

}  // namespace plat::res::style
