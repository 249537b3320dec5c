#pragma once
// The seam through which a desktop display joins the message queue of the user-interface thread.
// Without a link (tests, programs without a display) the queue waits on its own wake event and
// everything stays headless. With one, a thread about to wait for work first lets the link bring
// the desktop's input into the queue and put changed windows on the screen, then waits in the
// link, which wakes for desktop events, for posts from other threads and when the next timer is
// due, so an idle program does not spin.
//
// The link belongs to the thread that installed it; wake() may be called from any thread.

#include <cstdint>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/Message.h"

namespace plat::ui {

class DisplayLink {
 public:
  virtual ~DisplayLink() = default;
  // Takes the desktop's pending events as input and presents what changed; true when it put
  // anything into the queue.
  virtual bool pump() = 0;
  // Waits for a desktop event or a wake(), at most timeout_ms (sys::kInfinite: no limit).
  virtual void wait(uint32_t timeout_ms) = 0;
  // Ends a wait() now or the next one at once; any thread.
  virtual void wake() = 0;
  // Puts what the windows show on the screen now, while the thread is busy and takes no events
  // (a long operation repainting its progress at once). A link may leave out a call that comes
  // soon after the last presenting; the loop presents everything once it waits again.
  virtual void present_now() {}
  // True when the desktop delivers typed characters itself (its input method), so that a key
  // press makes no character of its own except for control keys.
  virtual bool delivers_text() const { return false; }
};

// Installs the link for the calling thread (null removes it); the link outlives its use.
void set_display_link(DisplayLink* link);
// The link of the calling thread, null when none.
DisplayLink* display_link();

// A count that grows whenever anything a window shows may have changed (painting, drawing,
// invalidating, showing, moving, sizing, activating, retitling, restyling, destroying), so that
// a presenter composes pictures only when there can be something new.
uint64_t screen_changes();
// A count that grows with every such change that is not only painting or drawing in a window's
// client area (showing, moving, sizing, activating, retitling, restyling, scroll bars, ...):
// while it stays, the pictures changed only in the parts painted or drawn (take_drawn_parts).
uint64_t arrangement_changes();
// The parts of a top-level window's picture (window coordinates) that painting and drawing in
// it or its children changed since the last call; none for other windows.
std::vector<Rect> take_drawn_parts(Handle top_level);

}  // namespace plat::ui
