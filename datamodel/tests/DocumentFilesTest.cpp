// The document data objects at work: a rich text's streams, references and rename, stored file
// paths of texts, pages and movies, meshes and their placement, and discrete data values.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataDDV.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataMesh.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDocumentDataServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VInteger.h"
#include "datamodel/VMesh.h"
#include "datamodel/VMeshShape.h"
#include "datamodel/VString.h"
#include "datamodel/tests/NodeFileImporterDouble.h"
#include "datamodel/tests/RecordRoundTrip.h"
#include "datamodel/tests/TreeDoubles.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/C3Matrix.h"
#include "foundation/IStreamDocument.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Requests.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"

namespace {

// A report kept in a folder: stored file names are relative to it.
class ReportFolder : public IStreamDocument {
 public:
  explicit ReportFolder(std::string folder) : folder_(std::move(folder)) {}
  void UpdateAllViewsAndTimeBar() override {}
  std::vector<IStreamView*> GetViews() override { return {}; }
  IStreamView* CreateView(const std::string&) override { return nullptr; }
  void DestroyView(IStreamView*) override {}
  // A path inside the folder loses the folder and its slash; another path comes back as it was.
  // With the folder "/r", "/r/texts/a.rtf" becomes "texts/a.rtf", while "/rx/a.rtf" stays whole
  // because the compared prefix ends in the slash.
  std::string MakeStoredFilePath(const std::string& path) override {
    const std::string prefix = folder_ + "/";
    return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
  }
  std::string GetStoredFileFolder() const override { return folder_; }

 private:
  std::string folder_;
};

class DocumentFilesTest : public valuetest::ValueTest {
 protected:
  // The base fixture is set up first and taken down last, with the class registry in between.
  // ReadFor needs the registry to turn a class name back into an object.
  void SetUp() override {
    ValueTest::SetUp();
    VDataClassRegistry::Instance();
  }
  void TearDown() override {
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }

