// The importers of documents, pictures, movies and meshes, and the blocks of every importer kind
// in a folder's record.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataMesh.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VElementType.h"
#include "datamodel/VMesh.h"
#include "datamodel/VMeshShape.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSubject.h"
#include "fileio/VFileManager.h"
#include "fileio/VInterfaceFileDocuments.h"
#include "fileio/VInterfaceFileMKR.h"
#include "fileio/VInterfaceFileMesh.h"
#include "fileio/VInterfaceList.h"
#include "fileio/tests/ImportDoubles.h"
#include "foundation/PathUtilities.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/files/FileSystem.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/MovieClip.h"
#include "subjectmodel/SubjectModelClasses.h"

namespace et = element_type;

namespace {

// A mesh file's objects as the scene's reader gives them: one mesh per line "o <name>".
bool ReadNamedMeshes(const std::string& path, std::vector<std::unique_ptr<VMesh>>& meshes) {
  // A file that can't be opened makes the first getline fail, so the list stays as it came and the
  // result depends on what it already held.
  std::ifstream input(plat::files::native_path(path));
  std::string line;
  while (std::getline(input, line)) {
    // rfind with start 0 is a prefix test: it can match only at the line's beginning. "o Femur"
    // gives a mesh named "Femur", while "v 1 2 3" or an indented "  o Femur" is passed over.
    if (line.rfind("o ", 0) == 0)
      meshes.push_back(std::make_unique<VMesh>(line.substr(2), nullptr));
  }
  // Looks at the whole list and not just at what this call added, so the caller has to hand in an
  // empty one for the answer to speak of this file.
  return !meshes.empty();
}

// Runs the importers against a report held in memory. Registries, the active report and the mesh
// reader are shared process-wide or through scopes, so what SetUp puts in place TearDown or a
// scope's destructor takes away again, and one test does not see another's state.
class DocumentImportersTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VDataClassRegistry::Instance();
    // Comes after the registry exists. The round trip of every importer kind hangs its folders
    // under a VTreeNodeSubject, a class from the subject model.
    RegisterSubjectModelDataClasses();
    VInterfaceList::Instance();
    services_.active = &report_;
    // The mesh reader is static state of VInterfaceFileMesh. The old one is saved before the
    // double goes in; swapped, the double itself would be saved and would stay installed after the
    // test.
    previous_reader_ = VInterfaceFileMesh::GetMeshReader();
    VInterfaceFileMesh::InstallMeshReader(&ReadNamedMeshes);
  }
  void TearDown() override {
    // Undoes SetUp from its end: reader, importer list, class registry, then the base fixture.
    VInterfaceFileMesh::InstallMeshReader(previous_reader_);
    VInterfaceList::DeleteInstance();
    VDataClassRegistry::Release();
    Fixture::TearDown();
  }

  // Writes the folder to memory and reads the record into a new node under the given parent. The
  // written folder is left where it was, so a parent that held it ends with both. A VStreamError
  // from either half goes through to the caller.
  static VRef<VTreeNode> RoundTrip(VTreeNode& folder, VTreeNode& parent) {
    std::ostringstream out;
    {
      // The writer lives in its own block and is flushed before the text is taken from the stream;
      // bytes still held by the writer would otherwise be lacking from the record.
      VObjectStreamerIOStream writer(out, nullptr, nullptr, 0, "");
      folder.Write(writer);
      writer.Flush();
    }
    VRef<VTreeNode> read = MakeRef<VTreeNode>();
    // The new node joins the tree before its record is read, so the read runs on a node that
    // already has a parent.
    parent.AddChild(read.get(), true);
    std::istringstream in(out.str());
    VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
    read->Read(reader);
    return read;
  }

  // Order matters from here on: each scope is built from the services object declared above it,
  // and destruction runs backwards, so the scopes end while the services and the report still
  // exist.
  VDataSource report_;
  importtest::ReportServices services_;
  ScopedDataModelServices services_scope_{services_};
  importtest::RecordingImportServices import_services_;
  ScopedImportServices import_scope_{import_services_};
  VFileManager manager_;
  VInterfaceFileMesh::MeshReader previous_reader_ = nullptr;
};

