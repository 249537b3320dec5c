#pragma once
// "Choose Folder" (dialog 170): the program's own folder chooser. A tree of the file system
// opens at a start folder, a line shows the chosen path and, when offered, a box takes the name of
// a new sub-folder, which is appended to the path as it is typed. A path may be typed into the
// line: once it names a folder the tree moves there, and OK takes the line as it stands (a relative
// path in the folder the dialog opened on). Letters
// typed in the tree pick the next shown folder whose name starts with them (type-ahead). OK on a
// folder that does not exist asks "Directory not found. Create?" and makes it; the dialog stays
// open when the person declines or the folder cannot be made. After OK the process's current folder
// is the chosen one.
//
// The tree's top level is the person's home folder, then the file system's root; a folder's
// sub-folders are read when it is first expanded. Opening walks down from the first top-level
// item along the start path and selects the deepest folder on it.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/TypeAhead.h"

class VDlgDirectory : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 170;
  static constexpr int32_t kTreeControl = 1034;
  static constexpr int32_t kPathControl = 1042;
  static constexpr int32_t kNewFolderControl = 1043;
  static constexpr int32_t kNewFolderLabel = 1044;
  static constexpr int32_t kPathLabel = 1045;

  VDlgDirectory(bool offer_new_folder, bool start_in_current_folder,
                plat::Handle parent = plat::kNullHandle);
  ~VDlgDirectory() override;

  // Set before the dialog opens: the start folder, the labels (empty: the template's) and the
  // caption (empty: "Choose Folder"). After OK m_path is the chosen folder.
  std::string m_path;
  std::string m_path_label;
  std::string m_new_folder_name;
  std::string m_new_folder_label;
  std::string m_title;

  // 1 for OK, 2 for Cancel.
  int32_t DoModal();

  // Letters typed in the tree pick a folder by its name.
  bool dialog_message(const plat::ui::Message& m) override;

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  void on_ok() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;

 private:
  // Inserts the sub-folders of the folder under the tree item (the top level for the root);
  // answers the last inserted item that lies on the dialog's path, 0 when none.
  uintptr_t FillChildren(const std::string& folder, uintptr_t parent);
  void OnSelChanged(uintptr_t item);
  void OnItemExpanding(uintptr_t item);
  void OnNewFolderNameChange();
  // A path typed into the path line: the tree follows it once it names a folder.
  void OnPathTyped();
  // Selects the folder's item, filling and opening the items on the way; false when the tree
  // has no item on the way to it.
  bool ShowFolder(const std::string& folder);
  // Writes the path line without taking it as typed.
  void ShowPath(const std::string& text);
  // The path an item stands for; empty for an unknown item.
  const std::string& ItemPath(uintptr_t item) const;
  plat::Handle Tree() const;

  bool offer_new_folder_;
  bool start_in_current_folder_;
  bool writing_path_ = false;     // the dialog itself writes the path line
  bool following_typed_ = false;  // the tree follows a typed path: the line stays as typed
  plat::dlg::TypeAhead type_ahead_;
  // Each item's folder; an item's data is its index here.
  std::vector<std::string> item_paths_;
  // The folder the dialog opened on, which a relative path typed in the line is taken in.
  std::string start_folder_;
};
