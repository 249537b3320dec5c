/*
 * These masks are combined with | into a 32-bit style word and tested with &. Window, extended
 * window and class bits are separate number spaces: 0x8 is kExTopmost in one and kDblClks in
 * another, so a mask has meaning only against its own word. Bits taken from res::style are defined
 * there, so a change to them belongs in that header.
 */
#pragma once
// Window, extended window and class style bits, with the numbers the system's code uses.

#include <cstdint>

#include "platform/res/WindowStyles.h"

namespace plat::ui::ws {

// Zero, so no test with & can find it; it is what remains when neither kPopup nor kChild is set.
constexpr uint32_t kOverlapped = 0x00000000u;
constexpr uint32_t kPopup = res::style::kPopup;
constexpr uint32_t kChild = res::style::kChild;
constexpr uint32_t kMinimize = 0x20000000u;
constexpr uint32_t kVisible = res::style::kVisible;
constexpr uint32_t kDisabled = res::style::kDisabled;
constexpr uint32_t kClipSiblings = 0x04000000u;
constexpr uint32_t kClipChildren = 0x02000000u;
constexpr uint32_t kMaximize = 0x01000000u;
constexpr uint32_t kCaption = res::style::kCaption;  // border and dialog frame together
constexpr uint32_t kBorder = res::style::kBorder;
constexpr uint32_t kDlgFrame = 0x00400000u;
constexpr uint32_t kVScroll = res::style::kVScroll;
constexpr uint32_t kHScroll = res::style::kHScroll;
constexpr uint32_t kSysMenu = res::style::kSysMenu;
constexpr uint32_t kThickFrame = res::style::kThickFrame;
constexpr uint32_t kMinimizeBox = 0x00020000u;
constexpr uint32_t kMaximizeBox = 0x00010000u;
// Holds several bits: (style & mask) == mask asks for all of them, while a nonzero result proves
// just one.
constexpr uint32_t kOverlappedWindow =
    kOverlapped | kCaption | kSysMenu | kThickFrame | kMinimizeBox | kMaximizeBox;

constexpr uint32_t kExDlgModalFrame = 0x00000001u;
constexpr uint32_t kExNoParentNotify = 0x00000004u;
constexpr uint32_t kExTopmost = 0x00000008u;
constexpr uint32_t kExAcceptFiles = 0x00000010u;  // takes files dropped from the desktop
constexpr uint32_t kExMdiChild = 0x00000040u;
constexpr uint32_t kExToolWindow = 0x00000080u;
constexpr uint32_t kExWindowEdge = 0x00000100u;
constexpr uint32_t kExClientEdge = res::style::kExClientEdge;
constexpr uint32_t kExStaticEdge = res::style::kExStaticEdge;

}  // namespace plat::ui::ws

namespace plat::ui::cs {

constexpr uint32_t kVRedraw = 0x0001u;
constexpr uint32_t kHRedraw = 0x0002u;
constexpr uint32_t kDblClks = 0x0008u;
constexpr uint32_t kOwnDC = 0x0020u;
constexpr uint32_t kSaveBits = 0x0800u;

}  // namespace plat::ui::cs
