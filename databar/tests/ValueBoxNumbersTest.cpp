// The numbers the data bar's value box shows for an imported C3D trial, checked against the
// file itself: a marker's position at a known frame, its frame number, and its unit, for a trial
// numbered from frame 1 and for the same trial numbered from a later frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/testkit/TestData.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"

namespace databar::test {
namespace {

// The sample's header: the first and last frame numbers are 16-bit words 4 and 5.
constexpr size_t kFirstFrameByte = 6;
constexpr size_t kLastFrameByte = 8;

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint16_t Word(const std::vector<char>& bytes, size_t at) {
  uint16_t word = 0;
  std::memcpy(&word, bytes.data() + at, sizeof(word));
  return word;
}

void SetWord(std::vector<char>& bytes, size_t at, uint16_t word) {
  std::memcpy(bytes.data() + at, &word, sizeof(word));
}

// The X coordinate of the sample's first point (RFT1) in the ninth stored frame, read from the
// file: 16-bit integers times POINT:SCALE (header word 7), four words a point, the data section
// at the block named in header word 9.
double NinthFrameX(const std::vector<char>& bytes) {
  float scale = 0;
  std::memcpy(&scale, bytes.data() + 12, sizeof(scale));
  const size_t data_start = (Word(bytes, 16) - 1u) * 512u;
  const size_t points = Word(bytes, 2);
  const size_t analogue_values = Word(bytes, 4);
  const size_t frame_bytes = points * 8 + analogue_values * 2;
  int16_t x = 0;
  std::memcpy(&x, bytes.data() + data_start + 8 * frame_bytes, sizeof(x));
  return x * scale;
}

class ValueBoxNumbersTest : public DataBarFixture {
 protected:
  // The sample recorded from frame 101: its ninth frame is frame 109, at 2.16 s.
  std::string SampleFromFrame101() {
    std::vector<char> bytes = ReadFile(plat::testkit::test_data_path("c3d/Eb015pi.c3d"));
    SetWord(bytes, kFirstFrameByte, 101);
    SetWord(bytes, kLastFrameByte, static_cast<uint16_t>(Word(bytes, kLastFrameByte) + 100));
    const std::string path = home().path() + "/Eb015pi_from101.c3d";
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Selects RFT1's row in the data bar of the running program and sets the report's clock; the
  // value box's text.
  std::string ShownAt(VTreeNode* trial, double time) {
    VDataTimeSeries* marker = FindSeries(trial, "RFT1");
    if (marker == nullptr) return "no RFT1";
    VTreeDialogbar* bar = Bar();
    SelectRows({marker});
    if (HasFatalFailure()) return "row not selected";
    if (!ActiveReport()->GetTimeManager()->SetTime(
            VDouble(time, VUnitManager::Instance().FindUnit("s"))))
      return "time not set";
    bar->ShowSelectionValues();
    return bar->GetValueBoxText();
  }

  // Imports the trial, shows RFT1 in the graph and selects its row; the value box's text at the
  // time.
  std::string ValueBoxAt(const std::string& path, double time) {
    auto* author = dynamic_cast<VValdrinAuthorApp*>(app_.get());
    if (author == nullptr) return "no authoring program";
    VTreeNode* trial = author->GetFileManager()->ImportFile(path, {}, false);
    if (trial == nullptr) return "not imported";
    VDataTimeSeries* marker = FindSeries(trial, "RFT1");
    if (marker == nullptr) return "no RFT1";
    VViewGraph* graph = GraphOf(*ActiveReport());
    graph->DropData(marker);
    VTreeDialogbar* bar = Bar();
    SelectRows({marker});
    if (HasFatalFailure()) return "row not selected";
    if (!ActiveReport()->GetTimeManager()->SetTime(
            VDouble(time, VUnitManager::Instance().FindUnit("s"))))
      return "time not set";
    bar->ShowSelectionValues();
    return bar->GetValueBoxText();
  }
};

TEST_F(ValueBoxNumbersTest, AMarkersPositionAtAKnownFrameIsTheFilesNumberInMillimetres) {
  const std::string sample = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  std::vector<char> bytes = ReadFile(sample);
  ASSERT_GT(bytes.size(), 512u);
  ASSERT_EQ(Word(bytes, kFirstFrameByte), 1);
  const double x = NinthFrameX(bytes);
  ASSERT_NEAR(x, 250.4166, 1e-3);

  // The same trial recorded from frame 101: its ninth frame is frame 109.
  std::vector<char> later = bytes;
  SetWord(later, kFirstFrameByte, 101);
  SetWord(later, kLastFrameByte, static_cast<uint16_t>(Word(bytes, kLastFrameByte) + 100));
  const std::string shifted = home().path() + "/Eb015pi_from101.c3d";
  std::ofstream(shifted, std::ios::binary)
      .write(later.data(), static_cast<std::streamsize>(later.size()));

  struct Case {
    std::string path;
    double time;  // the ninth frame's time at 50 frames a second, frame 1 at 0 s
    std::string frame;
  };
  const Case cases[] = {
      {sample, 8 / 50.0, "9: "},
      {shifted, 108 / 50.0, "109: "},
  };
  for (const Case& c : cases) {
    StartAuthoring();
    ASSERT_NE(OpenReportWithGraph(home().path() + "/reports/Numbers"), nullptr);
    const std::string text = ValueBoxAt(c.path, c.time);
    EXPECT_EQ(text.rfind(c.frame, 0), 0u) << text;
    const size_t open = text.find('[');
    ASSERT_NE(open, std::string::npos) << text;
    EXPECT_NEAR(std::stod(text.substr(open + 1)), x, 0.01) << text;
    EXPECT_NE(text.find("mm"), std::string::npos) << text;
    StopProgram();
  }
}

TEST_F(ValueBoxNumbersTest, TheViewerShowsTheSavedTrialsNumbersAtTheSameFrames) {
  const std::string folder = home().path() + "/reports/Numbers";
  StartAuthoring();
  ASSERT_NE(OpenReportWithGraph(folder), nullptr);
  const double times[] = {108 / 50.0, 300 / 50.0 + 0.013};
  std::vector<std::string> authored{ValueBoxAt(SampleFromFrame101(), times[0])};
  authored.push_back(ShownAt(ActiveReport()->GetRoot()->GetChild(0), times[1]));
  EXPECT_EQ(authored[0].rfind("109: ", 0), 0u) << authored[0];
  // 6.013 s lies between frames 301 (6.00 s) and 302 (6.02 s): the box shows the frame reached.
  EXPECT_EQ(authored[1].rfind("301: ", 0), 0u) << authored[1];
  ASSERT_TRUE(ActiveReport()->do_file_save());
  StopProgram();

  StartViewer(folder);
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  // The viewer's data bar starts hidden; View > Data Bar shows it.
  ASSERT_TRUE(Choose(VMainFrame::kCmdToggleDataBar));
  ASSERT_GT(report->GetRoot()->GetChildCount(), 0);
  for (size_t i = 0; i < std::size(times); ++i) {
    EXPECT_EQ(ShownAt(report->GetRoot()->GetChild(0), times[i]), authored[i]) << times[i];
  }
  StopProgram();
}

// Every row of a trial counts its samples as the markers count the file's frames, from 1 at the
// file's first frame: a trial whose plates run at its point rate, recorded from frame 290 (at the
// clock of frame 479 the marker and the plate rows both say "479"), and one recorded from frame 63
// with ten analogue samples a frame (at frame 100 the channel and the plate, at the channels'
// rate, say 991, their first sample there).
TEST_F(ValueBoxNumbersTest, EveryRowOfATrialCountsTheFilesFrames) {
  struct Case {
    const char* trial;
    uint16_t first;      // the file's first frame (header word 4)
    uint16_t per_frame;  // analogue samples a frame (header word 10)
    uint16_t frame;      // the frame shown
  };
  const Case cases[] = {{"c3d/Walking_Hybrid_1_1.c3d", 290, 1, 479},
                        {"c3d/CGM24_Walking01.c3d", 63, 10, 100}};
  // The analogue rows' number at the frame's clock: their first sample in it.
  const auto analogue_number = [](const Case& c) { return (c.frame - 1) * c.per_frame + 1; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trial);
    // The trial with the marker set it names beside it.
    const std::string path =
        home().path() + "/" + std::filesystem::path(c.trial).filename().string();
    std::filesystem::copy_file(plat::testkit::test_data_path(c.trial), path,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(
        plat::testkit::test_data_path("model/cgm24/pyCGM2-LowerLimb_CGM24.mkr"),
        home().path() + "/pyCGM2-LowerLimb_CGM24.mkr",
        std::filesystem::copy_options::overwrite_existing);
    const std::vector<char> bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 512u);
    ASSERT_EQ(Word(bytes, kFirstFrameByte), c.first);
    ASSERT_EQ(Word(bytes, 18), c.per_frame);
    float rate = 0;
    std::memcpy(&rate, bytes.data() + 20, sizeof(rate));
    ASSERT_GT(rate, 0.0f);

    StartAuthoring();
    ASSERT_NE(OpenReportWithGraph(home().path() + "/reports/Rows"), nullptr);
    auto* author = dynamic_cast<VValdrinAuthorApp*>(app_.get());
    ASSERT_NE(author, nullptr);
    VTreeNode* trial = author->GetFileManager()->ImportFile(path, {}, false);
    ASSERT_NE(trial, nullptr);
    // The first series in the folder of the type, or in a folder below it.
    const auto first_series_in = [trial](uint32_t type) -> VDataTimeSeries* {
      VTreeNode* top = trial->FindNodeOfType(type);
      std::vector<VTreeNode*> folders{top};
      for (size_t at = 0; top != nullptr && at < folders.size(); ++at) {
        VTreeNode* folder = folders[at];
        for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
          if (auto* series = dynamic_cast<VDataTimeSeries*>(folder->GetData(i))) return series;
        }
        for (int32_t i = 0; i < folder->GetChildCount(); ++i)
          folders.push_back(folder->GetChild(i));
      }
      return nullptr;
    };
    VDataTimeSeries* marker = first_series_in(element_type::kTrajectories);
    ASSERT_NE(marker, nullptr);
    std::vector<std::pair<VDataTimeSeries*, int32_t>> rows{{marker, c.frame}};
    for (uint32_t type : {element_type::kForcePlates, element_type::kAnalogueData}) {
      if (VDataTimeSeries* series = first_series_in(type))
        rows.emplace_back(series, analogue_number(c));
    }
    ASSERT_GE(rows.size(), 2u) << "a plate or analogue row besides the marker";
    GraphOf(*ActiveReport())->DropData(marker);
    // Frame 1 is at 0 s.
    ASSERT_TRUE(ActiveReport()->GetTimeManager()->SetTime(VDouble(
        (c.frame - 1) / static_cast<double>(rate), VUnitManager::Instance().FindUnit("s"))));
    for (const auto& [row, number] : rows) {
      const std::string label = std::to_string(number) + ": ";
      SelectRows({row});
      ASSERT_FALSE(HasFatalFailure());
      Bar()->ShowSelectionValues();
      const std::string text = Bar()->GetValueBoxText();
      EXPECT_EQ(text.rfind(label, 0), 0u) << row->GetDisplayName() << ": " << text;
    }
    StopProgram();
  }
}

}  // namespace
}  // namespace databar::test
