// The importer registry, the file importer base and the importer block of folder records.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <typeinfo>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "fileio/VInterfaceFile.h"
#include "fileio/VInterfaceFileC3D.h"
#include "fileio/VInterfaceFileVDF.h"
#include "fileio/VInterfaceList.h"
#include "fileio/c3d/VC3DMemoryInput.h"
#include "fileio/tests/ImportDoubles.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/Fixture.h"
#include "resources/strings/FileioStrings.h"

namespace {

// A file importer of the multimedia kind's extension text; its imports add one folder named
// "reloaded" and are counted.
class CountingImporter : public VInterfaceFile {
 public:
  std::string GetExtension() const override { return ".htm; *.gif; *.jpg"; }
  std::unique_ptr<VInterface> Clone() const override {
    return std::make_unique<CountingImporter>(*this);
  }
  std::string GetTypeTag() const override { return "CNT"; }
  int32_t Import(VTreeNode& folder) override {
    ++imports;
    folder.AddChild(MakeRef<VTreeNode>("reloaded", 8).get(), true);
    return 1;
  }
  int imports = 0;
};

// A kind that imports its file again whenever a report is read.
class ReimportingImporter : public CountingImporter {
 public:
  std::unique_ptr<VInterface> Clone() const override {
    return std::make_unique<ReimportingImporter>(*this);
  }
  std::string GetTypeTag() const override { return "REI"; }
  bool WriteTo(VObjectStreamer& stream, VTreeNode&) override {
    WriteReimportingBlock(stream);
    return true;
  }
  void ReadFrom(VObjectStreamer& stream, VTreeNode& folder) override {
    ReadReimportingBlock(stream, folder);
  }
};

class ImporterFrameworkTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VDataClassRegistry::Instance();
    VInterfaceList::Instance();
  }
  void TearDown() override {
    VInterfaceList::DeleteInstance();
    VDataClassRegistry::Release();
    Fixture::TearDown();
  }

  std::string WriteTrial(const std::string& name) {
    return home().write_file(name, importtest::SmallTrial().Write());
  }

  static std::vector<std::string> ChildNamesOf(const VTreeNode& folder) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
      names.push_back(folder.GetChild(i)->GetDisplayName());
    }
    return names;
  }

  // A folder's record written and read back into a new plain folder.
  static VRef<VTreeNode> RoundTrip(VTreeNode& folder) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream writer(out, nullptr, nullptr, 0, "");
      folder.Write(writer);
      writer.Flush();
    }
    std::istringstream in(out.str());
    VRef<VTreeNode> read = MakeRef<VTreeNode>();
    VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
    read->Read(reader);
    return read;
  }
};

TEST_F(ImporterFrameworkTest, RegistryHandsOutClonesByTagInItsOrder) {
  VInterfaceList& list = VInterfaceList::Instance();
  std::vector<std::string> tags;
  list.ResetCursor();
  while (VInterfaceFile* prototype = list.NextFileInterface()) {
    tags.push_back(prototype->GetTypeTag());
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"C3D", "VDF", "GCD", "MESH", "MKR", "MOV", "AVI",
                                            "TMVS", "RTF", "HTM", "FILE"}));

  auto c3d = list.CreateInterface("C3D");
  ASSERT_NE(c3d, nullptr);
  EXPECT_EQ(typeid(*c3d), typeid(VInterfaceFileC3D));
  auto vdf = VInterface::CreateFromTag("VDF");
  ASSERT_NE(vdf, nullptr);
  EXPECT_EQ(typeid(*vdf), typeid(VInterfaceFileVDF));
  // The plain importer clones to nothing, yet a folder stored with it reads back.
  EXPECT_EQ(VInterfaceFile().Clone(), nullptr);
  auto plain = list.CreateInterface("FILE");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(typeid(*plain), typeid(VInterfaceFile));
  EXPECT_EQ(list.CreateInterface("c3d"), nullptr) << "tags compare with case";
  EXPECT_EQ(list.CreateInterface("HTML"), nullptr);

  VInterfaceList::DeleteInstance();
  EXPECT_EQ(VInterface::CreateFromTag("C3D"), nullptr) << "no registry, no importer";
}

