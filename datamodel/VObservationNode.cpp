#include "datamodel/VObservationNode.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "datamodel/VHint.h"

namespace {
int g_tree_changed = VObservationNode::kTreeUnchanged;
}  // namespace

// One walk over the observers or the dependents of a node. `pos` is the next entry to reach and
// `end` one past the last entry that was there when the walk began; removals before them move
// them down, so no entry is skipped or reached twice. `node_gone` is set when the node dies
// under the walk, which then stops without touching the node again.
struct VObservationNode::Walk {
  ListId list;
  size_t pos = 0;
  size_t end = 0;
  bool node_gone = false;
  Walk* outer = nullptr;
  // The change the walk passes on; the guards of Update and UpdateDependents carry none.
  bool carries_change = false;
  int code = 0;
  VHint* hint = nullptr;
};

// Links a walk on the caller's stack into the node for as long as the walk lasts; the guard's
// destructor unlinks it before the frame ends, so the node never keeps a stale address.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
class VObservationNode::WalkGuard {
 public:
  WalkGuard(VObservationNode& node, Walk& walk) : node_(node), walk_(walk) {
    walk_.outer = node_.walks_;
    node_.walks_ = &walk_;
  }
  ~WalkGuard() {
    // Walks end in the order they began (they nest on the stack), so this one is innermost.
    if (!walk_.node_gone) node_.walks_ = walk_.outer;
  }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;

