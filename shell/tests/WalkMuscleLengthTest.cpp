// One model on one trial gives one muscle curve: the public CGM 2.4 walk imported with its marker
// set beside it, its model file loaded through File > Load Subject Model the first time, again,
// scaled and unscaled, and after another model (the same legs with a hip the scaling finds): the
// rectus femoris, which runs over the knee's cylinder, has the same length at every frame to the
// last bit, whatever frame was asked before. Where it runs straight its length is the line from
// its origin on the pelvis to its insertion on the tibia, worked out here from the trial's segment
// markers and the file's numbers; where it bends over the cylinder it is longer.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <source_location>
#include <string>
#include <vector>

#include "datamodel/VElementType.h"
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionMuscleLength.h"
#include "fileio/VFileManager.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/TestData.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/ReportAppFixture.h"
#include "shell/testing/SegmentMarkerFrames.h"
#include "subjectmodel/VDataMuscle.h"

namespace {

namespace fs = std::filesystem;
namespace et = element_type;
namespace ids = resources::ids;
namespace prompt = plat::prompt;

// The rectus femoris in the model file: metres in its segments' frames, and the sizes of those
// segments (the pelvis's own, the tibia's LShankLength), in metres.
const C3Vector kOriginInPelvis(0.03, 0.095, 0.04);
const C3Vector kInsertionInTibia(0.04, 0.0, 0.325);
constexpr double kPelvisSize = 0.162;
constexpr double kTibiaSize = 0.400;

using shell::testing::SquaredDistance;

class WalkMuscleLengthTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    trials_ = home().path() + "/trials";
    fs::create_directories(trials_);
    fs::create_directories(home().path() + "/reports/Walk");
    VPreferences::Instance().report_root_directory = home().path() + "/reports/Walk";
    prompts().expect_dialog(VDlgDirectory::kTemplateId).answer(plat::dlg::kIdOk);
    app_->on_file_new();
    plat::ui::pump_pending();
    ASSERT_NE(ActiveReport(), nullptr);
    fs::copy_file(plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d"),
                  trials_ + "/CGM24_Walking01.c3d");
    for (const char* name : {"pyCGM2-LowerLimb_CGM24.mkr", "cgm24.qsk", "cgm24_freehip.qsk"}) {
      fs::copy_file(plat::testkit::test_data_path(std::string("model/cgm24/") + name),
                    trials_ + "/" + name);
    }
    VTreeNode* trial = ImportTrialAt(trials_ + "/CGM24_Walking01.c3d");
    ASSERT_NE(trial, nullptr);
    ASSERT_TRUE(prompts().verify()) << "the marker set beside the trial is found";
    subject_ = trial->FindNodeOfType(et::kSubjectData);
    ASSERT_NE(subject_, nullptr);
  }

  // File > Load Subject Model on the subject: Yes to replacing what it has, the answer to
  // scaling, and OK to the notice of the joint scaling optimises.
  void LoadModel(const std::string& name, bool scale, bool optimises = false,
                 std::source_location where = std::source_location::current()) {
    SCOPED_TRACE(testing::Message() << "loading " << name << " from line " << where.line());
    ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *app_->GetMainFrame()->GetTreeDialogbar(),
                                               subject_, where));
    prompts().expect_file_open().pick_file(trials_ + "/" + name);
    for (const auto type : {et::kSkeleton, et::kMuscleSet}) {
      if (subject_->FindNodeOfType(type) != nullptr)
        prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    }
    prompts()
        .expect_message_box(ids::kModelScaleQuestion)
        .answer(scale ? prompt::kAnswerYes : prompt::kAnswerNo);
    if (optimises)
      prompts().expect_message_box(ids::kScaleOptimisingJoint).answer(prompt::kAnswerOk);
    ASSERT_TRUE(Choose(VFileManager::kCommandLoadSubjectModel));
    ASSERT_TRUE(prompts().verify());
  }

  VDataMuscle* Rectus() {
    VTreeNode* muscles = subject_->FindNodeOfType(et::kMuscles);
    return muscles ? dynamic_cast<VDataMuscle*>(muscles->FindData("LRectusFemoris", false, false))
                   : nullptr;
  }

  // The rectus femoris's length (as its bits) at each frame of the walk, asked in turn from the
  // first frame or from the last; a frame without a length gives no bits.
  std::vector<uint64_t> Lengths(bool backwards = false) {
    std::vector<uint64_t> bits(kFrames, 0);
    VDataMuscle* rectus = Rectus();
    EXPECT_NE(rectus, nullptr);
    if (!rectus) return bits;
    VDataFunctionMuscleLength length;
    for (int32_t k = 0; k < kFrames; ++k) {
      const int32_t frame = backwards ? kFrames - 1 - k : k;
      const VType* value = length.Evaluate(*rectus, frame, false);
      if (value && value->IsSet()) bits[frame] = std::bit_cast<uint64_t>(value->AsDouble());
    }
    return bits;
  }

  // A point given in metres in a segment's frame, in the laboratory at the frame, placed by the
  // segment's four markers.
  bool MarkerPoint(const char* prefix, const C3Vector& point, double size, int32_t frame,
                   C3Vector& out) {
    return shell::testing::SegmentPointAt(*subject_, prefix, point, size, frame, out);
  }

  static constexpr int32_t kFrames = 600;
  std::string trials_;
  VTreeNode* subject_ = nullptr;
};

