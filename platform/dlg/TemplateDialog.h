#pragma once
// A dialog known only by its template, shown with the fields the code that asks hands in
// (DialogFields by control id, see DialogDriver::fill): they fill its controls when it opens,
// as a program fills them (a read-only or disabled edit shows its text, a list its lines), and
// take the controls' values back when it ends with OK (all but those it could not show). A field
// that could not be filled is kept as a problem for the provider to tell.
//
// A dialog belongs to the thread that creates it.

#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "platform/prompt/DialogFields.h"

namespace plat::dlg {

class TemplateDialog : public Dialog {
 public:
  // The fields (may be null) must outlive the dialog.
  TemplateDialog(const res::DialogTemplate& dialog_template, prompt::DialogFields* fields,
                 Handle parent = kNullHandle);

  // Why each field that could not be filled was not, in the fields' order.
  const std::vector<std::string>& fill_problems() const { return fill_problems_; }

 protected:
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  prompt::DialogFields* fields_;
  std::vector<std::string> fill_problems_;
  std::vector<std::string> unshown_;  // the names of the fields that could not be filled
};

}  // namespace plat::dlg
