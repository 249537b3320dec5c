#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/fw/Application.h"
#include "platform/fw/RuntimeClass.h"
#include "platform/fw/View.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/ViewDialogs.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/ReportAppFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkCreate.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VHyperlinkSource.h"
#include "views/VRichEditView.h"
#include "views/VViewText.h"

namespace {

namespace ids = resources::ids;
using HyperlinkSourceTest = plat::testkit::Fixture;

// A link that says when it goes.
class TracedLink : public VHyperlinkSinglePane {
 public:
  explicit TracedLink(bool* gone) : gone_(gone) {}
  ~TracedLink() override { *gone_ = true; }

 private:
  bool* gone_;
};

// A source whose link creation asks for the link's name, as the views do; a named link joins
// the report's register unless the source is told to keep it out.
class NamingSource : public VHyperlinkSource {
 public:
  explicit NamingSource(VValdrinViewerDoc* report) : VHyperlinkSource(52016), report_(report) {}
  TracedLink* last = nullptr;
  bool gone = false;
  bool register_named = true;

  VHyperlink* CreateHyperlink() override {
    auto made = std::make_unique<TracedLink>(&gone);
    made->SetDocument(report_);
    VHyperlinkCreate dialog;
    if (dialog.DoModal() != 1 || dialog.m_text.empty()) made->SetValid(false);
    made->SetAnchorText(dialog.m_text);
    last = made.get();
    if (made->IsValid() && register_named) {
      report_->GetHyperlinkRegister()->AddToText(std::unique_ptr<VHyperBase>(made.get()), true);
    }
    return made.release();
  }

