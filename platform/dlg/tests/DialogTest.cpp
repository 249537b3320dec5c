// Modal dialogs from templates through the answer provider: data exchange in and out, a refused
// OK that keeps the dialog open, keyboard navigation, and the driver's view of the controls.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/ListView.h"
#include "platform/dlg/DataExchange.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/dlg/tests/FrameworkTexts.h"
#include "platform/gfx/Bitmap.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/DialogTemplate.h"
#include "platform/res/WindowStyles.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::dlg {
namespace {

namespace st = res::style;

// These ids tie the template, the data exchange and the scripts together; scripted fields name
// them as decimal strings, so set_field("1001", ...) fills kName. Renumbering one means changing
// those strings too.
constexpr int32_t kName = 1001;
constexpr int32_t kAge = 1002;
constexpr int32_t kUnits = 1003;
constexpr int32_t kLeft = 1004;
constexpr int32_t kRight = 1005;
constexpr int32_t kBoth = 1006;
constexpr int32_t kKind = 1007;
constexpr int32_t kNotes = 1008;

// The order of the entries is behaviour: Tab follows it, and a radio group runs from one kGroup
// entry to the next. Here kLeft opens the group and kKind, the next entry with kGroup, closes it.
// kRight and kBoth carry no kTabStop, so Tab passes from kLeft to kKind and the arrow keys reach
// the other two. The tests below spell this order out, so an entry added or moved here changes
// them.
const std::array<res::DialogControlEntry, 12> kControls = {{
    {"Static", "&Name:", -1, st::kStaticLeft | st::kVisible, 7, 7, 40, 8},
    {"Edit", "", kName, st::kVisible | st::kTabStop | st::kBorder | st::kEditAutoHScroll, 50, 5,
     100, 12},
    {"Edit", "", kAge, st::kVisible | st::kTabStop | st::kBorder, 50, 21, 40, 12},
    {"Button", "&Metric units", kUnits, st::kVisible | st::kTabStop | st::kAutoCheckBox, 7, 37, 80,
     10},
    {"Button", "Side", -1, st::kVisible | st::kGroupBox, 7, 50, 143, 24},
    {"Button", "&Left", kLeft, st::kVisible | st::kTabStop | st::kGroup | st::kAutoRadioButton, 12,
     60, 40, 10},
    {"Button", "&Right", kRight, st::kVisible | st::kAutoRadioButton, 55, 60, 40, 10},
    {"Button", "&Both", kBoth, st::kVisible | st::kAutoRadioButton, 100, 60, 40, 10},
    {"ComboBox", "", kKind, st::kVisible | st::kTabStop | st::kGroup | st::kComboDropDownList, 7,
     80, 100, 60},
    {"Edit", "", kNotes,
     st::kVisible | st::kTabStop | st::kBorder | st::kEditMultiLine | 0x1000 /*want return*/, 7, 96,
     143, 24},
    {"Button", "OK", kIdOk, st::kVisible | st::kTabStop | st::kDefPushButton | st::kGroup, 160, 5,
     50, 14},
    {"Button", "Cancel", kIdCancel, st::kVisible | st::kTabStop | st::kPushButton, 160, 22, 50, 14},
}};

// Builds the template under id 310, the number the scripts pass to expect_dialog and the one a
// failure message names.
res::DialogTemplate subject_template() {
  res::DialogEntry entry;
  entry.style = st::kPopup | st::kCaption | st::kSysMenu | st::kDialogModalFrame;
  entry.cx = 220;
  entry.cy = 126;
  entry.caption = "Subject";
  entry.controls = kControls;
  return res::DialogTemplate::from_entry(310, entry);
}

// The dialog a caller writes: members exchanged with the controls, a name required.
class SubjectDialog : public Dialog {
 public:
  SubjectDialog() : Dialog(subject_template()) {}

  std::string name;
  int32_t age = 30;
  int32_t metric = 1;
  // Zero-based position within the radio group that starts at kLeft, so 2 means kBoth, which the
  // first test finds checked when the dialog opens.
  int32_t side = 2;
  // Zero-based index into the strings on_init_dialog adds: 0 is "Patient", 1 "Control", 2
  // "Athlete".
  int32_t kind = 0;
  std::string notes;

