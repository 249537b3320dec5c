// Where the workspace pane draws a marker of the C3D sample, checked against the file itself: the
// marker's position read from the file's data section at a frame mid-trial, projected with the
// pane's own camera, must be where the picture shows the marker and where a click picks it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "platform/rm3d/Math3d.h"
#include "platform/rm3d/Viewport.h"
#include "scene3d/CS3dCamera.h"
#include "scene3d/VVisualS3dKinds.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;

using MarkerPlacementTest = WorkspacePickFixture;

// The position in metres of point `point` in stored frame `k` of an Intel C3D file with 16-bit
// data: the words times POINT:SCALE (header word 7), in the file's millimetres.
C3Vector PositionInFile(const std::string& path, size_t k, size_t point) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  auto word = [&](size_t at) {
    uint16_t w = 0;
    std::memcpy(&w, bytes.data() + at, 2);
    return w;
  };
  float scale = 0;
  std::memcpy(&scale, bytes.data() + 12, 4);
  const size_t data = (word(16) - 1u) * 512u;
  const size_t frame_bytes = word(2) * 8u + word(4) * 2u;
  int16_t xyz[3] = {};
  std::memcpy(xyz, bytes.data() + data + k * frame_bytes + point * 8u, 6);
  return C3Vector(xyz[0] * scale * 0.001, xyz[1] * scale * 0.001, xyz[2] * scale * 0.001);
}

TEST_F(MarkerPlacementTest, AMarkerMidTrialIsDrawnAndPickedWhereTheFilePutsIt) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  std::vector<VVisualS3dMarker*> markers;
  CollectVisuals(view->GetRoot(), markers);
  VVisualS3dMarker* rft1 = nullptr;
  for (VVisualS3dMarker* marker : markers) {
    if (marker->GetData() && marker->GetData()->GetDisplayName() == "RFT1") rft1 = marker;
  }
  ASSERT_NE(rft1, nullptr);
  // The other markers hidden, so that none stands in front of it.
  for (VVisualS3dMarker* marker : markers) {
    if (marker != rft1) marker->SetVisible(false);
  }

  const std::string path = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  VValdrinTimeManager* clock = report_->GetTimeManager();
  for (size_t k : {120u, 300u}) {
    SCOPED_TRACE("frame " + std::to_string(k + 1));
    const C3Vector file = PositionInFile(path, k, 0);
    clock->GoToStart();
    ASSERT_TRUE(clock->SetTime(VDouble(k / 50.0, clock->GetStartTime().GetUnit())));
    plat::ui::pump_pending();
    C3Vector drawn;
    ASSERT_TRUE(rft1->GetDrawnPosition(drawn));
    EXPECT_NEAR(drawn.x, file.x, 1e-6);
    EXPECT_NEAR(drawn.y, file.y, 1e-6);
    EXPECT_NEAR(drawn.z, file.z, 1e-6);

    // The file's position through the pane's camera: the platform's space (left-handed, y up:
    // the laboratory's y and z exchanged), camera space, then the screen.
    auto picture = Picture(*view, "workspace-marker-frame-" + std::to_string(k + 1));
    plat::rm3d::Viewport* viewport = view->GetCamera(0)->GetViewport();
    ASSERT_NE(viewport, nullptr);
    const plat::rm3d::Vec3 seen = viewport->camera()->world_transform().inverted_affine().point(
        {static_cast<float>(file.x), static_cast<float>(file.z), static_cast<float>(file.y)});
    const plat::Rect area = viewport->area();
    const float k_pixels = static_cast<float>(std::max(area.width(), area.height())) *
                           viewport->front() / viewport->field();
    const float w = viewport->projection() == plat::rm3d::Projection::kPerspective ? seen.z : 1.0f;
    ASSERT_GT(w, 0.0f);
    const auto x =
        static_cast<int32_t>(std::floor(area.left + area.width() * 0.5f + seen.x * k_pixels / w));
    const auto y =
        static_cast<int32_t>(std::floor(area.top + area.height() * 0.5f - seen.y * k_pixels / w));
    ASSERT_TRUE(x >= 0 && y >= 0 && x < picture->width() && y < picture->height()) << x << "," << y;
    EXPECT_NE(picture->pixel(x, y), picture->pixel(0, 0))
        << "the marker is drawn there " << x << "," << y;
    Click(*view, {x, y}, 0);
    ASSERT_EQ(view->GetSelection().size(), 1u);
    EXPECT_EQ(view->GetSelection().front(), rft1);
  }
}

}  // namespace
