#pragma once
// A control that a host embeds in one of its windows: the face through which the host makes
// and removes the control's window and connects its event sink. The host keeps calling the
// control's methods through its dispatch interface; the control fires its events by invoking
// them, by their dispatch ids, on the sink.
//
// The control's window belongs to the thread that made it (the host's user-interface thread).

#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/base/HandleTable.h"
#include "platform/com/Dispatch.h"

namespace plat::com {

// {865A11FA-B5EF-40DB-A804-F5315BAE8ECE}
inline constexpr Guid kIidEmbeddedControl{
    0x865A11FA, 0xB5EF, 0x40DB, {0xA8, 0x04, 0xF5, 0x31, 0x5B, 0xAE, 0x8E, 0xCE}};

class EmbeddedControl : public Unknown {
 public:
  // Makes the control's window as a child of `parent` at `rect` (parent's client coordinates)
  // with the child id. False when it cannot be made.
  virtual bool create_control_window(Handle parent, const Rect& rect, uint32_t id) = 0;
  virtual void destroy_control_window() = 0;
  // The control's outermost window, the one the host moves and sizes; null while there is none.
  virtual Handle control_window() const = 0;
  // The sink receives every event the control fires; null disconnects it.
  virtual void advise_events(Dispatch* sink) = 0;
};

}  // namespace plat::com