 protected:
  // The choices are added before the base class runs its own initialisation, so the combo box
  // already has its rows when an index such as kind is to be shown in it. They keep the order
  // given here, which the index stored in kind depends on.
  bool on_init_dialog() override {
    for (const char* k : {"Patient", "Control", "Athlete"}) {
      ui::send_message(item(kKind), ctl::cb::kAddString, 0, reinterpret_cast<LParam>(k));
    }
    return Dialog::on_init_dialog();
  }
  // One routine serves both directions: members go into the controls before the dialog shows, and
  // come back out when OK is accepted. Each limit follows the transfer of its own value, since
  // max_chars and range look at the member the line above has just exchanged. Both ends of the age
  // range are named in the refusal text, so 121 and -1 are refused with a message about 0 and 120.
  void do_data_exchange(DataExchange& dx) override {
    dx.text(kName, name);
    dx.max_chars(name, 20);
    dx.number(kAge, age);
    dx.range(age, 0, 120);
    dx.check(kUnits, metric);
    dx.radio(kLeft, side);
    dx.list_index(kKind, kind);
    dx.text(kNotes, notes);
  }
  // Looks at the control's text and not at the member name, which still holds its earlier value at
  // this point. The early return is what keeps the dialog open: without the call to Dialog::on_ok
  // nothing ends it. Focus is set after the message box has been answered, so that it lands on the
  // empty field.
  void on_ok() override {
    if (ui::window_text(item(kName)).empty()) {
      prompt::message_box("Please enter the subject's name.", prompt::kOk, prompt::kIconWarning);
      ui::set_focus(item(kName));
      return;
    }
    Dialog::on_ok();
  }
};

class DialogTest : public testkit::Fixture {
 protected:
  void SetUp() override {
    testkit::Fixture::SetUp();
    // The refusal messages come from these strings; the bad-number test matches words such as
    // "integer" and "between" in them.
    test::install_framework_texts();
  }
};

TEST_F(DialogTest, RefusedOkKeepsTheDialogOpenUntilTheNameIsFilled) {
  SubjectDialog dialog;
  dialog.age = 41;
  // The script is only queued here and runs inside do_modal further down, so the expectations for
  // the dialog and for the message box must both be in place before that call.
  prompts().expect_dialog(310).drive([](DialogDriver& d) {
    EXPECT_EQ(d.text(kAge), "41") << "values go into the controls before the dialog shows";
    EXPECT_EQ(d.check_state(kBoth), 1);
    // The message box comes up inside this click, and the expectation queued after the script
    // answers it; the next line therefore already sees the state after the refusal.
    d.click(kIdOk);
    EXPECT_TRUE(d.is_open()) << "an empty name is refused";
    EXPECT_EQ(d.focus(), d.control(kName));
    EXPECT_TRUE(d.set_text(kName, "Ann Ode"));
    d.click(kIdOk);
    EXPECT_FALSE(d.is_open());
  });
  prompts().expect_message_box().with_text("subject's name").with_icon(prompt::kIconWarning);
  EXPECT_EQ(dialog.do_modal(), kIdOk);
  EXPECT_EQ(dialog.name, "Ann Ode");
  EXPECT_EQ(dialog.age, 41);
  ASSERT_EQ(prompts().transcript().size(), 2u);
  // The dialog stands first although the message box was answered before the dialog ended.
  EXPECT_EQ(prompts().transcript()[0].kind, prompt::PromptKind::kDialog);
  EXPECT_EQ(prompts().transcript()[0].answer, "result 1");
  EXPECT_EQ(dialog.handle(), kNullHandle) << "the window goes once the dialog returns";
  EXPECT_EQ(ui::window_count(), 0u);
}

TEST_F(DialogTest, FieldsAndAnswerFromTheScriptAreTypedAndPressed) {
  SubjectDialog dialog;
  prompts()
      .expect_dialog(310)
      .set_field("1001", "Bo")
      .set_field("1002", "7")
      .set_field("1003", "0")
      .answer(kIdOk);
  EXPECT_EQ(dialog.do_modal(), kIdOk);
  EXPECT_EQ(dialog.name, "Bo");
  EXPECT_EQ(dialog.age, 7);
  EXPECT_EQ(dialog.metric, 0);
  // The recorded fields hold what the dialog showed before the script typed: the name is still
  // empty here, not "Bo".
  EXPECT_EQ(prompts().transcript()[0].dialog_fields.front(),
            (std::pair<std::string, std::string>("1001", "")));
}

TEST_F(DialogTest, BadNumbersAreRefusedWithAMessageAndTheFieldFocused) {
  struct Case {
    const char* age;
    const char* told;
  };
  // The cases fail at two different steps. "abc" and "99999999999", which is above the 32-bit
  // limit of 2147483647, do not convert to an integer; "121" and "-1" convert and are then refused
  // by the range.
  for (const Case& c : {Case{"abc", "integer"}, Case{"121", "between 0 and 120"},
                        Case{"-1", "between"}, Case{"99999999999", "integer"}}) {
    SCOPED_TRACE(c.age);
    SubjectDialog dialog;
    prompts().expect_dialog(310).drive([&](DialogDriver& d) {
      // A name is needed first, or on_ok would refuse the dialog before the age is looked at.
      d.set_text(kName, "X");
      d.set_text(kAge, c.age);
      d.press_key(ui::vk::kReturn);
      EXPECT_TRUE(d.is_open());
      EXPECT_EQ(d.focus(), d.control(kAge));
      // The dialog is still open after the refusal, so Escape ends it and do_modal returns
      // kIdCancel.
      d.press_key(ui::vk::kEscape);
    });
    prompts().expect_message_box().with_text(c.told);
    EXPECT_EQ(dialog.do_modal(), kIdCancel);
    // Checking inside the loop ties an unmet expectation to the age named by the current trace.
    prompts().verify();
  }
}

TEST_F(DialogTest, TabMovesThroughTabStopsInTemplateOrderAndBack) {
  SubjectDialog dialog;
  prompts().expect_dialog(310).drive([](DialogDriver& d) {
    EXPECT_EQ(d.focus(), d.control(kName)) << "the first tab stop has the focus";
    std::vector<Handle> order;
    // The template has eight tab stops, so the eighth Tab comes back round to kName. A new tab
    // stop changes both this count and the list below.
    for (int i = 0; i < 8; ++i) {
      d.press_key(ui::vk::kTab);
      order.push_back(d.focus());
    }
    EXPECT_EQ(order, (std::vector<Handle>{d.control(kAge), d.control(kUnits), d.control(kLeft),
                                          d.control(kKind), d.control(kNotes), d.control(kIdOk),
                                          d.control(kIdCancel), d.control(kName)}));
    // The second argument reverses the direction: from the first tab stop the focus wraps to the
    // last, Cancel.
    d.press_key(ui::vk::kTab, true);
    EXPECT_EQ(d.focus(), d.control(kIdCancel));
    d.press_key(ui::vk::kEscape);
  });
  EXPECT_EQ(dialog.do_modal(), kIdCancel);
}

TEST_F(DialogTest, ArrowsMoveWithinARadioGroupAndCheck) {
  SubjectDialog dialog;
  dialog.name = "Cy";
  dialog.side = 0;
  // The answer is pressed after the driven steps even though it is given first in the chain, so
  // the side exchanged out is the one the arrows leave checked.
  prompts().expect_dialog(310).answer(kIdOk).drive([](DialogDriver& d) {
    d.press_key(ui::vk::kTab);
    d.press_key(ui::vk::kTab);
    d.press_key(ui::vk::kTab);
    ASSERT_EQ(d.focus(), d.control(kLeft));
    // From kLeft, Right goes to kRight, the first Down to kBoth, and the second Down wraps to
    // kLeft; Up then wraps back to kBoth, the third button, which gives side 2.
    d.press_key(ui::vk::kRight);
    EXPECT_EQ(d.focus(), d.control(kRight));
    EXPECT_EQ(d.check_state(kRight), 1);
    EXPECT_EQ(d.check_state(kLeft), 0);
    d.press_key(ui::vk::kDown);
    d.press_key(ui::vk::kDown);
    EXPECT_EQ(d.focus(), d.control(kLeft)) << "the group wraps round";
    d.press_key(ui::vk::kUp);
    EXPECT_EQ(d.focus(), d.control(kBoth));
  });
  EXPECT_EQ(dialog.do_modal(), kIdOk);
  EXPECT_EQ(dialog.side, 2);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonUnlessTheEditWantsIt) {
  SubjectDialog dialog;
  dialog.name = "Di";
  prompts().expect_dialog(310).drive([](DialogDriver& d) {
    ASSERT_TRUE(d.set_text(kNotes, "first"));
    d.press_key(ui::vk::kReturn);
    d.type("second");
    EXPECT_TRUE(d.is_open()) << "a multi-line edit that wants Enter takes it";
    EXPECT_EQ(d.text(kNotes), "first\r\nsecond");
    // Tab leaves the notes field for OK, so this second Enter presses the button where the first
    // one added a line break.
    d.press_key(ui::vk::kTab);
    d.press_key(ui::vk::kReturn);
    EXPECT_FALSE(d.is_open());
    EXPECT_EQ(d.result(), kIdOk);
  });
  EXPECT_EQ(dialog.do_modal(), kIdOk);
  EXPECT_EQ(dialog.notes, "first\r\nsecond");
}

TEST_F(DialogTest, ComboBoxChoiceIsExchangedOut) {
  SubjectDialog dialog;
  dialog.name = "Ed";
  prompts()
      .expect_dialog(310)
      .drive([](DialogDriver& d) {
        EXPECT_EQ(d.item_count(kKind), 3);
        EXPECT_TRUE(d.select(kKind, 2));
        EXPECT_EQ(d.text(kKind), "Athlete");
        // The later choice replaces "Athlete", and "Control" is the second string added, hence
        // kind 1.
        EXPECT_TRUE(d.select_text(kKind, "Control"));
      })
      .answer(kIdOk);
  EXPECT_EQ(dialog.do_modal(), kIdOk);
  EXPECT_EQ(dialog.kind, 1);
}

TEST_F(DialogTest, DisabledControlsCannotBeWorked) {
  SubjectDialog dialog;
  prompts().expect_dialog(310).drive([](DialogDriver& d) {
    ui::enable_window(d.control(kName), false);
    EXPECT_FALSE(d.is_enabled(kName));
    EXPECT_FALSE(d.set_text(kName, "nobody"));
    EXPECT_FALSE(d.click(kName));
    EXPECT_FALSE(d.exists(4242));
    EXPECT_FALSE(d.click(4242));
  });
  // The script has no answer and leaves the dialog open, yet this counts as a plain cancel; the
  // next test shows that an answer which fails to close the dialog is reported as a failure.
  EXPECT_EQ(dialog.do_modal(), kIdCancel);
}

TEST_F(DialogTest, DialogStillOpenWhenTheScriptEndsFailsNamingItsTemplate) {
  SubjectDialog dialog;
  // OK is refused (no name) and nothing else happens: the dialog is left open.
  prompts().expect_dialog(310).answer(kIdOk);
  prompts().expect_message_box().with_text("subject's name");
  int32_t result = 0;
  // The macro passes only if the statement raises exactly one non-fatal failure containing this
  // text. The result is assigned inside it so that the return value can be checked as well.
  EXPECT_NONFATAL_FAILURE(result = dialog.do_modal(), "dialog 310 is still open");
  EXPECT_EQ(result, kIdCancel) << "what nobody answers is cancelled";
}

TEST_F(DialogTest, HeadlessRunCancelsWithoutTouchingTheValues) {
  prompt::HeadlessProvider headless;
  // Declared after the provider it refers to, so it is destroyed first and never outlives it.
  prompt::ScopedProvider scope(headless);
  SubjectDialog dialog;
  dialog.name = "kept";
  testing::internal::CaptureStderr();
  EXPECT_EQ(dialog.do_modal(), kIdCancel);
  // Ends the capture and drops the text, which keeps the run's output out of the test log.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(dialog.name, "kept");
}

// The owner is disabled while a modal dialog runs and active again once it ends, so that the
// keyboard returns to the window the person was working in.
TEST_F(DialogTest, TheOwnerIsEnabledAndActiveAgainWhenAModalDialogEnds) {
  // Plain Dialog objects are used here, so there is no name check to refuse OK and both buttons
  // end the dialog.
  Dialog owner(subject_template());
  ASSERT_TRUE(owner.create());
  ui::show_window(owner.handle(), ui::sw::kShow);
  ui::set_active_window(owner.handle());
  for (int32_t button : {kIdOk, kIdCancel}) {
    Dialog dialog(subject_template(), owner.handle());
    prompts().expect_dialog(310).drive([&](DialogDriver& d) {
      EXPECT_FALSE(ui::is_window_enabled(owner.handle()));
      EXPECT_EQ(ui::active_window(), d.dialog_window());
      d.click(button);
      EXPECT_FALSE(d.is_open());
      // Checked while the script is still running: the owner is enabled and active as soon as the
      // click ends the dialog, not only after do_modal has returned.
      EXPECT_TRUE(ui::is_window_enabled(owner.handle()));
      EXPECT_EQ(ui::active_window(), owner.handle());
    });
    EXPECT_EQ(dialog.do_modal(), button);
    EXPECT_TRUE(ui::is_window_enabled(owner.handle()));
    EXPECT_EQ(ui::active_window(), owner.handle());
  }
}

// The template lists the "Side" group box before the radio buttons it frames: in the dialog's
// picture each of them still shows as it does on its own, the box beneath them.
TEST_F(DialogTest, ControlsFramedByAGroupBoxListedBeforeThemShowOverIt) {
  SubjectDialog dialog;
  ASSERT_TRUE(dialog.create());
  ui::show_window(dialog.handle(), ui::sw::kShow);
  // Pending messages are handled before any picture is taken, so that the comparison does not run
  // ahead of them.
  ui::pump_pending();
  const std::shared_ptr<gfx::Bitmap> whole = ui::compose_window(dialog.handle());
  ASSERT_NE(whole, nullptr);
  const Rect dialog_rect = ui::window_rect(dialog.handle());
  for (int32_t id : {kLeft, kRight, kBoth}) {
    const std::shared_ptr<gfx::Bitmap> alone = ui::compose_window(dialog.item(id));
    ASSERT_NE(alone, nullptr);
    // Both rectangles share one origin, so their difference is where the button's top-left pixel
    // lies in the dialog's picture.
    const Point at = ui::window_rect(dialog.item(id)).top_left() - dialog_rect.top_left();
    int32_t differing = 0;
    for (int32_t y = 0; y < alone->size().cy; ++y) {
      for (int32_t x = 0; x < alone->size().cx; ++x) {
        // Differences are counted and checked once per button, which gives one failure with a
        // pixel count instead of one for each pixel.
        if (whole->pixel(at.x + x, at.y + y) != alone->pixel(x, y)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "radio button " << id;
  }
  dialog.end_dialog(kIdCancel);
}

// A list of databases as rows of a name and a path: the dialog remembers the row chosen when
// OK is pressed.
constexpr int32_t kDatabases = 1101;

const std::array<res::DialogControlEntry, 3> kDatabaseControls = {{
    {"SysListView32", "", kDatabases,
     st::kVisible | st::kTabStop | st::kBorder | ctl::lvs::kReport | ctl::lvs::kSingleSel |
         ctl::lvs::kShowSelAlways,
     7, 7, 200, 80},
    {"Button", "OK", kIdOk, st::kVisible | st::kTabStop | st::kDefPushButton, 214, 7, 50, 14},
    {"Button", "Cancel", kIdCancel, st::kVisible | st::kTabStop | st::kPushButton, 214, 24, 50, 14},
}};

// Fills its list while initialising and, on OK, reads the selected row into chosen, which stays -1
// if the dialog is cancelled.
class DatabaseListDialog : public Dialog {
 public:
  DatabaseListDialog() : Dialog(list_template()) {}

  int32_t chosen = -1;

 protected:
  // Static because the constructor calls it to supply the base class's argument, before the object
  // itself is built.
  static res::DialogTemplate list_template() {
    res::DialogEntry entry;
    entry.style = st::kPopup | st::kCaption | st::kSysMenu | st::kDialogModalFrame;
    entry.cx = 270;
    entry.cy = 95;
    entry.caption = "Databases";
    entry.controls = kDatabaseControls;
    return res::DialogTemplate::from_entry(311, entry);
  }
  bool on_init_dialog() override {
    const Handle list = item(kDatabases);
    const std::array<const char*, 2> titles = {"Name", "Path"};
    for (size_t i = 0; i < titles.size(); ++i) {
      // The column's text pointer is filled from a writable string, and this local copy stays
      // alive until the message has been sent.
      std::string text = titles[i];
      ctl::ListColumn column;
      column.mask = ctl::lvcf::kText | ctl::lvcf::kWidth;
      column.width = 150;
      column.text = text.data();
      ui::send_message(list, ctl::lvm::kInsertColumn, i, reinterpret_cast<LParam>(&column));
    }
    const std::array<std::array<const char*, 2>, 3> rows = {{{"Gait Lab", "/data/Gait Lab.tnf"},
                                                             {"Clinic", "/data/Clinic.tnf"},
                                                             {"Clinic 2", "/data/Clinic 2.tnf"}}};
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < 2; ++c) {
        std::string text = rows[r][c];
        ctl::ListItemRecord record;
        record.mask = ctl::lvif::kText;
        record.item = static_cast<int32_t>(r);
        record.sub_item = static_cast<int32_t>(c);
        record.text = text.data();
        // The first column creates the row and the second fills in a cell of it, so column 0 has
        // to be sent first. For row 1, "Clinic" inserts the row and "/data/Clinic.tnf" is then set
        // as its sub-item 1.
        ui::send_message(list, c == 0 ? ctl::lvm::kInsertItem : ctl::lvm::kSetItem, 0,
                         reinterpret_cast<LParam>(&record));
      }
    }
    return Dialog::on_init_dialog();
  }
  void on_ok() override {
    // Starting at -1 searches from before the first row, so row 0 can be found too. The selection
    // is read before the base class ends the dialog, while the list still exists.
    chosen = static_cast<int32_t>(ui::send_message(item(kDatabases), ctl::lvm::kGetNextItem,
                                                   static_cast<WParam>(-1), ctl::lvni::kSelected));
    Dialog::on_ok();
  }
};

// A list view's row is chosen by its first column's whole text, by a person's click: the same
// rule whether a script's step or its fields choose it, and a row it does not show is refused.
TEST_F(DialogTest, AListViewsRowIsChosenByItsFirstColumnsText) {
  DatabaseListDialog stepped;
  prompts()
      .expect_dialog(311)
      .drive([](DialogDriver& d) {
        EXPECT_EQ(d.get("1101"), "") << "no row chosen yet";
        // Matches row 1, "Clinic", and not row 2, "Clinic 2", because the whole text has to agree.
        EXPECT_TRUE(d.select_text(kDatabases, "clinic")) << "without regard to case";
        EXPECT_EQ(d.selection(kDatabases), 1);
        EXPECT_EQ(d.get("1101"), "Clinic");
        EXPECT_FALSE(d.select_text(kDatabases, "/data/Clinic 2.tnf")) << "not the first column";
        EXPECT_FALSE(d.select_text(kDatabases, "Clin")) << "the whole text";
        // enter reports a refusal as text, where select_text returns false; the same wording turns
        // up as the test failure in the last part, when a scripted field names a missing row.
        EXPECT_EQ(d.enter("1101", "Nowhere"), "control 1101 shows no row \"Nowhere\"");
        EXPECT_EQ(d.selection(kDatabases), 1) << "a refused row leaves the choice as it was";
      })
      .answer(kIdOk);
  EXPECT_EQ(stepped.do_modal(), kIdOk);
  EXPECT_EQ(stepped.chosen, 1);

  DatabaseListDialog scripted;
  prompts().expect_dialog(311).set_field("1101", "Clinic 2").answer(kIdOk);
  EXPECT_EQ(scripted.do_modal(), kIdOk);
  EXPECT_EQ(scripted.chosen, 2);

  DatabaseListDialog missing;
  prompts().expect_dialog(311).set_field("1101", "Nowhere").answer(kIdCancel);
  EXPECT_NONFATAL_FAILURE(missing.do_modal(), "control 1101 shows no row \"Nowhere\"");
}

TEST_F(DialogTest, AMissingTemplateIsAFaultTheProviderIsToldOf) {
  // No template is set up under this id, so do_modal has nothing to build. Starting result at 0
  // shows that the -1 really comes from the call.
  Dialog dialog(999);
  prompts().expect_dialog(999).answer(kIdOk);
  int32_t result = 0;
  EXPECT_NONFATAL_FAILURE(result = dialog.do_modal(), "dialog 999 has no template");
  EXPECT_EQ(result, -1) << "nothing to show: not even the scripted OK ends it";
}

}  // namespace
}  // namespace plat::dlg
