#pragma once
// The hand-off of work from worker threads to the user-interface thread. A worker submits a
// typed event; the manager numbers it, queues it and posts message 0xBFF2 with the number to
// the main window. On the user-interface thread the main frame's handler of that message
// (OnPostedEvent) and the application's idle step (OnIdle) give the queued events to the
// handlers registered for their types: a handler registered for a type also gets every event of
// a type derived from it, and the handlers of the more general types run first.
//
// Threads: Submit and Post from any thread; everything else on the user-interface thread, which
// is the thread that constructed the manager. Handlers never run under the queue lock. When both
// locks are held the registry lock is taken first.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "platform/base/HandleTable.h"
#include "realtime/IEvent.h"
#include "realtime/VEventHandler.h"

// The window message that tells the main window that events wait; its first parameter is the
// newest number to hand over.
constexpr uint32_t kEventManagerMessage = 0xBFF2;

// The main window of the calling thread's application: the application's main frame on the
// user-interface thread; null on any other thread and while there is no main frame.
plat::Handle GetMainWindow();

class VEventManager {
 public:
  // The type matcher of one event type.
  class VTypedEvent {
   public:
    virtual ~VTypedEvent() = default;
    virtual const IEvent& GetPrototype() const = 0;
    // True when the event is of the type or of a type derived from it.
    virtual bool IsKindOf(const IEvent* event) const = 0;
    // True when the event's own type is the prototype's.
    virtual bool IsExactly(const IEvent* event) const = 0;
  };

  template <class T>
  class TTypedEvent : public VTypedEvent {
   public:
    explicit TTypedEvent(std::unique_ptr<T> prototype) : prototype_(std::move(prototype)) {}
    const IEvent& GetPrototype() const override { return *prototype_; }
    bool IsKindOf(const IEvent* event) const override {
      return dynamic_cast<const T*>(event) != nullptr;
    }
    bool IsExactly(const IEvent* event) const override {
      return event != nullptr && typeid(*event) == typeid(*prototype_);
    }

   private:
    std::unique_ptr<T> prototype_;
  };

  // A registration made while a dispatch runs, applied when the outermost dispatch ends.
  class VPostRegistration {
   public:
    VPostRegistration(std::unique_ptr<VTypedEvent> matcher, VEventHandler* handler,
                      VEventManager* manager)
        : matcher_(std::move(matcher)), handler_(handler), manager_(manager) {}
    void Execute();
    VEventHandler* GetHandler() const { return handler_; }
    void Cancel() { handler_ = nullptr; }

   private:
    std::unique_ptr<VTypedEvent> matcher_;
    VEventHandler* handler_;
    VEventManager* manager_;
  };

  VEventManager();
  ~VEventManager();
  VEventManager(const VEventManager&) = delete;
  VEventManager& operator=(const VEventManager&) = delete;

  // Any thread. Queues a copy of the event unless the copy refuses (CanSubmit); the caller keeps
  // its event.
  void Submit(const IEvent& event);
  // Any thread. Numbers and queues the event, then posts the message to the main window. True
  // when the message went out; false without a main window (the idle step posts it later).
  bool Post(std::unique_ptr<IEvent> event);

  // Registers the handler for the prototype's type T and every type derived from it.
  template <class T>
  void Register(VEventHandler* handler, const T& prototype) {
    handler->manager_ = this;
    std::unique_ptr<IEvent> copy = prototype.Clone();
    AddHandler(handler, std::make_unique<TTypedEvent<T>>(
                            std::unique_ptr<T>(static_cast<T*>(copy.release()))));
  }
  void AddHandler(VEventHandler* handler, std::unique_ptr<VTypedEvent> matcher);
  void Unregister(VEventHandler* handler);

  // The main window's handler of kEventManagerMessage: hands over every queued event numbered up
  // to `number` (in 32-bit order). False, doing nothing, on any other thread than the
  // user-interface thread.
  bool OnPostedEvent(uint32_t number);
  // The idle step: posts the message again while events wait, then handles the deferred events.
  void OnIdle();

  // Sets the window that Post sends the message to. The manager keeps it up to date itself from
  // GetMainWindow on the user-interface thread; a program whose main window changes may say so.
  void SetMainWindow(plat::Handle window);

  // Test seam: the number the next queued event gets, so that tests reach the 32-bit wrap.
  void SetNextSequenceNumberForTest(uint32_t number) {
    std::lock_guard guard(queue_lock_);
    next_sequence_number_ = number;
  }

  // Events queued and not yet handed over (for tests and diagnostics).
  size_t GetPostedCount() const;
  size_t GetDeferredCount() const { return deferred_.size(); }

 private:
  struct VEventTypeNode;

  void DispatchOrQueue(std::unique_ptr<IEvent> event, bool from_idle);
  void Dispatch(std::unique_ptr<IEvent> event, bool from_idle);
  void InsertHandler(VEventHandler* handler, std::unique_ptr<VTypedEvent> matcher);
  static bool RemoveHandler(VEventTypeNode* node, VEventHandler* handler);
  static void NullHandler(VEventTypeNode* node, VEventHandler* handler);
  static void RemoveNullHandlers(VEventTypeNode* node);
  static void ForgetHandlers(VEventTypeNode* node);
  bool OnUserInterfaceThread() const;
  void RefreshMainWindow();

  bool pending_registrations_ = false;
  bool null_cleanup_ = false;
  mutable std::recursive_mutex queue_lock_;
  std::deque<std::unique_ptr<IEvent>> posted_;
  std::deque<std::unique_ptr<IEvent>> deferred_;
  std::recursive_mutex registry_lock_;
  std::unique_ptr<VEventTypeNode> root_;
  std::vector<std::unique_ptr<VPostRegistration>> pending_;
  std::deque<std::unique_ptr<IEvent>> nested_;
  std::vector<IEvent*> dispatch_stack_;
  bool dispatching_ = false;
  uint32_t next_sequence_number_ = 0;
  uint32_t user_interface_thread_ = 0;
  plat::Handle main_window_ = plat::kNullHandle;  // under the queue lock
};
