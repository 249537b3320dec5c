// The scene library's core: the holder of the platform's root objects, frames with their axis
// exchange, and the node tree with its indexes and recursive setters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/rm3d/Frame.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/CS3dPolygonalShape.h"
#include "scene3d/S3dReport.h"
#include "scene3d/tests/SceneFixture.h"

namespace {

using plat::rm3d::Call;
namespace seam = plat::rm3d::seam;

// A node that records the colours that reach it.
class RecordingNode : public CS3dNode {
 public:
  explicit RecordingNode(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}
  // The name is logged before the base setter hands the colour on, so the log shows the order of
  // the visit, a node ahead of its children. Without the base call the walk would end at the first
  // node.
  void SetColour(uint32_t colour, int32_t depth) override {
    log_->push_back(name_);
    CS3dNode::SetColour(colour, depth);
  }

 private:
  std::string name_;
  // Borrowed from the test, so the vector must outlive every SetColour() call on the node.
  std::vector<std::string>* log_;
};

using SceneNodeTest = SceneFixture;

// Collects the index stored in each child, in the order of the sibling links. Comparing it with 0,
// 1, 2... therefore checks the links and the stored indexes together; a parent without children
// gives an empty list.
std::vector<int32_t> Indexes(const CS3dNode& parent) {
  std::vector<int32_t> out;
  for (CS3dNode* n = parent.GetFirstChild(); n; n = n->GetNextSibling())
    out.push_back(n->GetSiblingIndex());
  return out;
}

// A plain TEST, since the fixture's SetUp() already takes a reference: the first Release() would
// then succeed and the count would be one too high.
TEST(S3dSingletonTest, CountsItsReferencesAndGoesWithTheLast) {
  EXPECT_FALSE(S3dSingleton::Release());
  S3dSingleton* first = S3dSingleton::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(S3dSingleton::Instance(), first);
  EXPECT_EQ(S3dSingleton::GetReferenceCount(), 2);
  EXPECT_NE(S3dSingleton::GetRetainedMode(), nullptr);
  EXPECT_NE(S3dSingleton::GetDirectDraw(), nullptr);
  EXPECT_TRUE(S3dSingleton::Release());
  EXPECT_TRUE(S3dSingleton::Exists());
  EXPECT_TRUE(S3dSingleton::Release());
  EXPECT_FALSE(S3dSingleton::Exists());
  EXPECT_EQ(S3dSingleton::GetRetainedMode(), nullptr);
  EXPECT_FALSE(S3dSingleton::Release());
}

TEST(S3dSingletonTest, AHolderWithoutThePlatformAnswersNullUntilReleased) {
  seam::fail_next(Call::kCreateEngine);
  EXPECT_EQ(S3dSingleton::Instance(), nullptr);
  // The failed holder stays: later calls answer null too, without counting.
  EXPECT_EQ(S3dSingleton::Instance(), nullptr);
  EXPECT_TRUE(S3dSingleton::Exists());
  // Existence and count are separate here: the failed holder counts 0 references, yet one
  // Release() still removes it.
  EXPECT_EQ(S3dSingleton::GetReferenceCount(), 0);
  EXPECT_TRUE(S3dSingleton::Release());
  EXPECT_FALSE(S3dSingleton::Exists());
  // No fixture tears this test down, so the seam is reset by hand to keep the failure setting from
  // reaching later tests.
  seam::reset();
}

TEST(S3dColourTest, ColoursArePackedWithFullAlphaAndTheTruncatingConversion) {
  EXPECT_EQ(S3dPackColour(0x00808080), 0xFF808080u);
  EXPECT_EQ(S3dPackColour(0x00212121), 0xFF202020u);  // 33 becomes 32
  // The input holds blue in bits 16 to 23 and the packed colour holds it in the low byte, so red
  // and blue change places.
  EXPECT_EQ(S3dPackColour(0x00FF0000), 0xFF0000FFu);  // blue of a colour reference
  // The levels that come out one lower. They lie 4 apart from 33 to 61, 8 apart from 66 to 122 and
  // 16 apart from 132 to 244.
  const std::vector<uint32_t> lowered = {33, 37,  41,  45,  49,  53,  57,  61,  66,  74,  82,  90,
                                         98, 106, 114, 122, 132, 148, 164, 180, 196, 212, 228, 244};
  int lowered_count = 0;
  for (uint32_t c = 0; c < 256; ++c) {
    // The level goes in as red, the input's low byte, and comes out in bits 16 to 23: 33 gives
    // 0x200000, which is 32 after the shift.
    const uint32_t out = S3dPackColour(c) & 0xFF0000u;
    const bool lower = std::find(lowered.begin(), lowered.end(), c) != lowered.end();
    EXPECT_EQ(out >> 16, lower ? c - 1 : c) << c;
    lowered_count += lower;
  }
  // Counts the levels matched, not the table's entries, so a value listed twice or above 255 would
  // show up here.
  EXPECT_EQ(lowered_count, 24);
}

TEST_F(SceneNodeTest, TransformsReachThePlatformWithYAndZExchanged) {
  CS3dNode node;
  // Three rows of axes followed by the position (1, 2, 3), which should arrive in the platform's
  // last row as (1, 3, 2).
  const double values[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  node.SetTransform(values);
  const plat::rm3d::Matrix4& m = node.GetFrame()->transform();
  EXPECT_EQ(m.m[3][0], 1.0f);
  EXPECT_EQ(m.m[3][1], 3.0f);
  EXPECT_EQ(m.m[3][2], 2.0f);
  EXPECT_EQ(m.m[3][3], 1.0f);
  // Exchanging both rows and columns maps the identity onto itself. Exchanging only one of them
  // would leave ones at [1][2] and [2][1].
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f);
  }
  // A rotation about the system's z axis (up) is one about the platform's y axis.
  node.SetTransform(C3Matrix(1.0, C3Vector(0.0, 0.0, 1.0)));
  const plat::rm3d::Matrix4& r = node.GetFrame()->transform();
  EXPECT_EQ(r.m[1][1], 1.0f);
  // The turned x axis is (cos 1, sin 1, 0) in the system's terms; the exchange moves its sine from
  // column 1 to column 2.
  EXPECT_FLOAT_EQ(r.m[0][2], static_cast<float>(std::sin(1.0)));
  // A vertex (1, 2, 3) reaches the platform as (1, 3, 2).
  CS3dPolygonalShape shape(1, 0);
  shape.SetVertex(0, C3Vector(1.0, 2.0, 3.0));
  ASSERT_EQ(shape.GetMeshBuilder()->vertex_count(), 1);
  EXPECT_EQ(shape.GetMeshBuilder()->vertices()[0], (plat::rm3d::Vec3{1.0f, 3.0f, 2.0f}));
}

