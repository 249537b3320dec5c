/*
 * Checks what the prompt functions do with a provider's answer, and what happens when nobody can
 * answer. Headless cases capture stderr and expect a declining result plus a log line, while
 * recording providers keep the requests so that their text, icon and string id can be inspected
 * after the call. A provider takes effect through a ScopedProvider, and the resource strings
 * through a ScopedResourceModule, so both must be alive during the call.
 */
#include <gtest/gtest.h>

#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"

namespace plat::prompt {
namespace {

// Installs no provider, so the default one answers. The declining answer is Cancel where the box
// has that button, No for kYesNo, Abort for kAbortRetryIgnore, and OK when it is the only button.
TEST(Prompt, HeadlessProviderDeclines) {
  const struct {
    Buttons buttons;
    int answer;
  } cases[] = {{kOk, kAnswerOk},
               {kOkCancel, kAnswerCancel},
               {kYesNo, kAnswerNo},
               {kYesNoCancel, kAnswerCancel},
               {kRetryCancel, kAnswerCancel},
               {kAbortRetryIgnore, kAnswerAbort}};
  for (const auto& c : cases) {
    // Captured separately for each case, so a line logged for an earlier box cannot satisfy a
    // later check.
    testing::internal::CaptureStderr();
    EXPECT_EQ(message_box("Save changes?", c.buttons), c.answer);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Save changes?"), std::string::npos);
  }
}

TEST(Prompt, InstalledProviderAnswers) {
  struct Recorder : Provider {
    MessageBoxRequest last;
    int message_box(const MessageBoxRequest& r) override {
      last = r;
      return kAnswerYes;
    }
  } recorder;
  {
    // The inner block ends the provider's scope before the checks, and recorder outlives it, so
    // the saved request can still be read.
    ScopedProvider scope(recorder);
    EXPECT_EQ(message_box("Replace?", kYesNo, kIconQuestion, "Korvath"), kAnswerYes);
  }
  EXPECT_EQ(recorder.last.text, "Replace?");
  EXPECT_EQ(recorder.last.caption, "Korvath");
  EXPECT_EQ(recorder.last.icon, kIconQuestion);
}

}  // namespace
}  // namespace plat::prompt

namespace plat::prompt {
namespace {

// Puts one prompt of each kind through an explicitly installed HeadlessProvider under a single
// capture, then searches the combined log for a fragment of each.
TEST(Prompt, HeadlessProviderLogsAndDeclinesEveryKind) {
  HeadlessProvider headless;
  ScopedProvider scope(headless);
  testing::internal::CaptureStderr();

  FileRequest open;
  open.title = "Open Report";
  open.filter = "Report Files (*.vrf)|*.vrf||";
  open.flags = kFileMustExist;
  EXPECT_FALSE(choose_file(open).confirmed);
  EXPECT_FALSE(choose_folder({"Specify directory", "Template Folder:", "/tmp", 0}).has_value());
  EXPECT_FALSE(choose_color({}).has_value());
  EXPECT_FALSE(choose_font({}).has_value());
  menu::Menu m;
  m.append(menu::kString, 33038, "Appearance...");
  EXPECT_EQ(track_popup_menu(m), 0u);
  FieldMap fields{{"1026", "10.0.0.5"}};
  EXPECT_EQ(run_dialog(225, &fields), kDialogCancel);
  // Declining must leave the caller's fields as they were.
  EXPECT_EQ(fields.get("1026"), "10.0.0.5");
  EXPECT_EQ(ask_yes_no("Replace the trial?"), kAnswerNo);
  // A dialog the resources have no template for could never be seen: that is said.
  EXPECT_EQ(run_dialog(4242, nullptr), kDialogCancel);

  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("dialog 4242 has no template in the current resources"), std::string::npos)
      << log;
  for (const char* expected :
       {"[prompt] file open \"Open Report\"", "[prompt] folder \"Specify directory\"",
        "[prompt] colour", "[prompt] font", "[prompt] pop-up menu", "\"Appearance...\"",
        "[prompt] dialog 225", "Replace the trial?"}) {
    EXPECT_NE(log.find(expected), std::string::npos) << expected << " not in:\n" << log;
  }
}

// Stores a copy of each request and returns one fixed answer. A test can thus look at several
// boxes afterwards, or set an answer that the box does not offer.
struct Recorder : Provider {
  std::vector<MessageBoxRequest> boxes;
  int answer = kAnswerOk;
  int message_box(const MessageBoxRequest& r) override {
    boxes.push_back(r);
    return answer;
  }
};

TEST(Prompt, MessageBoxFromAStringIdFillsItsArguments) {
  static constexpr res::StringEntry kTable[] = {
      {51811, "Error! Could not create data object\n\"%s\"!"}, {51900, "Build %d, scale %f"}};
  res::ResourceModule module("prompt-test");
  module.add_strings(kTable);
  res::ScopedResourceModule resources(module);
  Recorder recorder;
  ScopedProvider scope(recorder);

  // The braced values fill the placeholders in order. %f prints six decimals, so 0.5 is expected
  // as 0.500000.
  message_box(51811, {"Knee"}, kOk, kIconWarning);
  message_box(51900, {65151, 0.5});
  ASSERT_EQ(recorder.boxes.size(), 2u);
  EXPECT_EQ(recorder.boxes[0].text, "Error! Could not create data object\n\"Knee\"!");
  EXPECT_EQ(recorder.boxes[0].string_id, 51811u);
  EXPECT_EQ(recorder.boxes[0].icon, kIconWarning);
  EXPECT_EQ(recorder.boxes[1].text, "Build 65151, scale 0.500000");
}

TEST(Prompt, StyleWordsCarryButtonsIconAndDefaultButton) {
  const MessageBoxRequest r =
      MessageBoxRequest::from_style("Save?", kYesNoCancel | kIconWarning | kDefaultButton2);
  EXPECT_EQ(r.buttons, kYesNoCancel);
  EXPECT_EQ(r.icon, kIconWarning);
  EXPECT_EQ(r.default_button, 1);
  // The parts are 0x3 for the buttons, 0x30 for the icon and 0x100 for the second button, together
  // 0x133. default_button is 0-based, so 0x100 reads back as 1.
  EXPECT_EQ(r.style(), 0x133u);
  // 0xFF leaves 0xF as the buttons and 0xF0 as the icon, and neither is a listed value.
  const MessageBoxRequest odd = MessageBoxRequest::from_style("?", 0xFF);
  EXPECT_EQ(odd.buttons, kOk) << "unknown button and icon bits fall back to a plain OK box";
  EXPECT_EQ(odd.icon, kIconNone);
}

TEST(Prompt, AnAnswerThatIsNotOneOfTheBoxsButtonsIsDeclined) {
  Recorder recorder;
  // Yes is answer 6. A Retry/Cancel box lacks it and falls back to Cancel, an OK box falls back to
  // its only answer, and a Yes/No box accepts it.
  recorder.answer = kAnswerYes;
  ScopedProvider scope(recorder);
  testing::internal::CaptureStderr();
  EXPECT_EQ(message_box("Retry the copy?", kRetryCancel), kAnswerCancel);
  EXPECT_EQ(message_box("Done.", kOk), kAnswerOk);
  EXPECT_EQ(message_box("Overwrite?", kYesNo), kAnswerYes);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("has no button 6"), std::string::npos);
}

}  // namespace
}  // namespace plat::prompt
