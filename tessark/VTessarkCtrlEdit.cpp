// Editing one discrete data value: the drop-down value editor over a data cell of the caret row
// for values with a list of allowed values, the text dialog for the others.
#include <unordered_map>

#include "platform/ctl/ComboBox.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/TreeView.h"
#include "platform/res/ResourceModule.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/control/ControlResources.h"
#include "tessark/SItemInfo.h"
#include "tessark/VEnterText.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkBase.h"
#include "tessark/VTessarkCtrl.h"

namespace {

namespace ctl = plat::ctl;
// Room below the caret row for the drop-down list.
constexpr int32_t kDropDownHeight = 1000;

// The control of each value editor's window.
std::unordered_map<plat::Handle, VTessarkCtrl*>& ValueEditorOwners() {
  static std::unordered_map<plat::Handle, VTessarkCtrl*> owners;
  return owners;
}

plat::ui::LResult ValueEditorProc(plat::Handle window, uint32_t message, plat::ui::WParam wparam,
                                  plat::ui::LParam lparam) {
  const auto found = ValueEditorOwners().find(window);
  if (found == ValueEditorOwners().end())
    return plat::ui::default_window_proc(window, message, wparam, lparam);
  VTessarkCtrl* control = found->second;
  // Keys come from the host's message loop, with the host's resources current.
  plat::res::ScopedResourceModule resources(resources::control_module());
  auto base = reinterpret_cast<plat::ui::WindowProc>(control->BaseValueEditorProc());
  if (message == plat::ui::msg::kDestroy) {
    // The list's own handling ends it, as it would without the control in between.
    ValueEditorOwners().erase(window);
    plat::ui::set_window_proc(window, base);
    control->OnValueEditorDestroyed(window);
    return plat::ui::call_window_proc(base, window, message, wparam, lparam);
  }
  plat::ui::LResult result = 0;
  if (control->OnValueEditorMessage(message, wparam, lparam, result)) return result;
  return plat::ui::call_window_proc(base, window, message, wparam, lparam);
}

const ctl::ComboBox* ComboOf(plat::Handle window) {
  return dynamic_cast<const ctl::ComboBox*>(ctl::Control::from_handle(window));
}

}  // namespace

void VTessarkCtrl::DestroyValueEditor() {
  const plat::Handle editor = m_valueEditor;
  if (editor == plat::kNullHandle) {
    m_valueEditorData = nullptr;
    return;
  }
  const bool focused = plat::ui::focus_window() == editor;
  if (focused) {
    // The focus leaves the editor with it: a choice made there and not written yet is written.
    const ctl::ComboBox* combo = ComboOf(editor);
    if (combo != nullptr && combo->current() != m_valueEditorShown) CommitValueEditor();
  }
  // What the list tells as it goes is not heard any more.
  m_valueEditor = plat::kNullHandle;
  m_valueEditorData = nullptr;
  m_valueEditorNode = 0;
  plat::ui::destroy_window(editor);
  if (focused && m_window != plat::kNullHandle) plat::ui::set_focus(m_window);
}

