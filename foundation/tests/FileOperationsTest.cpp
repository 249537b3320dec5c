/*
 * Exercises the file operations, both free functions and VFilenameWin methods, on real files. The
 * fixture creates small files under its home folder, and the tests check return values together
 * with what is left on disk, because a refused operation has to leave the files as they were.
 * Tests of bare names switch the current folder for the length of a scope. The network name tests
 * extend the same fixture and describe mapped drives and shares through registry values, so they
 * need no real connection.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "foundation/FileOperations.h"
#include "foundation/ShareMapping.h"
#include "foundation/VFilenameWin.h"
#include "foundation/tests/FileTestSupport.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Trash.h"
#include "platform/store/Registry.h"
#include "platform/testkit/Fixture.h"

namespace {

using plat::store::Hive;
using plat::store::RegValue;

using filetest::CurrentFolder;
using filetest::ReadFile;

class FileOperationsTest : public plat::testkit::Fixture {
 protected:
  // Tests write into folders they never create first, so the home folder has to make missing
  // parents. The result is the full path of the file, ready to pass to the function under test.
  std::string Write(const std::string& relative, const std::string& content = "x") {
    return home().write_file(relative, content);
  }
  std::string Path(const std::string& relative) const { return home().file(relative); }
};

TEST_F(FileOperationsTest, MakeUniqueNameNumbersFromTwo) {
  std::string free = Path("trials/run.c3d");
  const std::string before = free;
  MakeUniqueName(free);
  // A name that is not taken comes back unchanged, without a number.
  EXPECT_EQ(free, before);

  Write("trials/run.c3d");
  Write("trials/run2.c3d");
  std::string taken = Path("trials/run.c3d");
  MakeUniqueName(taken);
  // Numbering starts at 2 and takes the first free number: run and run2 exist, so the answer is
  // run3.
  EXPECT_EQ(taken, Path("trials/run3.c3d"));

  // The only dot is in the folder name and must not count as the start of an extension. The number
  // goes after "notes", not before ".v1".
  Write("trials.v1/notes");
  std::string no_extension = Path("trials.v1/notes");
  MakeUniqueName(no_extension);
  EXPECT_EQ(no_extension, Path("trials.v1/notes2"));

  VFilenameWin file(Path("trials/run.c3d"));
  file.MakeUnique();
  EXPECT_EQ(file.GetName().str(), "run3");
}

TEST_F(FileOperationsTest, FindMatchingFilesListsTheFolderByExtension) {
  Write("data/walk.c3d");
  // The upper-case extension still has to match ".c3d", while the file in the subfolder must stay
  // out of the result.
  Write("data/Run.C3D");
  Write("data/run.avi");
  Write("data/sub/deep.c3d");
  const VFilenameWin trial(Path("data/walk.c3d"));
  std::vector<VFilenameWin> found;
  trial.FindMatchingFiles(found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].GetFullPath().str(), Path("data/Run.C3D"));
  EXPECT_EQ(found[1].GetFullPath().str(), Path("data/walk.c3d"));

  VFilenameWin movies(trial);
  movies.SetExtension(".avi");
  // The list still holds the two trials from the first search. Finding one entry afterwards shows
  // that the call replaces the contents instead of adding to them.
  movies.FindMatchingFiles(found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].GetName().str(), "run");
}

TEST_F(FileOperationsTest, FindMatchingFilesWithoutAFolderListsTheCurrentFolder) {
  Write("work/a.c3d");
  Write("work/b.c3d");
  Write("work/c.txt");
  CurrentFolder inside(Path("work"));
  std::vector<VFilenameWin> found;
  VFilenameWin("walk.c3d").FindMatchingFiles(found);
  ASSERT_EQ(found.size(), 2u);
  // A search without a folder returns bare names. They mean the right files only while the current
  // folder stays the same, so the checks run inside the scope.
  EXPECT_EQ(found[0].GetFullPath().str(), "a.c3d");
  EXPECT_FALSE(found[0].HasFolder());
  // No file named x.c3d exists; only its extension selects what is deleted. The result counts the
  // deleted files, here a.c3d and b.c3d.
  EXPECT_EQ(VFilenameWin("x.c3d").DeleteMatchingFiles(), 2);
  EXPECT_TRUE(plat::files::file_exists("c.txt"));
}

TEST_F(FileOperationsTest, ExistenceNeedsANameAndTheFolderTestNeedsAFolder) {
  Write("data/walk.c3d");
  // The final separator makes this a folder with no file name, so the folder test succeeds while
  // the file test fails.
  const VFilenameWin folder_only(Path("data") + "/");
  EXPECT_TRUE(folder_only.FolderExists());
  EXPECT_FALSE(folder_only.Exists());
  EXPECT_TRUE(VFilenameWin(Path("data/walk.c3d")).Exists(true, true));
  EXPECT_FALSE(VFilenameWin(Path("data/none.c3d")).Exists());
  // A bare name does not fall back to the current folder here: without a folder part the answer is
  // false.
  EXPECT_FALSE(VFilenameWin("walk.c3d").FolderExists());
}

TEST_F(FileOperationsTest, RenameToRespectsAnExistingTarget) {
  Write("a.c3d", "first");
  Write("b.c3d", "second");
  VFilenameWin a(Path("a.c3d"));
  const VFilenameWin b(Path("b.c3d"));
  // The default is to refuse an existing target, and both files must keep their contents.
  EXPECT_FALSE(a.RenameTo(b));
  EXPECT_EQ(ReadFile(Path("a.c3d")), "first");
  EXPECT_EQ(ReadFile(Path("b.c3d")), "second");

  // With both flags set the target is replaced and the object takes over the new name, which is
  // why a equals b afterwards.
  EXPECT_TRUE(a.RenameTo(b, true, true));
  EXPECT_EQ(ReadFile(Path("b.c3d")), "first");
  EXPECT_FALSE(plat::files::path_exists(Path("a.c3d")));
  EXPECT_EQ(a, b);

  // This moves the file from b.c3d to c.c3d, but the object keeps naming b.c3d, where nothing is
  // left.
  EXPECT_TRUE(a.RenameTo(VFilename(Path("c.c3d"))));
  EXPECT_EQ(a, b);  // without adopting the name stays
  EXPECT_FALSE(VFilenameWin(Path("missing.c3d")).RenameTo(VFilename(Path("d.c3d"))));
}

TEST_F(FileOperationsTest, ExchangeSwapsContentsAndOptionallyNames) {
  Write("x/a.txt", "alpha");
  Write("x/b.txt", "beta");
  VFilenameWin a(Path("x/a.txt"));
  VFilenameWin b(Path("x/b.txt"));
  EXPECT_TRUE(a.Exchange(b));
  EXPECT_EQ(ReadFile(Path("x/a.txt")), "beta");
  EXPECT_EQ(ReadFile(Path("x/b.txt")), "alpha");
  // The second exchange puts the contents back and also swaps the names held by the objects.
  // Object a named a.txt with "beta" in it; now it names b.txt, which holds "beta" again, so the
  // object has followed its data.
  EXPECT_TRUE(a.Exchange(b, true));
  EXPECT_EQ(ReadFile(Path("x/a.txt")), "alpha");
  EXPECT_EQ(a.GetName().str(), "b");
  EXPECT_EQ(ReadFile(a.GetFullPath()), "beta");
  std::vector<std::string> names;
  ListFiles(Path("x/*.*"), names, plat::files::kAttrArchive);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));  // no parked file left behind

  VFilenameWin missing(Path("x/none.txt"));
  EXPECT_FALSE(a.Exchange(missing));
}

TEST_F(FileOperationsTest, MakeFoldersCreatesEachLevel) {
  VFilenameWin file(Path("a/b/c/x.txt"));
  // MakeFolder creates a single level and fails because a and a/b do not exist yet. MakeFolders
  // creates all three, and calling it again on existing folders still succeeds.
  EXPECT_FALSE(file.MakeFolder());
  EXPECT_TRUE(file.MakeFolders());
  EXPECT_TRUE(plat::files::folder_exists(Path("a/b/c")));
  EXPECT_TRUE(file.MakeFolders());

  // Both kinds of separator are accepted in one path. What follows the last one is taken as a file
  // name, so r is not created.
  EXPECT_TRUE(MakeDirs(Path("p\\q/r")));  // the last level has no final separator
  EXPECT_TRUE(plat::files::folder_exists(Path("p/q")));
  EXPECT_FALSE(plat::files::path_exists(Path("p/q/r")));
  // Network paths are refused, whichever separator they are written with.
  EXPECT_FALSE(MakeDirs("\\\\server\\share\\x\\"));
  EXPECT_FALSE(VFilenameWin("//server/share/x/y.txt").MakeFolders());

  // An ordinary file stands where a folder is needed, so nothing can be created below it.
  Write("plain");
  EXPECT_FALSE(MakeDirs(Path("plain/sub/")));
}

TEST_F(FileOperationsTest, ListingsOfSubfoldersAndExtensions) {
  Write("data/walk.c3d");
  Write("data/run.c3d");
  Write("data/notes.txt");
  Write("data/Trials/x");
  Write("data/archive/y");
  std::vector<std::string> names;
  ListSubfolders(Path("data"), names, true, true);
  // Sorting ignores case: by character code "Trials" would come before "archive". With both flags
  // set the entries are bare names with a final separator; with both clear they are full paths
  // without one.
  EXPECT_EQ(names, (std::vector<std::string>{"archive/", "Trials/"}));
  ListSubfolders(Path("data\\"), names, false, false);
  EXPECT_EQ(names, (std::vector<std::string>{Path("data/archive"), Path("data/Trials")}));

  ListFilesWithExtension(Path("data"), names, ".c3d", true, true);
  // The first flag leaves out the folder and the second the extension, as the call two steps below
  // shows by keeping extensions with only the first set.
  EXPECT_EQ(names, (std::vector<std::string>{"run", "walk"}));
  ListFilesWithExtension(Path("data"), names, ".c3d", false, false);
  EXPECT_EQ(names, (std::vector<std::string>{Path("data/run.c3d"), Path("data/walk.c3d")}));
  ListFilesWithExtension(Path("data"), names, "", true, false);
  // This listing is not limited to files: it includes the dot entries and the subfolders, sorted
  // without regard to case.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "archive", "notes.txt", "run.c3d", "Trials",
                                             "walk.c3d"}));
  ListFilesWithExtension("", names, ".c3d", true, false);
  EXPECT_TRUE(names.empty());

  {
    CurrentFolder inside(Path("data"));
    ListSubfolders("", names, false, false);
    EXPECT_EQ(names, (std::vector<std::string>{"archive", "Trials"}));
  }

  // The entry already in the list survives, so this call adds to the list, whereas ListSubfolders
  // and ListFilesWithExtension above start it afresh.
  names = {"kept"};
  ListFiles(Path("data/*.txt"), names, 0);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "notes.txt"}));
  ListFiles("", names);
  EXPECT_TRUE(names.empty());
}

TEST_F(FileOperationsTest, ByteSumSizeAndContents) {
  // Bytes count as unsigned: 0xFF + 0x01 gives 255 + 1 = 256. Signed characters would give 0, and
  // a sum kept in one byte would wrap to 0 as well.
  Write("sum.bin", std::string("\xFF\x01", 2));
  uint32_t sum = 0;
  EXPECT_TRUE(VFilenameWin(Path("sum.bin")).GetByteSum(sum));
  EXPECT_EQ(sum, 256u);
  EXPECT_FALSE(VFilenameWin(Path("none.bin")).GetByteSum(sum));

  // The mixed line endings must come back byte for byte, which a read that translates text would
  // not do.
  Write("text.txt", "line 1\r\nline 2\n");
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(VFilenameWin(Path("text.txt")).ReadAll(bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "line 1\r\nline 2\n");

  Write("same.txt", "line 1\r\nline 2\n");
  // This file starts with the whole of text.txt. Comparing only up to the shorter end would call
  // them equal, so the test tries both directions.
  Write("longer.txt", "line 1\r\nline 2\nmore");
  const VFilenameWin text(Path("text.txt"));
  EXPECT_TRUE(text.CompareContents(VFilename(Path("same.txt"))));
  EXPECT_FALSE(text.CompareContents(VFilename(Path("longer.txt"))));
  EXPECT_FALSE(VFilenameWin(Path("longer.txt")).CompareContents(text));
  EXPECT_FALSE(text.CompareContents(VFilename(Path("none.txt"))));
}

TEST_F(FileOperationsTest, SizesAboveFourGibibytesAreKeptWhole) {
  const std::string path = Path("large.bin");
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // The size is 5 * 2^30 + 7 = 5368709127 bytes. Kept in 32 bits it would shrink to 1073741831, so
  // a truncated result cannot pass.
  const int64_t size = (int64_t(5) << 30) + 7;  // sparse: takes no room on disk
  // The result is stored so that the descriptor is closed before the skip below leaves the test.
  const bool sized = ::ftruncate(fd, size) == 0;
  ::close(fd);
  if (!sized) GTEST_SKIP() << "the file system holds no files this large";
  int64_t read_size = 0;
  EXPECT_TRUE(VFilenameWin(path).GetSize(read_size));
  EXPECT_EQ(read_size, size);
  EXPECT_EQ(GetWideFileSize(Utf8ToWide(path)), size);
}

TEST_F(FileOperationsTest, CopyMoveAndAppend) {
  Write("src.txt", "abc");
  const VFilenameWin target(Path("dst.txt"));
  // The object called is the destination and the argument is the source; MoveFrom and AppendFrom
  // follow the same direction.
  EXPECT_TRUE(target.CopyFrom(VFilename(Path("src.txt"))));
  EXPECT_EQ(ReadFile(Path("dst.txt")), "abc");
  const std::string block(5000, 'z');
  Write("more.txt", block);
  EXPECT_TRUE(target.AppendFrom(VFilename(Path("more.txt"))));
  EXPECT_EQ(ReadFile(Path("dst.txt")), "abc" + block);
  // Appending does not create a missing destination.
  EXPECT_FALSE(VFilenameWin(Path("none.txt")).AppendFrom(VFilename(Path("more.txt"))));

  // dst.txt exists, so the move is refused and src.txt stays available for the next move.
  EXPECT_FALSE(target.MoveFrom(VFilename(Path("src.txt"))));  // no overwrite
  const VFilenameWin moved(Path("moved.txt"));
  EXPECT_TRUE(moved.MoveFrom(VFilename(Path("src.txt"))));
  EXPECT_FALSE(plat::files::path_exists(Path("src.txt")));
  EXPECT_TRUE(moved.Delete());
  EXPECT_FALSE(moved.Delete());
}

TEST_F(FileOperationsTest, RemoveAndMoveFolders) {
  Write("old/a.txt");
  Write("old/b.c3d");
  Write("old/sub/c.txt");
  VFilenameWin folder(Path("old/x.txt"));
  // A false result does not mean nothing happened: the files directly in the folder are already
  // deleted, and only the subfolder with its contents remains.
  EXPECT_FALSE(folder.RemoveFolder(true));  // the subfolder stays, so the folder does too
  EXPECT_FALSE(plat::files::path_exists(Path("old/a.txt")));
  EXPECT_TRUE(plat::files::path_exists(Path("old/sub/c.txt")));

  Write("taken/z.txt");
  EXPECT_FALSE(folder.MoveFolderTo(VFilename(Path("taken/y.txt"))));
  EXPECT_TRUE(plat::files::path_exists(Path("taken/z.txt")));
  // The last flag makes the object adopt the new folder. Its own file name stays x; the y.txt of
  // the argument serves only to name the folder.
  EXPECT_TRUE(folder.MoveFolderTo(VFilename(Path("new/y.txt")), false, true));
  EXPECT_EQ(folder.GetFolder().str(), Path("new"));
  EXPECT_EQ(folder.GetName().str(), "x");
  EXPECT_TRUE(plat::files::path_exists(Path("new/sub/c.txt")));

  // Despite its name this folder holds a file, which RemoveFolder(true) deletes first. With no
  // subfolder in the way, the folder goes too.
  Write("empty/keep.txt");
  VFilenameWin empty(Path("empty/keep.txt"));
  EXPECT_TRUE(empty.RemoveFolder(true));
  EXPECT_FALSE(plat::files::path_exists(Path("empty")));
}

TEST_F(FileOperationsTest, WidePathsAndTheTrash) {
  // The non-ASCII letter takes two bytes in UTF-8 but one wide character, so a faulty conversion
  // would miss the file.
  const std::string path = Write("Ä wide.txt", "12345");
  const WideString wide = Utf8ToWide(path);
  EXPECT_TRUE(WideFileExists(wide));
  EXPECT_EQ(GetWideFileSize(wide), 5);
  // The wide functions report through numbers: 0 for a successful delete, and -1 for a failed
  // delete or for the size of a missing file.
  EXPECT_EQ(DeleteFileWide(wide), 0);
  EXPECT_EQ(DeleteFileWide(wide), -1);
  EXPECT_EQ(GetWideFileSize(wide), -1);
  EXPECT_FALSE(WideFileExists(wide));

  const std::string doomed = Write("doomed.txt", "keep me");
  EXPECT_TRUE(DeleteToRecycleBin(doomed));
  EXPECT_FALSE(plat::files::path_exists(doomed));
  // The file leaves its folder but is kept in the trash together with the path it came from.
  const auto items = plat::files::Trash().items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].original_path, doomed);
  EXPECT_FALSE(DeleteToRecycleBin(doomed));
}

TEST_F(FileOperationsTest, CopyFolderTakesFilesAndSubfolders) {
  Write("from/a.txt", "a");
  Write("from/sub/b.txt", "b");
  EXPECT_TRUE(CopyFolder(Path("from"), Path("to"), false, true));
  EXPECT_EQ(ReadFile(Path("to/a.txt")), "a");
  EXPECT_EQ(ReadFile(Path("to/sub/b.txt")), "b");
  EXPECT_FALSE(CopyFolder(Path("none"), Path("to2"), true, false));
}

TEST_F(FileOperationsTest, StatusTimesAndTheirText) {
  const std::string path = Write("t.txt");
  int64_t modified = 0;
  EXPECT_TRUE(GetPathModificationTime(path, modified));
  EXPECT_GT(modified, 0);
  std::string text;
  EXPECT_TRUE(VFilenameWin(path).GetModificationTimeText(text));
  // The text has the fixed form of ctime, such as "Sat Mar  7 15:05:00 2026": 24 characters and a
  // newline make 25.
  EXPECT_EQ(text.size(), 25u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text, TimeToText(modified));
  EXPECT_FALSE(VFilenameWin(Path("none")).GetCreationTimeText(text));
  int64_t unused = 0;
  EXPECT_FALSE(GetPathAccessTime(Path("none"), unused));
}

TEST_F(FileOperationsTest, NamesOfThePathAndTheProgram) {
  std::string component;
  EXPECT_TRUE(GetLastPathComponent("C:\\data\\walk.c3d", component));
  EXPECT_EQ(component, "walk.c3d");
  // Without a separator there is no last component to split off, so the call fails even though the
  // text is a usable file name.
  EXPECT_FALSE(GetLastPathComponent("walk.c3d", component));
  const std::string program = GetProgramFolder();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.back(), '/');
  VFilenameWin file("x.c3d");
  file.SetFolderToProgramFolder();
  // Passing true keeps the final separator, which the program folder also carries; without it
  // GetFolder leaves the separator off.
  EXPECT_EQ(file.GetFolder(true).str(), program);
  EXPECT_EQ(file.GetName().str(), "x");
  // Unlike SetFolderToProgramFolder, which kept the name x, this call drops the file name as well.
  file.SetToProgramFolder();
  EXPECT_FALSE(file.HasName());
  std::string host;
  EXPECT_TRUE(GetHostName(host));
  EXPECT_FALSE(host.empty());
}

TEST_F(FileOperationsTest, NetworkPathsAreRecognised) {
  // A network path needs both a server and a share, so "//server" alone does not count. Either
  // kind of slash is accepted.
  const struct {
    const char* path;
    bool unc;
  } cases[] = {{"\\\\server\\share\\x.avi", true},
               {"//server/share/x.avi", true},
               {"//server", false},
               {"/data/x.avi", false},
               {"C:\\x.avi", false},
               {"x.avi", false}};
  for (const auto& c : cases) EXPECT_EQ(VFilenameWin(c.path).IsUNC(), c.unc) << c.path;
}

class NetworkNameTest : public FileOperationsTest {
 protected:
  void AddShare(const std::string& name, const std::string& local_folder) {
    // An ASSERT in a helper returns from the helper only. The calling test goes on, so its own
    // checks would fail as well.
    ASSERT_TRUE(plat::store::Registry::current().set_value(
        Hive::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Shares", name,
        RegValue::multi_string(
            {"CSCFlags=0", "MaxUses=4294967295", "Path=" + local_folder, "Type=0"})));
  }
  // Expected folders are built from the host name found at run time, so these tests do not depend
  // on the machine.
  static std::string Host() {
    std::string host;
    GetHostName(host);
    return host;
  }
};

TEST_F(NetworkNameTest, MappedDriveGivesItsRemoteName) {
  ASSERT_TRUE(plat::store::Registry::current().set_value(
      Hive::CurrentUser, "Network\\Z", "RemotePath", RegValue::string("\\\\srv\\data")));
  VFilenameWin file("Z:\\trials\\walk.c3d");
  EXPECT_TRUE(file.IsOnMappedDrive());
  EXPECT_TRUE(file.MakeUNC());
  // The remote name takes the place of "Z:" and the separators become forward slashes:
  // "\\srv\data" and "\trials" give "//srv/data/trials".
  EXPECT_EQ(file.GetFolder().str(), "//srv/data/trials");
  EXPECT_EQ(file.GetFullPath().str(), "//srv/data/trials/walk.c3d");

  // A file at the root of the drive adds no folder, and the result must not gain a doubled
  // separator.
  VFilenameWin root("Z:\\walk.c3d");
  EXPECT_TRUE(root.MakeUNC());
  EXPECT_EQ(root.GetFullPath().str(), "//srv/data/walk.c3d");

  // Only a drive letter picks a connection: a folder that merely starts with the letter does not.
  VFilenameWin relative("Zoo/walk.c3d");
  EXPECT_FALSE(relative.IsOnMappedDrive());
  EXPECT_FALSE(relative.MakeUNC());
  EXPECT_EQ(relative.GetFolder().str(), "Zoo");
  EXPECT_FALSE(VFilenameWin("z:\\x.c3d").IsOnMappedDrive());  // letters compare exactly
}

TEST_F(NetworkNameTest, LocalShareKeepsTheCaseAndSeparatorsOfThePath) {
  AddShare("Data", "C:\\Data");
  VFilenameWin file("C:\\Data\\Trials\\walk.c3d");
  EXPECT_TRUE(file.MakeUNC());
  EXPECT_EQ(file.GetFolder().str(), "//" + Host() + "/Data/Trials");
  EXPECT_EQ(file.GetName().str(), "walk");

  // The share's folder matches in any case. The result takes "Data" from the share's name and
  // "Session 1" unchanged from the path.
  VFilenameWin other_case("c:\\data\\Session 1\\walk.c3d");
  EXPECT_TRUE(other_case.MakeUNC());
  EXPECT_EQ(other_case.GetFolder().str(), "//" + Host() + "/Data/Session 1");
}

TEST_F(NetworkNameTest, ShareMatchesOnlyWholeLeadingFolders) {
  // The shared folder is stored with a final slash, which must neither prevent a match nor leave a
  // double slash in the result.
  AddShare("lab", "/srv/lab/");
  AddShare("empty", "");
  // "/srv/laboratory" only begins with the same letters, and "/home/srv/lab" has the folder in the
  // wrong place. A plain text search would accept both.
  const struct {
    const char* path;
    bool found;
    const char* folder_after_host;
  } cases[] = {
      {"/srv/lab/trials/walk.c3d", true, "/lab/trials"},
      {"/srv/lab/walk.c3d", true, "/lab"},
      {"/srv/laboratory/walk.c3d", false, ""},
      {"/home/srv/lab/walk.c3d", false, ""},
  };
  for (const auto& c : cases) {
    VFilenameWin file(c.path);
    EXPECT_EQ(file.MakeUNC(), c.found) << c.path;
    // When no share matches, the folder must be exactly what a newly parsed name gives, so a
    // failed call cannot leave a half-changed path.
    const std::string expected =
        c.found ? "//" + Host() + c.folder_after_host : VFilename(c.path).GetFolder().str();
    EXPECT_EQ(file.GetFolder().str(), expected) << c.path;
  }
}

TEST_F(NetworkNameTest, NoSharesLeavesThePathUnchanged) {
  VFilenameWin file("/data/trials/walk.c3d");
  EXPECT_FALSE(file.MakeUNC());
  EXPECT_EQ(file.GetFullPath().str(), "/data/trials/walk.c3d");
  std::string folder;
  // This relies on each test starting with its own registry state, because tests above add a share
  // named Data and a connection for Z.
  EXPECT_FALSE(LookupSharePath("Data", folder));
  EXPECT_EQ(GetConnectedDriveRemote('Z'), "");
}

}  // namespace
