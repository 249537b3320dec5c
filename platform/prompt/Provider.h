#pragma once
// The one answer provider of the process. Every question the system asks a person reaches it as
// a request; programs run with the headless provider, tests install a scripted one. A provider
// that does not know a kind of question declines it.
//
// Questions come from the user-interface thread; installing a provider (ScopedProvider) is safe
// from any thread, but a provider must outlive every question it may be asked.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/prompt/Requests.h"

namespace plat::prompt {

class Provider {
 public:
  virtual ~Provider() = default;
  // The button pressed (an Answer).
  virtual int message_box(const MessageBoxRequest& request) = 0;
  virtual FileAnswer choose_file(const FileRequest& request);
  virtual std::optional<std::string> choose_folder(const FolderRequest& request);
  virtual std::optional<Color> choose_color(const ColorRequest& request);
  virtual std::optional<FontChoice> choose_font(const FontRequest& request);
  // The command chosen, 0 when the menu was dismissed.
  virtual uint32_t track_popup_menu(const PopupMenuRequest& request);
  // The dialog's result (kDialogOk, kDialogCancel or another id the dialog ends with).
  virtual int run_dialog(const DialogRequest& request);
};

// The provider of this process (the headless one unless another was installed).
Provider& provider();

// Installs a provider for the lifetime of this object and restores the previous one after.
class ScopedProvider {
 public:
  explicit ScopedProvider(Provider& p);
  ~ScopedProvider();
  ScopedProvider(const ScopedProvider&) = delete;
  ScopedProvider& operator=(const ScopedProvider&) = delete;

 private:
  Provider* previous_;
};

}  // namespace plat::prompt
