#pragma once
// "Grid Settings" (dialog 234): the spacing and mark size of a graph's grid and its primary,
// secondary and background colours, each on a colour button whose text is the colour as a
// number. Opened only from the label dialog's "Set Grid Properties"; the opener fills the
// members and reads them back after OK.
//
// User-interface thread only.

#include <cstdint>

class VDlgPropertiesGrid {
 public:
  VDlgPropertiesGrid() = default;
  virtual ~VDlgPropertiesGrid() = default;

  double spacing = 0.0;
  int32_t mark_size = 0;
  uint32_t primary_colour = 0;
  uint32_t secondary_colour = 0;
  uint32_t background_colour = 0;

  // 1 for OK, 2 for Cancel. A field that holds no number keeps its value.
  virtual int DoModal();
};
