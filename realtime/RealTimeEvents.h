#pragma once
// The event kinds of the live-data side: a connection came up or went down, a static
// description of the stream arrived, a frame arrived. The descriptions and frames themselves
// wait in the stream client's queues; the events only say that there is something to take.

#include <memory>

#include "realtime/IEvent.h"

// A connection to the motion-capture server came up (true) or ended (false).
class VConnectionEvent : public IEvent {
 public:
  explicit VConnectionEvent(bool connected = false) : connected_(connected) {}
  VConnectionEvent(const VConnectionEvent&) = default;

  bool IsConnected() const { return connected_; }
  std::unique_ptr<IEvent> Clone() const override { return CloneEvent(*this); }

 private:
  bool connected_;
};

// A static description (subjects, segments, markers) waits in the client's queue. Never
// dropped; handled in the idle step.
class VStaticObjectsEvent : public IEvent {
 public:
  VStaticObjectsEvent() = default;
  VStaticObjectsEvent(const VStaticObjectsEvent&) = default;

  bool IsDeferred() const override { return true; }
  std::unique_ptr<IEvent> Clone() const override { return CloneEvent(*this); }
};

// An event whose kind may share state with other events of its kind.
class VSmartEvent : public IEvent {
 public:
  VSmartEvent() = default;
  VSmartEvent(const VSmartEvent&) = default;
  std::unique_ptr<IEvent> Clone() const override { return CloneEvent(*this); }
};

// An event of which at most one per kind and manager waits at any time: from the moment one is
// queued until its handling starts, further ones of the same kind are refused. The table of
// waiting events is shared by the whole program and safe for the posting workers and the
// user-interface thread alike.
class VDontSubmitIfAnotherQueuedEvent : public VSmartEvent {
 public:
  VDontSubmitIfAnotherQueuedEvent() = default;
  VDontSubmitIfAnotherQueuedEvent(const VDontSubmitIfAnotherQueuedEvent&) = default;
  std::unique_ptr<IEvent> Clone() const override { return CloneEvent(*this); }

  bool CanSubmit(VEventManager* manager) override;
  bool BeginDispatch(VEventManager* manager) override;

  // Forgets every waiting event of the manager; the manager calls it as it is destroyed, since
  // its queued events go with it and a later manager may take its place in memory.
  static void ForgetManager(const VEventManager* manager);
};

// One or more frames wait in the client's queue. At most one waits at a time; handled in the
// idle step.
class VDynamicObjectsEvent : public VDontSubmitIfAnotherQueuedEvent {
 public:
  VDynamicObjectsEvent() = default;
  VDynamicObjectsEvent(const VDynamicObjectsEvent&) = default;

  bool IsDeferred() const override { return true; }
  std::unique_ptr<IEvent> Clone() const override { return CloneEvent(*this); }
};