void VTessarkCtrl::EditDiscreteData(uint32_t node_id, std::string_view data_type,
                                    std::string_view set, std::string_view variable) {
  const VTessarkDDV* type_data = m_db.FindDiscreteDataForKey(data_type, {});
  if (type_data == nullptr) return;
  const VTessarkDDV* variable_data =
      variable.empty() ? nullptr
                       : m_db.FindDiscreteDataForKey(variable, type_data->GetStereotype());
  const VTessarkDDV* edited = variable_data != nullptr ? variable_data : type_data;
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return;

  if (!edited->GetValues().empty()) {
    DestroyValueEditor();
    const Item caret = GetCaretItem();
    SItemInfo* node = NodeOfItem(caret);
    if (node == nullptr || node->type == nullptr) return;
    const plat::Rect row = tree->item_rect(caret, false);
    plat::Rect cell = row;
    cell.bottom += kDropDownHeight;
    // The cell of the data column that the caret node's template gives the value.
    std::string information = node->type->GetInformation();
    size_t column = 0;
    for (size_t i = 1; !information.empty(); ++i) {
      if (TakeToken(information, ";") == edited->GetStereotype()) {
        column = i;
        break;
      }
    }
    if (column == 0) return;
    const int32_t tree_right = m_db.GetColumnWidth(0);
    int32_t left = tree_right;
    for (size_t i = 1; i < column; ++i) left += m_db.GetColumnWidth(i);
    if (left < tree_right) return;
    cell.left = left;
    cell.right = left + m_db.GetColumnWidth(column);

    // The list's window is its field alone: the list that drops below it brings its own scroll
    // bar when its entries do not fit. Its height at creation is the room the list drops into.
    plat::ui::WindowSpec list;
    list.class_name = "ComboBox";
    list.style = plat::res::style::kChild | plat::res::style::kVisible | ctl::cbs::kDropDownList;
    list.rect = cell;
    list.parent = m_window;
    list.id = kValueEditorId;
    const plat::Handle editor = plat::ui::create_window(std::move(list));
    if (editor == plat::kNullHandle) return;
    // The field covers the cell at the row's height.
    plat::ui::move_window(editor, {cell.left, row.top, cell.right, row.bottom}, false);
    if (m_font)
      plat::ui::send_message(editor, plat::ui::msg::kSetFont,
                             reinterpret_cast<plat::ui::WParam>(m_font.get()), 0);
    for (const std::string& value : edited->GetValues()) {
      plat::ui::send_message(editor, ctl::cb::kAddString, 0,
                             reinterpret_cast<plat::ui::LParam>(value.c_str()));
    }
    VTessarkVariant current;
    m_db.AccessDiscreteData(m_db.GetDatalinkDriver(), node, current, edited->GetStereotype(), {},
                            {}, false, true);
    const std::string text = current.ToText();
    auto found =
        plat::ui::send_message(editor, ctl::cb::kFindStringExact, static_cast<plat::ui::WParam>(-1),
                               reinterpret_cast<plat::ui::LParam>(text.c_str()));
    if (found < 0) found = 0;
    plat::ui::send_message(editor, ctl::cb::kSetCurSel, static_cast<plat::ui::WParam>(found), 0);
    m_valueEditorProc =
        reinterpret_cast<void*>(plat::ui::set_window_proc(editor, &ValueEditorProc));
    ValueEditorOwners()[editor] = this;
    m_valueEditor = editor;
    m_valueEditorData = edited;
    m_valueEditorNode = node->id;
    m_valueEditorBegun = RememberNode(node);
    m_valueEditorShown = static_cast<int32_t>(found);
    return;
  }

  SItemInfo* node = DataNode(node_id);
  if (node == nullptr) return;
  VTessarkVariant current;
  m_db.AccessDiscreteData(m_db.GetDatalinkDriver(), node, current, data_type, set, variable, false,
                          true);
  VEnterText dialog;
  dialog.m_caption = type_data->GetDescription();
  if (!set.empty()) dialog.m_caption += ' ' + std::string(set);
  if (variable_data != nullptr) dialog.m_caption += ": " + variable_data->GetDescription();
  dialog.m_text = current.ToText();
  const std::string shown = dialog.m_text;
  const NodeAsBegun begun = RememberNode(node);
  // OK on the text as it was shown changes nothing: the value another program saved while the
  // dialog was open stays.
  const bool entered = dialog.DoModal() == 1 && dialog.m_text != shown;
  // While the dialog was open another program may have renamed or deleted the node, and the
  // node's record may have gone with its level. The text goes into the node's file as it is now
  // (where the renames heard took it), never into a file made anew where the node was.
  std::unique_ptr<SItemInfo> temporary;
  node = NodeNow(begun, temporary);
  if (entered) {
    VTessarkVariant edited_value = VTessarkVariant::Text(dialog.m_text);
    if (node == nullptr) {
      TellNodeGone(begun, &dialog.m_text);
      return;
    }
    if (m_db.AccessDiscreteData(m_db.GetDatalinkDriver(), node, edited_value, data_type, set,
                                variable, true, true) == 0 &&
        !m_db.NodeIsThere(node)) {
      TellNodeGone(begun, &dialog.m_text);
    }
  }
  if (node != nullptr && node->treeItem != 0) {
    m_columnText.erase(node->id);
    InvalidateNode(node->treeItem);
  }
}

