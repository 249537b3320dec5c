#pragma once
// "Add Tree Node" (229): the name and element type of a new folder of the data tree. The list
// shows the element types 1 to 55 by their names, each beside its image (2 x type) from the main
// frame's element images when the caller gave them; OK needs a name and a chosen type, and
// otherwise leaves the dialog open.
//
// The caller reads the members after OK. User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/Dialog.h"

namespace plat::gfx {
class ImageList;
}

class VDlgAddTreeNode : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 229;
  static constexpr int32_t kNameControl = 1236;
  static constexpr int32_t kTypeList = 1237;
  static constexpr uint32_t kLastType = 55;

  explicit VDlgAddTreeNode(plat::Handle parent);
  void SetElementImages(const plat::gfx::ImageList* images) { element_images_ = images; }

  std::string m_name;
  uint32_t m_type = 1;

 protected:
  bool on_init_dialog() override;
  void on_ok() override;
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;

 private:
  // A row of the type list: its image and its name.
  bool DrawType(const void* request) const;

  const plat::gfx::ImageList* element_images_ = nullptr;
};
