/*
 * Holds back a leak dump with one flag kept between lines; a marker line must match whole, newline
 * included, to switch it.
 */
#include "foundation/VMFCMemoryLeakDetector.h"

namespace UtilsWindows {

bool VMFCMemoryLeakDetector::Filter(std::string_view line) {
  if (!suppressing_ && line != "Detected memory leaks!\n") return false;
  if (line == "Object dump complete.\n") {
    suppressing_ = false;
    return false;
  }
  suppressing_ = true;
  return true;
}

VMFCMemoryLeakDetector& VMFCMemoryLeakDetector::Instance() {
  static VMFCMemoryLeakDetector detector;
  return detector;
}

}  // namespace UtilsWindows
