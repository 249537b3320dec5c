#pragma once
// The control's property page, offered to containers that edit controls at design time. It
// shows no properties (the control's one persistent property, ClientEdge, is not on it); it
// exists so that the control registers and behaves as a complete control.
//
// User-interface thread only.

#include <memory>
#include <string>

#include "platform/com/Unknown.h"

namespace plat::dlg {
class PropertyPage;
}

class CTessarkPropPage : public plat::com::RefCounted<plat::com::Unknown> {
 public:
  static constexpr uint32_t kDialogTemplate = 6;

  CTessarkPropPage();
  ~CTessarkPropPage() override;

  plat::com::HResult query_interface(const plat::com::Guid& iid, void** out) override;

  const plat::com::Guid& GetClassID() const;
  // The tab's caption (string 1002, "General").
  std::string GetCaption() const;
  // The page for a property sheet, made from dialog template 6 on first use.
  plat::dlg::PropertyPage& Page();

 private:
  std::unique_ptr<plat::dlg::PropertyPage> m_page;
};
