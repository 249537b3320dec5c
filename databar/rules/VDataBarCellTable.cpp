/*
 * Arranges a folder's data objects in columns by event context and in rows by quantity. Build
 * makes the columns from the contexts of the first object's trial, places each object of a shown
 * context once together with its partners, drops empty columns and sorts the rows. Each column
 * holds the same number of cells, and the getters and the sort depend on that. A change to the
 * placing or sorting therefore has to treat all columns alike.
 */
#include "databar/rules/VDataBarCellTable.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "datamodel/VData.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"

namespace {

// The contexts of an Events folder: its children in order up to the first that is not one.
std::vector<VEventContext*> ContextsOf(const VTreeNode* events) {
  std::vector<VEventContext*> contexts;
  if (!events) return contexts;
  for (int32_t i = 0; i < events->GetChildCount(); ++i) {
    auto* context = dynamic_cast<VEventContext*>(events->GetChild(i));
    // Stopping instead of skipping keeps a context's position in the result equal to its child
    // index in the folder, and the context filter counts by that position.
    if (!context) break;
    contexts.push_back(context);
  }
  return contexts;
}

}  // namespace

void VDataBarCellTable::Clear() {
  columns_.clear();
  without_contexts_ = false;
}

int32_t VDataBarCellTable::GetRowCount() const {
  // The first column can speak for all of them because their cell lists have equal length.
  return columns_.empty() ? 0 : static_cast<int32_t>(columns_.front().cells.size());
}

VData* VDataBarCellTable::GetCell(int32_t row, int32_t column) const {
  if (column < 0 || column >= GetColumnCount() || row < 0 || row >= GetRowCount()) return nullptr;
  return columns_[static_cast<size_t>(column)].cells[static_cast<size_t>(row)];
}

VEventContext* VDataBarCellTable::GetColumnContext(int32_t column) const {
  if (column < 0 || column >= GetColumnCount()) return nullptr;
  return columns_[static_cast<size_t>(column)].context;
}

int32_t VDataBarCellTable::GetColumnContextIndex(int32_t column) const {
  if (column < 0 || column >= GetColumnCount()) return -1;
  // This is the position among the trial's contexts, not among the columns shown. With the filter
  // at 1, the only column is column 0 and its context index is 1.
  return columns_[static_cast<size_t>(column)].context_index;
}

int32_t VDataBarCellTable::ToggledFilter(int32_t filter, int32_t clicked_column) const {
  // With filter 1, a click on any column gives -1. With filter -1, a click on a column whose
  // context index is 1 gives 1, and a column without a context leaves it at -1.
  if (filter != -1) return -1;
  return GetColumnContextIndex(clicked_column);
}

void VDataBarCellTable::Build(const VTreeNode& folder, int32_t context_filter) {
  Clear();
  const int32_t count = folder.GetDataCount();
  if (count == 0) return;

  // The first object's events folder supplies the contexts for the whole table, so the folder's
  // objects are taken to share one trial.
  const std::vector<VEventContext*> all = ContextsOf(folder.GetData(0)->FindEventsFolder());
  if (all.empty()) {
    without_contexts_ = true;
    Column column;
    for (int32_t i = 0; i < count; ++i) column.cells.push_back(folder.GetData(i));
    columns_.push_back(std::move(column));
    SortRows();
    return;
  }

  for (size_t i = 0; i < all.size(); ++i) {
    // The index stored below is the unfiltered one. A filter beyond the last context leaves no
    // columns and so an empty table.
    if (context_filter != -1 && static_cast<int32_t>(i) != context_filter) continue;
    Column column;
    column.context = all[i];
    column.context_index = static_cast<int32_t>(i);
    columns_.push_back(std::move(column));
  }
  auto column_of = [this](const VEventContext* context) -> int32_t {
    for (size_t c = 0; c < columns_.size(); ++c)
      if (columns_[c].context == context) return static_cast<int32_t>(c);
    return -1;
  };

  std::vector<const VData*> placed;
  auto is_placed = [&placed](const VData* data) {
    return std::find(placed.begin(), placed.end(), data) != placed.end();
  };
  for (int32_t i = 0; i < count; ++i) {
    VData* data = folder.GetData(i);
    if (is_placed(data)) continue;
    VEventContext* own = data->GetEventContext();
    const int32_t own_column = column_of(own);
    // Objects without a context, or whose context is filtered out, get no row.
    if (own_column < 0) continue;
    placed.push_back(data);
    const std::string name = data->GetName(false);
    for (size_t c = 0; c < columns_.size(); ++c) {
      VData* cell = nullptr;
      if (static_cast<int32_t>(c) == own_column) {
        cell = data;
      } else {
        // Asks the column's context for its own form of the name: LKneeAngles of "Left" is looked
        // up as RKneeAngles for "Right". The cell stays null when there is no translation or no
        // fitting partner.
        const std::string translated = columns_[c].context->TranslateName(name, own);
        VData* partner = translated.empty() ? nullptr : folder.FindData(translated, false, false);
        // A partner already shown in another row stays there, so no object shows twice.
        if (partner && partner != data && !is_placed(partner) &&
            partner->GetEventContext() == columns_[c].context) {
          cell = partner;
          placed.push_back(partner);
        }
      }
      // Pushed even when null, so that each row adds one cell to each column.
      columns_[c].cells.push_back(cell);
    }
  }

  // Columns empty in every row go.
  std::erase_if(columns_, [](const Column& column) {
    // Also true for a column with no cells at all, so when no object was placed all columns go and
    // the table is empty.
    return std::all_of(column.cells.begin(), column.cells.end(),
                       [](const VData* cell) { return cell == nullptr; });
  });
  SortRows();
}

std::string VDataBarCellTable::SortKey(int32_t row) const {
  // Needs at least one column; SortRows makes sure of that by returning early below two rows.
  const VEventContext* first = columns_.front().context;
  for (const Column& column : columns_) {
    const VData* cell = column.cells[static_cast<size_t>(row)];
    if (!cell) continue;
    std::string name = cell->GetName(false);
    if (first && column.context != first) {
      // Rows are ordered by the name the quantity has in the first column's context. A row with
      // only RKneeAngles sorts as LKneeAngles when "Left" comes first, and keeps its own name if
      // there is no translation.
      std::string back = first->TranslateName(name, column.context);
      if (!back.empty()) name = std::move(back);
    }
    return name;
  }
  return {};
}

void VDataBarCellTable::SortRows() {
  const int32_t rows = GetRowCount();
  if (rows < 2) return;
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(rows));
  // The keys are read from the cells, so they are all taken before any column is reordered.
  for (int32_t r = 0; r < rows; ++r) keys.push_back(SortKey(r));
  std::vector<size_t> order(static_cast<size_t>(rows));
  std::iota(order.begin(), order.end(), size_t{0});
  // Rows with equal keys keep the folder's order. The comparison is by character code, so "Z"
  // comes before "a".
  std::stable_sort(order.begin(), order.end(),
                   [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
  // The same order is applied to each column, which keeps the partners of a row side by side.
  for (Column& column : columns_) {
    std::vector<VData*> sorted;
    sorted.reserve(order.size());
    for (size_t index : order) sorted.push_back(column.cells[index]);
    column.cells = std::move(sorted);
  }
}

std::string VDataBarCellTable::CellText(const VData& data, bool show_description) {
  std::string text = data.GetName(false);
  const std::string& description = data.GetDescriptionText();
  if (show_description && !description.empty()) text += " (" + description + ")";
  return text;
}

int32_t VDataBarCellTable::CellBackground(const VData& data) {
  return data.HasNoDependents() ? kSystemColour : kDependentsBackground;
}
