/*
 * Drives VMenu, a wrapper that edits the plain Menu it is given, through tidying, searching,
 * sub-menus and the default item. Edits go in through vmenu_ or straight into menu_, and the
 * results are read from menu_, since both act on the same items. Titles and pop-ups come from a
 * small resource module that the fixture registers for each test.
 */
#include <gtest/gtest.h>

#include "platform/menu/Menu.h"
#include "platform/res/ResourceModule.h"
#include "platform/testkit/Fixture.h"
#include "views/VMenu.h"

// The menu names are used unqualified here only, inside this file's own namespace.
namespace menu_test {
namespace {

using namespace plat::menu;
using plat::res::kTemplateEnd;
using plat::res::MenuResource;
using plat::res::MenuTemplateEntry;
using plat::res::StringEntry;

constexpr uint32_t kContextMenu = 142;
// Each pop-up runs to its kTemplateEnd, which makes "Trace" number 0 and "Traces" number 1, the
// numbers the tests pass to InsertSubMenuFromResource.
constexpr MenuTemplateEntry kContext[] = {
    {kPopup, 0, "Trace"},  {kString, 33038, "Appearance..."},      {kTemplateEnd},
    {kPopup, 0, "Traces"}, {kString, 33039, "All Appearances..."}, {kTemplateEnd},
};
constexpr MenuResource kMenus[] = {{kContextMenu, kContext}};
constexpr StringEntry kStrings[] = {{52001, "Graph"}, {52002, "Trace"}};

// Members are destroyed in reverse order, so scoped_ goes before the module_ and vmenu_ before the
// menu_ it was given.
class MenuTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    module_.add_menus(kMenus);
    module_.add_strings(kStrings);
  }
  std::string text(int position) const { return *menu_.text(position, kByPosition); }

  plat::res::ResourceModule module_{"menu test"};
  plat::res::ScopedResourceModule scoped_{module_};
  Menu menu_;
  VMenu vmenu_{menu_};
};

TEST_F(MenuTest, Tidy_DropsDoubledAndTrailingSeparatorsAndGreysPlaceholders) {
  menu_.append(kSeparator);
  menu_.append(kSeparator);
  menu_.append(kString, VMenu::kGreyedCommand, "Nothing to show");
  menu_.append(kSeparator);
  menu_.append(kSeparator);

  // The expectation must be queued before the menu is tracked. TrackPopupMenu tidies by itself:
  // five items become two, one leading separator and the greyed entry, and 0 comes back as nothing
  // was chosen.
  prompts().expect_popup_menu();
  EXPECT_EQ(vmenu_.TrackPopupMenu(0, 10, 20), 0u);

  ASSERT_EQ(menu_.count(), 2);
  EXPECT_TRUE(menu_.item_at(0)->is_separator());
  EXPECT_EQ(menu_.item_at(1)->id, VMenu::kGreyedCommand);
  EXPECT_NE(menu_.state(1, kByPosition) & kGrayed, 0u);
  const auto& shown = prompts().transcript().back().popup_menu()->menu;
  EXPECT_EQ(shown.items.size(), 2u);
}

TEST_F(MenuTest, Tidy_SeparatorAfterPopupIsKept) {
  menu_.append(kSeparator);
  menu_.append_popup(kPopup, std::make_unique<Menu>(), "Sub");
  menu_.append(kSeparator);
  menu_.append(kString, 1, "Item");
  vmenu_.Tidy();
  EXPECT_EQ(menu_.count(), 4);
}

TEST_F(MenuTest, AppendMenu_NeverDoublesASeparator) {
  EXPECT_TRUE(vmenu_.AppendMenu(kSeparator));
  EXPECT_TRUE(vmenu_.AppendMenu(kSeparator));
  EXPECT_EQ(menu_.count(), 1);
  EXPECT_TRUE(vmenu_.AppendMenu(kString, 5, "Five"));
  EXPECT_TRUE(vmenu_.AppendMenu(kSeparator));
  EXPECT_EQ(menu_.count(), 3);
}

