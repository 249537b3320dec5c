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