 private:
  VObservationNode& node_;
  Walk& walk_;
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

struct VObservationNode::Locks {
  VMutex node;
  VMutex trace;
  std::vector<std::string> lock_trace;
};

VObservationNode::VObservationNode(const VObservationNode&) : VObservationNode() {}

VObservationNode::~VObservationNode() {
  RaiseTreeChangedFlag(kTreeNodeDied);
  VHint hint(this);
  WalkList(ListId::kObservers, kCodeDestroyed, &hint);
  UpdateDependents(kCodeSourceGone, &hint);

  // Nothing may keep a pointer to this node: the back links of those that still observe or
  // depend on it, and the lists of the nodes it observes or depends on.
  for (VObservationNode* observer : observers_) observer->ForgetTarget(this);
  for (VObservationNode* dependent : dependents_) dependent->ForgetTarget(this);
  if (queued_) {
    for (VObservationNode* pending : queued_->additions) pending->ForgetTarget(this);
  }
  // Copies: a node that observes itself changes these lists while it forgets itself.
  const std::vector<VObservationNode*> subjects = subjects_;
  const std::vector<VObservationNode*> sources = sources_;
  for (VObservationNode* subject : subjects) subject->ForgetListener(this);
  for (VObservationNode* source : sources) source->ForgetListener(this);

  for (Walk* walk = walks_; walk; walk = walk->outer) walk->node_gone = true;
  walks_ = nullptr;
  delete locks_.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------- delivery

int VObservationNode::Notify(int code, VHint* hint) {
  return WalkList(ListId::kObservers, code, hint);
}

bool VObservationNode::IsPassingOn(int code, VHint* hint) const {
  // A hint names one change: the same hint back at a node that is passing it on has come round
  // a loop. A change without a hint is told apart by its code alone, and only a deep nesting of
  // it counts as a loop, since a node may change again, once or twice, while it hears a change.
  int same = 0;
  for (const Walk* walk = walks_; walk; walk = walk->outer) {
    if (!walk->carries_change || walk->code != code || walk->hint != hint) continue;
    if (hint != nullptr || ++same >= kMaxNestedChangesWithoutHint) return true;
  }
  return false;
}

int VObservationNode::Update(int code, VHint* hint) {
  // Nodes that hear each other (an expression read by the one it reads) would pass a change
  // round for ever; the node that already passes it on lets it end here.
  if (IsPassingOn(code, hint)) return 0;
  if (code != kCodeSourceGone && code != kCodeReplacedDependentsOnly) {
    // The node may die while its dependents hear of the change; then nobody is left to notify.
    Walk sentinel{ListId::kObservers};
    WalkGuard guard(*this, sentinel);
    UpdateDependents(code, hint);
    if (sentinel.node_gone) return 0;
  }
  return Notify(code, hint);
}

void VObservationNode::UpdateDependents(int code, VHint* hint) {
  Walk sentinel{ListId::kObservers};
  {
    WalkGuard guard(*this, sentinel);
    ++dispatch_depth_;
    WalkList(ListId::kDependents, code, hint);
    if (sentinel.node_gone) return;
  }
  if (--dispatch_depth_ == 0) FlushDeferredChanges();
}

int VObservationNode::WalkList(ListId id, int code, VHint* hint) {
  Walk walk{id};
  walk.end = ListOf(id).size();
  walk.carries_change = true;
  walk.code = code;
  walk.hint = hint;
  WalkGuard guard(*this, walk);
  int result = 0;
  while (walk.pos < walk.end) {
    VObservationNode* node = ListOf(id)[walk.pos++];
    result = node->Update(code, hint);
    if (walk.node_gone) break;
  }
  return result;
}

VObservationNode::Queued& VObservationNode::GetQueued() {
  if (!queued_) queued_ = std::make_unique<Queued>();
  return *queued_;
}

void VObservationNode::FlushDeferredChanges() {
  dispatch_depth_ = 0;
  if (!queued_) return;
  std::vector<VObservationNode*> removals;
  std::vector<VObservationNode*> additions;
  removals.swap(queued_->removals);
  additions.swap(queued_->additions);
  for (VObservationNode* node : removals) EraseFirst(ListId::kDependents, node);
  dependents_.insert(dependents_.end(), additions.begin(), additions.end());
}

// ---------------------------------------------------------------- lists

void VObservationNode::AddObserver(VObservationNode* node) { observers_.push_back(node); }

void VObservationNode::RemoveObserver(VObservationNode* node) {
  EraseFirst(ListId::kObservers, node);
}

void VObservationNode::AddDependent(VObservationNode* node) {
  if (IsDispatching()) {
    GetQueued().additions.push_back(node);
  } else {
    dependents_.push_back(node);
  }
}

void VObservationNode::RemoveDependent(VObservationNode* node) {
  if (IsDispatching()) {
    GetQueued().removals.push_back(node);
  } else {
    EraseFirst(ListId::kDependents, node);
  }
}

void VObservationNode::Observe(VObservationNode* subject) {
  subject->AddObserver(this);
  subjects_.push_back(subject);
  RaiseTreeChangedFlag(kTreeLinksChanged);
}

void VObservationNode::StopObserving(VObservationNode* subject) {
  subject->RemoveObserver(this);
  auto it = std::find(subjects_.begin(), subjects_.end(), subject);
  if (it != subjects_.end()) subjects_.erase(it);
  RaiseTreeChangedFlag(kTreeLinksChanged);
}

void VObservationNode::DependOn(VObservationNode* source) {
  source->AddDependent(this);
  sources_.push_back(source);
  RaiseTreeChangedFlag(kTreeLinksChanged);
}

void VObservationNode::StopDependingOn(VObservationNode* source) {
  source->RemoveDependent(this);
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it != sources_.end()) sources_.erase(it);
  RaiseTreeChangedFlag(kTreeLinksChanged);
}

std::vector<VObservationNode*>& VObservationNode::ListOf(ListId id) {
  return id == ListId::kObservers ? observers_ : dependents_;
}

void VObservationNode::EraseAt(ListId id, size_t index) {
  std::vector<VObservationNode*>& list = ListOf(id);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  for (Walk* walk = walks_; walk; walk = walk->outer) {
    if (walk->list != id) continue;
    if (index < walk->pos) --walk->pos;
    if (index < walk->end) --walk->end;
  }
}

void VObservationNode::EraseFirst(ListId id, VObservationNode* node) {
  const std::vector<VObservationNode*>& list = ListOf(id);
  auto it = std::find(list.begin(), list.end(), node);
  if (it != list.end()) EraseAt(id, static_cast<size_t>(it - list.begin()));
}

void VObservationNode::ForgetListener(VObservationNode* dying) {
  for (ListId id : {ListId::kObservers, ListId::kDependents}) {
    std::vector<VObservationNode*>& list = ListOf(id);
    for (size_t i = list.size(); i-- > 0;) {
      if (list[i] == dying) EraseAt(id, i);
    }
  }
  if (queued_) {
    std::erase(queued_->additions, dying);
    std::erase(queued_->removals, dying);
  }
}

void VObservationNode::ForgetTarget(VObservationNode* dying) {
  std::erase(subjects_, dying);
  std::erase(sources_, dying);
}

VObservationNode* VObservationNode::First(const std::vector<VObservationNode*>& list,
                                          Position& pos) {
  pos = 0;
  return Next(list, pos);
}

VObservationNode* VObservationNode::Next(const std::vector<VObservationNode*>& list,
                                         Position& pos) {
  if (pos >= list.size()) {
    pos = list.size();
    return nullptr;
  }
  return list[pos++];
}

int VObservationNode::GetObservingVisualFlags() const {
  int flags = 0;
  for (const VObservationNode* observer : observers_) flags |= observer->GetViewKindOfVisual();
  return flags;
}

// ---------------------------------------------------------------- node lock

VObservationNode::Locks& VObservationNode::GetLocks() {
  Locks* locks = locks_.load(std::memory_order_acquire);
  if (locks) return *locks;
  auto made = std::make_unique<Locks>();
  // Two threads may come first together: the one that loses uses the winner's locks.
  if (locks_.compare_exchange_strong(locks, made.get(), std::memory_order_acq_rel))
    return *made.release();
  return *locks;
}

void VObservationNode::Lock() {
  GetLocks().node.Lock();
  ++lock_count_;
}

void VObservationNode::Unlock() {
  --lock_count_;
  GetLocks().node.Unlock();
}

void VObservationNode::LockTraced(const char* file, int line) {
  // A node held elsewhere is waited for in slices, so that a stuck holder shows in a debugger
  // as a loop here rather than one endless wait.
  if (!GetLocks().node.Wait(0)) {
    while (!GetLocks().node.Wait(5000)) {
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "(%d): In Thread %X", line,
                static_cast<unsigned>(::syscall(SYS_gettid)));
  Locks& locks = GetLocks();
  locks.trace.Lock();
  locks.lock_trace.push_back(std::string(file ? file : "") + text);
  locks.trace.Unlock();
  ++lock_count_;
}

void VObservationNode::UnlockTraced() {
  --lock_count_;
  Locks& locks = GetLocks();
  locks.trace.Lock();
  if (!locks.lock_trace.empty()) locks.lock_trace.pop_back();
  locks.trace.Unlock();
  GetLocks().node.Unlock();
}

std::vector<std::string> VObservationNode::GetLockTrace() {
  Locks& locks = GetLocks();
  locks.trace.Lock();
  std::vector<std::string> copy = locks.lock_trace;
  locks.trace.Unlock();
  return copy;
}

// ---------------------------------------------------------------- tree-changed flag

int VObservationNode::GetTreeChangedFlag() { return g_tree_changed; }

void VObservationNode::ResetTreeChangedFlag() { g_tree_changed = kTreeUnchanged; }

void VObservationNode::RaiseTreeChangedFlag(int value) {
  g_tree_changed = std::max(g_tree_changed, value);
}
