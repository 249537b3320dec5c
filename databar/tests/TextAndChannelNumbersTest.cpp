// Numbers the data bar gives for the sample walk, checked against the C3D file's own bytes: a
// marker's "Display as Text" writes one position for each frame the file holds the marker in, in
// millimetres and in frame order, and none for a frame the cameras lost it (a negative fourth
// word), to the thousandth it writes; an analogue channel's row reads, after its sample's number at
// the channel's rate, the file's value of that sample.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTreeNode.h"
#include "fileio/tests/C3DSampleFile.h"
#include "graphview/VViewGraph.h"
#include "platform/testkit/TestData.h"
#include "shell/VValdrinViewerDoc.h"
#include "units/VUnitManager.h"
#include "views/VHyperlinkRegister.h"
#include "views/VValdrinTimeManager.h"

namespace databar::test {
namespace {

// Components > All of a marker's row: its graph.
constexpr uint32_t kAllComponents = 32879;

class TextAndChannelNumbersTest : public DataBarFixture {
 protected:
  void SetUp() override {
    DataBarFixture::SetUp();
    StartAuthoring();
    ASSERT_NE(NewReport("Numbers"), nullptr);
    trial_ = ImportSample(kSample);
    ASSERT_NE(trial_, nullptr);
  }
  // The texts of the report's text fields.
  std::vector<std::string> FieldTexts() {
    std::map<uint32_t, std::string> texts;
    ActiveReport()->GetHyperlinkRegister()->CollectTextFieldTexts(texts, false);
    std::vector<std::string> in_order;
    for (const auto& [id, text] : texts) in_order.push_back(text);
    return in_order;
  }
  // The value box of the selected row at the time.
  std::string BoxAt(double seconds) {
    if (!ActiveReport()->GetTimeManager()->SetTime(
            VDouble(seconds, VUnitManager::Instance().FindUnit("s"))))
      return "time not set";
    Bar()->ShowSelectionValues();
    return Bar()->GetValueBoxText();
  }

  static constexpr const char* kSample = "c3d/Eb015pi.c3d";
  VTreeNode* trial_ = nullptr;
};

TEST_F(TextAndChannelNumbersTest, DisplayAsTextWritesTheFramesTheFileHoldsAndNoneOfTheLostOnes) {
  const c3dsample::C3DSampleFile file(plat::testkit::test_data_path(kSample));
  // PV2 is lost in the middle of the walk and towards its end, LFT1 at its start.
  for (const char* name : {"PV2", "LFT1"}) {
    SCOPED_TRACE(name);
    const auto point = static_cast<size_t>(file.IndexOf("POINT:LABELS", name));
    std::vector<std::vector<double>> held;
    for (size_t k = 0; k < file.Frames(); ++k) {
      if (file.Point(k, point, 3) < 0) continue;
      held.push_back({file.Point(k, point, 0), file.Point(k, point, 1), file.Point(k, point, 2)});
    }
    ASSERT_LT(held.size(), file.Frames()) << "the file holds every frame";
    VDataTimeSeries* marker = FindSeries(trial_, name);
    ASSERT_NE(marker, nullptr);
    const size_t fields = FieldTexts().size();
    SelectRows({marker});
    BarCommand(VData::kCommandDisplayText);
    const std::vector<std::string> texts = FieldTexts();
    ASSERT_EQ(texts.size(), fields + 1);
    // "[x,y,z]" for each frame shown.
    std::vector<std::vector<double>> shown;
    const std::string& text = texts.back();
    for (size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
      std::vector<double> position;
      const char* at = text.c_str() + open + 1;
      for (int c = 0; c < 3; ++c) {
        char* end = nullptr;
        position.push_back(std::strtod(at, &end));
        at = end + 1;
      }
      shown.push_back(position);
    }
    ASSERT_EQ(shown.size(), held.size());
    for (size_t i = 0; i < held.size(); ++i) {
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(shown[i][c], held[i][c], 0.001) << "frame shown " << i << " component " << c;
    }
  }
}

TEST_F(TextAndChannelNumbersTest, AChannelsRowReadsTheFilesSampleAtTheChannelsRate) {
  const c3dsample::C3DSampleFile file(plat::testkit::test_data_path(kSample));
  const size_t samples = file.SamplesPerFrame();
  ASSERT_GT(samples, 1u);
  // A marker's graph gives the report's clock the trial's range.
  VDataTimeSeries* marker = FindSeries(trial_, "RFT1");
  ASSERT_NE(marker, nullptr);
  SelectRows({marker});
  BarCommand(kAllComponents);
  ASSERT_NE(GraphOf(*ActiveReport()), nullptr);
  for (const char* name : {"CH7", "CH15"}) {
    const auto channel = static_cast<size_t>(file.IndexOf("ANALOG:LABELS", name));
    VDataTimeSeries* series = FindSeries(trial_, name);
    ASSERT_NE(series, nullptr) << name;
    SelectRows({series});
    for (size_t k : {size_t{10}, size_t{100}}) {
      for (size_t s : {size_t{0}, size_t{1}, samples - 1}) {
        SCOPED_TRACE(std::string(name) + " frame " + std::to_string(k) + " sample " +
                     std::to_string(s));
        const double seconds = static_cast<double>(k) / file.PointRate() +
                               static_cast<double>(s) / file.Number("ANALOG:RATE");
        const std::string box = BoxAt(seconds);
        // Counted from 1 at the file's first frame, as the markers count their frames.
        const std::string number = std::to_string(k * samples + s + 1) + ": ";
        ASSERT_EQ(box.rfind(number, 0), 0u) << box;
        EXPECT_NEAR(std::stod(box.substr(number.size())), file.Analogue(k, s, channel), 0.0051)
            << box;
      }
    }
  }
}

}  // namespace
}  // namespace databar::test
