#pragma once
// The flags of menu items, with the numbers the system's callers pass and test for. One word
// carries the item's type (string, separator, owner-drawn, pop-up), its state (greyed, checked,
// default) and, for the calls that name an item, whether the item is named by command id or by
// position.

#include <cstdint>

namespace plat::menu {

// Type.
constexpr uint32_t kString = 0x0000;
constexpr uint32_t kBitmap = 0x0004;
constexpr uint32_t kPopup = 0x0010;
constexpr uint32_t kMenuBarBreak = 0x0020;
constexpr uint32_t kMenuBreak = 0x0040;
constexpr uint32_t kOwnerDraw = 0x0100;
constexpr uint32_t kRadioCheck = 0x0200;
constexpr uint32_t kSeparator = 0x0800;
// State.
constexpr uint32_t kEnabled = 0x0000;
constexpr uint32_t kUnchecked = 0x0000;
constexpr uint32_t kGrayed = 0x0001;
constexpr uint32_t kDisabled = 0x0002;
constexpr uint32_t kChecked = 0x0008;
constexpr uint32_t kHilite = 0x0080;
constexpr uint32_t kDefault = 0x1000;
// How an item is named.
constexpr uint32_t kByCommand = 0x0000;
constexpr uint32_t kByPosition = 0x0400;

constexpr uint32_t kTypeMask =
    kBitmap | kMenuBarBreak | kMenuBreak | kOwnerDraw | kRadioCheck | kSeparator;
constexpr uint32_t kStateMask = kGrayed | kDisabled | kChecked | kHilite | kDefault;

// "No item": the answer of a lookup that found nothing, and the position that appends.
constexpr uint32_t kNoItem = 0xFFFFFFFFu;

// Options of Menu::default_item.
constexpr uint32_t kDefaultUseDisabled = 0x0001;
constexpr uint32_t kDefaultGoIntoPopups = 0x0002;

}  // namespace plat::menu
