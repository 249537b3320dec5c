/*
 * Lets the person choose, in a tree with check boxes, which folders and texts become placeholders,
 * and give them names and, for top-level folders, rules of field and value. Initialisation walks
 * the node tree into tree items, and each item with a box carries the index of a record in
 * records_. Clicks and edits change only these records and the boxes; on OK, ApplyItem walks the
 * tree items and writes the result to the nodes. A typed name lives in the edit field until
 * CommitName takes it, so a selection change, a loss of focus and OK each call it first.
 */
#include "prefs/templates/VDlgPlaceholder.h"

#include <algorithm>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/TreeView.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageList.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "prefs/templates/VDlgTessarkRule.h"
#include "resources/DataDialogs.h"

namespace {

namespace ctl = plat::ctl;
namespace ids = resources::ids;
using plat::ui::LParam;
using plat::ui::WParam;

constexpr int32_t kBoxSide = 16;
// A tree view takes state image 0 to mean no state image, so such an item shows no box.
constexpr uint32_t kNoBox = 0;

// A check box drawn into a square: a frame, and a tick when checked.
void DrawBox(plat::gfx::Bitmap& strip, int32_t left, bool checked) {
  constexpr plat::Color kFrame = 0x00404040;
  constexpr plat::Color kInside = 0x00FFFFFF;
  // The box covers pixels 2 to 13 of the 16, which leaves a margin of two on each side; the
  // outermost of these pixels form the frame.
  for (int32_t y = 2; y < 14; ++y) {
    for (int32_t x = 2; x < 14; ++x) {
      const bool edge = x == 2 || x == 13 || y == 2 || y == 13;
      strip.set_pixel(left + x, y, edge ? kFrame : kInside);
    }
  }
  if (!checked) return;
  // Each point is drawn with the one below it, for a stroke two pixels thick that falls from (4,7)
  // to (6,9) and rises to (11,4). Its lowest pixel is at 10, inside the frame.
  const int32_t tick[][2] = {{4, 7}, {5, 8}, {6, 9}, {7, 8}, {8, 7}, {9, 6}, {10, 5}, {11, 4}};
  for (const auto& p : tick) {
    strip.set_pixel(left + p[0], p[1], 0);
    strip.set_pixel(left + p[0], p[1] + 1, 0);
  }
}

std::unique_ptr<plat::gfx::ImageList> MakeBoxes() {
  // Cell 0 stays blank because state image 0 means "none". The empty box is therefore cell 1 and
  // the ticked one cell 2, and the item states for unchecked and checked have to select these
  // cells.
  auto strip = plat::gfx::Bitmap::create_filled({3 * kBoxSide, kBoxSide}, 0x00FFFFFF);
  DrawBox(*strip, kBoxSide, false);
  DrawBox(*strip, 2 * kBoxSide, true);
  auto list = std::make_unique<plat::gfx::ImageList>(plat::Size{kBoxSide, kBoxSide}, false);
  list->add(*strip);
  return list;
}

// "Set" with the name "Ref" gives "Set (Ref)"; an empty name adds no brackets.
std::string WithName(const std::string& display, const std::string& name) {
  return name.empty() ? display : display + " (" + name + ")";
}

}  // namespace

VDlgPlaceholder::VDlgPlaceholder(VTreeNode* root, plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), root_(root) {}

VDlgPlaceholder::~VDlgPlaceholder() = default;

