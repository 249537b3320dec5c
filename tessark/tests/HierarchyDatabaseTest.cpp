// The hierarchy database: loading a database, node files on disk, numbering, renaming and the
// settings kept for the user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/prompt/Prompt.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/store/IntlSettings.h"
#include "resources/control/ControlStrings.h"
#include "tessark/TessarkProcesses.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkPreferences.h"
#include "tessark/tests/TessarkFixture.h"

namespace {

namespace fs = std::filesystem;
namespace ids = resources::control_ids;

// Section numbers are read up to the first gap, so NODE 5 behind the missing NODE 4 is dropped and
// three node types remain. The trial has no folder of its own and a minimum number width of 3,
// which gives names such as Walk.Trial001.tnf. Force Plate 3 is labelled FP4, out of sequence;
// loading reports this and turns it into FP3, so a successful load of this text comes with one
// message box.
constexpr const char* kHierarchyDefinitions =
    "[NODE 1]\nTYPE=Patient;PAT\nSTEREOTYPE=PATIENT\nCHILDNODES=2\nINFORMATION=a;b;c\n"
    "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3\n"
    "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nMINIMUM SIZE REF NUMBER=3\n"
    "[NODE 5]\nTYPE=Never\n"
    "[FILE 1]\nTYPE=c3d\nIMAGEINDEX=2\nPOSITIONINDEX=1\nSTATUSDESC=Raw,Done\n"
    "[FILE 2]\nTYPE=avi\nIMAGEINDEX=5\nPOSITIONINDEX=2\n"
    "[FILE 3]\nTYPE=X2D\nIMAGEINDEX=3\nPOSITIONINDEX=3\n"
    "[Discrete Data 1]\nSTEREOTYPE=HEIGHT\nPARENT=SUBJECT\n"
    "[Force Plate 1]\nSTEREOTYPE=FP1\n"
    "[Force Plate 2]\nSTEREOTYPE=FP2\n"
    "[Force Plate 3]\nSTEREOTYPE=FP4\n";

// Gives each test a small database on disk and a VHierarchyDatabase that has not read it yet.
// Tests call Load first unless they examine a load that fails or functions that need no
// definitions.
class HierarchyDatabase : public TessarkFixture {
 protected:
  void SetUp() override {
    TessarkFixture::SetUp();
    root_file_ = Write("db/Gait.tnf", "[DATABASE]\r\nTNIFILE=Gait.tni\r\nDESCRIPTION=Clinic\r\n");
    Write("db/Gait.tni", kHierarchyDefinitions);
    // Folders carry a closing slash throughout these tests, because a node's path is its folder
    // and file name joined with nothing between them.
    folder_ = home().file("db") + "/";
    db_ = std::make_unique<VHierarchyDatabase>();
  }
  void TearDown() override {
    // The database saves its settings as it goes: while the temporary home is still there.
    db_.reset();
    TessarkFixture::TearDown();
  }

  // Loads the database of the fixture; the third force plate is corrected on the way.
  void Load() {
    // LoadDefinitions takes its path from the preferences and shows the force plate message while
    // it runs, so both the path and the expected box must be in place before the call.
    VTessarkPreferences::Get().SetCurrentPath(root_file_);
    prompts().expect_message_box(ids::kForcePlateStereotype);
    // A failing ASSERT leaves only this helper; the test that called it carries on with a database
    // that is not loaded.
    ASSERT_EQ(db().LoadDefinitions(), 1);
  }

  // An unknown stereotype yields the default type and not null, so a misspelt name in a test shows
  // up as a wrong type, not as a crash.
  const VTessarkNode* Type(const char* stereotype) { return db().FindNodeType(stereotype); }

  // A node record under the root, of the given type, in the given folder.
  SItemInfo Node(const char* stereotype, std::string name, std::string folder) {
    // The record is in memory only: fileName stays empty until EnsureNodeFile finds or creates the
    // file, or the test sets it. Load must have run, since the type and the root come from it. The
    // parent is the root even for a deeper folder, so tests that depend on the parent set it
    // themselves.
    SItemInfo node;
    node.type = Type(stereotype);
    node.name = std::move(name);
    node.folder = std::move(folder);
    node.parent = db().GetRoot();
    return node;
  }

