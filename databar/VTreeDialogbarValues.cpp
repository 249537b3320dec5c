// The value list and the two boxes of the data bar.

#include <algorithm>
#include <cmath>
#include <string>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/rules/VDataBarSelectionText.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVectorTriple.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/ListView.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"
#include "views/IReportDocument.h"
#include "views/VHyperBase.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkRegister.h"
#include "views/VReportServices.h"
#include "views/VValdrinTimeManager.h"

namespace ui = plat::ui;
namespace ctl = plat::ctl;

namespace {

// String resource for the title of a column that has no context; FillRows loads it.
constexpr uint32_t kNoContextText = 52071;

int32_t ColumnCount(const VListCtrl& list) { return list.GetColumnCount(); }

// The first marker of the trial the series belongs to: its frames are numbered as the file
// numbers them, the file's first frame at the time 0.
const VDataTimeSeries* TrialsFirstMarker(const VDataTimeSeries& series) {
  // Climbs from the series to its file node, then looks down for the trajectories node. Each step
  // checks the one before it, so a series without an owner, a file or trajectories ends in a null
  // result.
  VTreeNode* owner = series.GetParent();
  VTreeNode* trial = owner ? owner->FindAncestorOfType(element_type::kFile) : nullptr;
  VTreeNode* markers = trial ? trial->FindNodeOfType(element_type::kTrajectories) : nullptr;
  for (int32_t i = 0; markers != nullptr && i < markers->GetDataCount(); ++i) {
    const auto* marker = dynamic_cast<const VDataTimeSeries*>(markers->GetData(i));
    // A marker without a time unit is passed over, so SampleLabel can use the unit of the marker
    // it gets without another check.
    if (marker != nullptr && marker->GetTimeUnit() != nullptr) return marker;
  }
  return nullptr;
}

// The number a row's sample is shown under: every row of a trial counts its own samples the way
// the trial's markers count their frames, from 1 at the file's first frame (a channel at four
// samples a frame: 1 to 4 in frame 1, 5 to 8 in frame 2), so that rows at one rate show one
// number at one clock. A series of a trial without markers shows its own sample.
int32_t SampleLabel(const VDataTimeSeries& series, int32_t sample) {
  const VDataTimeSeries* marker = TrialsFirstMarker(series);
  // Without a marker to count by, or for that marker itself, the number needs no shift.
  if (marker == nullptr || marker == &series) return sample;
  // The series' own time unit is used unchecked, so the caller must have made sure it exists;
  // ShowSelectionValues does so before it asks for a label.
  const VUnit* own = series.GetTimeUnit();
  // FromBase(0.0) gives the number each unit assigns to time 0, and the difference between the two
  // is the shift. If the marker's unit gives 1 and a channel's own unit gives 0, sample 5 is shown
  // as 5 + 1 - 0 = 6. Rounding comes before the integer arithmetic, so a result such as 0.9999
  // counts as 1 and not as 0.
  const long first_frame = std::lround(marker->GetTimeUnit()->FromBase(0.0));
  const long own_first = std::lround(own->FromBase(0.0));
  return static_cast<int32_t>(sample + first_frame - own_first);
}

}  // namespace

void VTreeDialogbar::ClearList() {
  // Without a window there are no rows or columns to remove, but the cell table still has to drop
  // its pointers, because it does not keep the objects alive.
  if (!list_ || !list_->has_window()) {
    cells_.Clear();
    return;
  }
  cells_.Clear();
  list_->DeleteAllItems();
  // Columns go from the last to the first, so a deletion does not shift the position of one still
  // to be deleted.
  for (int32_t column = ColumnCount(*list_) - 1; column >= 0; --column) {
    if (ColumnCount(*list_) > 1 && !list_shows_links_) {
      widths_.Set(column,
                  static_cast<int32_t>(ui::send_message(list_->handle(), ctl::lvm::kGetColumnWidth,
                                                        static_cast<ui::WParam>(column), 0)));
    }
    ui::send_message(list_->handle(), ctl::lvm::kDeleteColumn, static_cast<ui::WParam>(column), 0);
  }
  // Reset only here, because the loop above still reads the flag. FillLinkList therefore sets it
  // after its own call of this method.
  list_shows_links_ = false;
}

