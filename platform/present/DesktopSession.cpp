/*
 * Settles at start-up whether the program runs headless, shown or failed. The desktop provider is
 * put in place only after the presenter has opened, so every other outcome leaves question
 * answering untouched.
 */
#include "platform/present/DesktopSession.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/present/Presenter.h"

namespace plat::present {

DesktopSession::DesktopSession() = default;

DesktopSession::~DesktopSession() {
  // Undoes open() in reverse: the provider's scope ends before the presenter goes.
  scoped_provider_.reset();
  presenter_.reset();
}

DesktopSession::Outcome DesktopSession::open(const std::string& program) {
  const char* headless = std::getenv("KORVATH_HEADLESS");
  // Only exactly "1" counts; "0" or "yes" goes on to the display check.
  if (headless != nullptr && std::strcmp(headless, "1") == 0) return Outcome::Headless;
  if (!display_named()) return Outcome::Headless;
  std::string reason;
  presenter_ = Presenter::open(&reason);
  if (!presenter_) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') name = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr, "%s: cannot open the display %s: %s\n", program.c_str(), name ? name : "",
                 reason.c_str());
    return Outcome::Failed;
  }
  if (const char* folder = std::getenv("KORVATH_SCREEN_PICTURES");
      folder != nullptr && *folder != '\0')
    presenter_->set_picture_folder(folder);
  scoped_provider_.emplace(provider_);
  return Outcome::Shown;
}

}  // namespace plat::present
