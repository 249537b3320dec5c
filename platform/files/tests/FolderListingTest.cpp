#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/CaseLookup.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/testkit/Fixture.h"

namespace plat::files {
namespace {

using Names = std::vector<std::string>;

class FolderListingTest : public testkit::Fixture {};

TEST_F(FolderListingTest, ListsInCaseInsensitiveOrderWhateverTheCreationOrder) {
  for (const char* name : {"walk10.c3d", "B.c3d", "a.C3D", "A.c3d", "static.txt", "Walk2.c3d"}) {
    home().write_file(std::string("t/") + name, name);
  }
  make_folder(home().file("t/Sub.c3d"));

  EXPECT_EQ(list_names(home().file("t/*.c3d")),
            (Names{"A.c3d", "a.C3D", "B.c3d", "Sub.c3d", "walk10.c3d", "Walk2.c3d"}));
  EXPECT_EQ(list_names(home().file("t/*.c3d"), kAttrFolder), (Names{"Sub.c3d"}));
  EXPECT_EQ(list_names(home().path() + "\\t\\WALK?.c3d"), (Names{"Walk2.c3d"}));
  // "*" takes the folder's own entries too, first.
  const Names all = list_names(home().file("t/*"));
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(all[0], ".");
  EXPECT_EQ(all[1], "..");
  EXPECT_EQ(all[2], "A.c3d");
}

TEST_F(FolderListingTest, EntriesCarryAttributesSizesAndTimes) {
  home().write_file("t/data.bin", std::string(1234, 'x'));
  home().write_file("t/.hidden", "");
  const auto entries = list_folder(home().file("t/*.*"), kAttrArchive | kAttrHidden);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, ".hidden");
  EXPECT_EQ(entries[0].attributes, kAttrArchive | kAttrHidden);
  EXPECT_EQ(entries[1].name, "data.bin");
  EXPECT_EQ(entries[1].size, 1234);
  EXPECT_GT(entries[1].modified, 0);
}

// The kinds a folder's own listing tells agree with a full look at each entry, links followed.
TEST_F(FolderListingTest, KindsFromTheListingAgreeWithAFullLook) {
  home().write_file("t/Walk1.Trial 1.tnf", "[Node Information]\r\n");
  home().write_file("t/.hidden", "");
  home().write_file("t/locked.c3d", "x");
  make_folder(home().file("t/Gait01"));
  ASSERT_EQ(::symlink("Gait01", home().file("t/to-folder").c_str()), 0);
  ASSERT_EQ(::symlink("Walk1.Trial 1.tnf", home().file("t/to-file").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", home().file("t/dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo(home().file("t/pipe.tnf").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("pipe.tnf", home().file("t/to-pipe").c_str()), 0);

  const auto kinds = list_folder_kinds(home().file("t/*"));
  ASSERT_TRUE(kinds);
  const auto full = list_folder(home().file("t/*"));
  ASSERT_EQ(kinds->size(), full.size());
  ASSERT_EQ(kinds->size(), 11u);
  for (size_t i = 0; i < full.size(); ++i) {
    EXPECT_EQ((*kinds)[i].name, full[i].name);
    EXPECT_EQ((*kinds)[i].attributes, full[i].attributes & ~kAttrReadOnly) << full[i].name;
  }
  // Entries that are no plain file to read are told apart by the listing, links followed.
  Names special;
  for (const FolderEntry& entry : *kinds)
    if (entry.attributes & kAttrSpecial) special.push_back(entry.name);
  EXPECT_EQ(special, (Names{"dangling", "pipe.tnf", "to-pipe"}));
  // The filter works on the kinds.
  EXPECT_EQ(list_names(home().file("t/*"), kAttrFolder), (Names{".", "..", "Gait01", "to-folder"}));
  EXPECT_EQ(list_names(home().file("t/walk1.*.TNF")), (Names{"Walk1.Trial 1.tnf"}));
  // A folder that cannot be read lists nothing, and says so.
  EXPECT_FALSE(list_folder_kinds(home().file("none/*")));
  EXPECT_FALSE(list_folder_kinds(home().file("t/locked.c3d/*")));
  EXPECT_TRUE(list_folder_kinds(home().file("t/Gait01/*.tnf"))->empty());
}

// Names beyond ASCII take their place by their folded letters, whatever order their bytes give:
// the Cyrillic capital "\u042F" folds past "\u0430" though its bytes come first.
TEST_F(FolderListingTest, NamesBeyondAsciiAreOrderedByTheirFoldedLetters) {
  const Names names{"b.txt",  "\xD0\xAF.txt", "\xD0\xB0.txt", "a\xC3\x84.txt",
                    "aB.txt", "\xC3\xA4.txt", "\xC3\x84.txt", "Z.txt"};
  for (const std::string& name : names) home().write_file("t/" + name, "");
  EXPECT_EQ(list_names(home().file("t/*.txt")),
            (Names{"aB.txt", "a\xC3\x84.txt", "b.txt", "Z.txt", "\xC3\x84.txt", "\xC3\xA4.txt",
                   "\xD0\xB0.txt", "\xD0\xAF.txt"}));
}

// The folder's state taken with its listing is the folder's own, and tells a later change.
TEST_F(FolderListingTest, TheStateTakenWithAListingIsTheFolders) {
  home().write_file("t/Walk1.Trial 1.tnf", "");
  const std::string folder = home().file("t");
  const timespec long_ago[2] = {{1'000'000'000, 0}, {1'000'000'000, 250'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), long_ago, 0), 0);
  FolderState state;
  const auto listed = list_folder_kinds(folder + "/*", 0, &state);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), 3u);
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(state.inode, st.st_ino);
  EXPECT_EQ(state.modified_ns, int64_t{1'000'000'000} * 1'000'000'000 + 250'000'000);

  home().write_file("t/Walk2.Trial 2.tnf", "");
  FolderState after;
  ASSERT_TRUE(list_folder_kinds(folder + "/*", 0, &after));
  EXPECT_EQ(after.inode, state.inode);
  EXPECT_NE(after.modified_ns, state.modified_ns);
  // A folder that cannot be read has no listing.
  EXPECT_FALSE(list_folder_kinds(home().file("none/*"), 0, &after));
}

TEST_F(FolderListingTest, MissingFoldersAndEmptyPatternsListNothing) {
  EXPECT_TRUE(list_folder(home().file("none/*")).empty());
  EXPECT_TRUE(list_folder(home().path() + "/").empty());
  EXPECT_TRUE(list_folder("").empty());
  // A name without wildcards lists that entry, found ignoring case.
  home().write_file("Report.VRF", "");
  EXPECT_EQ(list_names(home().file("report.vrf")), (Names{"Report.VRF"}));
}

TEST_F(FolderListingTest, AStoredNameIsFoundAgainIgnoringCase) {
  const std::string real = home().write_file("Data/Trials/Walk01.C3D", "c3d");
  EXPECT_EQ(find_ignoring_case(real), real);
  EXPECT_EQ(find_ignoring_case(home().path() + "\\data\\TRIALS\\walk01.c3d"), real);
  EXPECT_EQ(find_ignoring_case("data\\trials\\walk01.c3d", home().path()), real);
  EXPECT_EQ(find_ignoring_case("DATA/trials", home().path()), home().file("Data/Trials"));
  EXPECT_EQ(find_ignoring_case("data/missing/walk01.c3d", home().path()), std::nullopt);
  EXPECT_EQ(find_ignoring_case("data/trials/walk02.c3d", home().path()), std::nullopt);
  EXPECT_EQ(find_ignoring_case(""), std::nullopt);
}

TEST_F(FolderListingTest, CaseLookupPrefersTheExactNameThenTheFirstInListingOrder) {
  const std::string upper = home().write_file("Run.c3d", "upper");
  const std::string lower = home().write_file("run.c3d", "lower");
  EXPECT_EQ(find_ignoring_case(lower), lower);
  EXPECT_EQ(find_ignoring_case(upper), upper);
  EXPECT_EQ(find_ignoring_case(home().file("RUN.C3D")), upper);
}

}  // namespace
}  // namespace plat::files