  // The element's record written for the report in `folder`, with its class name in front.
  static std::string WriteFor(const std::string& folder, VDataBarElement& element) {
    // The stream gets the address of this local report, so the report is declared first and
    // outlives it. Writing may change the element too: a text, page or movie comes back from here
    // holding its stored file name.
    ReportFolder report(folder);
    std::ostringstream out;
    VObjectStreamerIOStream stream(out, &report, nullptr, 0, "");
    stream.WriteString(element.GetClassName());
    element.Write(stream);
    stream.Flush();
    return out.str();
  }
  // The element read from such a record by the report in `folder`.
  template <typename T>
  static VRef<T> ReadFor(const std::string& folder, const std::string& file) {
    ReportFolder report(folder);
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, &report, nullptr, "", 0, 1);
    std::string class_name;
    stream.ReadString(class_name);
    VRef<VDataBarElement> element = VDataClassRegistry::Instance().CreateByClassName(class_name);
    if (!element) return nullptr;
    element->Read(stream);
    return DynamicRefCast<T>(element);
  }
  static void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, since the iterator of a failed stream
    // equals the end at once. Comparing with non-empty content therefore also shows that the file
    // was found.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// --- rich text

TEST_F(DocumentFilesTest, RichText_HeldTextStreamsOutAndBackInFull) {
  VRef<VDataRTF> text = MakeRef<VDataRTF>();
  // The old text has 12 bytes, exactly as many as the new one, so the length cannot tell the two
  // apart and the content has to be compared.
  text->SetText({'o', 'l', 'd', ' ', 't', 'e', 'x', 't', '!', '!', '!', '!'});
  const std::string rtf = "{\\rtf1 Walk}";

  // Stream-out: the view announces the size, then hands the text over in pieces.
  text->SetBufferSize(static_cast<int32_t>(rtf.size()));
  const auto* bytes = reinterpret_cast<const uint8_t*>(rtf.data());
  EXPECT_EQ(text->WriteBuffer(bytes, 5), 5);
  EXPECT_EQ(text->WriteBuffer(bytes + 5, static_cast<int32_t>(rtf.size()) - 5),
            static_cast<int32_t>(rtf.size()) - 5);
  EXPECT_EQ(std::string(text->GetText().begin(), text->GetText().end()), rtf);

  // Stream-in in pieces smaller than the text ends with 0.
  text->SetReadPosition(0);
  std::string read;
  uint8_t piece[5];
  // The 12 bytes come as 5, 5 and 2, and the fourth call returns 0, which ends the loop. Just the
  // first n bytes of the piece are new, so the short last read must not append all five.
  for (int32_t n; (n = text->ReadBuffer(piece, sizeof piece)) > 0;)
    read.append(reinterpret_cast<char*>(piece), static_cast<size_t>(n));
  EXPECT_EQ(read, rtf);

  // A shorter text streamed out after the stream-in replaces the held one completely.
  text->SetBufferSize(3);
  // The three bytes must start at the front again, although the 12 bytes before them were written
  // and read to the end.
  EXPECT_EQ(text->WriteBuffer(reinterpret_cast<const uint8_t*>("{x}"), 3), 3);
  EXPECT_EQ(std::string(text->GetText().begin(), text->GetText().end()), "{x}");
}

TEST_F(DocumentFilesTest, RichText_TextLongerThanAnnouncedIsRefusedForTheRestOfTheStream) {
  VRef<VDataRTF> text = MakeRef<VDataRTF>();
  // Four bytes are announced. The first three fit; three more would make six, so that piece is
  // refused whole and not cut to the one byte that still has room.
  text->SetBufferSize(4);
  const uint8_t bytes[] = {'a', 'b', 'c'};
  EXPECT_EQ(text->WriteBuffer(bytes, 3), 3);
  prompts().expect_message_box(resources::ids::kDocTextSavingProblem);
  EXPECT_EQ(text->WriteBuffer(bytes, 3), 0);
  // This single byte would fit, 3 + 1 = 4, yet it is refused as well: the overrun before it spoils
  // the later pieces too, and each refusal brings its own message.
  prompts().expect_message_box(resources::ids::kDocTextSavingProblem);
  EXPECT_EQ(text->WriteBuffer(bytes, 1), 0);
  EXPECT_EQ(text->GetText().size(), 3u);
}

TEST_F(DocumentFilesTest, RichText_FindsTheOtherTextThatHoldsALink) {
  VRef<VTreeNode> folder = MakeRef<VTreeNode>("Text Files", element_type::kTextFiles);
  VRef<VDataRTF> shown = MakeRef<VDataRTF>();
  VRef<VDataRTF> first = MakeRef<VDataRTF>();
  VRef<VDataRTF> second = MakeRef<VDataRTF>();
  shown->SetName("Report.rtf");
  first->SetName("Notes.rtf");
  second->SetName("Summary.rtf");
  // The folder starts with data that is no rich text, so the search has to pass over it to reach
  // the texts behind.
  folder->AddData(MakeRef<tree_doubles::TestData>("Other").get());
  for (VDataRTF* text : {shown.get(), first.get(), second.get()}) folder->AddData(text);
  shown->AddReference(3);
  first->AddReference(5);
  second->AddReference(5);
  second->AddReference(9);

  // Two other texts hold link 5, and the one that comes first in the folder wins. Link 3 is held
  // by the shown text alone and 42 by none; both give the shown text's own name, so that answer
  // does not prove that the link is held anywhere.
  const struct {
    uint32_t link;
    const char* expected;
  } cases[] = {{5, "Notes.rtf"}, {9, "Summary.rtf"}, {3, "Report.rtf"}, {42, "Report.rtf"}};
  for (const auto& c : cases) EXPECT_EQ(shown->FindReferencingText(c.link), c.expected) << c.link;

  // The map starts with a count for link 5 to show that counts are added to what is there: 1 + 1 +
  // 1 = 3. Links 3 and 9 get new entries.
  std::map<uint32_t, uint32_t> totals{{5, 1}};
  for (VDataRTF* text : {shown.get(), first.get(), second.get()})
    text->AccumulateReferences(totals);
  EXPECT_EQ(totals, (std::map<uint32_t, uint32_t>{{3, 1}, {5, 3}, {9, 1}}));
}

TEST_F(DocumentFilesTest, RichText_RenameMovesTheFileUnderTheNewName) {
  // A name without an extension gets ".rtf". One with ".rtf" at its end or, as in "a.rtf.bak",
  // further in is taken as typed.
  const struct {
    const char* typed;
    const char* expected;
  } cases[] = {{"notes", "notes.rtf"}, {"a.rtf.bak", "a.rtf.bak"}, {"b.rtf", "b.rtf"}};
  for (const auto& c : cases) {
    const std::string old_path = home().write_file("old.rtf", "{\\rtf1}");
    const std::string new_path = home().file(c.expected);
    VRef<VDataRTF> text = MakeRef<VDataRTF>();
    text->SetName(old_path);
    prompts()
        .expect_dialog(152)
        .with_caption("New RTF Name")
        .set_field("1026", home().file(c.typed))
        .answer(plat::prompt::kDialogOk);
    EXPECT_TRUE(text->RenameFile()) << c.typed;
    // Title, display name and the file on disk must change together; if one lagged behind, the
    // text would name a file that is gone.
    EXPECT_EQ(text->GetTitle(), new_path);
    EXPECT_EQ(text->GetDisplayName(), new_path);
    EXPECT_TRUE(plat::files::file_exists(new_path)) << c.typed;
    EXPECT_FALSE(plat::files::file_exists(old_path)) << c.typed;
    plat::files::delete_file(new_path);
  }
}

TEST_F(DocumentFilesTest, RichText_RenameAsksAgainForTheSameOrNoNameAndCancelKeepsIt) {
  const std::string path = home().write_file("same.rtf", "{\\rtf1}");
  VRef<VDataRTF> text = MakeRef<VDataRTF>();
  text->SetName(path);
  // Typing the present name is no rename, so the dialog comes back, and so it does for the empty
  // name. The third dialog is cancelled, which ends the asking with false and leaves title and
  // file alone.
  prompts().expect_dialog(152).set_field("1026", path).answer(plat::prompt::kDialogOk);
  // No name at all would hide the text as ".rtf".
  prompts().expect_dialog(152).set_field("1026", "").answer(plat::prompt::kDialogOk);
  prompts().expect_dialog(152).answer(plat::prompt::kDialogCancel);
  EXPECT_FALSE(text->RenameFile());
  EXPECT_EQ(text->GetTitle(), path);
  EXPECT_TRUE(plat::files::file_exists(path));
}

// A new name leading into another folder is asked again: the text's file stays in its folder.
TEST_F(DocumentFilesTest, RichText_RenameKeepsTheFileInItsFolder) {
  const std::string path = home().write_file("kept.rtf", "{\\rtf1}");
  const std::string outside = home().file("elsewhere/kept.rtf");
  VRef<VDataRTF> text = MakeRef<VDataRTF>();
  text->SetName(path);
  // The names lead to the parent folder, to a folder below the text's own and to ".." itself, so a
  // deeper folder counts as another folder just as a higher one does. Each answer brings up a new
  // dialog until the cancel.
  for (const std::string& typed : {home().file("../kept.rtf"), outside, home().file("..")}) {
    prompts().expect_dialog(152).set_field("1026", typed).answer(plat::prompt::kDialogOk);
  }
  prompts().expect_dialog(152).answer(plat::prompt::kDialogCancel);
  EXPECT_FALSE(text->RenameFile());
  EXPECT_EQ(text->GetTitle(), path);
  EXPECT_TRUE(plat::files::file_exists(path));
}

TEST_F(DocumentFilesTest, RichText_FailedMoveRenamesOnlyATextNeverWritten) {
  // No such file is on disk, so the move fails in both rounds. A text that was not written takes
  // the new name all the same, with ".rtf" added; a written one keeps its title and the rename
  // gives false.
  const std::string missing = home().file("missing.rtf");
  for (bool written : {false, true}) {
    VRef<VDataRTF> text = MakeRef<VDataRTF>();
    text->SetName(missing);
    // The record is dropped; the write is done for its effect on the text. The title is read after
    // it because saving can change the title, and a refused rename must keep the one that stands
    // then.
    if (written) recordtest::WriteWithClassName(*text);
    const std::string title = text->GetTitle();
    prompts()
        .expect_dialog(152)
        .set_field("1026", home().file("renamed"))
        .answer(plat::prompt::kDialogOk);
    EXPECT_EQ(text->RenameFile(), !written);
    EXPECT_EQ(text->GetTitle(), written ? title : home().file("renamed.rtf")) << written;
  }
}

TEST_F(DocumentFilesTest, RichText_SaveStoresTheTitleRelativeToTheReportFromThenOn) {
  const std::string report = home().path();
  VRef<VDataRTF> text = MakeRef<VDataRTF>();
  text->SetName(report + "/texts/Notes.rtf");

  // The first save still writes the name as it stood; the object now holds the stored form.
  VRef<VDataRTF> first = ReadFor<VDataRTF>(report, WriteFor(report, *text));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetTitle(), report + "/texts/Notes.rtf");
  // ReportFolder answers "texts/Notes.rtf" with a slash; the text itself turns that into the
  // backslash form it keeps.
  EXPECT_EQ(text->GetTitle(), "texts\\Notes.rtf");
  EXPECT_EQ(text->GetDisplayName(), "texts\\Notes.rtf");

