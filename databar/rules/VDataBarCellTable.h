#pragma once
// The cells of the data bar's value list for one folder: one column per event context of the
// folder's trial and one row per quantity, where a row holds the objects that name the same
// quantity in each context (LKneeAngles in "Left" beside RKneeAngles in "Right"). A folder whose
// trial has no contexts gives one column that lists every object.
//
// The table holds the objects it shows without a reference: it is rebuilt whenever the tree or
// the selection changes, and emptied before a folder's objects can go.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

class VData;
class VEventContext;
class VTreeNode;

class VDataBarCellTable {
 public:
  // The background of a cell whose object has dependents (0x00BBGGRR).
  static constexpr int32_t kDependentsBackground = 0x00B4B4FF;
  static constexpr int32_t kSystemColour = -1;

  // Rebuilds the table for the folder's data objects. With a filter other than -1 only the
  // context at that position among the trial's contexts is shown.
  void Build(const VTreeNode& folder, int32_t context_filter);
  void Clear();

  int32_t GetColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  int32_t GetRowCount() const;
  // The object of a cell; null for an empty cell or outside the table.
  VData* GetCell(int32_t row, int32_t column) const;
  // The context a column shows; null for the single column of a folder without contexts.
  VEventContext* GetColumnContext(int32_t column) const;
  // The position of the column's context among the trial's contexts; -1 without one.
  int32_t GetColumnContextIndex(int32_t column) const;
  // The context filter after a click on a column's header: back to every context when one was
  // filtered, else the clicked column's context.
  int32_t ToggledFilter(int32_t filter, int32_t clicked_column) const;
  // True when the table lists the objects without contexts (one "No Context" column).
  bool IsWithoutContexts() const { return without_contexts_; }

  // The text of a cell: the object's name, with " (description)" when it has a description and
  // descriptions are to be shown.
  static std::string CellText(const VData& data, bool show_description);
  // The background of a cell: the system colour, or pink when the object has dependents.
  static int32_t CellBackground(const VData& data);

 private:
  struct Column {
    VEventContext* context = nullptr;
    int32_t context_index = -1;
    std::vector<VData*> cells;  // one per row
  };

  void SortRows();
  std::string SortKey(int32_t row) const;

  std::vector<Column> columns_;
  bool without_contexts_ = false;
};
