#pragma once
// A filter for the run-time library's memory-leak report, one report line at a time: the dump
// from "Detected memory leaks!\n" up to "Object dump complete.\n" is held back, and that closing
// line is printed. Nothing installs it by default; a build with leak reporting may.

#include <string_view>

namespace UtilsWindows {

class VMFCMemoryLeakDetector {
 public:
  VMFCMemoryLeakDetector() = default;

  // True when the line is handled and must not be printed.
  bool Filter(std::string_view line);
  bool IsSuppressing() const { return suppressing_; }

  // The program-wide filter.
  static VMFCMemoryLeakDetector& Instance();

 private:
  bool suppressing_ = false;
};

}  // namespace UtilsWindows
