/*
 * Names the key codes that injected input carries and that index the key-state tables. Mouse
 * buttons have codes too, so they share those tables with the keyboard, and the codes here fit in
 * one byte, as the lookups mask with 0xFF.
 */
#pragma once
// Virtual key codes, with the numbers the system's code compares against.

#include <cstdint>

namespace plat::ui::vk {

constexpr uint32_t kLButton = 0x01;
constexpr uint32_t kRButton = 0x02;
constexpr uint32_t kCancel = 0x03;
constexpr uint32_t kMButton = 0x04;
constexpr uint32_t kBack = 0x08;
constexpr uint32_t kTab = 0x09;
constexpr uint32_t kReturn = 0x0D;
constexpr uint32_t kShift = 0x10;
constexpr uint32_t kControl = 0x11;
constexpr uint32_t kMenu = 0x12;  // Alt
constexpr uint32_t kPause = 0x13;
constexpr uint32_t kCapital = 0x14;
constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kSpace = 0x20;
constexpr uint32_t kPrior = 0x21;
constexpr uint32_t kNext = 0x22;
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;
constexpr uint32_t kInsert = 0x2D;
constexpr uint32_t kDelete = 0x2E;
// '0'..'9' and 'A'..'Z' are their own ASCII codes.
constexpr uint32_t kNumpad0 = 0x60;
// The numeric pad digits run up from kNumpad0, so 9 is 0x69, just below this code.
constexpr uint32_t kMultiply = 0x6A;
constexpr uint32_t kAdd = 0x6B;
constexpr uint32_t kSubtract = 0x6D;
constexpr uint32_t kDecimal = 0x6E;
constexpr uint32_t kDivide = 0x6F;
// Function keys are consecutive: F5 is kF1 + 4, or 0x74, and kF12 is kF1 + 11.
constexpr uint32_t kF1 = 0x70;
constexpr uint32_t kF12 = 0x7B;
constexpr uint32_t kNumLock = 0x90;
constexpr uint32_t kScroll = 0x91;
constexpr uint32_t kLShift = 0xA0;
constexpr uint32_t kRShift = 0xA1;
constexpr uint32_t kLControl = 0xA2;
constexpr uint32_t kRControl = 0xA3;

}  // namespace plat::ui::vk
