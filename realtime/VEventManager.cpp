/*
 * Carries events from submitting threads to handlers on the user-interface thread. Submit clones
 * an event; Post numbers, queues and announces the copy with a window message, and OnPostedEvent
 * empties the queue up to that number. OnIdle repeats the message for a waiting queue and handles
 * deferred events. Dispatch walks a tree of event types from the root towards the event's own
 * type, calling each node's handlers. The queue lock guards the queue and main window; the
 * registry lock guards the tree and stays held while handlers run, so it must be recursive.
 * Additions and removals meanwhile are settled afterwards.
 */
#include "realtime/VEventManager.h"

#include <algorithm>

#include "platform/fw/Application.h"
#include "platform/fw/FrameWnd.h"
#include "platform/sys/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "realtime/RealTimeEvents.h"

// One node of the handler tree: the handlers of one event type, and the nodes of the types
// derived from it.
struct VEventManager::VEventTypeNode {
  VEventTypeNode* parent = nullptr;
  std::vector<std::unique_ptr<VEventTypeNode>> children;
  std::vector<VEventHandler*> handlers;  // an entry is null while a dispatch runs after removal
  std::unique_ptr<VTypedEvent> matcher;
};

namespace {

// s is newer than n when it lies less than half the number range after it.
bool IsNewer(uint32_t s, uint32_t n) {
  // The subtraction wraps, so the test holds across the overflow of the counter: s = 2 and n =
  // 0xFFFFFFFE give 4, newer, while s = 5 and n = 7 give 0xFFFFFFFE, not newer.
  const uint32_t ahead = s - n;
  return ahead > 0 && ahead <= 0x80000000u;
}

}  // namespace

plat::Handle GetMainWindow() {
  plat::fw::Application* app = plat::fw::Application::current();
  if (app == nullptr || app->main_frame() == nullptr) return plat::kNullHandle;
  const plat::Handle window = app->main_frame()->handle();
  if (plat::ui::window_thread_id(window) != plat::sys::Thread::current_id()) {
    return plat::kNullHandle;
  }
  return window;
}

VEventHandler::~VEventHandler() {
  if (manager_ != nullptr) manager_->Unregister(this);
}

void VEventManager::VPostRegistration::Execute() {
  if (handler_ != nullptr) manager_->AddHandler(handler_, std::move(matcher_));
}

// The constructing thread is taken as the user-interface thread, so the manager must be created
// there.
VEventManager::VEventManager()
    : root_(std::make_unique<VEventTypeNode>()),
      user_interface_thread_(plat::sys::Thread::current_id()) {
  root_->matcher = std::make_unique<TTypedEvent<IEvent>>(std::make_unique<IEvent>());
  main_window_ = GetMainWindow();
}

VEventManager::~VEventManager() {
  std::lock_guard registry(registry_lock_);
  // Handlers may outlive the manager; clearing their back pointers keeps their destructors from
  // calling Unregister on it, and waiting registrations need the same.
  ForgetHandlers(root_.get());
  for (auto& registration : pending_) {
    if (registration->GetHandler() != nullptr) registration->GetHandler()->manager_ = nullptr;
  }
  VDontSubmitIfAnotherQueuedEvent::ForgetManager(this);
}

bool VEventManager::OnUserInterfaceThread() const {
  return plat::sys::Thread::current_id() == user_interface_thread_;
}

void VEventManager::RefreshMainWindow() {
  const plat::Handle window = GetMainWindow();
  // A window set by the program stays while the application has none of its own.
  if (window == plat::kNullHandle) return;
  std::lock_guard guard(queue_lock_);
  main_window_ = window;
}

void VEventManager::SetMainWindow(plat::Handle window) {
  std::lock_guard guard(queue_lock_);
  main_window_ = window;
}

size_t VEventManager::GetPostedCount() const {
  std::lock_guard guard(queue_lock_);
  return posted_.size();
}

void VEventManager::Submit(const IEvent& event) {
  std::unique_ptr<IEvent> copy = event.Clone();
  if (copy->CanSubmit(this)) Post(std::move(copy));
}

// False means that no message went out, not that the event is lost: it stays queued, and a later
// message or OnIdle brings it up.
bool VEventManager::Post(std::unique_ptr<IEvent> event) {
  uint32_t number;
  plat::Handle window;
  {
    std::lock_guard guard(queue_lock_);
    // Numbering and queueing happen under one lock, so the queue stays in number order, which
    // OnPostedEvent relies on when it looks at the front alone.
    number = next_sequence_number_++;
    event->sequence_number_ = number;
    posted_.push_back(std::move(event));
    window = main_window_;
  }
  if (window == plat::kNullHandle) return false;
  return plat::ui::post_message(window, kEventManagerMessage, number, 0);
}

