#pragma once
// A program of a test ended as the end of its message loop ends it: its reports closed, its main
// frame gone, its exit step run and the program deleted, the messages all that sends handled.
// Nothing where no program runs.

#include <memory>

#include "platform/fw/Application.h"
#include "platform/fw/FrameWnd.h"
#include "platform/ui/MessageQueue.h"

namespace shell::testing {

template <typename Program>
void EndProgram(std::unique_ptr<Program>& app) {
  if (!app) return;
  app->close_all_documents();
  if (app->main_frame() != nullptr && app->main_frame()->has_window()) app->main_frame()->destroy();
  plat::ui::pump_pending();
  app->exit_instance();
  app.reset();
  plat::ui::pump_pending();
}

}  // namespace shell::testing
