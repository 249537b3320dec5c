#pragma once
// The base of everything that others watch: data-tree elements, visuals, views, bars and the
// playback clock. A change is an integer code with an optional hint (VHint), delivered
// synchronously on the thread that makes it.
//
// A node keeps four lists of plain pointers, never owning: its dependents (nodes computed from
// it) and its observers, and the other way round its sources and its subjects. Update(code)
// first reaches the dependents, depth first, then the observers, so that derived data is up to
// date before views redraw; codes 46 and 47 are meant for dependents alone and travel only
// through UpdateDependents, never through the dependent step of Update.
//
// Changes of the lists during a delivery are safe, however deeply deliveries nest:
// - while a node dispatches to its dependents, AddDependent and RemoveDependent are queued and
//   applied when the outermost dispatch of that node ends (removals first, in order queued);
// - an observer removed during a walk over the observers is not reached afterwards, the others
//   are reached exactly once, and one added during the walk is first reached by the next change;
// - a change never goes round a loop of nodes that hear each other: a node that hears the
//   change it is passing on (the same code with the same hint) lets it end there, so each node
//   of the loop hears it once;
// - a node that dies leaves no pointer to itself behind: it sends 0 to its observers and 46 to
//   its dependents, then takes itself out of every list that still names it (queues included),
//   and a walk over the lists of a node that dies during that walk stops at once.
//
// The tree-changed flag tells the idle pass of the main frame that links changed (1) or that a
// node died (2); it only rises until the idle pass resets it, so that a death is not hidden by a
// link change made while the node goes.
//
// User-interface thread only: the lists are not locked. The node lock is offered to code that
// shares a node with another thread; none of the node's own operations takes it. The lock is
// made by its first use (any thread may be first), so the many nodes that are never locked (the
// data objects of a report) cost no lock.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/VMutex.h"

class VHint;

class VObservationNode {
 public:
  // Notification codes that the observation code itself sends.
  static constexpr int kCodeDestroyed = 0;
  static constexpr int kCodeSourceGone = 46;
  static constexpr int kCodeReplacedDependentsOnly = 47;
  // Values of the tree-changed flag.
  static constexpr int kTreeUnchanged = 0;
  static constexpr int kTreeLinksChanged = 1;
  static constexpr int kTreeNodeDied = 2;
  // A change without a hint that reaches a node nested this deep in its own delivery of the same
  // code is taken for one that goes round a loop.
  static constexpr int kMaxNestedChangesWithoutHint = 8;

  // A place in one of the lists for the Get...First/Next cursors; 0 is the end.
  using Position = size_t;

  // Inline, as are the element constructors above it: a report makes thousands of nodes in a
  // row, and each level of construction costs no call of its own.
  VObservationNode() = default;
  VObservationNode& operator=(const VObservationNode&) = delete;

  // Calls Update on every observer in list order; the last observer's result (0 with none).
  virtual int Notify(int code, VHint* hint);
  // Unless the code is 46 or 47, UpdateDependents first; then Notify. Subclasses react here and
  // call the base to pass the change on.
  virtual int Update(int code, VHint* hint);
  virtual void ReservedObservation() {}
  virtual void AddObserver(VObservationNode* node);
  // Removes the first occurrence; an absent node is ignored.
  virtual void RemoveObserver(VObservationNode* node);
  // Queued while this node dispatches to its dependents.
  virtual void AddDependent(VObservationNode* node);
  virtual void RemoveDependent(VObservationNode* node);

  // Both ends of a link change, and the tree-changed flag rises to 1.
  void Observe(VObservationNode* subject);
  void StopObserving(VObservationNode* subject);
  void DependOn(VObservationNode* source);
  void StopDependingOn(VObservationNode* source);

  // Update on every dependent in list order, then the queued dependent changes (at the end of
  // the outermost dispatch of this node).
  void UpdateDependents(int code, VHint* hint);
  // Applies the queued removals, then the queued additions, and empties both queues.
  void FlushDeferredChanges();
  bool IsDispatching() const { return dispatch_depth_ > 0; }