void VEventManager::AddHandler(VEventHandler* handler, std::unique_ptr<VTypedEvent> matcher) {
  std::lock_guard registry(registry_lock_);
  // Inserting now could move nodes that the running dispatch is walking, so the registration waits
  // for its end.
  if (!dispatch_stack_.empty()) {
    pending_.push_back(std::make_unique<VPostRegistration>(std::move(matcher), handler, this));
    pending_registrations_ = true;
    return;
  }
  InsertHandler(handler, std::move(matcher));
}

void VEventManager::InsertHandler(VEventHandler* handler, std::unique_ptr<VTypedEvent> matcher) {
  const IEvent& prototype = matcher->GetPrototype();
  VEventTypeNode* node = root_.get();
  while (true) {
    auto& list = node->handlers;
    // Already registered here: the type is covered.
    if (std::find(list.begin(), list.end(), handler) != list.end()) return;
    if (node->matcher->IsExactly(&prototype)) {
      // The handlers of this node see derived events too, so an entry further down would call the
      // handler twice. When a child goes, the index already points at what followed it, hence no
      // step.
      for (size_t i = 0; i < node->children.size();) {
        if (!RemoveHandler(node->children[i].get(), handler)) ++i;
      }
      list.push_back(handler);
      return;
    }
    VEventTypeNode* next = nullptr;
    for (auto& child : node->children) {
      if (child->matcher->IsKindOf(&prototype)) {
        next = child.get();
        break;
      }
    }
    if (next == nullptr) break;
    node = next;
  }
  // A new node for the type, taking over the nodes of the types derived from it.
  auto added = std::make_unique<VEventTypeNode>();
  added->parent = node;
  added->matcher = std::move(matcher);
  // With C derived from B and B from A, adding B to a tree that has C under A puts B under A and
  // moves C below B. Left as siblings, only one of them would be visited for a C event.
  for (auto it = node->children.begin(); it != node->children.end();) {
    if (added->matcher->IsKindOf(&(*it)->matcher->GetPrototype())) {
      (*it)->parent = added.get();
      added->children.push_back(std::move(*it));
      it = node->children.erase(it);
    } else {
      ++it;
    }
  }
  added->handlers.push_back(handler);
  node->children.push_back(std::move(added));
}

// Answers whether the node itself was taken out of its parent, which tells callers looping over
// the children not to advance.
bool VEventManager::RemoveHandler(VEventTypeNode* node, VEventHandler* handler) {
  auto& list = node->handlers;
  auto found = std::find(list.begin(), list.end(), handler);
  if (found == list.end()) {
    for (size_t i = 0; i < node->children.size();) {
      // A child that went has the next child in its place.
      if (!RemoveHandler(node->children[i].get(), handler)) ++i;
    }
    return false;
  }
  list.erase(found);
  if (!list.empty() || node->parent == nullptr) return false;
  VEventTypeNode* parent = node->parent;
  auto self = std::find_if(parent->children.begin(), parent->children.end(),
                           [node](const auto& child) { return child.get() == node; });
  std::unique_ptr<VEventTypeNode> owned = std::move(*self);
  parent->children.erase(self);
  for (auto& child : owned->children) {
    child->parent = parent;
    parent->children.push_back(std::move(child));
  }
  return true;
}

void VEventManager::NullHandler(VEventTypeNode* node, VEventHandler* handler) {
  auto found = std::find(node->handlers.begin(), node->handlers.end(), handler);
  // Nulling keeps the list's length, so the index of a running dispatch stays good and the removed
  // handler is skipped.
  if (found != node->handlers.end()) *found = nullptr;
  for (auto& child : node->children) NullHandler(child.get(), handler);
}

void VEventManager::RemoveNullHandlers(VEventTypeNode* node) {
  for (size_t i = 0; i < node->children.size();) {
    VEventTypeNode* child = node->children[i].get();
    // Deeper levels are cleaned first; grandchildren that move up land at the end of the list and
    // are looked at once more, already clean.
    RemoveNullHandlers(child);
    auto& list = child->handlers;
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    if (!list.empty()) {
      ++i;
      continue;
    }
    // A node left without handlers goes; its children move up in its place.
    std::unique_ptr<VEventTypeNode> owned = std::move(node->children[i]);
    node->children.erase(node->children.begin() + static_cast<std::ptrdiff_t>(i));
    for (auto& grandchild : owned->children) {
      grandchild->parent = node;
      node->children.push_back(std::move(grandchild));
    }
  }
  // A node's own list is cleaned by its parent's loop, and the root has no parent to do it.
  if (node->parent == nullptr) {
    auto& list = node->handlers;
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  }
}