  // The second save starts from the relative name. It does not begin with the report's folder, so
  // ReportFolder hands it back unchanged, and from here on record and object agree.
  VRef<VDataRTF> second = ReadFor<VDataRTF>(report, WriteFor(report, *text));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetTitle(), "texts\\Notes.rtf");
}

// --- pages and movies

TEST_F(DocumentFilesTest, PageAndMovie_AreStoredRelativeAndFoundAfterTheReportMoved) {
  // The report was saved in old/ with its files beside it, then moved to new/report/ while
  // the files went to new/.
  const std::string old_folder = home().path() + "/old";
  const std::string new_folder = home().path() + "/new";
  ASSERT_TRUE(plat::files::make_folder(old_folder));
  ASSERT_TRUE(plat::files::make_folder(new_folder));
  ASSERT_TRUE(plat::files::make_folder(new_folder + "/report"));
  WriteFile(new_folder + "/page.html", "<html/>");
  WriteFile(new_folder + "/walk.avi", "movie");

  VRef<VDataHTML> page = MakeRef<VDataHTML>();
  page->SetName(old_folder + "/page.html");
  const std::string page_file = WriteFor(old_folder, *page);
  EXPECT_EQ(page->GetDocumentName(), "page.html");
  VRef<VDataMovie> movie = MakeRef<VDataMovie>(old_folder + "/walk.avi", 2.5);
  const std::string movie_file = WriteFor(old_folder, *movie);
  EXPECT_EQ(movie->GetFilePath(), "walk.avi");
  EXPECT_EQ(movie->GetDisplayName(), "walk.avi");

  // Neither old/ nor new/report/ holds the page. It lies one folder above the report, so reading
  // has to look there as well.
  VRef<VDataHTML> page_copy = ReadFor<VDataHTML>(new_folder + "/report", page_file);
  ASSERT_TRUE(page_copy);
  // The content is compared and not the path, so the spelling of the found path is left open,
  // while a path that cannot be opened would fail as an empty string.
  EXPECT_EQ(ReadFile(page_copy->GetDocumentName()), "<html/>");
  VRef<VDataMovie> movie_copy = ReadFor<VDataMovie>(new_folder + "/report", movie_file);
  ASSERT_TRUE(movie_copy);
  EXPECT_EQ(movie_copy->GetFilePath(), movie_copy->GetDisplayName());
  EXPECT_EQ(ReadFile(movie_copy->GetFilePath()), "movie");
  EXPECT_DOUBLE_EQ(movie_copy->GetTimeOffset(), 2.5);
}

