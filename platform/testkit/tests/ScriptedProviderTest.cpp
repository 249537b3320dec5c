#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/ScriptedProvider.h"

namespace plat::testkit {
namespace {

using namespace plat::prompt;

constexpr uint32_t kSaveChangesId = 990101;

class ScriptedProviderTest : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    static constexpr res::StringEntry kTable[] = {{kSaveChangesId, "Save changes to %s?"}};
    module_.add_strings(kTable);
    scope_ = std::make_unique<res::ScopedResourceModule>(module_);
  }
  void TearDown() override {
    scope_.reset();
    Fixture::TearDown();
  }

 private:
  res::ResourceModule module_{"scripted"};
  std::unique_ptr<res::ScopedResourceModule> scope_;
};

TEST_F(ScriptedProviderTest, AnExpectedMessageBoxByStringIdIsAnswered) {
  prompts().expect_message_box(kSaveChangesId).with_buttons(kYesNoCancel).answer(kAnswerYes);
  EXPECT_EQ(message_box(kSaveChangesId, {"gait.vrf"}, kYesNoCancel, kIconQuestion), kAnswerYes);

  ASSERT_EQ(prompts().transcript().size(), 1u);
  const PromptRecord& r = prompts().transcript()[0];
  EXPECT_TRUE(r.expected);
  ASSERT_NE(r.message_box(), nullptr);
  EXPECT_EQ(r.message_box()->text, "Save changes to gait.vrf?");
  EXPECT_EQ(r.answer, "button 6");
}

TEST_F(ScriptedProviderTest, PromptsAreAnsweredInTheOrderExpected) {
  prompts().expect_message_box().with_text("first").answer(kAnswerNo);
  prompts().expect_message_box().with_text("second").answer(kAnswerYes);
  EXPECT_EQ(ask_yes_no("first?"), kAnswerNo);
  EXPECT_EQ(ask_yes_no("second?"), kAnswerYes);
  EXPECT_EQ(prompts().unused(), 0u);
}

TEST_F(ScriptedProviderTest, AnExpectationWithoutAnAnswerDeclines) {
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
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(script.verify()), "2 expected prompt(s) never came");
  EXPECT_TRUE(script.verify()) << "verify forgets what it reported";
}

// A test built on the Fixture, run by hand inside another test so that its failure can be seen.
class InnerTest : public Fixture {
 public:
  void TestBody() override {}
  void set_up() { SetUp(); }
  void tear_down() { TearDown(); }
  ScriptedProvider& script() { return prompts(); }
};

TEST(ScriptedProvider, TheFixtureFailsATestThatLeavesAnExpectedPromptUnused) {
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
  testing::internal::CaptureStderr();
  message_box("After the test.");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(inner.script().transcript().size(), 1u) << "after tear-down the headless one answers";
}

TEST_F(ScriptedProviderTest, AFileAnswerNamingAMissingFileForAMustExistRequestFails) {
  FileRequest r;
  r.filter = "C3D Files (*.c3d)|*.c3d||";
  r.initial_folder = home().path();
  r.flags = kFileMustExist | kFileHideReadOnly;
  prompts().expect_file_open().pick_file("missing.c3d");
  FileAnswer answer;
  EXPECT_NONFATAL_FAILURE(answer = choose_file(r), "the answer names a missing file");
  EXPECT_FALSE(answer.confirmed) << "the test fails and the caller sees a cancel";

  const std::string present = home().write_file("walk.c3d", "c3d");
  prompts().expect_file_open().pick_file("walk.c3d");
  EXPECT_EQ(choose_file(r).path(), present);
}

TEST_F(ScriptedProviderTest, AnAnswerThatIsNotOneOfTheButtonsFails) {
  prompts().expect_message_box().answer(kAnswerYes);
  int answer = 0;
  EXPECT_NONFATAL_FAILURE(answer = message_box("Import finished.", kOk),
                          "answer 6 is not one of the buttons");
  EXPECT_EQ(answer, kAnswerOk);
}

TEST_F(ScriptedProviderTest, APromptOfAnotherKindOrWithOtherDetailsFails) {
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
    EXPECT_NONFATAL_FAILURE(message_box(kSaveChangesId, {"a"}, kYesNo, kIconQuestion), c.why);
  }
  prompts().expect_file_save();
  // An open request is not the save that was expected.
  EXPECT_NONFATAL_FAILURE(choose_file({}), "another kind of prompt");
  prompts().expect_file_open().with_flags(kFileMustExist);
  EXPECT_NONFATAL_FAILURE(choose_file({}), "lack 0x1000");
}

TEST_F(ScriptedProviderTest, AMenuCommandAPersonCouldNotChooseFails) {
  menu::Menu m;
  m.append(menu::kString | menu::kGrayed, 33138, "Insert Table");
  prompts().expect_popup_menu().choose(33138);
  uint32_t command = 1;
  EXPECT_NONFATAL_FAILURE(command = track_popup_menu(m), "shows greyed");
  EXPECT_EQ(command, 0u);
  prompts().expect_popup_menu().with_item(40000);
  EXPECT_NONFATAL_FAILURE(track_popup_menu(m), "no command 40000");
}

TEST_F(ScriptedProviderTest, SettingAFieldTheDialogLacksFails) {
  FieldMap fields{{"1026", ""}};
  prompts().expect_dialog(225).set_field("9999", "x").answer(kDialogOk);
  EXPECT_NONFATAL_FAILURE(run_dialog(225, &fields), "no field \"9999\"");
}

TEST_F(ScriptedProviderTest, AnAnswerOfTheWrongKindFails) {
  prompts().expect_message_box().pick_file("/tmp/x");
  EXPECT_NONFATAL_FAILURE(message_box("Hello"), "is not a button");
}

TEST_F(ScriptedProviderTest, TheTranscriptKeepsEveryRequestInOrder) {
  prompts().expect_color().pick_color(rgb(1, 2, 3));
  choose_color({rgb(9, 9, 9), kColorRgbInit, {}});
  EXPECT_NONFATAL_FAILURE(ask_yes_no("Unplanned?"), "unexpected prompt");
  ASSERT_EQ(prompts().transcript().size(), 2u);
  EXPECT_TRUE(prompts().transcript()[0].expected);
  EXPECT_EQ(prompts().transcript()[0].color()->initial, rgb(9, 9, 9));
  EXPECT_EQ(prompts().transcript()[0].answer, "0x30201");
  EXPECT_FALSE(prompts().transcript()[1].expected);
  EXPECT_EQ(prompts().transcript()[1].kind, PromptKind::kMessageBox);
  EXPECT_EQ(prompts().transcript()[1].answer, "button 7") << "unexpected prompts are declined";
}

}  // namespace
}  // namespace plat::testkit
