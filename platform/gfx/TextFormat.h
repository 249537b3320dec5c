#pragma once
// Flags of text output, with the system's numbers: the reference point of text_out(), the
// options of ext_text_out() and the layout of draw_text().

#include <cstdint>

namespace plat::gfx {

namespace text_align {
constexpr uint32_t NoUpdateCp = 0;
constexpr uint32_t UpdateCp = 1;
constexpr uint32_t Left = 0;
constexpr uint32_t Right = 2;
constexpr uint32_t Center = 6;
constexpr uint32_t Top = 0;
constexpr uint32_t Bottom = 8;
constexpr uint32_t Baseline = 24;
constexpr uint32_t HorizontalMask = 6;
constexpr uint32_t VerticalMask = 24;
}  // namespace text_align

namespace text_out_option {
constexpr uint32_t Opaque = 0x0002;
constexpr uint32_t Clipped = 0x0004;
}  // namespace text_out_option

namespace draw_text_flag {
constexpr uint32_t Top = 0x00000000;
constexpr uint32_t Left = 0x00000000;
constexpr uint32_t Center = 0x00000001;
constexpr uint32_t Right = 0x00000002;
constexpr uint32_t VCenter = 0x00000004;
constexpr uint32_t Bottom = 0x00000008;
constexpr uint32_t WordBreak = 0x00000010;
constexpr uint32_t SingleLine = 0x00000020;
constexpr uint32_t ExpandTabs = 0x00000040;
constexpr uint32_t TabStop = 0x00000080;
constexpr uint32_t NoClip = 0x00000100;
constexpr uint32_t ExternalLeading = 0x00000200;
constexpr uint32_t CalcRect = 0x00000400;
constexpr uint32_t NoPrefix = 0x00000800;
constexpr uint32_t Internal = 0x00001000;
constexpr uint32_t EditControl = 0x00002000;
constexpr uint32_t PathEllipsis = 0x00004000;
constexpr uint32_t EndEllipsis = 0x00008000;
constexpr uint32_t ModifyString = 0x00010000;
constexpr uint32_t RtlReading = 0x00020000;
constexpr uint32_t WordEllipsis = 0x00040000;
constexpr uint32_t HidePrefix = 0x00100000;
constexpr uint32_t PrefixOnly = 0x00200000;
}  // namespace draw_text_flag

// Background of text, hatched brushes and dashed pens (the system's numbers).
enum class BkMode : int32_t { Transparent = 1, Opaque = 2 };

}  // namespace plat::gfx
