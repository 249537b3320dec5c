/*
 * Fills a tree with the field names the control holds for a node and its ancestors, and hands back
 * the item the user picks. FillTree asks the control for ';'-ended name lists, starting at path_
 * or at the active node and following parent paths upwards. Each listed node becomes a root item
 * with its data types below it and their variables below those. on_ok reads the choice back from
 * the tree's own item texts, so no separate record of the items is kept.
 */
#include "prefs/host/VDlgDDVTree.h"

#include <optional>
#include <vector>

#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/TreeView.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/host/VTessark.h"
#include "prefs/host/VTessarkDispatchError.h"

namespace {

namespace ctl = plat::ctl;
using plat::ui::LParam;
using plat::ui::WParam;

uintptr_t Insert(plat::Handle tree, uintptr_t parent, const std::string& text) {
  // The item record takes a writable pointer, so the text is copied; the copy outlives the
  // send_message call that reads it.
  std::string copy = text;
  ctl::TreeInsert insert;
  insert.parent = parent;
  insert.insert_after = ctl::tvi::kLast;
  insert.item.mask = ctl::tvif::kText;
  insert.item.text = copy.data();
  return static_cast<uintptr_t>(
      plat::ui::send_message(tree, ctl::tvm::kInsertItem, 0, reinterpret_cast<LParam>(&insert)));
}

uintptr_t Next(plat::Handle tree, uint32_t relation, uintptr_t item) {
  return static_cast<uintptr_t>(
      plat::ui::send_message(tree, ctl::tvm::kGetNextItem, relation, static_cast<LParam>(item)));
}

std::string ItemText(plat::Handle tree, uintptr_t item) {
  // The buffer starts as zeros and is cut at the first zero, so an item that yields no text gives
  // an empty string.
  std::string text(512, '\0');
  ctl::TreeItem record;
  record.mask = ctl::tvif::kText;
  record.item = item;
  record.text = text.data();
  record.text_max = static_cast<int32_t>(text.size());
  plat::ui::send_message(tree, ctl::tvm::kGetItem, 0, reinterpret_cast<LParam>(&record));
  text.resize(text.find('\0'));
  return text;
}

// The sections the control keeps its own records in (its child counts, its lock), and the
// creation stamps it answers for every data type: no field of the person's. Of the node's header
// only the node's name is one.
constexpr const char* kHeaderSection = "Node Information";
bool IsRecordSection(const std::string& name) {
  return name == "Child Count" || name == "LOCK_INFO";
}
// Matches are exact: under "Node Information" only NAME is shown, while elsewhere only NODEDATE
// and NODETIME are hidden.
bool IsRecordKey(const std::string& section, const std::string& name) {
  if (section == kHeaderSection) return name != "NAME";
  return name == "NODEDATE" || name == "NODETIME";
}

}  // namespace

VDlgDDVTree::VDlgDDVTree(VTessark* control, const std::string& node_path, plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), control_(control), path_(node_path) {}

bool VDlgDDVTree::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  // A call the control refuses ends the listing; what was listed stays.
  try {
    FillTree();
  } catch (const VTessarkDispatchError& error) {
    error.Report();
  }
  return true;
}

// For the list "A;NODEDATE;B;C" in an ordinary section this makes A and B: the stamp is filtered
// out, and C has no closing ';'.
std::vector<uintptr_t> VDlgDDVTree::InsertEntries(uintptr_t parent, const std::string& list,
                                                  const std::string& section) {
  std::vector<uintptr_t> made;
  const plat::Handle tree = item(kTreeControl);
  size_t start = 0;
  // Each entry ends with ';'; an entry without one ends the list.
  for (size_t end = list.find(';'); end != std::string::npos; end = list.find(';', start)) {
    const std::string entry = list.substr(start, end - start);
    start = end + 1;
    if (!IsRecordKey(section, entry)) made.push_back(Insert(tree, parent, entry));
  }
  return made;
}

void VDlgDDVTree::FillTree() {
  if (control_ == nullptr) return;
  const plat::Handle tree = item(kTreeControl);
  std::string path = path_;
  if (path.empty()) path = control_->GetTNFNodePath(control_->GetActiveNode());
  // Guards a hierarchy whose parent links run in a circle.
  for (int depth = 0; !path.empty() && depth < 64; ++depth) {
    // A null data type asks for the node's data types; the call further down passes one type and
    // gets its variables.
    const std::optional<std::string> types =
        control_->EnumDiscreteDataFromPath(&path, nullptr, nullptr, nullptr).to_text();
    // A node without a list or a type name gets no item, but the walk still goes on to its parent.
    if (types) {
      const std::string name = control_->GetTypeFromPath(&path, true);
      if (!name.empty()) {
        const uintptr_t top = Insert(tree, ctl::tvi::kRoot, name);
        size_t start = 0;
        for (size_t end = types->find(';'); end != std::string::npos;
             end = types->find(';', start)) {
          const std::string type = types->substr(start, end - start);
          start = end + 1;
          // Skipped before insertion, so neither the section nor its variables are asked for or
          // shown.
          if (IsRecordSection(type)) continue;
          const uintptr_t type_item = Insert(tree, top, type);
          const std::optional<std::string> variables =
              control_->EnumDiscreteDataFromPath(&path, nullptr, &type, nullptr).to_text();
          if (variables) InsertEntries(type_item, *variables, type);
        }
      }
    }
    // The answer is complete before it overwrites path, so passing the same string is fine; an
    // empty answer ends the walk.
    path = control_->GetParentNode(&path);
  }
}

// With Pump > Limits > Speed in the tree, choosing Speed gives "PumpLimits" as description and
// "Speed" as value. A root item has no parent and is refused. A second-level item has no
// grandparent, so its parent's text alone becomes the description.
void VDlgDDVTree::on_ok() {
  const plat::Handle tree = item(kTreeControl);
  const uintptr_t selected = Next(tree, ctl::tvgn::kCaret, 0);
  if (selected == 0) return;
  const uintptr_t parent = Next(tree, ctl::tvgn::kParent, selected);
  if (parent == 0) return;
  const uintptr_t grandparent = Next(tree, ctl::tvgn::kParent, parent);
  const std::string first = grandparent != 0 ? ItemText(tree, grandparent) : std::string();
  const std::string second = ItemText(tree, parent);
  const std::string value = ItemText(tree, selected);
  const std::string description = first + second;
  if (description.empty() || value.empty()) return;
  // Results are written only after every check has passed, so a refused OK leaves the earlier
  // values alone.
  m_node_type_text = first;
  m_data_type_text = second;
  m_description = description;
  m_value = value;
  end_dialog(plat::dlg::kIdOk);
}

plat::ui::LResult VDlgDDVTree::on_message(uint32_t message, plat::ui::WParam wparam,
                                          plat::ui::LParam lparam) {
  // lparam is read as a header only once the message, the pointer and the control id have been
  // checked.
  if (message == plat::ui::msg::kNotify && lparam != 0 &&
      static_cast<int32_t>(wparam) == kTreeControl &&
      reinterpret_cast<const ctl::NotifyHeader*>(lparam)->code == ctl::nm::kDblClk) {
    on_ok();
    return 0;
  }
  return plat::dlg::Dialog::on_message(message, wparam, lparam);
}
