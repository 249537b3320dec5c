// The control's dialogs as a person sees them: every dialog its code runs has a template in the
// control's resources with each control the code fills or reads, the About dialog shows its
// texts, and the shortcut menu offers the imports and exports its commands answer.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dlg/DialogDriver.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Input.h"
#include "resources/control/ControlDialogs.h"
#include "resources/control/ControlResources.h"
#include "tessark/VControlDialog.h"
#include "tessark/VDlgArchive.h"
#include "tessark/VDlgBrowseDB.h"
#include "tessark/VDlgProtocol.h"
#include "tessark/VStepPage.h"
#include "tessark/VTessarkProtocol.h"
#include "tessark/VTessarkSearch.h"
#include "tessark/tests/ControlFixture.h"

namespace {

// One row of the template table: a dialog's resource id and the ids of controls its template must
// hold. The match runs one way, so a control that is in the template but not listed here goes
// unnoticed.
struct DialogControls {
  uint32_t id;
  std::vector<int32_t> controls;
};

// Reads only the resource module and runs no dialog, so it needs neither the fixture nor a control
// window.
TEST(ControlDialogTemplates, EveryDialogTheCodeRunsHasItsTemplateWithTheControlsItReads) {
  const DialogControls kTable[] = {
      {VTessarkCtrl::kDialogAbout, {584, 585, 586, 1}},
      {VDlgBrowseDB::kDialogId, {509, 1, 508, 3, 510, 2}},
      {VDlgNewDB::kDialogId, {511, 508, 515, 516, 514, 1, 2}},
      {VDlgArchive::kDialogId, {528, 526, 508, 529, 530, 1, 2}},
      {CSaveArchiveDlg::kTemplateId, {583, 582, 1, 2}},
      {VTessarkSearch::kSearchPage,
       {515, 531, 555, 536, 537, 542, 547, 538, 539, 533, 534, 535, 532, 1, 556}},
      {VTessarkSearch::kResultsPage, {541, 1, 2}},
      {tessark::VProgress::kDialogId, {524, 2}},
      {VDlgSelectProtocol::kDialogId, {561, 1, 2}},
      {VDlgProtocolSelection::kDialogId, {569, 571, 572, 567, 581}},
      {VDlgProceedProtocol::kDialogId, {573, 516, 575, 576, 1, 2}},
      {resources::control_ids::kDialogEnterText, {1026, 1, 2}},
  };
  const plat::res::ResourceModule& module = resources::control_module();
  for (const DialogControls& dialog : kTable) {
    // Puts the dialog's id into each failure message of this pass, since the checks below don't
    // name the dialog.
    SCOPED_TRACE(dialog.id);
    const plat::res::DialogTemplate* t = module.find_dialog(dialog.id);
    // The template is dereferenced next, so a missing one ends the whole test and the rows after
    // it go unchecked. A missing control is only an EXPECT failure, so one run lists all that a
    // template lacks.
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->caption.empty());
    for (int32_t control : dialog.controls) {
      bool found = false;
      for (const plat::res::DialogControl& c : t->controls) found = found || c.id == control;
      EXPECT_TRUE(found) << "control " << control;
    }
  }
}

class ControlDialogs : public ControlFixture {};

// The expected dialog and its answer are set up before the invoke, because the dialog opens and is
// answered within that call.
TEST_F(ControlDialogs, AboutShowsTheVersionTheBuildAndTheMakersNotice) {
  WriteHierarchy();
  Open();
  prompts()
      .expect_dialog(VTessarkCtrl::kDialogAbout)
      .with_caption("About Tessark Control")
      .drive([](plat::dlg::DialogDriver& about) {
        // The version and build are compared as exact texts and must change here with the
        // control's own. The notice in 586 only has to be non-empty.
        EXPECT_EQ(about.text(584), "2.1.1 Release");
        EXPECT_EQ(about.text(585), "55515h");
        EXPECT_FALSE(about.text(586).empty());
      })
      .answer(plat::prompt::kDialogOk);
  std::vector<plat::com::Variant> none;
  EXPECT_EQ(
      ctrl().invoke(VTessarkCtrl::kDispAboutBox, plat::com::dispatch_flags::kMethod, none, nullptr),
      plat::kOk);
}

TEST_F(ControlDialogs, TheShortcutMenuOffersAutoImportAndExportToExcel) {
  WriteHierarchy();
  Open();
  // Expands Ann to reach Gait1 but leaves Gait1 itself unexpanded. A text that isn't found gives
  // 0, which must not reach the menu calls below.
  const Item gait1 = Open({"Ann", "Gait1"});
  ASSERT_NE(gait1, 0u);
  const plat::menu::MenuSnapshot menu = MenuOn(gait1);
  EXPECT_TRUE(menu.can_choose(VTessarkCtrl::kCmdAutoImport));
  EXPECT_TRUE(menu.can_choose(VTessarkCtrl::kCmdExportExcel));
  // A loose trial file in the session: Auto Import makes its node.
  Write("db/Ann/Gait1/Walk3.c3d", "c3d");
  // The file was written after the control loaded its database, so the node has to come from this
  // command. The c3d type belongs to FILE 1, which the fixture's Trial definition lists, and the
  // node's text is the file name without its extension.
  Choose(gait1, VTessarkCtrl::kCmdAutoImport);
  EXPECT_NE(Child(gait1, "Walk3"), 0u);
}

// Runs the dialog by itself with no parent window; the fixture serves only for its files and
// prompts, and no control is opened.
TEST_F(ControlDialogs, ProtocolSelectionShowsTheChosenStepsPageLaidOut) {
  const std::string walk_page =
      Write("protocol/walk.html",
            "<html><head><title>Walk barefoot</title></head>"
            "<body><h1>Walk</h1><p>Ten metres, barefoot.</p></body></html>");
  const std::string run_page =
      Write("protocol/run.html", "<html><head><title>Run</title></head><body>Run.</body></html>");
  std::vector<STessarkProtocolEntry> steps(2);
  steps[0].name = "Walk";
  steps[0].repetitions = 2;
  steps[0].webLink = walk_page;
  steps[1].name = "Run";
  steps[1].repetitions = 1;
  steps[1].webLink = "file://" + run_page;
  VDlgProtocolSelection selection(steps, 0, plat::kNullHandle);
  prompts()
      .expect_dialog(VDlgProtocolSelection::kDialogId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(tessark::StepPageTitle(dialog.control(581)), "Walk barefoot");
        // The total is the step's repetitions: 2 for Walk here, 1 for Run below.
        EXPECT_EQ(dialog.text(572), "Walk (1 of 2)");
        // Choosing the next row shows its step and its page.
        EXPECT_TRUE(dialog.select(569, 1));
        EXPECT_EQ(dialog.text(572), "Run (1 of 1)");
        EXPECT_EQ(tessark::StepPageTitle(dialog.control(581)), "Run");
      })
      .answer(VDlgProtocolSelection::kChooseStep);
  // The dialog is answered with kChooseStep, yet DoModal reports kDialogOk. The choice itself is
  // in chosen, the zero-based row: it began at 0 and selecting Run made it 1.
  EXPECT_EQ(selection.DoModal(), plat::prompt::kDialogOk);
  EXPECT_EQ(selection.chosen, 1);
}

}  // namespace
