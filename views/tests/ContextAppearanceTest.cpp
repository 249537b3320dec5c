// An event context's appearance through the "Trace Appearance" dialog with the normalisation
// schemes offered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/IContextAppearanceEditor.h"
#include "datamodel/tests/EventContextSupport.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "resources/ProgramResources.h"
#include "views/VDlgPropertyTrace.h"

namespace {

using eventtest::FC;
using D = VDlgPropertyTrace;

// Runs EditSettings() against the real dialog. The editor is installed through a static call and
// would outlast the test, so TearDown() takes it out before the base fixture is torn down.
class ContextAppearanceTest : public eventtest::EventContextTest {
 protected:
  void SetUp() override {
    EventContextTest::SetUp();
    resources::install_program_resources();
    InstallGraphDialogs();
  }
  void TearDown() override {
    IContextAppearanceEditor::Install(nullptr);
    EventContextTest::TearDown();
  }
};

TEST_F(ContextAppearanceTest, AppliesColourAndStyleOrTheScheme) {
  AddScheme("Stride", 1, 1, "Stride");
  // The two FC events bound one cycle, the index 0 used in the checks below.
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.0}});
  std::vector<std::string> schemes;
  int colour_enabled = -1;
  prompts()
      .expect_dialog(D::kTemplateId)
      .with_caption("Walk 1 (Left) Context Appearance")
      .drive([&](plat::dlg::DialogDriver& d) {
        for (int32_t i = 0; i < d.item_count(D::kSchemeList); ++i) {
          EXPECT_TRUE(d.select(D::kSchemeList, i));
          schemes.push_back(d.text(D::kSchemeList));
        }
        // The loop ends on the last scheme, which would grey the colour and override it, so
        // "<NONE>" is chosen again before the colour is set.
        EXPECT_TRUE(d.select(D::kSchemeList, 0));
        colour_enabled = d.is_enabled(D::kColourList) ? 1 : 0;
      })
      .set_field("1024", "dark blue")
      .set_field("1025", "Dash - dot")
      .answer(plat::dlg::kIdOk);
  left->EditSettings();
  // Stops the test here if the list is short, since front() and back() need a vector that is not
  // empty.
  ASSERT_GE(schemes.size(), 2u);
  EXPECT_EQ(schemes.front(), "<NONE>");
  EXPECT_EQ(schemes.back(), "Stride");
  EXPECT_EQ(colour_enabled, 1) << "with no scheme the colour is chosen by hand";
  // Dark blue has 0x80 in the high byte, where blue is kept. The cycle follows the context's
  // colour.
  EXPECT_EQ(left->GetColour(), 0x800000u);
  EXPECT_EQ(left->GetCycleColour(0), 0x800000u);
  EXPECT_EQ(left->GetDisplayMode(), 3u);

  prompts().expect_dialog(D::kTemplateId).set_field("1024", "red").cancel();
  left->EditSettings();
  EXPECT_EQ(left->GetColour(), 0x800000u);

  // A scheme chosen greys the colour; the scheme's side colour wins.
  int colour_greyed = -1;
  // The scheme is set ahead of the drive step, so the callback sees the colour list as the choice
  // left it.
  prompts()
      .expect_dialog(D::kTemplateId)
      .set_field("1375", "Stride")
      .drive(
          [&](plat::dlg::DialogDriver& d) { colour_greyed = d.is_enabled(D::kColourList) ? 0 : 1; })
      .answer(plat::dlg::kIdOk);
  left->EditSettings();
  EXPECT_EQ(colour_greyed, 1);
  EXPECT_EQ(left->GetSchemeName(), "Stride");
  // The scheme's 0x11 replaces the 0x800000 chosen by hand earlier.
  EXPECT_EQ(left->GetColour(), 0x11u);
  // Cycle names count from 1, so index 0 is "Stride 1".
  EXPECT_EQ(left->GetCycleName(0), "Stride 1");

  // Opened again, the dialog shows the context's scheme.
  std::string shown;
  prompts()
      .expect_dialog(D::kTemplateId)
      .drive([&](plat::dlg::DialogDriver& d) { shown = d.text(D::kSchemeList); })
      .cancel();
  left->EditSettings();
  EXPECT_EQ(shown, "Stride");
}

}  // namespace
