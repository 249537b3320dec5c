/*
 * Runs the file operations on real files below the fixture's home and checks both what each call
 * returns and what it leaves on disk. A test sets its scene with write_file or with raw system
 * calls where a mode, a link or a time matters, then calls the operation and reads the result
 * back. The helpers read and names_in serve that second look, so that a call which reports failure
 * but has changed something is still caught. Some paths are passed with backslashes, since the
 * operations must take these as separators too.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/testkit/Fixture.h"

namespace plat::files {
namespace {

class FileSystemTest : public testkit::Fixture {
 protected:
  // A file that cannot be opened reads as an empty string, so a comparison with non-empty text
  // also proves that the file exists.
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in a folder of the home, in listing order.
  std::string names_in(const std::string& folder) {
    std::string names;
    // The pattern "*" also yields the folder's own "." and "..", dropped here so that expectations
    // name only real entries. Names are joined by one space, which stays readable as a list only
    // while the names hold no spaces themselves.
    for (const std::string& name : list_names(home().file(folder + "/*"))) {
      if (name == "." || name == "..") continue;
      names += (names.empty() ? "" : " ") + name;
    }
    return names;
  }
};

TEST_F(FileSystemTest, StatusGivesSizesBeyond32BitsAndTimes) {
  const std::string path = home().file("big.dat");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // 5,000,000,000 is past 2^32 (4,294,967,296); a size cut to 32 bits would come back as
  // 705,032,704.
  ASSERT_EQ(::ftruncate(fd, 5'000'000'000LL), 0);  // sparse: takes no disk space
  ::close(fd);
  // The first element is the access time, the second the modification time. They differ so that
  // swapped fields would show.
  struct timespec times[2] = {{1'000'000'000, 0}, {1'200'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  const auto status = file_status(path);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->size, 5'000'000'000LL);
  EXPECT_EQ(status->accessed, 1'000'000'000);
  EXPECT_EQ(status->modified, 1'200'000'000);
  // utimensat cannot set a creation time, so there is no exact value to expect, only a positive
  // one.
  EXPECT_GT(status->created, 0);
  // Equality, not a bit test: a writable plain file must carry no further attribute.
  EXPECT_EQ(status->attributes, kAttrArchive);

  const auto folder = file_status(home().path());
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->is_folder());
  EXPECT_FALSE(file_status(home().file("missing")));
  // A stored path with backslashes names the same file.
  EXPECT_TRUE(file_status(home().path() + "\\big.dat"));
}

TEST_F(FileSystemTest, SameContentsComparesEveryByte) {
  // Past one read's worth, the last byte differing.
  std::string big(200000, 'x');
  std::string other = big;
  other.back() = 'y';
  const std::string a = home().write_file("a.bin", big);
  const std::string b = home().write_file("b.bin", big);
  const std::string c = home().write_file("c.bin", other);
  // Agrees with a.bin on all of its 200,000 bytes and has one more, so a comparison that stops
  // where the shorter file ends would wrongly find them the same.
  const std::string d = home().write_file("d.bin", big + "x");
  struct Case {
    std::string first;
    std::string second;
    bool same;
  };
  // What cannot be read as a file counts as different: a folder does not even have the same
  // contents as itself.
  const Case cases[] = {{a, b, true},
                        {a, a, true},
                        {a, c, false},
                        {a, d, false},
                        {a, home().file("missing"), false},
                        {home().path(), home().path(), false}};
  for (const Case& k : cases)
    EXPECT_EQ(same_contents(k.first, k.second), k.same) << k.first << " " << k.second;
}

TEST_F(FileSystemTest, CopyKeepsAnExistingTargetUnlessToldToOverwrite) {
  const std::string a = home().write_file("a.txt", "new contents");
  const std::string b = home().write_file("b.txt", "old");
  // 0640 differs from the 0644 that a new file gets under a common umask, so the check on c.txt
  // shows that the mode came from the source.
  ASSERT_EQ(::chmod(a.c_str(), 0640), 0);

  EXPECT_FALSE(copy_file(a, b, false));
  EXPECT_EQ(read(b), "old");
  EXPECT_TRUE(copy_file(a, b, true));
  EXPECT_EQ(read(b), "new contents");

  const std::string c = home().file("c.txt");
  EXPECT_TRUE(copy_file(a, c, false));
  EXPECT_EQ(read(c), "new contents");
  struct stat st {};
  ASSERT_EQ(::stat(c.c_str(), &st), 0);
  // st_mode also holds the file type, so the mask keeps the permission bits alone.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // Overwriting is allowed here, so the refusal comes from the source; it must not leave an empty
  // target behind.
  EXPECT_FALSE(copy_file(home().file("missing"), home().file("d.txt"), true));
  EXPECT_FALSE(path_exists(home().file("d.txt")));
  EXPECT_FALSE(copy_file(home().path(), home().file("e.txt"), true));
  // No temporary is left beside the targets.
  EXPECT_EQ(list_names(home().file("*"), kAttrArchive).size(), 3u);
}

// Whatever stands at the target's name, the new file takes the name's place and nothing is written
// through it: a link to a file elsewhere and a second name of such a file both leave that file.
TEST_F(FileSystemTest, ReplacingAFileNeverWritesThroughItsName) {
  ASSERT_TRUE(make_folder(home().file("report")));
  const std::string outside = home().write_file("outside.txt", "outside");
  ASSERT_EQ(::chmod(outside.c_str(), 0600), 0);
  const std::string plain = home().write_file("report/plain.txt", "old");
  ASSERT_EQ(::chmod(plain.c_str(), 0640), 0);
  ASSERT_EQ(::symlink(outside.c_str(), home().file("report/soft.txt").c_str()), 0);
  // A hard link shares the inode of outside.txt, so writing into the existing file under this name
  // would change outside.txt as well.
  ASSERT_EQ(::link(outside.c_str(), home().file("report/hard.txt").c_str()), 0);

  for (const char* name : {"plain.txt", "soft.txt", "hard.txt", "new.txt"}) {
    SCOPED_TRACE(name);
    const std::string target = home().file(std::string("report/") + name);
    ASSERT_TRUE(replace_file(target, "saved"));
    struct stat st {};
    // lstat looks at the name itself. With stat, a soft link left in place would pass as the
    // regular file it leads to.
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // hard.txt starts with a count of 2, shared with outside.txt; a count of 1 shows that the name
    // now belongs to a file of its own.
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(read(target), "saved");
  }
  EXPECT_EQ(read(outside), "outside");
  struct stat st {};
  ASSERT_EQ(::stat(plain.c_str(), &st), 0);
  // The contents are new but the permissions are those of the replaced file, so a replacement must
  // carry the old mode over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No new file is left beside the targets.
  EXPECT_EQ(names_in("report"), "hard.txt new.txt plain.txt soft.txt");
}

TEST_F(FileSystemTest, AReplacementThatFailsLeavesTheOldFile) {
  ASSERT_TRUE(make_folder(home().file("report")));
  const std::string target = home().write_file("report/notes.txt", "old");
  {
    // The seam is destroyed at the end of this block, before the old contents are read back and
    // the further replacements are tried.
    DiskFullSeam full(3);
    EXPECT_FALSE(replace_file(target, "new words"));
    // errno is read after replace_file has returned, so whatever it does after the failed write
    // must not lose the cause.
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(full.fired());
  }
  EXPECT_EQ(read(target), "old");
  EXPECT_FALSE(replace_file(home().file("report/missing/notes.txt"), "x"));
  ASSERT_TRUE(make_folder(home().file("report/folder")));
  EXPECT_FALSE(replace_file(home().file("report/folder"), "x"));
  EXPECT_TRUE(folder_exists(home().file("report/folder")));
  // The exact list shows that the failed attempts left no temporary file and did not create the
  // missing folder.
  EXPECT_EQ(names_in("report"), "folder notes.txt");
}

TEST_F(FileSystemTest, MoveRefusesAnExistingTargetWithoutOverwrite) {
  const std::string a = home().write_file("a.txt", "A");
  const std::string b = home().write_file("b.txt", "B");
  EXPECT_FALSE(move_file(a, b));
  EXPECT_EQ(read(a), "A");
  EXPECT_EQ(read(b), "B");
  EXPECT_TRUE(move_file(a, b, true));
  EXPECT_FALSE(path_exists(a));
  EXPECT_EQ(read(b), "A");
  // The target is given with a backslash; a file literally named with one would not be found as
  // c.txt below.
  EXPECT_TRUE(move_file(b, home().path() + "\\c.txt"));
  EXPECT_EQ(read(home().file("c.txt")), "A");
  EXPECT_FALSE(move_file(home().file("missing"), home().file("x")));
}

TEST_F(FileSystemTest, FoldersAreMadeAndRemoved) {
  const std::string deep = home().file("x/y/z");
  // make_folder makes only the last level, so it fails while x and x/y are missing; make_folders
  // makes each missing level.
  EXPECT_FALSE(make_folder(deep));
  EXPECT_TRUE(make_folders(home().path() + "\\x\\y\\z"));
  EXPECT_TRUE(folder_exists(deep));
  EXPECT_TRUE(make_folders(deep));  // already there
  home().write_file("x/y/z/f.txt", "f");
  home().write_file("x/g.txt", "g");

  EXPECT_FALSE(remove_folder(home().file("x/y/z")));  // not empty
  EXPECT_FALSE(delete_file(home().file("x/y")));      // a folder is no file
  EXPECT_TRUE(delete_file(home().file("x/y/z/f.txt")));
  EXPECT_TRUE(remove_folder(home().file("x/y/z")));
  EXPECT_FALSE(folder_exists(home().file("x/y/z")));

  // A link inside a removed tree is removed, never followed.
  const std::string outside = home().write_file("keep/k.txt", "k");
  ASSERT_EQ(::symlink(home().file("keep").c_str(), home().file("x/y/link").c_str()), 0);
  // By now x holds g.txt and, in y, only the link, so the removal must deal with a plain file and
  // a link to a folder in one pass.
  EXPECT_TRUE(remove_folder_tree(home().file("x")));
  EXPECT_FALSE(path_exists(home().file("x")));
  EXPECT_TRUE(file_exists(outside));
  EXPECT_FALSE(remove_folder_tree(outside));
}

TEST_F(FileSystemTest, AccessFollowsThePermissions) {
  const std::string f = home().write_file("f.txt", "f");
  EXPECT_TRUE(is_readable(f));
  EXPECT_TRUE(is_writable(f));
  if (::geteuid() != 0) {  // the superuser passes every access test
    EXPECT_TRUE(set_access(f, true, false));
    EXPECT_FALSE(is_writable(f));
    // A file without write permission reports the read-only attribute, so attributes and
    // permissions must tell the same story.
    EXPECT_TRUE(file_status(f)->attributes & kAttrReadOnly);
  }
  EXPECT_TRUE(set_access(f, true, true));
  EXPECT_TRUE(is_writable(f));
  EXPECT_FALSE(set_access(home().file("missing"), true, true));
}

TEST_F(FileSystemTest, FreeSpaceAndTemporaryNames) {
  const auto free = free_disk_space(home().path());
  ASSERT_TRUE(free);
  EXPECT_GT(*free, 0u);
  // A file still to be written is measured at its folder.
  EXPECT_EQ(free_disk_space(home().file("not/yet/there.dat")).has_value(), true);

  EXPECT_EQ(temp_folder(), home().path() + "/tmp");
  // An empty folder argument selects the temporary folder, and only the first three letters of the
  // prefix are used: "Korvath" gives a name that starts with "Kor".
  const auto t1 = make_temp_file({}, "Korvath");
  const auto t2 = make_temp_file({}, "Korvath");
  ASSERT_TRUE(t1 && t2);
  EXPECT_NE(*t1, *t2);
  EXPECT_TRUE(file_exists(*t1));
  EXPECT_TRUE(t1->starts_with(home().path() + "/tmp/Kor"));
  EXPECT_TRUE(t1->ends_with(".tmp"));
  // A named folder that does not exist is a failure, with no fallback to the temporary folder.
  EXPECT_FALSE(make_temp_file(home().file("missing"), "x"));
}

}  // namespace
}  // namespace plat::files

namespace plat::files {
namespace {

TEST_F(FileSystemTest, FoldersAreCopiedWithOrWithoutTheirSubfolders) {
  home().write_file("src/a.c3d", "a");
  home().write_file("src/sub/b.c3d", "b");
  // An older file already in the target: a folder copy given no callback replaces it without
  // asking.
  home().write_file("flat/a.c3d", "old");
  ASSERT_EQ(::symlink("a.c3d", home().file("src/link").c_str()), 0);

  EXPECT_TRUE(copy_folder(home().file("src"), home().file("flat"), false));
  EXPECT_EQ(read(home().file("flat/a.c3d")), "a");
  EXPECT_FALSE(path_exists(home().file("flat/sub")));
  // Holds whether the link is copied as a link or as the file it names, because its relative
  // target "a.c3d" resolves inside flat too.
  EXPECT_EQ(read(home().file("flat/link")), "a");

  // Neither deep nor copy exists yet, so the missing parents of the target must be made as well.
  EXPECT_TRUE(copy_folder(home().path() + "\\src", home().file("deep/copy"), true));
  EXPECT_EQ(read(home().file("deep/copy/sub/b.c3d")), "b");
  EXPECT_EQ(read(home().file("src/sub/b.c3d")), "b");

  // A copy into its own subfolder would keep finding the folders it has just made. It must be
  // refused before the target is created, as the next check shows.
  EXPECT_FALSE(copy_folder(home().file("src"), home().file("src/sub/inner"), true));
  EXPECT_FALSE(path_exists(home().file("src/sub/inner")));
  EXPECT_FALSE(copy_folder(home().file("missing"), home().file("x"), true));
}

// A link standing in the target, for the target itself or one of its folders, is never written
// through, wherever it leads; a file the caller keeps is left as it is.
TEST_F(FileSystemTest, AFolderCopyWritesNothingThroughALinkInTheTarget) {
  home().write_file("src/sub/b.c3d", "b");
  home().write_file("src/a.c3d", "a");
  home().write_file("elsewhere/sub/b.c3d", "theirs");
  home().write_file("into/a.c3d", "newer");
  ASSERT_EQ(::symlink(home().file("elsewhere/sub").c_str(), home().file("into/sub").c_str()), 0);
  ASSERT_EQ(::symlink(home().file("elsewhere").c_str(), home().file("linked").c_str()), 0);

  EXPECT_FALSE(copy_folder(home().file("src"), home().file("into"), true));
  // With a trailing slash the system resolves the link even for lstat, so the slash must not hide
  // that the target itself is a link.
  EXPECT_FALSE(copy_folder(home().file("src"), home().file("linked") + "/", true));
  EXPECT_EQ(read(home().file("elsewhere/sub/b.c3d")), "theirs");
  EXPECT_FALSE(path_exists(home().file("elsewhere/a.c3d")));

  ASSERT_EQ(::unlink(home().file("into/sub").c_str()), 0);
  // Written again because the refused copy above may already have replaced this file before it met
  // the link at sub.
  home().write_file("into/a.c3d", "newer");
  std::vector<std::string> asked;
  // The callback gets the source and target paths; returning false keeps the target's file, and
  // the copy as a whole still succeeds.
  EXPECT_TRUE(copy_folder(home().file("src"), home().file("into"), true,
                          [&](const std::string& from, const std::string& to) {
                            asked.push_back(from.substr(home().path().size()) + " > " +
                                            to.substr(home().path().size()));
                            return false;
                          }));
  // Only a.c3d is asked about: sub/b.c3d has nothing standing in its place, so it is copied
  // without a question.
  EXPECT_EQ(asked, std::vector<std::string>{"/src/a.c3d > /into/a.c3d"});
  EXPECT_EQ(read(home().file("into/a.c3d")), "newer");
  EXPECT_EQ(read(home().file("into/sub/b.c3d")), "b");
}

}  // namespace
}  // namespace plat::files
