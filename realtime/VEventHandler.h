#pragma once
// The base of every handler of events: registered with a manager for one or more event types,
// it is given each event of those types (and of the types derived from them) on the
// user-interface thread. Destroying a handler unregisters it.

class IEvent;
class VEventManager;

class VEventHandler {
 public:
  VEventHandler() = default;
  virtual ~VEventHandler();
  VEventHandler(const VEventHandler&) = delete;
  VEventHandler& operator=(const VEventHandler&) = delete;

  virtual void HandleEvent(IEvent& event) = 0;

  // The manager the handler is registered with, null when none.
  VEventManager* GetManager() const { return manager_; }

 private:
  friend class VEventManager;
  VEventManager* manager_ = nullptr;
};
