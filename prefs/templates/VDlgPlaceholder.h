#pragma once
// "Select placeholders" (dialog 167): which folders of a report become placeholders when the
// report is saved as a template, under which names, and with which import rules (the
// discrete-data fields a trial of the data-management control must match to fill one).
//
// The tree shows the report's folders (Muscle Set folders left out, a Segment folder without
// its children), each with a check box, checked when the folder already is a placeholder; a
// trial reads "name (description)". A Text Files folder has no box of its own and lists its
// texts: the first (the report's own text) has no box, the others have. A click on a box
// checks or clears the item and everything below it. A checked item's placeholder name can be
// edited (it must be neither empty nor in use already); a checked top-level item also has its
// import rules (Add..., Edit..., Delete).
//
// OK applies the items to the folders and texts; a folder whose importer needs it to be a
// placeholder but that is none keeps the dialog open with the list of such folders. Cancel
// changes nothing.
//
// User-interface thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"

namespace plat::gfx {
class ImageList;
}
class VDataRTF;
class VTreeNode;

class VDlgPlaceholder : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 167;
  static constexpr int32_t kTreeControl = 1039;
  static constexpr int32_t kNameEdit = 1446;
  static constexpr int32_t kNameLabel = 1449;
  static constexpr int32_t kRulesGroup = 1450;
  static constexpr int32_t kRulesList = 1451;
  static constexpr int32_t kAddRule = 3;
  static constexpr int32_t kDeleteRule = 4;
  static constexpr int32_t kEditRule = 5;
  // The tree's state images: 1 unchecked, 2 checked; none for an item without a box.
  static constexpr uint32_t kUnchecked = 1u << 12;
  static constexpr uint32_t kChecked = 2u << 12;

  // One item of the tree.
  struct SPlaceholderItem {
    std::string display_name;
    std::string placeholder_name;
    // Field name to the required value text, ordered by field name.
    std::map<std::string, std::string> rules;
    VTreeNode* node = nullptr;
    VDataRTF* text = nullptr;
    uintptr_t item = 0;
    bool top_level = false;
  };

  explicit VDlgPlaceholder(VTreeNode* root, plat::Handle parent = plat::kNullHandle);
  ~VDlgPlaceholder() override;
  // The main frame's element images, set before the dialog opens: a folder's item shows image
  // 2 x type, selected 2 x type + 1 (none without a list).
  void SetElementImages(const plat::gfx::ImageList* images) { element_images_ = images; }

  // The tree item showing the folder or text of that display name; 0 when none.
  uintptr_t FindItem(const std::string& display_name) const;
  bool IsChecked(uintptr_t item) const;
  const SPlaceholderItem* Record(uintptr_t item) const;

 protected:
  bool on_init_dialog() override;
  void on_ok() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;

 private:
  void InsertFolder(VTreeNode& folder, uintptr_t parent, bool top_level);
  uintptr_t InsertItem(uintptr_t parent, const std::string& text, uint32_t state,
                       std::unique_ptr<SPlaceholderItem> record, uint32_t element_type);
  SPlaceholderItem* RecordOf(uintptr_t item) const;
  uintptr_t Selected() const;
  bool HasBox(uintptr_t item) const;
  // Checks or clears the item and its subtree; the first text and its folder never change.
  void SetCheck(uintptr_t item, bool checked);
  void OnBoxClicked(uintptr_t item);
  // The controls follow the current item.
  void ShowCurrent();
  // Takes the edited placeholder name; false (old name restored) when refused.
  bool CommitName();
  void AddRule();
  void EditRule();
  void DeleteRule();
  std::string MarkedRuleField() const;
  void ApplyItem(uintptr_t item);

  VTreeNode* root_;
  std::vector<std::unique_ptr<SPlaceholderItem>> records_;
  std::set<std::string> names_in_use_;
  uintptr_t current_ = 0;
  uintptr_t first_text_ = 0;
  uintptr_t first_text_folder_ = 0;
  std::unique_ptr<plat::gfx::ImageList> boxes_;
  const plat::gfx::ImageList* element_images_ = nullptr;
};
