// The control's tree: loading the database, building levels from folders and node files, the
// order of siblings, child counts, the stored position of the active node and path look-ups.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/ImageList.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "tessark/VDirectoryTreeWatcher.h"
#include "tessark/VDlgBrowseDB.h"
#include "tessark/VNodeRegistry.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace ctl = plat::ctl;
using Strings = std::vector<std::string>;

class ControlTree : public ControlFixture {};

TEST_F(ControlTree, EmptyDatabaseShowsOnlyTheBlankTopItem) {
  Open();
  EXPECT_EQ(Texts(ctl::tvi::kRoot), Strings{""});
  const Item top = Children(ctl::tvi::kRoot).front();
  ASSERT_NE(ctrl().GetTopNode(), nullptr);
  EXPECT_EQ(ctrl().NodeOfItem(top), ctrl().GetTopNode());
  EXPECT_EQ(ctrl().GetTopNode()->type, db().GetNodeType(1));
  EXPECT_EQ(ctrl().BuildTree(top, false), 0) << "the top item has no level";
  EXPECT_EQ(ctrl().NodeOfItem(ctl::tvi::kRoot), db().GetRoot());
  EXPECT_EQ(ctrl().NodeIdOfItem(ctl::tvi::kRoot), 0u) << "the root has no item data";
}

TEST_F(ControlTree, UnreadableRootFileAsksForAnotherOne) {
  WriteHierarchy();
  VTessarkPreferences::Get().SetCurrentPath(folder_ + "Gone.tnf");
  prompts().expect_message_box().with_text("No such file");
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).cancel();
  Open();
  EXPECT_TRUE(ctrl().IsLoadCancelled());
  EXPECT_TRUE(Children(ctl::tvi::kRoot).empty()) << "no database, no items";
  EXPECT_EQ(ctrl().CreateNode(0, "PATIENT", "Cara", false), 0u);
  Close();

  prompts().expect_message_box().with_text("No such file");
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(VDlgBrowseDB::kBrowse);
  prompts()
      .expect_file_open()
      .with_filter("Tessark Hierarchy Root File (*.tnf)|*.tnf||")
      .pick_file(root_file_);
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(plat::prompt::kDialogOk);
  Open();
  EXPECT_FALSE(ctrl().IsLoadCancelled());
  EXPECT_EQ(Texts(ctl::tvi::kRoot), (Strings{"", "Ann", "Bob"}));
  EXPECT_EQ(VTessarkPreferences::Get().CurrentPath(), root_file_);
}

