// The C3D trial import: the subtree built from the reader's callbacks and the importer's block.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorTriple.h"
#include "fileio/VInterfaceFileC3D.h"
#include "fileio/VInterfaceList.h"
#include "fileio/c3d/VC3DFileInput.h"
#include "fileio/tests/C3DRecorder.h"
#include "fileio/tests/C3DSampleFile.h"
#include "fileio/tests/ImportDoubles.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnit.h"

using c3dtest::C3DRecorder;
using c3dtest::C3DTestWriter;
using c3dtest::Call;

namespace {

class C3DTrialImportTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VDataClassRegistry::Instance();
    VInterfaceList::Instance();
  }
  void TearDown() override {
    VInterfaceList::DeleteInstance();
    VDataClassRegistry::Release();
    Fixture::TearDown();
  }

  // Imports the file written by the writer, as walk01.c3d, into a trial folder of that name.
  VRef<VTreeNode> ImportTrial(const C3DTestWriter& w, int32_t* result = nullptr) {
    const std::string path = home().write_file("walk01.c3d", w.Write());
    VRef<VTreeNode> trial = MakeRef<VTreeNode>("walk01.c3d", 1);
    auto importer = std::make_unique<VInterfaceFileC3D>();
    importer->SetPath(path);
    VOperationDataLoad operation(trial.get(), std::move(importer));
    operation.Redo();
    if (result) *result = operation.GetResult();
    return trial;
  }

  static VTreeNode* Folder(VTreeNode& from, const std::string& name) {
    return from.FindNode(name, true);
  }
  static std::vector<std::string> DataNames(const VTreeNode* folder) {
    std::vector<std::string> names;
    if (!folder) return names;
    for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
      names.push_back(folder->GetData(i)->GetDisplayName());
    }
    return names;
  }
  static std::vector<std::string> ChildNames(const VTreeNode& folder) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
      names.push_back(folder.GetChild(i)->GetDisplayName());
    }
    return names;
  }
};

TEST_F(C3DTrialImportTest, MarkersAndChannelsBecomeSeriesInBaseUnits) {
  int32_t result = 0;
  VRef<VTreeNode> trial = ImportTrial(importtest::SmallTrial(), &result);
  EXPECT_EQ(result, 1);
  ASSERT_NE(trial->GetFileInterface(), nullptr) << "the trial keeps its importer";
  EXPECT_EQ(trial->GetFileInterface()->GetTypeTag(), "C3D");
  // Empty folders are gone: only the trajectories and the analogue data remain, and the
  // Analysis folder that waits for the trial's temporal parameters.
  EXPECT_EQ(ChildNames(*trial),
            (std::vector<std::string>{"Trajectories", "Analogue Data", "Analysis"}));

  VTreeNode* trajectories = Folder(*trial, "Trajectories");
  ASSERT_EQ(DataNames(trajectories), (std::vector<std::string>{"LASI", "RASI"}));
  auto* lasi = dynamic_cast<VDataTimeVectors*>(trajectories->GetData(0));
  ASSERT_NE(lasi, nullptr);
  const auto& second = dynamic_cast<const VVector&>(lasi->GetValueAt(2));
  EXPECT_NEAR(second.GetVector().x, 0.101, 1e-6) << "millimetres become metres";
  EXPECT_NEAR(second.GetVector().z, 0.003, 1e-6);
  EXPECT_EQ(second.GetUnit()->GetSymbol(), "mm");
  EXPECT_EQ(lasi->GetPopulationValue(), 1);
  EXPECT_NEAR(lasi->GetRange().GetMinimum(), 0.0, 1e-9);
  EXPECT_NEAR(lasi->GetRange().GetMaximum(), 0.04, 1e-6);

  VTreeNode* analogue = Folder(*trial, "Analogue Data");
  ASSERT_EQ(DataNames(analogue), (std::vector<std::string>{"EMG1"}));
  auto* emg = dynamic_cast<VDataTimeDoubles*>(analogue->GetData(0));
  ASSERT_NE(emg, nullptr);
  // The second frame's second sample: the first frame's first sample is the channel's first
  // (frame 1 starts the trial), then samples per frame x frames before + sample.
  EXPECT_DOUBLE_EQ(emg->GetValueAt(3).AsDouble(), 1.5);
  EXPECT_TRUE(std::isfinite(emg->GetValueAt(0).AsDouble())) << "no empty samples before it";
}

TEST_F(C3DTrialImportTest, AFolderNotNamedAfterTheFileReadsNothingButKeepsTheImporter) {
  const std::string path = home().write_file("walk01.c3d", importtest::SmallTrial().Write());
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("other.c3d", 1);
  auto importer = std::make_unique<VInterfaceFileC3D>();
  importer->SetPath(path);
  VOperationDataLoad operation(trial.get(), std::move(importer));
  operation.Redo();
  EXPECT_EQ(operation.GetResult(), 0);
  EXPECT_EQ(trial->GetChildCount(), 0);
  EXPECT_NE(trial->GetFileInterface(), nullptr);
}

TEST_F(C3DTrialImportTest, DataNamesDropPrefixesAndMarkUnlabelledPoints) {
  const struct {
    const char* label;
    const char* name;
  } cases[] = {
      {"Pat:LASI", "LASI"},         {"  RKNE", "RKNE"},     {"*12", "< Unlabelled >"},
      {"Pat:  ", "< Unlabelled >"}, {"", "< Unlabelled >"}, {"LHip.F", "LHip"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VInterfaceFileC3D::MakeDataName(c.label), c.name) << c.label;
}

TEST_F(C3DTrialImportTest, EventsAreNumberedPerLabelInTheirContext) {
  C3DTestWriter w = importtest::SmallTrial();
  w.AddGroup("EVENT_CONTEXT");
  w.AddGroup("EVENT");
  w.AddInts("EVENT_CONTEXT", "USED", {1});
  w.AddStrings("EVENT_CONTEXT", "LABELS", {"Left"});
  w.AddStrings("EVENT_CONTEXT", "DESCRIPTIONS", {"left side"});
  w.AddInts("EVENT_CONTEXT", "ICON_IDS", {3});
  w.AddInts("EVENT_CONTEXT", "COLOURS", {255, 0, 0}, {3, 1});
  w.AddInts("EVENT", "USED", {3});
  w.AddStrings("EVENT", "LABELS", {"Foot Strike", "Foot Strike", "Foot Off"});
  w.AddStrings("EVENT", "CONTEXTS", {"Left", "Left", "General"});
  w.AddFloats("EVENT", "TIMES", {0.0f, 0.01f, 0.0f, 1.2f, 0.0f, 0.5f}, {2, 3});
  VRef<VTreeNode> trial = ImportTrial(w);

  VTreeNode* events = Folder(*trial, "Events");
  ASSERT_NE(events, nullptr);
  // The reader adds the context an event names but the file does not define.
  ASSERT_EQ(ChildNames(*events), (std::vector<std::string>{"Left", "General"}));
  auto* left = dynamic_cast<VEventContext*>(events->GetChild(0));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->GetDisplayName(), "Left");
  EXPECT_EQ(left->GetDescriptionText(), "left side");
  EXPECT_EQ(left->GetColour(), 255u);
  EXPECT_EQ(DataNames(left), (std::vector<std::string>{"Foot Strike 1", "Foot Strike 2"}));
  auto* second = dynamic_cast<VDataEventInstant*>(left->GetData(1));
  ASSERT_NE(second, nullptr);
  EXPECT_NEAR(second->GetTime(), 1.2, 1e-6);
  EXPECT_EQ(second->GetPopulationValue(), 1);
  EXPECT_EQ(DataNames(events->GetChild(1)), (std::vector<std::string>{"Foot Off 1"}));
}

