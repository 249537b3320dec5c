#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/RuntimeClass.h"
#include "platform/fw/View.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/Fixture.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperlinkCreate.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VHyperlinkSource.h"
#include "views/VViewText.h"

namespace {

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

TEST_F(HyperlinkSourceTest, OnlyALinkTheRegisterTookOutlivesItsCommand) {
  auto report = std::make_unique<VValdrinViewerDoc>();
  NamingSource source(report.get());
  EXPECT_FALSE(source.OnHyperlinkCommand(57634));

  prompts().expect_dialog(159).cancel();
  EXPECT_TRUE(source.OnHyperlinkCommand(VHyperlinkSource::kCommandCreateHyperlink));
  EXPECT_TRUE(source.gone) << "a cancelled link leaves nothing behind";

  source.gone = false;
  prompts().expect_dialog(159).set_field("1033", "Knee angles").answer(plat::prompt::kDialogOk);
  EXPECT_TRUE(source.OnHyperlinkCommand(VHyperlinkSource::kCommandCreateHyperlink));
  EXPECT_FALSE(source.gone);
  ASSERT_NE(source.last, nullptr);
  EXPECT_EQ(report->GetHyperlinkRegister()->FindById(source.last->GetId()), source.last);
  EXPECT_EQ(source.last->GetAnchorText(), "Knee angles");

  // An empty text counts as cancelled.
  source.gone = false;
  prompts().expect_dialog(159).answer(plat::prompt::kDialogOk);
  EXPECT_TRUE(source.OnHyperlinkCommand(VHyperlinkSource::kCommandCreateHyperlink));
  EXPECT_TRUE(source.gone);

  // A valid link that no register took is nobody's: it goes too, instead of being lost.
  source.gone = false;
  source.register_named = false;
  prompts().expect_dialog(159).set_field("1033", "Hip").answer(plat::prompt::kDialogOk);
  EXPECT_TRUE(source.OnHyperlinkCommand(VHyperlinkSource::kCommandCreateHyperlink));
  EXPECT_TRUE(source.gone);
  // The report's register lets its link go before the source does.
  report.reset();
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
