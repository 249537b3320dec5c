/*
 * Lets selected traces share one context-menu pop-up and edits the event-context settings of the
 * trace whose label a property value names.
 */
#include "drawing/VVisualTrace.h"

#include "datamodel/VData.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VString.h"
#include "platform/menu/Menu.h"

bool VVisualTrace::ShowsTracesPopup(plat::menu::Menu& menu, const plat::menu::Menu& resource,
                                    uint32_t single, uint32_t plural) {
  namespace mf = plat::menu;
  const std::string one = resource.text(single, mf::kByPosition).value_or("");
  const std::string several = resource.text(plural, mf::kByPosition).value_or("");
  for (int i = 0; i < menu.count(); ++i) {
    if (!menu.sub_menu(i)) continue;
    const std::string text = menu.text(static_cast<uint32_t>(i), mf::kByPosition).value_or("");
    if (text == several) return true;
    if (text == one) {
      // If the resource has no pop-up at `plural`, the single one stays in the menu and the answer
      // is still true, so the caller adds no second one.
      if (const mf::Menu* popup = resource.sub_menu(plural))
        menu.modify_popup(static_cast<uint32_t>(i), mf::kByPosition | mf::kPopup, popup->clone(),
                          several);
      return true;
    }
  }
  return false;
}

int32_t VVisualTrace::EditContextSettingsOfData(VType& value) {
  auto* text = dynamic_cast<VString*>(&value);
  // The label comparison picks out the trace that is meant; a mismatch leaves with 0 before any
  // settings are edited.
  if (!text || text->GetText() != GetLabel()) return 0;
  VEventContext* context = GetData() ? GetData()->GetEventContext() : nullptr;
  if (!context) return 0;
  context->EditSettings();
  if (!context->GetSchemeName().empty())
    VDataModelServices::Get().PostMainWindowCommand(kCommandNormSchemeOverride);
  return 1;
}