void VEventManager::ForgetHandlers(VEventTypeNode* node) {
  for (VEventHandler* handler : node->handlers) {
    if (handler != nullptr) handler->manager_ = nullptr;
  }
  for (auto& child : node->children) ForgetHandlers(child.get());
}

void VEventManager::Unregister(VEventHandler* handler) {
  std::lock_guard registry(registry_lock_);
  handler->manager_ = nullptr;
  if (!dispatch_stack_.empty()) {
    NullHandler(root_.get(), handler);
    null_cleanup_ = true;
  } else {
    RemoveHandler(root_.get(), handler);
  }
  // A registration still waiting is cancelled as well, or a destroyed handler would be inserted
  // after the dispatch.
  for (auto& registration : pending_) {
    if (registration->GetHandler() == handler) registration->Cancel();
  }
}

bool VEventManager::OnPostedEvent(uint32_t number) {
  if (!OnUserInterfaceThread()) return false;
  RefreshMainWindow();
  while (true) {
    std::unique_ptr<IEvent> event;
    {
      std::lock_guard guard(queue_lock_);
      // With 5, 6 and 7 queued, message 6 handles 5 and 6 and leaves 7; a message whose event has
      // already been handled finds nothing to do. The lock is dropped before the dispatch, so it
      // is not held while handlers run.
      if (posted_.empty() || IsNewer(posted_.front()->sequence_number_, number)) break;
      event = std::move(posted_.front());
      posted_.pop_front();
    }
    DispatchOrQueue(std::move(event), false);
  }
  return true;
}

void VEventManager::OnIdle() {
  if (!OnUserInterfaceThread()) return;
  RefreshMainWindow();
  {
    std::lock_guard guard(queue_lock_);
    // Brings up events that were queued while there was no window or whose message could not be
    // posted.
    if (!posted_.empty() && main_window_ != plat::kNullHandle) {
      plat::ui::post_message(main_window_, kEventManagerMessage, posted_.front()->sequence_number_,
                             0);
    }
  }
  // Events deferred while these are handled wait for the next idle step.
  std::deque<std::unique_ptr<IEvent>> deferred;
  deferred.swap(deferred_);
  while (!deferred.empty()) {
    std::unique_ptr<IEvent> event = std::move(deferred.front());
    deferred.pop_front();
    DispatchOrQueue(std::move(event), true);
  }
}

void VEventManager::DispatchOrQueue(std::unique_ptr<IEvent> event, bool from_idle) {
  // A handler that runs a message loop can bring the next event in here; it waits until the
  // current one has been dispatched. Events drained this way take the outer call's from_idle.
  if (dispatching_) {
    nested_.push_back(std::move(event));
    return;
  }
  dispatching_ = true;
  Dispatch(std::move(event), from_idle);
  while (!nested_.empty()) {
    std::unique_ptr<IEvent> next = std::move(nested_.front());
    nested_.pop_front();
    Dispatch(std::move(next), from_idle);
  }
  dispatching_ = false;
}

void VEventManager::Dispatch(std::unique_ptr<IEvent> event, bool from_idle) {
  if (event->IsDeferred() && !from_idle) {
    deferred_.push_back(std::move(event));
    return;
  }
  if (!event->BeginDispatch(this)) return;

  // Held across the handler calls, so a handler cannot be unregistered from another thread while
  // it runs.
  std::lock_guard registry(registry_lock_);
  dispatch_stack_.push_back(event.get());
  VEventTypeNode* node = root_.get();
  while (node != nullptr) {
    // Handlers may be nulled meanwhile, never removed, so the list keeps its length.
    for (size_t i = 0; i < node->handlers.size(); ++i) {
      if (VEventHandler* handler = node->handlers[i]) handler->HandleEvent(*event);
    }
    if (node->matcher->IsExactly(event.get())) break;
    VEventTypeNode* next = nullptr;
    for (auto& child : node->children) {
      if (child->matcher->IsKindOf(event.get())) {
        next = child.get();
        break;
      }
    }
    node = next;
  }
  dispatch_stack_.pop_back();

  event->EndDispatch();
  // A reposted event gets a new number and goes to the back of the queue.
  if (event->ShouldRepost(this)) Post(std::move(event));
  event.reset();

  if (dispatch_stack_.empty()) {
    // Cleanup comes before the waiting registrations, so these are inserted into a tree without
    // nulled entries.
    if (null_cleanup_) {
      RemoveNullHandlers(root_.get());
      null_cleanup_ = false;
    }
    if (pending_registrations_) {
      std::vector<std::unique_ptr<VPostRegistration>> pending;
      pending.swap(pending_);
      pending_registrations_ = false;
      for (auto& registration : pending) registration->Execute();
    }
  }
}
