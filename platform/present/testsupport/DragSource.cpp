/*
 * Plays the source side of the XDND drag-and-drop protocol over one Xlib connection. The
 * constructor makes the window that owns the drag selection; after that each message to the target
 * carries that window's id, so the target knows where to answer. Replies are read by one polling
 * loop that drops the events its handler ignores. A status message consumed by answered() is
 * therefore gone, and drop() needs another one before it sends the drop.
 */
#include "platform/present/testsupport/DragSource.h"

#include <poll.h>

#include "platform/present/testsupport/DesktopDriver.h"

// Last: the X headers define short macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace plat::present::testsupport {
namespace {

// Waits until the connection has an event for the handler or the patience has passed; the
// handler says whether the wait is over.
template <typename Handle>
bool next_events(Display* d, Handle handle) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    // XPending comes before poll because Xlib may already hold events in memory, which the socket
    // would not show. It also flushes requests still waiting to go out. The 50 ms limit on poll
    // brings the loop back to check the deadline.
    if (!XPending(d)) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      ::poll(&p, 1, 50);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (handle(e)) return true;
  }
  return false;
}

}  // namespace

std::optional<unsigned long> DragSource::drop_target_at(_XDisplay* d, int screen_x, int screen_y) {
  Window root = DefaultRootWindow(d), child = 0;
  int tx = 0, ty = 0;
  XTestFakeMotionEvent(d, -1, screen_x, screen_y, CurrentTime);
  // This round trip also pushes out the motion request. The child it returns is a direct child of
  // the root, or 0 over the bare root.
  XTranslateCoordinates(d, root, root, screen_x, screen_y, &tx, &ty, &child);
  if (!child) return std::nullopt;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property still returns Success, with no items, so the count decides.
  const bool aware =
      XGetWindowProperty(d, child, XInternAtom(d, "XdndAware", False), 0, 1, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      count > 0;
  if (data) XFree(data);
  return aware ? std::optional<unsigned long>(child) : std::nullopt;
}

DragSource::DragSource(_XDisplay* d, unsigned long target) : d_(d), target_(target) {
  source_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
  // The window is never mapped; it serves as the address for replies and as selection owner, so it
  // must exist first.
  XSetSelectionOwner(d_, atom("XdndSelection"), source_, CurrentTime);
}

DragSource::~DragSource() {
  if (source_) destroy();
}

unsigned long DragSource::atom(const char* name) { return XInternAtom(d_, name, False); }

void DragSource::send(const char* message, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target_;
  e.xclient.message_type = atom(message);
  // Format 32 makes Xlib read the data as longs, even where a long has 64 bits.
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(source_);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d_, target_, False, NoEventMask, &e);
  XFlush(d_);
}

void DragSource::enter_and_move(int screen_x, int screen_y) {
  // The high byte of the first value is protocol version 5; its clear low bit says the types all
  // fit in the three slots that follow.
  send("XdndEnter", 5L << 24, static_cast<long>(atom("text/uri-list")), 0, 0);
  // The point is packed as x in the high 16 bits and y in the low ones: (100, 50) becomes
  // 0x640032. A y outside 0..65535 would spill into x.
  send("XdndPosition", 0, (static_cast<long>(screen_x) << 16) | screen_y, CurrentTime,
       static_cast<long>(atom("XdndActionCopy")));
}

void DragSource::leave() { send("XdndLeave", 0, 0, 0, 0); }

void DragSource::destroy() {
  XDestroyWindow(d_, source_);
  // XSync waits until the server has destroyed the window, so it is gone when the caller goes on.
  // The zero id then keeps the destructor from destroying it twice.
  XSync(d_, False);
  source_ = 0;
}

bool DragSource::answered() {
  return next_events(d_, [&](const XEvent& e) {
    // A refusal counts as an answer too, since the accept bit is not examined.
    return e.type == ClientMessage && e.xclient.window == source_ &&
           e.xclient.message_type == atom("XdndStatus");
  });
}

bool DragSource::drop(const std::vector<std::string>& paths) {
  std::string uris;
  for (const std::string& p : paths) uris += "file://" + p + "\r\n";
  const Atom status = atom("XdndStatus"), finished = atom("XdndFinished"),
             selection = atom("XdndSelection"), uri_list = atom("text/uri-list");
  bool accepted = false, dropped = false, done = false;
  // The loop's result is ignored because a timeout leaves done false.
  next_events(d_, [&](const XEvent& e) {
    if (e.type == ClientMessage && e.xclient.message_type == status) {
      accepted = (e.xclient.data.l[1] & 1) != 0;
      if (!accepted) {
        leave();
        return true;
      }
      // A target may send several status messages, but the drop goes out once.
      if (!dropped) {
        send("XdndDrop", 0, CurrentTime, 0, 0);
        dropped = true;
      }
    } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
      done = true;
      return true;
    } else if (e.type == SelectionRequest && e.xselectionrequest.selection == selection) {
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      reply.xselection.property = r.property;
      // The property is written before the notification is sent, because the requestor reads it on
      // being notified.
      XChangeProperty(d_, r.requestor, r.property, uri_list, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uris.data()),
                      static_cast<int>(uris.size()));
      XSendEvent(d_, r.requestor, False, NoEventMask, &reply);
      XFlush(d_);
    }
    return false;
  });
  return accepted && done;
}

}  // namespace plat::present::testsupport