uintptr_t VDlgPlaceholder::InsertItem(uintptr_t parent, const std::string& text, uint32_t state,
                                      std::unique_ptr<SPlaceholderItem> record,
                                      uint32_t element_type) {
  // The insert record takes a pointer to writable characters, so the const text is copied.
  std::string copy = text;
  ctl::TreeInsert insert;
  insert.parent = parent;
  insert.insert_after = ctl::tvi::kLast;
  insert.item.mask = ctl::tvif::kText | ctl::tvif::kState | ctl::tvif::kParam;
  if (element_images_ != nullptr) {
    insert.item.mask |= ctl::tvif::kImage | ctl::tvif::kSelectedImage;
    // The images lie in pairs by element type, normal then selected: type 3 uses images 6 and 7.
    insert.item.image = 2 * static_cast<int32_t>(element_type);
    insert.item.selected_image = insert.item.image + 1;
  }
  insert.item.text = copy.data();
  insert.item.state = state;
  insert.item.state_mask = ctl::tvis::kStateImageMask;
  // The index the record will have once it is pushed below, so nothing else may be added to
  // records_ in between, and records may not be removed or reordered later. -1 marks an item
  // without a box.
  insert.item.param = record ? static_cast<intptr_t>(records_.size()) : -1;
  const auto item = static_cast<uintptr_t>(plat::ui::send_message(
      this->item(kTreeControl), ctl::tvm::kInsertItem, 0, reinterpret_cast<LParam>(&insert)));
  if (record) {
    // The item's handle is known only after the insertion; FindItem returns it from here.
    record->item = item;
    records_.push_back(std::move(record));
  }
  return item;
}

void VDlgPlaceholder::InsertFolder(VTreeNode& folder, uintptr_t parent, bool top_level) {
  const uint32_t type = folder.GetElementType();
  // A folder of this type is left out together with everything below it.
  if (type == element_type::kMuscleSet) return;
  const std::string name = folder.GetDisplayName();
  if (type == element_type::kTextFiles) {
    const uintptr_t texts = InsertItem(parent, name, kNoBox, nullptr, type);
    bool first = true;
    for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
      auto* text = dynamic_cast<VDataRTF*>(folder.GetData(i));
      // Data of other kinds in this folder gets no item.
      if (text == nullptr) continue;
      if (first) {
        // The report's own text is always kept.
        first_text_ = InsertItem(texts, text->GetDisplayName(), kNoBox, nullptr, type);
        // Both items are remembered for SetCheck, which must leave them alone. They have no record
        // and hence no box.
        first_text_folder_ = texts;
        first = false;
        continue;
      }
      auto record = std::make_unique<SPlaceholderItem>();
      record->display_name = text->GetDisplayName();
      record->placeholder_name = text->GetDescriptionText();
      record->text = text;
      names_in_use_.insert(record->placeholder_name);
      // Taken out beforehand because record is moved from in the same call, and C++ does not fix
      // the order in which the arguments are evaluated.
      const std::string shown = record->display_name;
      InsertItem(texts, shown, text->IsPlaceholder() ? kChecked : kUnchecked, std::move(record),
                 type);
    }
    return;
  }
  auto record = std::make_unique<SPlaceholderItem>();
  record->display_name = name;
  record->node = &folder;
  record->top_level = top_level;
  // Only direct children of the root carry rules; for deeper folders the record's rules stay empty
  // and ShowCurrent keeps the rule controls disabled.
  if (top_level) {
    record->placeholder_name = folder.GetDescriptionText();
    names_in_use_.insert(name);
    record->rules = folder.GetInfoAttributes();
  }
  const std::string shown =
      element_type::IsTrial(type) ? name + " (" + folder.GetDescriptionText() + ")" : name;
  const uintptr_t item = InsertItem(
      parent, shown, folder.IsPlaceholder(false) ? kChecked : kUnchecked, std::move(record), type);
  // A segment is shown as a leaf, whatever it contains.
  if (type == element_type::kSegment) return;
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    // False from here on down: only the call in on_init_dialog marks a folder as top level.
    if (VTreeNode* child = folder.GetChild(i)) InsertFolder(*child, item, false);
  }
}

bool VDlgPlaceholder::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle tree = item(kTreeControl);
  // Held in a member because the tree only borrows the list through a raw pointer, which has to
  // stay valid while the tree draws its boxes.
  boxes_ = MakeBoxes();
  plat::ui::send_message(tree, ctl::tvm::kSetImageList, ctl::tvsil::kState,
                         reinterpret_cast<LParam>(boxes_.get()));
  if (element_images_ != nullptr) {
    plat::ui::send_message(tree, ctl::tvm::kSetImageList, ctl::tvsil::kNormal,
                           reinterpret_cast<LParam>(element_images_));
  }
  const plat::Handle rules = item(kRulesList);
  // The two columns share the list's width equally.
  const int32_t width = plat::ui::client_rect(rules).width() / 2;
  for (int32_t column = 0; column < 2; ++column) {
    std::string title = column == 0 ? "Field" : "Value";
    ctl::ListColumn record;
    record.mask = ctl::lvcf::kWidth | ctl::lvcf::kText;
    record.width = width;
    record.text = title.data();
    plat::ui::send_message(rules, ctl::lvm::kInsertColumn, static_cast<WParam>(column),
                           reinterpret_cast<LParam>(&record));
  }
  // The root itself gets no item; without a root the tree stays empty.
  if (root_ != nullptr) {
    for (int32_t i = 0; i < root_->GetChildCount(); ++i) {
      if (VTreeNode* child = root_->GetChild(i)) InsertFolder(*child, ctl::tvi::kRoot, true);
    }
  }
  ShowCurrent();
  return true;
}

