/*
 * Drives a Trash through moving, listing, restoring and erasing, with the trash folder below the
 * fixture's home. Each trashed item is a pair: the contents under files and a record under info
 * that holds the original path and the deletion date. The tests read both halves directly from
 * disk, so they fix the stored form as well as the calls, and one plants a pair by hand to stand
 * for another program.
 */
#include <fstream>
#include <sstream>

#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/files/Trash.h"
#include "platform/testkit/Fixture.h"

namespace plat::files {
namespace {

class TrashTest : public testkit::Fixture {
 protected:
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(TrashTest, MovesToTheHomeTrashWithARecordAndRestores) {
  Trash trash;
  EXPECT_EQ(trash.folder(), home().path() + "/.local/share/Trash");
  const std::string file = home().write_file("reports/old walk.vrf", "layout");

  const auto item = trash.move_to_trash(file);
  ASSERT_TRUE(item);
  EXPECT_FALSE(path_exists(file));
  EXPECT_EQ(item->trash_name, "old walk.vrf");
  EXPECT_EQ(item->original_path, file);
  // A date in the form 2026-01-02T03:04:05 has 19 characters.
  EXPECT_EQ(item->deletion_date.size(), 19u);
  EXPECT_EQ(read(trash.folder() + "/files/old walk.vrf"), "layout");
  const std::string record = read(trash.folder() + "/info/old walk.vrf.trashinfo");
  EXPECT_TRUE(record.starts_with("[Trash Info]\nPath=" + home().path()));
  // The record holds the path percent-encoded, the space as %20, while the entry under files keeps
  // its plain name.
  EXPECT_NE(record.find("/reports/old%20walk.vrf\nDeletionDate="), std::string::npos);

  ASSERT_EQ(trash.items().size(), 1u);
  EXPECT_TRUE(trash.restore("old walk.vrf"));
  EXPECT_EQ(read(file), "layout");
  EXPECT_TRUE(trash.items().empty());
  EXPECT_FALSE(path_exists(trash.folder() + "/info/old walk.vrf.trashinfo"));
}

TEST_F(TrashTest, SameNamesGetTheirOwnEntriesAndRestoreNeverOverwrites) {
  Trash trash;
  const std::string file = home().write_file("a/x.dat", "first");
  ASSERT_TRUE(trash.move_to_trash(file));
  home().write_file("a/x.dat", "second");
  const auto second = trash.move_to_trash(home().path() + "\\a\\x.dat");
  ASSERT_TRUE(second);
  // The name x.dat is taken in the trash, so the second entry gets a number at its end; both still
  // record the same original path.
  EXPECT_EQ(second->trash_name, "x.dat.2");
  ASSERT_EQ(trash.items().size(), 2u);

  EXPECT_TRUE(trash.restore("x.dat.2"));
  EXPECT_EQ(read(file), "second");
  // The first entry's place is taken: it stays in the trash.
  EXPECT_FALSE(trash.restore("x.dat"));
  EXPECT_EQ(read(file), "second");
  EXPECT_EQ(trash.items().size(), 1u);
  EXPECT_TRUE(trash.erase("x.dat"));
  EXPECT_TRUE(trash.items().empty());
}

TEST_F(TrashTest, FoldersGoWholeAndComeBackIntoMissingParents) {
  Trash trash;
  home().write_file("session/trial/walk.c3d", "c3d");
  const auto item = trash.move_to_trash(home().file("session/trial"));
  ASSERT_TRUE(item);
  // remove_folder takes only empty folders, so its success shows that trial has left whole. The
  // restore must then make session again.
  ASSERT_TRUE(remove_folder(home().file("session")));
  EXPECT_TRUE(trash.restore(item->trash_name));
  EXPECT_EQ(read(home().file("session/trial/walk.c3d")), "c3d");
}

TEST_F(TrashTest, RefusesWhatItCannotTake) {
  Trash trash;
  EXPECT_FALSE(trash.move_to_trash(home().file("missing")));
  EXPECT_FALSE(trash.move_to_trash(""));
  EXPECT_FALSE(trash.move_to_trash("/"));
  // A folder that holds the trash would move the trash into itself.
  EXPECT_FALSE(trash.move_to_trash(home().file(".local")));
  EXPECT_TRUE(folder_exists(home().file(".local/share")));
  // An entry is looked up by its bare name; one with ".." would lead out of the trash's own
  // folders.
  EXPECT_FALSE(trash.restore("../escape"));
  EXPECT_FALSE(trash.restore("none"));
  EXPECT_FALSE(trash.erase(".."));
}

TEST_F(TrashTest, ReadsEntriesThatOtherProgramsPutThere) {
  Trash trash;
  home().write_file(".local/share/Trash/files/notes.txt", "notes");
  // The lines end in "\r\n", and the carriage return must not become part of the path or date.
  // %C3%B6 is the two UTF-8 bytes of "ö".
  home().write_file(".local/share/Trash/info/notes.txt.trashinfo",
                    "[Trash Info]\r\nPath=" + home().path() +
                        "/docs/n%C3%B6tes.txt\r\nDeletionDate=2026-01-02T03:04:05\r\n");
  const auto items = trash.items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].original_path, home().path() + "/docs/nötes.txt");
  EXPECT_EQ(items[0].deletion_date, "2026-01-02T03:04:05");
  // The entry is called notes.txt but returns as nötes.txt: the record, not the entry's name,
  // decides where it goes, and docs has to be made first.
  EXPECT_TRUE(trash.restore("notes.txt"));
  EXPECT_EQ(read(home().path() + "/docs/nötes.txt"), "notes");
}

}  // namespace
}  // namespace plat::files
