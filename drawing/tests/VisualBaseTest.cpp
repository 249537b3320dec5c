/*
 * Checks what visuals have in common through a minimal leaf class: reference counts, selection,
 * index numbers and the saved record. It then checks the registry that makes visuals from a code.
 * A new visual carries one reference that belongs to the test, so a test releases what it made,
 * while children handed over with Add are left to their container. Record tests write a memory
 * file, skip its head and compare or alter the bytes after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "datamodel/VString.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/VVisualRegistry.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualSelectionBar.h"
#include "drawing/tests/VisualTestSupport.h"

namespace {

using drawingtest::DrawingTest;

// A leaf that counts its selection changes and its instances.
class LeafVisual : public VVisual {
 public:
  LeafVisual() { ++alive; }
  VVisual* CreateNew() const override { return new LeafVisual; }
  void OnSelectionChanged() override { ++selection_changes; }
  // Shared by all leaves and compared with exact numbers below, so a leaf that one test failed to
  // release would upset the counts of a later test in the same process.
  static inline int alive = 0;
  int selection_changes = 0;

 protected:
  ~LeafVisual() override { --alive; }
};

using VisualBaseTest = DrawingTest;

TEST_F(VisualBaseTest, Release_DeletesWithTheLastReferenceOnly) {
  auto* visual = new LeafVisual;
  visual->AddRef();
  EXPECT_EQ(visual->GetReferenceCount(), 2);
  EXPECT_FALSE(visual->Release());
  EXPECT_EQ(LeafVisual::alive, 1);
  // A true result means the object is gone, so the check after it reads the static count and not
  // the visual.
  EXPECT_TRUE(visual->Release());
  EXPECT_EQ(LeafVisual::alive, 0);
}

TEST_F(VisualBaseTest, Fields_StartEmptyAndLeafAnswersAsALeaf) {
  auto* visual = new LeafVisual;
  EXPECT_EQ(visual->GetName(), "");
  EXPECT_FALSE(visual->GetNameValue().IsSet());
  EXPECT_EQ(visual->GetColour(), 0u);
  EXPECT_EQ(visual->GetSelected(), 0);
  EXPECT_EQ(visual->GetRoot(), visual);
  EXPECT_EQ(visual->GetClassCode(), "VIS");
  EXPECT_EQ(visual->GetTarget(), nullptr);

  // A leaf adopts nothing and is never found by name.
  visual->SetName("GridCache");
  const std::string name = "GridCache";
  EXPECT_EQ(visual->FindByName(&name), nullptr);
  auto* other = new LeafVisual;
  // The refusal must also leave the child's count at 1. Had the leaf taken a reference, the one
  // Release of other below would not free it.
  EXPECT_EQ(visual->AddChild(other), 0);
  EXPECT_EQ(other->GetReferenceCount(), 1);
  other->Release();
  visual->Release();
}

TEST_F(VisualBaseTest, DeselectAll_ClearsOnlyAPlainSelection) {
  auto* visual = new LeafVisual;
  // Selection 2 is not a plain one: DeselectAll has to leave it and tell nobody, and FindSelected
  // still counts it as selected.
  visual->SetSelected(2);
  visual->DeselectAll();
  EXPECT_EQ(visual->GetSelected(), 2);
  EXPECT_EQ(visual->selection_changes, 0);
  EXPECT_EQ(visual->FindSelected(), visual);

  visual->SetSelected(1);
  visual->DeselectAll();
  EXPECT_EQ(visual->GetSelected(), 0);
  EXPECT_EQ(visual->selection_changes, 1);
  EXPECT_EQ(visual->FindSelected(), nullptr);
  visual->Release();
}

TEST_F(VisualBaseTest, AssignIndices_NumbersInPreOrder) {
  auto* visual = new LeafVisual;
  // The counter is read and advanced through the pointer: the visual takes 5 and leaves 6 for
  // whatever is numbered next.
  uint16_t counter = 5;
  visual->AssignIndices(&counter);
  EXPECT_EQ(visual->GetIndex(), 5);
  EXPECT_EQ(counter, 6);
  const uint16_t five = 5, six = 6;
  EXPECT_EQ(visual->FindByIndex(&five), visual);
  EXPECT_EQ(visual->FindByIndex(&six), nullptr);
  visual->Release();

  // A tree: the root first, then each child's subtree in order.
  auto* root = new VVisualCache("top");
  auto* inner = drawingtest::Add(root, new VVisualCache("inner"));
  // deep hangs below inner and ahead of last, which makes the order visible: pre-order gives deep
  // 3 and last 4, while numbering level by level would give them 4 and 3.
  auto* deep = drawingtest::Add(inner, new LeafVisual);
  auto* last = drawingtest::Add(root, new LeafVisual);
  counter = 1;
  root->AssignIndices(&counter);
  EXPECT_EQ(root->GetIndex(), 1);
  EXPECT_EQ(inner->GetIndex(), 2);
  EXPECT_EQ(deep->GetIndex(), 3);
  EXPECT_EQ(last->GetIndex(), 4);
  EXPECT_EQ(counter, 5);
  const uint16_t three = 3;
  EXPECT_EQ(root->FindByIndex(&three), deep);
  EXPECT_EQ(deep->GetRoot(), root);
  root->Release();
}

TEST_F(VisualBaseTest, Record_HoldsVersionNameColourAndSelection) {
  auto* visual = new LeafVisual;
  visual->SetName("Knee");
  visual->SetColour(0x00FF8040);
  visual->SetSelected(1);
  const std::string file = WriteFile([&](VObjectStreamer& s) { visual->Save(s); });

  // Version 1, the name's value record, the colour little-endian, 'T'.
  const std::string name_record =
      WriteFile([&](VObjectStreamer& s) { s.WriteValue(visual->GetNameValue()); });
  // The name's record comes from a memory file with its own head, so that is cut off before
  // joining. The colour bytes, 40 80 FF 00 for 0x00FF8040, need an explicit length because a plain
  // literal would lose the final zero.
  const std::string expected = std::string("\x01", 1) + name_record.substr(valuetest::kFileHead) +
                               std::string("\x40\x80\xFF\x00", 4) + "T";
  EXPECT_EQ(file.substr(valuetest::kFileHead), expected);

  auto* copy = new LeafVisual;
  ReadFile(file, [&](VObjectStreamer& s) { copy->Load(s); });
  EXPECT_EQ(copy->GetName(), "Knee");
  EXPECT_EQ(copy->GetColour(), 0x00FF8040u);
  EXPECT_EQ(copy->GetSelected(), 1);
  visual->Release();
  copy->Release();
}

TEST_F(VisualBaseTest, Record_OfAnotherVersionFailsAndChangesNothing) {
  auto* visual = new LeafVisual;
  visual->SetName("Kept");
  std::string file = WriteFile([&](VObjectStreamer& s) {
    auto* other = new LeafVisual;
    other->SetName("Other");
    other->Save(s);
    other->Release();
  });
  // The first byte after the head is the version, so this turns a version 1 record into version 2.
  // Its name differs from the visual's, which would expose a load that assigned the name before
  // checking the version.
  file[valuetest::kFileHead] = 2;
  EXPECT_EQ(ReadError(file, [&](VObjectStreamer& s) { visual->Load(s); }),
            "Unknown version number 2 found!");
  EXPECT_EQ(visual->GetName(), "Kept");
  visual->Release();
}

TEST_F(VisualBaseTest, Registry_MakesNewVisualsByExactCode) {
  VVisualRegistry& registry = VVisualRegistry::Instance();
  // The failing rows probe the match: wrong case, one letter short, one too long and empty. VIS is
  // the code a plain leaf answers, and the registry makes nothing for it.
  const struct {
    const char* code;
    bool made;
  } cases[] = {{"CAC", true},  {"ROO", true},  {"GRA", true}, {"VRT", true},   {"GRC", true},
               {"ARE", true},  {"VCU", true},  {"FOC", true}, {"LIN", true},   {"TIM", true},
               {"BAR", true},  {"BIT", true},  {"RUL", true}, {"gra", false},  {"VIS", false},
               {"CUR", false}, {"MVI", false}, {"GR", false}, {"GRAX", false}, {"", false}};
  for (const auto& c : cases) {
    VVisual* made = registry.CreateVisual(c.code);
    EXPECT_EQ(made != nullptr, c.made) << c.code;
    if (!made) continue;
    // Each kind answers its own code, which is how its record is found again.
    EXPECT_EQ(made->GetClassCode(), c.code);
    EXPECT_EQ(made->GetReferenceCount(), 1);  // the caller's
    EXPECT_EQ(made->GetParentVisual(), nullptr);
    made->Release();
  }
  VVisual* trace = registry.CreateVisual("GRA");
  EXPECT_NE(dynamic_cast<VVisualGraphTrace*>(trace), nullptr);
  VVisual* bar = registry.CreateVisual("ARE");
  EXPECT_NE(dynamic_cast<VVisualSelectionBar*>(bar), nullptr);
  VVisual* root = registry.CreateVisual("ROO");
  EXPECT_NE(dynamic_cast<VVisualRootNode*>(root), nullptr);
  VVisual* cursors = registry.CreateVisual("VCU");
  EXPECT_NE(dynamic_cast<VVisualCursorCache*>(cursors), nullptr);
  for (VVisual* v : {trace, bar, root, cursors}) v->Release();
}

TEST_F(VisualBaseTest, Registry_GivesDistinctNewVisualsAndIsRebuiltAfterRelease) {
  VVisual* first = VVisualRegistry::Instance().CreateVisual("CAC");
  VVisual* second = VVisualRegistry::Instance().CreateVisual("CAC");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  // A new visual starts from its default state, not from the prototype's.
  EXPECT_EQ(first->GetName(), "");
  first->Release();
  second->Release();

  VVisualRegistry::Release();
  VVisual* again = VVisualRegistry::Instance().CreateVisual("GRC");
  EXPECT_NE(dynamic_cast<VVisualGraphCache*>(again), nullptr);
  again->Release();
}

TEST_F(VisualBaseTest, Registry_TakesKindsOfOtherSubsystemsAtTheirPlace) {
  // A maker registered at a place outlives Release, as the count of 24 shows, so the earlier one
  // is kept here and put back at the end. Otherwise later tests would meet the extra kind.
  const auto previous = VVisualRegistry::GetKind(24);
  VVisualRegistry::RegisterKind(24, [] { return static_cast<VVisual*>(new VVisualSelectionBar); });
  VVisualRegistry::Release();
  EXPECT_EQ(VVisualRegistry::Instance().GetPrototypeCount(), 24u);
  VVisualRegistry::RegisterKind(24, previous);
  VVisualRegistry::Release();
  EXPECT_EQ(VVisualRegistry::Instance().GetPrototypeCount(), 23u);
}

}  // namespace