  std::string root_file_;
  std::string folder_;
  // Held by pointer so that the database can be destroyed, and its settings saved, at a chosen
  // moment: in TearDown, or in the middle of a test that looks at the files afterwards.
  std::unique_ptr<VHierarchyDatabase> db_;
  VHierarchyDatabase& db() { return *db_; }
};

TEST_F(HierarchyDatabase, LoadDefinitions_ReadsRootFileAndDefinitions) {
  Load();
  EXPECT_EQ(db().GetNodeTypeCount(), 3u) << "NODE 5 lies after the gap";
  EXPECT_EQ(db().GetFileTypeCount(), 3u);
  EXPECT_EQ(db().GetDatabaseName(), "Gait");
  EXPECT_EQ(db().GetDescription(), "Clinic");
  EXPECT_EQ(db().GetRootFolder(), folder_);
  EXPECT_EQ(db().GetDefinitionFile(), folder_ + "Gait.tni");
  EXPECT_EQ(db().GetTrialType(), db().GetNodeType(3));
  // NODE 3 has no FILEIDENTIFIERS key, so this list is filled in by the load: it names FILE 1
  // (c3d) and FILE 3 (X2D) and leaves out avi.
  EXPECT_EQ(db().GetNodeType(3)->GetFileIdentifiers(), "1,3");
  // The node file extension takes place 0 and the file types follow in lower case, so an
  // extension's index here equals its FILE number.
  EXPECT_EQ(db().GetKnownExtensions(), (std::vector<std::string>{"tnf", "c3d", "avi", "x2d"}));
  // The largest of the image indexes 2, 5 and 3, which here is not the last one read.
  EXPECT_EQ(db().GetLargestFileImage(), 5);
  EXPECT_EQ(db().GetWidestInformation(), 3);
  // One Discrete Data section and three Force Plate sections share this list, in that order, so
  // index 3 is the third plate with its corrected name.
  ASSERT_EQ(db().GetDiscreteData().size(), 4u);
  EXPECT_EQ(db().GetDiscreteData()[3]->GetStereotype(), "FP3");
  ASSERT_NE(db().GetRoot(), nullptr);
  EXPECT_EQ(db().GetRoot()->fileName, "Gait.tnf");
  EXPECT_EQ(VTessarkPreferences::Get().CurrentPath(), root_file_);
}

TEST_F(HierarchyDatabase, TypeLookups_FallBackToTheDefaults) {
  Load();
  // The number is changed only when the tag's type is known. It starts at 7, becomes 12 and then
  // 3, and is set to 7 again below to show that the unknown tag leaves it alone.
  int16_t number = 7;
  EXPECT_EQ(db().FindNodeTypeByTag("session 12", number), Type("SESSION"));
  EXPECT_EQ(number, 12);
  // The tag is matched with or without a blank before the number, and leading zeros do not count:
  // 003 gives 3.
  EXPECT_EQ(db().FindNodeTypeByTag("Trial003", number), Type("TRIAL"));
  EXPECT_EQ(number, 3);
  number = 7;
  EXPECT_EQ(db().FindNodeTypeByTag("Unheard 2", number), db().GetDefaultNodeType());
  EXPECT_EQ(number, 7);
  EXPECT_EQ(db().FindNodeType("patient"), db().GetNodeType(1));
  EXPECT_EQ(db().FindNodeType("PAT"), db().GetDefaultNodeType()) << "the short name is no TYPE";
  EXPECT_EQ(db().GetDefaultNodeType()->GetType(), "Unknown");
  // The extension is what follows the last dot, in any case, so the status number in Walk.2.X2D
  // does not get in the way.
  EXPECT_EQ(db().FindFileTypeByExtension("/x/Walk.2.X2D"), db().GetFileType(3));
  EXPECT_EQ(db().FindFileTypeByExtension("/x/Walk.txt"), db().GetDefaultFileType());
  EXPECT_EQ(db().FindKnownExtension("a.AVI"), 2);
  EXPECT_EQ(db().FindKnownExtension("a.txt"), -1);
  // Node types are numbered from 1 as in the definitions. With three loaded, 0 and 4 lie just
  // outside the range and give null, unlike the lookups by name, which give the default type.
  EXPECT_EQ(db().GetNodeType(0), nullptr);
  EXPECT_EQ(db().GetNodeType(4), nullptr);
  EXPECT_EQ(db().GetNodeTypeIndex(Type("SESSION")), 2);
}

TEST_F(HierarchyDatabase, LoadDefinitions_RefusesUnusableFiles) {
  struct Case {
    const char* what;
    const char* root;  // null: no root file
    bool read_only;
    uint32_t message;
  } cases[] = {
      {"missing root file", nullptr, false, ids::kCannotOpenInitFile},
      {"read-only root file", "[DATABASE]\nTNIFILE=Gait.tni\n", true, ids::kInitFileReadOnly},
      {"no TNIFILE", "[DATABASE]\nDESCRIPTION=x\n", false, ids::kNoDefinitionFile},
      {"missing definitions", "[DATABASE]\nTNIFILE=None.tni\n", false, ids::kCannotOpenInitFile},
  };
  for (const Case& c : cases) {
    // Each case has a folder of its own, so a root file left by one case cannot be picked up by
    // the next. The folder is made even when there is no root file, which leaves the file as the
    // one thing missing.
    const std::string path = home().file(std::string("case/") + c.what + "/Db.tnf");
    fs::create_directories(fs::path(path).parent_path());
    if (c.root) Write(std::string("case/") + c.what + "/Db.tnf", c.root);
    if (c.read_only) chmod(path.c_str(), 0444);
    VTessarkPreferences::Get().SetCurrentPath(path);
    prompts().expect_message_box(c.message);
    // A new database per case, so the count of 0 below belongs to this load alone.
    VHierarchyDatabase db;
    EXPECT_EQ(db.LoadDefinitions(), 0) << c.what;
    EXPECT_EQ(db.GetNodeTypeCount(), 0u) << c.what;
    // Checked inside the loop, so that a message that did not appear is reported for its own case
    // and not left waiting for the next one.
    EXPECT_TRUE(prompts().verify()) << c.what;
  }
}

TEST_F(HierarchyDatabase, LoadDefinitions_DefinitionPathWithAFolderIsUsedUnchanged) {
  const std::string elsewhere = Write("templates/Site.tni", kHierarchyDefinitions);
  // With the definitions beside the root file gone, the load can succeed only by taking the
  // TNIFILE path as it stands, without putting the root folder before it.
  fs::remove(folder_ + "Gait.tni");
  Write("db/Gait.tnf", "[DATABASE]\nTNIFILE=" + elsewhere + "\n");
  Load();
  EXPECT_EQ(db().GetDefinitionFile(), elsewhere);
  EXPECT_EQ(db().GetNodeTypeCount(), 3u);
}

TEST_F(HierarchyDatabase, EnsureNodeFile_NumbersFromTheHighestOfTheTypeInTheFolder) {
  Load();
  // The highest Patient number here is 3, so the next is 4; the free number 2 is not reused.
  // Session 9 belongs to another type and does not count.
  Write("db/Bob.Patient 1.tnf", "");
  Write("db/Carl.Patient 3.tnf", "");
  Write("db/Dan.Session 9.tnf", "");
  SItemInfo ann = Node("PATIENT", "Ann", folder_);
  // The second argument allows a file to be created. With false, as further down, the call only
  // looks for an existing one and fails if there is none.
  ASSERT_TRUE(db().EnsureNodeFile(&ann, true, ""));
  EXPECT_EQ(ann.fileName, "Ann.Patient 4.tnf");
  EXPECT_EQ(ann.number, 4);
  const std::string header = ReadBytes(folder_ + ann.fileName);
  EXPECT_NE(header.find("[Node Information]"), std::string::npos);
  EXPECT_NE(header.find("TYPE=PATIENT"), std::string::npos);
  EXPECT_NE(header.find("NAME=Ann"), std::string::npos);

  // An existing file of the node is found again, not made anew.
  SItemInfo again = Node("PATIENT", "ann", folder_);
  ASSERT_TRUE(db().EnsureNodeFile(&again, false, ""));
  // The search ignores case, and the record takes the spelling found on disk: "ann" is bound to
  // Ann.Patient 4.tnf.
  EXPECT_EQ(again.fileName, "Ann.Patient 4.tnf");
  SItemInfo missing = Node("PATIENT", "Eve", folder_);
  EXPECT_FALSE(db().EnsureNodeFile(&missing, false, ""));
  EXPECT_FALSE(missing.HasFile());
}

TEST_F(HierarchyDatabase, EnsureNodeFile_PadsNumbersToTheTypesWidth) {
  Load();
  SItemInfo walk = Node("TRIAL", "Walk", folder_);
  ASSERT_TRUE(db().EnsureNodeFile(&walk, true, ""));
  SItemInfo run = Node("TRIAL", "Run", folder_);
  ASSERT_TRUE(db().EnsureNodeFile(&run, true, ""));
  SItemInfo session = Node("SESSION", "Visit", folder_);
  ASSERT_TRUE(db().EnsureNodeFile(&session, true, ""));
  // Numbers run separately for each type in a folder: the two trials take 1 and 2, and the session
  // starts at 1 again. A type with a minimum width is padded with zeros and has no blank before
  // its number.
  EXPECT_EQ(walk.fileName, "Walk.Trial001.tnf");
  EXPECT_EQ(run.fileName, "Run.Trial002.tnf");
  EXPECT_EQ(session.fileName, "Visit.Session 1.tnf");
  // Without a node name the tag stands in for it, so the tag appears twice.
  EXPECT_EQ(VHierarchyDatabase::MakeNodeFileName(*Type("SESSION"), 12, ""),
            "Session 12.Session 12.tnf");
  // The width is a minimum: 1234 keeps its four digits although the trial asks for three. The last
  // argument replaces the type's name in the tag.
  EXPECT_EQ(VHierarchyDatabase::FormatNodeTag(*Type("TRIAL"), 1234, "T"), "T1234");
}

TEST_F(HierarchyDatabase, NodeNames_ThatCouldLeadOutOfTheFolderAreRefused) {
  Load();
  for (const char* name : {"../Evil", "a/b", "a\\b", "x.y", "C:x", "a|b", "$x", "a<b", "a>b", "q\"",
                           "line\nbreak", ""}) {
    EXPECT_FALSE(VHierarchyDatabase::IsValidNodeName(name)) << name;
    SItemInfo node = Node("PATIENT", name, folder_);
    // The name is checked again when a file is asked for, so a caller that skipped IsValidNodeName
    // still cannot create one.
    EXPECT_FALSE(db().EnsureNodeFile(&node, true, "")) << name;
  }
  EXPECT_TRUE(VHierarchyDatabase::IsValidNodeName("Ann Smith-2 (left)"));
  // The two entries are the root file and the definitions written by SetUp.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2)
      << "nothing was created";
  // A file made through "../Evil" would land one level up, where the count of the database folder
  // does not see it.
  EXPECT_FALSE(Exists(home().file("Evil.Patient 1.tnf")));
}

TEST_F(HierarchyDatabase, NodeKeys_RoundTripLineBreaksAndChangeOnlyTheirLine) {
  Load();
  // The comment, the blank line, the spaces around the equals sign and the trailing blank must
  // come through a write to another key byte for byte.
  const std::string original =
      "; kept comment\r\n[Node Information]\r\nTYPE=PATIENT\r\nNAME=Ann\r\n\r\n[SUBJECT_INFO]\r\n"
      "NOTES=first~@second\r\nHEIGHT = 172 \r\n";
  Write("db/Ann.Patient 1.tnf", original);
  SItemInfo ann = Node("PATIENT", "Ann", folder_);
  ASSERT_TRUE(db().EnsureNodeFile(&ann, false, ""));
  // Section and key are found in any case, and a stored ~@ is read as a CR LF line break.
  EXPECT_EQ(db().ReadNodeKey(&ann, "subject_info", "Notes"), "first\r\nsecond");
  EXPECT_EQ(db().ReadNodeKey(&ann, "SUBJECT_INFO", "HEIGHT"), "172");
  EXPECT_EQ(db().ReadNodeKey(&ann, "SUBJECT_INFO", "WEIGHT", "none"), "none");

  // A lone LF and a CR LF are both stored as one ~@, so the text comes back with CR LF throughout
  // and not as it was passed in.
  EXPECT_EQ(db().WriteNodeKey(&ann, "SUBJECT_INFO", "NOTES", "a\nb\r\nc"), 1);
  std::string expected = original;
  // 13 is the length of "first~@second": 5 + 2 + 6 characters. The expected file is the original
  // with just this value exchanged.
  expected.replace(expected.find("first~@second"), 13, "a~@b~@c");
  EXPECT_EQ(ReadBytes(folder_ + ann.fileName), expected);
  EXPECT_EQ(db().ReadNodeKey(&ann, "SUBJECT_INFO", "NOTES"), "a\r\nb\r\nc");

  // Writing what is stored already leaves the file alone; a null value deletes the key.
  EXPECT_EQ(db().WriteNodeKey(&ann, "SUBJECT_INFO", "HEIGHT", "172"), 1);
  EXPECT_EQ(ReadBytes(folder_ + ann.fileName), expected);
  EXPECT_EQ(db().WriteNodeKey(&ann, "SUBJECT_INFO", "HEIGHT", std::nullopt), 1);
  EXPECT_EQ(db().ReadNodeKey(&ann, "SUBJECT_INFO", "HEIGHT", "gone"), "gone");
  EXPECT_NE(ReadBytes(folder_ + ann.fileName).find("; kept comment\r\n"), std::string::npos);
}

TEST_F(HierarchyDatabase, ReadNodeHeader_TakesTypeFromTagElseFromTheTypeKey) {
  Load();
  // The file name's tag says Patient 2 and the TYPE key says SESSION: the tag wins. HASCHILD=yes
  // is neither TRUE nor FALSE, so whether there are children stays undetermined.
  const std::string tagged =
      Write("db/Ann.Patient 2.tnf",
            "[Node Information]\nTYPE=SESSION\nPARENT=Group 1\nReference=R~@2\nHASCHILD=yes\n"
            "SORTBY=2\nARCHIVE=tape 4\n");
  SItemInfo node;
  // The parent's tag is the return value; the other header values go into the record.
  EXPECT_EQ(db().ReadNodeHeader(tagged, &node), "Group 1");
  EXPECT_EQ(node.type, Type("PATIENT"));
  EXPECT_EQ(node.number, 2);
  EXPECT_EQ(node.reference, "R\r\n2");
  EXPECT_EQ(node.childState, SItemInfo::kChildrenUndetermined);
  EXPECT_EQ(node.sortMode, 2);
  EXPECT_EQ(node.archive, "tape 4");

  // The tag "Other 1" matches no loaded type, so here the TYPE key decides, in any case. Without
  // SORTBY the sort mode is the type's default.
  const std::string untagged =
      Write("db/Odd.Other 1.tnf", "[Node Information]\nTYPE=session\nHASCHILD=FALSE\n");
  SItemInfo odd;
  EXPECT_EQ(db().ReadNodeHeader(untagged, &odd), "");
  EXPECT_EQ(odd.type, Type("SESSION"));
  EXPECT_EQ(odd.childState, SItemInfo::kNoChildren);
  EXPECT_EQ(odd.sortMode, SItemInfo::kSortByTypeDefault);
  EXPECT_EQ(db().ReadNodeHeader(folder_ + "Walk.c3d", &odd), "") << "only node files";
}

// A node file is read in one piece whatever its size and code page, and the header takes the
// first of each key in the first [Node Information] only.
TEST_F(HierarchyDatabase, ReadNodeHeader_ReadsTheWholeFileInItsCodePage) {
  Load();
  // The filler is 10 + 9000 + 1 bytes long, so the header begins at offset 9011, beyond a first
  // block of 8192 bytes.
  const std::string padding = "[PADDING]\n" + std::string(9000, ';') + "\n";
  struct Case {
    const char* what;
    std::string bytes;
    const char* parent;
    const char* reference;
    const char* archive;
  };
  // In the second case 8162 line breaks and the 19 bytes of the section line put ARCHIVE at offset
  // 8181 and its value at 8189. The 8192-byte boundary then falls after "tap", so a reader working
  // block by block without joining the pieces would cut the value. In the last case the later
  // PARENT and the second section are both ignored.
  const Case cases[] = {
      {"keys beyond the first block", padding + "[Node Information]\nPARENT=Group 7\n", "Group 7",
       "", ""},
      {"a key split by the block's end",
       std::string(8192 - 30, '\n') + "[Node Information]\nARCHIVE=tape 12345678\nPARENT=G 1\n",
       "G 1", "", "tape 12345678"},
      {"Windows-1252 text", "[Node Information]\nReference=M\xFCller \x80\nPARENT=Group 1\n",
       "Group 1", "M\xC3\xBCller \xE2\x82\xAC", ""},
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF[Node Information]\nReference=\xC3\xA9t\xC3\xA9\n",
       "", "\xC3\xA9t\xC3\xA9", ""},
      {"the first key of a name, the first section of its name",
       "[node information]\nparent = Group 2 \nPARENT=Group 3\n[Node Information]\nARCHIVE=no\n",
       "Group 2", "", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case is written under a new node name, so the lookup by name below finds this case's
    // file and no earlier one.
    const std::string path = Write("db/Case" + std::to_string(++n) + ".Patient 1.tnf", c.bytes);
    SItemInfo node;
    EXPECT_EQ(db().ReadNodeHeader(path, &node), c.parent) << c.what;
    EXPECT_EQ(node.reference, c.reference) << c.what;
    EXPECT_EQ(node.archive, c.archive) << c.what;
    // The record's own file is read once into its text, which gives the same answers.
    SItemInfo bound = Node("PATIENT", "Case" + std::to_string(n), folder_);
    ASSERT_TRUE(db().EnsureNodeFile(&bound, false, "")) << c.what;
    EXPECT_EQ(db().ReadNodeHeader(bound.FilePath(), &bound), c.parent) << c.what;
    EXPECT_EQ(bound.reference, c.reference) << c.what;
  }
}

// A node's time is the one its file holds; only a file without one takes its file's time, once.
TEST_F(HierarchyDatabase, UpdateNodeTime_TakesTheStoredTimeElseTheFilesTimeOnce) {
  Load();
  const std::string stored =
      "[Node Information]\nNAME=Ann\n[PATIENT_INFO]\nCreated=2001,2,3,4,5,6\n";
  Write("db/Ann.Patient 1.tnf", stored);
  SItemInfo ann = Node("PATIENT", "Ann", folder_);
  ASSERT_TRUE(db().EnsureNodeFile(&ann, false, ""));
  db().UpdateNodeTime(&ann);
  // The stored time is read through the Created key. The fallback of 5 would show up as the result
  // if that key were not understood, which the next line rules out.
  EXPECT_EQ(ann.creationTime, db().GetCreationTime(&ann, 5));
  EXPECT_NE(ann.creationTime, 5);
  EXPECT_EQ(ReadBytes(ann.FilePath()), stored) << "a stored time is not written again";

  const std::string bare = Write("db/Bob.Patient 2.tnf", "[Node Information]\nNAME=Bob\n");
  struct stat st {};
  // The file's time is taken before UpdateNodeTime, because that call writes to the file and so
  // changes its modification time.
  ASSERT_EQ(stat(bare.c_str(), &st), 0);
  SItemInfo bob = Node("PATIENT", "Bob", folder_);
  ASSERT_TRUE(db().EnsureNodeFile(&bob, false, ""));
  db().UpdateNodeTime(&bob);
  EXPECT_EQ(bob.creationTime, static_cast<int64_t>(st.st_mtime));
  EXPECT_FALSE(db().ReadNodeKey(&bob, "PATIENT_INFO", "CREATIONDATEANDTIME").empty());
  // Clearing the record makes the second call fetch the time anew. The file has been written
  // since, so the equality rests on the stored key and not on the file's present time.
  bob.creationTime = 0;
  db().UpdateNodeTime(&bob);
  EXPECT_EQ(bob.creationTime, static_cast<int64_t>(st.st_mtime)) << "the written time is read back";
}

TEST_F(HierarchyDatabase, WriteNodeHeader_ReplacesItsSectionAndKeepsTheRest) {
  Load();
  Write(
      "db/Ann/Ann.Patient 1.tnf",
      "[Node "
      "Information]\nCUSTOM=kept\nName=Old\n[PATIENT_INFO]\nCREATIONDATEANDTIME=2020,1,2,3,4,5\n");
  SItemInfo ann = Node("PATIENT", "Ann", folder_ + "Ann/");
  ASSERT_TRUE(db().EnsureNodeFile(&ann, false, ""));
  ann.reference = "ref";
  ann.childState = SItemInfo::kHasChildren;
  // The return value is a text: "True" when the header was written, and empty for a path that is
  // not a node file, as the last check shows.
  EXPECT_EQ(db().WriteNodeHeader(ann.FilePath(), &ann), "True");
  plat::store::IniFile file(ann.FilePath());
  EXPECT_EQ(file.get_string("Node Information", "CUSTOM"), "kept");
  EXPECT_EQ(file.get_string("Node Information", "NAME"), "Ann");
  // A key written in another case is replaced where it stands, never added a second time.
  const std::string written = ReadBytes(ann.FilePath());
  // These searches are case-sensitive, unlike get_string. The line now reads Name=Ann, so "NAME="
  // would be found only if a second line had been added.
  EXPECT_EQ(written.find("Old"), std::string::npos) << written;
  EXPECT_EQ(written.find("NAME="), std::string::npos) << written;
  EXPECT_EQ(file.get_string("Node Information", "TYPE"), "PATIENT");
  // PARENT holds the tag of the parent's file name. The parent here is the root, and Gait.tnf has
  // no part between name and extension.
  EXPECT_EQ(file.get_string("Node Information", "PARENT"), "") << "the root file has no tag";
  EXPECT_EQ(file.get_string("Node Information", "HASCHILD"), "TRUE");
  EXPECT_EQ(file.get_string("Node Information", "Reference"), "ref");
  EXPECT_EQ(file.get_string("PATIENT_INFO", "CREATIONDATEANDTIME"), "2020,1,2,3,4,5");
  // Two different fallbacks give the same answer, so neither was used and the time came from the
  // file.
  EXPECT_EQ(db().GetCreationTime(&ann, 0), db().GetCreationTime(&ann, 99));
  EXPECT_EQ(db().WriteNodeHeader(folder_ + "x.txt", &ann), "");
}

TEST_F(HierarchyDatabase, CreationTime_WrittenOnceFromTheFallback) {
  Load();
  Write("db/Old.Patient 1.tnf", "[PATIENT_INFO]\nCreated=2001,2,3,4,5,6\n");
  SItemInfo old = Node("PATIENT", "Old", folder_);
  ASSERT_TRUE(db().EnsureNodeFile(&old, false, ""));
  const int64_t created = db().GetCreationTime(&old, 5);
  struct tm local {};
  const time_t t = static_cast<time_t>(created);
  localtime_r(&t, &local);
  // tm_year counts from 1900, so 101 is 2001. The stored fields are local time, hence localtime_r.
  EXPECT_EQ(local.tm_year, 101);
  EXPECT_EQ(local.tm_mday, 3);
  EXPECT_EQ(local.tm_sec, 6);

  SItemInfo fresh = Node("PATIENT", "Fresh", folder_);
  ASSERT_TRUE(db().EnsureNodeFile(&fresh, true, ""));
  const int64_t fallback = 1700000000;
  EXPECT_EQ(db().GetCreationTime(&fresh, fallback), fallback);
  // The first call wrote its fallback into the file, so a later call with another fallback gets
  // the first one back. Asking for the time of a node without one therefore changes its file.
  EXPECT_EQ(db().GetCreationTime(&fresh, 42), fallback) << "the first answer was stored";
  EXPECT_FALSE(db().ReadNodeKey(&fresh, "PATIENT_INFO", "CREATIONDATEANDTIME").empty());
}

TEST_F(HierarchyDatabase, RenameNode_RefusesIllegalNames) {
  Load();
  Write("db/Ann/Ann.Patient 1.tnf", "[Node Information]\nNAME=Ann\n");
  SItemInfo ann = Node("PATIENT", "Ann", folder_ + "Ann/");
  ASSERT_TRUE(db().EnsureNodeFile(&ann, false, ""));
  for (const char* name : {"A.B", "../x", "a/b", "a\\b", "a:b", "a$"}) {
    prompts().expect_message_box().with_text("Illegal character in node name!\nAvoid:");
    EXPECT_EQ(db().RenameNode(&ann, name), 0) << name;
  }
  // An empty name and a null node are turned down without a message being expected, unlike the
  // illegal characters above.
  EXPECT_EQ(db().RenameNode(&ann, ""), 0);
  EXPECT_EQ(db().RenameNode(nullptr, "Bob"), 0);
  EXPECT_EQ(ann.name, "Ann");
  EXPECT_TRUE(Exists(folder_ + "Ann/Ann.Patient 1.tnf"));
}

TEST_F(HierarchyDatabase, RenameNode_ToAnExistingFolderLeavesTheNodeUnchanged) {
  Load();
  Write("db/Ann/Ann.Patient 1.tnf", "[Node Information]\nNAME=Ann\n");
  Write("db/Bob/Bob.Patient 2.tnf", "[Node Information]\nNAME=Bob\n");
  fs::create_directories(folder_ + "Empty");
  SItemInfo ann = Node("PATIENT", "Ann", folder_ + "Ann/");
  ASSERT_TRUE(db().EnsureNodeFile(&ann, false, ""));
  // Bob holds another node and Empty holds nothing. Both must be refused before the move: a POSIX
  // rename replaces an empty directory without an error, so the move itself would not stop the
  // second case.
  for (const char* taken : {"Bob", "Empty"}) {
    prompts().expect_message_box(ids::kNameInUse);
    EXPECT_EQ(db().RenameNode(&ann, taken), 0) << taken;
  }
  EXPECT_EQ(ann.name, "Ann");
  EXPECT_EQ(ann.folder, folder_ + "Ann/");
  EXPECT_TRUE(Exists(folder_ + "Bob/Bob.Patient 2.tnf"));
  EXPECT_TRUE(fs::is_empty(folder_ + "Empty"));
}

TEST_F(HierarchyDatabase, RenameNode_MovesTheFolderAndTheNodesFiles) {
  Load();
  Write("db/Ann/Ann.Patient 1.tnf", "[Node Information]\nNAME=Ann\n");
  Write("db/Ann/Ann.txt", "notes");
  Write("db/Ann/Session 1/x", "");
  SItemInfo ann = Node("PATIENT", "Ann", folder_ + "Ann/");
  ASSERT_TRUE(db().EnsureNodeFile(&ann, false, ""));
  // The folder moves as a whole, so Session 1 keeps its name inside it. Files that carry the
  // node's name, here the node file and Ann.txt, are renamed too, and the NAME key follows.
  EXPECT_EQ(db().RenameNode(&ann, "Anna"), 1);
  EXPECT_EQ(ann.folder, folder_ + "Anna/");
  EXPECT_EQ(ann.fileName, "Anna.Patient 1.tnf");
  EXPECT_TRUE(Exists(folder_ + "Anna/Anna.txt"));
  EXPECT_TRUE(Exists(folder_ + "Anna/Session 1/x"));
  EXPECT_FALSE(Exists(folder_ + "Ann"));
  // The path is built from the updated record, so this also shows that folder and fileName match
  // what is on disk.
  EXPECT_EQ(plat::store::IniFile(ann.FilePath()).get_string("Node Information", "NAME"), "Anna");
}

TEST_F(HierarchyDatabase, RenameNode_OfAFolderlessTrialNeverOverwritesOrTakesOthersFiles) {
  Load();
  const std::string session = folder_ + "Ann/Visit/";
  Write("db/Ann/Visit/Walk1.Trial001.tnf", "[Node Information]\nNAME=Walk1\n");
  Write("db/Ann/Visit/Walk1.Trial002.tnf", "[Node Information]\nNAME=Walk1\n");
  Write("db/Ann/Visit/Walk1.2.c3d", "c3d");
  Write("db/Ann/Visit/Walk1.1.txt", "one");
  Write("db/Ann/Visit/Walk1.2.txt", "two");
  Write("db/Ann/Visit/Walk10.c3d", "other trial");
  SItemInfo walk = Node("TRIAL", "Walk1", session);
  // Two node files are called Walk1, so the record is tied to the first one by hand; a lookup by
  // name could not tell which is meant.
  walk.fileName = "Walk1.Trial001.tnf";
  // A c3d file keeps its status number, so Walk1.2.c3d becomes Run.2.c3d. A txt file loses it:
  // Walk1.1.txt becomes Run.txt, and Walk1.2.txt would need the same name. That one is reported
  // and stays, while the rename as a whole still counts as done.
  prompts().expect_message_box().with_text("Failed to rename file 'Walk1.2.txt'");
  EXPECT_EQ(db().RenameNode(&walk, "Run"), 1);
  EXPECT_EQ(walk.fileName, "Run.Trial001.tnf");
  EXPECT_EQ(ReadBytes(session + "Run.2.c3d"), "c3d");
  EXPECT_EQ(ReadBytes(session + "Run.txt"), "one");
  EXPECT_EQ(ReadBytes(session + "Walk1.2.txt"), "two") << "kept, not overwritten";
  EXPECT_TRUE(Exists(session + "Walk1.Trial002.tnf")) << "another node's file";
  // The name has to be followed by a dot to belong to the node; Walk10 merely begins with Walk1.
  EXPECT_TRUE(Exists(session + "Walk10.c3d"));
}

// A folderless node (a report node in the shipped definitions; this database's folderless type is
// the trial) keeps its report in a folder of its name beside it: the folder follows a rename, so
// that the node opens its report again. A folder without a report stays where it is.
TEST_F(HierarchyDatabase, RenameNode_OfAFolderlessNodeTakesItsReportFolderAlong) {
  Load();
  const std::string session = folder_ + "Ann/Visit/";
  Write("db/Ann/Visit/Report 1.Report 1.tnf", "[Node Information]\nNAME=Report 1\n");
  Write("db/Ann/Visit/Report 1/Report 1.vrf", "layout");
  Write("db/Ann/Visit/Report 1/Report 1.dat", "data");
  SItemInfo report = Node("TRIAL", "Report 1", session);
  // The tag "Report 1" is no type of this database, so the file name is set by hand. The rename
  // changes the part before the tag and leaves the tag as it is.
  report.fileName = "Report 1.Report 1.tnf";
  EXPECT_EQ(db().RenameNode(&report, "Baseline"), 1);
  EXPECT_EQ(report.fileName, "Baseline.Report 1.tnf");
  // Only the folder gets the new name; the report files inside keep theirs.
  EXPECT_EQ(ReadBytes(session + "Baseline/Report 1.vrf"), "layout");
  EXPECT_EQ(ReadBytes(session + "Baseline/Report 1.dat"), "data");
  EXPECT_FALSE(Exists(session + "Report 1"));

  // This folder has the node's name but holds no report files, so it must not move, while the node
  // file itself is still renamed.
  Write("db/Ann/Visit/Other/x", "not a report");
  Write("db/Ann/Visit/Other.Report 1.tnf", "[Node Information]\nNAME=Other\n");
  SItemInfo other = Node("TRIAL", "Other", session);
  other.fileName = "Other.Report 1.tnf";
  EXPECT_EQ(db().RenameNode(&other, "Later"), 1);
  EXPECT_TRUE(Exists(session + "Other/x")) << "a folder without a report is not the node's";
  EXPECT_FALSE(Exists(session + "Later"));
}

TEST_F(HierarchyDatabase, NodeFiles_AndTheirStatusSymbols) {
  Load();
  Write("db/Walk1.Trial001.tnf", "");
  Write("db/Walk1.2.c3d", "");
  Write("db/Walk1.avi", "");
  Write("db/Walk1.txt", "");
  Write("db/Walk10.c3d", "");
  SItemInfo walk = Node("TRIAL", "Walk1", folder_);
  ASSERT_TRUE(db().EnsureNodeFile(&walk, false, ""));
  // The node's own tnf file is not listed, and each name, including the last, ends with a
  // semicolon.
  EXPECT_EQ(db().GetNodeFiles(&walk), "Walk1.2.c3d;Walk1.avi;Walk1.txt;");
  // Pairs per position: 0x80 + image index, then a bit per status.
  const std::string expected = {'\x82', static_cast<char>(0x80 | 0x04), '\x85', '\x81'};
  EXPECT_EQ(db().GetNodeFileStatus(&walk), expected);
  SItemInfo none = Node("TRIAL", "Nothing", folder_);
  EXPECT_EQ(db().GetNodeFileStatus(&none), "");
}

TEST_F(HierarchyDatabase, NodePaths_FullNameAndDatabaseRelative) {
  Load();
  Write("db/Ann/Ann.Patient 1.tnf", "");
  SItemInfo ann = Node("PATIENT", "Ann", folder_ + "Ann/");
  ASSERT_TRUE(db().EnsureNodeFile(&ann, false, ""));
  EXPECT_EQ(db().GetNodePath(&ann, VHierarchyDatabase::kFullPath),
            folder_ + "Ann/Ann.Patient 1.tnf");
  EXPECT_EQ(db().GetNodePath(&ann, VHierarchyDatabase::kFileName), "Ann.Patient 1.tnf");
  // The relative form puts $ for the database folder and uses backslashes; ResolveNodePath turns
  // it back into a path with slashes.
  const std::string relative = db().GetNodePath(&ann, VHierarchyDatabase::kDatabaseRelative);
  EXPECT_EQ(relative, "$\\Ann\\Ann.Patient 1.tnf");
  EXPECT_EQ(db().ResolveNodePath(relative), folder_ + "Ann/Ann.Patient 1.tnf");
  // A path with ".." as a whole component is refused with an empty result, even where it would
  // stay inside the database as in the next line. Two dots within a name, as in Ann..b, are
  // allowed.
  EXPECT_EQ(db().ResolveNodePath("$\\..\\..\\etc\\passwd"), "");
  EXPECT_EQ(db().ResolveNodePath("$\\Ann\\..\\x"), "");
  EXPECT_EQ(db().ResolveNodePath("$\\Ann..b\\x"), folder_ + "Ann..b/x");
  EXPECT_EQ(db().ResolveNodePath("C:\\d\\x.tnf"), "C:/d/x.tnf");
  // A node without file and folder gets its path from its parent's folder and its own name, so the
  // parent has to be Ann here and not the root.
  SItemInfo fileless = Node("TRIAL", "Walk", "");
  fileless.parent = &ann;
  EXPECT_EQ(db().GetNodePath(&fileless, VHierarchyDatabase::kFullPath), folder_ + "Ann/Walk");
  EXPECT_EQ(db().GetNodePath(&fileless, VHierarchyDatabase::kFileName), "Walk");
  EXPECT_EQ(db().GetNodePath(nullptr, VHierarchyDatabase::kFullPath), "");
  EXPECT_EQ(VHierarchyDatabase::GetNodeNamePart("/a/Ann.Patient 1.tnf"), "Ann");
  EXPECT_EQ(VHierarchyDatabase::GetNodeTagPart("/a/Ann.Patient 1.tnf"), "Patient 1");
  // A tag needs a part between the name and the extension; Ann.c3d has none.
  EXPECT_EQ(VHierarchyDatabase::GetNodeTagPart("/a/Ann.c3d"), "");
}

TEST_F(HierarchyDatabase, NextName_IncrementsTheLastRunOfDigits) {
  // Only the last run of digits counts, wherever it stands, and what follows it is kept: Walk09b
  // gives Walk10b. Leading zeros keep the width, and a carry may add a digit, as in Walk99. The
  // last number does not fit a signed 64-bit integer, so the digits cannot go through one.
  struct Case {
    const char* text;
    const char* next;
  } cases[] = {
      {"Walk09", "Walk10"},
      {"Trial 007", "Trial 008"},
      {"Walk09b", "Walk10b"},
      {"Walk99", "Walk100"},
      {"Walk", "Walk 1"},
      {"", " 1"},
      {"9", "10"},
      {"a1b2", "a1b3"},
      {"x99999999999999999999", "x100000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(VHierarchyDatabase::NextName(c.text), c.next) << c.text;
}

TEST_F(HierarchyDatabase, LineBreaksAndDecimals) {
  // CR LF counts as one break, and a lone LF or CR as one as well. In the other direction a ~
  // without its @ is left as it is.
  EXPECT_EQ(VHierarchyDatabase::EncodeLineBreaks("a\r\nb\nc\rd", true), "a~@b~@c~@d");
  EXPECT_EQ(VHierarchyDatabase::EncodeLineBreaks("a~@b~", false), "a\r\nb~");
  db().SetDecimalSeparator(",");
  // The point is exchanged only in a plain number: digits or nothing before a single point, and
  // digits after it. "1." and "1.2.3" do not fit, and neither does the signed "-1.5".
  struct Case {
    const char* text;
    const char* localised;
  } cases[] = {{"1.5", "1,5"},     {".5", ",5"},     {"1.", "1."},
               {"1.2.3", "1.2.3"}, {"-1.5", "-1.5"}, {"12", "12"}};
  for (const Case& c : cases) EXPECT_EQ(db().LocaliseDecimal(c.text), c.localised) << c.text;
  // An empty separator must leave the point in place; putting it in would turn 1.5 into 15.
  db().SetDecimalSeparator("");
  EXPECT_EQ(db().LocaliseDecimal("1.5"), "1.5");
}

TEST_F(HierarchyDatabase, OpenNodeRequest_OnlyForTheSameProcess) {
  Load();
  ASSERT_TRUE(db().PostOpenNodeRequest(4321, "$\\Ann\\Ann.Patient 1.tnf"));
  // Asking with another process's number gets nothing and must leave the request in the root file,
  // as the reads below confirm.
  EXPECT_FALSE(db().TakeOpenNodeRequest(1234).has_value());
  plat::store::IniFile root(root_file_);
  EXPECT_EQ(root.get_string("DATABASE", "PROCESS ID"), "4321");
  EXPECT_EQ(root.get_string("DATABASE", "OPEN NODE"), "$\\Ann\\Ann.Patient 1.tnf");
  // Taking the request also clears both keys, so it is handed out once.
  EXPECT_EQ(db().TakeOpenNodeRequest(4321),
            std::optional<std::string>("$\\Ann\\Ann.Patient 1.tnf"));
  EXPECT_EQ(root.get_string("DATABASE", "PROCESS ID"), "");
  EXPECT_EQ(root.get_string("DATABASE", "OPEN NODE"), "");
  EXPECT_FALSE(db().TakeOpenNodeRequest(4321).has_value());
  EXPECT_EQ(root.get_string("DATABASE", "TNIFILE"), "Gait.tni")
      << "the rest of the root file stays";
}

TEST_F(HierarchyDatabase, ColumnWidthsAndLastNode_LiveInTheRegistry) {
  plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  // The two values are read as one run of widths: four from the first, then 40 from the second as
  // column 4. Columns without a value get 100.
  profile.write_string("INDENTATION", "Korvath", "10 250 3000 900 ");
  profile.write_string("INDENTATION", "Korvath2", "40");
  db().SetHostName("Korvath");
  db().LoadColumnWidths();
  // On loading, 10 is raised to 30 and 900 is cut to 800, but 3000 is dropped for the default of
  // 100.
  EXPECT_EQ(db().GetColumnWidth(0), 30);
  EXPECT_EQ(db().GetColumnWidth(1), 250);
  EXPECT_EQ(db().GetColumnWidth(2), 100) << "an unreasonable width falls back";
  EXPECT_EQ(db().GetColumnWidth(3), 800);
  EXPECT_EQ(db().GetColumnWidth(4), 40);
  EXPECT_EQ(db().GetColumnWidth(5), 100);
  // There are 20 columns, 0 to 19; beyond them the width is 0, and setting one, as with 25 below,
  // has no effect.
  EXPECT_EQ(db().GetColumnWidth(20), 0);
  // Setting a width is stricter than loading one: 50 becomes 100 here, though a stored 40 was
  // accepted above. 5000 is cut to 800.
  db().SetColumnWidth(0, 50);
  db().SetColumnWidth(1, 5000);
  db().SetColumnWidth(25, 70);
  EXPECT_EQ(db().GetColumnWidth(0), 100);
  EXPECT_EQ(db().GetColumnWidth(1), 800);

  Load();
  db().SetLastNode("$\\Ann\\Ann.Patient 1.tnf");
  // Saving writes ten columns to each value, so the 40 read from the second value now stands fifth
  // in the first.
  db().SaveSettings();
  EXPECT_EQ(profile.get_string("INDENTATION", "Korvath"),
            "100 800 100 800 40 100 100 100 100 100 ");
  EXPECT_EQ(profile.get_string("INDENTATION", "Korvath2"),
            "100 100 100 100 100 100 100 100 100 100 ");
  EXPECT_EQ(profile.get_string("DATABASE", "db:LAST_NODE"), "$\\Ann\\Ann.Patient 1.tnf");
  EXPECT_EQ(db().LoadLastNode(), "$\\Ann\\Ann.Patient 1.tnf");
  plat::store::IniFile root(root_file_);
  EXPECT_EQ(root.get_string("DATABASE", "DATALINK", "<none>"), "");
  EXPECT_EQ(root.get_string("DATABASE", "MAPFILE", "<none>"), "");
}

// Two programs of one person: a column widened in one stays so when the other, which left its
// columns as it read them, writes its settings later (on a refresh of its whole tree).
TEST_F(HierarchyDatabase, AColumnWidenedInOneProgramStaysWhenTheOtherWritesItsSettings) {
  plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  profile.write_string("INDENTATION", "Korvath", "100 250 ");
  // Two databases in one process play the two programs. Both read their widths before either
  // changes one, so this one still has 250 in memory when the other stores 300.
  VHierarchyDatabase other;
  other.SetHostName("Korvath");
  other.LoadColumnWidths();
  db().SetHostName("Korvath");
  db().LoadColumnWidths();
  db().SetColumnWidth(1, 300);
  db().SaveSettings();
  // Saving merges: only the columns this database changed itself replace stored ones. Writing all
  // its widths would bring back the 250.
  other.SaveSettings();
  EXPECT_EQ(profile.get_string("INDENTATION", "Korvath"),
            "100 300 100 100 100 100 100 100 100 100 ");
  // A column the other program changes itself goes as it has it; the rest stay as stored.
  other.SetColumnWidth(2, 150);
  other.SaveSettings();
  EXPECT_EQ(profile.get_string("INDENTATION", "Korvath"),
            "100 300 150 100 100 100 100 100 100 100 ");
}

TEST_F(HierarchyDatabase, OpenRoot_KeepsTheOldRootWhenTheFolderIsMissing) {
  Load();
  SItemInfo* old_root = db().GetRoot();
  prompts().expect_message_box(ids::kRootPathNotFound);
  EXPECT_FALSE(db().OpenRoot(home().file("gone")));
  // The pointer is compared, so the old root must be the same object. Other records point to it as
  // their parent, and replacing it before the folder is known to exist would leave them dangling.
  EXPECT_EQ(db().GetRoot(), old_root);
  EXPECT_EQ(db().GetRootFolder(), folder_);
}

}  // namespace

namespace {

TEST_F(HierarchyDatabase, RebindNode_FollowsAMoveToAnotherParent) {
  Load();
  Write("db/Bob/Bob.Patient 2.tnf", "");
  Write("db/Bob/Visit/Visit.Session 1.tnf", "");
  Write("db/Bob/Walk.Trial001.tnf", "");
  SItemInfo bob = Node("PATIENT", "Bob", folder_ + "Bob/");
  ASSERT_TRUE(db().EnsureNodeFile(&bob, false, ""));

  // The folder is left empty, so the one checked below can only come from the new parent. A
  // session has a folder of its own: Bob's folder plus the node's name.
  SItemInfo visit = Node("SESSION", "Visit", "");
  visit.fileName = "Visit.Session 1.tnf";
  db().RebindNode(&visit, &bob);
  EXPECT_EQ(visit.parent, &bob);
  EXPECT_EQ(visit.folder, folder_ + "Bob/Visit/");
  EXPECT_EQ(visit.folderName, "Visit");
  EXPECT_EQ(visit.FilePath(), folder_ + "Bob/Visit/Visit.Session 1.tnf");

  // A trial has no folder of its own, so it takes its parent's folder unchanged.
  SItemInfo walk = Node("TRIAL", "Walk", "");
  walk.fileName = "Walk.Trial001.tnf";
  walk.parent = nullptr;
  db().RebindNode(&walk, &bob);
  EXPECT_EQ(walk.parent, &bob);
  EXPECT_EQ(walk.folder, folder_ + "Bob/");

  SItemInfo lost = Node("TRIAL", "Lost", "");
  lost.fileName = "Lost.Trial009.tnf";
  // Node sets the root as parent; clearing it makes it visible that a failed rebind left the
  // parent untouched.
  lost.parent = nullptr;
  db().RebindNode(&lost, &bob);
  EXPECT_EQ(lost.parent, nullptr) << "no file there: the node is not moved";
  EXPECT_FALSE(lost.HasFile());

  // A session's name becomes a folder name, so ".." below Bob would bind the node to the database
  // folder itself.
  SItemInfo climbing = Node("SESSION", "..", "");
  climbing.parent = nullptr;
  db().RebindNode(&climbing, &bob);
  EXPECT_EQ(climbing.parent, nullptr) << "a name that is no folder name is not bound";
  EXPECT_EQ(climbing.folder, "");

  // The path alone decides here: folder and file name are taken from it, although the node is
  // called Lost and the file Walk.
  db().RebindNodeFile(&lost, folder_ + "Bob/Walk.Trial001.tnf");
  EXPECT_EQ(lost.folder, folder_ + "Bob/");
  EXPECT_EQ(lost.fileName, "Walk.Trial001.tnf");
}

TEST_F(HierarchyDatabase, LoadDefinitions_WithoutACurrentDatabaseEndsQuietly) {
  VTessarkPreferences::Get().SetCurrentPath(root_file_);
  // Only one database path has been set, so index 3 has no entry. That ends the load without a
  // message, and type lookups still answer with the default type.
  VTessarkPreferences::Get().SetCurrentIndex(3);
  EXPECT_EQ(db().LoadDefinitions(), 0);
  EXPECT_EQ(db().GetNodeTypeCount(), 0u);
  EXPECT_EQ(db().FindNodeType("PATIENT"), db().GetDefaultNodeType());
}

TEST(TessarkProcesses, EnumeratesThisProcessAndStopsWhenAsked) {
  const uint32_t self = static_cast<uint32_t>(getpid());
  bool seen = false;
  size_t visited = 0;
  EXPECT_TRUE(tessark::EnumerateProcesses([&](uint32_t id, uint16_t task, const std::string& path) {
    ++visited;
    if (id != self) return true;
    seen = true;
    EXPECT_EQ(task, 0);
    // This ties the test to the name of its program: the path must contain tessark_tests.
    EXPECT_NE(path.find("tessark_tests"), std::string::npos) << path;
    // Returning false ends the walk, yet EnumerateProcesses still returns true: stopping early is
    // not a failure.
    return false;
  }));
  EXPECT_TRUE(seen);
  size_t calls = 0;
  EXPECT_TRUE(tessark::EnumerateProcesses(
      [&](uint32_t, uint16_t, const std::string&) { return ++calls < 1; }));
  EXPECT_EQ(calls, 1u);
}

}  // namespace

namespace {

// Builds the time from local calendar values, since the dates are formatted in local time.
int64_t LocalTime(int year, int month, int day, int hour) {
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  // A negative value lets mktime work out whether daylight saving applies; 0 would shift summer
  // dates by an hour.
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}

TEST_F(HierarchyDatabase, FormatNodeDate_FollowsTheUsersShortDate) {
  // Day and month differ, so a format that swapped them would be noticed.
  const int64_t date = LocalTime(2026, 12, 5, 15);
  EXPECT_EQ(VHierarchyDatabase::FormatNodeDate(date), "12/5/2026");
  plat::store::write_intl("sShortDate", "dd.MM.yy");
  EXPECT_EQ(VHierarchyDatabase::FormatNodeDate(date), "05.12.26");
  plat::store::write_intl("sShortDate", "yyyy-MM-dd 'week'");
  EXPECT_EQ(VHierarchyDatabase::FormatNodeDate(date), "2026-12-05") << "up to the first blank";
  EXPECT_EQ(VHierarchyDatabase::FormatNodeDate(0), "");
}

TEST_F(HierarchyDatabase, LastNode_FallsBackToTheSystemProfile) {
  Load();
  EXPECT_EQ(db().LoadLastNode(), "");
  // The folder has to exist before WIN.INI can be written into it.
  fs::create_directories(plat::store::IniFile::default_folder());
  plat::store::IniFile("WIN.INI").write_string("DATABASE", "db:LAST_NODE", "$\\Old");
  EXPECT_EQ(db().LoadLastNode(), "$\\Old");
  db().SetLastNode("$\\New");
  // With false the node is stored in the user's profile, which is read before WIN.INI. With true
  // the stored node is given up again, so the older entry shows through.
  db().SaveLastNode(false);
  EXPECT_EQ(db().LoadLastNode(), "$\\New");
  db().SaveLastNode(true);
  EXPECT_EQ(db().LoadLastNode(), "$\\Old");
}

}  // namespace

namespace {

TEST_F(HierarchyDatabase, AFailedLoad_NeverWritesIntoTheOtherDatabasesRootFile) {
  Load();
  // The definitions named here do not exist, so the load fails after this root file has been read,
  // at a point where the database could already have taken its path as its own.
  const std::string other_text = "[DATABASE]\r\nTNIFILE=Missing.tni\r\nDATALINK=keep\r\n";
  const std::string other = Write("other/Other.tnf", other_text);
  const std::string first_text = ReadBytes(root_file_);
  VTessarkPreferences::Get().SetCurrentPath(other);
  prompts().expect_message_box(ids::kCannotOpenInitFile);
  EXPECT_EQ(db().LoadDefinitions(), 0);
  EXPECT_FALSE(db().PostOpenNodeRequest(1, "x"));
  // Destroying the database saves its settings, so the files can be compared only afterwards.
  db_.reset();
  EXPECT_EQ(ReadBytes(other), other_text);
  const std::string after = ReadBytes(root_file_);
  EXPECT_NE(after.find("DATALINK="), std::string::npos) << "the loaded database kept its settings";
  // The original bytes must still open the file: settings are added after them, and nothing before
  // is rewritten.
  EXPECT_EQ(after.substr(0, first_text.size()), first_text);
}

}  // namespace

namespace {

TEST_F(HierarchyDatabase, HeaderKeys_WrittenOneAtATime) {
  Load();
  Write("db/Ann/Ann.Patient 1.tnf", "[Node Information]\nNAME=Ann\n");
  SItemInfo ann = Node("PATIENT", "Ann", folder_ + "Ann/");
  ASSERT_TRUE(db().EnsureNodeFile(&ann, false, ""));
  SItemInfo visit = Node("SESSION", "Visit", folder_ + "Ann/Visit/");
  visit.parent = &ann;
  // RefreshParentKey creates the session's node file below, and the folder for it must already
  // exist.
  fs::create_directories(folder_ + "Ann/Visit");

  ann.reference = "R-17";
  EXPECT_EQ(db().WriteReference(&ann), 1);
  EXPECT_EQ(db().SetArchived(&ann, ""), 0) << "an archive needs its description";
  EXPECT_EQ(db().SetArchived(&ann, "Tape 3"), 1);
  EXPECT_EQ(ann.archive, "Tape 3");
  // The key is named after the given type, so this writes SESSION=Visit 2 into Ann's header; the
  // plain read further down checks that.
  EXPECT_EQ(db().WriteNodeInformationKey(&ann, *Type("SESSION"), "Visit 2"), 1);
  EXPECT_EQ(db().ReadNodeInformation(&ann, *Type("SESSION")), "Visit 2");
  EXPECT_EQ(db().RefreshParentKey(&visit), 1) << "creates the session's node file";
  EXPECT_EQ(visit.fileName, "Visit.Session 1.tnf");
  EXPECT_EQ(db().ReadNodeKey(&visit, "Node Information", "PARENT"), "Patient 1");
  // The root has no parent whose tag could be written.
  EXPECT_EQ(db().RefreshParentKey(db().GetRoot()), 0);

  const std::string section = "Node Information";
  EXPECT_EQ(db().ReadNodeKey(&ann, section, "Reference"), "R-17");
  EXPECT_EQ(db().ReadNodeKey(&ann, section, "ARCHIVE"), "Tape 3");
  EXPECT_EQ(db().ReadNodeKey(&ann, section, "SESSION"), "Visit 2");

  VHierarchyDatabase::FreeNodeFileItem(&ann);
  EXPECT_FALSE(ann.HasFile());
  // With its file released the record has nothing to read from, so the default comes back.
  EXPECT_EQ(db().ReadNodeKey(&ann, section, "Reference", "none"), "none");
  // A record without a file name is looked up on disk again by name and type here, which makes the
  // released node usable once more.
  db().ReleaseNodeText(&ann);
  EXPECT_EQ(ann.fileName, "Ann.Patient 1.tnf") << "found again";
}

}  // namespace
