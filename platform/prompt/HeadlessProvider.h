#pragma once
// The provider that programs run with when no display is present: it writes each question to
// stderr, one line with "[prompt]", and declines it (Cancel, No, no file, no command).

#include "platform/prompt/Provider.h"

namespace plat::prompt {

class HeadlessProvider : public Provider {
 public:
  int message_box(const MessageBoxRequest& request) override;
  FileAnswer choose_file(const FileRequest& request) override;
  std::optional<std::string> choose_folder(const FolderRequest& request) override;
  std::optional<Color> choose_color(const ColorRequest& request) override;
  std::optional<FontChoice> choose_font(const FontRequest& request) override;
  uint32_t track_popup_menu(const PopupMenuRequest& request) override;
  int run_dialog(const DialogRequest& request) override;
};

}  // namespace plat::prompt