TEST_F(SceneNodeTest, OrientationTakesDirectionAndUp) {
  struct Case {
    C3Vector direction, up;
    C3Matrix rotation;
  };
  // The rows of the rotation are right, direction and up, with right = direction x up. In the
  // second case (1, 0, 0) x (0, 0, 1) gives the right row (0, -1, 0). In the third, up (0, 1, 5)
  // loses its part along the direction and becomes (0, 0, 1).
  const Case cases[] = {
      {{0, 1, 0}, {0, 0, 1}, C3Matrix()},
      {{1, 0, 0}, {0, 0, 1}, C3Matrix({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0})},
      {{0, 3, 0}, {0, 1, 5}, C3Matrix()},  // lengths do not matter, up is made perpendicular
  };
  for (const Case& c : cases) {
    CS3dFrame frame;
    // Placed first, so that the check after the loops can show that turning the frame keeps its
    // position.
    frame.SetPosition(4, 5, 6);
    frame.SetOrientation(c.direction.x, c.direction.y, c.direction.z, c.up.x, c.up.y, c.up.z);
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(frame.GetTransform()[r][k], c.rotation[r][k], 1e-12);
    }
    EXPECT_EQ(frame.GetTransform()[3], C3Vector(4, 5, 6));
  }
  // Without a defined orientation the frame stays as it was, with no NaN.
  CS3dFrame frame;
  frame.SetOrientation(0, 0, 0, 0, 0, 1);
  // Here the direction is parallel to up, so their cross product is zero and gives no right axis;
  // the call before it has no direction at all.
  frame.SetOrientation(0, 0, 2, 0, 0, 1);
  EXPECT_TRUE(frame.GetTransform().IsIdentity());
}