TEST_F(ControlTree, SymbolsComeFromTheDefinitionsBitmapFiles) {
  // Three node symbols and two file symbols of 16 pixels; eight status images.
  const auto strip = [&](const char* name, int32_t images) {
    const auto bitmap = plat::gfx::Bitmap::create_filled({16 * images, 16}, plat::rgb(10, 20, 30));
    const std::vector<uint8_t> bytes = plat::gfx::encode_bmp(*bitmap);
    return Write(std::string("db/") + name,
                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  const std::string nodes = strip("nodes.bmp", 3);
  const std::string files = strip("files.bmp", 2);
  const std::string status = strip("status.bmp", 8);
  Write("db/Gait.tni", std::string(kDefinitions) + "[File Names]\nNode Symbols File=" + nodes +
                           "\nFile Symbols File=" + files + "\nStatus Symbols File=" + status +
                           "\n");
  Open();
  ASSERT_NE(ctrl().GetNodeSymbols(), nullptr);
  EXPECT_EQ(ctrl().GetNodeSymbols()->image_size(), (plat::Size{16, 16}));
  EXPECT_EQ(ctrl().GetNodeSymbols()->count(), 3 + 2) << "the 7th and 8th status images";
  EXPECT_EQ(ctrl().GetFileSymbols()->count(), 2 + 6) << "the first six status images";
  // The host gets the whole list by its handle.
  std::vector<plat::com::Variant> none;
  plat::com::Variant handle;
  ASSERT_EQ(ctrl().invoke(VTessarkCtrl::kDispGetNodeSymbols, plat::com::dispatch_flags::kMethod,
                          none, &handle),
            plat::kOk);
  const auto listed =
      plat::gfx::find_image_list(static_cast<plat::Handle>(handle.to_int().value_or(0)));
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed.get(), ctrl().GetNodeSymbols());
  EXPECT_EQ(listed->count(), 5);
  Close();
  EXPECT_EQ(plat::gfx::find_image_list(static_cast<plat::Handle>(handle.to_int().value_or(0))),
            nullptr)
      << "the handle goes with the control's window";

  Write("db/Gait.tni", std::string(kDefinitions) + "[File Names]\nNode Symbols File=gone.bmp\n");
  Open();
  EXPECT_EQ(ctrl().GetNodeSymbols()->image_size(), (plat::Size{12, 12}));
  EXPECT_EQ(ctrl().GetNodeSymbols()->count(), 0);
}

TEST_F(ControlTree, FontSettingsComeFromTheProfileAndGoBackOnClose) {
  plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  profile.write_int("Font", "Height", 20);
  profile.write_string("Font", "Typeface", std::string_view("Liberation Serif"));
  profile.write_int("Font", "Colour", 0x0000FF);
  Open();
  ASSERT_NE(ctrl().GetFont(), nullptr);
  const auto* tree_font = reinterpret_cast<const plat::gfx::Font*>(
      plat::ui::send_message(ctrl().GetWindow(), plat::ui::msg::kGetFont, 0, 0));
  ASSERT_EQ(tree_font, ctrl().GetFont()) << "the tree draws with it";
  EXPECT_EQ(tree_font->height, 20);
  EXPECT_EQ(tree_font->face, "Liberation Serif");
  EXPECT_EQ(ctrl().GetTextColour(), 0x0000FFu);
  // The person's other program stores another height meanwhile: closing a control whose font
  // was not changed here leaves it (a font chosen here is written, as the window test shows).
  profile.write_int("Font", "Height", 30);
  Close();
  EXPECT_EQ(profile.get_int("Font", "Height", 0), 30) << "the other program's height stays";
  EXPECT_EQ(profile.get_string("Font", "Typeface"), "Liberation Serif");
}

TEST_F(ControlTree, BuildsLevelsFromFoldersAndNodeFiles) {
  WriteHierarchy();
  // A loose node file of no known type, and a data file without a node file.
  Write("db/Ann/Gait1/Stray.Other 1.tnf", "[Node Information]\r\n");
  Open();
  EXPECT_EQ(Texts(ctl::tvi::kRoot), (Strings{"", "Ann", "Bob"}));
  const Item ann = Child(ctl::tvi::kRoot, "Ann");
  SItemInfo* ann_node = ctrl().NodeOfItem(ann);
  ASSERT_NE(ann_node, nullptr);
  EXPECT_EQ(ann_node->type->GetStereotype(), "PATIENT");
  EXPECT_EQ(ann_node->childState, SItemInfo::kHasChildren) << "its session folder was found";
  EXPECT_EQ(ctrl().NodeOfItem(Child(ctl::tvi::kRoot, "Bob"))->childState, SItemInfo::kNoChildren);
  EXPECT_TRUE(Children(ann).empty()) << "levels are built when first needed";

  const Item gait = Open({"Ann", "Gait1"});
  ASSERT_NE(gait, 0u);
  ctrl().ExpandItem(gait);
  // Reports group before trials (stereotypes in ascending order), trials by name.
  EXPECT_EQ(Texts(gait), (Strings{"Summary", "Walk1", "Walk2"}));
  SItemInfo* walk1 = ctrl().NodeOfItem(Child(gait, "Walk1"));
  EXPECT_EQ(walk1->type->GetStereotype(), "TRIAL");
  EXPECT_EQ(walk1->fileName, "Walk1.Trial 1.tnf");
  EXPECT_EQ(walk1->parent, ctrl().NodeOfItem(gait));
  EXPECT_EQ(ctrl().ItemOfNode(walk1), Child(gait, "Walk1"));
  EXPECT_EQ(ctrl().GetChildCount(ctrl().NodeOfItem(gait), db().FindNodeType("TRIAL")), 2);
  EXPECT_EQ(ctrl().CountChildrenOfType(gait, "REPORT"), 1);
  EXPECT_EQ(ctrl().CountChildrenOfType(gait, "report"), 0) << "stereotypes compare exactly";
}

TEST_F(ControlTree, ChoosesAmongSeveralNodeFilesByTheirParent) {
  WriteHierarchy();
  // Three node files for Walk3: the one naming this session wins over another session's.
  Write("db/Ann/Gait1/Walk3.Trial 3.tnf", "[Node Information]\r\nPARENT=Session 2\r\n");
  Write("db/Ann/Gait1/Walk3.Trial 4.tnf", "[Node Information]\r\nPARENT=Session 1\r\n");
  Write("db/Ann/Gait1/Walk3.Trial 5.tnf", "[Node Information]\r\nPARENT=Patient 1\r\n");
  // Walk4: none names this session; the last naming a session is taken.
  Write("db/Ann/Gait1/Walk4.Trial 6.tnf", "[Node Information]\r\nPARENT=Session 7\r\n");
  Write("db/Ann/Gait1/Walk4.Trial 7.tnf", "[Node Information]\r\nPARENT=Session 8\r\n");
  Write("db/Ann/Gait1/Walk4.Trial 8.tnf", "[Node Information]\r\nPARENT=Patient 1\r\n");
  Open();
  const Item gait = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait);
  EXPECT_EQ(ctrl().NodeOfItem(Child(gait, "Walk3"))->fileName, "Walk3.Trial 4.tnf");
  EXPECT_EQ(ctrl().NodeOfItem(Child(gait, "Walk4"))->fileName, "Walk4.Trial 7.tnf");
}

