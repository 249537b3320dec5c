/*
 * Holds the module's lock from construction to destruction, so CanUnloadNow refuses while a page
 * object lives. The caption and the dialog page are both fetched with the control's resource
 * module current.
 */
#include "tessark/CTessarkPropPage.h"

#include "platform/dlg/PropertySheet.h"
#include "platform/res/ResourceModule.h"
#include "resources/control/ControlResources.h"
#include "resources/control/ControlStrings.h"
#include "tessark/CTessarkApp.h"
#include "tessark/TessarkClassIds.h"

CTessarkPropPage::CTessarkPropPage() { CTessarkApp::Get().Lock().add(); }

CTessarkPropPage::~CTessarkPropPage() { CTessarkApp::Get().Lock().remove(); }

plat::com::HResult CTessarkPropPage::query_interface(const plat::com::Guid& iid, void** out) {
  if (out == nullptr) return plat::kBadPointer;
  if (iid == plat::com::kIidUnknown) {
    // The caller's reference is counted before the pointer is handed out; the caller has to
    // release it.
    add_ref();
    *out = static_cast<plat::com::Unknown*>(this);
    return plat::kOk;
  }
  *out = nullptr;
  return plat::kNoInterface;
}

const plat::com::Guid& CTessarkPropPage::GetClassID() const { return tessark_ids::kPropPageClass; }

std::string CTessarkPropPage::GetCaption() const {
  plat::res::ScopedResourceModule resources(resources::control_module());
  return plat::res::load_string(resources::control_ids::kPropPageCaption);
}

plat::dlg::PropertyPage& CTessarkPropPage::Page() {
  plat::res::ScopedResourceModule resources(resources::control_module());
  // Made once and then kept, so the returned reference stays valid while this object lives.
  if (!m_page) m_page = std::make_unique<plat::dlg::PropertyPage>(kDialogTemplate);
  return *m_page;
}