TEST_F(DocumentFilesTest, MissingMovieIsReportedAndAMissingPageIsNot) {
  const std::string report = home().path();
  VRef<VDataHTML> page = MakeRef<VDataHTML>();
  page->SetName(report + "/gone.html");
  VRef<VDataHTML> page_copy = ReadFor<VDataHTML>(report, WriteFor(report, *page));
  ASSERT_TRUE(page_copy);
  EXPECT_EQ(page_copy->GetDocumentName(), "gone.html");

  VRef<VDataMovie> movie = MakeRef<VDataMovie>(report + "/gone.avi", 0.0);
  const std::string file = WriteFor(report, *movie);
  // The message is expected after the page was read and the movie written, so those steps must
  // stay quiet and the reading of the movie must not. The movie is still returned, with its short
  // name.
  prompts().expect_message_box(resources::ids::kCouldNotLocateFile).with_text("gone.avi");
  VRef<VDataMovie> movie_copy = ReadFor<VDataMovie>(report, file);
  ASSERT_TRUE(movie_copy);
  EXPECT_EQ(movie_copy->GetFilePath(), "gone.avi");
}

// --- meshes

// A vertex shape over plain arrays; it can be made to refuse its arrays.
class ArrayShape : public VMeshShape {
 public:
  ArrayShape(std::vector<C3Vector> vertices, std::vector<C3Vector> normals)
      : vertices(std::move(vertices)), normals(std::move(normals)) {}
  int32_t GetVertexCount() const override { return static_cast<int32_t>(vertices.size()); }
  int32_t GetNormalCount() const override { return static_cast<int32_t>(normals.size()); }
  // Copies as many items as it is asked for without checking, so the caller must take both counts
  // from the shape and bring arrays of that size. On refusal the arrays stay untouched.
  bool GetVerticesAndNormals(int32_t vertex_count, C3Vector* v, int32_t normal_count,
                             C3Vector* n) const override {
    if (refuse) return false;
    std::copy_n(vertices.begin(), vertex_count, v);
    std::copy_n(normals.begin(), normal_count, n);
    return true;
  }
  void SetVertex(int32_t index, const C3Vector& point) override {
    vertices[static_cast<size_t>(index)] = point;
  }
  void SetNormal(int32_t index, const C3Vector& normal) override {
    normals[static_cast<size_t>(index)] = normal;
  }
  std::unique_ptr<VMeshShape> Clone() const override { return std::make_unique<ArrayShape>(*this); }