void VTreeDialogbar::FillValueList(VTreeNode* node) {
  if (!list_ || !list_->has_window()) return;
  // A refill that arrives while the list is rebuilt leaves the list alone.
  if (!list_->BeginUpdate()) return;
  // Rows that show the same objects after the refill stay selected. The objects are only
  // compared, never reached: some may be gone.
  std::vector<const VData*> selected;
  // Both kinds of selection have to be collected before ClearList, which empties the cells and
  // rows and resets the flag that tells which kind applies.
  if (!list_shows_links_) {
    for (int32_t row : SelectedRows()) {
      for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
        if (VData* data = cells_.GetCell(row, column)) selected.push_back(data);
      }
    }
  }
  // On the Links and Slides pages the chosen links stay chosen the same way.
  std::vector<const VHyperBase*> chosen_links;
  if (list_shows_links_) {
    for (const VHyperBase* link : SelectedLinks()) chosen_links.push_back(link);
  }
  ClearList();
  VDataBarPages::STreeLinks* page = pages_.GetCurrent();
  // A page without a tree lists links, so it leaves the cell table empty and takes its own way
  // out.
  if (node == nullptr && page != nullptr && !page->tree) {
    // FillLinkList opens an update of its own and gives up when BeginUpdate refuses, so the one
    // opened here has to be closed first.
    list_->EndUpdate();
    FillLinkList();
    // The result has one entry per row, null ones included, so the position of a match is also the
    // row to select.
    const std::vector<VHyperBase*> shown = ListedLinks();
    for (int32_t row = 0; row < static_cast<int32_t>(shown.size()); ++row) {
      if (std::find(chosen_links.begin(), chosen_links.end(), shown[row]) == chosen_links.end())
        continue;
      // Adds to the selection FillLinkList may have made for the current slide. SelectRow would
      // not do here, since it clears the other rows first.
      ctl::ListItemRecord select;
      select.state = ctl::lvis::kSelected;
      select.state_mask = ctl::lvis::kSelected;
      ui::send_message(list_->handle(), ctl::lvm::kSetItemState, static_cast<ui::WParam>(row),
                       reinterpret_cast<ui::LParam>(&select));
    }
    return;
  }
  if (node == nullptr && page != nullptr) node = SelectedFolder();
  ObserveClock(VReportServices::Get().GetActiveReport());
  // With no folder, or one without data, the list stays without columns and rows.
  if (node != nullptr && node->GetDataCount() > 0) FillRows(*node);
  // Item -1 addresses all rows at once, and a zero state under the selected mask clears their
  // selection before the earlier one is restored.
  ctl::ListItemRecord none;
  none.state_mask = ctl::lvis::kSelected;
  ui::send_message(list_->handle(), ctl::lvm::kSetItemState, static_cast<ui::WParam>(-1),
                   reinterpret_cast<ui::LParam>(&none));
  for (int32_t row = 0; row < cells_.GetRowCount() && !selected.empty(); ++row) {
    // One surviving object in any column is enough to select the row again. If LKneeAngles beside
    // RKneeAngles was selected and the filter now shows only "Right", the row is still found
    // through RKneeAngles.
    for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
      const VData* data = cells_.GetCell(row, column);
      if (data == nullptr || std::find(selected.begin(), selected.end(), data) == selected.end())
        continue;
      ctl::ListItemRecord select;
      select.state = ctl::lvis::kSelected;
      select.state_mask = ctl::lvis::kSelected;
      ui::send_message(list_->handle(), ctl::lvm::kSetItemState, static_cast<ui::WParam>(row),
                       reinterpret_cast<ui::LParam>(&select));
      break;
    }
  }
  list_->EndUpdate();
  // FillRows sets texts and backgrounds but no state images, so they are added here. The boxes
  // come last because they depend on the restored selection.
  UpdateListStates();
  ShowSelectionValues();
}

