// "Enter text" exchanges its text with the edit and takes the caption as its title.
#include <gtest/gtest.h>

#include "platform/prompt/Prompt.h"
#include "resources/control/ControlDialogs.h"
#include "tessark/VEnterText.h"
#include "tessark/tests/TessarkFixture.h"

namespace {

namespace ids = resources::control_ids;

class EnterText : public TessarkFixture {};

// The prompts have to be queued before each DoModal call, which answers from that queue.
TEST_F(EnterText, OkTakesTheTypedText_CancelKeepsTheOld) {
  VEnterText dialog;
  dialog.m_text = "first line";
  dialog.m_caption = "Notes";
  prompts()
      .expect_dialog(ids::kDialogEnterText)
      .with_caption("Notes")
      .set_field("1026", "line one\r\nline two")
      .answer(plat::prompt::kDialogOk);
  EXPECT_EQ(dialog.DoModal(), plat::prompt::kDialogOk);
  EXPECT_EQ(dialog.m_text, "line one\r\nline two");
  // The transcript shows the field as the dialog opened, before set_field changed it, so the old
  // m_text here proves that the text also travels into the edit.
  EXPECT_EQ(prompts().transcript().at(0).dialog_fields,
            (std::vector<std::pair<std::string, std::string>>{{"1026", "first line"}}));

  // The field is changed on this run too, so an unchanged m_text means that cancelling skipped the
  // copy back.
  prompts().expect_dialog(ids::kDialogEnterText).set_field("1026", "dropped").cancel();
  EXPECT_EQ(dialog.DoModal(), plat::prompt::kDialogCancel);
  EXPECT_EQ(dialog.m_text, "line one\r\nline two");
}

}  // namespace
