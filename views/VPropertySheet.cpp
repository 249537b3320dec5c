#include "views/VPropertySheet.h"

namespace {

int32_t g_last_page = 0;

}  // namespace

VPropertySheet::VPropertySheet(std::string caption)
    : plat::dlg::PropertySheet(std::move(caption), 0, plat::kNullHandle, 0) {}

VPropertySheet::~VPropertySheet() { StoreActivePage(); }

void VPropertySheet::Prepare() {
  set_start_page(g_last_page);
  set_apply_button(false);
}

int32_t VPropertySheet::do_modal() {
  const int32_t result = plat::dlg::PropertySheet::do_modal();
  // The window is gone by now: its last active page is the one to come back to.
  StoreActivePage();
  return result;
}

void VPropertySheet::StoreActivePage() {
  if (active_index() >= 0) g_last_page = active_index();
}

int32_t VPropertySheet::LastPage() { return g_last_page; }
void VPropertySheet::SetLastPage(int32_t index) { g_last_page = index; }