TEST_F(ControlTree, FolderlessNodeNamingASiblingGoesUnderIt) {
  WriteHierarchy();
  Write("db/Ann/Gait1/Notes.Report 2.tnf", "[Node Information]\r\nPARENT=Trial 2\r\n");
  Open();
  const Item gait = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait);
  EXPECT_EQ(Texts(gait), (Strings{"Summary", "Walk1", "Walk2"}));
  const Item walk2 = Child(gait, "Walk2");
  EXPECT_EQ(Texts(walk2), Strings{"Notes"});
  EXPECT_EQ(ctrl().NodeOfItem(walk2)->childState, SItemInfo::kHasChildren);
  EXPECT_TRUE(ctrl().NodeOfItem(Child(walk2, "Notes"))->parentTag.empty());
}

// A REPORT node without a folder of its own keeps its report in a folder of its name beside its
// node file: that folder is the node's store, not another node of the level.
TEST_F(ControlTree, AFolderlessNodesOwnFolderIsNoNodeOfItsLevel) {
  WriteHierarchy();
  Write("db/Ann/Gait1/Summary/Summary.vrf", "report");
  Write("db/Ann/Gait1/Summary/Summary.dat", "data");
  Write("db/Ann/Gait1/Other/Other.vrf", "report");
  Open();
  const Item gait = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait);
  // A folder no node file of the level names is still read as a node.
  EXPECT_EQ(Texts(gait), (Strings{"Other", "Summary", "Walk1", "Walk2"}));
  EXPECT_EQ(ctrl().NodeOfItem(Child(gait, "Summary"))->type->GetStereotype(), "REPORT");
}

TEST_F(ControlTree, APendingNodeThatJoinedTheLevelReceivesTheOnesAfterIt) {
  WriteHierarchy();
  // No trial 9: Rep5 joins the session's level, and Zed, listed after it, goes under it.
  Write("db/Ann/Gait1/Rep5.Report 5.tnf", "[Node Information]\r\nPARENT=Trial 9\r\n");
  Write("db/Ann/Gait1/Zed.Report 7.tnf", "[Node Information]\r\nPARENT=Report 5\r\n");
  // Two pending nodes naming one trial both go under it.
  Write("db/Ann/Gait1/Extra1.Report 8.tnf", "[Node Information]\r\nPARENT=Trial 1\r\n");
  Write("db/Ann/Gait1/Extra2.Report 9.tnf", "[Node Information]\r\nPARENT=Trial 1\r\n");
  Open();
  const Item gait = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait);
  EXPECT_EQ(Texts(gait), (Strings{"Rep5", "Summary", "Walk1", "Walk2"}));
  EXPECT_EQ(Texts(Child(gait, "Rep5")), Strings{"Zed"});
  EXPECT_EQ(Texts(Child(gait, "Walk1")), (Strings{"Extra1", "Extra2"}));
}

