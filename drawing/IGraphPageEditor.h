#pragma once
// How a thumbnail page asks a person for its layout ("Thumbnail Layout") and for the texts
// around a key's cycle number ("Format Cycle Number String"), and how a graph asks for the
// temporal parameters it shows: the views install the dialogs at start-up. Without an editor
// the page and its graphs keep what they have.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

class IGraphPageEditor {
 public:
  // What the layout dialog shows and hands back. Columns and rows of 0 are automatic; so are
  // label spaces of 0, beside which the automatic sizes of the last layout are shown.
  struct Layout {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t top_bottom_margin = 0;
    int32_t left_right_margin = 0;
    int32_t top_label_space = 0;
    int32_t side_label_space = 0;
    int32_t bottom_label_space = 0;
    std::string top_auto;
    std::string side_auto;
    std::string bottom_auto;
    int32_t boundary_thickness = 1;
    bool fixed_aspect = false;
    double aspect_ratio = 1.0;
  };

  virtual ~IGraphPageEditor() = default;
  // Shows the layout; on OK it holds the person's values (each within its limits) and the
  // answer is true.
  virtual bool EditLayout(Layout& layout) = 0;
  // Shows the texts before the cycle number and between it and the count; true on OK.
  virtual bool EditCycleFormat(std::string& front, std::string& middle) = 0;
  // Edits a graph's list of temporal parameters (their names and the texts shown for them);
  // true on OK.
  virtual bool EditParameters(std::vector<std::string>& names, std::vector<std::string>& texts) = 0;

  static IGraphPageEditor* Get() { return instance_; }
  // Not owned; null removes the editor.
  static void Install(IGraphPageEditor* editor) { instance_ = editor; }

 private:
  static inline IGraphPageEditor* instance_ = nullptr;
};
