// The desktop's colour and font choosers: dialogs a person works, started from the request and
// asking again when a value is out of range. The test works them from inside their own modal
// loops, through a helper window's timer.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/Dialog.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/TextFormat.h"
#include "platform/menu/MenuFlags.h"
#include "platform/present/DesktopProvider.h"
#include "platform/present/tests/PersonSteps.h"
#include "platform/prompt/DialogFields.h"
#include "platform/prompt/Provider.h"
#include "platform/prompt/Requests.h"
#include "platform/res/DialogTemplate.h"
#include "platform/res/WindowStyles.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ScrollRange.h"
#include "platform/ui/Timer.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::present::test {
namespace {

class DesktopProviderTest : public testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    person_.emplace("DesktopProviderTestHelper");
    scoped_.emplace(provider_);
    time_ = std::make_unique<ui::VirtualTime>(clock());
  }
  void TearDown() override {
    time_.reset();
    scoped_.reset();
    person_.reset();
    Fixture::TearDown();
  }

  // The person's steps start once the chooser is up.
  void person(std::vector<std::function<void(Handle)>> steps) { person_->add(std::move(steps)); }
  static std::string text_of(Handle dialog, int32_t id) {
    return ui::window_text(ui::child_by_id(dialog, static_cast<uintptr_t>(id)));
  }
  static void type_into(Handle dialog, int32_t id, const std::string& text) {
    ui::set_window_text(ui::child_by_id(dialog, static_cast<uintptr_t>(id)), text);
  }
  static void press(Handle window, int32_t button) {
    ui::post_message(window, ui::msg::kCommand, static_cast<ui::WParam>(button), 0);
  }
  static void check(Handle dialog, int32_t id, bool on) {
    Handle box = ui::child_by_id(dialog, static_cast<uintptr_t>(id));
    ui::send_message(box, 0x00F1 /* set check */, on ? 1 : 0, 0);
  }

  DesktopProvider provider_;
  std::optional<prompt::ScopedProvider> scoped_;  // the dialogs' own loops ask the provider
  std::optional<PersonSteps> person_;
  std::unique_ptr<ui::VirtualTime> time_;
};

TEST_F(DesktopProviderTest, TheColourChooserStartsFromTheColourAndAsksAgainForAPartOutOfRange) {
  prompt::ColorRequest request;
  request.initial = rgb(10, 20, 30);
  std::string caption_of_complaint;
  person({
      [&](Handle chooser) {
        EXPECT_EQ(ui::window_text(chooser), "Color");
        EXPECT_EQ(text_of(chooser, 706), "10");
        EXPECT_EQ(text_of(chooser, 707), "20");
        EXPECT_EQ(text_of(chooser, 708), "30");
        type_into(chooser, 706, "300");
        press(chooser, dlg::kIdOk);
      },
      [&](Handle complaint) {
        caption_of_complaint = ui::window_text(complaint);
        press(complaint, dlg::kIdOk);
      },
      [&](Handle chooser) {
        EXPECT_EQ(text_of(chooser, 706), "300");  // what the person typed is still there
        type_into(chooser, 706, " 12 ");
        press(chooser, dlg::kIdOk);
      },
  });
  EXPECT_EQ(provider_.choose_color(request), rgb(12, 20, 30));
  EXPECT_EQ(caption_of_complaint, "Color");

  person({[&](Handle chooser) { press(chooser, dlg::kIdCancel); }});
  EXPECT_FALSE(provider_.choose_color(request).has_value());
}