TEST_F(C3DTrialImportTest, SubjectsTakeTheirPrefixedLabelsAndAnalysisValues) {
  C3DTestWriter w = importtest::SmallTrial();
  w.AddGroup("SUBJECTS");
  w.AddGroup("ANALYSIS");
  w.AddStrings("SUBJECTS", "NAMES", {"Pat"});
  w.AddStrings("SUBJECTS", "LABEL_PREFIXES", {"Pat:"});
  w.AddInts("SUBJECTS", "USES_PREFIXES", {1});
  w.AddInts("SUBJECTS", "USED", {1});
  w.AddInts("ANALYSIS", "USED", {2});
  w.AddStrings("ANALYSIS", "NAMES", {"Cadence", ""});
  w.AddStrings("ANALYSIS", "CONTEXTS", {"Left", "Left"});
  w.AddStrings("ANALYSIS", "SUBJECTS", {"Pat", "Pat"});
  w.AddFloats("ANALYSIS", "VALUES", {2.0f, 1.0f});
  w.AddStrings("ANALYSIS", "UNITS", {"steps/s", "m/s"});
  VRef<VTreeNode> trial = ImportTrial(w);

  VTreeNode* subject = trial->FindNodeOfType(13);
  ASSERT_NE(subject, nullptr);
  EXPECT_EQ(subject->GetDisplayName(), "Pat");
  VTreeNode* analysis = subject->FindNodeOfType(5);
  ASSERT_NE(analysis, nullptr);
  EXPECT_EQ(DataNames(analysis), (std::vector<std::string>{"Left Cadence"}))
      << "an entry without a name is refused";
  EXPECT_EQ(analysis->GetData(0)->GetPopulationValue(), 1);
  // The file's labels carry no prefix, so they stay in the trial's own folders.
  EXPECT_EQ(DataNames(trial->FindNode("Trajectories", true)).size(), 2u);
  EXPECT_EQ(subject->FindNode("Trajectories", true), nullptr) << "its empty folders went";
}

TEST_F(C3DTrialImportTest, WithTwoSubjectsAndNoPrefixesLabelsLandInTheTrial) {
  C3DTestWriter w = importtest::SmallTrial();
  w.AddGroup("SUBJECTS");
  w.AddStrings("SUBJECTS", "NAMES", {"Pat", "Sam"});
  w.AddInts("SUBJECTS", "USES_PREFIXES", {0});
  w.AddInts("SUBJECTS", "USED", {2});
  VRef<VTreeNode> trial = ImportTrial(w);
  // No label reached the subjects, so their folders, left empty, are gone.
  EXPECT_EQ(trial->FindNodeOfType(13), nullptr);
  ASSERT_NE(trial->GetChildCount(), 0);
  EXPECT_EQ(trial->GetChild(0)->GetDisplayName(), "Trajectories");
  EXPECT_EQ(DataNames(trial->GetChild(0)).size(), 2u);
}

// A type-2 plate 400 mm square around the origin whose moment channel says "Nm" while its
// values are newton millimetres: the points of force application fall far outside the plate.
C3DTestWriter PlateTrial(const std::string& moment_unit, int16_t used = 1) {
  C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddGroup("FORCE_PLATFORM");
  w.AddInts("POINT", "USED", {0});
  w.AddFloats("POINT", "RATE", {100.0f});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("ANALOG", "USED", {6});
  w.AddFloats("ANALOG", "RATE", {100.0f});
  w.AddStrings("ANALOG", "LABELS", {"FX", "FY", "FZ", "MX", "MY", "MZ"});
  w.AddStrings("ANALOG", "UNITS", {"N", "N", "N", moment_unit, moment_unit, moment_unit});
  w.AddInts("FORCE_PLATFORM", "USED", {used});
  w.AddInts("FORCE_PLATFORM", "TYPE", {2});
  w.AddInts("FORCE_PLATFORM", "CHANNEL", {1, 2, 3, 4, 5, 6}, {6, 1});
  w.AddFloats("FORCE_PLATFORM", "CORNERS", {200, 200, 0, -200, 200, 0, -200, -200, 0, 200, -200, 0},
              {3, 4, 1});
  w.AddFloats("FORCE_PLATFORM", "ORIGIN", {0, 0, 0}, {3, 1});
  for (int f = 0; f < 4; ++f) w.AddFrame({}, {0, 0, 500, 5000, 5000, 0});
  return w;
}

TEST_F(C3DTrialImportTest, PlateMomentsDeclaredInNmButFarOffThePlateAreTakenAsNmm) {
  for (const std::string unit : {"Nm", "Nmm"}) {
    SCOPED_TRACE(unit);
    VRef<VTreeNode> trial = ImportTrial(PlateTrial(unit));
    VTreeNode* plates = Folder(*trial, "Force Plates");
    ASSERT_EQ(DataNames(plates), (std::vector<std::string>{"Forceplate1"}));
    auto* plate = dynamic_cast<VDataTimeForcePlate*>(plates->GetData(0));
    ASSERT_NE(plate, nullptr);
    EXPECT_NEAR(plate->GetCorner(0).GetVector().x, 0.2, 1e-9) << "corners in metres";
    const auto& sample = dynamic_cast<const VVectorTriple&>(plate->GetValueAt(2));
    // Either way the moments end up as 5 N m in base units, shown in "Nmm".
    EXPECT_NEAR(std::abs(sample.GetAt(1).GetVector().x), 5.0, 1e-6);
    EXPECT_EQ(sample.GetAt(1).GetUnit()->GetSymbol(), "Nmm");
  }
}

