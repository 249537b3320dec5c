#pragma once
// The property sheet of a display set's appearance: a caption, no parent, and the page the
// person last had active in any such sheet, which it stores when it closes. Callers start it on
// that page (LastPage) and leave out its Apply button (both done by Prepare).
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/PropertySheet.h"

class VPropertySheet : public plat::dlg::PropertySheet {
 public:
  explicit VPropertySheet(std::string caption);
  ~VPropertySheet() override;

  // Starts on the last page and removes the Apply button.
  void Prepare();
  int32_t do_modal();

  // The page active when the last appearance sheet closed; 0 before any closed.
  static int32_t LastPage();
  static void SetLastPage(int32_t index);

 private:
  void StoreActivePage();
};