TEST_F(DesktopProviderTest, TheFontChooserStartsFromTheFontAndGivesFaceSizeAndStyle) {
  prompt::FontRequest request;
  request.initial.face = "Arial";
  request.initial.height = -16;  // 12 points
  request.initial.weight = 400;
  request.initial.color = rgb(1, 2, 3);
  request.flags |= prompt::kFontEffects;
  person({
      [&](Handle chooser) {
        EXPECT_EQ(ui::window_text(chooser), "Font");
        EXPECT_EQ(text_of(chooser, 1136), "Arial");
        EXPECT_EQ(text_of(chooser, 1138), "12");
        type_into(chooser, 1138, "0");
        press(chooser, dlg::kIdOk);
      },
      [&](Handle complaint) { press(complaint, dlg::kIdOk); },
      [&](Handle chooser) {
        type_into(chooser, 1136, "Times New Roman");
        type_into(chooser, 1138, "10.5");
        check(chooser, 1042, true);
        check(chooser, 1041, true);
        press(chooser, dlg::kIdOk);
      },
  });
  std::optional<prompt::FontChoice> chosen = provider_.choose_font(request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->face, "Times New Roman");
  EXPECT_EQ(chosen->point_size, 105);
  EXPECT_EQ(chosen->height, -14);
  EXPECT_EQ(chosen->weight, 700);
  EXPECT_FALSE(chosen->italic);
  EXPECT_TRUE(chosen->underline);
  EXPECT_FALSE(chosen->strike_out);
  EXPECT_EQ(chosen->color, rgb(1, 2, 3));  // what the chooser does not show stays
}

// Each answer button of a message box ends it with its own answer, as a click or Return on it does;
// Escape gives the box's declining answer.
TEST_F(DesktopProviderTest, ADialogsFieldsListAComboBoxsEntriesAndDisableAControl) {
  namespace style = res::style;
  constexpr uint32_t kShown = style::kChild | style::kVisible | style::kTabStop;
  static constexpr res::DialogControlEntry kControls[] = {
      {"ComboBox", "", 1001, kShown | style::kComboDropDown | style::kVScroll, 7, 7, 100, 60},
      {"Edit", "", 1002, kShown | style::kBorder, 7, 27, 100, 12},
      {"Button", "OK", dlg::kIdOk, kShown | style::kDefPushButton, 7, 45, 50, 14},
  };
  res::DialogEntry entry;
  entry.style = style::kPopup | style::kCaption;
  entry.cx = 120;
  entry.cy = 65;
  entry.caption = "Choices";
  entry.controls = kControls;
  const res::DialogTemplate dialog_template = res::DialogTemplate::from_entry(1, entry);
  prompt::FieldMap fields{{"1001.items", "<CONTEXT>\n<FILENAME>"},
                          {"1001", "<FILENAME>"},
                          {"1002.enabled", "0"},
                          {"1002", "kept"}};
  int32_t count = -1;
  std::string second;
  bool edit_enabled = true;
  std::string greyed_text;
  person({[&](Handle dialog) {
    Handle combo = ui::child_by_id(dialog, 1001);
    count = static_cast<int32_t>(ui::send_message(combo, ctl::cb::kGetCount, 0, 0));
    char text[64] = {};
    ui::send_message(combo, ctl::cb::kGetLbText, 1, reinterpret_cast<ui::LParam>(text));
    second = text;
    edit_enabled = ui::is_window_enabled(ui::child_by_id(dialog, 1002));
    greyed_text = text_of(dialog, 1002);
    press(dialog, dlg::kIdOk);
  }});
  prompt::DialogRequest request;
  request.template_id = 1;
  request.dialog_template = &dialog_template;
  request.fields = &fields;
  EXPECT_EQ(provider_.run_dialog(request), prompt::kDialogOk);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(second, "<FILENAME>");
  EXPECT_FALSE(edit_enabled);
  EXPECT_EQ(greyed_text, "kept") << "a greyed field still shows the code's value";
  EXPECT_EQ(fields.get("1001").value_or(""), "<FILENAME>");
}

