/*
 * Exercises IniFile mostly against the exact bytes on disk, so that a change in line endings,
 * spelling, order or encoding shows as a failure. A typical test lays out a file in the fixture's
 * home folder, acts on it and compares both the bytes and the values read back. Forked children
 * play another process, an ordinary user or a reader that might hang; they report by exit status,
 * because an expectation failing in a child would not be counted in the parent.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/store/AtomicFile.h"
#include "platform/store/IniFile.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TempDir.h"

namespace plat::store {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

class IniFileTest : public testkit::Fixture {
 protected:
  static std::string bytes(const std::string& path) { return testkit::file_bytes(path); }
  // Gives only the name: a test fills the file first with write_file or lets its first write
  // create it.
  std::string path() const { return home().file("node.tnf"); }
};

TEST_F(IniFileTest, SectionAndKeyNamesAreFoundIgnoringCase) {
  IniFile ini(path());
  ASSERT_TRUE(ini.write_string("sec", "Name", "Walk 1"));
  // A file that a write creates gets "\r\n" line ends; files that exist keep the ends they have,
  // as later tests show.
  EXPECT_EQ(bytes(path()), "[sec]\r\nName=Walk 1\r\n");
  EXPECT_EQ(ini.get_string("sec", "NAME", "none"), "Walk 1");
  EXPECT_EQ(ini.get_string("SEC", "name", "none"), "Walk 1");
  // Writing another spelling changes the same line, which keeps its own.
  ASSERT_TRUE(ini.write_string("Sec", "NAME", "Walk 2"));
  EXPECT_EQ(bytes(path()), "[sec]\r\nName=Walk 2\r\n");
  // The default is trimmed at its end too, so "none  " comes back as "none".
  EXPECT_EQ(ini.get_string("sec", "other", "none  "), "none");
}

TEST_F(IniFileTest, ValuesAreTrimmedAndOnePairOfQuotesRemoved) {
  home().write_file("node.tnf",
                    "[Values]\n"
                    "  quoted =  \"x\"  \n"
                    "single='y'\n"
                    "mixed=\"z'\n"
                    "lone=\"\n"
                    "inner=a \"b\" c\n"
                    "twice=\"\"w\"\"\n"
                    "empty=\n");
  IniFile ini(path());
  // Only a matching pair around the whole value is removed, and only once: ""w"" becomes "w",
  // while a lone quote, unlike quotes and quotes inside the value stay.
  const std::pair<const char*, const char*> cases[] = {
      {"quoted", "x"},        {"single", "y"},    {"mixed", "\"z'"}, {"lone", "\""},
      {"inner", "a \"b\" c"}, {"twice", "\"w\""}, {"empty", ""},
  };
  for (const auto& [key, expected] : cases)
    EXPECT_EQ(ini.get_string("values", key, "-"), expected) << key;
  // A value written with its quotes reads back without them.
  ASSERT_TRUE(ini.write_string("Values", "written", "\"x\""));
  EXPECT_EQ(ini.get_string("values", "written"), "x");
  // The raw entries keep them.
  EXPECT_EQ(ini.section_entries("values").back(),
            (std::pair<std::string, std::string>{"written", "\"x\""}));
}

TEST_F(IniFileTest, ANullValueRemovesOnlyThatLine) {
  const std::string before =
      "; hierarchy node\r\n[Node Information]\r\nTYPE=TRIAL\r\nNAME=Walk1\r\nPARENT=Session "
      "1\r\n\r\n"
      "[Child Count]\r\nNAME=3\r\n";
  home().write_file("node.tnf", before);
  IniFile ini(path());
  // Only the NAME in the given section goes. The NAME=3 under [Child Count], the comment line and
  // the blank line must stay.
  ASSERT_TRUE(ini.write_string("node information", "name", std::nullopt));
  EXPECT_EQ(bytes(path()),
            "; hierarchy node\r\n[Node Information]\r\nTYPE=TRIAL\r\nPARENT=Session 1\r\n\r\n"
            "[Child Count]\r\nNAME=3\r\n");
  // Removing what is not there succeeds and changes nothing.
  const std::string after = bytes(path());
  EXPECT_TRUE(ini.delete_key("Node Information", "NAME"));
  EXPECT_TRUE(ini.delete_key("No Section", "NAME"));
  EXPECT_EQ(bytes(path()), after);
  // Deleting from a file that does not exist succeeds and must not create it.
  EXPECT_TRUE(IniFile(home().file("missing.ini")).delete_key("s", "k"));
  EXPECT_FALSE(std::ifstream(home().file("missing.ini")).good());
}

TEST_F(IniFileTest, SeveralKeysWrittenAtOnceGiveWhatOneByOneGives) {
  const std::string before =
      "; hierarchy node\r\n[Node Information]\r\nTYPE=TRIAL\r\nHASCHILD=FALSE\r\n\r\n[Child "
      "Count]\r\nTRIAL=3\r\n";
  const std::vector<IniFile::Write> writes = {
      {"Child Count", "trial", "4"},   // changed, keeps its spelling
      {"Child Count", "REPORT", "1"},  // added to its section
      {"Node Information", "HASCHILD", "TRUE"},
      {"Node Information", "TYPE", std::nullopt},  // removed
      {"Notes", "Text", "new section"},
  };
  home().write_file("one.tnf", before);
  IniFile one(home().file("one.tnf"));
  // Builds the expected file with one call per key. A null value has to stay null on the way,
  // since it removes the key where an empty text would store an empty value.
  for (const auto& w : writes) {
    ASSERT_TRUE(one.write_string(
        w.section, w.key, w.value ? std::optional<std::string_view>(*w.value) : std::nullopt));
  }
  home().write_file("node.tnf", before);
  IniFile all(path());
  ASSERT_TRUE(all.write_strings(writes));
  EXPECT_EQ(bytes(path()), bytes(home().file("one.tnf")));
  // A key that cannot be written is left out and makes the result false; the rest is written.
  EXPECT_FALSE(all.write_strings({{"Child Count", "a=b", "1"}, {"Child Count", "TRIAL", "5"}}));
  EXPECT_EQ(all.get_string("Child Count", "TRIAL"), "5");
  // Had "a=b" been written as a key, its line a=b=1 would read back as key "a" with the value
  // "b=1".
  EXPECT_EQ(all.get_string("Child Count", "a"), "");
  EXPECT_TRUE(all.write_strings({}));
}

TEST_F(IniFileTest, ANullKeyRemovesTheWholeSection) {
  home().write_file("node.tnf", "[A]\nk=1\n; note\n\n[B]\nk=2\n\n[C]\nk=3\n");
  IniFile ini(path());
  // The heading, its keys and the blank line after them go, so [C] follows the blank line that
  // ends [A].
  ASSERT_TRUE(ini.write_string("b", std::nullopt, std::nullopt));
  EXPECT_EQ(bytes(path()), "[A]\nk=1\n; note\n\n[C]\nk=3\n");
  // Comment lines belong to the section they stand in, so "; note" goes with [A].
  EXPECT_TRUE(ini.delete_section("A"));
  EXPECT_EQ(bytes(path()), "[C]\nk=3\n");
}

TEST_F(IniFileTest, EnumerationsAreNulSeparatedLists) {
  home().write_file("node.tnf", "[One]\na=1\nB=2\n;c=3\nnot a key\n[Two]\n[one]\nd=4\n");
  IniFile ini(path());
  // Each name ends with a null byte, so "One" and "Two" take 4 + 4 = 8 bytes; the length is given
  // because a plain literal would stop at the first null. The repeated [one] is not listed again.
  EXPECT_EQ(ini.get_string(std::nullopt, std::nullopt), std::string("One\0Two\0", 8));
  // The commented line and the line without "=" are not keys, which leaves two names of two bytes
  // each.
  EXPECT_EQ(ini.get_string("ONE", std::nullopt), std::string("a\0B\0", 4));
  EXPECT_EQ(ini.get_string("Two", std::nullopt), "");
  EXPECT_EQ(ini.get_string("Three", std::nullopt), "");
  EXPECT_EQ(ini.key_names("one"), (std::vector<std::string>{"a", "B"}));
  // The first section of a name is the one read.
  EXPECT_EQ(ini.get_string("one", "d", "-"), "-");
}

TEST_F(IniFileTest, ASecondWriterIsSeenByTheNextRead) {
  // Two objects on one path act as two programs: neither may answer from contents it read before
  // the other wrote.
  IniFile first(path());
  IniFile second(path());
  ASSERT_TRUE(first.write_string("DATABASE", "OPEN NODE", ""));
  // A key stored with an empty value is present, so "" comes back and not the default.
  EXPECT_EQ(first.get_string("DATABASE", "OPEN NODE", "-"), "");
  ASSERT_TRUE(second.write_string("DATABASE", "OPEN NODE", "Patient 1/Session 2"));
  EXPECT_EQ(first.get_string("DATABASE", "OPEN NODE", "-"), "Patient 1/Session 2");

  // Another process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it does not return into the test run or run the exit
  // handlers it inherited from the parent.
  if (child == 0) {
    IniFile other(path());
    const bool ok = other.write_string("DATABASE", "PROCESS ID", "4242") &&
                    other.write_string("DATABASE", "OPEN NODE", "Patient 2");
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(first.get_int("database", "process id", 0), 4242);
  EXPECT_EQ(first.get_string("database", "open node"), "Patient 2");
}

TEST_F(IniFileTest, AnInterruptedWriteLeavesTheFileWhole) {
  IniFile ini(path());
  ASSERT_TRUE(ini.write_string("Node Information", "NAME", "Walk1"));
  const std::string good = bytes(path());
  {
    // The seam lives only in this block, so the write of "Walk3" after it goes through. fired()
    // shows that the failure came from the interruption and not from a refusal before it.
    InterruptedWriteSeam seam(5);
    EXPECT_FALSE(ini.write_string("Node Information", "NAME", "Walk2"));
    EXPECT_TRUE(seam.fired());
  }
  EXPECT_EQ(bytes(path()), good);
  EXPECT_EQ(ini.get_string("Node Information", "NAME"), "Walk1");
  EXPECT_TRUE(ini.write_string("Node Information", "NAME", "Walk3"));
  EXPECT_EQ(ini.get_string("Node Information", "NAME"), "Walk3");
}

TEST_F(IniFileTest, FileTextIsWindows1252AndMemoryTextUtf8) {
  IniFile ini(path());
  ASSERT_TRUE(ini.write_string("Patient", "Name", "Müller €5"));
  // In the file ü is the single byte FC and € the byte 80. The literal is split after \x80 because
  // a hex escape takes every hex digit that follows, and the 5 would become part of it; the "e"
  // after \xDF is split off for the same reason.
  EXPECT_EQ(bytes(path()),
            "[Patient]\r\nName=M\xFCller \x80"
            "5\r\n");
  home().write_file("old.ini",
                    "[S]\nk=Gr\xFC\xDF"
                    "e\n");
  EXPECT_EQ(IniFile(home().file("old.ini")).get_string("s", "K"), "Grüße");
  // Outside the code page.
  ASSERT_TRUE(ini.write_string("Patient", "Name", "Ωmega"));
  // The write still succeeds: a character without a code in the page is stored as "?", so it is
  // lost for good.
  EXPECT_EQ(ini.get_string("Patient", "Name"), "?mega");
  // Lines a write does not touch keep their bytes, whatever they hold.
  home().write_file("mixed.ini", "[S]\nutf8=\xC3\xA9\nodd=\x81\x8D\x9D\n");
  ASSERT_TRUE(IniFile(home().file("mixed.ini")).write_string("S", "new", "1"));
  // The added line takes the "\n" that the file already uses, not the "\r\n" of a new file.
  EXPECT_EQ(bytes(home().file("mixed.ini")), "[S]\nutf8=\xC3\xA9\nodd=\x81\x8D\x9D\nnew=1\n");
  // A file marked as UTF-8 stays UTF-8.
  home().write_file("utf8.ini", "\xEF\xBB\xBF[S]\nk=Ω\n");
  IniFile utf8(home().file("utf8.ini"));
  EXPECT_EQ(utf8.get_string("S", "k"), "Ω");
  ASSERT_TRUE(utf8.write_string("S", "j", "ü"));
  EXPECT_EQ(bytes(home().file("utf8.ini")), "\xEF\xBB\xBF[S]\nk=Ω\nj=ü\n");
}

TEST_F(IniFileTest, NewKeysAndSectionsGoWhereAPersonWouldPutThem) {
  home().write_file("node.tnf", "[A]\nk=1\n\n[B]\nx=1\n");
  IniFile ini(path());
  ASSERT_TRUE(ini.write_string("A", "m", "2"));
  // Blanks around the section name are dropped, giving [New]. The new section is set off by a
  // blank line, while the key "m" goes right after the last key of [A], before the blank line
  // there.
  ASSERT_TRUE(ini.write_string(" New ", "n", "3"));
  EXPECT_EQ(bytes(path()), "[A]\nk=1\nm=2\n\n[B]\nx=1\n\n[New]\nn=3\n");
  // The given keys replace all keys of the section, so "k" and "m" are gone, while the heading
  // keeps its spelling "A". The blanks around "two" are written as given and trimmed only when
  // get_string reads the value.
  ASSERT_TRUE(ini.write_section("a", {{"p", "1"}, {"q", " two "}}));
  EXPECT_EQ(bytes(path()), "[A]\np=1\nq= two \n\n[B]\nx=1\n\n[New]\nn=3\n");
  ASSERT_TRUE(ini.write_section("Child Count", {{"TRIAL", "4"}}));
  EXPECT_EQ(ini.section_entries("child count"), (Entries{{"TRIAL", "4"}}));
  EXPECT_EQ(ini.get_string("a", "q"), "two");
}

TEST_F(IniFileTest, NumbersReadTheirLeadingDigits) {
  home().write_file("node.tnf", "[N]\na=255\nb=12abc\nc=abc\nd=-7\ne=\"42\"\nf=\n");
  IniFile ini(path());
  // The default is for a missing key only: "g" gives 99, but "c" and "f" exist without a number
  // and give 0. Quotes are removed before the digits are read, so "e" gives 42.
  const std::pair<const char*, int32_t> cases[] = {{"a", 255}, {"b", 12}, {"c", 0}, {"d", -7},
                                                   {"e", 42},  {"f", 0},  {"g", 99}};
  for (const auto& [key, expected] : cases) EXPECT_EQ(ini.get_int("n", key, 99), expected) << key;
  // The smallest 32-bit number is written as a difference because 2147483648 by itself does not
  // fit the type.
  ASSERT_TRUE(ini.write_int("N", "h", -2147483647 - 1));
  EXPECT_EQ(ini.get_int("N", "h", 0), -2147483647 - 1);
}

TEST_F(IniFileTest, RefusesTextsThatWouldBreakTheFile) {
  IniFile ini(path());
  ASSERT_TRUE(ini.write_string("S", "k", "v"));
  const std::string before = bytes(path());
  // With its line breaks this value would add a heading and a key to the file.
  EXPECT_FALSE(ini.write_string("S", "k", "v\r\n[Other]\r\nk=injected"));
  EXPECT_FALSE(ini.write_string("S", "a=b", "v"));
  // The bracket would end the heading early, so the section would read back as "S".
  EXPECT_FALSE(ini.write_string("S]x", "k", "v"));
  EXPECT_FALSE(ini.write_string("S", "", "v"));
  EXPECT_FALSE(ini.write_string("", "k", "v"));
  EXPECT_FALSE(ini.write_string(std::nullopt, "k", "v"));
  EXPECT_FALSE(ini.write_section("S", {{"k", "line\nbreak"}}));
  EXPECT_EQ(bytes(path()), before);
  EXPECT_TRUE(ini.write_string(std::nullopt, std::nullopt, std::nullopt));  // nothing to flush
}

TEST_F(IniFileTest, PathsWithoutFolderOrWithOtherCaseFindTheirFile) {
  IniFile bare("Settings.ini");
  EXPECT_EQ(bare.path(), home().path() + "/.config/korvath/Settings.ini");
  // The folder is made before the write; further down, a write into a folder that does not exist
  // fails.
  std::filesystem::create_directories(home().file(".config/korvath"));
  ASSERT_TRUE(bare.write_string("S", "k", "v"));
  EXPECT_EQ(bytes(bare.path()), "[S]\r\nk=v\r\n");

  home().write_file("Hierarchy/Patient1.TNF", "[Node Information]\r\nNAME=Ann\r\n");
  // Both the backslashes and the letter case differ from the stored path, in the folder's name as
  // well as in the file's.
  IniFile stored(home().path() + "\\hierarchy\\patient1.tnf");
  EXPECT_EQ(stored.get_string("Node Information", "NAME"), "Ann");
  ASSERT_TRUE(stored.write_string("Node Information", "NAME", "Anne"));
  EXPECT_EQ(bytes(home().file("Hierarchy/Patient1.TNF")), "[Node Information]\r\nNAME=Anne\r\n");
  // The write must go into the file found, not make a second one under the spelling asked for.
  EXPECT_FALSE(std::ifstream(home().file("Hierarchy/patient1.tnf")).good());

  EXPECT_FALSE(IniFile(home().file("no/such/folder.ini")).write_string("S", "k", "v"));
  EXPECT_EQ(IniFile(home().file("missing.ini")).get_string("S", "k", "default"), "default");
}

}  // namespace
}  // namespace plat::store

namespace plat::store {
namespace {

// Runs `write` as an ordinary user (the superuser may write any file), in a child process when
// the tests run as the superuser. Returns what `write` returned.
template <typename Write>
bool as_ordinary_user(Write write) {
  if (::geteuid() != 0) return write();
  // The child works on its own copy of memory, so only what `write` does to files and its exit
  // status reach the caller.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is changed first, since the process may no longer change it once it has given up
    // the superuser's id. Status 2 tells a failed switch from the 0 or 1 that stands for the
    // result of `write`.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(write() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become an ordinary user";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(IniFilePermissions, AReadOnlyFileIsNotRewritten) {
  testkit::TempDir dir;
  // Replacing a file by a rename needs rights on the folder, not on the file. With the folder open
  // to everyone, a refusal can only come from the file itself.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string path = dir.write_file("locked.ini", "[S]\nk=1\n");
  const std::string open_path = dir.write_file("open.ini", "[S]\nk=1\n");
  // Hands both files to the user that as_ordinary_user switches to, so that they differ only in
  // their mode and not in who owns them.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(open_path.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(as_ordinary_user([&] { return IniFile(path).write_string("S", "k", "2"); }));
  EXPECT_EQ(IniFile(path).get_string("S", "k"), "1");
  // The same user can write the other file in the same folder, which shows that the refusal above
  // is due to mode 0444.
  EXPECT_TRUE(as_ordinary_user([&] { return IniFile(open_path).write_string("S", "k", "2"); }));
  EXPECT_EQ(IniFile(open_path).get_string("S", "k"), "2");
}

// A pipe, or a link to a device, under a settings file's name is no settings file: reading it
// gives the defaults at once instead of waiting for a writer or reading without end, and a write
// leaves it as it is. Each try runs in a child process, so that a wait shows as a failure.
TEST_F(IniFileTest, APipeOrADeviceUnderTheFilesNameIsNoSettingsFile) {
  const std::string pipe = home().file("pipe.tnf");
  // Nothing has the pipe open for writing, so an ordinary open for reading would wait here.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string device = home().file("device.tnf");
  ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
  for (const std::string& path : {pipe, device}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      IniFile ini(path);
      const bool defaults = ini.get_string("Node", "NAME", "none") == "none";
      const bool refused = !ini.write_string("Node", "NAME", "Walk 1");
      ::_exit(defaults && refused ? 0 : 1);
    }
    // This start value does not count as a normal exit, so a status that was never filled in fails
    // the check below.
    int status = -1;
    // Asks up to 500 times with 10 ms between, about five seconds in all, and stops as soon as the
    // child has ended.
    for (int waited = 0; waited < 500 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
      ::usleep(10000);
    // Zero means that the child still runs, so it is killed and collected. If the loop has already
    // collected it, this call fails with -1 and leaves the status as it was.
    if (::waitpid(child, &status, WNOHANG) == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << path << ": still reading after five seconds";
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path;
  }
  struct stat st {};
  // lstat looks at the path without opening it, so the check cannot wait on the pipe.
  ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left as it was";
}

}  // namespace
}  // namespace plat::store
