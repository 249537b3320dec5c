#pragma once
// "Label Area Properties" (dialog 230): the font size, face and colour of a label and up to three
// label strings under their captions. The opener fills the members, runs the dialog and reads
// them back after OK; the dialog changes nothing in the visual tree itself.
// VLabelAreaEditor is the graph labels' way to it and VAxisRangeEditor the rulers' way to
// "Axis Properties" (dialog 175); InstallGraphDialogs installs both.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/ILabelEditor.h"
#include "drawing/IRangeEditor.h"

class VDlgPropertyFont {
 public:
  VDlgPropertyFont() = default;
  virtual ~VDlgPropertyFont() = default;

  int32_t font_size = 0;  // points
  std::string font_face;
  // Pure blue until the opener sets it.
  uint32_t colour = 0xFF0000;
  std::array<std::string, 3> row_captions;
  std::array<std::string, 3> row_strings;
  std::vector<std::string> placeholders;
  std::string title;

  // 1 for OK, 2 for Cancel. A row whose caption is empty is not offered and keeps its string.
  virtual int DoModal();
};

class VLabelAreaEditor : public ILabelEditor {
 public:
  bool EditLabel(Request& request) override;
};

class VAxisRangeEditor : public IRangeEditor {
 public:
  // The limits in the range's unit; OK with a minimum below the maximum gives the new range,
  // anything else tells the person the range is illegal and asks again.
  bool EditRange(VRange& range) override;
};
