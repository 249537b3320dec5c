#pragma once
// Waits for a movie pane as a person waits for the picture: its worker opens the file and
// decodes the frames asked for on a thread of its own, and the pane learns of each answer only
// when it takes the worker's message from the queue. Settling lets the worker answer
// everything asked, then lets the pane take the answers in, until nothing more comes.

#include <cstdint>

#include "platform/media/MoviePlayer.h"
#include "platform/ui/MessageQueue.h"
#include "views/VViewVideo.h"

namespace shell::testing {

// Milliseconds of real time a healthy movie worker never comes near, even on a loaded machine.
constexpr uint32_t kMovieWorkerWait = 20000;

// False when the worker still owes an answer after the wait.
inline bool SettleMoviePane(VViewVideo& view) {
  for (int round = 0; round < 20; ++round) {
    if (view.GetPlayer() != nullptr && !view.GetPlayer()->wait_idle(kMovieWorkerWait)) return false;
    if (plat::ui::pump_pending() == 0) return true;
  }
  return true;
}

}  // namespace shell::testing