TEST_F(WalkMuscleLengthTest, OneModelOnOneTrialGivesOneRectusFemorisCurve) {
  LoadModel("cgm24.qsk", false);
  const std::vector<uint64_t> first = Lengths();

  // Straight where the knee lets it, over the cylinder where the knee bends.
  VDataMuscle* rectus = Rectus();
  ASSERT_NE(rectus, nullptr);
  int32_t frames = 0;
  int32_t straight_frames = 0;
  int32_t bent_frames = 0;
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    C3Vector origin;
    C3Vector insertion;
    const bool placed = MarkerPoint("PEL", kOriginInPelvis, kPelvisSize, frame, origin) &&
                        MarkerPoint("LTI", kInsertionInTibia, kTibiaSize, frame, insertion);
    EXPECT_EQ(first[frame] != 0, placed) << "frame " << frame;
    if (!placed || first[frame] == 0) continue;
    ++frames;
    const double length = std::bit_cast<double>(first[frame]);
    const double line = std::sqrt(SquaredDistance(insertion, origin));
    const size_t points = rectus->GetValueAt(frame).AsVMusclePointArray().GetPoints().size();
    if (points == 3) {
      ++straight_frames;
      EXPECT_NEAR(length, line, 1e-9) << "frame " << frame << ": straight past the cylinder";
    } else {
      ++bent_frames;
      EXPECT_GE(length, line - 1e-9) << "frame " << frame << ": bent over the cylinder";
    }
  }
  EXPECT_GT(frames, 400) << "the walk's frames";
  EXPECT_GT(straight_frames, 20);
  EXPECT_GT(bent_frames, 100);

  const auto same = [&first](const std::vector<uint64_t>& again) {
    ASSERT_EQ(again.size(), first.size());
    int32_t differing = 0;
    for (size_t frame = 0; frame < first.size(); ++frame) {
      if (again[frame] == first[frame]) continue;
      if (++differing <= 5) {
        ADD_FAILURE() << "frame " << frame << ": " << std::bit_cast<double>(first[frame])
                      << " the first time, " << std::bit_cast<double>(again[frame]) << " now";
      }
    }
    EXPECT_EQ(differing, 0);
  };
  {
    SCOPED_TRACE("the frames asked from the last");
    same(Lengths(true));
  }
  {
    SCOPED_TRACE("loaded again");
    LoadModel("cgm24.qsk", false);
    same(Lengths());
  }
  {
    SCOPED_TRACE("loaded again and scaled");
    LoadModel("cgm24.qsk", true);
    same(Lengths());
  }
  {
    SCOPED_TRACE("after the model with the hip scaling finds");
    LoadModel("cgm24_freehip.qsk", true, true);
    LoadModel("cgm24.qsk", false);
    same(Lengths(true));
    same(Lengths());
  }
}

}  // namespace