 private:
  VValdrinViewerDoc* report_;
};

class DerivedTextView : public VViewText {
  FW_DECLARE_CLASS()
};
FW_DEFINE_CLASS(DerivedTextView, VViewText);

class PlainView : public plat::fw::View {
  FW_DECLARE_CLASS()
};
FW_DEFINE_CLASS(PlainView, plat::fw::View);

// A view of a class registered as the timebar's, which is no hyperlink source.
const plat::fw::RuntimeClass kTimebarStandIn{"VViewTimebar", &plat::fw::View::kClass, nullptr};
class TimebarLikeView : public plat::fw::View {
 public:
  const plat::fw::RuntimeClass& runtime_class() const override { return kTimebarStandIn; }
};

TEST(HyperlinkSourceClasses, StoredNamesFindTheSourceViewClasses) {
  EXPECT_EQ(VHyperlinkSource::GetViewClassByName("VViewText"), &VViewText::kClass);
  EXPECT_EQ(VHyperlinkSource::GetViewClassByName("VViewTextAuthor"), &VViewText::kClass);
  for (const char* other :
       {"VViewTimebar", "", "vviewtext", "VViewText ", "PlainView", "DerivedTextView", "CObject"}) {
    EXPECT_EQ(VHyperlinkSource::GetViewClassByName(other), nullptr) << other;
  }
  // The other source views are found when the program has them.
  for (const char* name :
       {"VViewWorkspace", "VViewVideo", "VViewGraph", "VHtmlView", "VRichEditView"}) {
    EXPECT_EQ(VHyperlinkSource::GetViewClassByName(name), plat::fw::RuntimeClass::find(name))
        << name;
  }
}

TEST(HyperlinkSourceClasses, OnlyWindowsOfSourceClassesAreSources) {
  VViewText text;
  DerivedTextView derived;
  PlainView plain;
  TimebarLikeView timebar;
  EXPECT_EQ(VHyperlinkSource::IsHyperlinkSource(&text), static_cast<VHyperlinkSource*>(&text));
  EXPECT_EQ(VHyperlinkSource::IsHyperlinkSource(&derived),
            static_cast<VHyperlinkSource*>(&derived));
  EXPECT_EQ(VHyperlinkSource::IsHyperlinkSource(&plain), nullptr);
  EXPECT_EQ(VHyperlinkSource::IsHyperlinkSource(&timebar), nullptr);
  EXPECT_EQ(VHyperlinkSource::IsHyperlinkSource(nullptr), nullptr);
}

TEST(HyperlinkSourceClasses, DisplayNamesComeFromTheStringTable) {
  EXPECT_EQ(VViewText().GetDisplayName(), "Text Editor");
  EXPECT_EQ(VViewText(52016).GetDisplayName(), "Graph View");
  VViewText text;
  EXPECT_FALSE(text.IsInitialised());
  text.SetInitialised(true);
  EXPECT_TRUE(text.IsInitialised());
}

TEST(HyperlinkSourceMenu, ItemsGoAboveWhatTheMenuHeld) {
  for (bool with_copy : {true, false}) {
    plat::menu::Menu menu;
    menu.append(plat::menu::kString, 40001, "Existing");
    VHyperlinkSource::AddHyperlinkMenuItems(menu, with_copy);
    std::vector<uint32_t> ids;
    for (int i = 0; i < menu.count(); ++i) {
      ids.push_back(menu.item_at(i)->is_separator() ? 0 : menu.item_at(i)->id);
    }
    const std::vector<uint32_t> expected = with_copy ? std::vector<uint32_t>{32817, 57634, 0, 40001}
                                                     : std::vector<uint32_t>{32817, 0, 40001};
    EXPECT_EQ(ids, expected) << with_copy;
    EXPECT_EQ(menu.item_at(0)->text, "Create Hyperlink");
    if (with_copy) {
      EXPECT_EQ(menu.item_at(1)->text, "Copy to Clipboard");
    }
  }
}

// "Create Local Link..." on a read-only text pane of the running program, chosen from the menu bar
// while the pane has the keyboard: the link's name is asked for; a named link joins the report's
// register and its name shows in the report's text, a cancelled or unnamed one leaves neither.
// (Left behind, a link the register does not hold would be reported by the leak checker.)
class HyperlinkSourcePaneTest : public ReportAppFixture {
 protected:
  // File > New: a report with its text pane.
  VValdrinViewerDoc* NewTextReport(const std::string& name) {
    VPreferences::Instance().report_root_directory = ReportsFolder();
    shell::testing::AnswerNewReport(prompts(), name);
    if (!Choose(plat::fw::cmd::kFileNew)) return nullptr;
    VValdrinViewerDoc* report = ActiveReport();
    if (report != nullptr && report->GetFrame() != nullptr)
      ShowUpwards(report->GetFrame()->handle());
    return report;
  }

  template <class View>
  static View* Pane(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* pane = dynamic_cast<View*>(view)) return pane;
    }
    return nullptr;
  }

  static std::string Shown(VViewText& text) {
    return plat::ui::window_text(text.GetRichEditCtrl2()->handle());
  }
};