  std::vector<C3Vector> vertices;
  std::vector<C3Vector> normals;
  bool refuse = false;
};

// The vertex at the origin shows a translation by itself, the one at (1, 2, 3) also turn and
// scale. Of the normals, a turn about z moves the one along x and leaves the one along z.
std::unique_ptr<VMesh> MakeMesh(const std::string& name) {
  return std::make_unique<VMesh>(
      name, std::make_unique<ArrayShape>(std::vector<C3Vector>{{0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}},
                                         std::vector<C3Vector>{{1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}}));
}

// The cast is not checked, so it fits meshes from MakeMesh and copies of them, and the mesh must
// have a shape. A change through the reference changes the mesh.
ArrayShape& ShapeOf(const VMesh& mesh) { return static_cast<ArrayShape&>(*mesh.GetShape()); }

void ExpectNear(const C3Vector& actual, const C3Vector& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST_F(DocumentFilesTest, Mesh_TransformMovesVerticesAndTurnsNormalsWithoutScale) {
  std::unique_ptr<VMesh> mesh = MakeMesh("Plate");
  // A quarter turn about z, scaled by 2, then moved by (10, 0, 0).
  C3Matrix transform(C3Vector(0.0, 2.0, 0.0), C3Vector(-2.0, 0.0, 0.0), C3Vector(0.0, 0.0, 2.0),
                     C3Vector(10.0, 0.0, 0.0));
  // The second vertex goes to 1 * (0, 2, 0) + 2 * (-2, 0, 0) + 3 * (0, 0, 2) + (10, 0, 0) = (6, 2,
  // 6).
  mesh->TransformVertices(transform);
  const ArrayShape& shape = ShapeOf(*mesh);
  ExpectNear(shape.vertices[0], {10.0, 0.0, 0.0});
  ExpectNear(shape.vertices[1], {6.0, 2.0, 6.0});
  // The normal along x turns to (0, 2, 0) and is brought back to length 1. The translation must
  // not be added to a direction.
  ExpectNear(shape.normals[0], {0.0, 1.0, 0.0});
  ExpectNear(shape.normals[1], {0.0, 0.0, 1.0});
  // The box is taken coordinate by coordinate from (10, 0, 0) and (6, 2, 6), so its corners need
  // not be vertices.
  ExpectNear(mesh->GetBoundingBox().Minimum(), {6.0, 0.0, 0.0});
  ExpectNear(mesh->GetBoundingBox().Maximum(), {10.0, 2.0, 6.0});

  // A flattening transform (a row of zeros) leaves no normal undefined.
  std::unique_ptr<VMesh> flat = MakeMesh("Sheet");
  flat->TransformVertices(C3Matrix(C3Vector(1.0, 0.0, 0.0), C3Vector(0.0, 1.0, 0.0),
                                   C3Vector(0.0, 0.0, 0.0), C3Vector(0.0, 0.0, 0.0)));
  ExpectNear(ShapeOf(*flat).normals[0], {1.0, 0.0, 0.0});
  // The normal along z is flattened to length 0. Dividing by that length would give NaN, so the
  // zero vector is expected instead.
  ExpectNear(ShapeOf(*flat).normals[1], {0.0, 0.0, 0.0});

  // A shape that cannot give its arrays stays where it is, with its box reset.
  ShapeOf(*mesh).refuse = true;
  mesh->TransformVertices(transform);
  // A second move would have taken this vertex to (10, 20, 0). After a refusal the box lies at the
  // origin although the vertices have not moved, so it must not be read as their extent.
  ExpectNear(shape.vertices[0], {10.0, 0.0, 0.0});
  ExpectNear(mesh->GetBoundingBox().Maximum(), {0.0, 0.0, 0.0});
}

// Keeps placements in a table keyed by file and mesh name, such as "room.obj,Table", and lists the
// meshes for which a visual was asked. An unknown mesh leaves the caller's matrix as it was, so
// the return value decides.
class MeshReport : public VDocumentDataServices {
 public:
  bool GetMeshTransform(const std::string& file, const std::string& mesh,
                        C3Matrix& placement) override {
    const auto found = table.find(file + "," + mesh);
    if (found == table.end()) return false;
    placement = found->second;
    return true;
  }
  void SetMeshTransform(const std::string& file, const std::string& mesh,
                        const C3Matrix& placement) override {
    table[file + "," + mesh] = placement;
  }
  VVisual* CreateMeshVisual(VDataMesh& mesh, VVisual*) override {
    visualised.push_back(mesh.GetDisplayName());
    return nullptr;
  }
  std::map<std::string, C3Matrix> table;
  std::vector<std::string> visualised;
};

TEST_F(DocumentFilesTest, Mesh_PlacementIsRecordedInTheOpenReport) {
  MeshReport report;
  ScopedDocumentDataServices scoped(report);
  VRef<VTreeNode> file = MakeRef<VTreeNode>("room.obj", element_type::kFile);
  VRef<VDataMesh> mesh = MakeRef<VDataMesh>(MakeMesh("Table"));
  EXPECT_EQ(mesh->GetDisplayName(), "Table");
  file->AddData(mesh.get());
  C3Matrix shift;
  shift.Translation() = C3Vector(1.0, 0.0, 0.0);

  // Without an open report only the mesh moves.
  mesh->UpdatePlacement(shift);
  // The report's services are installed, but no data source is active yet, so nothing is recorded.
  // The vertex (1, 2, 3) moves to (2, 2, 3) all the same.
  EXPECT_TRUE(report.table.empty());
  ExpectNear(ShapeOf(*mesh->GetMesh()).vertices[1], {2.0, 2.0, 3.0});

  tree_doubles::TestServices services;
  VDataSource source;
  services.active = &source;
  ScopedDataModelServices open(services);
  C3Matrix stored;
  stored.Translation() = C3Vector(0.0, 5.0, 0.0);
  report.table["room.obj,Table"] = stored;
  mesh->UpdatePlacement(shift);
  ASSERT_EQ(report.table.size(), 1u);
  // The stored (0, 5, 0) and the shift (1, 0, 0) make (1, 5, 0) in the table and in the data
  // object. The vertices get the shift alone, from (2, 2, 3) to (3, 2, 3).
  ExpectNear(report.table["room.obj,Table"].Translation(), {1.0, 5.0, 0.0});
  ExpectNear(mesh->GetPlacement().Translation(), {1.0, 5.0, 0.0});
  ExpectNear(ShapeOf(*mesh->GetMesh()).vertices[1], {3.0, 2.0, 3.0});
}

TEST_F(DocumentFilesTest, Mesh_CopiesItsGeometryAndShowsOnlyInTheWorkspace) {
  MeshReport report;
  ScopedDocumentDataServices scoped(report);
  VRef<VDataMesh> mesh = MakeRef<VDataMesh>(MakeMesh("Chair"));
  VRef<VDataMesh> copy = DynamicRefCast<VDataMesh>(mesh->CreateInstance());
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->GetMesh());
  EXPECT_NE(copy->GetMesh(), mesh->GetMesh());
  EXPECT_EQ(copy->GetMesh()->GetName(), "Chair");
  // Moving a vertex of the copy proves that the shapes are separate, which two different mesh
  // pointers alone would not show.
  ShapeOf(*copy->GetMesh()).vertices[1] = C3Vector(9.0, 9.0, 9.0);
  ExpectNear(ShapeOf(*mesh->GetMesh()).vertices[1], {1.0, 2.0, 3.0});
  // A data object without a mesh can be copied too, and its copy has none either.
  VRef<VDataMesh> empty = DynamicRefCast<VDataMesh>(MakeRef<VDataMesh>()->CreateInstance());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetMesh(), nullptr);

  EXPECT_EQ(mesh->CreateVisual(VData::kViewGraph, nullptr), nullptr);
  EXPECT_TRUE(report.visualised.empty());
  // The double returns null for this view as well, so the list, not the return value, tells the
  // two views apart.
  mesh->CreateVisual(VData::kViewWorkspace, nullptr);
  EXPECT_EQ(report.visualised, std::vector<std::string>{"Chair"});
}

