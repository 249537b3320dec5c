// The external data file: a subtree written from a folder and read back into any report.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "datamodel/VTreeNodeSubject.h"
#include "fileio/VInterfaceFileVDF.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/testkit/Fixture.h"

namespace {

// Saves folder trees with VInterfaceFileVDF and reads them back, checking both the bytes on the
// disk and the tree that results. MakeTrial builds a small tree, Write saves it in the test's home
// folder, ReadAll fetches the bytes, and WithBuild changes them so that files of other builds can
// be tried without stored samples. For an import the reader is given its path, then makes the root
// node, and Import fills that root. The class registry is created before each test and released
// after it.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  // A file that can't be opened or is empty yields an empty string, so callers check the size or
  // know the file was just written before they index into the bytes.
  bytes << in.rdbuf();
  return bytes.str();
}

class ExternalDataFileTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VDataClassRegistry::Instance();
  }
  void TearDown() override {
    VDataClassRegistry::Release();
    Fixture::TearDown();
  }

  // A trial folder holding an Angles folder with one value.
  static VRef<VTreeNode> MakeTrial() {
    // The number is the element type, and the import test expects the same 1 on the root it reads
    // back.
    VRef<VTreeNode> trial = MakeRef<VTreeNode>("Trial01.c3d", 1);
    VRef<VTreeNode> angles = MakeRef<VTreeNode>(3);
    trial->AddChild(angles.get(), true);
    VRef<VDataSingleValue> cadence = MakeRef<VDataSingleValue>();
    cadence->SetName("Cadence");
    cadence->AppendValue(std::make_unique<VDouble>(1.5), nullptr);
    angles->AddData(cadence.get());
    return trial;
  }

  // Returns the path so that a call can go straight into ReadAll. The check is an EXPECT because
  // an ASSERT can't be used in a function that returns a value.
  std::string Write(VTreeNode& folder, const std::string& name) {
    VInterfaceFileVDF writer;
    writer.SetPath(home().file(name));
    EXPECT_TRUE(writer.Write(folder));
    return writer.GetPath();
  }

  // The file's bytes with the writer's build number replaced (and, for builds before 67, the
  // class name after the magic taken out).
  static std::string WithBuild(std::string bytes, uint16_t build, const std::string& class_name) {
    // Low byte first: 65151 is 0xFE7F and is stored as 7F FE.
    bytes[0] = static_cast<char>(build & 0xFF);
    bytes[1] = static_cast<char>(build >> 8);
    // Offset 10 lies behind the build (2), the byte total (4) and the magic (4). The name is
    // stored as a two-byte length and its letters, so "VTreeNodeAveraged" takes out 2 + 17 = 19
    // bytes. The length is not read from the file: the name passed must be the one written there.
    if (build < VInterfaceFileVDF::kFirstBuildWithClassName) bytes.erase(10, 2 + class_name.size());
    return bytes;
  }
};

TEST_F(ExternalDataFileTest, WritesTheHeadMagicClassNameAndSubtree) {
  VRef<VTreeNode> trial = MakeTrial();
  const std::string path = Write(*trial, "Trial01.vdx");
  const std::string bytes = ReadAll(path);
  // 2 + 4 + 4 + 11 = 21 bytes of head come before the subtree; the check also keeps the indexing
  // below in range.
  ASSERT_GT(bytes.size(), 21u);
  // Without the casts a signed char would turn 0xFE into a negative number and spoil the sum.
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8, 65151);
  EXPECT_EQ(bytes.substr(2, 4), std::string(4, '\0')) << "the writer puts no byte total";
  EXPECT_EQ(bytes.substr(6, 4), std::string("\x01\xEF\xAB\x75", 4));
  // The length 11 is given because the text contains a zero byte, at which a plain literal would
  // end. The 9 in front counts the letters of VTreeNode.
  EXPECT_EQ(bytes.substr(10, 11), std::string("\x09\x00VTreeNode", 11));

  VInterfaceFileVDF reader;
  reader.SetPath(path);
  EXPECT_TRUE(reader.CanRead(path, false));
  // The root is made before the file's class name is acted on, so it is an averaged node even for
  // a plain folder.
  VRef<VTreeNode> root = reader.CreateRootNode();
  ASSERT_NE(dynamic_cast<VTreeNodeAveraged*>(root.get()), nullptr);
  ASSERT_TRUE(reader.Import(*root));
  // The plain folder reader took the record: the root bears the written folder's type and name.
  EXPECT_EQ(root->GetElementType(), 1u);
  EXPECT_EQ(root->GetDisplayName(), "Trial01.c3d");
  ASSERT_EQ(root->GetChildCount(), 1);
  ASSERT_EQ(root->GetChild(0)->GetDataCount(), 1);
  EXPECT_EQ(root->GetChild(0)->GetData(0)->GetDisplayName(), "Cadence");
  EXPECT_DOUBLE_EQ(root->GetChild(0)->GetData(0)->GetValueAt(0).AsDouble(), 1.5);
  EXPECT_TRUE(plat::files::list_names(home().file("*.tmp")).empty()) << "no temporary file left";
}