TEST_F(HyperlinkSourcePaneTest, OnlyANamedLinkJoinsTheRegisterAndTheText) {
  VValdrinViewerDoc* report = NewTextReport("Walk");
  ASSERT_NE(report, nullptr);
  VViewText* text = Pane<VViewText>(*report);
  ASSERT_NE(text, nullptr);

  // Notes imported with Data > Import File, shown in a read-only text pane by "Insert Rich Edit
  // View" on their row in the data bar.
  const std::string notes = home().write_file("trials/Notes.rtf", "{\\rtf1\\ansi Knee notes}");
  prompts().expect_file_open().pick_files({notes});
  ASSERT_TRUE(Choose(VFileManager::kCommandImportFile));
  VDataRTF* rtf = nullptr;
  std::function<void(VTreeNode*)> find = [&](VTreeNode* folder) {
    for (int32_t i = 0; i < folder->GetDataCount() && !rtf; ++i) {
      auto* data = dynamic_cast<VDataRTF*>(folder->GetData(i));
      if (data != nullptr && data->GetDisplayName().find("Notes") != std::string::npos) rtf = data;
    }
    for (int32_t i = 0; i < folder->GetChildCount() && !rtf; ++i) find(folder->GetChild(i));
  };
  find(report->GetRoot());
  ASSERT_NE(rtf, nullptr);
  VTreeDialogbar& bar = *app_->GetMainFrame()->GetTreeDialogbar();
  ASSERT_TRUE(shell::testing::SelectBarRows(Input(), bar, {rtf}));
  shell::testing::ChooseOnBarSelection(Input(), prompts(), bar, VData::kCommandInsertReadOnly);
  VRichEditView* pane = Pane<VRichEditView>(*report);
  ASSERT_NE(pane, nullptr);
  ShowUpwards(pane->handle());

  VHyperlinkRegister& hyperlinks = *report->GetHyperlinkRegister();
  const auto create_link = [&] {
    // The pane given the keyboard by a click, then the command from the menu bar.
    Input().click(pane->GetRichEditCtrl2()->handle(), {4, 4});
    plat::ui::pump_pending();
    ASSERT_TRUE(Choose(VHyperlinkSource::kCommandCreateHyperlink));
  };
  const std::string before = Shown(*text);
  const size_t links = hyperlinks.GetTextList().size();

  prompts().expect_dialog(ids::kDialogNewHyperlink).cancel();
  create_link();
  EXPECT_EQ(hyperlinks.GetTextList().size(), links) << "a cancelled link leaves nothing behind";
  EXPECT_EQ(Shown(*text), before);

  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "Knee angles")
      .answer(plat::prompt::kDialogOk);
  create_link();
  ASSERT_EQ(hyperlinks.GetTextList().size(), links + 1);
  auto* named = dynamic_cast<VHyperlinkSinglePane*>(hyperlinks.GetTextList().back().get());
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(hyperlinks.FindById(named->GetId()), named);
  EXPECT_EQ(named->GetAnchorText(), "Knee angles");
  EXPECT_NE(Shown(*text).find("Knee angles"), std::string::npos) << Shown(*text);

  // An empty name counts as cancelled.
  const std::string with_link = Shown(*text);
  prompts().expect_dialog(ids::kDialogNewHyperlink).answer(plat::prompt::kDialogOk);
  create_link();
  EXPECT_EQ(hyperlinks.GetTextList().size(), links + 1);
  EXPECT_EQ(Shown(*text), with_link);
  ASSERT_TRUE(prompts().verify());
}

// A source whose link is valid but that no register took (no pane of the program makes one: a
// named link always joins the register): the command lets it go instead of losing it.
TEST_F(HyperlinkSourceTest, AValidLinkNoRegisterTookGoesWithItsCommand) {
  auto report = std::make_unique<VValdrinViewerDoc>();
  NamingSource source(report.get());
  EXPECT_FALSE(source.OnHyperlinkCommand(57634));
  source.register_named = false;
  prompts().expect_dialog(159).set_field("1033", "Hip").answer(plat::prompt::kDialogOk);
  EXPECT_TRUE(source.OnHyperlinkCommand(VHyperlinkSource::kCommandCreateHyperlink));
  EXPECT_TRUE(source.gone);
}

TEST_F(HyperlinkSourceTest, NewHyperlinkDialogStartsEmptyAndGivesBackTheText) {
  VHyperlinkCreate dialog;
  prompts().expect_dialog(159).set_field("1033", "Gait cycle").answer(plat::prompt::kDialogOk);
  EXPECT_EQ(dialog.DoModal(), plat::prompt::kDialogOk);
  EXPECT_EQ(dialog.m_text, "Gait cycle");
  const std::vector<std::pair<std::string, std::string>> opened = {{"1033", ""}};
  EXPECT_EQ(prompts().transcript().back().dialog_fields, opened);

  prompts().expect_dialog(159).set_field("1033", "ignored").cancel();
  EXPECT_EQ(dialog.DoModal(), plat::prompt::kDialogCancel);
  EXPECT_EQ(dialog.m_text, "Gait cycle");
}

}  // namespace