  // Cursors over the lists: the first or next node, null at the end.
  VObservationNode* GetFirstSubject(Position& pos) const { return First(subjects_, pos); }
  VObservationNode* GetNextSubject(Position& pos) const { return Next(subjects_, pos); }
  VObservationNode* GetFirstObserver(Position& pos) const { return First(observers_, pos); }
  VObservationNode* GetNextObserver(Position& pos) const { return Next(observers_, pos); }
  VObservationNode* GetFirstDependent(Position& pos) const { return First(dependents_, pos); }
  VObservationNode* GetNextDependent(Position& pos) const { return Next(dependents_, pos); }
  VObservationNode* GetFirstSource(Position& pos) const { return First(sources_, pos); }
  VObservationNode* GetNextSource(Position& pos) const { return Next(sources_, pos); }
  size_t GetObserverCount() const { return observers_.size(); }
  size_t GetDependentCount() const { return dependents_.size(); }
  size_t GetSubjectCount() const { return subjects_.size(); }
  size_t GetSourceCount() const { return sources_.size(); }

  // The view-kind bits (1 workspace, 2 graph, 4 timebar, 8 movie, 16 HTML, 32 rich text) of the
  // views that show this node: the OR of GetViewKindOfVisual over the observers.
  int GetObservingVisualFlags() const;
  // A visual answers the kind bits of the view that shows its tree; other nodes answer 0.
  virtual int GetViewKindOfVisual() const { return 0; }

  // The node lock, for code that shares the node with another thread.
  void Lock();
  void Unlock();
  // Takes the lock and records "file(line): In Thread id" while it is held.
  void LockTraced(const char* file, int line);
  void UnlockTraced();
  int GetLockCount() const { return lock_count_; }
  std::vector<std::string> GetLockTrace();

  static int GetTreeChangedFlag();
  // The idle pass of the main frame: the flag back to 0.
  static void ResetTreeChangedFlag();

 protected:
  // A copy starts with empty lists: links belong to the node, not to what it shows.
  VObservationNode(const VObservationNode&);
  // Sends 0 to the observers and 46 to the dependents, then unlinks the node from every list.
  virtual ~VObservationNode();

  static void RaiseTreeChangedFlag(int value);

 private:
  enum class ListId : uint8_t { kObservers, kDependents };
  struct Walk;
  class WalkGuard;

  static VObservationNode* First(const std::vector<VObservationNode*>& list, Position& pos);
  static VObservationNode* Next(const std::vector<VObservationNode*>& list, Position& pos);

  std::vector<VObservationNode*>& ListOf(ListId id);
  // Whether this node is passing the change on already, deeper in the delivery.
  bool IsPassingOn(int code, VHint* hint) const;
  int WalkList(ListId id, int code, VHint* hint);
  // Erases one entry of a walked list, keeping the active walks over it in step.
  void EraseAt(ListId id, size_t index);
  void EraseFirst(ListId id, VObservationNode* node);
  // A dying node leaves this node's lists and queues (every occurrence).
  void ForgetListener(VObservationNode* dying);
  void ForgetTarget(VObservationNode* dying);

  std::vector<VObservationNode*> dependents_;
  std::vector<VObservationNode*> sources_;
  std::vector<VObservationNode*> observers_;
  std::vector<VObservationNode*> subjects_;

  // The node lock and the lock of the lock trace, made together on first use.
  struct Locks;
  Locks& GetLocks();
  std::atomic<Locks*> locks_{nullptr};
  int lock_count_ = 0;

  int dispatch_depth_ = 0;
  // The dependent changes queued during a dispatch, made by the first one queued: most nodes
  // never have any.
  struct Queued {
    std::vector<VObservationNode*> removals;
    std::vector<VObservationNode*> additions;
  };
  Queued& GetQueued();
  std::unique_ptr<Queued> queued_;
  // The innermost active walk over this node's lists; each walk links to the one it nests in.
  Walk* walks_ = nullptr;
};
