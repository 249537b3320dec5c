#pragma once
// "Label Area Properties" (dialog 230): the font size, face and colour of a label and up to three
// label strings under their captions. The opener fills the members, runs the dialog and reads
// them back after OK; the dialog changes nothing in the visual tree itself.
// VLabelAreaEditor is the graph labels' and graph panes' way to it and VAxisRangeEditor the rulers'
// way to "Axis Properties" (dialog 175); InstallGraphDialogs installs both.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/ILabelEditor.h"
#include "drawing/IRangeEditor.h"
#include "platform/dlg/Dialog.h"

class VDlgPropertyFont : public plat::dlg::Dialog {
 public:
  static constexpr int32_t kColourButton = 1255;
  static constexpr int32_t kGridButton = 1258;

  explicit VDlgPropertyFont(plat::Handle parent = plat::kNullHandle);

  int32_t font_size = 0;  // points
  std::string font_face;
  // Pure blue until the opener sets it.
  uint32_t colour = 0xFF0000;
  std::array<std::string, 3> row_captions;
  std::array<std::string, 3> row_strings;
  std::vector<std::string> placeholders;
  std::string title;
  bool vertical = false;
  bool save_as_defaults = false;
  bool apply_font_to_page = false;
  bool apply_strings_to_page = false;
  // Which options the dialog offers; one not offered is disabled and keeps its value.
  bool enable_vertical = true;
  bool enable_apply_font_to_page = true;
  bool enable_apply_strings_to_page = false;
  bool enable_save_as_defaults = true;
  bool enable_grid_button = false;
  // Handed to "Grid Settings" by "Set Grid Properties"; the opener fills them when it offers
  // the button.
  double grid_spacing = 0.0;
  int32_t grid_mark_size = 0;
  uint32_t grid_primary_colour = 0;
  uint32_t grid_secondary_colour = 0;
  uint32_t grid_background_colour = 0;

  // 1 for OK, 2 for Cancel (also when the dialog cannot be shown). A row whose caption is empty
  // is not offered and keeps its string. "Font Color:" shows the colour and opens the colour
  // chooser; "Set Grid Properties" opens "Grid Settings" at once, whose OK copies the grid back.
  virtual int DoModal();
  // The placeholders the row combos list: each once, leaving out one that an entry listed
  // before it already begins with (ignoring case).
  std::vector<std::string> OfferedPlaceholders() const;

 protected:
  bool on_init_dialog() override;
  void on_ok() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  plat::dlg::LResult on_message(uint32_t message, plat::dlg::WParam wparam,
                                plat::dlg::LParam lparam) override;

 private:
  void RunGridSettings();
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
