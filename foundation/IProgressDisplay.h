#pragma once
// The progress display that file streams report to: the main frame's progress status bar fills
// it in. Only the user-interface thread calls it.

#include <cstdint>
#include <string>

class IProgressDisplay {
 public:
  virtual ~IProgressDisplay() = default;
  // Shows the text beside a progress control at 0 of 0..100 and turns the wait cursor on.
  virtual void BeginProgress(const std::string& text) = 0;
  // Moves the control to the percentage; the display redraws only when it changed.
  virtual void SetProgress(uint32_t percent) = 0;
  virtual void SetProgressText(const std::string& text) = 0;
  // Hides the control and its text and turns the wait cursor off.
  virtual void EndProgress() = 0;
};
