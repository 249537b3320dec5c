// The program's rich-edit control: links found from the character formats alone, marked,
// collected, deleted, clicked, typed into and pasted, with the redraw lock around each.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/richtext/RichFormats.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "views/CRichEditCtrl2.h"

namespace {

using plat::richtext::CharFormat2;
using plat::richtext::CharRange;
namespace cfm = plat::richtext::cfm;
namespace cfe = plat::richtext::cfe;
namespace em = plat::richtext::em;
namespace ui = plat::ui;

class RichEditCtrlTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    CRichEditCtrl2::services() = {};
    ui::WindowSpec parent_spec;
    parent_spec.style = ui::ws::kPopup | ui::ws::kVisible;
    parent_spec.rect = {0, 0, 400, 300};
    // A plain top-level window of the framework's class holds the control.
    parent.create_window(std::move(parent_spec));
    ASSERT_TRUE(parent.has_window());
    ASSERT_TRUE(ctrl.Create(CRichEditCtrl2::kViewStyle, {0, 0, 380, 280}, parent.handle(),
                            CRichEditCtrl2::kControlId));
  }
  void TearDown() override {
    ctrl.destroy();
    parent.destroy();
    ui::pump_pending();
    Fixture::TearDown();
  }

  void SetText(const char* text) {
    ctrl.send(ui::msg::kSetText, 0, reinterpret_cast<ui::LParam>(text));
  }
  std::string Text() { return ui::window_text(ctrl.handle()); }
  uint32_t IdAt(int32_t pos) {
    CharRange saved = ctrl.GetSel();
    ctrl.SetSel(pos, pos + 1);
    uint32_t id = ctrl.GetSelectionCharFormat().lcid;
    ctrl.SetSel(saved.min, saved.max);
    return id;
  }
  CharFormat2 FormatAt(int32_t pos) {
    ctrl.SetSel(pos, pos + 1);
    return ctrl.GetSelectionCharFormat();
  }

  plat::fw::Wnd parent;
  CRichEditCtrl2 ctrl;
};

TEST_F(RichEditCtrlTest, CreateRaisesTheTextLimit) {
  std::string big(40000, 'x');
  ctrl.send(em::kReplaceSel, 0, reinterpret_cast<ui::LParam>(big.c_str()));
  EXPECT_EQ(ctrl.GetTextLength(), 40000);  // past the default limit of 32767
}

TEST_F(RichEditCtrlTest, NestedRedrawLocksGiveRedrawingBack) {
  ctrl.LockRedraw();
  ctrl.LockRedraw();
  EXPECT_EQ(ui::redraw_lock_count(ctrl.handle()), 1);
  ctrl.UnlockRedraw();
  EXPECT_EQ(ui::redraw_lock_count(ctrl.handle()), 1);
  ctrl.UnlockRedraw();
  EXPECT_EQ(ui::redraw_lock_count(ctrl.handle()), 0);
  ctrl.UnlockRedraw();  // one too many does nothing
  EXPECT_EQ(ctrl.redraw_lock(), 0);
}

TEST_F(RichEditCtrlTest, MarkedLinkIsFoundAndSelected) {
  SetText("Look at the gait cycle here.");
  ctrl.SetSel(3, 3);
  ctrl.MarkHyperlink(12, 22, 41, CRichEditCtrl2::kKindHyperlink);
  EXPECT_EQ(ctrl.GetSel().min, 3);  // the selection came back
  CharFormat2 f = FormatAt(15);
  EXPECT_EQ(f.lcid, 41u);
  EXPECT_TRUE(f.effects & cfe::kLink);
  EXPECT_TRUE(f.effects & cfe::kUnderline);
  EXPECT_EQ(f.text_color, ctrl.link_color);

  ctrl.SetSel(14, 14);
  EXPECT_EQ(ctrl.GetHyperlinkIdAtSelection(), 41u);
  EXPECT_EQ(ctrl.GetSel().min, 12);
  EXPECT_EQ(ctrl.GetSel().max, 22);

  // A stale range still finds the link when some character nearby carries the id.
  CharRange r = ctrl.GetHyperlinkRange(41, 2, 4, false);
  EXPECT_EQ(r.min, 12);
  EXPECT_EQ(r.max, 22);
  EXPECT_EQ(ctrl.GetHyperlinkRange(99, 2, 4, false).max, 0);
  EXPECT_EQ(ctrl.GetHyperlinkIdAt({12, 22}), 41u);
  EXPECT_EQ(ctrl.redraw_lock(), 0);
}

TEST_F(RichEditCtrlTest, CanInsertOnlyOutsideLinks) {
  SetText("plain link plain");
  ctrl.MarkHyperlink(6, 10, 7, CRichEditCtrl2::kKindHyperlink);
  ctrl.SetSel(2, 2);
  EXPECT_TRUE(ctrl.CanInsertHyperlink());
  ctrl.SetSel(7, 7);
  EXPECT_FALSE(ctrl.CanInsertHyperlink());
  ctrl.SetSel(7, 7);
  EXPECT_TRUE(ctrl.SelectionSplitsHyperlink());
  ctrl.SetSel(16, 16);
  EXPECT_TRUE(ctrl.CanInsertHyperlink());  // the end of the text
  EXPECT_EQ(ctrl.GetSel().min, 16);
}

