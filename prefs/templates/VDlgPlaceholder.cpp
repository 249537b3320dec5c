#include "prefs/templates/VDlgPlaceholder.h"

#include <string>

#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/ListView.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/ReportExportResources.h"

namespace ids = resources::ids;
namespace lv = plat::ctl;

VDlgPlaceholder::VDlgPlaceholder(VTreeNode* root, plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), root_(root) {}

bool VDlgPlaceholder::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle list = item(ids::kPlaceholderTree);
  plat::ui::send_message(list, lv::lvm::kSetExtendedStyle,
                         lv::lvs::kExCheckBoxes | lv::lvs::kExFullRowSelect,
                         lv::lvs::kExCheckBoxes | lv::lvs::kExFullRowSelect);
  lv::ListColumn column;
  column.mask = lv::lvcf::kWidth;
  column.width = plat::ui::client_rect(list).width();
  plat::ui::send_message(list, lv::lvm::kInsertColumn, 0,
                         reinterpret_cast<plat::ui::LParam>(&column));
  trials_.clear();
  if (root_ == nullptr) return true;
  for (int32_t i = 0; i < root_->GetChildCount(); ++i) {
    VTreeNode* child = root_->GetChild(i);
    if (child == nullptr || !element_type::IsTrial(child->GetElementType())) continue;
    std::string name = child->GetDisplayName();
    lv::ListItemRecord record;
    record.mask = lv::lvif::kText | lv::lvif::kState;
    record.item = static_cast<int32_t>(trials_.size());
    record.text = name.data();
    record.state = child->IsPlaceholder(false) ? kChecked : kUnchecked;
    record.state_mask = lv::lvis::kStateImageMask;
    plat::ui::send_message(list, lv::lvm::kInsertItem, 0,
                           reinterpret_cast<plat::ui::LParam>(&record));
    trials_.push_back(child);
  }
  return true;
}

void VDlgPlaceholder::on_ok() {
  const plat::Handle list = item(ids::kPlaceholderTree);
  for (size_t row = 0; row < trials_.size(); ++row) {
    const auto state = static_cast<uint32_t>(
        plat::ui::send_message(list, lv::lvm::kGetItemState, row, lv::lvis::kStateImageMask));
    trials_[row]->SetPlaceholder(state == kChecked ? 1 : 0, true);
  }
  end_dialog(plat::dlg::kIdOk);
}