TEST_F(ExternalDataFileTest, AnAveragedFolderIsReadWithItsOwnReader) {
  VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>("Mean");
  averaged->SetPointCount(77);
  const std::string path = Write(*averaged, "Mean.vdx");
  // Build 65151 keeps the class name in the head and 65 has it removed. Both must bring back the
  // point count, so the averaged record is recognized without its name too.
  for (uint16_t build : {uint16_t{65151}, uint16_t{65}}) {
    SCOPED_TRACE(build);
    const std::string file =
        home().write_file("old.vdx", WithBuild(ReadAll(path), build, "VTreeNodeAveraged"));
    VInterfaceFileVDF reader;
    reader.SetPath(file);
    VRef<VTreeNode> root = reader.CreateRootNode();
    ASSERT_TRUE(reader.Import(*root));
    EXPECT_EQ(static_cast<VTreeNodeAveraged*>(root.get())->GetPointCount(), 77u);
    EXPECT_EQ(root->GetDisplayName(), "Mean");
  }
}

TEST_F(ExternalDataFileTest, AFileWithoutTheMagicIsRefused) {
  VRef<VTreeNode> trial = MakeTrial();
  std::string bytes = ReadAll(Write(*trial, "Trial01.vdx"));
  // Offset 6 is the first byte of the magic, written as 01.
  bytes[6] = 0x02;
  const std::string path = home().write_file("bad.vdx", bytes);
  VInterfaceFileVDF reader;
  reader.SetPath(path);
  EXPECT_FALSE(reader.CanRead(path, false));
  VRef<VTreeNode> root = reader.CreateRootNode();
  EXPECT_FALSE(reader.Import(*root));
  // One byte is less than the build number alone takes; a file too short for the head is refused
  // like one that doesn't exist.
  EXPECT_FALSE(reader.CanRead(home().write_file("short.vdx", "\x01"), false));
  EXPECT_FALSE(reader.CanRead(home().file("missing.vdx"), false));
}

TEST_F(ExternalDataFileTest, AFileOfANewerBuildWarnsOnImportAndIsRead) {
  VRef<VTreeNode> trial = MakeTrial();
  // 65535 lies above the writer's 65151 and above 67, so only the two build bytes change and the
  // class name stays.
  const std::string path = home().write_file(
      "new.vdx", WithBuild(ReadAll(Write(*trial, "Trial01.vdx")), 65535, "VTreeNode"));
  VInterfaceFileVDF reader;
  reader.SetPath(path);
  // Stands before the message is expected, so the warning belongs to Import alone.
  EXPECT_TRUE(reader.CanRead(path, false)) << "the can-read test asks nothing";
  prompts().expect_message_box().with_text("build number 65535");
  VRef<VTreeNode> root = reader.CreateRootNode();
  EXPECT_TRUE(reader.Import(*root));
  EXPECT_EQ(root->GetChildCount(), 1);
}

TEST_F(ExternalDataFileTest, AFailedWriteLeavesNothingBehind) {
  VRef<VTreeNode> trial = MakeTrial();
  VInterfaceFileVDF writer;
  writer.SetPath(home().file("no/such/folder/x.vdx"));
  EXPECT_FALSE(writer.Write(*trial));

  // A folder stands where the file should go: it stays, and no temporary file is left.
  plat::files::make_folder(home().file("taken.vdx"));
  writer.SetPath(home().file("taken.vdx"));
  EXPECT_FALSE(writer.Write(*trial));
  EXPECT_TRUE(plat::files::folder_exists(home().file("taken.vdx")));
  EXPECT_TRUE(plat::files::list_names(home().file("*.tmp")).empty());

  // A good file is replaced whole.
  const std::string path = home().write_file("kept.vdx", "old contents");
  // The old text has no magic at offset 6, so CanRead succeeds only if the new contents took its
  // place.
  writer.SetPath(path);
  EXPECT_TRUE(writer.Write(*trial));
  EXPECT_TRUE(writer.CanRead(path, false));
}

}  // namespace