TEST_F(MenuTest, FindMenuItem_ByTextCommandAndStringResource) {
  menu_.append(kString, 7, "Graph");
  menu_.append(kString, 8, "graph");
  // Case matters: "graph" is found at 1, not at the "Graph" before it.
  EXPECT_EQ(vmenu_.FindMenuItem("graph"), 1);
  EXPECT_EQ(vmenu_.FindMenuItem("Missing"), -1);
  EXPECT_EQ(vmenu_.FindMenuItemPos(8, true), 1);
  EXPECT_EQ(vmenu_.FindMenuItemPos(9, true), -1);
  // With false the number is a string id: 52001 loads "Graph", which stands at 0, and an id with
  // no string gives -1.
  EXPECT_EQ(vmenu_.FindMenuItemPos(52001, false), 0);
  EXPECT_EQ(vmenu_.FindMenuItemPos(59999, false), -1);
}

TEST_F(MenuTest, AddSubMenu_AppendsOrReplacesByTitle) {
  menu_.append(kString, 3, "Trace");
  // String 52002 reads "Trace", so the plain item of that name becomes the pop-up instead of a
  // second entry being added.
  auto sub = vmenu_.AddSubMenu(52002);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(menu_.count(), 1);
  EXPECT_TRUE(menu_.item_at(0)->is_popup());
  sub->AppendMenu(kString, 4, "Colour");
  EXPECT_EQ(menu_.sub_menu(0)->count(), 1);

  ASSERT_NE(vmenu_.AddSubMenu(52001), nullptr);
  EXPECT_EQ(text(1), "Graph");
  EXPECT_EQ(vmenu_.AddSubMenu(59999), nullptr);
}

TEST_F(MenuTest, InsertSubMenuFromResource_AddsThenExchanges) {
  menu_.append(kString, 1, "Copy");
  EXPECT_EQ(vmenu_.InsertSubMenuFromResource(kContextMenu, 0, 1, true), VMenu::kAdded);
  ASSERT_EQ(menu_.count(), 3);
  EXPECT_TRUE(menu_.item_at(1)->is_separator());
  EXPECT_EQ(text(2), "Trace");
  EXPECT_EQ(menu_.sub_menu(2)->item_id(0), 33038u);

  // The title now holds a pop-up: it is exchanged for the alternative one.
  EXPECT_EQ(vmenu_.InsertSubMenuFromResource(kContextMenu, 0, 1, true), VMenu::kAdded);
  // The exchange also answers kAdded, but the count stays 3: the new pop-up takes the old one's
  // position and no second separator appears.
  ASSERT_EQ(menu_.count(), 3);
  EXPECT_EQ(text(2), "Traces");
  EXPECT_EQ(menu_.sub_menu(2)->item_id(0), 33039u);

  // With the alternative already in the menu nothing is done.
  EXPECT_EQ(vmenu_.InsertSubMenuFromResource(kContextMenu, 0, 1, true), VMenu::kNothingDone);
  EXPECT_EQ(menu_.count(), 3);
}

TEST_F(MenuTest, InsertSubMenuFromResource_ReplacesAPlainItemAndRefusesBadInput) {
  menu_.append(kString, 1, "Trace");
  EXPECT_EQ(vmenu_.InsertSubMenuFromResource(kContextMenu, 0, -1, false), VMenu::kReplaced);
  EXPECT_TRUE(menu_.item_at(0)->is_popup());
  // Refused are a negative number, an unknown menu and a number past the two pop-ups.
  EXPECT_EQ(vmenu_.InsertSubMenuFromResource(kContextMenu, -1, -1, false), VMenu::kNothingDone);
  EXPECT_EQ(vmenu_.InsertSubMenuFromResource(999, 0, -1, false), VMenu::kNothingDone);
  EXPECT_EQ(vmenu_.InsertSubMenuFromResource(kContextMenu, 5, -1, false), VMenu::kNothingDone);
}

TEST_F(MenuTest, SetDefaultItem_LeavesOneDefault) {
  menu_.append(kString, 1, "One");
  menu_.append(kString, 2, "Two");
  // The answer is the command that was the default before the call, or kNoItem when there was
  // none.
  EXPECT_EQ(vmenu_.SetDefaultItem(1), kNoItem);
  EXPECT_EQ(vmenu_.SetDefaultItem(2), 1u);
  EXPECT_EQ(menu_.state(0, kByPosition) & kDefault, 0u);
  EXPECT_NE(menu_.state(1, kByPosition) & kDefault, 0u);
  // An unknown command changes nothing.
  EXPECT_EQ(vmenu_.SetDefaultItem(9), 2u);
  EXPECT_NE(menu_.state(1, kByPosition) & kDefault, 0u);
}

}  // namespace
}  // namespace menu_test