// An analogue channel's samples are numbered from the trial's start as its frames are timed:
// the sample shown at a time, the number it is labelled with (the sample the clock reaches) and
// the file's sample of that number are one, and none stands empty before the first.
TEST_F(C3DTrialImportTest, AnAnalogueSampleIsNumberedAsTheFileHoldsIt) {
  const std::string path = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  const c3dsample::C3DSampleFile file(path);
  ASSERT_EQ(file.FirstFrame(), 1u);
  const int channel = file.IndexOf("ANALOG:LABELS", "CH16");
  ASSERT_GE(channel, 0);
  const size_t per_frame = file.SamplesPerFrame();
  const double rate = file.PointRate() * static_cast<double>(per_frame);
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Eb015pi.c3d", 1);
  auto importer = std::make_unique<VInterfaceFileC3D>();
  importer->SetPath(path);
  VOperationDataLoad operation(trial.get(), std::move(importer));
  operation.Redo();
  auto* ch16 = dynamic_cast<VDataTimeDoubles*>(trial->FindData("CH16", false, true));
  ASSERT_NE(ch16, nullptr);
  ASSERT_EQ(static_cast<size_t>(ch16->GetValueCount()), file.Frames() * per_frame);
  for (const size_t j : {size_t{0}, size_t{1}, size_t{1232}, file.Frames() * per_frame - 1}) {
    SCOPED_TRACE(j);
    const double time = static_cast<double>(j) / rate;  // 6.16 s for sample 1232
    const double expected =
        file.Analogue(j / per_frame, j % per_frame, static_cast<size_t>(channel));
    EXPECT_EQ(ch16->GetTimeUnit()->FromBaseRounded(time), static_cast<double>(j));
    EXPECT_NEAR(ch16->GetValueAt(static_cast<int32_t>(j)).AsDouble(), expected, 1e-4);
    // The samples a frame holds after the last frame's first lie past the trial's end.
    if (j <= (file.Frames() - 1) * per_frame) {
      EXPECT_NEAR(ch16->ValueAtTime(time).AsDouble(), expected, 1e-4);
    }
  }
}

// A plate of four three-component sensors whose channels say "V" while they hold newtons: its
// forces are newtons and its moments newton millimetres (the points' unit), and the force at
// each frame is the sum of the sensors' channels read from the file.
TEST_F(C3DTrialImportTest, TypeThreePlatesGiveNewtonsWhateverTheirChannelsSay) {
  const std::string path = plat::testkit::test_data_path("c3d/Walking_Hybrid_1_1.c3d");
  const c3dsample::C3DSampleFile file(path);
  ASSERT_EQ(file.Text("ANALOG:UNITS", 0), "V");
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walking_Hybrid_1_1.c3d", 1);
  auto importer = std::make_unique<VInterfaceFileC3D>();
  importer->SetPath(path);
  VOperationDataLoad operation(trial.get(), std::move(importer));
  operation.Redo();
  ASSERT_EQ(operation.GetResult(), 1);
  VTreeNode* plates = Folder(*trial, "Force Plates");
  ASSERT_EQ(DataNames(plates), (std::vector<std::string>{"Forceplate1", "Forceplate2"}));

  for (size_t f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    auto* plate = dynamic_cast<VDataTimeForcePlate*>(plates->GetData(static_cast<int32_t>(f)));
    ASSERT_NE(plate, nullptr);
    size_t channel[8];
    for (size_t i = 0; i < 8; ++i)
      channel[i] = static_cast<size_t>(file.Number("FORCE_PLATFORM:CHANNEL", 8 * f + i) - 1);
    const auto force_at = [&](size_t k) {
      double a[8];
      for (size_t i = 0; i < 8; ++i) a[i] = file.Analogue(k, 0, channel[i]);
      return std::array<double, 3>{a[0] + a[1], a[2] + a[3], a[4] + a[5] + a[6] + a[7]};
    };
    // The plate's offset: its mean over the frames FORCE_PLATFORM:ZERO names, taken off.
    std::array<double, 3> zero{};
    const size_t zero_first = static_cast<size_t>(file.Number("FORCE_PLATFORM:ZERO", 0));
    const size_t zero_last = static_cast<size_t>(file.Number("FORCE_PLATFORM:ZERO", 1));
    ASSERT_LE(zero_first, zero_last);
    for (size_t k = zero_first - 1; k < zero_last; ++k) {
      for (size_t c = 0; c < 3; ++c)
        zero[c] += force_at(k)[c] / static_cast<double>(zero_last - zero_first + 1);
    }
    double peak = 0;
    size_t peak_frame = 0;
    for (size_t k = 0; k < file.Frames(); ++k) {
      const std::array<double, 3> f = force_at(k);
      const double fx = f[0] - zero[0], fy = f[1] - zero[1], fz = f[2] - zero[2];
      const double size = std::sqrt(fx * fx + fy * fy + fz * fz);
      if (size > peak) {
        peak = size;
        peak_frame = k;
      }
    }
    ASSERT_GT(peak, 100.0) << "the plate is stepped on";
    // One sample a frame; the first frame at its frame's time, (first frame - 1) / rate.
    const double time =
        (static_cast<double>(file.FirstFrame()) - 1.0 + static_cast<double>(peak_frame)) /
        file.PointRate();
    const auto* found = dynamic_cast<const VVectorTriple*>(&plate->ValueAtTime(time));
    ASSERT_NE(found, nullptr) << time;
    const VVectorTriple& sample = *found;
    EXPECT_EQ(sample.GetAt(0).GetUnit()->GetSymbol(), "N");
    EXPECT_EQ(sample.GetAt(1).GetUnit()->GetSymbol(), "Nmm");
    const C3Vector& force = sample.GetAt(0).GetVector();
    // Turned into the laboratory's axes, worked out from corners that are square to within a
    // millimetre: its size stays within a thousandth.
    EXPECT_NEAR(std::sqrt(force.x * force.x + force.y * force.y + force.z * force.z), peak,
                peak * 1e-3)
        << "frame " << file.FirstFrame() + peak_frame;
  }
}

// USED is a count only: the plates imported are those the file describes; the rest are refused
// with a warning, and the import goes on.
TEST_F(C3DTrialImportTest, PlatesPastThoseTheFileDescribesAreRefused) {
  for (const int16_t used : {int16_t{2}, int16_t{32767}}) {
    SCOPED_TRACE(used);
    prompts()
        .expect_message_box(resources::ids::kC3DPlatesNotDescribed)
        .with_text("names " + std::to_string(used) + " force plates but describes only 1");
    int32_t result = 0;
    VRef<VTreeNode> trial = ImportTrial(PlateTrial("Nm", used), &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(DataNames(Folder(*trial, "Force Plates")), (std::vector<std::string>{"Forceplate1"}));
    ASSERT_TRUE(prompts().verify());
  }
}

// An importer that runs out of memory while it reads the file.
class StarvedImporter : public VInterfaceFileC3D {
 public:
  std::unique_ptr<VInterface> Clone() const override { return std::make_unique<StarvedImporter>(); }
  int32_t OnForcePlate(int32_t, const std::array<double, 12>&, const std::array<double, 3>&,
                       const std::string&, const std::string&, const std::string&) override {
    throw std::bad_alloc();
  }
};

TEST_F(C3DTrialImportTest, RunningOutOfMemoryFailsTheImportWithItsMessage) {
  const std::string path = home().write_file("walk01.c3d", PlateTrial("Nm").Write());
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("walk01.c3d", 1);
  auto importer = std::make_unique<StarvedImporter>();
  importer->SetPath(path);
  VOperationDataLoad operation(trial.get(), std::move(importer));
  try {
    operation.Redo();
    ADD_FAILURE() << "the import went on";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetStringId(), resources::ids::kOutOfMemory);
    EXPECT_NE(error.GetText().find("Out of memory"), std::string::npos) << error.GetText();
  }
}

