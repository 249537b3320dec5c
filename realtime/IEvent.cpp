/*
 * Gives the defaults of a kind that is always accepted, handled at once and never reposted.
 */
#include "realtime/IEvent.h"

bool IEvent::CanSubmit(VEventManager*) { return true; }

bool IEvent::IsDeferred() const { return false; }

bool IEvent::BeginDispatch(VEventManager*) { return true; }

void IEvent::EndDispatch() {}

bool IEvent::ShouldRepost(VEventManager*) { return false; }

std::unique_ptr<IEvent> IEvent::Clone() const { return CloneEvent(*this); }
