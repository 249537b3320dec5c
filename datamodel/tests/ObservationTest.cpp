/*
 * Exercises the graph of nodes that pass change codes to each other over two kinds of link,
 * DependOn and Observe. Update walks the dependents first and then the observers, Notify reaches
 * observers only, and UpdateDependents reaches dependents only. The test node logs each delivery
 * and can run an action in the middle of it, which is how links are changed and nodes destroyed
 * while a walk is under way. The expected logs therefore fix both who hears a code and in which
 * order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VHint.h"
#include "datamodel/VObservationNode.h"
#include "platform/testkit/Fixture.h"

namespace {

using Log = std::vector<std::string>;

// A node that logs "name:code" for each update it hears and may act while it hears it.
class Node : public VObservationNode {
 public:
  // The log is held by reference and must outlive the node, because dying nodes still send updates
  // that others log.
  Node(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  ~Node() override = default;

  // The entry is logged on arrival, so the log shows delivery order even when the action sends
  // further codes. The base call comes last and passes the code on to this node's own dependents
  // and observers, so link changes made by the action are requested before that. The node's result
  // is added to the return value for the Notify test.
  int Update(int code, VHint* hint) override {
    log_.push_back(name_ + ":" + std::to_string(code));
    last_hint = hint;
    const int own_result = result;  // the node may not outlive its own delivery
    if (on_update) {
      // The action may destroy this node; take it out first.
      auto action = on_update;
      action(code);
    }
    return VObservationNode::Update(code, hint) + own_result;
  }
  int GetViewKindOfVisual() const override { return view_kind; }

  std::function<void(int)> on_update;
  VHint* last_hint = nullptr;
  int result = 0;
  int view_kind = 0;

 private:
  std::string name_;
  Log& log_;
};

class ObservationTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // The flag is static and shared by all nodes, so a value left by an earlier test would
    // otherwise leak into this one.
    VObservationNode::ResetTreeChangedFlag();
  }
  std::unique_ptr<Node> Make(const char* name) { return std::make_unique<Node>(name, log); }
  // The iteration state lives in the local Position, so the list can be read while the node itself
  // is in the middle of a dispatch.
  static std::vector<VObservationNode*> Dependents(const VObservationNode& node) {
    std::vector<VObservationNode*> list;
    VObservationNode::Position pos;
    for (auto* n = node.GetFirstDependent(pos); n; n = node.GetNextDependent(pos))
      list.push_back(n);
    return list;
  }

  Log log;
};

TEST_F(ObservationTest, Update_ReachesDependentsDepthFirstThenObservers) {
  auto n = Make("N"), a = Make("A"), b = Make("B"), d = Make("D"), dd = Make("DD"), o = Make("DO");
  a->Observe(n.get());
  b->Observe(n.get());
  d->DependOn(n.get());
  dd->DependOn(d.get());
  o->Observe(d.get());

  // The qualified call bypasses the override, so N neither logs itself nor runs an action. D
  // passes the code to DD and DO before N turns to its own observers A and B.
  n->VObservationNode::Update(45, nullptr);
  EXPECT_EQ(log, (Log{"D:45", "DD:45", "DO:45", "A:45", "B:45"}));

  for (int code : {46, 47}) {
    log.clear();
    n->VObservationNode::Update(code, nullptr);
    EXPECT_EQ(log, (Log{"A:" + std::to_string(code), "B:" + std::to_string(code)}))
        << "code " << code << " is for dependents only through UpdateDependents";
  }

  log.clear();
  // D is reached directly, but its own Update skips dependents for code 46, so DD hears nothing
  // while the observer DO does.
  n->UpdateDependents(46, nullptr);
  EXPECT_EQ(log, (Log{"D:46", "DO:46"})) << "a dependent passes 46 to its observers only";
}

TEST_F(ObservationTest, Notify_ReturnsTheLastObserversResult) {
  auto n = Make("N"), a = Make("A"), b = Make("B");
  EXPECT_EQ(n->Notify(45, nullptr), 0);
  a->result = 7;
  b->result = 9;
  a->Observe(n.get());
  b->Observe(n.get());
  // The result is that of the last observer in the list, not a sum or a maximum: the 7 from A is
  // dropped.
  EXPECT_EQ(n->Notify(45, nullptr), 9);
  EXPECT_EQ(log, (Log{"A:45", "B:45"})) << "Notify reaches observers only";
}

TEST_F(ObservationTest, ObservingTwice_UpdatesTwice) {
  auto n = Make("N"), a = Make("A");
  a->Observe(n.get());
  a->Observe(n.get());
  n->Notify(31, nullptr);
  EXPECT_EQ(log, (Log{"A:31", "A:31"}));
  // The list keeps duplicates, so each Observe needs its own StopObserving; one link is left here.
  a->StopObserving(n.get());
  log.clear();
  n->Notify(31, nullptr);
  EXPECT_EQ(log, (Log{"A:31"})) << "StopObserving removes one occurrence";
}

TEST_F(ObservationTest, Destruction_SendsZeroAndFortySixAndLeavesNoLinks) {
  auto n = Make("N"), a = Make("A"), b = Make("B"), d = Make("D");
  a->Observe(n.get());
  b->Observe(n.get());
  d->DependOn(n.get());
  EXPECT_EQ(VObservationNode::GetTreeChangedFlag(), VObservationNode::kTreeLinksChanged);

  VObservationNode* sender = nullptr;
  a->on_update = [&](int) { sender = a->last_hint ? a->last_hint->GetSender() : nullptr; };
  // Kept only to compare addresses after the node is gone; it is not dereferenced.
  VObservationNode* dying = n.get();
  n.reset();
  // Observers hear code 0 and dependents hear 46, observers first, which is the reverse of the
  // order in a normal Update.
  EXPECT_EQ(log, (Log{"A:0", "B:0", "D:46"}));
  EXPECT_EQ(sender, dying) << "the hint names the dying node";
  EXPECT_EQ(VObservationNode::GetTreeChangedFlag(), VObservationNode::kTreeNodeDied);
  EXPECT_EQ(a->GetSubjectCount(), 0u);
  EXPECT_EQ(d->GetSourceCount(), 0u);

  VObservationNode::ResetTreeChangedFlag();
  EXPECT_EQ(VObservationNode::GetTreeChangedFlag(), VObservationNode::kTreeUnchanged);
}

TEST_F(ObservationTest, TreeChangedFlag_StaysAtTwoWhenObserversLetGoOfTheDyingNode) {
  auto n = Make("N"), a = Make("A");
  a->Observe(n.get());
  // The action needs a raw pointer because reset() empties the unique_ptr before it destroys the
  // node, so n.get() would be null by then.
  VObservationNode* subject = n.get();
  a->on_update = [&](int code) {
    if (code == 0) a->StopObserving(subject);
  };
  n.reset();
  EXPECT_EQ(VObservationNode::GetTreeChangedFlag(), VObservationNode::kTreeNodeDied)
      << "a link change while a node dies does not hide the death from the idle pass";
}

TEST_F(ObservationTest, DependentChangesDuringTheWalk_WaitForItsEnd) {
  auto n = Make("N"), d1 = Make("D1"), d2 = Make("D2"), late = Make("L");
  d1->DependOn(n.get());
  d2->DependOn(n.get());
  std::vector<VObservationNode*> seen_during;
  // D1 leaves and L joins in the middle of the walk. Both requests are queued, so the list read
  // here still shows D1 and D2; only after the walk does it become D2 and L.
  d1->on_update = [&](int) {
    d1->StopDependingOn(n.get());
    late->DependOn(n.get());
    seen_during = Dependents(*n);
  };
  n->VObservationNode::Update(45, nullptr);
  EXPECT_EQ(log, (Log{"D1:45", "D2:45"})) << "the newcomer is not updated in the same walk";
  EXPECT_EQ(seen_during, (std::vector<VObservationNode*>{d1.get(), d2.get()}));
  EXPECT_EQ(Dependents(*n), (std::vector<VObservationNode*>{d2.get(), late.get()}));

  d1->on_update = nullptr;
  log.clear();
  // A second walk would apply anything left in the queues once more, for instance by entering L a
  // second time.
  n->VObservationNode::Update(45, nullptr);
  EXPECT_EQ(log, (Log{"D2:45", "L:45"}));
  EXPECT_EQ(Dependents(*n), (std::vector<VObservationNode*>{d2.get(), late.get()}))
      << "the queues were emptied by the first flush";
}

TEST_F(ObservationTest, NestedDispatch_KeepsQueuingUntilTheOutermostWalkEnds) {
  auto n = Make("N"), d1 = Make("D1"), d2 = Make("D2"), d3 = Make("D3");
  d1->DependOn(n.get());
  d2->DependOn(n.get());
  d3->DependOn(n.get());
  bool nested = false;
  d1->on_update = [&](int) {
    // The inner walk reaches D1 again with code 48; without this guard its action would start walk
    // after walk.
    if (nested) return;
    nested = true;
    n->UpdateDependents(48, nullptr);  // the source is updated again from inside its walk
    d3->StopDependingOn(n.get());      // after the inner walk has ended
  };
  n->VObservationNode::Update(45, nullptr);
  // The inner walk delivers 48 to all three nodes before the outer one goes on with D2. D3 still
  // hears 45 although it has asked to leave, because its removal waits for the outermost walk.
  EXPECT_EQ(log, (Log{"D1:45", "D1:48", "D2:48", "D3:48", "D2:45", "D3:45"}))
      << "a change queued after the inner walk neither shortens nor repeats the outer walk";
  EXPECT_EQ(Dependents(*n), (std::vector<VObservationNode*>{d1.get(), d2.get()}));
}

// Changes of the observer list while the observers are walked: every observer that is still
// in the list when its turn comes is reached exactly once; one added is reached from the next
// change on.
TEST_F(ObservationTest, ObserverChangesDuringTheWalk_NeitherSkipNorRepeat) {
  // Each during_a runs inside A's delivery of code 45, when B and C have not yet had their turn.
  struct Case {
    const char* what;
    std::function<void(Node& n, Node& a, Node& b, Node& c, Node& e)> during_a;
    Log expected;
  } cases[] = {
      {"A leaves",
       [](Node& n, Node& a, Node&, Node&, Node&) { a.StopObserving(&n); },
       {"A:45", "B:45", "C:45"}},
      {"C leaves before its turn",
       [](Node& n, Node&, Node&, Node& c, Node&) { c.StopObserving(&n); },
       {"A:45", "B:45"}},
      {"E joins",
       [](Node& n, Node&, Node&, Node&, Node& e) { e.Observe(&n); },
       {"A:45", "B:45", "C:45"}},
      {"A and B leave, A joins again",
       [](Node& n, Node& a, Node& b, Node&, Node&) {
         a.StopObserving(&n);
         b.StopObserving(&n);
         // Joining again counts as a new link, so A is not reached a second time in this walk, and
         // B is skipped because it has left.
         a.Observe(&n);
       },
       {"A:45", "C:45"}},
      {"nested change, then B leaves",
       [](Node& n, Node&, Node& b, Node&, Node&) {
         // The nested code 31 runs to its end and still reaches B. B then leaves, so only C
         // remains for the outer 45.
         n.Notify(31, nullptr);
         b.StopObserving(&n);
       },
       {"A:45", "A:31", "B:31", "C:31", "C:45"}},
  };
  for (const Case& c : cases) {
    Log local;
    // The log is declared before the nodes and so destroyed after them.
    Node n("N", local), a("A", local), b("B", local), cc("C", local), e("E", local);
    a.Observe(&n);
    b.Observe(&n);
    cc.Observe(&n);
    bool once = false;
    a.on_update = [&](int code) {
      // Reacts only to the first 45, so the nested 31 does not start the action again.
      if (code != 45 || once) return;
      once = true;
      c.during_a(n, a, b, cc, e);
    };
    n.Notify(45, nullptr);
    EXPECT_EQ(local, c.expected) << c.what;
    a.StopObserving(&n);  // tidy links before the stack nodes go, in any order
  }
}

TEST_F(ObservationTest, NodesDyingDuringADelivery_AreNotReachedAgain) {
  auto n = Make("N"), d1 = Make("D1"), d2 = Make("D2"), d3 = Make("D3"), a = Make("A"),
       b = Make("B");
  d1->DependOn(n.get());
  d2->DependOn(n.get());
  d3->DependOn(n.get());
  a->Observe(n.get());
  b->Observe(n.get());
  // D1 ends D2 (still depending) and A ends B (still observing) while N delivers.
  d1->on_update = [&](int code) {
    if (code == 45) d2.reset();
  };
  a->on_update = [&](int code) {
    if (code == 45) b.reset();
  };
  n->VObservationNode::Update(45, nullptr);
  EXPECT_EQ(log, (Log{"D1:45", "D3:45", "A:45"}));
  EXPECT_EQ(n->GetDependentCount(), 2u);
  EXPECT_EQ(n->GetObserverCount(), 1u);
}

TEST_F(ObservationTest, NodeDyingInItsOwnDelivery_StopsTheWalk) {
  auto n = Make("N"), a = Make("A"), b = Make("B"), d = Make("D");
  a->Observe(n.get());
  b->Observe(n.get());
  d->DependOn(n.get());
  a->on_update = [&](int code) {
    if (code == 45) n.reset();
  };
  // The call goes through a raw pointer because A's action empties n while this Update is still
  // running.
  auto* raw = n.get();
  raw->VObservationNode::Update(45, nullptr);
  // D hears 45 first because dependents precede observers. A then destroys N, whose destructor
  // sends 0 to A and B and 46 to D; the interrupted walk must not go back to N's list, so B gets
  // no 45.
  EXPECT_EQ(log, (Log{"D:45", "A:45", "A:0", "B:0", "D:46"}))
      << "B hears the death, not the change of a node that is gone";
  EXPECT_EQ(a->GetSubjectCount(), 0u);
  EXPECT_EQ(b->GetSubjectCount(), 0u);
}

// Nodes that hear each other, as two expressions that read each other do, or one that depends
// on what observes it: a change goes round the loop once and ends, each node hearing it once,
// and the nodes outside the loop still hear it.
TEST_F(ObservationTest, ChangesGoRoundALoopOnceAndEnd) {
  struct Case {
    const char* what;
    std::function<void(Node& a, Node& b, Node& c)> link;
    Log expected;
  } cases[] = {
      {"A and B observe each other",
       [](Node& a, Node& b, Node& c) {
         a.Observe(&b);
         b.Observe(&a);
         c.Observe(&b);
       },
       {"B:45", "A:45", "C:45"}},
      {"B depends on A, A observes B",
       [](Node& a, Node& b, Node& c) {
         b.DependOn(&a);
         a.Observe(&b);
         c.Observe(&a);
       },
       {"B:45", "A:45", "C:45"}},
      {"A, B and C in a ring of observers",
       [](Node& a, Node& b, Node& c) {
         b.Observe(&a);
         c.Observe(&b);
         a.Observe(&c);
       },
       {"B:45", "C:45", "A:45"}},
  };
  for (const Case& c : cases) {
    Log local;
    Node a("A", local), b("B", local), cc("C", local);
    c.link(a, b, cc);
    // The same hint serves both calls below. In the second case UpdateDependents already reaches
    // B, A and C, and Notify with that hint must not deliver to C again.
    VHint hint(&a);
    a.UpdateDependents(45, &hint);
    a.Notify(45, &hint);
    EXPECT_EQ(local, c.expected) << c.what;

    // Without a hint the change goes round a few times at most, and ends.
    local.clear();
    // With no hint to recognise the change, only the nesting limit ends the loop, so the check is
    // an upper bound on deliveries and not an exact log.
    a.Notify(45, nullptr);
    a.UpdateDependents(45, nullptr);
    EXPECT_FALSE(local.empty()) << c.what;
    EXPECT_LE(local.size(), 4u * (VObservationNode::kMaxNestedChangesWithoutHint + 1)) << c.what;
    // Cuts every pair in both directions, linked or not, so that no links remain when the three
    // nodes go out of scope.
    for (Node* node : {&a, &b, &cc}) {
      for (Node* other : {&a, &b, &cc}) {
        node->StopObserving(other);
        node->StopDependingOn(other);
      }
    }
  }
}

TEST_F(ObservationTest, ObserverThatDiesStillObserving_LeavesTheSubjectsList) {
  auto n = Make("N"), a = Make("A"), b = Make("B");
  a->Observe(n.get());
  b->DependOn(n.get());
  // Here the listening side dies first and has to remove itself from N's lists; otherwise the
  // Update below would call destroyed nodes.
  a.reset();
  b.reset();
  EXPECT_EQ(n->GetObserverCount(), 0u);
  EXPECT_EQ(n->GetDependentCount(), 0u);
  n->VObservationNode::Update(45, nullptr);
  EXPECT_TRUE(log.empty());
}

TEST_F(ObservationTest, ObservingVisualFlags_OrTheViewKindsOfTheVisuals) {
  auto n = Make("N"), graph = Make("G"), timebar = Make("T"), other = Make("O");
  graph->view_kind = 2;
  timebar->view_kind = 4;
  graph->Observe(n.get());
  timebar->Observe(n.get());
  other->Observe(n.get());
  // The view kinds are combined bitwise, 2 | 4 = 6, and O adds nothing with its kind of 0.
  EXPECT_EQ(n->GetObservingVisualFlags(), 6);
}

TEST_F(ObservationTest, LockTraced_RecordsWhereTheLockIsHeld) {
  auto n = Make("N");
  // Only the traced call records a place: after the plain Lock the count is 2 but the trace has
  // one entry. The locks are released in reverse order, and UnlockTraced removes that entry.
  n->LockTraced("VTreeNode.cpp", 42);
  n->Lock();  // the node lock is recursive for its owner
  EXPECT_EQ(n->GetLockCount(), 2);
  const std::vector<std::string> trace = n->GetLockTrace();
  ASSERT_EQ(trace.size(), 1u);
  // Only the start is compared, since what follows depends on the running thread.
  EXPECT_TRUE(trace[0].starts_with("VTreeNode.cpp(42): In Thread ")) << trace[0];
  n->Unlock();
  n->UnlockTraced();
  EXPECT_EQ(n->GetLockCount(), 0);
  EXPECT_TRUE(n->GetLockTrace().empty());
}

}  // namespace
