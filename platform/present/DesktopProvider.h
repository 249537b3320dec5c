#pragma once
// The answer provider of a program on a desktop: every question is a window of its own that a
// person answers. Message boxes and the file chooser are dialogs made here; modal dialogs run
// their own windows in a modal loop until the person ends them; pop-up menus are menu windows
// that track the mouse and keys. Timers, painting and posted messages keep flowing meanwhile.
//
// Files and folders are chosen in a chooser a person browses, where a path may still be typed
// (dlg::FileChooser); a colour by its red, green and blue parts;
// a font by its face, size and style. A value out of range is said so and asked again.
//
// Belongs to the user-interface thread.

#include <optional>
#include <string>

#include "platform/base/Color.h"
#include "platform/prompt/DialogFields.h"
#include "platform/prompt/HeadlessProvider.h"

namespace plat::res {
struct DialogTemplate;
}

namespace plat::present {

class DesktopProvider : public prompt::HeadlessProvider {
 public:
  int message_box(const prompt::MessageBoxRequest& request) override;
  prompt::FileAnswer choose_file(const prompt::FileRequest& request) override;
  std::optional<std::string> choose_folder(const prompt::FolderRequest& request) override;
  uint32_t track_popup_menu(const prompt::PopupMenuRequest& request) override;
  int run_dialog(const prompt::DialogRequest& request) override;
  std::optional<Color> choose_color(const prompt::ColorRequest& request) override;
  std::optional<prompt::FontChoice> choose_font(const prompt::FontRequest& request) override;

 private:
  // Shows a dialog made here with its controls started from the fields (by control id); true,
  // with the fields read back, when it ends with OK.
  bool ask_fields(const res::DialogTemplate& t, prompt::FieldMap& fields);
};

}  // namespace plat::present