// An importer is chosen by path, content and the from-node flag together. Letter case in the
// extension makes no difference: notes.RTF, photo.GIF and femur.OBJ are taken as their lower-case
// forms would be.
TEST_F(DocumentImportersTest, EachFileFindsItsImporter) {
  struct Case {
    std::string name;
    std::string content;
    // Decides between the two importers of .mpg files: false gives MOV, true gives TMVS.
    bool from_node;
    std::string tag;  // empty: no importer takes it
  };
  // The two .obj rows differ in what they hold: one starts with an object line and gives MESH, the
  // other is a single line of 1000 x and gets no importer.
  const Case cases[] = {
      {"notes.RTF", "{\\rtf1 x}", false, "RTF"},
      {"page.htm", "<html></html>", false, "HTM"},
      {"photo.GIF", "GIF89a", false, "HTM"},
      {"photo.jpg", "x", false, "HTM"},
      {"walk.avi", "RIFF", false, "AVI"},
      {"walk.mpg", "x", false, "MOV"},
      {"walk2.mpg", "x", true, "TMVS"},
      {"femur.OBJ", "o Femur\n", false, "MESH"},
      {"long.obj", std::string(1000, 'x') + "\n", false, ""},
      {"set.mkr", "!MKR#2\nA\n", false, "MKR"},
      {"notes.txt", "just text", false, ""},
      {"table.csv", "1,2", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = home().write_file(c.name, c.content);
    std::unique_ptr<VInterface> found = VFileManager::FindInterface(path, c.from_node);
    if (c.tag.empty()) {
      EXPECT_EQ(found, nullptr) << "the multimedia importer takes only pages and pictures";
      // With no importer there is no tag to ask for, so the row ends before the pointer is used.
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetTypeTag(), c.tag);
  }
}

TEST_F(DocumentImportersTest, RichTextGoesToTheTextFilesFolderAndAgainReplacesIt) {
  const std::string path = home().write_file("notes.rtf", "{\\rtf1 first}");
  // The result is a plain pointer into the report's tree; the report holds the folder, and the
  // test must not free it.
  VTreeNode* folder = manager_.ImportFile(path, "", false);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->GetDisplayName(), "Text Files");
  EXPECT_EQ(folder->GetElementType(), et::kTextFiles);
  ASSERT_EQ(folder->GetDataCount(), 1);
  // The cast gives null for data of another class, and the assertion below then ends the test
  // before the pointer is used.
  auto* text = dynamic_cast<VDataRTF*>(folder->GetData(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetDisplayName(), "notes.rtf");
  EXPECT_EQ(text->GetTitle(), path) << "the text view reads the file by its title";
  EXPECT_EQ(folder->GetFileInterface(), nullptr) << "the report keeps the text's data";

  // A second import is no failure: the folder holds the text once.
  VTreeNode* again = manager_.ImportFile(path, "", false);
  // The same folder comes back, and both counts stay at 1: neither a second text nor a second
  // "Text Files" folder was made.
  EXPECT_EQ(again, folder);
  EXPECT_EQ(folder->GetDataCount(), 1);
  EXPECT_EQ(report_.GetRoot()->GetChildCount(), 1);
}

// A trial's movies from a data-management node: its MPEG file, or the AVI file of the same name
// before it, each found in the trial's folder whatever the letter case on the disk.
TEST_F(DocumentImportersTest, ATrialsAviMovieWinsOverItsMpegMovieWhateverTheCase) {
  struct Case {
    // The second slot is null where a row needs just one file.
    const char* on_disk[2];
    const char* path;  // what the importer takes, relative to the folder; empty: nothing
    bool readable;
  };
  // The expected path follows the requested name and not the spelling on the disk: walk.MPG is
  // reported as walk.mpg, and Walk.AVI as walk.avi. In the last row walking.avi shares the first
  // letters with walk, but the whole base name has to match, so the path is empty.
  const Case cases[] = {
      {{"walk.MPG", nullptr}, "walk.mpg", true},
      {{"walk.mpg", "Walk.AVI"}, "walk.avi", true},
      {{"walk.AVI", nullptr}, "walk.avi", true},
      {{"run.mpg", "walking.avi"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The row's index names its folder: the first row uses ".../0", the last ".../3". Without
    // separate folders the AVI file of one row would be found by the next. The subtraction needs c
    // to be a reference into the array, not a copy.
    const std::string folder = home().path() + "/" + std::to_string(&c - cases);
    std::filesystem::create_directories(folder);
    for (const char* name : c.on_disk) {
      // The stream is a temporary that closes at the end of the statement, so the file is on the
      // disk before the importer looks for it.
      if (name != nullptr) std::ofstream(folder + "/" + name) << "x";
    }
    VInterfaceAllTrialMovies movies;
    // The search happens through SetPath: the path read back is the file found, or empty, and not
    // the path given.
    movies.SetPath(folder + "/walk.mpg");
    EXPECT_EQ(movies.GetPath(), *c.path ? folder + "/" + c.path : std::string());
    EXPECT_EQ(movies.CanRead(folder + "/walk.mpg", true), c.readable);
    EXPECT_FALSE(movies.CanRead(folder + "/walk.MPG", true)) << "only \".mpg\" as written";
  }
}

TEST_F(DocumentImportersTest, AMissingFileIsAnErrorAndNothingIsCreated) {
  // The reference is what keeps the node alive; the plain reference below is good as long as it is
  // held.
  VRef<VTreeNode> made = MakeRef<VTreeNode>("x", et::kFile);
  VTreeNode& folder = *made;
  VInterfaceFileRTF text;
  VInterfaceFileHTML page;
  VInterfaceFileAVI movie;
  text.SetPath(home().file("gone.rtf"));
  page.SetPath(home().file("gone.htm"));
  movie.SetPath(home().file("gone.avi"));
  // The expectation has to be set before the import that raises the message. Text and page each
  // report their missing file.
  prompts().expect_message_box().with_text("Error! File not found:\n" + text.GetPath());
  EXPECT_EQ(text.Import(folder), 0);
  prompts().expect_message_box().with_text("Error! File not found:\n" + page.GetPath());
  EXPECT_EQ(page.Import(folder), 0);
  // The movie importer also returns 0, but no message is expected from it.
  EXPECT_EQ(movie.Import(folder), 0);
  EXPECT_FALSE(plat::files::file_exists(text.GetPath()));
  EXPECT_FALSE(plat::files::file_exists(page.GetPath()));
  EXPECT_EQ(folder.GetDataCount(), 0);
}

TEST_F(DocumentImportersTest, PicturesMoviesAndMeshesBecomeTheirDataObjects) {
  const std::string gif = home().write_file("photo.gif", "GIF89a");
  VTreeNode* pictures = manager_.ImportFile(gif, "", false);
  ASSERT_NE(pictures, nullptr);
  EXPECT_EQ(pictures->GetDisplayName(), "Multimedia Files");
  ASSERT_NE(dynamic_cast<VDataHTML*>(pictures->GetData(0)), nullptr);
  EXPECT_EQ(pictures->GetData(0)->GetDisplayName(), gif) << "named by the whole path";

  const std::string avi = home().file("walk.avi");
  // The movie importer is run here and not merely looked up, so the file is a written clip instead
  // of a few letters.
  ASSERT_TRUE(plat::testkit::write_movie_clip(avi, {}));
  // Import hands back a counted reference, which is held here for as long as the folder is
  // examined.
  VRef<VTreeNode> movies = manager_.Import(avi, "");
  ASSERT_NE(movies, nullptr);
  auto* movie = dynamic_cast<VDataMovie*>(movies->GetData(0));
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->GetDisplayName(), "walk.avi");
  EXPECT_EQ(movie->GetFilePath(), avi);
  VInterfaceFileAVI renamed;
  // The extension is replaced when the path is set: walk.mpg goes in and walk.avi comes out.
  renamed.SetPath(home().file("walk.mpg"));
  EXPECT_EQ(renamed.GetPath(), avi) << "an AVI importer's path ends in .avi";
  // typeid of the dereferenced clone gives its runtime class, so a Clone that fell back to a base
  // importer would be noticed.
  EXPECT_EQ(typeid(*renamed.Clone()), typeid(VInterfaceFileAVI));

  const std::string obj = home().write_file("bones.obj", "o Femur\no Tibia\n");
  // Two "o" lines give two data objects in file order, so index 1 is Tibia.
  VRef<VTreeNode> meshes = manager_.Import(obj, "");
  ASSERT_NE(meshes, nullptr);
  ASSERT_EQ(meshes->GetDataCount(), 2);
  EXPECT_EQ(meshes->GetData(1)->GetDisplayName(), "Tibia");
  // Unlike the text folder, the mesh folder keeps its importer.
  EXPECT_NE(dynamic_cast<VInterfaceFileMesh*>(meshes->GetFileInterface()), nullptr);
}

TEST_F(DocumentImportersTest, AMeshIsNotImportedWithoutAnOpenReport) {
  const std::string obj = home().write_file("bones.obj", "o Femur\n");
  services_.active = nullptr;
  prompts().expect_message_box().with_text("no active report");
  VRef<VTreeNode> meshes = manager_.Import(obj, "");
  // Either no folder or an empty one will do; the null test comes first so that the count is not
  // asked of a null reference.
  EXPECT_TRUE(!meshes || meshes->GetDataCount() == 0);
  services_.active = &report_;
}

TEST_F(DocumentImportersTest, AFolderOfEveryKindReadsBackWithItsImporter) {
  // A movie's content: a movie clip is written.
  const std::string kClip = "<clip>";
  VTreeNode& root = *report_.GetRoot();
  struct Case {
    std::string tag;
    std::string file;
    std::string content;
    // Rows with false skip Import and get a filler data object below.
    bool import;  // the trial kinds are tested elsewhere: their folders get data of their own
  };
  const Case cases[] = {
      {"C3D", "walk.c3d", importtest::SmallTrial().Write(), false},
      {"VDF", "walk.vdx", "x", false},
      {"GCD", "walk.gcd", "#!DST\n", false},
      {"MESH", "femur.obj", "o Femur\n", true},
      {"MKR", "walk.mkr", "!MKR#2\nA\nB\nA, B\n", true},
      {"MOV", "walk.mpg", kClip, true},
      {"AVI", "walk.avi", kClip, true},
      {"TMVS", "walk.mpg", kClip, true},
      {"RTF", "notes.rtf", "{\\rtf1 x}", true},
      {"HTM", "page.htm", "<html></html>", true},
      {"FILE", "notes.txt", "x", false},
  };
  // The subject is attached to the report's root first, so the folders under it stand in a
  // complete tree while they are imported, written and read.
  VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
  root.AddChild(subject.get(), true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    std::string path;
    // The marker is compared and never written: these rows get a real clip at the same path.
    if (c.content == kClip) {
      path = home().file(c.file);
      ASSERT_TRUE(plat::testkit::write_movie_clip(path, {}));
    } else {
      path = home().write_file(c.file, c.content);
    }
    std::unique_ptr<VInterface> importer = VInterfaceList::Instance().CreateInterface(c.tag);
    // For a tag the list can't serve, the plain file importer is used. The tag check at the end
    // still asks for the row's own tag, so a kind that dropped out of the list would show there.
    if (!importer) importer = std::make_unique<VInterfaceFile>();
    importer->SetPath(path);
    VRef<VTreeNode> folder = MakeRef<VTreeNode>(GetFileNamePart(path), et::kFile);
    subject->AddChild(folder.get(), true);
    if (c.import) {
      ASSERT_EQ(importer->Import(*folder), 1);
    }
    // An empty folder could not show lost data, so one that got nothing receives a single object;
    // the expected count is then at least 1.
    if (folder->GetDataCount() == 0) folder->AddData(MakeRef<VDataHTML>().get());
    const int32_t held = folder->GetDataCount();
    // The folder takes over the importer, leaving the local pointer null. This comes after Import,
    // which still needs it.
    folder->SetFileInterface(std::move(importer));

    VRef<VTreeNode> read;
    try {
      read = RoundTrip(*folder, *subject);
    } catch (const VStreamError& error) {
      ADD_FAILURE() << error.GetText();
      // One unreadable kind is recorded as a failure and the remaining kinds are still tried.
      continue;
    }
    ASSERT_NE(read->GetFileInterface(), nullptr);
    EXPECT_EQ(read->GetFileInterface()->GetTypeTag(), c.tag);
    EXPECT_EQ(read->GetDataCount(), held) << "nothing lost, nothing doubled";
  }
}

}  // namespace
