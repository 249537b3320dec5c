/*
 * Follows pop-up menus and dialogs from the caller to the provider and back. The menu tests build
 * one sample menu, track it, and compare the recorded request and the returned command. The dialog
 * test registers a template in a resource module, scripts field changes and a result, then checks
 * both the caller's FieldMap and the transcript. Expectations must be queued before the call that
 * consumes them.
 */
#include <gtest/gtest.h>

#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/res/WindowStyles.h"
#include "platform/testkit/Fixture.h"

namespace plat::prompt {
namespace {

class PopupMenuTest : public testkit::Fixture {};

// The context menu of a trace as its builders leave it.
std::unique_ptr<menu::Menu> trace_menu() {
  using namespace plat::menu;
  // The submenu is filled before the main menu takes it, because append_popup receives the
  // unique_ptr by move and euler is empty afterwards.
  auto euler = std::make_unique<Menu>();
  euler->append(kString | kChecked, 33100, "XYZ");
  euler->append(kString, 33101, "ZYX");
  auto m = std::make_unique<Menu>();
  m->append(kString | kDefault, 32840, "Display as Text");
  m->append(kString | kGrayed, 33138, "Insert Table");
  m->append(kSeparator);
  m->append_popup(kString, std::move(euler), "Euler Order");
  m->append(kOwnerDraw, 37050, "");
  // Attaches data to the item just appended, found by its command id rather than its position. It
  // must follow the append, and the snapshot is expected to carry the value.
  m->set_item_data(37050, kByCommand, 0x0000FF);
  return m;
}

TEST_F(PopupMenuTest, TheRequestCarriesTheWholeMenuAndTheChosenCommandComesBack) {
  auto m = trace_menu();
  // Command 33101 sits in the Euler Order submenu, so both finding it and choosing it have to
  // reach nested items.
  prompts().expect_popup_menu().with_item(33101).choose(33101);
  EXPECT_EQ(track_popup_menu(*m, kPopupRightButton, {120, 80}), 33101u);

  ASSERT_EQ(prompts().transcript().size(), 1u);
  const PopupMenuRequest* r = prompts().transcript()[0].popup_menu();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->flags, kPopupRightButton);
  EXPECT_EQ(r->position, Point(120, 80));
  // Separator and submenu each take one slot, giving five top-level items. The two Euler entries
  // count only as children of items[3].
  ASSERT_EQ(r->menu.items.size(), 5u);
  EXPECT_TRUE(r->menu.items[0].is_default());
  EXPECT_TRUE(r->menu.items[1].is_greyed());
  EXPECT_TRUE(r->menu.items[2].is_separator());
  ASSERT_TRUE(r->menu.items[3].is_popup());
  EXPECT_EQ(r->menu.items[3].text, "Euler Order");
  ASSERT_EQ(r->menu.items[3].children.size(), 2u);
  EXPECT_TRUE(r->menu.items[3].children[0].is_checked());
  EXPECT_TRUE(r->menu.items[4].is_owner_drawn());
  EXPECT_EQ(r->menu.items[4].item_data, 0x0000FFu);
  EXPECT_EQ(prompts().transcript()[0].answer, "command 33101");
}

TEST_F(PopupMenuTest, DismissingTheMenuAnswersZero) {
  auto m = trace_menu();
  prompts().expect_popup_menu().cancel();
  EXPECT_EQ(track_popup_menu(*m), 0u);
}

// The provider returns whatever command the test sets, valid or not. 33138 is greyed in trace_menu
// and 99999 is not in it, so both must come back as 0, the same result as a dismissed menu.
TEST_F(PopupMenuTest, AProvidersGreyedOrUnknownCommandIsDeclined) {
  struct Wild : Provider {
    uint32_t command = 0;
    int message_box(const MessageBoxRequest&) override { return kAnswerOk; }
    uint32_t track_popup_menu(const PopupMenuRequest&) override { return command; }
  } wild;
  ScopedProvider scope(wild);
  auto m = trace_menu();
  testing::internal::CaptureStderr();
  for (uint32_t command : {33138u, 99999u}) {
    wild.command = command;
    EXPECT_EQ(track_popup_menu(*m), 0u) << command;
  }
  // An enabled command from the same provider passes, which shows that the refusal depends on the
  // item and not on the provider.
  wild.command = 32840;
  EXPECT_EQ(track_popup_menu(*m), 32840u);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("shows greyed"), std::string::npos) << log;
  EXPECT_NE(log.find("menu lacks"), std::string::npos) << log;
}

class DialogTest : public testkit::Fixture {};

constexpr uint32_t kShown = res::style::kChild | res::style::kVisible | res::style::kTabStop;
// Has static storage, as the constexpr span in kDialogs needs: the span refers to these entries
// and does not copy them.
constexpr res::DialogControlEntry kControls[] = {
    {"Edit", "", 1026, kShown | res::style::kBorder, 50, 7, 90, 14},
    {"Button", "OK", kDialogOk, kShown | res::style::kDefPushButton, 50, 28, 40, 14}};
constexpr res::DialogResource kDialogs[] = {
    {225,
     {.cx = 150, .cy = 50, .caption = "Set Real Time Engine IP Address", .controls = kControls}}};

TEST_F(DialogTest, TheAnswerSetsFieldsAndEndsWithAResultId) {
  res::ResourceModule module("dialogs");
  module.add_dialogs(kDialogs);
  // Makes module the current one, which is where run_dialog(225) gets its template. Declared after
  // module, it is destroyed before it.
  res::ScopedResourceModule scope(module);
  FieldMap fields{{"1026", ""}};
  prompts()
      .expect_dialog(225)
      .with_caption("Set Real Time Engine IP Address")
      .set_field("1026", "192.0.2.7")
      .answer(kDialogOk);
  EXPECT_EQ(run_dialog(225, &fields), kDialogOk);
  EXPECT_EQ(fields.get("1026"), "192.0.2.7");

  const testkit::PromptRecord& record = prompts().transcript().at(0);
  ASSERT_NE(record.dialog(), nullptr);
  ASSERT_NE(record.dialog()->dialog_template, nullptr);
  EXPECT_EQ(record.dialog()->dialog_template->find_control(1026)->class_name, "Edit");
  // The record keeps the value from before set_field ran, so it is empty here while the caller's
  // map already holds the new address.
  EXPECT_EQ(record.dialog_fields, (std::vector<std::pair<std::string, std::string>>{{"1026", ""}}))
      << "the fields as the dialog opened";

  // Scripts the dialog without an answer. The earlier kDialogOk must not carry over to this run.
  prompts().expect_dialog(225);
  EXPECT_EQ(run_dialog(225, &fields), kDialogCancel) << "no answer given: the dialog is cancelled";
}

}  // namespace
}  // namespace plat::prompt