void VTreeDialogbar::FillRows(VTreeNode& node) {
  cells_.Build(node, context_filter_);
  const int32_t columns = cells_.GetColumnCount();
  // Happens when no object of the folder belongs to a context that is shown.
  if (columns == 0) return;
  for (int32_t column = 0; column < columns; ++column) {
    VEventContext* context = cells_.GetColumnContext(column);
    const std::string title =
        context != nullptr ? context->GetDisplayName() : plat::res::load_string(kNoContextText);
    list_->InsertColumn(column, title, ctl::lvcfmt::kLeft, widths_.Get(column));
  }
  const bool show_description = VPreferences::Instance().show_description != 0;
  for (int32_t row = 0; row < cells_.GetRowCount(); ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      VData* data = cells_.GetCell(row, column);
      const std::string text =
          data != nullptr ? VDataBarCellTable::CellText(*data, show_description) : std::string();
      const int32_t background =
          data != nullptr ? VDataBarCellTable::CellBackground(*data) : VListCtrl::kSystemColour;
      // The insertion for column 0 creates the row, and the other columns only fill cells of that
      // row, so column 0 has to come first even when its own cell is empty.
      if (column == 0) {
        const int index = list_->InsertItem(row, text, VListCtrl::kSystemColour, background);
        if (index >= 0) list_->SetItemData(index, row);
      } else {
        list_->SetItemText(row, column, text, VListCtrl::kSystemColour, background);
      }
    }
  }
  // A single column takes the full width of the list in place of its kept width. ClearList reads
  // no width back while only one column is there, so the stretched value does not replace the kept
  // one.
  if (columns == 1) {
    ui::send_message(list_->handle(), ctl::lvm::kSetColumnWidth, 0, list_->client_rect().width());
  }
}

bool VTreeDialogbar::FillLinkList() {
  VDataBarPages::STreeLinks* page = pages_.GetCurrent();
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  if (!list_ || !list_->has_window() || page == nullptr || report == nullptr) return false;
  if (page->kind != VDataBarPages::kLinks && page->kind != VDataBarPages::kSlides) return false;
  // Refused while another rebuild is under way; the caller then gets false and the list is left as
  // it is.
  if (!list_->BeginUpdate()) return false;
  ClearList();
  // Has to follow ClearList, which resets the flag, and precede SelectRow below, whose refresh of
  // the boxes depends on it.
  list_shows_links_ = true;
  list_->InsertColumn(0, "", ctl::lvcfmt::kLeft, list_->client_rect().width());
  VHyperlinkRegister* links = report->GetHyperlinkRegister();
  if (links != nullptr) {
    const auto& entries =
        page->kind == VDataBarPages::kLinks ? links->GetTextList() : links->GetPresentationList();
    int32_t row = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(entries.size()); ++i) {
      auto* link = dynamic_cast<VHyperlink*>(entries[static_cast<size_t>(i)].get());
      if (link == nullptr) continue;  // text fields are not listed
      const int index = list_->InsertItem(row, link->GetAnchorText());
      // The item data is the position in the register's list, not the row, because skipped entries
      // make the two differ. With a link, a text field and a link, rows 0 and 1 carry 0 and 2.
      if (index >= 0) list_->SetItemData(index, i);
      // During a presentation the row of the current slide is selected. Its item data must already
      // be set, because SelectRow refreshes the boxes and FirstSelectedLink finds the link through
      // that data.
      if (page->kind == VDataBarPages::kSlides && links->IsPresentationMode() &&
          links->GetCurrentPresentationIndex() == i) {
        SelectRow(index);
      }
      ++row;
    }
  }
  list_->EndUpdate();
  return true;
}

std::vector<VHyperBase*> VTreeDialogbar::ListedLinks() const {
  std::vector<VHyperBase*> listed;
  VDataBarPages::STreeLinks* page = pages_.GetCurrent();
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  VHyperlinkRegister* links = report != nullptr ? report->GetHyperlinkRegister() : nullptr;
  // The flag is set only once the list exists with a window, so it also guards the use of list_
  // below.
  if (!list_shows_links_ || page == nullptr || links == nullptr) return listed;
  const auto& entries =
      page->kind == VDataBarPages::kLinks ? links->GetTextList() : links->GetPresentationList();
  for (int32_t row = 0; row < list_->GetItemCount(); ++row) {
    const int32_t index = list_->GetItemData(row);
    // A position outside the register's list gives a null entry instead of being left out, so that
    // the result stays parallel to the rows.
    listed.push_back(index >= 0 && index < static_cast<int32_t>(entries.size())
                         ? entries[static_cast<size_t>(index)].get()
                         : nullptr);
  }
  return listed;
}

