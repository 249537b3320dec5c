/*
 * Gives report views their shared hyperlink behaviour: the context-menu items, the command that
 * makes a link, and the test of which windows can be linked to. One table of class names drives
 * both look-ups, by stored name and by window, so a view class missing from it is found by
 * neither.
 */
#include "views/VHyperlinkSource.h"

#include <memory>

#include "platform/fw/RuntimeClass.h"
#include "platform/fw/Wnd.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/ViewStrings.h"
#include "views/VHyperlink.h"

namespace {

// The hyperlink source views, in the order a stored name is looked up.
constexpr std::string_view kSourceViewClasses[] = {"VViewText",  "VViewWorkspace", "VViewVideo",
                                                   "VViewGraph", "VHtmlView",      "VRichEditView"};

}  // namespace

VHyperlinkSource::VHyperlinkSource(uint32_t display_name_id)
    : display_name_(plat::res::load_string(display_name_id)) {}

// These do nothing, so a view overrides just the ones it has content or a picture for.
void VHyperlinkSource::LoadViewContent(VObjectStreamer&) {}
void VHyperlinkSource::SaveViewContent(VObjectStreamer&) {}
void VHyperlinkSource::CopyForExport(VHyperlink*) {}

void VHyperlinkSource::AddHyperlinkMenuItems(plat::menu::Menu& menu, bool with_copy) {
  // Positions count up from the top: with the copy item the separator lands at 2, without it at 1,
  // and the menu's earlier items follow below.
  uint32_t position = 0;
  menu.insert(position++, plat::menu::kByPosition | plat::menu::kString, kCommandCreateHyperlink,
              plat::res::load_string(resources::ids::kCreateHyperlink));
  if (with_copy) {
    menu.insert(position++, plat::menu::kByPosition | plat::menu::kString, kCommandCopyToClipboard,
                plat::res::load_string(resources::ids::kCopyToClipboard));
  }
  menu.insert(position, plat::menu::kByPosition | plat::menu::kSeparator);
}

bool VHyperlinkSource::OnHyperlinkCommand(uint32_t id) {
  if (id != kCommandCreateHyperlink) return false;
  std::unique_ptr<VHyperlink> link(CreateHyperlink());
  // A link the register took belongs to it; any other (an invalid one, or one never named) is
  // nobody's and goes now.
  if (link && link->IsValid() && link->IsAdopted()) (void)link.release();
  // True means the command was handled, even when no link came of it.
  return true;
}

const plat::fw::RuntimeClass* VHyperlinkSource::GetViewClassByName(std::string_view name) {
  // The older name is mapped to the table's first entry, so the text view has to stay at index 0.
  if (name == kOldTextViewName) name = kSourceViewClasses[0];
  for (std::string_view class_name : kSourceViewClasses) {
    if (class_name == name) return plat::fw::RuntimeClass::find(class_name);
  }
  return nullptr;
}

VHyperlinkSource* VHyperlinkSource::IsHyperlinkSource(plat::fw::Wnd* window) {
  if (window == nullptr) return nullptr;
  for (std::string_view class_name : kSourceViewClasses) {
    const plat::fw::RuntimeClass* source_class = plat::fw::RuntimeClass::find(class_name);
    if (source_class != nullptr && window->is_kind_of(*source_class)) {
      // A cross-cast between two unrelated bases; it gives null when the matching window does not
      // carry this interface.
      return dynamic_cast<VHyperlinkSource*>(window);
    }
  }
  return nullptr;
}