TEST_F(ImporterFrameworkTest, FindInterfaceTriesTheExtensionFirstThenEveryImporter) {
  const std::string trial = WriteTrial("walk01.C3D");
  const std::string bare = WriteTrial("walk02");
  const std::string misnamed = WriteTrial("walk03.vdx");
  const std::string text = home().write_file("notes.txt", "no trial here");
  plat::files::make_folder(home().file("folder.c3d"));
  struct Case {
    std::string path;
    std::string tag;  // empty: no importer
  };
  const Case cases[] = {
      {trial, "C3D"},     // upper-case extension, first pass
      {bare, "C3D"},      // no extension: the second pass finds the reader's header
      {misnamed, "C3D"},  // the external-data importer refuses it for its magic
      {text, ""},         // nothing takes a text file
      {home().file("folder.c3d"), ""},
      {home().file("missing.c3d"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::unique_ptr<VInterface> found = VFileManager::FindInterface(c.path, false);
    if (c.tag.empty()) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetTypeTag(), c.tag);
    EXPECT_EQ(found->GetPath(), c.path);
  }
}

TEST_F(ImporterFrameworkTest, BaseCanReadComparesTheLastExtensionAndOpensTheFile) {
  CountingImporter importer;
  const std::string jpg = home().write_file("photo.JPG", "x");
  const std::string gif = home().write_file("photo.gif", "x");
  EXPECT_TRUE(importer.CanRead(jpg, false));
  EXPECT_FALSE(importer.CanRead(gif, false)) << "only the text after the last dot counts";
  EXPECT_FALSE(importer.CanRead(home().file("gone.jpg"), false));
  EXPECT_FALSE(importer.CanRead(home().write_file("jpg", "x"), false)) << "no dot, no match";
  EXPECT_FALSE(VInterfaceFile().CanRead(home().write_file("a.txt", "x"), false));
}

TEST_F(ImporterFrameworkTest, FolderRecordCarriesItsImporterAndItsNodeFile) {
  const std::string node_file = home().write_file("walk01.1.tnf", "[SESSION]\n");
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("walk01", 1);
  auto importer = std::make_unique<VInterfaceFile>();
  importer->SetPath(home().file("walk01.txt"));
  importer->SetNodeFilePath(node_file);
  trial->SetFileInterface(std::move(importer));

  VRef<VTreeNode> read = RoundTrip(*trial);
  VInterface* kept = read->GetFileInterface();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(typeid(*kept), typeid(VInterfaceFile));
  EXPECT_EQ(kept->GetNodeFilePath(), node_file);

  // A node file that is gone by the time the report is read is forgotten.
  plat::files::delete_file(node_file);
  VRef<VTreeNode> again = RoundTrip(*trial);
  ASSERT_NE(again->GetFileInterface(), nullptr);
  EXPECT_EQ(again->GetFileInterface()->GetNodeFilePath(), "");

  // A placeholder folder writes no importer.
  trial->SetPlaceholder(1, false);
  EXPECT_EQ(RoundTrip(*trial)->GetFileInterface(), nullptr);
}

TEST_F(ImporterFrameworkTest, UnknownTagOrBlockVersionFailsTheRead) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("walk01", 1);
  trial->SetFileInterface(std::make_unique<CountingImporter>());
  try {
    RoundTrip(*trial);
    FAIL() << "a tag no kind bears must fail";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetText(), "Error! Could not create data object\n\"CNT\"!");
  }

  std::ostringstream out;
  {
    VObjectStreamerIOStream writer(out, nullptr, nullptr, 0, "");
    writer.WriteByte(2);
    writer.WriteString("x.tnf");
    writer.Flush();
  }
  std::istringstream in(out.str());
  VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
  VInterfaceFile importer;
  try {
    importer.ReadFrom(reader, *trial);
    FAIL() << "only version 1 is read";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetText(), "Unknown version number 2 found!");
  }
}

