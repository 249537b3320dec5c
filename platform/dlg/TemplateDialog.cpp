#include "platform/dlg/TemplateDialog.h"

#include <algorithm>
#include <optional>

#include "platform/dlg/DialogDriver.h"

namespace plat::dlg {
namespace {

// "1001" names a control's value; "1001.items" and "1001.enabled" describe the control.
bool describes_control(const std::string& name) { return name.find('.') != std::string::npos; }

}  // namespace

TemplateDialog::TemplateDialog(const res::DialogTemplate& dialog_template,
                               prompt::DialogFields* fields, Handle parent)
    : Dialog(dialog_template, parent), fields_(fields) {}

bool TemplateDialog::on_init_dialog() {
  const bool focus_first = Dialog::on_init_dialog();
  fill_problems_.clear();
  unshown_.clear();
  if (!fields_) return focus_first;
  DialogDriver driver(*this);
  // A list's lines and a control's state first, then the values shown in them.
  for (const bool describing : {true, false}) {
    for (const std::string& name : fields_->names()) {
      if (describes_control(name) != describing) continue;
      const std::optional<std::string> value = fields_->get(name);
      if (!value) continue;
      if (std::optional<std::string> problem = driver.fill(name, *value)) {
        fill_problems_.push_back("field \"" + name + "\": " + *problem);
        unshown_.push_back(name);
      }
    }
  }
  return focus_first;
}

void TemplateDialog::on_ok() {
  if (fields_) {
    const DialogDriver driver(*this);
    for (const std::string& name : fields_->names()) {
      // A value the dialog could not show is not one the person changed: it stays the code's.
      if (describes_control(name) ||
          std::find(unshown_.begin(), unshown_.end(), name) != unshown_.end()) {
        continue;
      }
      if (std::optional<std::string> value = driver.get(name)) fields_->set(name, *value);
    }
  }
  Dialog::on_ok();
}

}  // namespace plat::dlg