TEST_F(ControlTree, SortsSiblingsByTheirTypesDateOrder) {
  struct Case {
    const char* sort_by;
    Strings order;
  };
  const Case cases[] = {{"DATE", {"Early", "Middle", "Late"}},
                        {"DATEASCENDING", {"Late", "Middle", "Early"}},
                        {"NAME", {"Early", "Late", "Middle"}}};
  for (const Case& c : cases) {
    std::string definitions = kDefinitions;
    definitions.replace(definitions.find("HASFOLDER=False\nFILE"), 0,
                        std::string("SORTBY=") + c.sort_by + "\n");
    Write("db/Gait.tni", definitions);
    Write("db/Ann/Ann.Patient 1.tnf", "[Node Information]\r\n");
    Write("db/Ann/Gait1/Gait1.Session 1.tnf", "[Node Information]\r\n");
    const auto trial = [&](const char* name, int number, const char* time) {
      Write(std::string("db/Ann/Gait1/") + name + ".Trial " + std::to_string(number) + ".tnf",
            std::string("[TRIAL_INFO]\r\nCREATIONDATEANDTIME=") + time + "\r\n");
    };
    trial("Middle", 1, "2021,5,1,10,0,0");
    trial("Late", 2, "2023,5,1,10,0,0");
    trial("Early", 3, "2019,5,1,10,0,0");
    Open();
    const Item gait = Open({"Ann", "Gait1"});
    ctrl().ExpandItem(gait);
    EXPECT_EQ(Texts(gait), c.order) << c.sort_by;
    Close();
  }
}

TEST_F(ControlTree, SiblingsListedOutOfTheirOrderFindTheirPlaces) {
  WriteHierarchy();
  // Listed by name, reports and trials come mixed; each goes into its type's group.
  for (const char* name : {"A.Report 11", "B.Trial 12", "C.Report 13", "D.Trial 14", "E.Report 15",
                           "F.Trial 16", "G.Report 17"}) {
    Write(std::string("db/Ann/Gait1/") + name + ".tnf",
          "[Node Information]\r\nPARENT=Session 1\r\n");
  }
  Open();
  const Item gait = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait);
  EXPECT_EQ(Texts(gait), (Strings{"A", "C", "E", "G", "Summary", "B", "D", "F", "Walk1", "Walk2"}));
}

// A larger folder whose listing order is neither its name nor its date order, with reports listed
// among the trials: every node lands in its place whichever order the trials keep.
TEST_F(ControlTree, ALargeFolderListedOutOfOrderEndsSorted) {
  constexpr int kTrials = 37;
  struct Trial {
    std::string name;
    int year;
  };
  std::vector<Trial> trials;
  for (int i = 0; i < kTrials; ++i) {
    // Names in one order, years in a scrambled other (i * 10 mod 37 visits every year once).
    trials.push_back({"T" + std::to_string(100 + i), 1980 + (i * 10) % kTrials});
  }
  std::vector<std::string> reports;
  for (int i = 0; i < kTrials; i += 3) reports.push_back("T" + std::to_string(100 + i) + " R");
  struct Case {
    const char* sort_by;
    bool (*before)(const Trial&, const Trial&);
  };
  const Case cases[] = {
      {"DATE", [](const Trial& a, const Trial& b) { return a.year < b.year; }},
      {"DATEASCENDING", [](const Trial& a, const Trial& b) { return a.year > b.year; }},
      {"NAME", [](const Trial& a, const Trial& b) { return a.name < b.name; }}};
  for (const Case& c : cases) {
    std::string definitions = kDefinitions;
    definitions.replace(definitions.find("HASFOLDER=False\nFILE"), 0,
                        std::string("SORTBY=") + c.sort_by + "\n");
    Write("db/Gait.tni", definitions);
    Write("db/Ann/Ann.Patient 1.tnf", "[Node Information]\r\n");
    Write("db/Ann/Gait1/Gait1.Session 1.tnf", "[Node Information]\r\n");
    for (size_t i = 0; i < trials.size(); ++i) {
      Write("db/Ann/Gait1/" + trials[i].name + ".Trial " + std::to_string(i + 1) + ".tnf",
            "[Node Information]\r\nPARENT=Session 1\r\n[TRIAL_INFO]\r\nCREATIONDATEANDTIME=" +
                std::to_string(trials[i].year) + ",5,1,10,0,0\r\n");
    }
    for (size_t i = 0; i < reports.size(); ++i) {
      Write("db/Ann/Gait1/" + reports[i] + ".Report " + std::to_string(i + 1) + ".tnf",
            "[Node Information]\r\nPARENT=Session 1\r\n");
    }
    Open();
    const Item gait = Open({"Ann", "Gait1"});
    ctrl().ExpandItem(gait);
    std::vector<Trial> sorted = trials;
    std::stable_sort(sorted.begin(), sorted.end(), c.before);
    Strings expected = reports;
    for (const Trial& t : sorted) expected.push_back(t.name);
    EXPECT_EQ(Texts(gait), expected) << c.sort_by;
    Close();
  }
}