TEST_F(DesktopProviderTest, AMessageBoxEndsWithTheAnswerOfTheButtonPressed) {
  struct Case {
    prompt::Buttons buttons;
    int pressed;
  };
  const Case cases[] = {
      {prompt::kYesNo, prompt::kAnswerYes},
      {prompt::kYesNo, prompt::kAnswerNo},
      {prompt::kYesNoCancel, prompt::kAnswerNo},
      {prompt::kRetryCancel, prompt::kAnswerRetry},
      {prompt::kAbortRetryIgnore, prompt::kAnswerIgnore},
      {prompt::kOkCancel, prompt::kAnswerOk},
  };
  for (const Case& c : cases) {
    prompt::MessageBoxRequest request;
    request.text = "Directory not found. Create?";
    request.buttons = c.buttons;
    person({[&](Handle box) { press(box, c.pressed); }});
    EXPECT_EQ(provider_.message_box(request), c.pressed) << c.pressed;
  }
  prompt::MessageBoxRequest request;
  request.text = "Save changes?";
  request.buttons = prompt::kYesNoCancel;
  person({[&](Handle box) { press(box, dlg::kIdCancel); }});
  EXPECT_EQ(provider_.message_box(request), prompt::kAnswerCancel);
}

// The button a question names as its default has the keyboard when the box opens, so that Enter
// (or the space bar) gives that answer: a question whose default is No is not answered Yes by a
// key pressed without reading it.
TEST_F(DesktopProviderTest, AMessageBoxsDefaultButtonHasTheKeyboardAndEnterGivesItsAnswer) {
  struct Case {
    prompt::Buttons buttons;
    int default_button;
    uint32_t key;
    int answer;
  };
  const Case cases[] = {
      {prompt::kYesNo, 1, ui::vk::kReturn, prompt::kAnswerNo},
      {prompt::kYesNo, 1, ui::vk::kSpace, prompt::kAnswerNo},
      {prompt::kYesNo, 0, ui::vk::kReturn, prompt::kAnswerYes},
      {prompt::kYesNoCancel, 2, ui::vk::kReturn, prompt::kAnswerCancel},
  };
  for (const Case& c : cases) {
    prompt::MessageBoxRequest request;
    request.text = "You are about to rename the active trial. Do you want to continue?";
    request.buttons = c.buttons;
    request.default_button = c.default_button;
    int focused = 0;
    person({[&](Handle) {
      focused = static_cast<int>(ui::window_id(ui::focus_window()));
      ui::inject_key_down(c.key);
      ui::inject_key_up(c.key);
    }});
    EXPECT_EQ(provider_.message_box(request), c.answer) << c.default_button;
    EXPECT_EQ(focused, c.answer) << c.default_button;
  }
}

// What a message box shows, read from its windows: its text's lines as the text control draws
// them (with the control's font), and where the text, the buttons and the box stand.
struct ShownMessage {
  std::vector<std::string> lines;
  std::vector<int32_t> line_widths;
  int32_t line_height = 0;
  // The lines' extent as the text control lays them out in its own rectangle.
  Size laid_out;
  Rect text;  // in the box's client area
  Rect client;
  Rect box;                   // on the screen
  std::vector<Rect> buttons;  // in the box's client area
};

