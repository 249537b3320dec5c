/*
 * Exercises how file requests are parsed, completed, checked and asked. The first tests call
 * parse_file_filter, completed and file_answer_problem directly with tables of cases. The later
 * ones go through choose_file, choose_folder, choose_color and choose_font, with answers coming
 * either from a scripted prompts() queue or from a small provider installed for the scope. Files
 * live under the fixture's home(), so a case about an existing file has to write it first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/prompt/AnswerRules.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/Fixture.h"

namespace plat::prompt {
namespace {

TEST(FileFilter, ParsesDescriptionsAndPatternLists) {
  // The blanks around *.bak must be trimmed away, and the closing || ends the list without adding
  // an empty third filter.
  const auto filters =
      parse_file_filter("GCD map files (*.txt)|*.txt|All files (*.*)|*.*; *.bak ||");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "GCD map files (*.txt)");
  EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.txt"});
  EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.*", "*.bak"}));
  EXPECT_EQ(parse_file_filter("Preference Files (*.ini)|*.ini||").size(), 1u);
  // A|*.a makes one pair, while B has no patterns to pair with and is dropped, so one filter
  // remains.
  EXPECT_EQ(parse_file_filter("A|*.a|B").size(), 1u) << "a description without patterns";
  EXPECT_TRUE(parse_file_filter("").empty());
}

TEST(FileAnswerRules, CompletesNamesAsAFileDialogDoes) {
  FileRequest r;
  r.initial_folder = "C:\\data\\trials";
  // The leading dot is deliberate: walk must become walk.vrf, not walk..vrf. The expected paths
  // also show backslashes turned into forward slashes, and absolute names left outside
  // initial_folder.
  r.default_extension = ".vrf";
  const struct {
    const char* typed;
    const char* path;
  } cases[] = {
      {"walk", "C:/data/trials/walk.vrf"},
      {"walk.c3d", "C:/data/trials/walk.c3d"},
      {"sub\\run", "C:/data/trials/sub/run.vrf"},
      {"/abs/x", "/abs/x.vrf"},
      {"/abs.d/x", "/abs.d/x.vrf"},  // only the name's own dot counts
  };
  for (const auto& c : cases) {
    FileAnswer a;
    a.confirmed = true;
    a.paths = {c.typed};
    EXPECT_EQ(completed(r, a).path(), c.path) << c.typed;
  }
}

class FileAnswerRulesTest : public testkit::Fixture {};

// Each row pairs request flags and an answer with a fragment of the expected problem text. The
// file rows show that existence is checked only when a flag asks for it: the same no_folder path
// passes with flags 0, but is refused under kFilePathMustExist or kFileMustExist.
TEST_F(FileAnswerRulesTest, NamesWhatNoPersonCouldAnswer) {
  const std::string existing = home().write_file("trials/walk.c3d", "x");
  const std::string missing = home().file("trials/run.c3d");
  const std::string no_folder = home().file("nowhere/run.c3d");
  const struct {
    uint32_t flags;
    std::vector<std::string> paths;
    uint32_t filter_index;
    const char* problem;  // null: a valid answer
  } cases[] = {
      {kFileMustExist, {existing}, 0, nullptr},
      {kFileMustExist, {missing}, 0, "missing file"},
      {kFilePathMustExist, {missing}, 0, nullptr},
      {kFilePathMustExist, {no_folder}, 0, "folder is missing"},
      {kFileMustExist, {no_folder}, 0, "missing file"},
      {0, {no_folder}, 0, nullptr},
      {0, {existing, missing}, 0, "allows only one"},
      {kFileAllowMultiSelect, {existing, missing}, 0, nullptr},
      {kFileAllowMultiSelect | kFileMustExist, {existing, missing}, 0, "missing file"},
      {0, {home().path()}, 0, "names a folder"},
      {0, {}, 0, "names no file"},
      {0, {existing}, 2, nullptr},
      {0, {existing}, 3, "filter 3"},
  };
  for (const auto& c : cases) {
    FileRequest r;
    // Two filters, so a 1-based index of 2 is the last valid one and 3 is refused. Index 0 means
    // the answer did not say, and passes.
    r.filter = "C3D (*.c3d)|*.c3d|All (*.*)|*.*||";
    r.flags = c.flags;
    FileAnswer a;
    a.confirmed = true;
    a.paths = c.paths;
    a.filter_index = c.filter_index;
    const auto problem = file_answer_problem(r, a);
    if (!c.problem) {
      EXPECT_FALSE(problem) << *problem;
    } else {
      ASSERT_TRUE(problem) << c.problem;
      // Matches a fragment rather than the whole message, so the wording around it can change
      // without breaking the table.
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
  // The cancelled answer has no paths, which a confirmed answer may not have. It still passes here
  // because confirmed is false.
  FileRequest must_exist;
  must_exist.flags = kFileMustExist;
  EXPECT_FALSE(file_answer_problem(must_exist, FileAnswer::cancelled()))
      << "declining is always possible";
}

TEST_F(FileAnswerRulesTest, AProvidersAnswerNamingAMissingFileIsDeclined) {
  // Overrides message_box and choose_file only, and returns its path without looking at the
  // request, so the refusal below has to come from choose_file itself.
  struct Careless : Provider {
    std::string path;
    int message_box(const MessageBoxRequest&) override { return kAnswerOk; }
    FileAnswer choose_file(const FileRequest&) override { return {true, {path}, 0}; }
  } careless;
  careless.path = home().file("gone.vrf");
  // Declared after careless so that it is destroyed first, while the provider still exists.
  ScopedProvider scope(careless);
  FileRequest r;
  r.flags = kFileMustExist | kFileHideReadOnly;
  // Capture has to start before the call, since the reason for declining is written to stderr and
  // not returned.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(choose_file(r).confirmed);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("missing file"), std::string::npos);
}

TEST_F(FileAnswerRulesTest, SavingOverAnExistingFileAsksFirst) {
  const std::string existing = home().write_file("prefs.ini", "[Preferences]\n");
  FileRequest r;
  r.save = true;
  r.filter = "Preference Files (*.ini)|*.ini||";
  r.default_extension = ".ini";
  r.initial_folder = home().path();
  r.flags = kFilePathMustExist | kFileOverwritePrompt | kFileHideReadOnly;

  // Expectations are queued in the order the prompts appear: the file dialog, then the question it
  // leads to. The picked name prefs gains .ini from default_extension, which is why the question
  // names prefs.ini, the file written above. Answering No turns the whole choice into a declined
  // one.
  prompts().expect_file_save().with_flags(kFileOverwritePrompt).pick_file("prefs");
  prompts().expect_message_box().with_text("prefs.ini already exists").answer(kAnswerNo);
  EXPECT_FALSE(choose_file(r).confirmed);

  prompts().expect_file_save().pick_file("prefs");
  prompts().expect_message_box().with_buttons(kYesNo).answer(kAnswerYes);
  EXPECT_EQ(choose_file(r).path(), existing);

  // No message box is scripted this time, because fresh.ini does not exist and there is nothing to
  // overwrite.
  prompts().expect_file_save().pick_file("fresh");
  EXPECT_EQ(choose_file(r).path(), home().file("fresh.ini")) << "a new file needs no question";
}

TEST_F(FileAnswerRulesTest, OpeningAMissingFileWithCreatePromptAsksFirst) {
  FileRequest r;
  r.initial_folder = home().path();
  r.flags = kFileCreatePrompt;
  prompts().expect_file_open().pick_file("new.txt");
  prompts().expect_message_box().with_text("does not exist").answer(kAnswerYes);
  EXPECT_EQ(choose_file(r).path(), home().file("new.txt"));
}

TEST_F(FileAnswerRulesTest, FolderColourAndFontAnswersReachTheCaller) {
  const std::string folder = home().path() + "/templates";
  std::filesystem::create_directories(folder);
  // Positional, in FontChoice's field order: height -13, then 100 tenths of a point (10 pt), then
  // weight 700. The comparison at the end covers every field, so losing one on the way fails the
  // test.
  FontChoice arial{"Arial", -13, 100, 700, false, false, false, 0, 0};
  prompts().expect_folder().with_text("Template Folder:").pick_folder(folder);
  prompts().expect_color().pick_color(rgb(255, 0, 0));
  prompts().expect_font().pick_font(arial);
  EXPECT_EQ(choose_folder({"Specify directory", "Template Folder:", home().path(), 0}), folder);
  // The request starts from blue and the scripted answer is red, so returning the initial colour
  // unchanged would be noticed.
  EXPECT_EQ(choose_color({rgb(0, 0, 255), kColorRgbInit, {}}), rgb(255, 0, 0));
  EXPECT_EQ(choose_font({}), arial);
}

}  // namespace
}  // namespace plat::prompt
