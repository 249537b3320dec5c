#pragma once
// What the report views and the hyperlinks answer to the object stream: the stored class names
// of the hyperlink source views (the older text view name included) and the hyperlink and
// text-field objects by tag. The program installs them before the application starts, so that
// the shell's services, which ask the services installed before them, find them.
//
// User-interface thread only.

#include <memory>
#include <optional>
#include <string>

#include "foundation/VStreamServices.h"

class VViewStreamServices : public VStreamServices {
 public:
  std::optional<std::string> GetViewClassByName(const std::string& name) const override;
  std::unique_ptr<IStreamPersistent> CreateHyperBaseFromTag(const std::string& tag) const override;
  // A view object of a hyperlink source class without a window, for the streams that read a
  // snapshot's views without placing them (link information, export pictures).
  std::unique_ptr<IStreamView> CreateViewObject(const std::string& runtime_class) const override;
};