// Nodes found in a level's own listing: data files without node files show by their data files'
// type, and a stem finds its files ignoring case.
TEST_F(ControlTree, DataFilesAndNodeFilesAreFoundInTheLevelsListingIgnoringCase) {
  WriteHierarchy();
  Write("db/Ann/Gait1/Run1.c3d", "c3d");
  Write("db/Ann/Gait1/RUN2.C3D", "c3d");
  Write("db/Ann/Gait1/walk3.Trial 3.tnf", "[Node Information]\r\nPARENT=Session 1\r\n");
  Write("db/Ann/Gait1/Walk3.c3d", "c3d");
  Open();
  const Item gait = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait);
  EXPECT_EQ(Texts(gait), (Strings{"Summary", "Run1", "RUN2", "Walk1", "Walk2", "Walk3", "walk3"}));
  const SItemInfo* run1 = ctrl().NodeOfItem(Child(gait, "Run1"));
  ASSERT_NE(run1, nullptr);
  EXPECT_EQ(run1->type->GetStereotype(), "TRIAL");
  EXPECT_EQ(run1->fileName, "");
  EXPECT_EQ(ctrl().NodeOfItem(Child(gait, "RUN2"))->type->GetStereotype(), "TRIAL");
  EXPECT_EQ(ctrl().NodeOfItem(Child(gait, "walk3"))->fileName, "walk3.Trial 3.tnf");
  EXPECT_EQ(ctrl().NodeOfItem(Child(gait, "Walk3"))->fileName, "walk3.Trial 3.tnf");
}

TEST_F(ControlTree, DeletingItemsDeletesTheirRecordsAndStalesTheirIds) {
  WriteHierarchy();
  Open();
  const Item gait = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait);
  const uint32_t walk1 = Id(Child(gait, "Walk1"));
  ASSERT_NE(ctrl().ResolveNodeId(walk1), nullptr);
  const size_t live = VNodeRegistry::LiveCount();
  ctrl().DeleteItemTree(Children(gait).front(), true);
  EXPECT_TRUE(Children(gait).empty()) << "an item goes with its later siblings";
  EXPECT_EQ(VNodeRegistry::LiveCount(), live - 3);
  EXPECT_EQ(ctrl().ResolveNodeId(walk1), nullptr);
  EXPECT_EQ(ctrl().ResolveNodeId(0), nullptr);
}

TEST_F(ControlTree, ChildCountsReachTheNodeFileWhenTheRecordGoes) {
  WriteHierarchy();
  Open();
  ctrl().ExpandItem(Open({"Ann", "Gait1"}));
  Close();
  plat::store::IniFile session(folder_ + "Ann/Gait1/Gait1.Session 1.tnf");
  EXPECT_EQ(session.get_string("Child Count", "TRIAL", ""), "2");
  EXPECT_EQ(session.get_string("Child Count", "REPORT", ""), "1");
  EXPECT_EQ(session.get_string("Node Information", "HASCHILD", ""), "TRUE");
}

TEST_F(ControlTree, ActivePathIsStoredAndRestored) {
  WriteHierarchy();
  Open();
  const Item walk2 = Open({"Ann", "Gait1", "Walk2"});
  ASSERT_TRUE(ctrl().SetActiveItem(walk2, false));
  EXPECT_EQ(ctrl().BuildIndexPath(walk2), "1/0/2/");
  EXPECT_EQ(db().GetLastNode(), "1/0/2/");
  Close();

  Open();
  EXPECT_EQ(ctrl().GetActiveItem(), 0u);
  std::vector<plat::com::Variant> none;
  ASSERT_EQ(ctrl().invoke(VTessarkCtrl::kDispSynchronise, plat::com::dispatch_flags::kMethod, none,
                          nullptr),
            plat::kOk);
  ASSERT_NE(ctrl().GetActiveItem(), 0u);
  EXPECT_EQ(tree().text(ctrl().GetActiveItem()), "Walk2");
  EXPECT_EQ(ctrl().GetCaretItem(), ctrl().GetActiveItem());

  // A path that no longer fits stops at the first missing position.
  const Item active = ctrl().GetActiveItem();
  ctrl().ExpandAlongPath("1/0/7/", 0);
  EXPECT_EQ(ctrl().GetActiveItem(), active);
  ctrl().ExpandAlongPath("/", 0);
  EXPECT_EQ(ctrl().GetActiveItem(), 0u) << "a path without positions clears the active node";
}