VDlgPlaceholder::SPlaceholderItem* VDlgPlaceholder::RecordOf(uintptr_t tree_item) const {
  if (tree_item == 0) return nullptr;
  ctl::TreeItem record;
  record.mask = ctl::tvif::kParam;
  record.item = tree_item;
  plat::ui::send_message(item(kTreeControl), ctl::tvm::kGetItem, 0,
                         reinterpret_cast<LParam>(&record));
  // The -1 of an item without a box ends here, and so does an index outside the records.
  if (record.param < 0 || static_cast<size_t>(record.param) >= records_.size()) return nullptr;
  // The record stays owned by records_. Since the vector holds pointers, the address stays valid
  // even when more records are added.
  return records_[static_cast<size_t>(record.param)].get();
}

const VDlgPlaceholder::SPlaceholderItem* VDlgPlaceholder::Record(uintptr_t tree_item) const {
  return RecordOf(tree_item);
}

uintptr_t VDlgPlaceholder::FindItem(const std::string& display_name) const {
  // Among records with the same display name the first inserted wins. Items without a record, such
  // as the texts folder, are not found and give 0.
  for (const auto& record : records_) {
    if (record->display_name == display_name) return record->item;
  }
  return 0;
}

bool VDlgPlaceholder::IsChecked(uintptr_t tree_item) const {
  if (tree_item == 0) return false;
  ctl::TreeItem record;
  record.mask = ctl::tvif::kState;
  record.item = tree_item;
  record.state_mask = ctl::tvis::kStateImageMask;
  plat::ui::send_message(item(kTreeControl), ctl::tvm::kGetItem, 0,
                         reinterpret_cast<LParam>(&record));
  // Only the state image bits are compared, as bits for selection or expansion would make the
  // equality fail.
  return (record.state & ctl::tvis::kStateImageMask) == kChecked;
}

// Having a record and having a box are the same thing, because InsertItem is given kNoBox just
// where it is given no record.
bool VDlgPlaceholder::HasBox(uintptr_t tree_item) const { return RecordOf(tree_item) != nullptr; }

uintptr_t VDlgPlaceholder::Selected() const {
  return static_cast<uintptr_t>(
      plat::ui::send_message(item(kTreeControl), ctl::tvm::kGetNextItem, ctl::tvgn::kCaret, 0));
}

void VDlgPlaceholder::SetCheck(uintptr_t tree_item, bool checked) {
  // Stopping at the texts folder also protects the texts below it: switching a folder above does
  // not reach them, and they change only through their own boxes.
  if (tree_item == 0 || tree_item == first_text_ || tree_item == first_text_folder_) return;
  const plat::Handle tree = item(kTreeControl);
  // An item without a box has nothing to set but still passes the change on to its children.
  if (HasBox(tree_item)) {
    ctl::TreeItem record;
    record.mask = ctl::tvif::kState;
    record.item = tree_item;
    record.state = checked ? kChecked : kUnchecked;
    record.state_mask = ctl::tvis::kStateImageMask;
    plat::ui::send_message(tree, ctl::tvm::kSetItem, 0, reinterpret_cast<LParam>(&record));
  }
  // The new state goes to the whole branch, in both directions. It does not travel upwards:
  // clearing a child leaves its parent checked.
  for (auto child = static_cast<uintptr_t>(plat::ui::send_message(
           tree, ctl::tvm::kGetNextItem, ctl::tvgn::kChild, static_cast<LParam>(tree_item)));
       child != 0;
       child = static_cast<uintptr_t>(plat::ui::send_message(
           tree, ctl::tvm::kGetNextItem, ctl::tvgn::kNext, static_cast<LParam>(child)))) {
    SetCheck(child, checked);
  }
}