// Without POINT:RATE the frames go at the header's frame rate, so the trial has a duration.
TEST_F(C3DTrialImportTest, AFileWithoutAPointRateTakesTheHeadersFrameRate) {
  C3DTestWriter w;
  w.floatData = true;
  w.frameRate = 50.0f;
  w.AddGroup("POINT");
  w.AddInts("POINT", "USED", {1});
  w.AddStrings("POINT", "LABELS", {"LASI"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  for (int f = 0; f < 3; ++f) w.AddFrame({{1.0f, 2.0f, 3.0f, 0}});
  VRef<VTreeNode> trial = ImportTrial(w);
  VTreeNode* trajectories = Folder(*trial, "Trajectories");
  ASSERT_EQ(DataNames(trajectories), (std::vector<std::string>{"LASI"}));
  auto* lasi = dynamic_cast<VDataTimeVectors*>(trajectories->GetData(0));
  ASSERT_NE(lasi, nullptr);
  EXPECT_NEAR(lasi->GetRange().GetMinimum(), 0.0, 1e-9);
  EXPECT_NEAR(lasi->GetRange().GetMaximum(), 0.04, 1e-6) << "frames 1 to 3 at 50 Hz";
}

// A trial file that has changed into one whose parameter section is refused, or into one cut
// short after its first frame (a file still being written): the reload the person asked for says
// why it failed and keeps nothing of what it read; the trial stays as it was, with the folders
// and objects it had, and the report holding it still opens.
TEST_F(C3DTrialImportTest, AReloadOfATrialGoneUnreadableSaysWhyAndGoesOn) {
  C3DTestWriter refused = importtest::SmallTrial();
  refused.withoutDescription = "LABELS";
  refused.offsetChange = -1;
  C3DTestWriter whole = importtest::SmallTrial();
  const std::string bytes = whole.Write();
  const size_t frame_bytes = (2 * 4 + 2 * 1) * 4;  // two points and two analogue samples
  const struct {
    std::string file;
    std::string message;
  } changes[] = {
      {refused.Write(), "walk01.c3d cannot be read"},
      {bytes.substr(0, whole.DataStart() + frame_bytes + frame_bytes / 2),
       "walk01.c3d is cut short: it holds 1 whole frames of the 3 it names"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.message);
    VRef<VTreeNode> trial = ImportTrial(importtest::SmallTrial());
    auto* importer = dynamic_cast<VInterfaceFile*>(trial->GetFileInterface());
    ASSERT_NE(importer, nullptr);
    ASSERT_GT(trial->GetChildCount(), 0);
    std::vector<VTreeNode*> folders;
    for (int32_t i = 0; i < trial->GetChildCount(); ++i) folders.push_back(trial->GetChild(i));
    VTreeNode* trajectories = Folder(*trial, "Trajectories");
    ASSERT_NE(trajectories, nullptr);
    const std::vector<std::string> markers = DataNames(trajectories);
    home().write_file("walk01.c3d", change.file);
    importer->SetFileTime(0);
    prompts()
        .expect_message_box(resources::ids::kImportFileModified)
        .answer(plat::prompt::kAnswerYes);
    prompts().expect_message_box().with_text(change.message);
    EXPECT_NO_THROW(trial->CheckFileTimes());
    // The message says the trial keeps its data, which it does, not that it is not imported.
    const plat::prompt::MessageBoxRequest* said = prompts().transcript().back().message_box();
    ASSERT_NE(said, nullptr);
    EXPECT_NE(said->text.find("The trial keeps the data it had."), std::string::npos) << said->text;
    EXPECT_EQ(said->text.find("not imported"), std::string::npos) << said->text;
    ASSERT_EQ(trial->GetChildCount(), static_cast<int32_t>(folders.size()));
    for (size_t i = 0; i < folders.size(); ++i) {
      EXPECT_EQ(trial->GetChild(static_cast<int32_t>(i)), folders[i]);
      EXPECT_EQ(folders[i]->GetParent(), trial.get());
    }
    EXPECT_EQ(DataNames(trajectories), markers);
    for (int32_t i = 0; i < trajectories->GetDataCount(); ++i)
      EXPECT_EQ(trajectories->GetData(i)->GetOwner(0), trajectories);
  }
}

TEST_F(C3DTrialImportTest, TheBlockRoundTripsAndOlderLayoutsRead) {
  const std::string node_file = home().write_file("walk01.1.tnf", "x");
  VInterfaceFileC3D importer;
  importer.SetPath("/trials/walk01.c3d");
  importer.SetFileTime(0x123456789LL);
  importer.SetNodeFilePath(node_file);
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("walk01.c3d", 1);

  VInterfaceFileC3D read;
  const std::string block = importtest::RoundTripBlock(importer, read, *trial);
  EXPECT_EQ(read.GetPath(), "/trials/walk01.c3d");
  EXPECT_EQ(read.GetFileTime(), 0x123456789LL);
  EXPECT_EQ(read.GetNodeFilePath(), node_file);

  // Build 100: a version-1 block with a 32-bit time; build 54: no block at all.
  std::string old = block.substr(0, 6);
  old[0] = 100;
  old[1] = 0;
  old += std::string("\x01\x12\x00/trials/walk01.c3d\x10\x00\x00\x00", 1 + 2 + 18 + 4);
  old += "\xEE";
  {
    std::istringstream in(old);
    VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
    VInterfaceFileC3D read;
    read.ReadFrom(reader, *trial);
    EXPECT_EQ(read.GetFileTime(), 16);
    uint8_t next = 0;
    reader.ReadByte(next);
    EXPECT_EQ(next, 0xEE) << "a version-1 block ends after the time";
  }
  {
    std::string ancient = old;
    ancient[0] = 54;
    std::istringstream in(ancient);
    VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
    VInterfaceFileC3D read;
    read.ReadFrom(reader, *trial);
    EXPECT_EQ(read.GetPath(), "");
  }
  {
    std::string wrong = block;
    wrong[6] = 3;
    std::istringstream in(wrong);
    VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
    VInterfaceFileC3D read;
    EXPECT_THROW(read.ReadFrom(reader, *trial), VStreamError);
  }
}

TEST_F(C3DTrialImportTest, CanReadWantsAValidHeaderAndKeepsThePath) {
  VInterfaceFileC3D importer;
  importer.SetPath("/kept.c3d");
  EXPECT_TRUE(
      importer.CanRead(home().write_file("a.c3d", importtest::SmallTrial().Write()), false));
  EXPECT_FALSE(importer.CanRead(home().write_file("b.c3d", std::string(600, 'x')), false));
  EXPECT_FALSE(importer.CanRead(home().file("missing.c3d"), false));
  EXPECT_EQ(importer.GetPath(), "/kept.c3d");
  auto clone = importer.Clone();
  EXPECT_EQ(clone->GetPath(), "/kept.c3d");
}

// Files from other capture systems: labels padded with NULs, analogue rates that are missing or
// disagree with the samples the frames hold, POINT:USED above the points the frames hold, no
// POINT group at all, and a parameter record without its description-length byte. What the data
// bar shows of each (names, rates, counts) comes out as the frames say.

// The frames' own rate of a series (its time unit: frames per second).
double SeriesRate(const VData* data) {
  auto* series = dynamic_cast<const VDataTimeSeries*>(data);
  return series && series->GetOwnTimeUnit() ? series->GetOwnTimeUnit()->GetScale() : 0.0;
}

TEST_F(C3DTrialImportTest, LabelsPaddedWithNulsEndAtTheirFirstNul) {
  C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddInts("POINT", "USED", {3});
  w.AddFloats("POINT", "RATE", {50.0f});
  // "M1" then NULs, a label of NULs only, and an angle whose label and list entry both have them.
  w.AddChars("POINT", "LABELS",
             std::string("M1 \0\0\0\0\0"
                         "\0\0\0\0\0\0\0\0"
                         "LKnee\0\0\0",
                         24),
             {8, 3});
  w.AddChars("POINT", "ANGLES", std::string("LKnee\0\0\0", 8), {8, 1});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("ANALOG", "USED", {1});
  w.AddFloats("ANALOG", "RATE", {50.0f});
  w.AddChars("ANALOG", "LABELS", std::string("EMG1\0\0\0\0", 8), {8, 1});
  for (int f = 0; f < 3; ++f) w.AddFrame({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}, {0.5f});
  int32_t result = 0;
  VRef<VTreeNode> trial = ImportTrial(w, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(DataNames(Folder(*trial, "Trajectories")),
            (std::vector<std::string>{"M1", "< Unlabelled >"}));
  EXPECT_EQ(DataNames(Folder(*trial, "Angles")), (std::vector<std::string>{"LKnee"}))
      << "the ANGLES entry still names its point";
  EXPECT_EQ(DataNames(Folder(*trial, "Analogue Data")), (std::vector<std::string>{"EMG1"}));
}

TEST_F(C3DTrialImportTest, TheAnalogueRateIsTheSamplesTheFramesHold) {
  // 17 samples a frame at 60 Hz: 1,020 Hz, whatever ANALOG:RATE says.
  const struct {
    const char* what;
    float stated;  // 0: no ANALOG:RATE
    bool notice;
  } cases[] = {
      {"absent", 0.0f, false},
      {"inconsistent", 1000.0f, true},
      {"consistent", 1020.0f, false},
      {"consistent but for rounding", 1020.0004f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    C3DTestWriter w;
    w.floatData = true;
    w.frameRate = 60.0f;
    w.analogSamplesPerFrame = 17;
    w.AddGroup("POINT");
    w.AddGroup("ANALOG");
    w.AddInts("POINT", "USED", {1});
    w.AddFloats("POINT", "RATE", {60.0f});
    w.AddStrings("POINT", "LABELS", {"LASI"});
    w.AddInts("ANALOG", "USED", {1});
    if (c.stated > 0.0f) w.AddFloats("ANALOG", "RATE", {c.stated});
    w.AddStrings("ANALOG", "LABELS", {"FZ"});
    for (int f = 0; f < 3; ++f) w.AddFrame({{1, 2, 3, 0}}, std::vector<float>(17, 2.0f));
    if (c.notice) {
      prompts()
          .expect_message_box(resources::ids::kC3DReadWithCorrections)
          .with_text(
              "The trial walk01.c3d was read with these corrections:\nANALOG:RATE says "
              "1000 Hz, but the frames hold 17 analogue samples each at 60 Hz: the "
              "analogue rate of 1020 Hz was used.\n");
    }
    int32_t result = 0;
    VRef<VTreeNode> trial = ImportTrial(w, &result);
    EXPECT_EQ(result, 1);
    VTreeNode* analogue = Folder(*trial, "Analogue Data");
    ASSERT_EQ(DataNames(analogue), (std::vector<std::string>{"FZ"}));
    // A frame lasts 1 / rate in single precision.
    EXPECT_NEAR(SeriesRate(analogue->GetData(0)), 1020.0, 1e-3);
    EXPECT_NEAR(SeriesRate(Folder(*trial, "Trajectories")->GetData(0)), 60.0, 1e-4);
    // The three frames' samples, the first frame's first at the trial's start: 17 x 3.
    EXPECT_EQ(analogue->GetData(0)->GetValueCount(), 51);
    ASSERT_TRUE(prompts().verify());
  }
}

TEST_F(C3DTrialImportTest, PointsNamedBeyondThoseTheFramesHoldAreNotImported) {
  // The frames hold two points; POINT:USED says three.
  C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddInts("POINT", "USED", {3});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", {"LASI", "RASI"});
  for (int f = 0; f < 3; ++f) w.AddFrame({{1, 2, 3, 0}, {4, 5, 6, 0}});
  prompts()
      .expect_message_box(resources::ids::kC3DReadWithCorrections)
      .with_text("POINT:USED names 3 points, but the frames hold 2: 2 points were read.");
  int32_t result = 0;
  VRef<VTreeNode> trial = ImportTrial(w, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(DataNames(Folder(*trial, "Trajectories")), (std::vector<std::string>{"LASI", "RASI"}));
}

TEST_F(C3DTrialImportTest, WithoutAPointGroupTheHeadersPointsAreUnlabelledMarkers) {
  // An empty parameter section; the header says 3 points at 30 Hz and the frames hold them.
  C3DTestWriter w;
  w.floatData = true;
  w.frameRate = 30.0f;
  for (int f = 0; f < 4; ++f) {
    const float x = static_cast<float>(f);
    w.AddFrame({{x, 0, 0, 0}, {x, 1, 0, 0}, {x, 2, 0, 0}});
  }
  int32_t result = 0;
  VRef<VTreeNode> trial = ImportTrial(w, &result);
  EXPECT_EQ(result, 1);
  VTreeNode* trajectories = Folder(*trial, "Trajectories");
  ASSERT_EQ(DataNames(trajectories), std::vector<std::string>(3, "< Unlabelled >"));
  for (int32_t i = 0; i < 3; ++i) {
    const VData* marker = trajectories->GetData(i);
    EXPECT_NEAR(SeriesRate(marker), 30.0, 1e-4);
    EXPECT_EQ(marker->GetValueCount(), 5) << "frames 1 to 4";
    EXPECT_NEAR(dynamic_cast<const VVector&>(marker->GetValueAt(4)).GetVector().y,
                static_cast<double>(i), 1e-9);
  }
}

TEST_F(C3DTrialImportTest, AParameterWithoutItsDescriptionByteIsReadWhenItsOffsetSaysSo) {
  C3DTestWriter w = importtest::SmallTrial();
  w.withoutDescription = "LABELS";  // POINT:LABELS, in the middle of the section
  int32_t result = 0;
  VRef<VTreeNode> trial = ImportTrial(w, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(DataNames(Folder(*trial, "Trajectories")), (std::vector<std::string>{"LASI", "RASI"}));
  EXPECT_EQ(DataNames(Folder(*trial, "Analogue Data")), (std::vector<std::string>{"EMG1"}));

  // An offset that ends anywhere else still refuses the file, with the reader's reason.
  w.offsetChange = -1;
  const std::string path = home().write_file("walk01.c3d", w.Write());
  VRef<VTreeNode> refused = MakeRef<VTreeNode>("walk01.c3d", 1);
  auto importer = std::make_unique<VInterfaceFileC3D>();
  importer->SetPath(path);
  VOperationDataLoad operation(refused.get(), std::move(importer));
  try {
    operation.Redo();
    ADD_FAILURE() << "the file was imported";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetStringId(), resources::ids::kC3DParameterSectionRefused);
    EXPECT_EQ(error.GetText(),
              "The parameter section of the trial walk01.c3d cannot be read: a record is cut "
              "short or malformed.\nThe trial is not imported.");
  }
}

// The folder below `folder` (or itself) that holds data of the name, and that data as a series.
VTreeNode* FolderHolding(VTreeNode& folder, const std::string& name) {
  if (folder.FindData(name, false, true)) return &folder;
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    if (VTreeNode* found = FolderHolding(*folder.GetChild(i), name)) return found;
  }
  return nullptr;
}
template <typename Series>
Series* FindSeries(VTreeNode& trial, const std::string& name) {
  VTreeNode* folder = FolderHolding(trial, name);
  return folder ? dynamic_cast<Series*>(folder->FindData(name, false, true)) : nullptr;
}

// Every sample of `got` equals the one of `expected`, bit for bit, set or missing alike.
void ExpectSameVectors(const VDataTimeVectors& expected, const VDataTimeVectors& got,
                       const std::string& what) {
  ASSERT_EQ(got.GetValueCount(), expected.GetValueCount()) << what;
  for (int32_t f = 0; f < expected.GetValueCount(); ++f) {
    const VType& e = expected.GetValueAt(f);
    const VType& g = got.GetValueAt(f);
    ASSERT_EQ(g.IsSet(), e.IsSet()) << what << " frame " << f;
    if (!e.IsSet()) continue;
    ASSERT_EQ(g.AsVVector().GetVector(), e.AsVVector().GetVector()) << what << " frame " << f;
  }
  // Bit for bit: a series with no sample has bounds that are not numbers.
  const auto same_bits = [](const auto& a, const auto& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  const auto got_min = got.GetBounds().Minimum(), expected_min = expected.GetBounds().Minimum();
  const auto got_max = got.GetBounds().Maximum(), expected_max = expected.GetBounds().Maximum();
  EXPECT_TRUE(same_bits(got_min, expected_min)) << what;
  EXPECT_TRUE(same_bits(got_max, expected_max)) << what;
}

void ExpectSameDoubles(const VDataTimeDoubles& expected, const VDataTimeDoubles& got,
                       const std::string& what) {
  ASSERT_EQ(got.GetValueCount(), expected.GetValueCount()) << what;
  for (int32_t f = 0; f < expected.GetValueCount(); ++f) {
    const double e = expected.GetValueAt(f).AsDouble();
    const double g = got.GetValueAt(f).AsDouble();
    if (std::isnan(e)) {
      ASSERT_TRUE(std::isnan(g)) << what << " sample " << f;
      continue;
    }
    ASSERT_EQ(g, e) << what << " sample " << f;
  }
  EXPECT_EQ(got.GetValueRange().GetMinimum(), expected.GetValueRange().GetMinimum()) << what;
  EXPECT_EQ(got.GetValueRange().GetMaximum(), expected.GetValueRange().GetMaximum()) << what;
}

void ExpectSamePlates(const VDataTimeForcePlate& expected, const VDataTimeForcePlate& got,
                      const std::string& what) {
  ASSERT_EQ(got.GetValueCount(), expected.GetValueCount()) << what;
  ASSERT_GT(expected.GetValueCount(), 0) << what;
  for (int32_t f = 0; f < expected.GetValueCount(); ++f) {
    const VType& e = expected.GetValueAt(f);
    const VType& g = got.GetValueAt(f);
    ASSERT_EQ(g.IsSet(), e.IsSet()) << what << " frame " << f;
    if (!e.IsSet()) continue;
    const VVectorTriple et = e.AsVVectorTriple();
    const VVectorTriple gt = g.AsVVectorTriple();
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(gt.GetAt(k).GetVector(), et.GetAt(k).GetVector()) << what << " frame " << f;
      ASSERT_EQ(gt.GetAt(k).GetUnit(), et.GetAt(k).GetUnit()) << what << " frame " << f;
    }
    // The point is stored as floats.
    const C3Vector& p = et.GetAt(2).GetVector();
    ASSERT_EQ(gt.GetAt(2).GetVector(),
              C3Vector(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)))
        << what;
  }
  EXPECT_EQ(got.GetContacts().size(), expected.GetContacts().size()) << what;
}

// The samples an import stores, to the last bit: each marker and plain analogue channel holds
// exactly what a series given the reader's values one by one as values of their unit holds (the
// reader's numbers in base units, stored as floats), and a save and a read of the trial give them
// back unchanged.
TEST_F(C3DTrialImportTest, ImportedSamplesAreTheReadersValuesToTheLastBitAndSurviveASave) {
  // Intel integer and float, big-endian and DEC files with force plates, a gait trial whose
  // points are markers, angles, forces, moments and powers, and a small trial with analogue
  // channels and no plate.
  home().write_file("walk01.c3d", importtest::SmallTrial().Write());
  for (const std::string name : {"Eb015pi.c3d", "Eb015pr.c3d", "Eb015si.c3d", "TYPE-3.c3d",
                                 "CGM24_Walking01.c3d", "walk01.c3d"}) {
    SCOPED_TRACE(name);
    const std::string path = home().path() + "/" + name;
    if (name != "walk01.c3d")
      std::filesystem::copy_file(plat::testkit::test_data_path("c3d/" + name), path);
    VRef<VTreeNode> trial = MakeRef<VTreeNode>(name, 1);
    auto importer = std::make_unique<VInterfaceFileC3D>();
    importer->SetPath(path);
    // The gait trial names its subject's marker set, which is not beside it.
    if (name == "CGM24_Walking01.c3d")
      prompts().expect_message_box(resources::ids::kImportBesideTrialFailed).with_text(".mkr");
    VOperationDataLoad operation(trial.get(), std::move(importer));
    operation.Redo();
    ASSERT_EQ(operation.GetResult(), 1);

    C3DRecorder recorder;
    VC3DFileInput file(path);
    ASSERT_EQ(recorder.ReadAll(file), 0);

    // The series as values handed one by one would make them: markers, angles, forces, moments
    // and powers with components as vectors, scalars and power magnitudes as numbers.
    std::map<int32_t, VRef<VDataTimeVectors>> markers;
    std::map<int32_t, VRef<VDataTimeDoubles>> scalars;
    std::map<int32_t, std::string> names;
    // Points whose names are alike once their endings past the last '.' go (a segment's origin
    // and axes, "PELVIS_2.4O" and "PELVIS_2.4A") keep their labels' endings, so that each can
    // be found by its name; only points whose labels are alike whole are left out.
    std::map<std::string, int> cut_uses;
    for (const auto& point : recorder.GetPoints())
      ++cut_uses[VInterfaceFileC3D::MakeDataName(point.label)];
    std::map<std::string, int> uses;
    int kept_apart = 0;
    for (const auto& point : recorder.GetPoints()) {
      std::string name = VInterfaceFileC3D::MakeDataName(point.label);
      if (cut_uses[name] > 1 && VInterfaceFileC3D::UncutDataName(point.label) != name) {
        name = VInterfaceFileC3D::UncutDataName(point.label);
        ++kept_apart;
      }
      ++uses[names[point.id] = name];
    }
    const auto alike = [&](int32_t id) { return uses[names[id]] > 1; };
    if (name == "CGM24_Walking01.c3d") {
      EXPECT_GT(kept_apart, 0);
      for (const auto& [id, point_name] : names) EXPECT_FALSE(alike(id)) << point_name;
    }
    for (const char* kind :
         {"MarkerFrame", "AngleFrame", "ForceFrame", "MomentFrame", "PowerFrame"}) {
      for (const Call& call : recorder.Named(kind)) {
        const int32_t id = static_cast<int32_t>(call.numbers[0]);
        if (alike(id)) continue;
        auto* series = FindSeries<VDataTimeVectors>(*trial, names[id]);
        ASSERT_NE(series, nullptr) << names[id];
        VUnit* unit = series->GetBounds().GetUnit();
        if (!markers[id]) markers[id] = MakeRef<VDataTimeVectors>();
        markers[id]->SetValueAt(
            static_cast<int32_t>(call.numbers[1]),
            std::make_unique<VVector>(unit->ToBase(call.numbers[2]), unit->ToBase(call.numbers[3]),
                                      unit->ToBase(call.numbers[4]), unit),
            nullptr);
      }
    }
    ASSERT_FALSE(markers.empty());
    for (const char* kind : {"ScalarFrame", "PowerMagnitudeFrame"}) {
      for (const Call& call : recorder.Named(kind)) {
        const int32_t id = static_cast<int32_t>(call.numbers[0]);
        if (alike(id)) continue;
        auto* series = FindSeries<VDataTimeDoubles>(*trial, names[id]);
        ASSERT_NE(series, nullptr) << names[id];
        VUnit* unit = series->GetValueRange().GetUnit();
        if (!scalars[id]) scalars[id] = MakeRef<VDataTimeDoubles>();
        scalars[id]->SetValueAt(static_cast<int32_t>(call.numbers[1]),
                                std::make_unique<VDouble>(unit->ToBase(call.numbers[2]), unit),
                                nullptr);
      }
    }
    std::map<int32_t, VRef<VDataTimeDoubles>> channels;
    std::map<int32_t, std::string> channel_names;
    for (const auto& channel : recorder.GetAnalogChannels()) {
      channels[channel.id] = MakeRef<VDataTimeDoubles>();
      channel_names[channel.id] = VInterfaceFileC3D::MakeDataName(channel.label);
    }
    // Analogue samples are numbered from the trial's first frame: the samples of the frame
    // before it, which a file numbered from frame 1 counts too, are not stored.
    const uint64_t shift = recorder.GetFirstFrame() >= 1 ? recorder.GetAnalogSamplesPerFrame() : 0;
    for (const Call& call : recorder.Named("AnalogFrame")) {
      const int32_t id = static_cast<int32_t>(call.numbers[0]);
      const auto sample = static_cast<uint64_t>(call.numbers[1]);
      if (sample < shift) continue;
      auto* series = FindSeries<VDataTimeDoubles>(*trial, channel_names[id]);
      ASSERT_NE(series, nullptr) << channel_names[id];
      VUnit* unit = series->GetValueRange().GetUnit();
      channels[id]->SetValueAt(static_cast<int32_t>(sample - shift),
                               std::make_unique<VDouble>(unit->ToBase(call.numbers[2]), unit),
                               nullptr);
    }

    VRef<VTreeNode> reopened = importtest::SavedAndRead(*trial);
    for (VTreeNode* folder : {trial.get(), reopened.get()}) {
      for (const auto& [id, expected] : markers) {
        auto* got = FindSeries<VDataTimeVectors>(*folder, names[id]);
        ASSERT_NE(got, nullptr) << names[id];
        ExpectSameVectors(*expected, *got, names[id]);
      }
      for (const auto& [id, expected] : scalars) {
        auto* got = FindSeries<VDataTimeDoubles>(*folder, names[id]);
        ASSERT_NE(got, nullptr) << names[id];
        ExpectSameDoubles(*expected, *got, names[id]);
      }
      for (const auto& [id, expected] : channels) {
        if (expected->GetValueCount() == 0) continue;  // a force plate's channel
        auto* got = FindSeries<VDataTimeDoubles>(*folder, channel_names[id]);
        ASSERT_NE(got, nullptr) << channel_names[id];
        ExpectSameDoubles(*expected, *got, channel_names[id]);
      }
    }
    // The force plates come back from the save as they were imported, to the last bit.
    const VTreeNode* plates = Folder(*trial, "Force Plates");
    ASSERT_EQ(plates != nullptr, name != "walk01.c3d");
    for (int32_t i = 0; plates && i < plates->GetDataCount(); ++i) {
      const auto* plate = dynamic_cast<const VDataTimeForcePlate*>(plates->GetData(i));
      ASSERT_NE(plate, nullptr);
      auto* again = FindSeries<VDataTimeForcePlate>(*reopened, plate->GetDisplayName());
      ASSERT_NE(again, nullptr) << plate->GetDisplayName();
      ExpectSamePlates(*plate, *again, plate->GetDisplayName());
    }
  }
}

// An importer that takes every frame sample by sample, as a receiver that takes no whole frames
// is handed them.
class SampleBySampleImporter : public VInterfaceFileC3D {
 public:
  void OnPointsOfFrame(uint32_t frame, const float* points, size_t count) override {
    VFileC3D::OnPointsOfFrame(frame, points, count);
  }
  void OnAnalogOfFrame(uint64_t firstSample, const float* samples, size_t sampleCount,
                       size_t channelCount) override {
    VFileC3D::OnAnalogOfFrame(firstSample, samples, sampleCount, channelCount);
  }
};

// The bits of a vector's components, so that numbers that are no number compare too.
std::array<uint64_t, 3> Bits(const C3Vector& v) {
  std::array<uint64_t, 3> bits{};
  const double parts[3] = {v.x, v.y, v.z};
  std::memcpy(bits.data(), parts, sizeof(parts));
  return bits;
}
uint64_t Bits(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof(v));
  return bits;
}

// Every series of `got` holds what the same series of `expected` holds, bit for bit: samples,
// count, bounds and value range; the folders hold the same data in the same order.
void ExpectSameSeries(VTreeNode& expected, VTreeNode& got) {
  ASSERT_EQ(got.GetDataCount(), expected.GetDataCount()) << expected.GetDisplayName();
  for (int32_t i = 0; i < expected.GetDataCount(); ++i) {
    VData* e = expected.GetData(i);
    VData* g = got.GetData(i);
    const std::string what = e->GetDisplayName();
    ASSERT_EQ(g->GetDisplayName(), what);
    ASSERT_EQ(g->GetValueCount(), e->GetValueCount()) << what;
    for (int32_t f = 0; f < e->GetValueCount(); ++f) {
      const VType& ev = e->GetValueAt(f);
      const VType& gv = g->GetValueAt(f);
      ASSERT_EQ(gv.IsSet(), ev.IsSet()) << what << " frame " << f;
      if (!ev.IsSet()) continue;
      ASSERT_EQ(gv.GetUnit(), ev.GetUnit()) << what << " frame " << f;
      if (auto* triple = dynamic_cast<const VVectorTriple*>(&ev)) {
        for (int k = 0; k < 3; ++k) {
          ASSERT_EQ(Bits(gv.AsVVectorTriple().GetAt(k).GetVector()),
                    Bits(triple->GetAt(k).GetVector()))
              << what << " frame " << f;
        }
      } else if (dynamic_cast<const VVector*>(&ev)) {
        ASSERT_EQ(Bits(gv.AsVVector().GetVector()), Bits(ev.AsVVector().GetVector()))
            << what << " frame " << f;
      } else {
        ASSERT_EQ(Bits(gv.AsDouble()), Bits(ev.AsDouble())) << what << " frame " << f;
      }
    }
    if (auto* vectors = dynamic_cast<VDataTimeVectors*>(e)) {
      const VBoundingBox& bounds = dynamic_cast<VDataTimeVectors*>(g)->GetBounds();
      EXPECT_EQ(bounds.IsSet(), vectors->GetBounds().IsSet()) << what;
      EXPECT_EQ(Bits(bounds.Minimum()), Bits(vectors->GetBounds().Minimum())) << what;
      EXPECT_EQ(Bits(bounds.Maximum()), Bits(vectors->GetBounds().Maximum())) << what;
      EXPECT_EQ(bounds.GetUnit(), vectors->GetBounds().GetUnit()) << what;
    }
    if (auto* doubles = dynamic_cast<VDataTimeDoubles*>(e)) {
      const VRange& range = dynamic_cast<VDataTimeDoubles*>(g)->GetValueRange();
      EXPECT_EQ(range.IsSet(), doubles->GetValueRange().IsSet()) << what;
      EXPECT_EQ(Bits(range.GetMinimum()), Bits(doubles->GetValueRange().GetMinimum())) << what;
      EXPECT_EQ(Bits(range.GetMaximum()), Bits(doubles->GetValueRange().GetMaximum())) << what;
      EXPECT_EQ(range.GetUnit(), doubles->GetValueRange().GetUnit()) << what;
    }
    if (auto* plate = dynamic_cast<VDataTimeForcePlate*>(e)) {
      EXPECT_EQ(dynamic_cast<VDataTimeForcePlate*>(g)->GetContacts().size(),
                plate->GetContacts().size())
          << what;
    }
  }
  ASSERT_EQ(got.GetChildCount(), expected.GetChildCount()) << expected.GetDisplayName();
  for (int32_t i = 0; i < expected.GetChildCount(); ++i)
    ExpectSameSeries(*expected.GetChild(i), *got.GetChild(i));
}

// A float trial whose frames have gaps: invalid samples first, between and last; components that
// are no number or infinite in valid samples, the first of one marker among them; a marker never
// seen; a power (stored as its magnitude) with the same; analogue samples stored as 16-bit words,
// so that the frames hold more than the float layout would.
C3DTestWriter GapsTrial() {
  C3DTestWriter w;
  w.floatData = true;
  w.analogAsWords = true;
  w.firstFrame = 3;
  w.analogSamplesPerFrame = 2;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddInts("POINT", "USED", {4});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", {"LASI", "RASI", "LTOE", "LHipPower"});
  w.AddStrings("POINT", "POWERS", {"LHipPower"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddStrings("POINT", "POWER_UNITS", {"W"});
  w.AddInts("ANALOG", "USED", {1});
  w.AddFloats("ANALOG", "RATE", {100.0f});
  w.AddStrings("ANALOG", "LABELS", {"EMG1"});
  w.AddFloats("ANALOG", "SCALE", {0.5f});
  w.AddFloats("ANALOG", "GEN_SCALE", {1.0f});
  w.AddInts("ANALOG", "OFFSET", {3});
  w.AddStrings("ANALOG", "UNITS", {"mV"});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const c3dtest::PointSample invalid{0.0f, 0.0f, 0.0f, -1};
  for (int f = 0; f < 9; ++f) {
    const float v = 10.0f * static_cast<float>(f) - 35.0f;
    c3dtest::PointSample lasi{v, -v, 0.25f * v, 0};
    if (f == 3) lasi.x = nan;
    if (f == 5) lasi.z = -inf;
    c3dtest::PointSample rasi{v + 1.0f, 2.0f, -v, 0x0105};
    if (f == 1) rasi.y = nan;
    c3dtest::PointSample power{0.0f, 0.0f, v * 3.0f, 0};
    if (f == 2) power.z = inf;
    w.AddFrame({f == 0 || f >= 7 ? invalid : lasi, f == 0 || f == 4 ? invalid : rasi, invalid,
                f == 6 ? invalid : power},
               {static_cast<float>(f), -static_cast<float>(f)});
  }
  return w;
}

// Whole frames stored at once make every series as taking the samples one by one makes it, to the
// last bit, with gaps, numbers that are no number and force plates of each kind too.
TEST_F(C3DTrialImportTest, WholeFramesStoreWhatSamplesOneByOneStore) {
  home().write_file("gaps.c3d", GapsTrial().Write());
  for (const std::string name :
       {"gaps.c3d", "Eb015pi.c3d", "Eb015si.c3d", "TYPE-2a.c3d", "TYPE-3.c3d", "TYPE-4a.c3d",
        "Walking_Hybrid_1_1.c3d", "CGM24_Walking01.c3d"}) {
    SCOPED_TRACE(name);
    const std::string path = home().path() + "/" + name;
    if (name != "gaps.c3d")
      std::filesystem::copy_file(plat::testkit::test_data_path("c3d/" + name), path);
    std::vector<VRef<VTreeNode>> trials;
    for (int by_sample = 0; by_sample < 2; ++by_sample) {
      if (name == "CGM24_Walking01.c3d")
        prompts().expect_message_box(resources::ids::kImportBesideTrialFailed).with_text(".mkr");
      trials.push_back(MakeRef<VTreeNode>(name, 1));
      std::unique_ptr<VInterfaceFileC3D> importer = by_sample
                                                        ? std::make_unique<SampleBySampleImporter>()
                                                        : std::make_unique<VInterfaceFileC3D>();
      importer->SetPath(path);
      VOperationDataLoad operation(trials.back().get(), std::move(importer));
      operation.Redo();
      ASSERT_EQ(operation.GetResult(), 1);
    }
    ExpectSameSeries(*trials[1], *trials[0]);
  }
}

}  // namespace