TEST_F(ControlTree, LooksItemsUpByPathWithoutBuilding) {
  WriteHierarchy();
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  EXPECT_EQ(ctrl().LookUpItemByPath(folder_ + "Ann/Gait1/Walk1.Trial 1.tnf", ctl::tvi::kRoot),
            walk1);
  EXPECT_EQ(ctrl().LookUpItemByPath(folder_ + "ann\\GAIT1\\walk1.c3d", ctl::tvi::kRoot), walk1);
  EXPECT_EQ(ctrl().LookUpItemByPath(folder_ + "Ann/Ann.Patient 1.tnf", ctl::tvi::kRoot),
            Child(ctl::tvi::kRoot, "Ann"));
  EXPECT_EQ(ctrl().LookUpItemByPath(folder_ + "Bob/Gait9/x.tnf", ctl::tvi::kRoot), 0u);
  EXPECT_EQ(ctrl().ItemTextPath(ctl::tvi::kRoot, walk1), "Ann\\Gait1\\Walk1");
  EXPECT_EQ(ctrl().ItemTextPath(Child(ctl::tvi::kRoot, "Bob"), walk1), "");
}

TEST_F(ControlTree, AddsANewNodeFileFoundInAFolder) {
  WriteHierarchy();
  Open();
  const Item gait = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait);
  Write("db/Ann/Gait1/Run1.Trial 9.tnf", "[Node Information]\r\nPARENT=Session 1\r\n");
  EXPECT_TRUE(ctrl().AddNodeFromPath(gait, "Run1.Trial 9.tnf", false));
  EXPECT_EQ(Texts(gait), (Strings{"Summary", "Run1", "Walk1", "Walk2"}));
  EXPECT_FALSE(ctrl().AddNodeFromPath(gait, "Gone.Trial 10.tnf", false));
  EXPECT_FALSE(ctrl().AddNodeFromPath(gait, "Sub", true)) << "folders rebuild their level";
  EXPECT_EQ(ctrl().GetChildCount(ctrl().NodeOfItem(gait), db().FindNodeType("TRIAL")), 3);
}

TEST_F(ControlTree, BrowsesForAFolder) {
  WriteHierarchy();
  Open();
  prompts().expect_folder().with_text("Restore to").pick_folder(folder_ + "Ann");
  EXPECT_EQ(ctrl().BrowseForFolder("Restore to", 0x41, 0, plat::kNullHandle), folder_ + "Ann");
  prompts().expect_folder().cancel();
  EXPECT_EQ(ctrl().BrowseForFolder("Restore to", 0x41, 0, ctrl().GetWindow()), "");
}

TEST_F(ControlTree, RefreshReleasesCachedNodeText) {
  WriteHierarchy();
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  SItemInfo* node = ctrl().NodeOfItem(walk1);
  db().ReadNodeKey(node, "Node Information", "PARENT");
  ASSERT_TRUE(node->text.has_value());
  std::vector<plat::com::Variant> args{
      plat::com::Variant::from_int(static_cast<int32_t>(Id(walk1)))};
  ASSERT_EQ(ctrl().invoke(VTessarkCtrl::kDispRefreshNode, plat::com::dispatch_flags::kMethod, args,
                          nullptr),
            plat::kOk);
  EXPECT_FALSE(node->text.has_value());
  db().ReadNodeKey(node, "Node Information", "PARENT");
  args[0] = plat::com::Variant::from_int(0);
  ctrl().invoke(VTessarkCtrl::kDispRefreshNode, plat::com::dispatch_flags::kMethod, args, nullptr);
  EXPECT_FALSE(node->text.has_value()) << "0 refreshes every item";
}