void VDlgPlaceholder::OnBoxClicked(uintptr_t tree_item) {
  if (!HasBox(tree_item)) return;
  SetCheck(tree_item, !IsChecked(tree_item));
  if (tree_item == current_) ShowCurrent();
}

void VDlgPlaceholder::ShowCurrent() {
  SPlaceholderItem* record = RecordOf(current_);
  // checked implies a record, and rules implies checked, so the uses of record below need no
  // further null test.
  const bool checked = record != nullptr && IsChecked(current_);
  const bool rules = checked && record->top_level;
  for (int32_t id : {kNameLabel, kNameEdit}) plat::ui::enable_window(item(id), checked);
  for (int32_t id : {kRulesGroup, kAddRule, kEditRule, kDeleteRule, kRulesList})
    plat::ui::enable_window(item(id), rules);
  // Overwrites the field from the record, so a typed name that CommitName has not yet taken is
  // lost here.
  plat::ui::set_window_text(item(kNameEdit), checked ? record->placeholder_name : std::string());
  const plat::Handle list = item(kRulesList);
  // The list is rebuilt from the record each time, so a change to the rules needs only a call of
  // this method to become visible.
  plat::ui::send_message(list, ctl::lvm::kDeleteAllItems, 0, 0);
  if (!rules) return;
  int32_t row = 0;
  for (const auto& [field, value] : record->rules) {
    std::string field_text = field;
    std::string value_text = value;
    ctl::ListItemRecord cell;
    cell.mask = ctl::lvif::kText;
    cell.item = row;
    cell.text = field_text.data();
    plat::ui::send_message(list, ctl::lvm::kInsertItem, 0, reinterpret_cast<LParam>(&cell));
    // A list view inserts a row through its first column only; the value in column 1 has to be set
    // afterwards, on the row that now exists.
    cell.sub_item = 1;
    cell.text = value_text.data();
    plat::ui::send_message(list, ctl::lvm::kSetItemText, static_cast<WParam>(row),
                           reinterpret_cast<LParam>(&cell));
    ++row;
  }
}

