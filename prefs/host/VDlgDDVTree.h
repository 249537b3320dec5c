#pragma once
// "Select field from" (223): a tree of the discrete-data fields that the data-management
// control holds for a node and each of its ancestors. A top-level item names the node's type,
// its children the data types and their children the variables. OK (or a double click) on a
// variable gives its data type (the type's item texts joined) as the description and the
// variable as the value; OK on anything else keeps the dialog open.
//
// The node is given by its node-file path; an empty path means the control's active node.
// Without a control the tree stays empty.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"

class VTessark;

class VDlgDDVTree : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 223;
  static constexpr int32_t kTreeControl = 1039;

  VDlgDDVTree(VTessark* control, const std::string& node_path, plat::Handle parent);

  // After OK: the grandparent's text followed by the parent's, and the chosen item's text (the
  // variable); also the node type's and the data type's texts apart (the first empty without
  // one). The control looks a field up by its data type and variable.
  std::string m_description;
  std::string m_value;
  std::string m_node_type_text;
  std::string m_data_type_text;

 protected:
  bool on_init_dialog() override;
  void on_ok() override;
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;

 private:
  void FillTree();
  // Every entry of a ';'-ended list of the section's keys as a child of the item, but the keys the
  // control keeps for itself; the items made, in order.
  std::vector<uintptr_t> InsertEntries(uintptr_t parent, const std::string& list,
                                       const std::string& section);

  VTessark* control_;
  std::string path_;
};