TEST_F(SceneNodeTest, RotationsTurnAboutTheParentsOriginOrACentre) {
  CS3dFrame frame;
  frame.SetPosition(1, 0, 0);
  // The quarter turn carries the position from (1, 0, 0) to (0, 1, 0). A turn about the frame's
  // own origin would have left it in place.
  frame.Rotate(C3Vector(0, 0, 1), 3.14159265358979323846 / 2);
  EXPECT_NEAR(frame.GetTransform()[3].x, 0.0, 1e-12);
  EXPECT_NEAR(frame.GetTransform()[3].y, 1.0, 1e-12);
  CS3dFrame about;
  about.SetPosition(2, 0, 0);
  // The axis comes first, then the centre: half a turn about x = 1 takes x = 2 to 0. With the two
  // swapped, x would stay 2.
  about.RotateAbout(C3Vector(0, 0, 1), C3Vector(1, 0, 0), 3.14159265358979323846);
  EXPECT_NEAR(about.GetTransform()[3].x, 0.0, 1e-12);
  EXPECT_NEAR(about.GetTransform()[3].y, 0.0, 1e-12);
  about.Translate(1, 2, 3);
  EXPECT_NEAR(about.GetTransform()[3].z, 3.0, 1e-12);
}

TEST_F(SceneNodeTest, SettersReachTheNodesTheDepthNames) {
  std::vector<std::string> log;
  auto* parent = new RecordingNode("parent", &log);
  auto* a = new RecordingNode("a", &log);
  auto* b = new RecordingNode("b", &log);
  auto* a1 = new RecordingNode("a1", &log);
  RecordingNode root("root", &log);
  root.AppendChild(parent);
  root.AppendChild(new RecordingNode("uncle", &log));
  parent->AppendChild(a);
  parent->AppendChild(b);
  a->AppendChild(a1);

  // Depth -1 reaches the node alone.
  parent->SetColour(1, -1);
  EXPECT_EQ(log, (std::vector<std::string>{"parent"}));
  log.clear();
  // Depth 0 adds the whole subtree, depth first: a1 comes before b.
  parent->SetColour(1, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"parent", "a", "a1", "b"}));
  log.clear();
  // Depth 1 also goes on to the siblings that follow, but not up to the root.
  parent->SetColour(1, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"parent", "a", "a1", "b", "uncle"}));
}

TEST_F(SceneNodeTest, DrawModesResolveAndPassTheResolvedModeOn) {
  struct Case {
    int32_t stored, requested, resolved;
    uint32_t quality;
  };
  // A request for 6 steps on from the stored mode and wraps, so 5 gives 0 and 2 gives 3. The
  // out-of-range requests 9 and -1 give 4 whatever was stored; 1, 2 and 5 are taken as they are.
  const Case cases[] = {{5, 6, 0, 64}, {2, 6, 3, 128}, {4, 9, 4, 137}, {0, -1, 4, 137},
                        {4, 1, 1, 0},  {4, 2, 2, 136}, {4, 5, 5, 138}};
  for (const Case& c : cases) {
    CS3dPolygonalShape shape(3, 1);
    auto* child = new CS3dPolygonalShape(3, 1);
    shape.AppendChild(child);
    shape.SetDrawMode(c.stored, -1);
    // The child starts in a mode of its own. If the raw 6 were passed down, it would step from 1
    // to 2 instead of taking the parent's 0 or 3.
    child->SetDrawMode(1, -1);
    shape.SetDrawMode(c.requested, 0);
    EXPECT_EQ(shape.GetDrawMode(), c.resolved);
    EXPECT_EQ(shape.GetMeshBuilder()->quality(), c.quality);
    EXPECT_EQ(child->GetDrawMode(), c.resolved) << "the child gets the resolved mode";
  }
}

