/*
 * Checks the message each kind of exception composes and when reporting one opens a message box.
 * Message tests build an exception from a code and a detail and compare the full text. The report
 * test replaces both the prompt provider and the preferences service, then counts the recorded
 * boxes while it changes the preferences between calls.
 */
#include <gtest/gtest.h>

#include "foundation/VExceptionData.h"
#include "foundation/VExceptionFile.h"
#include "foundation/VExceptionParse.h"
#include "foundation/VExceptionServices.h"
#include "foundation/VExceptionUnit.h"
#include "foundation/tests/StreamTestDoubles.h"
#include "platform/testkit/Fixture.h"

namespace {

class ExceptionTest : public plat::testkit::Fixture {};

TEST_F(ExceptionTest, FileMessages_NameTheCauseThenTheFile) {
  struct Case {
    int32_t cause;
    const char* text;
  };
  // Causes 2 to 14 have a text of their own. 0 and 1 share the general text, which also serves
  // values outside the table, such as 15 and -1.
  const Case cases[] = {
      {0, "File error!"},           {1, "File error!"},
      {2, "File not found: "},      {3, "Bad file path!"},
      {4, "Too many open files!"},  {5, "Access denied!"},
      {6, "File invalid!"},         {7, "Cannot remove directory!"},
      {8, "Directory full!"},       {9, "Could not seek in file!"},
      {10, "Error in hardware!"},   {11, "Sharing violation!"},
      {12, "File already locked!"}, {13, "Disk full!"},
      {14, "End of file reached!"}, {15, "File error!"},
      {-1, "File error!"},
  };
  for (const Case& c : cases) {
    const VExceptionFile e(VFileException(c.cause, -1, "/data/Trial 01.c3d"));
    EXPECT_EQ(e.GetMessage(), std::string(c.text) + "\r\n/data/Trial 01.c3d") << c.cause;
    EXPECT_TRUE(e.GetText().empty());
  }
}

TEST_F(ExceptionTest, KindMessages_ComposeFromTheStringTable) {
  EXPECT_EQ(VException("abc").GetMessage(), "Error: abc");
  EXPECT_EQ(VExceptionData(0, "x").GetMessage(), "Array out of bounds!");
  EXPECT_EQ(VExceptionData(1, "Knee").GetMessage(),
            "Error! Could not create data object\n\"Knee\"!");
  // A percent sign in the detail has to come out as plain text; composing the message must not
  // treat the detail as a format.
  EXPECT_EQ(VExceptionData(1, "100%s").GetMessage(),
            "Error! Could not create data object\n\"100%s\"!");
  EXPECT_EQ(VExceptionData(2, "Cadence").GetMessage(),
            "Error! Value already set in variable. Cannot add to this: Cadence");
  // A code without a text gives an empty message, not a general one; the unit and parse exceptions
  // below behave alike.
  EXPECT_EQ(VExceptionData(3, "x").GetMessage(), "");
  EXPECT_EQ(VExceptionUnit(0, "furlong").GetMessage(), "Unknown unit: furlong");
  EXPECT_EQ(VExceptionUnit(1, "furlong").GetMessage(), "");
  EXPECT_EQ(VExceptionParse(0, "LKnee").GetMessage(),
            "Error in GCD mapping file!\nCould not find node LKnee");
  EXPECT_EQ(VExceptionParse(5, "LKnee").GetMessage(), "");
}

TEST_F(ExceptionTest, Copies_KeepMessageAndDetail) {
  try {
    throw VExceptionFile(VFileException(VFileException::accessDenied, -1, "a.vrf"));
  } catch (const VException& e) {
    EXPECT_EQ(e.GetMessage(), "Access denied!\r\na.vrf");
  }
}

// Stands in for the program's preferences. The fields are public so that a test can change them
// after the object is installed.
class FakePreferences : public VExceptionServices {
 public:
  int32_t GetNotifyFileNotFound() const override { return notify; }
  bool IsViewer() const override { return viewer; }
  int32_t notify = 1;
  bool viewer = false;
};

TEST_F(ExceptionTest, Report_FollowsNotifyFileNotFoundExceptForParseErrorsAndTheViewer) {
  // The recorder and the preferences are declared before the scopes that install them, so on
  // leaving the test each scope ends before the object it was given.
  streamtest::RecordingPrompt prompt;
  plat::prompt::ScopedProvider scoped(prompt);
  FakePreferences prefs;
  ScopedExceptionServices installed(prefs);

  const VExceptionFile file(VFileException(VFileException::fileNotFound, -1, "/r/a.c3d"));
  const VExceptionParse parse(0, "LKnee");

  struct Case {
    int32_t notify;
    bool viewer;
    size_t file_boxes;  // boxes a file exception shows
  };
  // A file error is silent only for notify 0 outside the viewer. Other values than 1 also count as
  // on, as the row with 5 shows.
  const Case cases[] = {{1, false, 1}, {0, false, 0}, {0, true, 1}, {5, false, 1}};
  for (const Case& c : cases) {
    prefs.notify = c.notify;
    prefs.viewer = c.viewer;
    prompt.boxes.clear();
    file.Report();
    EXPECT_EQ(prompt.boxes.size(), c.file_boxes) << c.notify << " " << c.viewer;
    parse.Report();
    // The parse error adds one box to those of the file error, so with notify 0 outside the viewer
    // the count goes from 0 to 1.
    ASSERT_EQ(prompt.boxes.size(), c.file_boxes + 1) << "a parse error always shows";
    EXPECT_EQ(prompt.boxes.back().text, parse.GetMessage());
    EXPECT_EQ(prompt.boxes.back().icon, plat::prompt::kIconWarning);
    EXPECT_EQ(prompt.boxes.back().buttons, plat::prompt::kOk);
  }
  prompt.boxes.clear();
  prefs.notify = 1;
  prefs.viewer = false;
  file.Report();
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text, "File not found: \r\n/r/a.c3d");
}

}  // namespace
