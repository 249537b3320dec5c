#pragma once
// The texts of the two boxes under the data bar's value list for the selected row. On a tree
// page the row's cells are walked in column order: an expression value shows its expression in
// the expression box (several different ones show "<MULTIPLE>"), and the values are placed
// so that a row of two contexts shows its first value above and its second below, while a row
// with an expression shows the expression below and every value above. A time series' value is
// preceded by its frame index. On the Links and Slides pages the boxes show the link's id and
// description.

#include <cstdint>
#include <string>
#include <vector>

class VDataBarSelectionText {
 public:
  struct SCell {
    std::string value;   // the value as text with its unit
    int32_t frame = -1;  // the frame index of a time series' value, -1 otherwise
    bool has_expression = false;
    std::string expression;  // the expression of an expression value
  };

  std::string value_box;
  std::string expression_box;
  // True while the expression box holds exactly one expression.
  bool expression_editable = false;
  // The number of expression values in the row.
  int32_t expression_count = 0;

  static VDataBarSelectionText ForCells(const std::vector<SCell>& cells);
  static VDataBarSelectionText ForLink(int32_t id, const std::string& description);
};
