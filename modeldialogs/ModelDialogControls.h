#pragma once
// Small helpers over the list and combo boxes of the model-building dialogs.
//
// User-interface thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/HandleTable.h"

class VData;
class VTreeNode;

namespace model_dialogs {

void ResetCombo(plat::Handle combo);
// The new item's index (sorted boxes place it), -1 on failure.
int32_t AddComboItem(plat::Handle combo, std::string_view text, intptr_t data = 0);
int32_t ComboCount(plat::Handle combo);
int32_t ComboSelection(plat::Handle combo);
void SelectCombo(plat::Handle combo, int32_t index);
std::string ComboItemText(plat::Handle combo, int32_t index);
intptr_t ComboItemData(plat::Handle combo, int32_t index);
// The first item that is exactly the text; -1 when none.
int32_t FindComboExact(plat::Handle combo, std::string_view text);
// The first item that begins with the text (case ignored); -1 when none.
int32_t FindComboPrefix(plat::Handle combo, std::string_view text);

void ResetList(plat::Handle list);
int32_t AddListItem(plat::Handle list, std::string_view text);
int32_t ListSelection(plat::Handle list);

void Enable(plat::Handle control, bool enable);
void Show(plat::Handle control, bool show);
void SetText(plat::Handle control, std::string_view text);
std::string GetText(plat::Handle control);

// The object of the combo's chosen item (its item data) while the report still holds it where
// the list was filled from: the segment data of a segment folder under the subject, or an
// object of the first folder of the type under the root. None when nothing is chosen or the
// object went meanwhile (a folder or row deleted in the data bar while the dialog is open), so
// that a setter never takes an object that is no more.
VData* ChosenSegment(plat::Handle combo, VTreeNode* subject);
VData* ChosenFolderData(plat::Handle combo, VTreeNode* root, uint32_t folder_type);

// A number as the fields show it ("%g").
std::string FormatNumber(double value);

// The text from the position on, the spaces there skipped; empty past the end.
std::string SkipBlanks(const std::string& text, size_t from);

}  // namespace model_dialogs
