#pragma once
// An event that one thread sets and others wait for. A manual-reset event stays signalled until
// reset and releases every waiter; an automatic-reset event releases one waiter and resets
// itself. Pulse releases only the threads waiting at that moment and leaves the event reset.

#include <string_view>

#include "foundation/VSyncroniser.h"

class VEvent : public VSyncroniser {
 public:
  VEvent(bool manual_reset, bool initially_signalled);
  VEvent(bool manual_reset, bool initially_signalled, std::string_view name);

  // Each is true on success, false when there is no handle.
  virtual bool Set();
  virtual bool Reset();
  virtual bool Pulse();
};
