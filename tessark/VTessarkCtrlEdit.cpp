// Editing one discrete data value: the drop-down value editor over a data cell of the caret row
// for values with a list of allowed values, the text dialog for the others.
#include "platform/ctl/ComboBox.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/TreeView.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "tessark/SItemInfo.h"
#include "tessark/VEnterText.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkBase.h"
#include "tessark/VTessarkCtrl.h"

namespace {

namespace ctl = plat::ctl;
// Room below the caret row for the drop-down list.
constexpr int32_t kDropDownHeight = 1000;

}  // namespace

void VTessarkCtrl::DestroyValueEditor() {
  if (m_valueEditor != plat::kNullHandle) plat::ui::destroy_window(m_valueEditor);
  m_valueEditor = plat::kNullHandle;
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
    m_valueEditorData = nullptr;
    const Item caret = GetCaretItem();
    SItemInfo* node = NodeOfItem(caret);
    if (node == nullptr || node->type == nullptr) return;
    plat::Rect cell = tree->item_rect(caret, false);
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

    plat::ui::WindowSpec editor;
    editor.class_name = "ComboBox";
    editor.style = plat::res::style::kChild | plat::res::style::kVisible | ctl::cbs::kDropDownList |
                   plat::res::style::kVScroll | plat::res::style::kHScroll;
    editor.rect = cell;
    editor.parent = m_window;
    editor.id = kValueEditorId;
    m_valueEditor = plat::ui::create_window(std::move(editor));
    if (m_valueEditor == plat::kNullHandle) return;
    for (const std::string& value : edited->GetValues()) {
      plat::ui::send_message(m_valueEditor, ctl::cb::kAddString, 0,
                             reinterpret_cast<plat::ui::LParam>(value.c_str()));
    }
    VTessarkVariant current;
    m_db.AccessDiscreteData(m_db.GetDatalinkDriver(), node, current, edited->GetStereotype(), {},
                            {}, false, true);
    const std::string text = current.ToText();
    auto found = plat::ui::send_message(m_valueEditor, ctl::cb::kFindStringExact,
                                        static_cast<plat::ui::WParam>(-1),
                                        reinterpret_cast<plat::ui::LParam>(text.c_str()));
    if (found < 0) found = 0;
    plat::ui::send_message(m_valueEditor, ctl::cb::kSetCurSel, static_cast<plat::ui::WParam>(found),
                           0);
    m_valueEditorData = edited;
    return;
  }

  SItemInfo* node = DataNode(node_id);
  if (node == nullptr) return;
  VDatalink* datalink = m_db.GetDatalinkDriver();
  VTessarkVariant current;
  m_db.AccessDiscreteData(datalink, node, current, data_type, set, variable, false, true);
  VEnterText dialog;
  dialog.m_caption = type_data->GetDescription();
  if (!set.empty()) dialog.m_caption += ' ' + std::string(set);
  if (variable_data != nullptr) dialog.m_caption += ": " + variable_data->GetDescription();
  dialog.m_text = current.ToText();
  if (dialog.DoModal() == 1) {
    VTessarkVariant edited_value = VTessarkVariant::Text(dialog.m_text);
    m_db.AccessDiscreteData(datalink, node, edited_value, data_type, set, variable, true, true);
  }
  InvalidateNode(node->treeItem);
}

void VTessarkCtrl::CommitValueEditor() {
  if (m_valueEditor == plat::kNullHandle || m_valueEditorData == nullptr) return;
  const auto* editor = static_cast<const ctl::ComboBox*>(ctl::Control::from_handle(m_valueEditor));
  SItemInfo* node = NodeOfItem(GetCaretItem());
  if (editor == nullptr || node == nullptr || !editor->items().valid(editor->current())) return;
  VTessarkVariant chosen = VTessarkVariant::Text(editor->items()[editor->current()].text);
  m_db.AccessDiscreteData(m_db.GetDatalinkDriver(), node, chosen,
                          m_valueEditorData->GetStereotype(), {}, {}, true, true);
  RefreshAllItems(node->id);
  m_valueEditorData = nullptr;
}
