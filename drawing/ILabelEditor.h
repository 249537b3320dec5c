#pragma once
// How a graph label asks a person for its text and font: the "Label Area Properties" dialog,
// installed at start-up by the views. Without an editor the label commands are not taken.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ILabelEditor {
 public:
  // The grid of a graph's label band, offered through "Set Grid Properties".
  struct Grid {
    double spacing = 0.0;
    int32_t mark_size = 0;
    uint32_t primary_colour = 0;
    uint32_t secondary_colour = 0;
    uint32_t background_colour = 0;
  };

  // What the dialog shows and hands back: the font, the colour and up to three label strings
  // (a row whose caption is empty is not offered). The options are offered only where their
  // `offer_` flag is set; an option not offered keeps its value.
  struct Request {
    int32_t size_points = 0;
    std::string face;
    uint32_t colour = 0;
    std::array<std::string, 3> captions;
    std::array<std::string, 3> strings;
    std::vector<std::string> placeholders;
    // The dialog's caption; empty keeps the dialog's own.
    std::string title;
    bool vertical = false;
    bool save_as_defaults = false;
    bool apply_font_to_page = false;
    bool apply_strings_to_page = false;
    bool offer_vertical = false;
    bool offer_save_as_defaults = false;
    bool offer_apply_font_to_page = false;
    bool offer_apply_strings_to_page = false;
    bool offer_grid = false;
    Grid grid;
  };

  virtual ~ILabelEditor() = default;
  // Shows the request; the request holds the person's values afterwards, OK or not. True on OK.
  virtual bool EditLabel(Request& request) = 0;

  static ILabelEditor* Get() { return instance_; }
  // Not owned; null removes the editor.
  static void Install(ILabelEditor* editor) { instance_ = editor; }

 private:
  static inline ILabelEditor* instance_ = nullptr;
};