std::vector<VHyperBase*> VTreeDialogbar::SelectedLinks() const {
  std::vector<VHyperBase*> chosen;
  const std::vector<VHyperBase*> listed = ListedLinks();
  for (int32_t row : SelectedRows()) {
    // Null entries are dropped here, so the result can be shorter than the selection and its
    // positions are not row numbers.
    if (row < static_cast<int32_t>(listed.size()) && listed[static_cast<size_t>(row)] != nullptr)
      chosen.push_back(listed[static_cast<size_t>(row)]);
  }
  return chosen;
}

VHyperBase* VTreeDialogbar::FirstSelectedLink() const {
  VDataBarPages::STreeLinks* page = pages_.GetCurrent();
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  if (!list_shows_links_ || page == nullptr || report == nullptr) return nullptr;
  VHyperlinkRegister* links = report->GetHyperlinkRegister();
  // SelectedRows returns rows in ascending order, so the front one is the topmost selected row.
  const std::vector<int32_t> rows = SelectedRows();
  if (links == nullptr || rows.empty()) return nullptr;
  const auto& entries =
      page->kind == VDataBarPages::kLinks ? links->GetTextList() : links->GetPresentationList();
  const int32_t index = list_->GetItemData(rows.front());
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return nullptr;
  return entries[static_cast<size_t>(index)].get();
}

void VTreeDialogbar::SelectLink(VHyperlink* link) {
  // Works on the Links page only, which is why the text list is searched below without looking at
  // the page's kind.
  if (!IsLinksTabActive() || !list_shows_links_ || link == nullptr) return;
  IReportDocument* report = VReportServices::Get().GetActiveReport();
  VHyperlinkRegister* links = report != nullptr ? report->GetHyperlinkRegister() : nullptr;
  if (links == nullptr) return;
  const auto& entries = links->GetTextList();
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    const int32_t index = list_->GetItemData(row);
    if (index >= 0 && index < static_cast<int32_t>(entries.size()) &&
        entries[static_cast<size_t>(index)].get() == link) {
      // Replaces the whole selection and refreshes the boxes; the message after it scrolls the row
      // fully into view. A link that is not listed leaves the selection unchanged.
      SelectRow(row);
      ui::send_message(list_->handle(), ctl::lvm::kEnsureVisible, static_cast<ui::WParam>(row), 0);
      return;
    }
  }
}

void VTreeDialogbar::UpdateListStates() {
  // Link rows have no cells behind them, so there is nothing to compare.
  if (!list_ || list_shows_links_) return;
  const bool show_description = VPreferences::Instance().show_description != 0;
  for (int32_t row = 0; row < cells_.GetRowCount(); ++row) {
    for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
      VData* data = cells_.GetCell(row, column);
      if (data == nullptr) continue;
      const int32_t background = VDataBarCellTable::CellBackground(*data);
      // An object renamed since the list was filled (a page shown from the file its address
      // names takes that file's path) is listed by the name it has now.
      const std::string text = VDataBarCellTable::CellText(*data, show_description);
      if (list_->GetItemText(row, column) != text) {
        list_->SetItemText(row, column, text, VListCtrl::kSystemColour, background);
      }
      // The background is compared apart from the text, because an object can gain or lose
      // dependents while its name stays the same.
      const VListCtrl::SCellRecord* record = list_->GetCellRecord(row, column);
      if (record != nullptr && record->background != background) {
        list_->SetCellColours(row, column, VListCtrl::kSystemColour, background);
      }
      // The state image belongs to the whole row, so only the object in the first column decides
      // it.
      if (column != 0) continue;
      ctl::ListItemRecord state;
      state.state_mask = ctl::lvis::kStateImageMask;
      // The list view keeps the state image index in bits 12 to 15 of the item state. Flags of 3
      // become 0x3000, and the mask with 0xF keeps higher flags out of other bits.
      state.state = static_cast<uint32_t>(data->GetObservingVisualFlags() & 0xF) << 12;
      const auto shown = static_cast<uint32_t>(
          ui::send_message(list_->handle(), ctl::lvm::kGetItemState, static_cast<ui::WParam>(row),
                           ctl::lvis::kStateImageMask));
      if (shown != state.state) {
        ui::send_message(list_->handle(), ctl::lvm::kSetItemState, static_cast<ui::WParam>(row),
                         reinterpret_cast<ui::LParam>(&state));
      }
    }
  }
}

