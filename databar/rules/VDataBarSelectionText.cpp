/*
 * Builds the two box texts for a selected row, either by folding its cells in order or from a
 * link's id and description. What the boxes already hold decides where the next value goes, so the
 * order of the cells matters.
 */
#include "databar/rules/VDataBarSelectionText.h"

#include "foundation/VMessageText.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/PrefsStrings.h"

namespace {

std::string FramePrefix(int32_t frame) {
  return frame < 0 ? std::string() : std::to_string(frame) + ": ";
}

}  // namespace

VDataBarSelectionText VDataBarSelectionText::ForCells(const std::vector<SCell>& cells) {
  VDataBarSelectionText out;
  bool holds_expression = false;
  std::string shown_expression;
  for (const SCell& cell : cells) {
    if (cell.has_expression) {
      ++out.expression_count;
      if (out.expression_box.empty()) {
        out.expression_box = cell.expression;
        shown_expression = cell.expression;
        holds_expression = true;
        out.expression_editable = true;
      } else if (holds_expression && cell.expression != shown_expression) {
        out.expression_box = plat::res::load_string(resources::ids::kDataBarMultipleExpressions);
        out.expression_editable = false;
      }
    }
    // Tested after the expression is placed, so an expression cell's own value goes to the value
    // box.
    if (out.expression_box.empty()) {
      if (out.value_box.empty())
        out.value_box = FramePrefix(cell.frame) + cell.value;
      else
        out.expression_box = FramePrefix(cell.frame) + cell.value;
    } else if (out.value_box.empty()) {
      out.value_box = FramePrefix(cell.frame) + cell.value;
    } else {
      // Further values are added without a frame prefix: "12: 1.5" and then 2.5 give "12: 1.5
      // 2.5".
      out.value_box += "    " + cell.value;
    }
  }
  return out;
}

VDataBarSelectionText VDataBarSelectionText::ForLink(int32_t id, const std::string& description) {
  VDataBarSelectionText out;
  std::string info = description;
  // The search can resume at the same place, since the blank put there cannot match again.
  for (size_t at = info.find("\r\n"); at != std::string::npos; at = info.find("\r\n", at))
    info.replace(at, 2, " ");
  out.expression_box = LoadMessageText(resources::ids::kDataBarHyperlinkId, {std::to_string(id)});
  out.value_box = LoadMessageText(resources::ids::kDataBarHyperlinkInfo, {info});
  return out;
}
