#pragma once
// "Thumbnail Layout" (dialog 235): the columns and rows of a thumbnail page (zero for
// automatic), its margins, its label spaces with the automatic sizes found at the last layout,
// the boundary rectangle's thickness and the fixed aspect ratio. OK refuses an aspect ratio
// outside 0.1 to 10 or a thickness outside 1 to 10 with the standard range message and shows
// the dialog again; the page stores what OK hands back.
// VGraphPageEditor is the thumbnail pages' way to this dialog and to "Format Cycle Number
// String"; InstallGraphDialogs installs it.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/IGraphPageEditor.h"

class VDlgThumbnailLayout {
 public:
  VDlgThumbnailLayout() = default;
  virtual ~VDlgThumbnailLayout() = default;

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
  int32_t boundary_thickness = 0;
  bool fixed_aspect = false;
  float aspect_ratio = 0.0f;

  // 1 for OK, 2 for Cancel.
  virtual int DoModal();
};

class VGraphPageEditor : public IGraphPageEditor {
 public:
  bool EditLayout(Layout& layout) override;
  bool EditCycleFormat(std::string& front, std::string& middle) override;
  // The default-parameters dialog of the preferences over the graph's own lists.
  bool EditParameters(std::vector<std::string>& names, std::vector<std::string>& texts) override;
};
