#pragma once
// The print set-up of the programs' File menu (command 57606): its dialog (1538 "Print Setup")
// and the names of the paper sizes it offers.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"
#include "platform/res/ResourceModule.h"

namespace resources {

namespace ids {
inline constexpr uint32_t kPrintSetupDialog = 1538;
// The dialog's controls: the printer and the paper size (drop-down lists), and the orientation
// (Portrait, then Landscape).
inline constexpr int32_t kPrintSetupPrinterList = 1139;
inline constexpr int32_t kPrintSetupPaperList = 1137;
inline constexpr int32_t kPrintSetupPortrait = 1056;
inline constexpr int32_t kPrintSetupLandscape = 1057;
// The paper sizes, in the order the dialog lists them.
inline constexpr uint32_t kPaperLetter = 0xF0B0;
inline constexpr uint32_t kPaperLegal = 0xF0B1;
inline constexpr uint32_t kPaperA3 = 0xF0B2;
inline constexpr uint32_t kPaperA4 = 0xF0B3;
inline constexpr uint32_t kPaperA5 = 0xF0B4;
// The printer entry when the system knows no printer.
inline constexpr uint32_t kNoPrinter = 0xF0B5;
}  // namespace ids

std::span<const plat::res::DialogResource> print_setup_dialogs();
std::span<const plat::res::StringEntry> print_setup_strings();

}  // namespace resources
