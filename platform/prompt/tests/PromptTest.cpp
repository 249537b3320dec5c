#include "platform/prompt/Prompt.h"

#include <gtest/gtest.h>

namespace plat::prompt {
namespace {

TEST(Prompt, HeadlessProviderDeclines) {
  const struct {
    Buttons buttons;
    int answer;
  } cases[] = {{kOk, kAnswerOk},         {kOkCancel, kAnswerCancel},
               {kYesNo, kAnswerNo},      {kYesNoCancel, kAnswerCancel},
               {kRetryCancel, kAnswerCancel}, {kAbortRetryIgnore, kAnswerAbort}};
  for (const auto& c : cases) {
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
    ScopedProvider scope(recorder);
    EXPECT_EQ(message_box("Replace?", kYesNo, kIconQuestion, "Korvath"), kAnswerYes);
  }
  EXPECT_EQ(recorder.last.text, "Replace?");
  EXPECT_EQ(recorder.last.caption, "Korvath");
  EXPECT_EQ(recorder.last.icon, kIconQuestion);
}

}  // namespace
}  // namespace plat::prompt
