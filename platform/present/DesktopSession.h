#pragma once
// How a program meets the desktop at start-up. With a display named in the environment (DISPLAY
// or WAYLAND_DISPLAY) it opens the display, presents every top-level window there and answers
// questions with windows a person works (DesktopProvider); without one the program stays
// headless as in tests. A display that is named but cannot be opened is a failure the caller
// reports with one line on stderr and a non-zero exit.
//
// "KORVATH_HEADLESS=1" keeps a program headless even where a display is named.
//
// Lives on the user-interface thread for the whole run of the program.

#include <memory>
#include <optional>
#include <string>

#include "platform/present/DesktopProvider.h"
#include "platform/prompt/Provider.h"

namespace plat::present {

class Presenter;

class DesktopSession {
 public:
  enum class Outcome { Headless, Shown, Failed };

  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Opens the display when one is named; on failure writes "<program>: cannot open the display
  // <name>: <reason>" to stderr.
  Outcome open(const std::string& program);
  bool shown() const { return presenter_ != nullptr; }

 private:
  std::unique_ptr<Presenter> presenter_;
  DesktopProvider provider_;
  std::optional<prompt::ScopedProvider> scoped_provider_;
};

}  // namespace plat::present