TEST_F(RichEditCtrlTest, CollectFindsEveryLinkAndRepairsBadRuns) {
  SetText("Start text one two   three\rfour");
  ctrl.MarkHyperlink(0, 5, 1, CRichEditCtrl2::kKindHyperlink);    // at the very start
  ctrl.MarkHyperlink(11, 14, 2, CRichEditCtrl2::kKindHyperlink);  // "one"
  ctrl.MarkHyperlink(18, 21, 3, CRichEditCtrl2::kKindHyperlink);  // only spaces
  ctrl.MarkHyperlink(26, 31, 4, CRichEditCtrl2::kKindTextField);  // "\rfour"
  ctrl.SetSel(8, 8);
  HyperlinkRangeMap links;
  EXPECT_EQ(ctrl.CollectHyperlinkRanges(links, 0, -1, false), 31);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[1].start, 1);  // its first character lost the mark
  EXPECT_EQ(links[1].text, "tart");
  EXPECT_EQ(IdAt(0), 0u);
  EXPECT_EQ(links[2].start, 11);
  EXPECT_EQ(links[2].end, 14);
  EXPECT_EQ(links[2].text, "one");
  EXPECT_EQ(links[4].start, 27);
  EXPECT_EQ(links[4].text, "four");
  EXPECT_EQ(links.count(3), 0u);
  EXPECT_EQ(IdAt(19), 0u);  // the white-space run is no link any more
  EXPECT_EQ(ctrl.GetSel().min, 8);
}

TEST_F(RichEditCtrlTest, DeletingTheLastCharacterOfALinkDeletesIt) {
  SetText("a b cde f");
  ctrl.MarkHyperlink(2, 3, 5, CRichEditCtrl2::kKindHyperlink);  // "b"
  ctrl.MarkHyperlink(4, 7, 6, CRichEditCtrl2::kKindHyperlink);  // "cde"
  std::set<uint32_t> ids;
  ctrl.SetSel(3, 3);
  EXPECT_TRUE(ctrl.CollectDeletedHyperlinks(ids, false, true));
  EXPECT_EQ(ids, std::set<uint32_t>{5});
  ids.clear();
  ctrl.SetSel(6, 6);
  EXPECT_FALSE(ctrl.CollectDeletedHyperlinks(ids, false, true));  // inside "cde"
  ctrl.SetSel(3, 8);                                              // covers "cde" whole
  EXPECT_TRUE(ctrl.CollectDeletedHyperlinks(ids, false, false));
  EXPECT_EQ(ids, std::set<uint32_t>{6});
  EXPECT_EQ(ctrl.GetSel().min, 3);
  EXPECT_EQ(ctrl.GetSel().max, 8);
}

TEST_F(RichEditCtrlTest, ClickMarksVisitedAndKeepsTheModifiedFlag) {
  SetText("go there now");
  ctrl.MarkHyperlink(3, 8, 9, CRichEditCtrl2::kKindHyperlink);
  ctrl.SetModify(false);
  ctrl.SetSel(5, 5);
  CharFormat2 before = ctrl.GetSelectionCharFormat();
  EXPECT_EQ(ctrl.GetClickedHyperlink(), 9u);
  EXPECT_FALSE(ctrl.GetModify());
  CharFormat2 after = ctrl.GetSelectionCharFormat();
  EXPECT_EQ(after.text_color, before.text_color);
  EXPECT_EQ(after.lcid, before.lcid);
  EXPECT_EQ(FormatAt(4).text_color, ctrl.visited_link_color);
  ctrl.SetSel(1, 1);
  EXPECT_EQ(ctrl.GetClickedHyperlink(), 0u);
}

TEST_F(RichEditCtrlTest, TypingInsideALinkExtendsItButAFullStopDoesNot) {
  SetText("x link y");
  ctrl.MarkHyperlink(2, 6, 3, CRichEditCtrl2::kKindHyperlink);
  ctrl.SetSel(4, 4);
  ctrl.send(ui::msg::kChar, 'Z', 0);
  EXPECT_EQ(Text(), "x liZnk y");
  EXPECT_EQ(IdAt(4), 3u);
  EXPECT_TRUE(FormatAt(4).effects & cfe::kLink);
  ctrl.SetSel(1, 1);
  ctrl.send(ui::msg::kChar, 'Q', 0);
  EXPECT_EQ(IdAt(1), 0u);
}