// --- discrete data values

using nodefiletest::NodeFileImporter;

// Gives back whatever `answer` holds and notes each question as one string, "node
// file|second|section|mode|field", with "null" for a missing second name, so a test compares a
// whole question at once. The active node 7 shows up as "active7.tnf".
class Control : public IDataManagementControl {
 public:
  std::optional<std::string> GetDiscreteDataFromPath(const std::string&, const std::string&,
                                                     const std::string&) override {
    return std::nullopt;
  }
  DiscreteDataValue GetDiscreteData(const std::string& node_file, const std::string* second,
                                    const std::string& section, const std::string& mode,
                                    const std::string& field) override {
    asked.push_back(node_file + "|" + (second ? *second : "null") + "|" + section + "|" + mode +
                    "|" + field);
    return answer;
  }
  int32_t GetActiveNode() override { return 7; }
  std::string GetTNFNodePath(int32_t node) override {
    return "active" + std::to_string(node) + ".tnf";
  }
  DiscreteDataValue answer;
  std::vector<std::string> asked;
};

TEST_F(DocumentFilesTest, DiscreteValue_TakesTheKindOfTheControlsAnswer) {
  using D = DiscreteDataValue;
  // Integer kinds end as "int" and both real kinds as "double"; text, dates and truth values stay
  // strings as given. Empty, null and error answers become a placeholder of section and field,
  // "<SUBJECT//Name>", so there is a value to read in each case.
  const struct {
    DiscreteDataValue answer;
    const char* type;
    const char* text;
  } cases[] = {
      {D::Integer(D::kUnsignedLong, 4000000), "int", "4000000"},
      {D::Integer(D::kShort, -3), "int", "-3"},
      {D::Integer(D::kByte, 200), "int", "200"},
      {D::Real(D::kSingle, 1.5), "double", "1.5"},
      {D::Real(D::kDouble, 71.25), "double", "71.25"},
      {D::Text("Smith"), "string", "Smith"},
      {D::Other(D::kDate, "12/12/2026"), "string", "12/12/2026"},
      {D::Other(D::kBool, "True"), "string", "True"},
      {D::Empty(), "string", "<SUBJECT//Name>"},
      {D::Other(D::kNull, ""), "string", "<SUBJECT//Name>"},
      {D::Other(D::kError, ""), "string", "<SUBJECT//Name>"},
  };
  // Made without a control, so that only the refresh below asks.
  VRef<VDataDDV> value = MakeRef<VDataDDV>("SUBJECT", "Name", "");
  Control control;
  ScopedDataManagementControl installed(control);
  for (const auto& c : cases) {
    control.answer = c.answer;
    // The value is emptied before each refresh, so an answer left from the previous row cannot
    // pass for the new one. The refresh must bring the population back to 1.
    value->SetPopulation(0);
    value->Refresh(false);
    const VType& got = value->GetValueAt(0);
    EXPECT_EQ(got.GetTypeName(), c.type) << c.text;
    EXPECT_EQ(value->GetPopulationValue(), 1);
    if (got.GetTypeName() == "string")
      EXPECT_EQ(got.AsVString(false).GetText(), c.text);
    else
      EXPECT_DOUBLE_EQ(got.AsDouble(), std::stod(c.text)) << c.text;
  }
}