// Refreshing every item finds the node files that nodes known by their data files alone have
// gained since, each in its own folder, and leaves the others without one.
TEST_F(ControlTree, RefreshOfEveryItemFindsNodeFilesMadeSince) {
  WriteHierarchy();
  for (const char* name : {"Run1", "Run2", "Run3"})
    Write(std::string("db/Ann/Gait1/") + name + ".c3d", "c3d");
  Write("db/Ann/Gait2/Gait2.Session 2.tnf", "[Node Information]\r\nPARENT=Patient 1\r\n");
  Write("db/Ann/Gait2/Run1.c3d", "c3d");
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait1);
  const Item gait2 = Open({"Ann", "Gait2"});
  ctrl().ExpandItem(gait2);
  SItemInfo* run2 = ctrl().NodeOfItem(Child(gait1, "Run2"));
  SItemInfo* other_run1 = ctrl().NodeOfItem(Child(gait2, "Run1"));
  ASSERT_NE(run2, nullptr);
  ASSERT_NE(other_run1, nullptr);
  ASSERT_FALSE(run2->HasFile());

  Write("db/Ann/Gait1/Run2.Trial 4.tnf", "[Node Information]\r\nPARENT=Session 1\r\n");
  Write("db/Ann/Gait2/Run1.Trial 1.tnf", "[Node Information]\r\nPARENT=Session 2\r\n");
  std::vector<plat::com::Variant> args{plat::com::Variant::from_int(0)};
  ASSERT_EQ(ctrl().invoke(VTessarkCtrl::kDispRefreshNode, plat::com::dispatch_flags::kMethod, args,
                          nullptr),
            plat::kOk);
  EXPECT_EQ(run2->fileName, "Run2.Trial 4.tnf");
  EXPECT_EQ(run2->number, 4);
  EXPECT_EQ(other_run1->fileName, "Run1.Trial 1.tnf") << "its own folder's listing";
  EXPECT_FALSE(ctrl().NodeOfItem(Child(gait1, "Run1"))->HasFile());
  EXPECT_FALSE(ctrl().NodeOfItem(Child(gait1, "Run3"))->HasFile());
}

}  // namespace

// A folder node's own folder is listed as its node file is sought, and that listing serves the
// node's level while the folder is unchanged. A file added since, by a program the control does
// not hear, is still there when the level opens.
TEST_F(ControlTree, AFolderChangedSinceItsNodeWasReadIsListedAgainWhenItOpens) {
  WriteHierarchy();
  // Folders changed long ago, whose listings can be told apart by the folders' times.
  const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  for (const char* folder : {"Ann", "Ann/Gait1", "Bob"})
    std::filesystem::last_write_time(folder_ + folder, long_ago);
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  ASSERT_NE(gait1, 0u);
  ASSERT_TRUE(Children(gait1).empty()) << "the session's level is unread";
  Write("db/Ann/Gait1/Run9.c3d", "c3d");
  ctrl().ExpandItem(gait1);
  EXPECT_EQ(Texts(gait1), (Strings{"Summary", "Run9", "Walk1", "Walk2"}));

  // So is a folder added to a patient's folder since.
  const Item bob = Child(ctl::tvi::kRoot, "Bob");
  std::filesystem::create_directories(folder_ + "Bob/Gait5");
  Write("db/Bob/Gait5/Gait5.Session 5.tnf", "[Node Information]\r\nPARENT=Patient 2\r\n");
  ctrl().ExpandItem(bob);
  EXPECT_EQ(Texts(bob), Strings{"Gait5"});
}

// A file that another program adds to a folder whose level has not been read yet shows with the
// folder's other nodes when the folder opens, not alone.
TEST_F(ControlTree, AFileAddedToAnUnopenedFolderShowsWithItsSiblingsWhenItOpens) {
  WriteHierarchy();
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  ASSERT_NE(gait1, 0u);
  ASSERT_TRUE(Children(gait1).empty()) << "the session's level is unread";

  Write("db/Ann/Gait1/Run9.c3d", "c3d");
  VDirectoryTreeWatcher* watcher = db().GetWatcher();
  ASSERT_NE(watcher, nullptr);
  watcher->AddChange({"Ann/Gait1/Run9.c3d", "", SDirectoryChange::kAdded});
  ctrl().OnChange();
  EXPECT_TRUE(Children(gait1).empty()) << "the level waits to be read";

  ctrl().ExpandItem(gait1);
  EXPECT_NE(Child(gait1, "Walk1"), 0u);
  EXPECT_NE(Child(gait1, "Walk2"), 0u);
  EXPECT_NE(Child(gait1, "Run9"), 0u);
}
