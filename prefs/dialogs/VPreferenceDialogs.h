#pragma once
// What the preference dialogs share: the window they are shown over, and small helpers on the
// controls of a dialog (texts, combo and list boxes) that several of them use.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/HandleTable.h"

class VCustomButton;

namespace prefs_dialogs {

// The program's main window, the owner of the preference dialogs; none without a program.
plat::Handle MainWindow();

// Puts the value button in the place of a dialog's control: same id, text, style, position,
// font and place in the tab order; the control itself goes. False when there is no control.
bool AdoptControl(VCustomButton& button, plat::Handle control);
// Draws the owner-drawn value button that a draw-item message (its lparam) names, when `find`
// knows the button by its window; true then.
bool DrawOwnedButton(intptr_t draw_item, const std::function<VCustomButton*(plat::Handle)>& find);

// The text of a control; empty when there is no such control.
std::string ControlText(plat::Handle control);

// Combo and list boxes.
void ResetItems(plat::Handle box);
int32_t AddItem(plat::Handle box, std::string_view text);
int32_t ItemCount(plat::Handle box);
std::string ItemText(plat::Handle box, int32_t index);
// The selected index of a combo box; -1 when none.
int32_t ComboSelection(plat::Handle combo);
void SelectComboItem(plat::Handle combo, int32_t index);
// The index of the item whose text is exactly the text; -1 when none.
int32_t FindItemExact(plat::Handle box, std::string_view text);

// Report lists: single selection, full-row selection and grid lines.
void PrepareReportList(plat::Handle list);
// Empties the list and removes its columns.
void ResetReportList(plat::Handle list);
void AddColumn(plat::Handle list, int32_t index, const std::string& title, int32_t width,
               bool right_aligned = false);
// Inserts a row at the index with one text per column and the caller's value; its index.
int32_t InsertRow(plat::Handle list, int32_t index, const std::vector<std::string>& cells,
                  intptr_t value);
int32_t RowCount(plat::Handle list);
std::string RowText(plat::Handle list, int32_t row, int32_t column);
intptr_t RowValue(plat::Handle list, int32_t row);
// The selected row; -1 when none.
int32_t SelectedRow(plat::Handle list);
void SelectRow(plat::Handle list, int32_t row);

// A number as the dialogs show limits: "%2.2f".
std::string FormatLimit(double value);
// A decimal number typed by a person: the whole text (blanks around it allowed) must read as
// one; false otherwise.
bool ParseDecimal(const std::string& text, double& value);

}  // namespace prefs_dialogs
