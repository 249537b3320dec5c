// Presentation mode belongs to the report that has it: a graph made in that report takes the
// presentation colours, a graph made in another report beside it, or after it closed, takes the
// plain ones.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphTrace.h"
#include "graphview/VViewGraph.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/TextViewResources.h"
#include "resources/ViewDialogs.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/tests/BothProgramsFixture.h"

namespace {

using shell::testing::AllVisuals;

// What a graph took from the preferences: the background of its pane (made with the report's
// first graph) and the width of its newest trace.
struct Look {
  uint32_t background = 0;
  int32_t width = 0;
  bool operator==(const Look&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Look& look) {
  return out << "background " << std::hex << look.background << std::dec << ", width "
             << look.width;
}

class PresentationColoursTest : public shell::test::BothProgramsFixture {
 protected:
  // File > New of a report of the name with the sample walk imported.
  VValdrinViewerDoc* NewReportWithWalk(const std::string& name) {
    shell::testing::AnswerNewReport(prompts(), name);
    if (!Command(plat::fw::cmd::kFileNew)) return nullptr;
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr) return nullptr;
    ShowUpwards(report->GetFrame()->handle());
    if (ImportTrialAt() == nullptr) return nullptr;
    Pump();
    return report;
  }
  // Components > All of a marker of the report's trial: how the new graph looks.
  Look NewGraph(VValdrinViewerDoc* report, const char* marker) {
    VTreeNode* trial = report->GetRoot()->FindNode("Eb015pi.c3d", true);
    if (trial == nullptr) return {};
    SelectRow(FindSeries(trial, marker));
    BarCommand(kAllComponents);
    for (plat::fw::View* view : report->views()) {
      auto* pane = dynamic_cast<VViewGraph*>(view);
      if (pane == nullptr) continue;
      const auto traces = AllVisuals<VVisualGraphTrace>(pane->GetRootVisual());
      return {pane->GetBackgroundColour(), traces.empty() ? 0 : traces.back()->GetWidth()};
    }
    return {};
  }
  static Look Plain() {
    const VPreferences& prefs = VPreferences::Instance();
    return {prefs.graph_background_colour, prefs.trace_thickness};
  }
  static Look Presenting() {
    const VPreferences& prefs = VPreferences::Instance();
    return {prefs.graph_background_colour_presentation, prefs.trace_thickness_presentation};
  }
};

TEST_F(PresentationColoursTest, AGraphTakesThePresentationColoursOfItsOwnReport) {
  StartAuthoring();
  VPreferences::Instance().report_root_directory = home().path() + "/reports";
  ASSERT_NE(Plain(), Presenting());
  VValdrinViewerDoc* talk = NewReportWithWalk("Talk");
  ASSERT_NE(talk, nullptr);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandPresentationMode));
  ASSERT_TRUE(talk->IsPresentationMode());
  EXPECT_EQ(NewGraph(talk, "RSK3"), Presenting());

  VValdrinViewerDoc* notes = NewReportWithWalk("Notes");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(NewGraph(notes, "RSK3"), Plain()) << "beside the presenting report";
  BringToFront(*talk);
  EXPECT_EQ(NewGraph(talk, "RFT1"), Presenting()) << "the presenting report in front again";

  prompts().expect_message_box(plat::fw::kIdAskToSave).answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileClose));
  ASSERT_EQ(ActiveReport(), notes);
  EXPECT_EQ(NewGraph(notes, "RFT1"), Plain()) << "after the presenting report closed";

  // A slide of the other report, made in presentation mode and started from Presentation...:
  // the report presents again, and so do its new graphs (in the pane the slide shows, which keeps
  // its own background).
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandPresentationMode));
  prompts()
      .expect_dialog(resources::ids::kDialogNewHyperlink)
      .set_field(std::to_string(resources::ids::kNewHyperlinkTextControl), "Walk")
      .answer(plat::prompt::kDialogOk);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandGlobalHyperlink));
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandPresentationMode));
  ASSERT_FALSE(notes->IsPresentationMode());
  EXPECT_EQ(NewGraph(notes, "LFT1"), Plain());
  prompts()
      .expect_dialog(resources::ids::kDialogPresentation)
      .drive([](plat::dlg::DialogDriver& dialog) {
        dialog.click(resources::ids::kPresentationStart);
      });
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandPresentation));
  ASSERT_TRUE(notes->IsPresentationMode());
  EXPECT_EQ(NewGraph(notes, "RSK1").width, Presenting().width) << "the presentation started";
}

}  // namespace
