#pragma once
// The main frame's status bar. Besides its panes it can show, at its left end, a progress
// control with a text beside it while a long operation runs: file streams report the share of a
// report read or written through it, and exports, importers and the data bar show their own
// texts and progress.
//
// Layout within the bar's client rectangle (l, t, r, b): the progress control at (l + 5, t + 2),
// progress-width wide and (b - 2) - (t + 2) tall; the text from l + 5 + width + 5 to r - 5 over
// the full height.
//
// User-interface thread only.

#include <cstdint>
#include <span>
#include <string>

#include "foundation/IProgressDisplay.h"
#include "platform/fw/StatusBar.h"

class VProgressStatusBar : public plat::fw::StatusBar, public IProgressDisplay {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint32_t kProgressControlId = 0xFFFF;
  static constexpr int32_t kDefaultProgressWidth = 160;

  VProgressStatusBar();
  ~VProgressStatusBar() override;

  // The bar with its text and (hidden) progress controls.
  bool create(plat::fw::FrameWnd& frame, uint32_t style, uint32_t id);
  // The panes of the ids; each indicator is as wide as its text needs in the bar's font.
  bool SetIndicators(std::span<const uint32_t> ids);

  // Shows the text beside the progress at 0 of 0..100, repaints at once and shows the wait
  // cursor.
  void BeginProgress(const std::string& text) override;
  // A percentage that differs from the last one is kept and, while shown, becomes the position.
  void SetProgress(uint32_t percent) override;
  // While shown, the bar is laid out and repainted at once.
  void SetProgressText(const std::string& text) override;
  // Hides both controls, repaints at once and ends the wait cursor.
  void EndProgress() override;
  void Layout();

  bool IsProgressShown() const { return shown_ != 0; }
  int32_t GetLastPosition() const { return position_; }
  int32_t GetProgressWidth() const { return progress_width_; }
  plat::Handle GetTextControl() const { return text_; }
  plat::Handle GetProgressControl() const { return progress_; }

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  void ShowControls(bool show);
  void UpdateNow();

  plat::Handle text_ = plat::kNullHandle;
  plat::Handle progress_ = plat::kNullHandle;
  int32_t position_ = 0;
  int32_t progress_width_ = kDefaultProgressWidth;
  int32_t shown_ = 0;
};
