/*
 * Tests the copy, replace, delete and folder helpers, ini files, regional date and time text, and
 * the file dialogs. File tests use real files under the fixture's home folder and inspect the disk
 * after the call. Prompt tests first queue the box or dialog they expect along with its answer,
 * then make the call, and may read further details from the transcript. Regional settings are held
 * after reading, so a test that changes them has to read them again before formatting.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>
#include <type_traits>

#include "foundation/FilePrompts.h"
#include "foundation/FileUtilities.h"
#include "foundation/IniUtilities.h"
#include "foundation/LocaleFormat.h"
#include "foundation/VFileException.h"
#include "foundation/VFilenameWin.h"
#include "foundation/tests/FileTestSupport.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/gfx/Font.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/IntlSettings.h"
#include "platform/testkit/Fixture.h"

namespace {

using filetest::CurrentFolder;
using filetest::ReadFile;

// Guards checks that expect access to be refused, which cannot be relied on when the tests run as
// root.
bool RunningAsRoot() { return ::geteuid() == 0; }

class FileUtilitiesTest : public plat::testkit::Fixture {
 protected:
  std::string Write(const std::string& relative, const std::string& content = "x") {
    return home().write_file(relative, content);
  }
  std::string Path(const std::string& relative) const { return home().file(relative); }
};

TEST_F(FileUtilitiesTest, CopyWithHeaderWritesTheHeaderThenTheSource) {
  const std::string source = Write("in/source.dat", std::string(3000, 's'));
  // The length of the header is passed separately, and the header goes in front of the 3000 source
  // bytes.
  EXPECT_EQ(CopyFileWithHeader(source, Path("in/target.dat"), {}, "HEAD", 4), 1);
  EXPECT_EQ(ReadFile(Path("in/target.dat")), "HEAD" + std::string(3000, 's'));
  // The extension given here replaces that of the target, so target.dat becomes target.bak.
  // Without a header the copy equals the source.
  EXPECT_EQ(CopyFileWithHeader(source, Path("in/target.dat"), ".bak"), 1);
  EXPECT_EQ(ReadFile(Path("in/target.bak")), std::string(3000, 's'));
  EXPECT_EQ(CopyFileWithHeader(source, Path("in/plain")), 1);  // no extension is no extension
  EXPECT_TRUE(plat::files::file_exists(Path("in/plain")));
}

TEST_F(FileUtilitiesTest, FailedCopyThrowsAndKeepsTheOldTarget) {
  const std::string target = Write("out/target.dat", "good old data");
  // A try block is used instead of EXPECT_THROW because the cause in the exception is checked too.
  // ADD_FAILURE reports a copy that returns normally.
  try {
    CopyFileWithHeader(Path("missing.dat"), target);
    ADD_FAILURE() << "a copy from a missing file succeeded";
  } catch (const VFileException& error) {
    EXPECT_EQ(error.m_cause, VFileException::genericException);
  }
  EXPECT_EQ(ReadFile(target), "good old data");
  EXPECT_THROW(CopyFileWithHeader(Write("ok.dat"), Path("no/such/folder/t.dat")), VFileException);
  // The failed copy must leave no temporary file beside the target. The dot entries appear because
  // list_names returns them.
  std::vector<std::string> names;
  for (const auto& name : plat::files::list_names(Path("out/*"))) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "target.dat"}));
}

TEST_F(FileUtilitiesTest, CopyReportingShowsTheFileError) {
  // The box has to be queued before the call. Only one is expected, for the failing copy; the
  // successful copy afterwards must stay silent.
  prompts()
      .expect_message_box()
      .with_buttons(plat::prompt::kOk)
      .with_text("FILE ERROR: Copying file\n\n" + Path("missing.dat") + " to\n" + Path("t.dat") +
                 "\n\nOperation failed");
  // This variant turns the exception into a message and a result of 0. The last line reads
  // "Operation failed" because a missing source is reported with the generic cause, as the test
  // above shows.
  EXPECT_EQ(CopyFileReporting(Path("missing.dat"), Path("t.dat")), 0);
  EXPECT_EQ(CopyFileReporting(Write("s.dat", "abc"), Path("t.dat")), 1);
  EXPECT_EQ(ReadFile(Path("t.dat")), "abc");
}

TEST_F(FileUtilitiesTest, FileErrorTextsByCause) {
  // Only the causes with a text of their own are told apart. Others, such as 7, 0 and the unknown
  // 99, fall back to "Operation failed".
  const struct {
    int32_t cause;
    const char* text;
  } cases[] = {{2, "File not found"},   {5, "Access denied"},    {13, "Disk full"},
               {14, "End of file"},     {7, "Operation failed"}, {0, "Operation failed"},
               {99, "Operation failed"}};
  for (const auto& c : cases) EXPECT_STREQ(FileErrorText(c.cause), c.text) << c.cause;
  prompts().expect_message_box().with_text("FILE ERROR: Reading\nDisk full");
  ShowFileError(VFileException(VFileException::diskFull), "Reading");
}

TEST_F(FileUtilitiesTest, ReplaceKeepsTheOldTargetAsBackup) {
  const std::string target = Write("r/report.vrf", "version 1");
  // An older backup is already there and has to give way: version 1 moves into report.bak, version
  // 2 becomes the report, and version 0 is lost.
  Write("r/report.bak", "version 0");
  EXPECT_EQ(ReplaceFileKeepingBackup(Write("new.vrf", "version 2"), target, "bak"), 1);
  EXPECT_EQ(ReadFile(target), "version 2");
  EXPECT_EQ(ReadFile(Path("r/report.bak")), "version 1");
}

TEST_F(FileUtilitiesTest, AccessMaskAndForcedDelete) {
  const std::string file = Write("locked.txt");
  // The mask describes what is refused, so 0 means full access. A missing file gives 3, and the
  // file restricted below gives 2.
  EXPECT_EQ(GetFileAccessMask(file), 0);
  EXPECT_EQ(GetFileAccessMask(Path("none.txt")), 3);
  EXPECT_TRUE(SetFileAccess(file, 1));
  if (!RunningAsRoot()) {
    EXPECT_EQ(GetFileAccessMask(file), 2);
  }
  // Deleting has to work although access to the file was just restricted. A second call fails
  // because the file is gone.
  EXPECT_TRUE(ForceDeleteFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(ForceDeleteFile(file));
  EXPECT_FALSE(FileExists(""));
}

TEST_F(FileUtilitiesTest, SameFileAndNewerTestsCompareNamesIgnoringCase) {
  // a and b agree in size and, ignoring case, in name; only their folders differ. c has the same
  // name but 3 bytes instead of 5.
  const std::string a = Write("a/Walk.c3d", "12345");
  const std::string b = Write("b/walk.C3D", "12345");
  const std::string c = Write("c/walk.c3d", "123");
  plat::files::FileStatus status;
  ASSERT_TRUE(GetFileStatus(a, &status));
  EXPECT_EQ(status.size, 5);
  EXPECT_TRUE(GetFileStatus(a));
  EXPECT_FALSE(GetFileStatus(Path("none")));

  // Same modification times for a and b.
  struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
  // The times are set by hand because two files written in turn may differ. One million seconds
  // falls in January 1970, so c, written just now, is clearly newer than a.
  ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
  EXPECT_TRUE(IsSameFile(a, b));
  EXPECT_FALSE(IsSameFile(a, c));
  // Equal times count as not newer, so this holds for a and b as it does for the older a against
  // c.
  EXPECT_TRUE(IsNotNewer(a, b));
  EXPECT_TRUE(IsNotNewer(a, c));
  EXPECT_FALSE(IsNotNewer(c, a));
  // The new file is later than a, yet the answer is false because the names differ: the times
  // matter only between files of the same name.
  EXPECT_FALSE(IsNotNewer(a, Write("d/other.c3d")));
}

TEST_F(FileUtilitiesTest, FoldersAreMadeEnteredAndRemoved) {
  // MakeFolderPath and SafeRemoveFolder change the current folder of the whole process, so it has
  // to be restored for the tests that follow.
  CurrentFolder restore;
  // The last part is taken as a file name and is not created. On success the current folder
  // becomes the deepest new folder, which the relative call below builds on.
  EXPECT_TRUE(MakeFolderPath(Path("x\\y/z/walk.c3d")));
  EXPECT_TRUE(plat::files::folder_exists(Path("x/y/z")));
  EXPECT_FALSE(plat::files::path_exists(Path("x/y/z/walk.c3d")));
  EXPECT_EQ(plat::files::current_folder(), Path("x/y/z"));

  // A relative path is taken from the current folder once.
  EXPECT_TRUE(MakeFolderPath("r1/r2/"));
  EXPECT_TRUE(plat::files::folder_exists(Path("x/y/z/r1/r2")));
  EXPECT_FALSE(plat::files::path_exists(Path("x/y/z/r1/r1")));

  // A bare file name holds no folder to make, and a path with a drive letter is refused.
  EXPECT_FALSE(MakeFolderPath("walk.c3d"));
  EXPECT_FALSE(MakeFolderPath("C:\\data\\walk.c3d"));

  // Removing the current folder steps out of it first.
  EXPECT_TRUE(SafeRemoveFolder(Path("x/y/z/r1/r2/")));
  EXPECT_EQ(plat::files::current_folder(), Path("x/y/z/r1"));
  EXPECT_FALSE(SafeRemoveFolder(Path("x/y")));  // not empty
  EXPECT_FALSE(SafeRemoveFolder(""));
}

TEST_F(FileUtilitiesTest, WritableFolderProbeLeavesNothingBehind) {
  EXPECT_TRUE(IsFolderWritable(home().path().c_str()));
  // The probe tests the folder by creating a file of this name, so the file must be gone whether
  // or not the probe succeeded.
  EXPECT_FALSE(plat::files::path_exists(Path("KZKZKZKZ.KZK")));
  EXPECT_FALSE(IsFolderWritable(nullptr));
  EXPECT_FALSE(IsFolderWritable(Path("none").c_str()));
  if (RunningAsRoot()) GTEST_SKIP() << "permissions do not bind the superuser";
  Write("ro/keep.txt");
  ASSERT_TRUE(plat::files::set_access(Path("ro"), true, false));
  EXPECT_FALSE(IsFolderWritable(Path("ro").c_str()));
  EXPECT_FALSE(plat::files::path_exists(Path("ro/KZKZKZKZ.KZK")));
  // Files in a folder without write permission cannot be deleted by an ordinary user, so access is
  // given back before the test ends.
  plat::files::set_access(Path("ro"), true, true);
}

TEST_F(FileUtilitiesTest, FreeSpaceIsSixtyFourBit) {
  // Checked at compile time: with a 32-bit result, free space of 4 GiB or more would wrap around.
  static_assert(std::is_same_v<decltype(GetDiskFreeBytes("")), uint64_t>);
  struct statvfs info {};
  ASSERT_EQ(::statvfs(home().path().c_str(), &info), 0);
  // f_bavail counts blocks of f_frsize bytes available to ordinary users. Widening before the
  // multiplication keeps the product from overflowing where the fields are narrower.
  const uint64_t expected = uint64_t(info.f_bavail) * info.f_frsize;
  const uint64_t free = GetDiskFreeBytes(home().path());
  // Other writers may change the figure a little between the two readings.
  EXPECT_NEAR(double(free), double(expected), 64.0 * 1024 * 1024);
  EXPECT_EQ(GetDiskFreeBytes(""), 0u);
  EXPECT_GT(GetDiskSectorSize(home().path()), 0u);
  EXPECT_EQ(GetDiskSectorSize(Path("none/such")), 0u);
  EXPECT_EQ(ReserveGlobalBlock(1024), 0);
  EXPECT_EQ(ReserveGlobalBlock(16), 0);
}

TEST_F(FileUtilitiesTest, IniBooleansNumbersAndQuotedTexts) {
  const std::string ini = Path("setup.ini");
  EXPECT_TRUE(WriteIniString("Report", "Title", "\"x\"", ini));
  // Windows-style ini readers strip a pair of enclosing quotes. The marker stored in front of the
  // value lets ReadIniString return it with its quotes intact.
  EXPECT_NE(ReadFile(ini).find("Title=%QUOTED%\"x\""), std::string::npos);
  EXPECT_EQ(ReadIniString("Report", "Title", "", ini), "\"x\"");
  EXPECT_TRUE(WriteIniString("Report", "Plain", "walk \"fast\"", ini));
  EXPECT_EQ(ReadIniString("Report", "Plain", "", ini), "walk \"fast\"");
  EXPECT_EQ(ReadIniString("Report", "Missing", "default", ini), "default");

  const struct {
    const char* stored;
    bool expected;
  } bools[] = {{"yes", true}, {"YES", true}, {"Yes", true},
               {"1", false},  {"No", false}, {"true", false}};
  for (const auto& c : bools) {
    ASSERT_TRUE(WriteIniString("Flags", "Value", c.stored, ini));
    // The default is the opposite of the expected value, so falling back to it cannot pass for a
    // correct reading.
    EXPECT_EQ(ReadIniBool("Flags", "Value", !c.expected, ini), c.expected) << c.stored;
  }
  EXPECT_TRUE(ReadIniBool("Flags", "Missing", true, ini));
  EXPECT_FALSE(ReadIniBool("Flags", "Missing", false, ini));
  EXPECT_TRUE(WriteIniBool("Flags", "Saved", true, ini));
  EXPECT_NE(ReadFile(ini).find("Saved=Yes"), std::string::npos);
  EXPECT_TRUE(WriteIniInt("Flags", "Count", -42, ini));
  EXPECT_NE(ReadFile(ini).find("Count=-42"), std::string::npos);

  EXPECT_TRUE(DeleteIniSection("Flags", ini));
  EXPECT_EQ(ReadFile(ini).find("[Flags]"), std::string::npos);
  // Deleting one section must leave the values of the others readable.
  EXPECT_EQ(ReadIniString("Report", "Title", "", ini), "\"x\"");
}

// Builds a time from local calendar fields, so the expected texts hold in any time zone. tm counts
// years from 1900 and months from 0: 2026 and 3 become 126 and 2. The -1 lets mktime work out
// whether daylight saving applies.
time_t LocalTime(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST_F(FileUtilitiesTest, RegionalDatesAndTimes) {
  const time_t afternoon = LocalTime(2026, 3, 7, 15, 5);
  const time_t morning = LocalTime(2026, 3, 7, 9, 5);
  // The settings are read before anything is stored, so the first three checks describe the
  // defaults: a 12-hour clock without a leading zero, and month first.
  ReadIntlSettings();
  EXPECT_EQ(FormatLocaleTime(afternoon), "3:05 pm");
  EXPECT_EQ(FormatLocaleTime(morning), "9:05 am");
  EXPECT_EQ(FormatLocaleDate(afternoon), "03/07/26");

  // iTime chooses the 24-hour clock with 1 and the 12-hour clock with 0, and iTLZero pads the
  // hour. For 15:05 the last row gives 15 - 12 = 3, padded to "03:05 pm".
  const struct {
    const char* time_format;
    const char* leading_zero;
    const char* separator;
    const char* expected;
  } times[] = {{"1", "0", ":", "15:05"}, {"1", "1", ".", "15.05"}, {"0", "1", ":", "03:05 pm"}};
  for (const auto& c : times) {
    plat::store::write_intl("iTime", c.time_format);
    plat::store::write_intl("iTLZero", c.leading_zero);
    plat::store::write_intl("sTime", c.separator);
    ReadIntlSettings();
    EXPECT_EQ(FormatLocaleTime(afternoon), c.expected) << c.time_format << c.leading_zero;
  }
  plat::store::write_intl("iTime", "1");
  plat::store::write_intl("iTLZero", "0");
  ReadIntlSettings();
  // The separator is still the ":" of the last row. The 24-hour form adds no "am".
  EXPECT_EQ(FormatLocaleTime(morning), "9:05");

  // Orders 0, 1 and 2 put the month, the day and the year first. An unknown order such as 7 falls
  // back to month first, and only the first character of the separator is used, so "-." gives
  // "07-03-26".
  const struct {
    const char* order;
    const char* separator;
    const char* expected;
  } dates[] = {{"0", "/", "03/07/26"},
               {"1", ".", "07.03.26"},
               {"2", "-", "26-03-07"},
               {"7", "/", "03/07/26"},
               {"1", "-.", "07-03-26"}};
  for (const auto& c : dates) {
    plat::store::write_intl("iDate", c.order);
    plat::store::write_intl("sDate", c.separator);
    ReadIntlSettings();
    EXPECT_EQ(FormatLocaleDate(afternoon), c.expected) << c.order << c.separator;
  }
  // Read once: a later change is seen only when the settings are read again.
  plat::store::write_intl("sDate", "/");
  EXPECT_EQ(FormatLocaleDate(afternoon), "07-03-26");
  // Brings the settings in memory back in line with the stored ones before the test ends.
  ReadIntlSettings();
}

class FilePromptTest : public FileUtilitiesTest {
 protected:
  FilePromptTest() : scope_(module_) {
    static constexpr plat::res::StringEntry kTexts[] = {
        {100, "Open %s file"}, {101, "C3D Files (*.c3d)|*.c3d||"}, {102, "Choose a trial"}};
    module_.add_strings(kTexts);
  }
  // The module is declared before the scope that installs it, so it is built first and destroyed
  // last. Swapping the two would initialize the scope from a module that does not exist yet.
  plat::res::ResourceModule module_{"test"};
  plat::res::ScopedResourceModule scope_;
};

TEST_F(FilePromptTest, PromptForFileAsksInThePathsFolder) {
  // PromptForFile moves the current folder to that of the chosen file, as checked below, so it has
  // to be restored.
  CurrentFolder restore;
  const std::string chosen = Write("trials/walk.c3d");
  prompts()
      .expect_file_open()
      .with_caption("Open c3d file")
      .with_filter("C3D Files (*.c3d)|*.c3d||")
      .with_flags(plat::prompt::kFileMustExist | plat::prompt::kFileHideReadOnly)
      .pick_file(chosen);
  std::string path = Path("trials/old.c3d");
  // Text 100 is a format filled with the extension without its dot, giving "Open c3d file". Text
  // 101 is the filter and is used as it stands.
  EXPECT_EQ(PromptForFile(path, ".c3d", 100, 101, 2), 1);
  EXPECT_EQ(path, chosen);
  EXPECT_EQ(plat::files::current_folder(), Path("trials"));
  const auto* request = prompts().transcript().back().file();
  ASSERT_NE(request, nullptr);
  // The dialog starts with a pattern made from the extension, not with the old file name; the
  // folder does come from the old path.
  EXPECT_EQ(request->initial_name, "*.c3d");
  EXPECT_EQ(request->initial_folder, Path("trials"));
  EXPECT_EQ(request->default_extension, "c3d");
  EXPECT_FALSE(request->has(plat::prompt::kFileExplorer));

  // Cancelling returns 0 and leaves the path as it was. The extension also works without its dot.
  prompts().expect_file_save().with_flags(0x806).cancel();
  EXPECT_EQ(PromptForFile(path, "c3d", 0, 0, 0), 0);
  EXPECT_EQ(path, chosen);
  EXPECT_TRUE(prompts().transcript().back().file()->filter.empty());
}

TEST_F(FilePromptTest, PromptForFileInFolderAddsAllFilesAndKeepsTheFolder) {
  const std::string chosen = Write("session/run.c3d");
  std::string folder = Path("session/");
  std::string path;
  prompts()
      .expect_file_open()
      .with_caption("Choose a trial")
      .with_filter("C3D Files (*.c3d)|*.c3d|All Files (*.*)|*.*||")
      .with_flags(plat::prompt::kFileExplorer)
      .pick_file(chosen);
  // The entry for all files goes in before the closing "||" of the filter, so "...|*.c3d||"
  // becomes "...|*.c3d|All Files (*.*)|*.*||".
  EXPECT_EQ(PromptForFileInFolder(102, 101, 1, folder, path, "c3d"), 1);
  EXPECT_EQ(path, chosen);
  EXPECT_EQ(folder, Path("session/"));

  prompts().expect_file_open().with_filter("All Files (*.*)|*.*||").cancel();
  EXPECT_EQ(PromptForFileInFolder(0, 0, 1, folder, path, ""), 0);
}

TEST_F(FilePromptTest, BrowseOpenAndSaveTakeTheChosenPath) {
  const std::string existing = Write("data/run.c3d");
  VFilenameWin file(Path("data/walk.c3d"));
  prompts()
      .expect_file_open()
      .with_caption("Trial")
      .with_filter("C3D files|*.c3d||")
      .with_flags(plat::prompt::kFileMustExist | plat::prompt::kFilePathMustExist)
      .pick_file(existing);
  // The filter joins the given description with the extension the object has at the time. The
  // chosen path then replaces the object's own.
  EXPECT_TRUE(file.BrowseOpen("Trial", true, true, true, "C3D files"));
  EXPECT_EQ(file.GetFullPath().str(), existing);
  const auto* request = prompts().transcript().back().file();
  EXPECT_EQ(request->initial_folder, Path("data"));
  EXPECT_EQ(request->initial_name, "walk.c3d");

  prompts().expect_file_save().cancel();
  // Cancelling returns false and keeps the name. This call offers "run" without its extension,
  // whereas the open dialog above showed the full "walk.c3d".
  EXPECT_FALSE(file.BrowseSave("Save", false, true, false, ""));
  EXPECT_EQ(file.GetFullPath().str(), existing);
  EXPECT_EQ(prompts().transcript().back().file()->initial_name, "run");
}

TEST(FilePrompts, MakeFontFillsTheRequest) {
  plat::gfx::Font font;
  // Set beforehand to show that MakeFont resets what the caller left in the font.
  font.italic = true;
  EXPECT_TRUE(MakeFont(font, -12, true, true, "Courier New"));
  EXPECT_EQ(font.height, -12);
  // 700 is the usual weight for bold and 400 for normal. The second call reuses the same font, so
  // the bold weight and the fixed pitch have to be cleared again.
  EXPECT_EQ(font.weight, 700);
  EXPECT_EQ(font.pitch_and_family, 1);
  EXPECT_FALSE(font.italic);
  EXPECT_EQ(font.face, "Courier New");
  EXPECT_TRUE(MakeFont(font, 10, false, false, "Arial"));
  EXPECT_EQ(font.weight, 400);
  EXPECT_EQ(font.pitch_and_family, 0);
}

}  // namespace