TEST_F(DocumentFilesTest, DiscreteValue_AsksTheNodeFileOfItsFolderElseTheActiveNode) {
  tree_doubles::TestServices services;
  VDataSource source;
  source.SetRootName("Report");
  services.active = &source;
  ScopedDataModelServices open(services);
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", element_type::kFile);
  source.GetRoot()->AddChild(trial.get(), true);
  const std::string trial_path = "$/" + trial->GetKey() + "/";
  // A path that leads nowhere could end at the active node, which the first half of the test
  // expects anyway, so the path is checked by itself first.
  ASSERT_EQ(source.FindData(trial_path), trial.get()) << trial_path;

  Control control;
  control.answer = DiscreteDataValue::Real(DiscreteDataValue::kDouble, 71.5);
  ScopedDataManagementControl installed(control);
  // The folder's importer holds no node file: the control's active node answers.
  VRef<VDataDDV> weight = MakeRef<VDataDDV>("SUBJECT", "Weight", trial_path);
  // Making the object already asks the control, and asks it once.
  ASSERT_EQ(control.asked.size(), 1u);
  EXPECT_EQ(control.asked[0], "active7.tnf|null|SUBJECT|DISPLAY|Weight");
  EXPECT_EQ(weight->GetDisplayName(), "Weight");
  EXPECT_DOUBLE_EQ(weight->GetValueAt(0).AsDouble(), 71.5);
  EXPECT_EQ(weight->GetDescription(), "SUBJECT - Weight\r\nWalk 1\r\n");

  // Once the trial's importer knows its node file, that file is asked.
  trial->SetFileInterface(std::make_unique<NodeFileImporter>());
  control.asked.clear();
  weight->Refresh(false);
  EXPECT_EQ(control.asked, std::vector<std::string>{"walk01.1.tnf|null|SUBJECT|DISPLAY|Weight"});

  // Read from a version-1 record (no tree-node path): the active node's file is asked.
  control.asked.clear();
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    stream.WriteString("VDataDDV");
    // The qualified call writes the base class's part alone; the version byte and the two names
    // follow by hand. "Height" instead of "Weight" shows that the question comes from the record.
    weight->VDataSingleValue::Write(stream);
    stream.WriteByte(1).WriteString("SUBJECT").WriteString("Height");
    stream.WriteUInt(recordtest::kSentinel);
    stream.Flush();
  }
  VRef<VDataDDV> height = DynamicRefCast<VDataDDV>(recordtest::ReadWithClassName(out.str()));
  ASSERT_TRUE(height);
  EXPECT_EQ(height->GetNodePath(), "");
  // The trial's importer is still set and would lead to "walk01.1.tnf", so the active node's file
  // shows that the value is tied to no folder.
  EXPECT_EQ(control.asked, std::vector<std::string>{"active7.tnf|null|SUBJECT|DISPLAY|Height"});
  EXPECT_EQ(height->GetDescription(), "SUBJECT - Height\r\n");
}