ShownMessage shown_message(Handle box) {
  ShownMessage shown;
  shown.client = ui::client_rect(box);
  shown.box = ui::window_rect(box);
  const dlg::Dialog* dialog = dlg::Dialog::from_handle(box);
  gfx::DeviceContext dc(gfx::Bitmap::create({1, 1}));
  if (dialog != nullptr) dc.select_font(dialog->font());
  shown.line_height = dc.text_metrics().height;
  for (Handle child : ui::children_of(box)) {
    const std::string kind = ui::window_class_name(child);
    if (kind == "Button") shown.buttons.push_back(ui::window_rect_in_parent(child));
    if (kind != "Static") continue;
    shown.text = ui::window_rect_in_parent(child);
    const std::string drawn = ui::window_text(child);
    Rect laid_out = ui::client_rect(child);
    dc.draw_text(drawn, laid_out, gfx::draw_text_flag::WordBreak | gfx::draw_text_flag::CalcRect);
    shown.laid_out = laid_out.size();
    for (size_t start = 0;;) {
      size_t end = drawn.find('\n', start);
      std::string line = drawn.substr(start, end == std::string::npos ? end : end - start);
      // "&&" shows as one ampersand.
      for (size_t at = line.find("&&"); at != std::string::npos; at = line.find("&&", at + 1))
        line.erase(at, 1);
      shown.line_widths.push_back(dc.text_extent(line).cx);
      shown.lines.push_back(std::move(line));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return shown;
}

std::string without_blanks(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\n') out.push_back(c);
  }
  return out;
}

// A message box holds all of its text: lines wrap at spaces, a path longer than a line breaks
// where it must, the box grows up to a share of the screen's width and its buttons stand below
// the whole text. A short message keeps a small box.
TEST_F(DesktopProviderTest, AMessageBoxShowsEveryCharacterOfItsTextInsideItself) {
  const std::string folder =
      "/home/clinician/GaitData/Hospital Gait Laboratory/Patient Ann Example/"
      "Session 2026-12-14 barefoot & orthoses/";
  const std::string name =
      "Walk_at_self_selected_speed_with_ankle_foot_orthoses_after_botulinum_toxin_injection_"
      "second_visit_trial_number_0007_of_the_afternoon_session_with_force_plates_one_and_two"
      "_and_the_full_body_marker_set_and_two_video_cameras.c3d";
  const std::string sentence =
      "The trial could not be imported because the file does not hold any marker trajectories "
      "or analogue channels that this program can read, or it was written by a capture system "
      "whose parameter section names no point scale; open it in the capture program and export "
      "it again as a C3D file.";
  struct Case {
    const char* what;
    std::string text;
    size_t fewest_lines;
  };
  const Case cases[] = {
      {"short", "Save changes?", 1},
      {"long path", "Could not import file:\n" + folder + name + "\nNo importer reads it.", 5},
      {"long sentence", sentence, 2},
      {"one unbroken name", name + name, 3},
  };
  const Rect screen = ui::work_area();
  for (const Case& c : cases) {
    prompt::MessageBoxRequest request;
    request.caption = "Korvath";
    request.text = c.text;
    request.buttons = prompt::kOkCancel;
    ShownMessage shown;
    person({[&](Handle box) {
      shown = shown_message(box);
      press(box, dlg::kIdOk);
    }});
    EXPECT_EQ(provider_.message_box(request), prompt::kAnswerOk) << c.what;
    // Every character is there, in the order of the text.
    std::string joined;
    for (const std::string& line : shown.lines) joined += line + " ";
    EXPECT_EQ(without_blanks(joined), without_blanks(c.text)) << c.what;
    EXPECT_GE(shown.lines.size(), c.fewest_lines) << c.what;
    // Each line lies inside the text's rectangle, which lies inside the box.
    for (size_t i = 0; i < shown.lines.size(); ++i) {
      EXPECT_LE(shown.line_widths[i], shown.text.width()) << c.what << ": " << shown.lines[i];
    }
    EXPECT_LE(shown.laid_out.cx, shown.text.width()) << c.what;
    EXPECT_EQ(shown.laid_out.cy, shown.line_height * static_cast<int32_t>(shown.lines.size()))
        << c.what << ": the text control breaks the lines again";
    EXPECT_LE(shown.laid_out.cy, shown.text.height()) << c.what;
    EXPECT_TRUE(shown.client.contains(shown.text)) << c.what;
    // The buttons stand below the whole text, inside the box.
    ASSERT_EQ(shown.buttons.size(), 2u) << c.what;
    for (const Rect& button : shown.buttons) {
      EXPECT_GE(button.top, shown.text.bottom) << c.what;
      EXPECT_TRUE(shown.client.contains(button)) << c.what;
    }
    // The box stays within its share of the screen's width.
    EXPECT_LE(shown.box.width(), screen.width() * 5 / 8) << c.what;
    EXPECT_TRUE(ui::desktop_rect().contains(shown.box)) << c.what;
    if (c.text == "Save changes?") {
      EXPECT_LT(shown.box.width(), screen.width() / 4) << "a short message keeps a small box";
    }
  }
}

// A text taller than the screen (a list of many files that could not be read) shows in a box of
// its own that scrolls: the whole message box stays on the screen with its buttons below the
// text, every line is in the box, and the box scrolls to the last one.
TEST_F(DesktopProviderTest, AMessageTallerThanTheScreenScrollsAndKeepsItsButtonsOnTheScreen) {
  std::string text = "These files could not be imported:";
  for (int i = 1; i <= 300; ++i)
    text += "\n/home/clinician/GaitData/Walk " + std::to_string(i) + ".c3d";
  prompt::MessageBoxRequest request;
  request.caption = "Korvath";
  request.text = text;
  request.buttons = prompt::kOkCancel;
  Rect box_rect, client, text_rect;
  std::vector<Rect> buttons;
  std::string held;
  bool static_shown = true;
  int32_t first_line_at_end = 0;
  person({[&](Handle box) {
    box_rect = ui::window_rect(box);
    client = ui::client_rect(box);
    for (Handle child : ui::children_of(box)) {
      const std::string kind = ui::window_class_name(child);
      if (kind == "Button") buttons.push_back(ui::window_rect_in_parent(child));
      if (kind == "Static") static_shown = ui::is_window_visible(child);
      if (kind != "Edit") continue;
      text_rect = ui::window_rect_in_parent(child);
      held = ui::window_text(child);
      // The box's scroll bar moved to its end shows the last lines.
      ui::send_message(child, ui::msg::kVScroll, ui::sb::kBottom, 0);
      first_line_at_end =
          static_cast<int32_t>(ui::send_message(child, ctl::em::kGetFirstVisibleLine, 0, 0));
    }
    press(box, dlg::kIdOk);
  }});
  EXPECT_EQ(provider_.message_box(request), prompt::kAnswerOk);
  EXPECT_FALSE(static_shown);
  EXPECT_TRUE(held == text) << "every line is in the box";
  EXPECT_TRUE(ui::desktop_rect().contains(box_rect));
  EXPECT_TRUE(client.contains(text_rect));
  ASSERT_EQ(buttons.size(), 2u);
  for (const Rect& button : buttons) {
    EXPECT_GE(button.top, text_rect.bottom);
    EXPECT_TRUE(client.contains(button));
  }
  EXPECT_GT(first_line_at_end, 200) << "the box scrolls to the last lines";
}

// The places of the open pop-up menus on the screen, the first opened first (sub-menus open to
// the right of their menu).
std::vector<Rect> open_menus() {
  std::vector<Rect> out;
  for (Handle h : ui::top_level_windows()) {
    if (ui::window_class_name(h) == "PopupMenuWindow" && ui::is_window_visible(h))
      out.push_back(ui::window_rect(h));
  }
  std::sort(out.begin(), out.end(), [](const Rect& a, const Rect& b) { return a.left < b.left; });
  return out;
}

// A sub-menu opens when the pointer rests on its item, as a person expects of a desktop, and
// closes again when the pointer goes back to another item of its menu; a press outside every
// menu dismisses them all.
TEST_F(DesktopProviderTest, ASubMenuOpensWhereThePointerRestsAndClosesWhenItLeaves) {
  using menu::MenuSnapshotItem;
  prompt::PopupMenuRequest request;
  request.position = {100, 100};
  MenuSnapshotItem components{0, menu::kPopup, "Components", 0, {}};
  components.children = {{11, 0, "1", 0, {}}, {12, 0, "2", 0, {}}, {13, 0, "All", 0, {}}};
  request.menu.items = {{1, 0, "Cut", 0, {}},
                        {0, menu::kSeparator, "", 0, {}},
                        components,
                        {2, 0, "Show Object", 0, {}}};
  // Rows of 19 pixels, a separator of 8, inside a one-pixel border.
  auto row = [](const Rect& menu, int32_t y) { return Point{menu.left + 30, menu.top + 1 + y}; };
  auto rest = [] { return [](Handle) {}; };
  auto click = [](Point p) {
    ui::inject_mouse_move(p);
    ui::inject_mouse_down(ui::MouseButton::Left, p);
    ui::inject_mouse_up(ui::MouseButton::Left, p);
  };
  size_t seen = 0;
  std::vector<Rect> menus;

  // Resting on "Components" opens it; "2" is clicked in it.
  person({[&](Handle) { ui::inject_mouse_move(row(open_menus().at(0), 36)); }, rest(), rest(),
          rest(), rest(),
          [&](Handle) {
            menus = open_menus();
            seen = menus.size();
            if (seen == 2) click(row(menus[1], 28));
          }});
  EXPECT_EQ(provider_.track_popup_menu(request), 12u);
  EXPECT_EQ(seen, 2u) << "the sub-menu did not open";

  // Back on "Show Object" the sub-menu closes, and a click there chooses it.
  person({[&](Handle) { ui::inject_mouse_move(row(open_menus().at(0), 36)); }, rest(), rest(),
          rest(), rest(), [&](Handle) { ui::inject_mouse_move(row(open_menus().at(0), 55)); },
          [&](Handle) {
            seen = open_menus().size();
            click(row(open_menus().at(0), 55));
          }});
  EXPECT_EQ(provider_.track_popup_menu(request), 2u);
  EXPECT_EQ(seen, 1u) << "the sub-menu stayed open";

  // A press outside both menus while the sub-menu is open dismisses them all.
  person({[&](Handle) { ui::inject_mouse_move(row(open_menus().at(0), 36)); }, rest(), rest(),
          rest(), rest(), [&](Handle) { seen = open_menus().size(); },
          [&](Handle) {
            click({600, 500});
          }});
  EXPECT_EQ(provider_.track_popup_menu(request), 0u);
  EXPECT_EQ(seen, 2u);
  EXPECT_TRUE(open_menus().empty());
}

// From the keyboard: the arrows move over the items, Right (or Enter) opens a sub-menu with its
// first item chosen, and Enter there chooses the item the arrows reached.
TEST_F(DesktopProviderTest, ASubMenuOpenedByKeyStartsOnItsFirstItem) {
  using menu::MenuSnapshotItem;
  prompt::PopupMenuRequest request;
  request.position = {100, 100};
  MenuSnapshotItem add_event{0, menu::kPopup, "Add Event", 0, {}};
  add_event.children = {{21, 0, "Foot Contact", 0, {}}, {22, 0, "Foot Off", 0, {}}};
  request.menu.items = {{1, 0, "Replay Loop", 0, {}}, add_event, {2, 0, "Single Play", 0, {}}};
  auto key = [](uint32_t k) {
    ui::inject_key_down(k);
    ui::inject_key_up(k);
  };
  struct Case {
    std::vector<uint32_t> keys;
    uint64_t chosen;
  };
  const Case cases[] = {
      {{ui::vk::kDown, ui::vk::kDown, ui::vk::kRight, ui::vk::kReturn}, 21u},
      {{ui::vk::kDown, ui::vk::kDown, ui::vk::kReturn, ui::vk::kDown, ui::vk::kReturn}, 22u},
      {{ui::vk::kDown, ui::vk::kDown, ui::vk::kRight, ui::vk::kLeft, ui::vk::kDown,
        ui::vk::kReturn},
       2u},
  };
  // Keys go to the window with the focus, as they would to the frame the menu opened over.
  ui::set_focus(person_->window());
  for (const Case& c : cases) {
    person({[&](Handle) {
      for (uint32_t k : c.keys) key(k);
    }});
    EXPECT_EQ(provider_.track_popup_menu(request), c.chosen);
    EXPECT_TRUE(open_menus().empty());
  }
}

}  // namespace
}  // namespace plat::present::test
