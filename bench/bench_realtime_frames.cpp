// Writing live frames into the real-time tree: 4 subjects of 20 segments and 50 markers each.
// Each iteration applies one frame through the tree builder (map look-ups by id, the missing
// marks, the rotation vectors) and, as the baseline in the same iteration, writes the same values
// straight into the same live objects held in arrays. "ratio" is builder time over baseline time
// (aim: 2 or less: finding the objects by id costs no more than writing them); "busy_at_20k_fps"
// is the share of the user-interface thread that 20,000 frames a second take (aim: under 0.5).

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "foundation/RotationConversions.h"
#include "realtime/IRealTimeApplication.h"
#include "realtime/RealTimeClasses.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VDataRealTimeMarker.h"
#include "realtime/VDataRealTimeSegment.h"
#include "realtime/VRTTreeBuilder.h"
#include "resources/ProgramResources.h"
#include "subjectmodel/SubjectModelClasses.h"
#include "units/VUnitManager.h"

namespace {

using namespace QuelmCGStream;

constexpr uint32_t kSubjects = 4;
constexpr uint32_t kSegments = 20;
constexpr uint32_t kMarkers = 50;

class BenchApplication : public IRealTimeApplication {
 public:
  VDataSource& GetRealTimeDataSource() override { return source; }
  void LockDataBarDrawing(bool) override {}
  VDataSource source;
};

VCGStaticObjects Description() {
  VCGStaticObjects description;
  description.stream_info.period = 1350000;
  for (uint32_t s = 1; s <= kSubjects; ++s) {
    VSubjectInfo subject;
    subject.subject_id = s;
    subject.name = "Subject " + std::to_string(s);
    for (uint32_t g = 1; g <= kSegments; ++g) {
      SSegmentInfo segment;
      segment.segment_id = g;
      segment.parent_id = g - 1;
      segment.name = "Segment " + std::to_string(g);
      subject.segments.push_back(segment);
    }
    for (uint32_t m = 1; m <= kMarkers; ++m)
      subject.markers.push_back({m, "Marker " + std::to_string(m)});
    description.subjects.push_back(subject);
  }
  return description;
}

VCGDynamicObjects Frame() {
  VCGDynamicObjects frame;
  frame.frame_info.frame_number = 42;
  for (uint32_t s = 1; s <= kSubjects; ++s) {
    VGlobalSegments poses;
    poses.subject_id = s;
    for (uint32_t g = 1; g <= kSegments; ++g)
      poses.segments.push_back({g, {1.0 * g, 2.0, 3.0}, {0, -1, 0, 1, 0, 0, 0, 0, 1}});
    frame.global_segments.push_back(poses);
    for (uint32_t m = 1; m <= kMarkers; ++m) {
      SLabeledRecon recon;
      recon.subject_id = s;
      recon.marker_id = m;
      recon.position = {1.0 * m, 2.0, 3.0};
      frame.labeled_recons.recons.push_back(recon);
    }
  }
  return frame;
}

// The calling thread's processor time, so that waiting for a processor on a shared machine
// counts against neither side.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_ApplyFrame(benchmark::State& state) {
  resources::install_program_resources();
  VUnitManager::Instance();
  RegisterSubjectModelDataClasses();
  RegisterRealTimeDataClasses();
  {
    BenchApplication application;
    VRTTreeBuilder builder(application, Description());
    const VCGDynamicObjects frame = Frame();

    // The same objects, reached without look-ups, in the frame's order.
    std::vector<VDataRealTimeSegment*> segments;
    std::vector<VDataRealTimeMarker*> markers;
    for (uint32_t s = 1; s <= kSubjects; ++s) {
      VTreeNode* subject =
          application.source.GetRoot()->FindNode("Subject " + std::to_string(s), true);
      for (uint32_t g = 1; g <= kSegments; ++g) {
        auto* node = dynamic_cast<VTreeNodeSegment*>(
            subject->FindNode("Segment " + std::to_string(g), true));
        segments.push_back(dynamic_cast<VDataRealTimeSegment*>(node->GetSegmentData()));
      }
      VTreeNode* trajectories = subject->FindNode("Trajectories", true);
      for (uint32_t m = 1; m <= kMarkers; ++m)
        markers.push_back(dynamic_cast<VDataRealTimeMarker*>(
            trajectories->FindData("Marker " + std::to_string(m), false, false)));
    }

    double builder_seconds = 0;
    double baseline_seconds = 0;
    for (auto _ : state) {
      const double start = ThreadSeconds();
      builder.BeginFrame();
      builder.ApplyFrame(frame);
      const double middle = ThreadSeconds();
      size_t g = 0;
      size_t m = 0;
      for (const VGlobalSegments& poses : frame.global_segments) {
        for (const SGlobalSegment& pose : poses.segments)
          segments[g++]->SetPose(pose.origin, RotationVectorFromMatrix(pose.rotation.data()));
      }
      for (VDataRealTimeMarker* marker : markers) marker->SetMissing();
      for (const SLabeledRecon& recon : frame.labeled_recons.recons)
        markers[m++]->SetPresent(recon.position);
      const double end = ThreadSeconds();
      builder_seconds += middle - start;
      baseline_seconds += end - middle;
      state.SetIterationTime(middle - start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio"] = baseline_seconds > 0 ? builder_seconds / baseline_seconds : 0;
    state.counters["us_per_frame"] = builder_seconds / n * 1e6;
    // The share of the user-interface thread that applying 20,000 frames a second takes (aim:
    // under 0.5), and the frames a second that take half of it.
    state.counters["busy_at_20k_fps"] = builder_seconds / n * 20000.0;
    state.counters["fps_at_half_busy"] = builder_seconds > 0 ? 0.5 * n / builder_seconds : 0;
    application.source.GetRoot()->DeleteContents();
  }
  VDataClassRegistry::Release();
  VUnitManager::Release();
}
BENCHMARK(BM_ApplyFrame)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
