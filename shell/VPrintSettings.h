#pragma once
// The choices of the print set-up that printing uses; the application keeps them for the session.

#include <cstdint>
#include <string>

// What printing uses: the printer's name (empty: the system's default), the paper by the
// platform's paper numbers and the orientation.
struct VPrintSettings {
  static constexpr int16_t kPaperLetter = 1;
  static constexpr int16_t kPaperLegal = 5;
  static constexpr int16_t kPaperA3 = 8;
  static constexpr int16_t kPaperA4 = 9;
  static constexpr int16_t kPaperA5 = 11;

  std::string printer;
  int16_t paper = kPaperA4;
  bool landscape = false;

  bool operator==(const VPrintSettings&) const = default;
};