TEST_F(SceneNodeTest, ChildIndexesStayDenseThroughInsertionsAndRemovals) {
  CS3dNode parent;
  std::vector<CS3dNode*> nodes;
  for (int i = 0; i < 5; ++i) nodes.push_back(new CS3dNode);
  EXPECT_EQ(parent.AppendChild(nodes[0]), 0);
  EXPECT_EQ(parent.InsertChild(nodes[1], 99), 1);  // beyond the end: appended
  EXPECT_EQ(parent.InsertChild(nodes[2], 0), 0);
  EXPECT_EQ(parent.InsertChild(nodes[3], 1), 1);
  EXPECT_EQ(parent.AppendChild(nodes[4]), 4);
  // The children now stand in the order nodes 2, 3, 0, 1, 4, so the insertions at 0 and 1 had to
  // renumber those behind them.
  EXPECT_EQ(Indexes(parent), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(parent.GetFirstChild(), nodes[2]);
  EXPECT_EQ(nodes[2]->GetNextSibling(), nodes[3]);

  EXPECT_EQ(parent.RemoveChildAt(7), nullptr);
  EXPECT_EQ(parent.GetChildCount(), 5);
  // Leaves nodes 2, 0, 1, 4, the last three moved down by one. The removed node comes back
  // unlinked and is the caller's to delete.
  CS3dNode* removed = parent.RemoveChildAt(1);
  EXPECT_EQ(removed, nodes[3]);
  EXPECT_EQ(removed->GetParent(), nullptr);
  EXPECT_EQ(removed->GetNextSibling(), nullptr);
  EXPECT_EQ(Indexes(parent), (std::vector<int32_t>{0, 1, 2, 3}));
  // The platform frames follow the tree.
  EXPECT_EQ(removed->GetFrame()->parent(), nullptr);
  EXPECT_EQ(nodes[4]->GetFrame()->parent(), parent.GetFrame());
  delete removed;

  // Deleting a child that has a parent leaves the others indexed.
  delete nodes[0];
  EXPECT_EQ(Indexes(parent), (std::vector<int32_t>{0, 1, 2}));
  // Index 2 is nodes[4], the last of three; once it is gone the same index is out of range and the
  // second call answers false.
  EXPECT_TRUE(parent.DeleteChildAt(2));
  EXPECT_FALSE(parent.DeleteChildAt(2));
  EXPECT_EQ(parent.DeleteAllChildren(), 2);
  EXPECT_EQ(parent.GetFirstChild(), nullptr);
}

TEST_F(SceneNodeTest, ANodeHangsInOnePlaceAndNeverBelowItself) {
  CS3dNode root;
  auto* a = new CS3dNode;
  auto* b = new CS3dNode;
  root.AppendChild(a);
  root.AppendChild(b);
  // The root is an ancestor of b, and linking it below b would close a ring that a walk of the
  // tree could not leave. The refusal is -1, with nothing moved.
  EXPECT_EQ(b->AppendChild(&root), -1);
  EXPECT_EQ(a->AppendChild(a), -1);
  EXPECT_EQ(b->GetChildCount(), 0);
  // Moved from its parent, not linked twice.
  EXPECT_EQ(b->AppendChild(a), 0);
  EXPECT_EQ(root.GetChildCount(), 1);
  // With a gone from in front of it, b moves from index 1 to 0.
  EXPECT_EQ(b->GetSiblingIndex(), 0);
  EXPECT_EQ(a->GetParent(), b);
  EXPECT_EQ(a->GetFrame()->parent(), b->GetFrame());
}

TEST_F(SceneNodeTest, DescendantsAreDetachedFromBelowButAncestorsNever) {
  CS3dNode root;
  auto* a = new CS3dNode;
  auto* b = new CS3dNode;
  auto* a1 = new CS3dNode;
  root.AppendChild(a);
  root.AppendChild(b);
  a->AppendChild(a1);
  CS3dNode stranger;

  EXPECT_EQ(a->DetachDescendant(&root), nullptr);
  EXPECT_EQ(a->DetachDescendant(a), nullptr);
  EXPECT_EQ(a->DetachDescendant(&stranger), nullptr);
  EXPECT_EQ(a->DetachDescendant(b), nullptr);  // a sibling is not below
  EXPECT_EQ(root.GetChildCount(), 2);

  EXPECT_TRUE(a->Contains(a1));
  // Contains() depends on the order of siblings: a comes before b, so a finds b, while b does not
  // find a1 in the line below.
  EXPECT_TRUE(a->Contains(b));  // a following sibling's subtree
  EXPECT_FALSE(b->Contains(a1));
  EXPECT_TRUE(a1->IsInSubtreeOf(&root));
  EXPECT_FALSE(a->IsInSubtreeOf(a1));

  // The node is taken from its real parent, two levels down, and handed to the caller, who has to
  // delete it.
  EXPECT_EQ(root.DetachDescendant(a1), a1);
  EXPECT_EQ(a->GetChildCount(), 0);
  delete a1;
  EXPECT_TRUE(b->Detach());
  EXPECT_EQ(root.GetChildCount(), 1);
  delete b;
  // Detaches and deletes in one call, so the pointer must not be used afterwards. The stranger is
  // a local object outside the tree and has to be left alone.
  EXPECT_TRUE(root.DeleteDescendant(a));
  EXPECT_FALSE(root.DeleteDescendant(&stranger));
}

TEST_F(SceneNodeTest, AFrameThePlatformCannotMakeIsReportedAndLivesOn) {
  seam::fail_next(Call::kCreateFrame);
  // Expected before the node is declared, because the report comes from within its constructor.
  ExpectError("CS3dFrame::CS3dFrame() - CreateFrame()");
  CS3dNode node;
  EXPECT_EQ(node.GetFrame(), nullptr);
  EXPECT_EQ(node.GetTypeName(), "CS3dNode");
  // The node still works as a tree node and as a transform.
  node.AppendChild(new CS3dNode);
  node.SetPosition(1, 2, 3);
  node.SetColour(5, 0);
  EXPECT_EQ(node.GetChildCount(), 1);
  // Without a platform frame there is no count to raise, so the answer is 0 where a working frame
  // gives 2.
  EXPECT_EQ(node.AddRef(), 0u);
}

TEST_F(SceneNodeTest, OwnCountsMirrorThePlatformsAndNeverDropTheFramesOwn) {
  CS3dFrame frame;
  // The platform's count includes the reference the frame holds itself, so the first AddRef()
  // answers 2 while the own count, which leaves that one out, is 1.
  EXPECT_EQ(frame.AddRef(), 2u);
  EXPECT_EQ(frame.GetOwnReferenceCount(), 1);
  EXPECT_EQ(frame.Release(), 1u);
  // One Release too many answers the count and keeps the frame.
  EXPECT_EQ(frame.Release(), 1u);
  EXPECT_NE(frame.GetFrame(), nullptr);
  EXPECT_TRUE(frame.IsType(""));
  frame.InitTypeName();
  EXPECT_TRUE(frame.IsType("CS3dFrame"));
  EXPECT_FALSE(frame.IsType("cs3dframe"));
}

}  // namespace
