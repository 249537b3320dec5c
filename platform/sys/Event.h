#pragma once
// An event: signalled by set(), unsignalled by reset(). A manual-reset event stays signalled and
// releases every waiter until reset; an automatic-reset event releases one waiter and resets
// itself as it does.
//
// pulse() signals and resets in one step: on a manual-reset event it releases every thread
// waiting at that moment, on an automatic-reset event at most one; a thread that starts waiting
// after the pulse is not released, and the event is left reset either way.

#include <memory>
#include <string_view>
#include <utility>

#include "platform/sys/Waitable.h"

namespace plat::sys {

class Event : public Waitable {
 public:
  enum ResetMode : uint8_t { kAutoReset, kManualReset };

  Event(ResetMode mode, bool initially_signalled, std::string_view name = {});

  bool set();
  bool reset();
  bool pulse();

  // A second handle to the same event.
  Event duplicate() const;

 private:
  explicit Event(std::shared_ptr<detail::SyncObject> object) : Waitable(std::move(object), false) {}
};

}  // namespace plat::sys