TEST_F(ImporterFrameworkTest, AReimportingKindReadsItsFileAgainOrGoesOnWithoutIt) {
  VInterfaceList::Instance().AddPrototype(std::make_unique<ReimportingImporter>());
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("photo.jpg", 1);
  trial->AddChild(MakeRef<VTreeNode>("stored", 8).get(), true);
  auto importer = std::make_unique<ReimportingImporter>();
  importer->SetPath(home().write_file("photo.jpg", "x"));
  trial->SetFileInterface(std::move(importer));

  // The folder's data is not stored: what the folder holds comes from the file.
  VRef<VTreeNode> read = RoundTrip(*trial);
  EXPECT_EQ(ChildNamesOf(*read), (std::vector<std::string>{"stored", "reloaded"}));
  ASSERT_NE(read->GetFileInterface(), nullptr);
  EXPECT_EQ(static_cast<ReimportingImporter*>(read->GetFileInterface())->imports, 1);

  // A file that cannot be found is named, and the report is read without it; it still names
  // the file when it is written again, and shows it once the file is back.
  plat::files::delete_file(home().file("photo.jpg"));
  prompts()
      .expect_message_box()
      .with_text("Could not locate the following file:\n" + home().file("photo.jpg"))
      .with_icon(plat::prompt::kIconWarning);
  VRef<VTreeNode> without = RoundTrip(*trial);
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(ChildNamesOf(*without), (std::vector<std::string>{"stored"}));
  without->CheckFileTimes();
  ASSERT_NE(without->GetFileInterface(), nullptr);
  EXPECT_EQ(without->GetFileInterface()->GetPath(), home().file("photo.jpg"));
  home().write_file("photo.jpg", "x");
  EXPECT_EQ(ChildNamesOf(*RoundTrip(*without)), (std::vector<std::string>{"stored", "reloaded"}));
}

TEST_F(ImporterFrameworkTest, CheckFileTimeDropsAGoneFileAndOffersToReloadAChangedOne) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("photo.jpg", 1);
  trial->AddChild(MakeRef<VTreeNode>("old", 8).get(), true);
  auto importer = std::make_unique<CountingImporter>();
  CountingImporter* raw = importer.get();
  importer->SetPath(home().write_file("photo.jpg", "x"));
  trial->SetFileInterface(std::move(importer));

  // Never read: the stored time lies in 2038, so no question is asked.
  trial->CheckFileTimes();
  EXPECT_EQ(raw->imports, 0);

  raw->SetFileTime(0);
  prompts().expect_message_box(resources::ids::kImportFileModified).answer(plat::prompt::kAnswerNo);
  trial->CheckFileTimes();
  EXPECT_EQ(trial->GetChild(0)->GetDisplayName(), "old");

  prompts()
      .expect_message_box(resources::ids::kImportFileModified)
      .answer(plat::prompt::kAnswerYes);
  trial->CheckFileTimes();
  EXPECT_EQ(raw->imports, 1);
  ASSERT_EQ(trial->GetChildCount(), 1) << "only what the new import made";
  EXPECT_EQ(trial->GetChild(0)->GetDisplayName(), "reloaded");

  // The file is gone: the folder loses its importer and keeps its data.
  plat::files::delete_file(raw->GetPath());
  trial->CheckFileTimes();
  EXPECT_EQ(trial->GetFileInterface(), nullptr);
  EXPECT_EQ(trial->GetChildCount(), 1);

  // A pipe or a folder where the file was is no file: the check neither waits on the pipe for a
  // writer nor asks to reload, and the folder keeps its data.
  const std::string pipe = home().file("pipe.jpg");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {pipe, home().path()}) {
    auto other = std::make_unique<CountingImporter>();
    other->SetPath(path);
    other->SetFileTime(0);
    trial->SetFileInterface(std::move(other));
    trial->CheckFileTimes();
    EXPECT_EQ(trial->GetFileInterface(), nullptr) << path;
    EXPECT_EQ(trial->GetChildCount(), 1) << path;
  }
}

TEST_F(ImporterFrameworkTest, ProgressRunsFromStartToTheEndOrTheFileLength) {
  importtest::RecordingImportServices services;
  ScopedImportServices scope(services);
  VInterfaceFile importer;
  importer.UpdateProgress();
  importer.EndProgress();
  EXPECT_TRUE(services.progress_texts.empty()) << "nothing happens without a file";

  VC3DMemoryInput input(std::string(1100, '\0'));
  importer.BeginProgress(&input, 100, 0);
  for (uint64_t position : {0u, 100u, 600u, 1100u}) {
    input.Seek(position);
    importer.UpdateProgress();
  }
  importer.EndProgress();
  importer.EndProgress();
  EXPECT_EQ(services.progress_texts, (std::vector<std::string>{"Importing file"}));
  EXPECT_EQ(services.percents, (std::vector<int32_t>{0, 0, 50, 100}));
  EXPECT_EQ(services.progress_ends, 1);
}

}  // namespace
