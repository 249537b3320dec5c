/*
 * Tests the scripted provider from both sides: prompts that fit their expectations get the
 * scripted answer, and those that do not fail the test with a message saying why. Most tests queue
 * an expectation with prompts(), call a prompt function such as message_box or run_dialog, then
 * look at the answer, the dialog's fields or the transcript. Wanted failures are caught by
 * EXPECT_NONFATAL_FAILURE, which takes exactly one failure holding the given text. The fixture
 * class supplies the string and the dialog template that the tests name by id.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dlg/DialogDriver.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/res/WindowStyles.h"
#include "platform/testkit/DesktopLook.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/ScriptedProvider.h"

namespace plat::testkit {
namespace {

using namespace plat::prompt;

constexpr uint32_t kSaveChangesId = 990101;
constexpr uint32_t kNameDialog = 990;
// Control ids double as field names: kNameEdit is the field "1001" in the tests below.
constexpr int32_t kNameEdit = 1001;
constexpr int32_t kKindList = 1002;
constexpr int32_t kGreyedNote = 1003;
constexpr int32_t kShownNote = 1004;
constexpr int32_t kLineList = 1005;

class ScriptedProviderTest : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // Static storage keeps the tables valid after SetUp returns, whether or not module_ copies
    // them.
    static constexpr res::StringEntry kTable[] = {{kSaveChangesId, "Save changes to %s?"}};
    module_.add_strings(kTable);
    // Dialog kNameDialog: a name typed into an edit box, a kind picked from a drop-down list, a
    // greyed note, a read-only note and a list of lines; OK and Cancel.
    namespace st = res::style;
    constexpr uint32_t kShown = st::kChild | st::kVisible | st::kTabStop;
    // kGreyedNote is disabled and kShownNote read-only; the tests of what a person cannot type
    // depend on these two styles.
    static constexpr res::DialogControlEntry kControls[] = {
        {"Edit", "", kNameEdit, kShown | st::kBorder, 7, 7, 100, 12},
        {"ComboBox", "", kKindList, kShown | st::kComboDropDownList, 7, 25, 100, 60},
        {"Edit", "", kGreyedNote, kShown | st::kBorder | st::kDisabled, 7, 43, 100, 12},
        {"Button", "OK", kDialogOk, kShown | st::kDefPushButton, 7, 61, 50, 14},
        {"Button", "Cancel", kDialogCancel, kShown | st::kPushButton, 60, 61, 50, 14},
        {"Edit", "", kShownNote, kShown | st::kBorder | st::kEditReadOnly, 7, 79, 100, 12},
        {"ListBox", "", kLineList, kShown | st::kBorder | st::kVScroll, 7, 95, 100, 40},
    };
    static constexpr res::DialogResource kDialogs[] = {
        {kNameDialog,
         {st::kPopup | st::kCaption, 0, 0, 0, 120, 140, "Name", 8, "MS Sans Serif", kControls, 0}},
    };
    module_.add_dialogs(kDialogs);
    scope_ = std::make_unique<res::ScopedResourceModule>(module_);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the module's scope ends before the base fixture is taken down.
    scope_.reset();
    Fixture::TearDown();
  }

 private:
  res::ResourceModule module_{"scripted"};
  // Declared after module_, so it is destroyed first even if TearDown never reset it.
  std::unique_ptr<res::ScopedResourceModule> scope_;
};

TEST_F(ScriptedProviderTest, AnExpectedMessageBoxByStringIdIsAnswered) {
  prompts().expect_message_box(kSaveChangesId).with_buttons(kYesNoCancel).answer(kAnswerYes);
  EXPECT_EQ(message_box(kSaveChangesId, {"gait.vrf"}, kYesNoCancel, kIconQuestion), kAnswerYes);

  ASSERT_EQ(prompts().transcript().size(), 1u);
  // This refers into the transcript's vector, so another prompt could leave it dangling.
  const PromptRecord& r = prompts().transcript()[0];
  EXPECT_TRUE(r.expected);
  ASSERT_NE(r.message_box(), nullptr);
  EXPECT_EQ(r.message_box()->text, "Save changes to gait.vrf?");
  // The transcript describes the answer by its number; kAnswerYes is 6.
  EXPECT_EQ(r.answer, "button 6");
}

TEST_F(ScriptedProviderTest, PromptsAreAnsweredInTheOrderExpected) {
  // with_text needs a part of the text, so "first" fits "first?".
  prompts().expect_message_box().with_text("first").answer(kAnswerNo);
  prompts().expect_message_box().with_text("second").answer(kAnswerYes);
  EXPECT_EQ(ask_yes_no("first?"), kAnswerNo);
  EXPECT_EQ(ask_yes_no("second?"), kAnswerYes);
  EXPECT_EQ(prompts().unused(), 0u);
}

TEST_F(ScriptedProviderTest, AnExpectationWithoutAnAnswerDeclines) {
  // Two equal expectations decline differently because the box's buttons decide: the OK-only box
  // gives kAnswerOk, the one with a Cancel button kAnswerCancel.
  prompts().expect_message_box();
  prompts().expect_message_box();
  prompts().expect_file_open();
  EXPECT_EQ(message_box("Saved.", kOk), kAnswerOk);
  EXPECT_EQ(ask_yes_no_cancel("Close?"), kAnswerCancel);
  EXPECT_FALSE(choose_file({}).confirmed);
}

TEST(ScriptedProvider, AnExpectedPromptThatNeverCameFailsTheTest) {
  ScriptedProvider script;
  script.expect_message_box(kSaveChangesId).answer(kAnswerYes);
  script.expect_file_open();
  // Both unused expectations must come in one failure, since the macro rejects two. The
  // EXPECT_FALSE inside passes and so adds none.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(script.verify()), "2 expected prompt(s) never came");
  EXPECT_TRUE(script.verify()) << "verify forgets what it reported";
}

// A test built on the Fixture, run by hand inside another test so that its failure can be seen.
class InnerTest : public Fixture {
 public:
  // Test leaves TestBody pure virtual; defining it lets a test create this class as a plain local
  // object and run its hooks by hand.
  void TestBody() override {}
  void set_up() { SetUp(); }
  void tear_down() { TearDown(); }
  ScriptedProvider& script() { return prompts(); }
};

TEST(ScriptedProvider, TheFixtureFailsATestThatLeavesAnExpectedPromptUnused) {
  // The failure is raised in tear_down, so that call has to be inside the macro.
  EXPECT_NONFATAL_FAILURE(
      {
        InnerTest inner;
        inner.set_up();
        inner.script().expect_message_box(kSaveChangesId).answer(kAnswerYes);
        inner.tear_down();
      },
      "never came");
  InnerTest clean;
  clean.set_up();
  clean.script().expect_message_box().answer(kAnswerOk);
  message_box("Done.");
  clean.tear_down();  // no failure: every expectation was used
}

TEST(ScriptedProvider, TheFixtureFailsATestOnAnUnexpectedPrompt) {
  InnerTest inner;
  inner.set_up();
  EXPECT_NONFATAL_FAILURE(message_box("Surprise!"), "unexpected prompt: message box");
  inner.tear_down();
  // The script is no longer installed here; whatever the provider now in place prints is captured
  // to keep the test's output quiet.
  testing::internal::CaptureStderr();
  message_box("After the test.");
  testing::internal::GetCapturedStderr();
  // The one entry is "Surprise!": an unexpected prompt is recorded too, while the one after
  // tear-down never reaches this script.
  EXPECT_EQ(inner.script().transcript().size(), 1u) << "after tear-down the headless one answers";
}

TEST_F(ScriptedProviderTest, AFileAnswerNamingAMissingFileForAMustExistRequestFails) {
  FileRequest r;
  r.filter = "C3D Files (*.c3d)|*.c3d||";
  r.initial_folder = home().path();
  r.flags = kFileMustExist | kFileHideReadOnly;
  // The relative name is looked up in initial_folder, the temporary home, where no such file
  // exists.
  prompts().expect_file_open().pick_file("missing.c3d");
  FileAnswer answer;
  EXPECT_NONFATAL_FAILURE(answer = choose_file(r), "the answer names a missing file");
  EXPECT_FALSE(answer.confirmed) << "the test fails and the caller sees a cancel";

  const std::string present = home().write_file("walk.c3d", "c3d");
  prompts().expect_file_open().pick_file("walk.c3d");
  // The caller gets the full path, the request's folder joined with "walk.c3d".
  EXPECT_EQ(choose_file(r).path(), present);
}

TEST_F(ScriptedProviderTest, AnAnswerThatIsNotOneOfTheButtonsFails) {
  prompts().expect_message_box().answer(kAnswerYes);
  // Starts at a value that is no answer, so the kAnswerOk checked below must come from the call:
  // the box declines when its scripted answer is refused.
  int answer = 0;
  EXPECT_NONFATAL_FAILURE(answer = message_box("Import finished.", kOk),
                          "answer 6 is not one of the buttons");
  EXPECT_EQ(answer, kAnswerOk);
}

TEST_F(ScriptedProviderTest, APromptOfAnotherKindOrWithOtherDetailsFails) {
  // Each expectation is at odds with the one box shown in the loop, and why is part of the message
  // that tells how.
  const struct {
    std::function<void(ScriptedProvider&)> expect;
    const char* why;
  } cases[] = {
      {[](ScriptedProvider& p) { p.expect_file_open(); }, "another kind of prompt"},
      {[](ScriptedProvider& p) { p.expect_message_box(kSaveChangesId + 1); }, "string id"},
      {[](ScriptedProvider& p) { p.expect_message_box().with_text("Delete"); }, "other text"},
      {[](ScriptedProvider& p) { p.expect_message_box().with_caption("Tessark"); }, "caption"},
      {[](ScriptedProvider& p) { p.expect_message_box().with_icon(kIconError); }, "another icon"},
  };
  for (const auto& c : cases) {
    c.expect(prompts());
    // A mismatched expectation has to be spent by its prompt. Were the file-open one still next in
    // line, the second case would report another kind of prompt instead of the string id.
    EXPECT_NONFATAL_FAILURE(message_box(kSaveChangesId, {"a"}, kYesNo, kIconQuestion), c.why);
  }
  prompts().expect_file_save();
  // An open request is not the save that was expected.
  EXPECT_NONFATAL_FAILURE(choose_file({}), "another kind of prompt");
  prompts().expect_file_open().with_flags(kFileMustExist);
  // The message names the missing flag bits in hexadecimal; kFileMustExist is 0x1000.
  EXPECT_NONFATAL_FAILURE(choose_file({}), "lack 0x1000");
}

TEST_F(ScriptedProviderTest, AMenuCommandAPersonCouldNotChooseFails) {
  menu::Menu m;
  m.append(menu::kString | menu::kGrayed, 33138, "Insert Table");
  prompts().expect_popup_menu().choose(33138);
  // Starts at 1 so that the 0 checked below, no command, must come from the provider.
  uint32_t command = 1;
  EXPECT_NONFATAL_FAILURE(command = track_popup_menu(m), "shows greyed");
  EXPECT_EQ(command, 0u);
  // This one fails while the request is matched, as the menu lacks 40000; the greyed command above
  // was on the menu and failed as an answer.
  prompts().expect_popup_menu().with_item(40000);
  EXPECT_NONFATAL_FAILURE(track_popup_menu(m), "no command 40000");
}

TEST_F(ScriptedProviderTest, ADialogAnswerGoesThroughTheTemplatesControls) {
  // A field named by a control's id holds its value, and with ".items" added the lines of its
  // list, parted by newlines. Here 1002 opens on Walk, with Walk and Run to pick from.
  FieldMap fields{{"1001", ""}, {"1002.items", "Walk\nRun"}, {"1002", "Walk"}, {"1003", ""}};
  prompts()
      .expect_dialog(kNameDialog)
      .set_field("1001", "Ann")
      .set_field("1002", "Run")
      .answer(kDialogOk);
  EXPECT_EQ(run_dialog(kNameDialog, &fields), kDialogOk);
  // What the person typed and picked is written back into the map the caller passed.
  EXPECT_EQ(fields.get("1001"), "Ann");
  EXPECT_EQ(fields.get("1002"), "Run");

  // What no person could do to the dialog shown from this template fails the test.
  struct Case {
    const char* field;
    const char* value;
    const char* why;
  };
  const Case cases[] = {
      {"9999", "x", "no control 9999"},           {"name", "x", "names no control"},
      {"1002", "Swim", "lists no item \"Swim\""}, {"1002.items", "Swim", "a person cannot type it"},
      {"1003", "x", "control 1003 is disabled"},
  };
  for (const Case& c : cases) {
    // The cases share one line of code, so the trace tells which field a failure belongs to.
    SCOPED_TRACE(c.field);
    prompts().expect_dialog(kNameDialog).set_field(c.field, c.value).answer(kDialogOk);
    EXPECT_NONFATAL_FAILURE(run_dialog(kNameDialog, &fields), c.why);
  }
  // The template leaves 1001 enabled; the ".enabled" field of "0" greys it for this dialog, so
  // typing that worked above now fails.
  FieldMap disabled{{"1001", ""}, {"1001.enabled", "0"}};
  prompts().expect_dialog(kNameDialog).set_field("1001", "Ann").answer(kDialogOk);
  EXPECT_NONFATAL_FAILURE(run_dialog(kNameDialog, &disabled), "control 1001 is disabled");
  // Only OK and Cancel end a dialog shown from its template, and only its own buttons.
  prompts().expect_dialog(kNameDialog).answer(1001);
  // Control 1001 exists but is the edit box, so answering with it closes nothing.
  EXPECT_NONFATAL_FAILURE(run_dialog(kNameDialog, &fields), "still open when its script ended");
  prompts().expect_dialog(kNameDialog).answer(7);
  EXPECT_NONFATAL_FAILURE(run_dialog(kNameDialog, &fields), "no button 7");
}

// The code fills a read-only or greyed field and a list's lines, as the desktop shows them; a
// person types into none of them, and a list handed as one text shows nothing.
TEST_F(ScriptedProviderTest, TheCodeFillsWhatAPersonCannotType) {
  FieldMap fields{{"1003", "greyed"},
                  {"1004", "Line one\r\r\nLine two"},
                  {"1005.items", "Error\tfirst\nWarning\tsecond\n"}};
  std::string greyed, note;
  std::vector<std::string> lines;
  // Both the scripted run and the desktop run below use this same function, so they are compared
  // on the same reads.
  const auto look = [&](dlg::DialogDriver& d) {
    greyed = d.text(kGreyedNote);
    note = d.text(kShownNote);
    lines.clear();
    for (int32_t i = 0; i < d.item_count(kLineList); ++i) {
      // ASSERT returns from the lambda alone, not from the test, and needs it to return void.
      ASSERT_TRUE(d.select(kLineList, i));
      // A list's value is its selected line, which is why each line is selected before it is read.
      lines.push_back(d.get("1005").value_or(""));
    }
  };
  // No answer is given, so the dialog is cancelled once look has run.
  prompts().expect_dialog(kNameDialog).drive(look);
  EXPECT_EQ(run_dialog(kNameDialog, &fields), kDialogCancel);
  EXPECT_EQ(greyed, "greyed");
  // The odd line ending \r\r\n must come through unchanged.
  EXPECT_EQ(note, "Line one\r\r\nLine two");
  // The newline that ends the items adds no empty third line.
  EXPECT_EQ(lines, (std::vector<std::string>{"Error\tfirst", "Warning\tsecond"}));
  {
    // The desktop shows the same dialog the same way.
    greyed = note = "";
    // No expectation is queued for this run: look is handed to DesktopLook instead of a script.
    DesktopLook desktop(look);
    EXPECT_EQ(run_dialog(kNameDialog, &fields), kDialogCancel);
    // Shows that look ran again; otherwise lines could still hold the text of the first run, as
    // nothing else clears it.
    EXPECT_EQ(desktop.looked(), 1);
    EXPECT_EQ(greyed, "greyed");
    EXPECT_EQ(note, "Line one\r\r\nLine two");
    EXPECT_EQ(lines, (std::vector<std::string>{"Error\tfirst", "Warning\tsecond"}));
  }

  struct Case {
    FieldMap fields;
    const char* field;  // what the person types, if anything
    const char* why;
  };
  // Where field is null the person types nothing: the values the code opens the dialog with are
  // themselves at odds with the template.
  const Case cases[] = {
      {{{"1004", "shown"}}, "1004", "control 1004 is read-only"},
      {{{"1005.items", "a\nb"}}, "1005", "control 1005 lists no item \"x\""},
      {{{"1005", "a\nb"}}, nullptr, "lines are its \"1005.items\""},
      {{{"1", "Close"}}, nullptr, "control 1 is a push button: it holds no value"},
      {{{"1001.items", "a"}}, nullptr, "control 1001 is an edit: it has no items"},
      {{{"1003", "x"}}, "1003", "control 1003 is disabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // run_dialog takes a map it can write to and the cases are const, so each dialog opens on a
    // copy.
    FieldMap opened = c.fields;
    // The reference stays good while expectations are added, because the provider holds each one
    // by unique_ptr.
    PromptExpectation& e = prompts().expect_dialog(kNameDialog);
    if (c.field) e.set_field(c.field, "x");
    EXPECT_NONFATAL_FAILURE(run_dialog(kNameDialog, &opened), c.why);
  }
}

TEST_F(ScriptedProviderTest, ADialogTheCodeCannotShowFails) {
  // No template: a person would never see it.
  FieldMap fields{{"1026", ""}};
  prompts().expect_dialog(225).answer(kDialogOk);
  EXPECT_NONFATAL_FAILURE(run_dialog(225, &fields), "dialog 225 has no template");
  // Fields the code supplies (and reads back) are the template's controls by id.
  FieldMap named{{"1001", ""}, {"colour", "255"}};
  prompts().expect_dialog(kNameDialog).cancel();
  // Cancelling does not help: the fields the dialog opens with are what fails.
  EXPECT_NONFATAL_FAILURE(run_dialog(kNameDialog, &named),
                          "field \"colour\": it names no control (fields are control ids)");
  FieldMap missing{{"4242", ""}};
  prompts().expect_dialog(kNameDialog).cancel();
  EXPECT_NONFATAL_FAILURE(run_dialog(kNameDialog, &missing),
                          "field \"4242\": the dialog has no control 4242");
}

TEST_F(ScriptedProviderTest, AnAnswerOfTheWrongKindFails) {
  prompts().expect_message_box().pick_file("/tmp/x");
  // The prompt itself fits the expectation; a file is just no answer to a message box.
  EXPECT_NONFATAL_FAILURE(message_box("Hello"), "is not a button");
}

TEST_F(ScriptedProviderTest, TheTranscriptKeepsEveryRequestInOrder) {
  prompts().expect_color().pick_color(rgb(1, 2, 3));
  choose_color({rgb(9, 9, 9), kColorRgbInit, {}});
  EXPECT_NONFATAL_FAILURE(ask_yes_no("Unplanned?"), "unexpected prompt");
  ASSERT_EQ(prompts().transcript().size(), 2u);
  EXPECT_TRUE(prompts().transcript()[0].expected);
  EXPECT_EQ(prompts().transcript()[0].color()->initial, rgb(9, 9, 9));
  // Red is the lowest byte: 1 + 2 * 0x100 + 3 * 0x10000 is 0x30201. The colour the request started
  // from is kept apart, in initial.
  EXPECT_EQ(prompts().transcript()[0].answer, "0x30201");
  EXPECT_FALSE(prompts().transcript()[1].expected);
  EXPECT_EQ(prompts().transcript()[1].kind, PromptKind::kMessageBox);
  // 7 is kAnswerNo, the way to decline a box that has Yes and No but no Cancel.
  EXPECT_EQ(prompts().transcript()[1].answer, "button 7") << "unexpected prompts are declined";
}

}  // namespace
}  // namespace plat::testkit