VData* VTreeDialogbar::GetListCell(int32_t row, int32_t column) const {
  // Link rows are reached through ListedLinks and FirstSelectedLink instead.
  if (list_shows_links_) return nullptr;
  return cells_.GetCell(row, column);
}

std::vector<int32_t> VTreeDialogbar::SelectedRows() const {
  std::vector<int32_t> rows;
  if (!list_ || !list_->has_window()) return rows;
  // Starting from -1 makes the search include row 0, since the message looks only after the row it
  // is given.
  int32_t row = -1;
  while (true) {
    row =
        static_cast<int32_t>(ui::send_message(list_->handle(), ctl::lvm::kGetNextItem,
                                              static_cast<ui::WParam>(row), ctl::lvni::kSelected));
    // Ends at the negative answer for no further row. The second test ends the loop as well if an
    // answer does not move forward, so it cannot run forever and the rows are strictly ascending.
    if (row < 0 || (!rows.empty() && row <= rows.back())) break;
    rows.push_back(row);
  }
  return rows;
}

void VTreeDialogbar::SelectRow(int32_t row) {
  if (!list_ || !list_->has_window()) return;
  ctl::ListItemRecord clear;
  // Focus is cleared together with selection, so both end up on the one new row.
  clear.state_mask = ctl::lvis::kSelected | ctl::lvis::kFocused;
  ui::send_message(list_->handle(), ctl::lvm::kSetItemState, static_cast<ui::WParam>(-1),
                   reinterpret_cast<ui::LParam>(&clear));
  // A negative row, such as the result of a failed insertion, only clears the selection.
  if (row < 0) return;
  ctl::ListItemRecord select;
  select.state = ctl::lvis::kSelected | ctl::lvis::kFocused;
  select.state_mask = select.state;
  ui::send_message(list_->handle(), ctl::lvm::kSetItemState, static_cast<ui::WParam>(row),
                   reinterpret_cast<ui::LParam>(&select));
  ShowSelectionValues();
}

int32_t VTreeDialogbar::FindRow(const std::string& name) const {
  if (!list_ || list_shows_links_) return -1;
  for (int32_t row = 0; row < cells_.GetRowCount(); ++row) {
    for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
      VData* data = cells_.GetCell(row, column);
      // Compares display names, not the text in the list, which CellText builds from GetName and
      // perhaps a description. With several matches the topmost row wins.
      if (data != nullptr && data->GetDisplayName() == name) return row;
    }
  }
  return -1;
}

std::string VTreeDialogbar::GetValueBoxText() const {
  return value_box_ != plat::kNullHandle ? ui::window_text(value_box_) : std::string();
}

std::string VTreeDialogbar::GetExpressionBoxText() const {
  return expression_box_ != plat::kNullHandle ? ui::window_text(expression_box_) : std::string();
}

