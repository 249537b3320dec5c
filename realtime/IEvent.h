#pragma once
// The base of every event that a worker thread hands to the user-interface thread through the
// event manager. The manager numbers an event when it queues it, asks it whether it may be
// queued, whether it waits for the idle step, whether it is to be handled at all and whether it
// comes back after its handling; each kind answers for itself.
//
// An event belongs to one thread at a time: the worker that made it until it is queued, then the
// manager, which hands it to the user-interface thread and deletes it.

#include <cstdint>
#include <memory>

class VEventManager;

class IEvent {
 public:
  IEvent() = default;
  // A copy never carries the original's number.
  IEvent(const IEvent&) {}
  IEvent& operator=(const IEvent&) { return *this; }
  virtual ~IEvent() = default;

  // Asked before the event is queued; false drops it.
  virtual bool CanSubmit(VEventManager* manager);
  // A deferred event is handled in the idle step instead of on the window message.
  virtual bool IsDeferred() const;
  // Asked when the event's handling starts; false drops it unhandled.
  virtual bool BeginDispatch(VEventManager* manager);
  // Called after the handlers ran.
  virtual void EndDispatch();
  // True queues the same event again after its handling.
  virtual bool ShouldRepost(VEventManager* manager);
  // A new event of the same kind with the same payload and no number.
  virtual std::unique_ptr<IEvent> Clone() const;

  // The number the manager gave the event when it queued it.
  uint32_t GetSequenceNumber() const { return sequence_number_; }

 private:
  friend class VEventManager;
  uint32_t sequence_number_ = 0;
};

// The clone of an event kind T that copies its payload.
template <class T>
std::unique_ptr<IEvent> CloneEvent(const T& event) {
  return std::make_unique<T>(event);
}
