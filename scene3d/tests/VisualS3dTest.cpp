// The 3-D visuals that data objects make: they observe what they show and forget it when it goes,
// and as containers they give up only 3-D children.

#include <gtest/gtest.h>

#include "datamodel/VDataSingleValue.h"
#include "datamodel/VRef.h"
#include "platform/testkit/Fixture.h"
#include "scene3d/VVisualS3dKinds.h"

namespace {

// A plain visual that is not a 3-D one.
class FlatVisual : public VVisual {
 public:
  static FlatVisual* Make() { return new FlatVisual; }

 protected:
  ~FlatVisual() override = default;
};

using VisualS3dTest = plat::testkit::Fixture;

TEST_F(VisualS3dTest, AVisualForgetsTheDataThatGoes) {
  VRef<VDataSingleValue> a = MakeRef<VDataSingleValue>();
  VRef<VDataSingleValue> b = MakeRef<VDataSingleValue>();
  auto* stick = new VVisualS3dStick(a.get(), b.get(), 1);
  EXPECT_EQ(a->GetObserverCount(), 1u);
  EXPECT_EQ(b->GetObserverCount(), 1u);
  stick->SetStyle(2);
  EXPECT_EQ(stick->GetDrawMode(), 0);
  b.reset();
  EXPECT_EQ(stick->GetEndA(), a.get());
  EXPECT_EQ(stick->GetEndB(), nullptr);
  stick->Release();
  EXPECT_EQ(a->GetObserverCount(), 0u);
}

TEST_F(VisualS3dTest, AGroupHoldsAndGivesUpOnlyThreeDimensionalChildren) {
  auto* group = new VVisualS3d(nullptr, 1);
  auto* marker = new VVisualS3dMarker(nullptr, 1);
  FlatVisual* flat = FlatVisual::Make();
  EXPECT_EQ(group->AddChild(marker), 1);
  EXPECT_EQ(group->AddChild(flat), 0);
  EXPECT_EQ(flat->GetParentVisual(), nullptr);
  EXPECT_FALSE(group->RemoveChild(flat));
  flat->Release();

  // Held by its creator too, the removed child survives without a parent.
  EXPECT_TRUE(group->RemoveChild(marker));
  EXPECT_EQ(marker->GetParentVisual(), nullptr);
  EXPECT_EQ(marker->GetReferenceCount(), 1);
  EXPECT_FALSE(group->RemoveChild(marker));
  EXPECT_EQ(group->GetChildCount(), 0);
  marker->Release();
  group->Release();
}

}  // namespace