void VTreeDialogbar::ShowSelectionValues(double time) {
  if (value_box_ == plat::kNullHandle || expression_box_ == plat::kNullHandle) return;
  // Stays at its defaults unless exactly one row is selected, and is written to the boxes either
  // way, so values of an earlier selection do not linger.
  VDataBarSelectionText texts;
  const std::vector<int32_t> rows = SelectedRows();
  if (rows.size() == 1 && list_shows_links_) {
    if (VHyperBase* link = FirstSelectedLink()) {
      texts = VDataBarSelectionText::ForLink(static_cast<int32_t>(link->GetId()),
                                             link->GetDescription());
    }
  } else if (rows.size() == 1) {
    // NaN stands for "now": the time comes from the active report's clock, or is 0 when there is
    // no report or clock.
    if (std::isnan(time)) {
      IReportDocument* report = VReportServices::Get().GetActiveReport();
      VValdrinTimeManager* clock = report != nullptr ? report->GetTimeManager() : nullptr;
      time = clock != nullptr ? clock->GetCurrentTime().AsDouble() : 0.0;
    }
    std::vector<VDataBarSelectionText::SCell> cells;
    for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
      VData* data = cells_.GetCell(rows.front(), column);
      // Empty cells are left out, so the list handed to ForCells can be shorter than the number of
      // columns.
      if (data == nullptr) continue;
      VDataBarSelectionText::SCell cell;
      if (auto* expression = dynamic_cast<VDataExpressionValue*>(data)) {
        cell.has_expression = true;
        cell.expression = expression->GetExpression();
      }
      if (auto* series = dynamic_cast<VDataTimeSeries*>(data)) {
        VUnit* frames = series->GetTimeUnit();
        const int32_t count = series->GetValueCount();
        // The count must be above zero because the clamp needs an upper bound that is not below
        // its lower one, and the time must be finite before it is turned into an integer.
        if (frames != nullptr && count > 0 && std::isfinite(time)) {
          // Times outside the series show its nearest end. With 500 samples, a time that maps to
          // 612 reads sample 499, and one that maps to -3 reads sample 0.
          const auto frame = static_cast<int32_t>(
              std::clamp(frames->FromBaseRounded(time), 0.0, static_cast<double>(count - 1)));
          // Only the shown number is shifted; the sample itself is still read by its unshifted
          // index.
          cell.frame = SampleLabel(*series, frame);
          const VType& sample = series->GetSample(frame, false);
          // A plate's sample is read as its force, as a marker's is read as its position.
          const auto* plate = dynamic_cast<const VVectorTriple*>(&sample);
          cell.value = (plate ? plate->GetAt(0) : sample).AsVString(true).GetText();
        }
      } else if (data->HasValue() && data->GetValueCount() > 0) {
        cell.value = data->GetValueAt(0).AsVString(true).GetText();
      }
      cells.push_back(std::move(cell));
    }
    texts = VDataBarSelectionText::ForCells(cells);
  }
  ui::set_window_text(value_box_, texts.value_box);
  ui::set_window_text(expression_box_, texts.expression_box);
  // The message takes 1 for read-only and 0 for editable, hence the reversed values.
  ui::send_message(expression_box_, ctl::em::kSetReadOnly, texts.expression_editable ? 0 : 1, 0);
}

void VTreeDialogbar::CommitExpression() {
  const std::vector<int32_t> rows = SelectedRows();
  if (rows.size() != 1 || list_shows_links_) return;
  // An edit is applied only when the selected row holds exactly one expression; otherwise it would
  // be unclear which object the text belongs to.
  VDataExpressionValue* only = nullptr;
  for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
    auto* expression = dynamic_cast<VDataExpressionValue*>(cells_.GetCell(rows.front(), column));
    if (expression == nullptr) continue;
    if (only != nullptr) return;  // two or more: nothing happens
    only = expression;
  }
  if (only == nullptr) return;
  const std::string text = GetExpressionBoxText();
  // An unchanged text ends here, so leaving the box without an edit does not mark the object as
  // changed.
  if (text == only->GetExpression()) return;
  // Copied before the attempt, so that the old expression can be set again when SetExpression
  // returns 0.
  const std::string previous = only->GetExpression();
  if (only->SetExpression(text, only->GetParent()) != 0) {
    // Reached only for an accepted expression. The boxes are then filled again, since the value
    // may differ now.
    MarkChanged(*only);
    ShowSelectionValues();
    return;
  }
  // A text that does not parse: the old expression comes back, without a message.
  only->SetExpression(previous, only->GetParent());
  ui::set_window_text(expression_box_, previous);
}
