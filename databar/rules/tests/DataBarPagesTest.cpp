/*
 * Runs the page rules against a fake host, with no windows involved. The host records tabs, the
 * current tab and emptied lists, and its trees record their root and whether they are shown. The
 * tests open, activate, click and close sources, then check which record is current and what its
 * tree shows. The count of live trees reveals whether closing a report reused its record or
 * destroyed it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "databar/rules/VDataBarPages.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VTreeNode.h"
#include "platform/testkit/Fixture.h"

namespace {

// Trees and tabs that record what the pages did to them.
struct FakeTree : VDataBarPages::ITree {
  // The counter belongs to the host, so a tree must not outlive the host that made it.
  explicit FakeTree(bool visible, int* alive) : shown(visible), alive(alive) { ++*alive; }
  ~FakeTree() override { --*alive; }
  void SetRoot(VTreeNode* node) override { root = node; }
  void Show(bool visible) override { shown = visible; }
  VTreeNode* root = nullptr;
  bool shown = false;
  int* alive;
};

class FakeHost : public VDataBarPages::IHost {
 public:
  std::unique_ptr<VDataBarPages::ITree> CreateTree(bool visible) override {
    return std::make_unique<FakeTree>(visible, &trees_alive);
  }
  int32_t AddTab(const std::string& name) override {
    tabs.push_back(name);
    // Indices follow the order of adding: the fixed tabs take 0 to 3 and the next one gets 4.
    return static_cast<int32_t>(tabs.size()) - 1;
  }
  void SetCurrentTab(int32_t tab) override { current_tab = tab; }
  // A null source is not in the set, so Links, Slides and the empty Data record count as showing
  // no report.
  bool IsReport(const VDataSource* source) const override { return reports.count(source) > 0; }
  void PageSelected() override {}
  void EmptyValueList() override { ++emptied; }

  std::vector<std::string> tabs;
  int32_t current_tab = -1;
  std::set<const VDataSource*> reports;
  int emptied = 0;
  int trees_alive = 0;
};

class PagesTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    program_.SetRootName("Program");
    first_.SetRootName("First");
    second_.SetRootName("Second");
    host_.reports = {&first_, &second_};
    pages_.CreateTabs(&program_);
    // CreateTabs selects nothing, so the Data record is made current here.
    pages_.SelectPage(pages_.GetPages().front().get());
  }
  static FakeTree* Tree(const VDataBarPages::STreeLinks* page) {
    // The cast holds because FakeHost makes every tree. Links and Slides have none and give null.
    return page ? static_cast<FakeTree*>(page->tree.get()) : nullptr;
  }
  // The shown tree's root, null when the current page shows none.
  VTreeNode* ShownRoot() const {
    const FakeTree* tree = Tree(pages_.GetCurrent());
    return tree && tree->shown ? tree->root : nullptr;
  }

  VDataSource program_, first_, second_;
  FakeHost host_;
  // Declared after host_ and so destroyed before it: the trees that go with the pages still write
  // to the host's counter.
  VDataBarPages pages_{host_};
};

TEST_F(PagesTest, CreateTabs_MakesDataLinksSlidesAndAHiddenRealTimeTree) {
  EXPECT_EQ(host_.tabs, (std::vector<std::string>{"Data", "Links", "Slides", "RT"}));
  const auto& pages = pages_.GetPages();
  ASSERT_EQ(pages.size(), 4u);
  std::vector<uint16_t> kinds;
  for (const auto& page : pages) kinds.push_back(page->kind);
  EXPECT_EQ(kinds, (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(pages.back()->source, &program_);
  EXPECT_FALSE(Tree(pages.back().get())->shown);
  EXPECT_EQ(Tree(pages.back().get())->root, program_.GetRoot());
  // Only Data and RT are made with a tree.
  EXPECT_EQ(host_.trees_alive, 2);
}

TEST_F(PagesTest, TwoReports_ShareTheDataTabAndFollowActivation) {
  pages_.AddSourceTab(&first_, false);
  EXPECT_EQ(pages_.GetPages().size(), 4u);  // the Data record took the first report
  EXPECT_EQ(ShownRoot(), first_.GetRoot());
  // The Data record already holds the first report, so the second gets a fifth record, also on tab
  // 0.
  pages_.AddSourceTab(&second_, false);
  ASSERT_EQ(pages_.GetPages().size(), 5u);
  EXPECT_EQ(pages_.GetPages().back()->tab, 0);
  EXPECT_EQ(ShownRoot(), second_.GetRoot());

  pages_.OnActiveReportChanged(&first_);
  EXPECT_EQ(ShownRoot(), first_.GetRoot());
  EXPECT_FALSE(Tree(pages_.FindPage(&second_))->shown);

  // Closing the first keeps an empty Data record at the head; the second stays reachable.
  pages_.RemoveSourceTab(&first_);
  const VDataBarPages::STreeLinks* head = pages_.GetPages().front().get();
  EXPECT_EQ(head->source, nullptr);
  EXPECT_EQ(head->tab, 0);
  EXPECT_EQ(Tree(head)->root, nullptr);
  EXPECT_EQ(ShownRoot(), nullptr);
  // The current page is the empty Data record, which is no report but still gives way to the
  // active one.
  pages_.OnActiveReportChanged(&second_);
  EXPECT_EQ(ShownRoot(), second_.GetRoot());
  pages_.OnTabClicked(1, &second_);
  // Both the empty head record and the second report's record are on tab 0. The click has to find
  // the active report's record, although the empty one comes first in the list.
  pages_.OnTabClicked(0, &second_);
  EXPECT_EQ(ShownRoot(), second_.GetRoot());
}

TEST_F(PagesTest, ClosingTheOnlyReport_LeavesAnEmptyDataTree) {
  pages_.AddSourceTab(&first_, false);
  pages_.RemoveSourceTab(&first_);
  EXPECT_EQ(pages_.GetPages().size(), 4u);
  EXPECT_EQ(pages_.GetCurrent(), pages_.GetPages().front().get());
  EXPECT_EQ(pages_.GetCurrent()->kind, VDataBarPages::kData);
  EXPECT_EQ(ShownRoot(), nullptr);
  EXPECT_EQ(host_.current_tab, 0);
  EXPECT_GE(host_.emptied, 1);
  // Still two: the closed report's record went back to the head with its own tree, and no new tree
  // was made.
  EXPECT_EQ(host_.trees_alive, 2);
  // A report opened afterwards takes the empty record again.
  pages_.AddSourceTab(&second_, false);
  EXPECT_EQ(pages_.GetPages().size(), 4u);
  EXPECT_EQ(ShownRoot(), second_.GetRoot());
}

TEST_F(PagesTest, ClosingTheSecondReport_DestroysItsTree) {
  pages_.AddSourceTab(&first_, false);
  pages_.AddSourceTab(&second_, false);
  EXPECT_EQ(host_.trees_alive, 3);
  // The first report's record remains at the head on tab 0, so this one is dropped with its tree
  // instead of being reset. The selection then falls to the head.
  pages_.RemoveSourceTab(&second_);
  EXPECT_EQ(host_.trees_alive, 2);
  EXPECT_EQ(pages_.FindPage(&second_), nullptr);
  EXPECT_EQ(pages_.GetCurrent(), pages_.GetPages().front().get());
  EXPECT_EQ(ShownRoot(), first_.GetRoot());
}

TEST_F(PagesTest, FixedPagesStayShownWhenAnotherReportIsActivated) {
  pages_.AddSourceTab(&first_, false);
  pages_.AddSourceTab(&second_, false);
  pages_.OnTabClicked(1, &second_);
  EXPECT_TRUE(pages_.IsLinksPageActive());
  // Links has no source and is not of the Data kind, so the change of report leaves it current.
  pages_.OnActiveReportChanged(&first_);
  EXPECT_TRUE(pages_.IsLinksPageActive());

  pages_.OnTabClicked(3, &first_);
  EXPECT_EQ(ShownRoot(), program_.GetRoot());
  pages_.OnActiveReportChanged(&second_);
  EXPECT_EQ(ShownRoot(), program_.GetRoot());
}

TEST_F(PagesTest, RefreshOfTheProgramSource_SwitchesToTheRealTimePage) {
  pages_.AddSourceTab(&first_, false);
  // The RT record already has this source, so it is found and selected before the report check,
  // and no tab is added.
  pages_.AddSourceTab(&program_, false);  // what a refresh of the real-time tree selects
  EXPECT_EQ(pages_.GetCurrent()->kind, VDataBarPages::kRealTime);
  EXPECT_EQ(host_.current_tab, 3);
  EXPECT_EQ(ShownRoot(), program_.GetRoot());
  EXPECT_EQ(host_.tabs.size(), 4u);
}

TEST_F(PagesTest, OtherSources_GetTheirOwnTabNamedAfterTheirRoot) {
  // A local that dies before the fixture's pages do; removing its tab below leaves no record
  // pointing at it.
  VDataSource other;
  other.SetRootName("Imported");
  // Not in the host's set of reports, so it gets its own tab even though own_tab is false.
  pages_.AddSourceTab(&other, false);
  EXPECT_EQ(host_.tabs.back(), "Imported");
  EXPECT_EQ(pages_.GetCurrent()->tab, 4);
  EXPECT_EQ(ShownRoot(), other.GetRoot());
  pages_.RemoveSourceTab(&other);
  EXPECT_EQ(pages_.FindPage(&other), nullptr);
}

}  // namespace
