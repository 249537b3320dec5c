/*
 * Wraps the messages of combo and list boxes in typed calls. The combo and list functions go
 * through Send, which answers a null control with -1, so a missing control takes the same path as
 * an error reply. Combo items can carry an object's address as item data; ChosenSegment and
 * ChosenFolderData look that address up again in the data tree and return the object found there.
 * The text functions at the end format numbers and step over spaces for the dialogs' expression
 * parsing.
 */
#include "modeldialogs/ModelDialogControls.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "platform/base/AsciiCase.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace model_dialogs {

namespace ctl = plat::ctl;
using plat::ui::LParam;
using plat::ui::WParam;

namespace {

intptr_t Send(plat::Handle control, uint32_t message, WParam wparam = 0, LParam lparam = 0) {
  if (control == plat::kNullHandle) return -1;
  return plat::ui::send_message(control, message, wparam, lparam);
}

}  // namespace

void ResetCombo(plat::Handle combo) { Send(combo, ctl::cb::kResetContent); }

int32_t AddComboItem(plat::Handle combo, std::string_view text, intptr_t data) {
  // A string_view need not end in a null, but the message passes a bare C string pointer, so a
  // terminated copy has to live until the call returns.
  const std::string copy(text);
  const auto index = Send(combo, ctl::cb::kAddString, 0, reinterpret_cast<LParam>(copy.c_str()));
  // Without this return, a negative index would turn into a huge unsigned item number in the next
  // message.
  if (index < 0) return -1;
  Send(combo, ctl::cb::kSetItemData, static_cast<WParam>(index), data);
  return static_cast<int32_t>(index);
}

int32_t ComboCount(plat::Handle combo) {
  const auto count = Send(combo, ctl::cb::kGetCount);
  return count < 0 ? 0 : static_cast<int32_t>(count);
}

int32_t ComboSelection(plat::Handle combo) {
  const auto current = Send(combo, ctl::cb::kGetCurSel);
  return current < 0 ? -1 : static_cast<int32_t>(current);
}

void SelectCombo(plat::Handle combo, int32_t index) {
  // Widening to intptr_t first keeps the sign, so that -1 arrives as -1 at full width.
  Send(combo, ctl::cb::kSetCurSel, static_cast<WParam>(static_cast<intptr_t>(index)));
}

std::string ComboItemText(plat::Handle combo, int32_t index) {
  const auto length = Send(combo, ctl::cb::kGetLbTextLen, static_cast<WParam>(index));
  if (length < 0) return {};
  // The reported length leaves out the terminator that the control also writes, hence one
  // character more; the resize below drops it again, as otherwise the size would differ and
  // FindComboExact would never match.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  Send(combo, ctl::cb::kGetLbText, static_cast<WParam>(index),
       reinterpret_cast<LParam>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

intptr_t ComboItemData(plat::Handle combo, int32_t index) {
  if (index < 0) return 0;
  const auto data = Send(combo, ctl::cb::kGetItemData, static_cast<WParam>(index));
  // Zero stands for no item, a failed request and an item added without data alike, so callers
  // can't tell these apart.
  return data == ctl::kCbErr ? 0 : data;
}

// Letter case counts here, unlike in FindComboPrefix.
int32_t FindComboExact(plat::Handle combo, std::string_view text) {
  const int32_t count = ComboCount(combo);
  for (int32_t i = 0; i < count; ++i) {
    if (ComboItemText(combo, i) == text) return i;
  }
  return -1;
}

int32_t FindComboPrefix(plat::Handle combo, std::string_view text) {
  const int32_t count = ComboCount(combo);
  for (int32_t i = 0; i < count; ++i) {
    const std::string item = ComboItemText(combo, i);
    // The length test keeps an item shorter than the text from matching. An empty text matches the
    // first item, if there is one.
    if (item.size() >= text.size() &&
        plat::ascii_equal_ignoring_case(std::string_view(item).substr(0, text.size()), text)) {
      return i;
    }
  }
  return -1;
}

void ResetList(plat::Handle list) { Send(list, ctl::lb::kResetContent); }

int32_t AddListItem(plat::Handle list, std::string_view text) {
  const std::string copy(text);
  // A negative reply is handed on as it came, not folded to -1 as in AddComboItem.
  return static_cast<int32_t>(
      Send(list, ctl::lb::kAddString, 0, reinterpret_cast<LParam>(copy.c_str())));
}

int32_t ListSelection(plat::Handle list) {
  const auto current = Send(list, ctl::lb::kGetCurSel);
  return current < 0 ? -1 : static_cast<int32_t>(current);
}

void Enable(plat::Handle control, bool enable) {
  if (control != plat::kNullHandle) plat::ui::enable_window(control, enable);
}

void Show(plat::Handle control, bool show) {
  if (control != plat::kNullHandle) {
    plat::ui::show_window(control, show ? plat::ui::sw::kShow : plat::ui::sw::kHide);
  }
}

void SetText(plat::Handle control, std::string_view text) {
  if (control != plat::kNullHandle) plat::ui::set_window_text(control, text);
}

std::string GetText(plat::Handle control) {
  return control == plat::kNullHandle ? std::string() : plat::ui::window_text(control);
}

VData* ChosenSegment(plat::Handle combo, VTreeNode* subject) {
  const int32_t chosen = ComboSelection(combo);
  if (chosen < 0 || subject == nullptr) return nullptr;
  // The item data is only compared as a number and never dereferenced, since the object behind it
  // may have been deleted since the list was filled. The pointer returned comes from the tree
  // itself.
  const intptr_t item = ComboItemData(combo, chosen);
  std::vector<VTreeNode*> folders;
  subject->CollectNodesOfType(element_type::kSegment, folders);
  for (VTreeNode* node : folders) {
    auto* folder = dynamic_cast<VTreeNodeSegment*>(node);
    VData* data = folder ? folder->GetSegmentData() : nullptr;
    // The null test also keeps an item with data 0 from matching a folder that has no segment
    // data.
    if (data != nullptr && reinterpret_cast<intptr_t>(data) == item) return data;
  }
  return nullptr;
}

VData* ChosenFolderData(plat::Handle combo, VTreeNode* root, uint32_t folder_type) {
  const int32_t chosen = ComboSelection(combo);
  VTreeNode* folder = root != nullptr ? root->FindNodeOfType(folder_type) : nullptr;
  if (chosen < 0 || folder == nullptr) return nullptr;
  const intptr_t item = ComboItemData(combo, chosen);
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    VData* data = folder->GetData(i);
    if (reinterpret_cast<intptr_t>(data) == item) return data;
  }
  return nullptr;
}

std::string FormatNumber(double value) {
  char buffer[64];
  // %g keeps six significant digits and drops trailing zeros: 0.50 gives "0.5" and 1234567 gives
  // "1.23457e+06". The longest such text is far below 64 characters.
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string SkipBlanks(const std::string& text, size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  // substr throws when the start lies past the end, so the position is clamped to the size. Only
  // spaces are skipped, not tabs: "NORM (a" from 4 gives "(a".
  return text.substr(std::min(from, text.size()));
}

}  // namespace model_dialogs
