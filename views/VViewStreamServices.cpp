/*
 * Answers the object stream's requests for view classes, view objects and hyperlink objects by
 * passing them to the hyperlink source's class lookup and the tag factory.
 */
#include "views/VViewStreamServices.h"

#include "foundation/IStreamView.h"
#include "platform/fw/RuntimeClass.h"
#include "views/VHyperBase.h"
#include "views/VHyperlinkSource.h"

std::optional<std::string> VViewStreamServices::GetViewClassByName(const std::string& name) const {
  if (const plat::fw::RuntimeClass* view_class = VHyperlinkSource::GetViewClassByName(name)) {
    return view_class->name();
  }
  return std::nullopt;
}

std::unique_ptr<IStreamView> VViewStreamServices::CreateViewObject(
    const std::string& runtime_class) const {
  const plat::fw::RuntimeClass* view_class = VHyperlinkSource::GetViewClassByName(runtime_class);
  if (view_class == nullptr) return nullptr;
  std::unique_ptr<plat::fw::Object> object = view_class->create();
  // The object stays owned until the cast succeeds, so one of another type is destroyed here.
  auto* view = dynamic_cast<IStreamView*>(object.get());
  if (view == nullptr) return nullptr;
  (void)object.release();
  return std::unique_ptr<IStreamView>(view);
}

std::unique_ptr<IStreamPersistent> VViewStreamServices::CreateHyperBaseFromTag(
    const std::string& tag) const {
  // Without the leading colons this method would call itself.
  return ::CreateHyperBaseFromTag(tag);
}