TEST_F(RichEditCtrlTest, ApplyDropsUnknownLinksAndReplacesTexts) {
  SetText("a old b keep c gone d");
  ctrl.MarkHyperlink(2, 5, 1, CRichEditCtrl2::kKindHyperlink);    // "old"
  ctrl.MarkHyperlink(8, 12, 2, CRichEditCtrl2::kKindHyperlink);   // "keep"
  ctrl.MarkHyperlink(15, 19, 3, CRichEditCtrl2::kKindHyperlink);  // "gone"
  HyperlinkRangeMap registered;
  std::vector<uint32_t> progress;
  CRichEditCtrl2::services().update_register = [&](const HyperlinkRangeMap& m) { registered = m; };
  CRichEditCtrl2::services().progress_begin = [&](uint32_t id) { progress.push_back(id); };
  std::set<uint32_t> keep{1, 2};
  std::map<uint32_t, std::string> texts{{1, "brand new"}};
  ctrl.ApplyHyperlinkFormats(&keep, 0, -1, &texts);
  EXPECT_EQ(Text(), "a brand new b keep c gone d");
  EXPECT_EQ(registered.size(), 3u);
  EXPECT_EQ(progress, std::vector<uint32_t>{CRichEditCtrl2::kUpdatingHyperlinksId});
  EXPECT_EQ(IdAt(3), 1u);
  EXPECT_EQ(IdAt(10), 1u);
  EXPECT_EQ(IdAt(15), 2u);  // moved by the longer text, still marked
  EXPECT_EQ(IdAt(22), 0u);  // dropped
  EXPECT_FALSE(FormatAt(22).effects & cfe::kUnderline);
  EXPECT_EQ(ctrl.redraw_lock(), 0);
}

TEST_F(RichEditCtrlTest, NewTextsOfLinksSideBySideReplaceEachLinkWhole) {
  // Three fields side by side, in the order they were placed, each given a text of another
  // length: the links after a replaced one move with it, also the one right behind it.
  SetText("> abcdefghij <");
  ctrl.MarkHyperlink(2, 5, 1, CRichEditCtrl2::kKindTextField);   // "abc"
  ctrl.MarkHyperlink(5, 9, 2, CRichEditCtrl2::kKindTextField);   // "defg"
  ctrl.MarkHyperlink(9, 12, 3, CRichEditCtrl2::kKindTextField);  // "hij"
  const std::map<uint32_t, std::string> texts{{1, "Walk1"}, {2, "Gait1"}, {3, "Ann"}};
  ctrl.ApplyHyperlinkFormats(nullptr, 0, -1, &texts);
  EXPECT_EQ(Text(), "> Walk1Gait1Ann <");
  EXPECT_EQ(IdAt(2), 1u);
  EXPECT_EQ(IdAt(6), 1u);
  EXPECT_EQ(IdAt(7), 2u);
  EXPECT_EQ(IdAt(11), 2u);
  EXPECT_EQ(IdAt(12), 3u);
  EXPECT_EQ(IdAt(14), 3u);
  EXPECT_EQ(IdAt(15), 0u);
  // Brought up to date again, nothing changes.
  ctrl.ApplyHyperlinkFormats(nullptr, 0, -1, &texts);
  EXPECT_EQ(Text(), "> Walk1Gait1Ann <");
}

TEST_F(RichEditCtrlTest, PasteDropsLinksTheRegisterDoesNotHold) {
  SetText("x link y ");
  ctrl.MarkHyperlink(2, 6, 8, CRichEditCtrl2::kKindHyperlink);
  ctrl.SetSel(2, 6);
  ctrl.send(ui::msg::kCopy);
  ctrl.SetSel(9, 9);
  std::set<uint32_t> keep;  // the register holds none
  ctrl.PasteKeepingHyperlinks(&keep, 0);
  EXPECT_EQ(Text(), "x link y link");
  EXPECT_EQ(IdAt(10), 0u);
  EXPECT_EQ(IdAt(3), 8u);  // the original stays

  ctrl.SetSel(13, 13);
  ctrl.PasteKeepingHyperlinks(&keep, 8);  // the clipboard's own link keeps its id for now
  EXPECT_EQ(Text(), "x link y linklink");
  EXPECT_EQ(IdAt(14), 8u);
  EXPECT_TRUE(FormatAt(14).effects & cfe::kLink);
}

TEST_F(RichEditCtrlTest, SelectionChangeDuringALockIsIgnored) {
  SetText("abc link def");
  ctrl.MarkHyperlink(4, 8, 2, 0);  // re-marking plain text: no look, just the id
  plat::richtext::SelChange n;
  n.range = {4, 8};
  ctrl.OnSelectionChanged(n);
  ctrl.LockRedraw();
  n.range = {0, 4};
  ctrl.OnSelectionChanged(n);  // ignored: the last selection stays [4, 8)
  ctrl.UnlockRedraw();
  // Dragging: the same length at a new end re-marks what moved.
  HyperlinkRangeMap seen;
  CRichEditCtrl2::services().update_register = [&](const HyperlinkRangeMap& m) { seen = m; };
  n.range = {5, 9};
  ctrl.OnSelectionChanged(n);
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
