// The workspace view's content record read on its own: the oldest version takes the defaults of
// everything it lacks, and a version the program does not know is refused.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "datamodel/VTypeRegistry.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/testkit/Fixture.h"
#include "scene3d/VVisualS3d.h"
#include "units/VUnitManager.h"
#include "workspace/VViewWorkspace.h"

namespace {

// Builds a content record in memory by hand and feeds it to a fresh view, so loading is tested
// without a report or a window. The tests share one record body and vary only its leading version
// byte.
class WorkspaceRecordTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VUnitManager::Instance();
    VTypeRegistry::Instance();
    WorkspaceViewClass();
  }

  // The fields carry no names, so their order and widths here must match what LoadViewContent
  // reads for version 1.
  static std::string Record(uint8_t version) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      stream.WriteByte(version);
      auto* root = new VVisualS3d(nullptr, 0);
      root->SetName("Gait");
      root->Save(stream);
      // Gives up the reference held since new; the tree is needed only until it is written.
      root->Release();
      for (int i = 0; i < 9; ++i) stream.WriteDouble(i == 5 ? 7.5 : 0.0);  // distance 7.5
      for (int32_t flag : {1, 0, 0}) stream.WriteLong(flag);               // orthographic
      stream.WriteDouble(3.0);
      // Pushes out anything still buffered before the string is taken below.
      stream.Flush();
    }
    return out.str();
  }
};

TEST_F(WorkspaceRecordTest, VersionOneHoldsTheTreeAndCameraAndTakesTheRestAsMade) {
  auto view = std::make_unique<VViewWorkspace>();
  std::istringstream in(Record(1));
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
  view->LoadViewContent(stream);
  EXPECT_EQ(view->GetRoot()->GetName(), "Gait");
  EXPECT_FALSE(view->IsPerspective());
  EXPECT_TRUE(view->IsFloorShown());
  EXPECT_FALSE(view->IsTitleShown());
  EXPECT_TRUE(view->LinkReplacesViewpoint());
  EXPECT_EQ(view->GetTrackedVisual(), nullptr);
  // Masks the lowest bit, so other kinds may be set without failing the test.
  EXPECT_EQ(stream.GetViewKinds() & 1u, 1u);
}

TEST_F(WorkspaceRecordTest, UnknownVersionsAreRefused) {
  // The body is the same as version 1's, so only the version byte can cause the throw.
  for (uint8_t version : {uint8_t{0}, uint8_t{9}}) {
    auto view = std::make_unique<VViewWorkspace>();
    std::istringstream in(Record(version));
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    // Widened to int because a uint8_t would print as a character.
    EXPECT_THROW(view->LoadViewContent(stream), VStreamError) << int{version};
  }
}

}  // namespace
