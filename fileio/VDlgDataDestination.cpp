#include "fileio/VDlgDataDestination.h"

#include <algorithm>

#include "datamodel/VTreeNode.h"
#include "platform/prompt/Prompt.h"
#include "resources/strings/FileioStrings.h"

VDlgDataDestination::VDlgDataDestination(VTreeNode& root) {
  for (int32_t i = 0; i < root.GetChildCount(); ++i) {
    const VTreeNode* child = root.GetChild(i);
    if (child->IsPlaceholder(true)) entries_.push_back(child->GetDisplayName());
  }
}

int VDlgDataDestination::DoModal() {
  chosen_.clear();
  std::string list;
  for (const std::string& entry : entries_) list += entry + "\n";
  plat::prompt::FieldMap fields{{std::to_string(kListBox), list}, {"Selection", ""}};
  const int result = plat::prompt::run_dialog(resources::ids::kDialogDataDestination, &fields);
  if (result != plat::prompt::kDialogOk) return plat::prompt::kDialogCancel;
  const std::string selection = fields.get("Selection").value_or(std::string());
  // Only an entry of the list can be chosen: "Apply To Placeholder" stays disabled otherwise.
  if (std::find(entries_.begin(), entries_.end(), selection) == entries_.end()) {
    return plat::prompt::kDialogCancel;
  }
  chosen_ = selection;
  return plat::prompt::kDialogOk;
}