// True means that nothing stands in the way of going on, also when there was nothing to take;
// false means the name was refused and the person told.
bool VDlgPlaceholder::CommitName() {
  SPlaceholderItem* record = RecordOf(current_);
  if (record == nullptr || !IsChecked(current_)) return true;
  const std::string name = plat::ui::window_text(item(kNameEdit));
  // Has to come before the test for names in use, since the item's own name may be in that set and
  // would be refused as a duplicate.
  if (name == record->placeholder_name) return true;
  if (name.empty() || names_in_use_.count(name) != 0) {
    if (name.empty()) {
      plat::prompt::message_box(ids::kPlaceholderNameEmpty, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    } else {
      plat::prompt::message_box(ids::kPlaceholderNameInUse, {name}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    }
    // The field returns to the last accepted name, so the next call finds it unchanged and passes.
    plat::ui::set_window_text(item(kNameEdit), record->placeholder_name);
    return false;
  }
  // The old name is released and can be given to another item from now on.
  names_in_use_.erase(record->placeholder_name);
  names_in_use_.insert(name);
  record->placeholder_name = name;
  // Built from display_name and not from the label on show, so repeated renaming does not pile up
  // brackets.
  std::string text = WithName(record->display_name, name);
  ctl::TreeItem shown;
  shown.mask = ctl::tvif::kText;
  shown.item = current_;
  shown.text = text.data();
  plat::ui::send_message(item(kTreeControl), ctl::tvm::kSetItem, 0,
                         reinterpret_cast<LParam>(&shown));
  return true;
}

std::string VDlgPlaceholder::MarkedRuleField() const {
  const plat::Handle list = item(kRulesList);
  // Starting at -1 makes the search include the first row; the answer is negative when no row is
  // selected.
  const auto row = static_cast<int32_t>(plat::ui::send_message(
      list, ctl::lvm::kGetNextItem, static_cast<WParam>(-1), ctl::lvni::kSelected));
  if (row < 0) return {};
  // Room for 255 characters and the closing NUL, at which the string is cut below.
  std::string text(256, '\0');
  ctl::ListItemRecord cell;
  cell.sub_item = 0;
  cell.text = text.data();
  cell.text_max = static_cast<int32_t>(text.size());
  plat::ui::send_message(list, ctl::lvm::kGetItemText, static_cast<WParam>(row),
                         reinterpret_cast<LParam>(&cell));
  text.resize(text.find('\0'));
  return text;
}

void VDlgPlaceholder::AddRule() {
  SPlaceholderItem* record = RecordOf(current_);
  if (record == nullptr) return;
  VDlgTessarkRule dialog(handle());
  dialog.m_field = "DESCRIPTION";
  dialog.m_value = record->placeholder_name;
  // Unless the dialog ends with OK, its fields are dropped and the record stays as it was.
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  record->rules.insert({dialog.m_field, dialog.m_value});
  ShowCurrent();
}

void VDlgPlaceholder::EditRule() {
  SPlaceholderItem* record = RecordOf(current_);
  const std::string field = MarkedRuleField();
  if (record == nullptr || field.empty()) return;
  auto rule = record->rules.find(field);
  if (rule == record->rules.end()) return;
  VDlgEnterText dialog;
  dialog.m_caption = plat::res::load_string(ids::kPlaceholderEditField);
  dialog.m_prompt = plat::res::format_string(ids::kPlaceholderEnterValue, {field});
  dialog.m_text = rule->second;
  // This dialog reports an accepted text with 1, unlike the rule dialog above, whose answer is
  // compared with kIdOk.
  if (dialog.DoModal() != 1) return;
  rule->second = dialog.m_text;
  ShowCurrent();
}

void VDlgPlaceholder::DeleteRule() {
  SPlaceholderItem* record = RecordOf(current_);
  const std::string field = MarkedRuleField();
  if (record == nullptr || field.empty()) return;
  // Only the record loses the rule. On OK, ApplyItem finds the field missing there and clears it
  // on the node.
  record->rules.erase(field);
  ShowCurrent();
}

bool VDlgPlaceholder::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const auto control_id = static_cast<int32_t>(id);
  if (control_id == kNameEdit && code == ctl::en::kKillFocus) {
    // The answer can be ignored: after a refusal the field already shows the old name again.
    CommitName();
    return true;
  }
  if (code == ctl::bn::kClicked) {
    switch (control_id) {
      case kAddRule:
        AddRule();
        return true;
      case kEditRule:
        EditRule();
        return true;
      case kDeleteRule:
        DeleteRule();
        return true;
      default:
        break;
    }
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

plat::ui::LResult VDlgPlaceholder::on_message(uint32_t message, plat::ui::WParam wparam,
                                              plat::ui::LParam lparam) {
  if (message == plat::ui::msg::kNotify && lparam != 0 &&
      static_cast<int32_t>(wparam) == kTreeControl) {
    const auto* header = reinterpret_cast<const ctl::NotifyHeader*>(lparam);
    if (header->code == ctl::tvn::kSelChanging) {
      // The edited name is taken first; a refused one keeps the item.
      return CommitName() ? 0 : 1;
    }
    if (header->code == ctl::tvn::kSelChanged) {
      // current_ moves only after the change was allowed, so CommitName, called while the
      // selection is still changing, works on the item being left.
      current_ = Selected();
      ShowCurrent();
      return 0;
    }
    if (header->code == ctl::nm::kClick) {
      const plat::Handle tree = item(kTreeControl);
      ctl::TreeHitTest hit;
      // The click notification carries no position, so the screen position of the current message
      // is used, converted to the tree's own coordinates for the hit test.
      hit.pt = plat::ui::screen_to_client(tree, plat::ui::message_pos());
      plat::ui::send_message(tree, ctl::tvm::kHitTest, 0, reinterpret_cast<LParam>(&hit));
      if ((hit.flags & ctl::tvht::kOnItemStateIcon) != 0) {
        OnBoxClicked(hit.item);
        // Nonzero stops the tree's own handling of the click on a box; clicks elsewhere return 0
        // and select as usual.
        return 1;
      }
      return 0;
    }
  }
  return plat::dlg::Dialog::on_message(message, wparam, lparam);
}

void VDlgPlaceholder::ApplyItem(uintptr_t tree_item) {
  SPlaceholderItem* record = RecordOf(tree_item);
  const plat::Handle tree = item(kTreeControl);
  if (record != nullptr && record->text != nullptr) {
    // Texts have no child items, so the walk ends here. The flag is written for both states, which
    // also clears one set earlier.
    record->text->SetPlaceholder(IsChecked(tree_item));
    return;
  }
  if (record != nullptr && record->node != nullptr) {
    VTreeNode& node = *record->node;
    if (IsChecked(tree_item)) {
      node.SetPlaceholder(1, true);
      if (record->top_level) {
        if (!record->placeholder_name.empty() &&
            record->placeholder_name != node.GetDisplayName()) {
          // The folder shows its placeholder name in the template; the report gets its own
          // name back afterwards.
          if (!node.GetSavedName()) node.SetSavedName(node.GetDisplayName());
          // Follows the saving of the name above. A name saved before is left alone, so a second
          // OK does not take the placeholder name for the report's own.
          node.SetName(record->placeholder_name);
        }
        // A rule without a value is no rule: the folder forgets the rules the person deleted.
        std::vector<std::string> deleted;
        // The fields to clear are collected first, so nothing is changed while the attributes are
        // being walked. With A=1 and B=2 on the node and B=3 and C=4 in the record, A is cleared,
        // B becomes 3 and C is added.
        for (const auto& [field, value] : node.GetInfoAttributes()) {
          if (record->rules.count(field) == 0) deleted.push_back(field);
        }
        for (const std::string& field : deleted) node.SetInfoAttribute(field, std::string());
        for (const auto& [field, value] : record->rules) node.SetInfoAttribute(field, value);
      }
      // The walk stops at a checked folder; the boxes below it are not read.
      return;
    }
    // Done before the children are visited, so that what their own boxes say is written last.
    node.SetPlaceholder(0, false);
  }
  // Unchecked folders (and folders without a box) pass on to their children.
  for (auto child = static_cast<uintptr_t>(plat::ui::send_message(
           tree, ctl::tvm::kGetNextItem, ctl::tvgn::kChild, static_cast<LParam>(tree_item)));
       child != 0;
       child = static_cast<uintptr_t>(plat::ui::send_message(
           tree, ctl::tvm::kGetNextItem, ctl::tvgn::kNext, static_cast<LParam>(child)))) {
    ApplyItem(child);
  }
}

void VDlgPlaceholder::on_ok() {
  // OK while the name is being edited takes the name and keeps the dialog open.
  if (plat::ui::focus_window() == item(kNameEdit)) {
    // The answer does not matter, as the dialog stays open either way.
    CommitName();
    return;
  }
  // A refused name keeps the dialog open before anything has been written to the nodes.
  if (!CommitName()) return;
  const plat::Handle tree = item(kTreeControl);
  for (auto top = static_cast<uintptr_t>(
           plat::ui::send_message(tree, ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0));
       top != 0; top = static_cast<uintptr_t>(plat::ui::send_message(
                     tree, ctl::tvm::kGetNextItem, ctl::tvgn::kNext, static_cast<LParam>(top)))) {
    ApplyItem(top);
  }
  // Folders whose data can only come back by a new import must be placeholders.
  std::string missing;
  // This asks the nodes and not the boxes, so it has to follow the walk above. One string goes
  // through all the children, so a single message can show everything found; the dialog then stays
  // open, and the next OK applies the boxes anew.
  for (int32_t i = 0; root_ != nullptr && i < root_->GetChildCount(); ++i) {
    if (VTreeNode* child = root_->GetChild(i)) child->CollectImportedTrialNames(missing);
  }
  if (!missing.empty()) {
    plat::prompt::message_box(plat::res::load_string(ids::kPlaceholderMissing) + "\r\n" + missing,
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return;
  }
  end_dialog(plat::dlg::kIdOk);
}