TEST_F(DocumentFilesTest, DiscreteValue_WarnsOfAnEmptyFieldOnlyWhenMade) {
  Control control;
  ScopedDataManagementControl installed(control);
  // One box is expected, for the making of the value. The round trip below has none set up, so it
  // must not raise another.
  prompts()
      .expect_message_box(resources::ids::kDocNoDataInField)
      .with_text("No data in Age field!");
  VRef<VDataDDV> age = MakeRef<VDataDDV>("SUBJECT", "Age", "");
  EXPECT_EQ(age->GetValueAt(0).AsVString(false).GetText(), "<SUBJECT//Age>");
  // Reading the report again asks quietly.
  VRef<VDataDDV> copy = recordtest::RoundTrip<VDataDDV>(*age);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetValueAt(0).AsVString(false).GetText(), "<SUBJECT//Age>");
}

TEST_F(DocumentFilesTest, DiscreteValue_WithoutAControlKeepsItsStoredValue) {
  // No control is installed here, so neither the reading nor the refresh has anyone to ask. The
  // 912 set by hand must survive both; taking "no control" for "no data" would replace it with the
  // placeholder.
  VRef<VDataDDV> value = MakeRef<VDataDDV>("SESSION", "Leg length", "");
  value->SetValueAt(0, std::make_unique<VInteger>(912, None()), nullptr);
  VRef<VDataDDV> copy = recordtest::RoundTrip<VDataDDV>(*value);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetValueAt(0).AsInt(), 912);
  copy->Refresh(true);
  EXPECT_EQ(copy->GetValueAt(0).AsInt(), 912);
}

}  // namespace
