/*
 * Wraps a platform event: the constructors create one and hand it to the base through Adopt, and
 * the operations fetch it again through EventHandle.
 */
#include "foundation/VEvent.h"

#include "platform/sys/Event.h"

VEvent::VEvent(bool manual_reset, bool initially_signalled)
    : VEvent(manual_reset, initially_signalled, {}) {}

VEvent::VEvent(bool manual_reset, bool initially_signalled, std::string_view name) {
  Adopt(
      plat::sys::Event(manual_reset ? plat::sys::Event::kManualReset : plat::sys::Event::kAutoReset,
                       initially_signalled, name));
}

bool VEvent::Set() {
  plat::sys::Event* event = EventHandle();
  // The null test comes first, so an event without a handle reports false instead of being
  // dereferenced.
  return event != nullptr && event->set();
}

bool VEvent::Reset() {
  plat::sys::Event* event = EventHandle();
  return event != nullptr && event->reset();
}

bool VEvent::Pulse() {
  plat::sys::Event* event = EventHandle();
  return event != nullptr && event->pulse();
}