void VTessarkCtrl::CommitValueEditor() {
  if (m_valueEditor == plat::kNullHandle || m_valueEditorData == nullptr) return;
  const ctl::ComboBox* editor = ComboOf(m_valueEditor);
  if (editor == nullptr || !editor->items().valid(editor->current())) return;
  const std::string text = editor->items()[editor->current()].text;
  // The node whose cell the editor covers may have been renamed or deleted by another program
  // since it opened, and its record may have gone with its level: the choice goes to the node as
  // it is now, and a choice for a node that is gone is told, not written where it was.
  std::unique_ptr<SItemInfo> temporary;
  SItemInfo* node = NodeNow(m_valueEditorBegun, temporary);
  if (node == nullptr) {
    m_valueEditorData = nullptr;
    TellNodeGone(m_valueEditorBegun, &text);
    return;
  }
  VTessarkVariant chosen = VTessarkVariant::Text(text);
  m_db.AccessDiscreteData(m_db.GetDatalinkDriver(), node, chosen,
                          m_valueEditorData->GetStereotype(), {}, {}, true, true);
  if (node->treeItem != 0) RefreshAllItems(node->id);
  m_valueEditorData = nullptr;
}

bool VTessarkCtrl::OnValueEditorKey(uint32_t key) {
  if (m_valueEditor == plat::kNullHandle || m_valueEditorData == nullptr) return false;
  const ctl::ComboBox* editor = ComboOf(m_valueEditor);
  if (editor == nullptr) return false;
  const int32_t current = editor->current();
  switch (key) {
    case plat::ui::vk::kReturn:
      CommitValueEditor();
      break;
    case plat::ui::vk::kUp:
      if (current > 0)
        plat::ui::send_message(m_valueEditor, ctl::cb::kSetCurSel,
                               static_cast<plat::ui::WParam>(current - 1), 0);
      break;
    case plat::ui::vk::kDown:
      // Past the last entry nothing is chosen.
      plat::ui::send_message(m_valueEditor, ctl::cb::kSetCurSel,
                             static_cast<plat::ui::WParam>(current + 1), 0);
      break;
    default:
      break;
  }
  return true;
}

void VTessarkCtrl::OnValueEditorNotify(uint16_t code) {
  if (m_valueEditorData == nullptr) return;
  const ctl::ComboBox* editor = ComboOf(m_valueEditor);
  if (editor == nullptr) return;
  const bool pending = editor->current() != m_valueEditorShown;
  switch (code) {
    case ctl::cbn::kSelChange:
      // In the dropped list the choice is made once the list is left.
      if (!editor->dropped()) CommitValueEditor();
      break;
    case ctl::cbn::kSelEndOk:
      CommitValueEditor();
      break;
    case ctl::cbn::kSelEndCancel:
      plat::ui::send_message(m_valueEditor, ctl::cb::kSetCurSel,
                             static_cast<plat::ui::WParam>(m_valueEditorShown), 0);
      break;
    case ctl::cbn::kCloseUp:
    case ctl::cbn::kKillFocus:
      if (pending) CommitValueEditor();
      break;
    default:
      break;
  }
}

void VTessarkCtrl::OnValueEditorDestroyed(plat::Handle editor) {
  if (editor != m_valueEditor) return;
  // Gone with the window that held it: nothing is written.
  m_valueEditor = plat::kNullHandle;
  m_valueEditorData = nullptr;
  m_valueEditorNode = 0;
}

bool VTessarkCtrl::OnValueEditorMessage(uint32_t message, uintptr_t wparam, intptr_t,
                                        intptr_t& result) {
  result = 0;
  if (message != plat::ui::msg::kKeyDown || wparam != plat::ui::vk::kReturn) return false;
  const ctl::ComboBox* editor = ComboOf(m_valueEditor);
  // Enter in the dropped list takes its entry as the list's own handling does.
  if (editor == nullptr || editor->dropped()) return false;
  CommitValueEditor();
  return true;
}
