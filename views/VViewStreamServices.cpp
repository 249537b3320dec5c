#include "views/VViewStreamServices.h"

#include "platform/fw/RuntimeClass.h"
#include "views/VHyperBase.h"
#include "views/VHyperlinkSource.h"

std::optional<std::string> VViewStreamServices::GetViewClassByName(const std::string& name) const {
  if (const plat::fw::RuntimeClass* view_class = VHyperlinkSource::GetViewClassByName(name)) {
    return view_class->name();
  }
  return std::nullopt;
}

std::unique_ptr<IStreamPersistent> VViewStreamServices::CreateHyperBaseFromTag(
    const std::string& tag) const {
  return ::CreateHyperBaseFromTag(tag);
}
