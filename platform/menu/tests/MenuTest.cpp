/*
 * Checks the menu model through its public calls, mostly on two menus built anew for a test: a
 * nested one loaded from a template and a flat one made by appending. The tests take items through
 * look-up, change, removal and default marking, then compare copies of a menu as snapshots and
 * printed text. The ids and positions they expect follow from the template table, so an entry
 * moved there shifts them in several tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/menu/Menu.h"
#include "platform/res/ResourceModule.h"

namespace plat::menu {
namespace {

using res::kTemplateEnd;
using res::MenuResource;
using res::MenuTemplateEntry;

// A context menu as the drawing code builds it: two pop-ups, one greyed item, a separator.
constexpr MenuTemplateEntry kContext[] = {
    {kPopup, 0, "Trace"},
    {kString, 33038, "Appearance..."},
    {kSeparator},
    {kPopup, 0, "Euler Order"},
    {kString | kChecked, 33100, "XYZ"},
    {kString, 33101, "ZYX"},
    {kTemplateEnd},
    {kString | kGrayed, 33367, "Flip"},
    {kTemplateEnd},
    {kPopup, 0, "Traces"},
    {kString, 33039, "Remove All"},
    {kTemplateEnd},
};
// In the table above, a kTemplateEnd closes the innermost open pop-up: after the first one, 33367
// belongs to "Trace" again, at position 3, and "Traces" becomes the second top-level item.
constexpr MenuResource kMenus[] = {{60142, kContext}};

// The module and its scope end with this function, so the tests work on a menu that has to stand
// without the module it was loaded from.
std::unique_ptr<Menu> context_menu() {
  res::ResourceModule module("menu-test");
  module.add_menus(kMenus);
  res::ScopedResourceModule scope(module);
  return Menu::load(60142);
}

// A flat menu: 10 "A", 11 "B", separator, 12 "C".
std::unique_ptr<Menu> flat_menu() {
  auto m = std::make_unique<Menu>();
  m->append(kString, 10, "A");
  m->append(kString, 11, "B");
  m->append(kSeparator);
  m->append(kString, 12, "C");
  return m;
}

TEST(Menu, LoadsATemplateWithNestedPopupsAndStates) {
  EXPECT_EQ(Menu::load(60142), nullptr) << "the program's module has no menu 60142";
  auto m = context_menu();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->count(), 2);
  EXPECT_EQ(m->text(0, kByPosition), "Trace");
  EXPECT_EQ(m->item_id(0), kNoItem) << "a pop-up has no command id";

  const Menu* trace = m->sub_menu(0);
  ASSERT_NE(trace, nullptr);
  ASSERT_EQ(trace->count(), 4);
  EXPECT_EQ(trace->item_id(0), 33038u);
  EXPECT_EQ(trace->item_id(1), 0u) << "a separator's id is 0";
  EXPECT_TRUE(trace->item_at(1)->is_separator());
  EXPECT_EQ(trace->text(2, kByPosition), "Euler Order");
  EXPECT_EQ(trace->sub_menu(2)->count(), 2);
  EXPECT_EQ(m->state(33367, kByCommand), kGrayed);
  EXPECT_EQ(m->state(33100, kByCommand), kChecked);
  // Position 4 is one past the last of the four items, and the answer is null.
  EXPECT_EQ(trace->sub_menu(4), nullptr);
}

// The first table opens a pop-up and ends without closing it; the second closes one that was not
// opened. Each is added by itself, through first(1) and last(1), so each has to be refused on its
// own account, and the failed call must leave menu 7 unregistered.
TEST(Menu, ATemplateWhosePopupsDoNotCloseIsRefused) {
  static constexpr MenuTemplateEntry unclosed[] = {{kPopup, 0, "File"}, {kString, 1, "Open"}};
  static constexpr MenuTemplateEntry stray_end[] = {{kString, 1, "Open"}, {kTemplateEnd}};
  constexpr MenuResource bad[] = {{7, unclosed}, {8, stray_end}};
  res::ResourceModule module("bad");
  EXPECT_THROW(module.add_menus(std::span(bad).first(1)), std::invalid_argument);
  EXPECT_THROW(module.add_menus(std::span(bad).last(1)), std::invalid_argument);
  EXPECT_EQ(module.find_menu(7), nullptr);
}

TEST(Menu, CallsByCommandReachIntoSubMenusAndByPositionStayAtThisLevel) {
  auto m = context_menu();
  // The search starts at the top, yet 33101 lies two levels down: "Trace" at 0, "Euler Order" at 2
  // inside it, "ZYX" at 1 inside that.
  Menu::Location where = m->find(33101);
  ASSERT_TRUE(where);
  EXPECT_EQ(where.menu, m->sub_menu(0)->sub_menu(2));
  EXPECT_EQ(where.position, 1);

  EXPECT_TRUE(m->modify(33101, kString | kByCommand, 33101, "YXZ"));
  EXPECT_EQ(m->text(33101, kByCommand), "YXZ");
  // The answer is the state before the call, so this pair reads 0 and then kChecked. The casts are
  // needed because -1 for a missing item makes the result signed, while the flags are unsigned.
  EXPECT_EQ(m->check(33101, kChecked), static_cast<int32_t>(kUnchecked));
  EXPECT_EQ(m->check(33101, kUnchecked), static_cast<int32_t>(kChecked));
  EXPECT_EQ(m->enable(33038, kGrayed), static_cast<int32_t>(kEnabled));
  EXPECT_EQ(m->enable(33038, kEnabled), static_cast<int32_t>(kGrayed));
  EXPECT_EQ(m->check(99999, kChecked), -1);
  EXPECT_EQ(m->enable(99999, kGrayed), -1);
  EXPECT_EQ(m->state(99999, kByCommand), kNoItem);
  EXPECT_FALSE(m->text(5, kByPosition).has_value());

  // "Traces" stays in the menu with nothing in it: removing its last command does not remove the
  // pop-up.
  EXPECT_TRUE(m->remove(33039, kByCommand));
  EXPECT_EQ(m->sub_menu(1)->count(), 0);
  EXPECT_EQ(m->position_of(33038), -1) << "position_of looks at this level only";
  EXPECT_FALSE(m->find(0)) << "id 0 names neither the pop-ups nor the separator";
  EXPECT_EQ(m->check(0, kChecked), -1);
  EXPECT_EQ(m->sub_menu(0)->position_of(33038), 0);
}

TEST(Menu, InsertGoesBeforeTheNamedItem) {
  auto m = context_menu();
  // The call is made on the top menu, but the new item lands in "Trace", which holds 33367: it
  // takes position 3 and pushes "Flip" to 4.
  EXPECT_TRUE(m->insert(33367, kByCommand | kString, 40000, "Before Flip"));
  const Menu* trace = m->sub_menu(0);
  EXPECT_EQ(trace->item_id(3), 40000u);
  EXPECT_EQ(trace->item_id(4), 33367u);
  EXPECT_FALSE(m->insert(99999, kByCommand, 40001, "nowhere"));

  auto flat = flat_menu();
  EXPECT_TRUE(flat->insert(0, kByPosition, 9, "first"));
  EXPECT_TRUE(flat->insert(kNoItem, kByPosition, 13, "last"));
  EXPECT_TRUE(flat->insert(100, kByPosition | kSeparator));
  ASSERT_EQ(flat->count(), 7);
  EXPECT_EQ(flat->item_id(0), 9u);
  EXPECT_EQ(flat->item_id(5), 13u);
  EXPECT_TRUE(flat->item_at(6)->is_separator());
}

TEST(Menu, ModifyReplacesTypeAndStateAndDropsASubMenuOnlyWhenNoLongerAPopup) {
  auto m = context_menu();
  // Without this mark the state would be 0 anyway, and the check after modify() would prove
  // nothing.
  m->check(33038, kChecked);
  m->modify(33038, kByCommand | kString, 33038, "Colour...");
  EXPECT_EQ(m->state(33038, kByCommand), 0u) << "a state not given is cleared";

  Menu* trace = m->sub_menu(0);
  EXPECT_TRUE(trace->modify(2, kByPosition | kPopup, 0, "Order"));
  ASSERT_NE(trace->sub_menu(2), nullptr);
  EXPECT_EQ(trace->sub_menu(2)->count(), 2) << "still a pop-up: it keeps its items";
  // Turning the pop-up into a plain command destroys its sub-menu, so 33100 can no longer be found
  // from the top. The item now has an id of its own, which lets modify_popup() below name it by
  // command.
  EXPECT_TRUE(trace->modify(2, kByPosition | kString | kGrayed, 500, "No order"));
  EXPECT_EQ(trace->sub_menu(2), nullptr);
  EXPECT_EQ(trace->item_id(2), 500u);
  EXPECT_EQ(m->find(33100).menu, nullptr) << "the old sub-menu went with it";

  auto replacement = std::make_unique<Menu>();
  replacement->append(kString, 600, "Six hundred");
  EXPECT_TRUE(trace->modify_popup(500, kByCommand, std::move(replacement), "Now a pop-up"));
  EXPECT_EQ(m->find(600).menu, trace->sub_menu(2));
}

TEST(Menu, TakeHandsOverTheSubMenuAndRemoveDeletesIt) {
  auto m = context_menu();
  std::optional<MenuItem> taken = m->take(0, kByPosition);
  ASSERT_TRUE(taken);
  ASSERT_TRUE(taken->is_popup());
  EXPECT_EQ(taken->text, "Trace");
  EXPECT_EQ(taken->sub_menu->count(), 4);
  EXPECT_EQ(m->count(), 1);

  // kString carries no kPopup bit; the sub-menu handed over is what makes this item a pop-up.
  // "Traces" moved up to position 0 when "Trace" was taken, so the new item is at 1.
  EXPECT_TRUE(m->append_popup(kString, std::move(taken->sub_menu), "Trace again"));
  EXPECT_NE(m->find(33038).menu, nullptr);
  EXPECT_TRUE(m->remove(1, kByPosition));
  EXPECT_EQ(m->find(33038).menu, nullptr);
  EXPECT_FALSE(m->remove(5, kByPosition));
  EXPECT_FALSE(m->take(5, kByPosition).has_value());
}

TEST(Menu, AMenuHasOneDefaultItem) {
  auto m = flat_menu();
  EXPECT_EQ(m->default_item(), kNoItem);
  EXPECT_TRUE(m->set_default(11));
  EXPECT_EQ(m->default_item(), 11u);
  // The separator counts as a position: 10, 11, separator, 12, so position 3 is the command 12.
  EXPECT_TRUE(m->set_default(3, true));
  EXPECT_EQ(m->default_item(), 12u);
  EXPECT_EQ(m->default_item(true), 3u);
  EXPECT_EQ(m->state(11, kByCommand) & kDefault, 0u) << "the previous default lost its state";

  EXPECT_FALSE(m->set_default(99));
  EXPECT_EQ(m->default_item(), 12u) << "an unknown item changes nothing";

  m->append(kString | kDefault, 13, "D");
  EXPECT_EQ(m->default_item(), 13u);
  EXPECT_EQ(m->state(12, kByCommand) & kDefault, 0u);

  // Greying leaves the default mark in place, which is why kDefaultUseDisabled still finds 13.
  m->enable(13, kGrayed);
  EXPECT_EQ(m->default_item(), kNoItem) << "a greyed default counts as none";
  EXPECT_EQ(m->default_item(false, kDefaultUseDisabled), 13u);

  EXPECT_TRUE(m->set_default(kNoItem));
  EXPECT_EQ(m->default_item(false, kDefaultUseDisabled), kNoItem);
}

TEST(Menu, DefaultItemCanLookIntoADefaultPopup) {
  auto m = context_menu();
  m->set_default(0, true);
  EXPECT_EQ(m->default_item(true, kDefaultGoIntoPopups), 0u) << "no default inside: the pop-up";
  // Each menu keeps its own default: marking 33038 inside "Trace" leaves "Trace" the default of
  // the top menu, and the look-up follows the two marks down.
  m->sub_menu(0)->set_default(33038);
  EXPECT_EQ(m->default_item(false, kDefaultGoIntoPopups), 33038u);
  EXPECT_EQ(m->default_item(false), 0u) << "a default pop-up answers its own id, never kNoItem";
}

TEST(Menu, StateOfAPopupCarriesItsItemCount) {
  auto m = context_menu();
  const uint32_t state = m->state(0, kByPosition);
  EXPECT_TRUE(state & kPopup);
  // Four items give 0x0400, beside kPopup 0x0010. In a pop-up's state these bits are a number and
  // must not be tested as flags: 0x0400 would read as kByPosition.
  EXPECT_EQ((state >> 8) & 0xFF, 4u);
}

TEST(Menu, SnapshotAndCloneCopyEverythingAndStayApart) {
  auto m = context_menu();
  m->append(kOwnerDraw, 700, "swatch");
  m->set_item_data(700, kByCommand, 0x00FF00);
  m->sub_menu(0)->set_default(33038);

  // Both copies are taken while "Trace" is still there; the checks below look for its items after
  // it has left the live menu.
  const MenuSnapshot s = m->snapshot();
  auto copy = m->clone();
  m->remove(0, kByPosition);  // later changes touch neither copy

  ASSERT_EQ(s.items.size(), 3u);
  const MenuSnapshotItem* flip = s.find(33367);
  ASSERT_NE(flip, nullptr);
  EXPECT_TRUE(flip->is_greyed());
  EXPECT_TRUE(s.find(33100)->is_checked());
  EXPECT_TRUE(s.find(33038)->is_default());
  EXPECT_TRUE(s.find(700)->is_owner_drawn());
  EXPECT_EQ(s.find(700)->item_data, 0x00FF00u);
  EXPECT_TRUE(s.items[0].is_popup());
  EXPECT_EQ(s.items[0].children[2].children[1].text, "ZYX");
  EXPECT_EQ(s.find_text("Euler Order"), &s.items[0].children[2]);
  EXPECT_TRUE(s.can_choose(33101));
  EXPECT_FALSE(s.can_choose(33367)) << "greyed";
  EXPECT_FALSE(s.can_choose(0)) << "separators are never chosen";

  ASSERT_EQ(copy->count(), 3);
  // The printed text holds ids, texts, nesting, the main states and owner-drawn values, so one
  // string comparison covers them for the whole tree.
  EXPECT_EQ(copy->snapshot().to_string(), s.to_string());
  EXPECT_NE(s.to_string().find("  33367 Flip (greyed)"), std::string::npos) << s.to_string();
}

TEST(Menu, ACommandUnderAGreyedPopupCannotBeChosen) {
  auto m = context_menu();
  // This greys "Trace" alone; 33038 keeps its own enabled state, so the refusal has to come from
  // the pop-up on the way to it. 33039 lies under "Traces" and is not affected.
  m->enable(0, kByPosition | kGrayed);
  EXPECT_FALSE(m->snapshot().can_choose(33038));
  EXPECT_TRUE(m->snapshot().can_choose(33039));
}

TEST(Menu, AppendNeverPutsTwoSeparatorsInARow) {
  // Context menus are built group by group, each group opening with a separator: whatever the
  // order, a person sees one line between two groups.
  struct Case {
    const char* what;
    std::vector<uint32_t> appended;  // 0: a separator, 1: a pop-up, otherwise a command
    const char* shown;
  };
  // A separator is dropped when it follows another one; the last row shows that a trailing one
  // stays. Commands and pop-ups all have the text "x", and an empty pop-up prints just its own
  // line.
  const Case cases[] = {
      {"separator into an empty menu", {0}, "----\n"},
      {"two separators at the top", {0, 0, 10}, "----\n10 x\n"},
      {"three between two commands", {10, 0, 0, 0, 11}, "10 x\n----\n11 x\n"},
      {"a separator after a pop-up", {1, 0, 0, 11}, "[popup] x\n----\n11 x\n"},
      {"separators apart", {10, 0, 11, 0}, "10 x\n----\n11 x\n----\n"},
  };
  for (const Case& c : cases) {
    Menu m;
    for (uint32_t a : c.appended) {
      if (a == 0) {
        EXPECT_TRUE(m.append(kSeparator)) << c.what << ": a dropped separator counts as done";
      } else if (a == 1) {
        m.append_popup(kPopup, std::make_unique<Menu>(), "x");
      } else {
        m.append(kString, a, "x");
      }
    }
    EXPECT_EQ(m.snapshot().to_string(), c.shown) << c.what;
  }
}

}  // namespace
}  // namespace plat::menu
