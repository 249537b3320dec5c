// OBJ files read into named meshes: a table of small valid and damaged files, the log each leaves,
// the meshes they give, and the "Error Report" dialog that shows a failed file's log.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "datamodel/VMesh.h"
#include "foundation/IProgressDisplay.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/DamagedCopies.h"
#include "platform/testkit/DesktopLook.h"
#include "resources/ProgramResources.h"
#include "scene3d/CS3dMeshShape.h"
#include "scene3d/VMeshLog.h"
#include "scene3d/VMeshParserFastOBJ.h"
#include "scene3d/VMeshReader.h"
#include "scene3d/VSegmentedMesh.h"
#include "scene3d/VVertexData.h"
#include "scene3d/tests/SceneFixture.h"

namespace {

// Each test feeds OBJ text to a parser and looks at two results: the messages left in a log and
// the meshes gathered in a segmented mesh. Most go through Read, which writes the text to a file
// in the fixture's home folder, runs parser and reader over it and returns the log's messages in
// order. The meshes are then flattened into plain vectors of points and face indices, so that a
// whole shape can be compared at once. Later tests call the import function itself, where a failed
// file also brings up a dialog, and finish with damaged copies of a good file.
class MeshImportTest : public SceneFixture {
 protected:
  void SetUp() override {
    // GoogleTest calls this before each test body. The override hides the base version, so the
    // base has to be called by name, and it comes first.
    SceneFixture::SetUp();
    resources::install_program_resources();
  }

  // Reads the text as the file `name` with the importer's settings (axis option 1).
  std::vector<std::string> Read(const std::string& name, const std::string& text,
                                VSegmentedMesh& meshes, VMeshLog& log) {
    // The name matters as well as the text: a file without a g statement gives a mesh called after
    // the file, as cube.obj gives "cube".
    const std::string path = home().write_file(name, text);
    VMeshParserFastOBJ parser;
    // Option 1 leaves the coordinates as written, so the expected points can be read straight from
    // the text; option 0 would turn 1 2 3 into 1 -3 2.
    parser.SetAxisOption(1);
    VMeshReader reader(parser, log);
    reader.ReadFile(meshes, path, nullptr);
    std::vector<std::string> messages;
    // The log belongs to the caller, who can still ask it for errors and warnings afterwards. It
    // must come in fresh, since whatever it already held would be returned too.
    for (int32_t i = 0; i < log.GetCount(); ++i) messages.push_back(log.GetMessage(i));
    return messages;
  }

  // Returns the shape's points in stored order. The mesh must have a shape, since the pointer is
  // followed without a test.
  static std::vector<C3Vector> Vertices(const VMesh& mesh) {
    const VMeshShape& shape = *mesh.GetShape();
    std::vector<C3Vector> points(static_cast<size_t>(shape.GetVertexCount()));
    // The shape hands out points and normals in one call, so a normals buffer of the same size is
    // supplied and then thrown away.
    std::vector<C3Vector> normals(points.size());
    shape.GetVerticesAndNormals(static_cast<int32_t>(points.size()), points.data(),
                                static_cast<int32_t>(normals.size()), normals.data());
    return points;
  }

  // Joins the faces into one list, each closed by its -1, so two faces of three corners give eight
  // numbers. The cast to a reference throws std::bad_cast if the mesh holds another kind of shape.
  static std::vector<int32_t> FaceList(const VMesh& mesh) {
    auto& shape = dynamic_cast<CS3dMeshShape&>(*mesh.GetShape());
    std::vector<int32_t> list;
    for (int32_t f = 0; f < shape.GetFaceCount(); ++f) {
      int32_t count = 0;
      const int32_t* indices = shape.GetFaceIndices(f, count);
      // The count leaves out the end mark, and the extra one copies the -1 stored right behind the
      // face's indices.
      list.insert(list.end(), indices, indices + count + 1);
    }
    return list;
  }
};

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

TEST_F(MeshImportTest, ValidFilesBecomeNamedMeshes) {
  const struct {
    const char *file, *text;
    // Group names come out in lower case with their spaces kept: "Left Arm" is expected as "left
    // arm".
    std::vector<std::string> names;
    // Indices are held from zero and in reverse order, so "f 1 2 3" becomes 2, 1, 0, -1. They
    // count a group's vertices in order of use: in "f 1 2 4 3" the file's vertex 4 is used third
    // and becomes 2, which gives 3, 2, 1, 0, -1.
    std::vector<int32_t> first_faces;  // of the first mesh, as the shape holds them
  } cases[] = {
      {"cube.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {"cube"}, {2, 1, 0, -1}},
      {"two.obj",
       "# two groups\ng a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\ng b\nv 0 0 1\nv 1 0 1\nv 0 1 1\n"
       "f 4 5 6\n",
       {"a", "b"},
       {2, 1, 0, -1}},
      // Texture and normal parts are ignored; "\" serves as "/".
      {"parts.obj",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1/2/3 2/3/4 3\\4\\5\n",
       {"parts"},
       {2, 1, 0, -1}},
      // An o statement is skipped: the faces stay in the g group.
      {"o.obj",
       "g Left Arm\no thing\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 4 3\n",
       {"left arm"},
       {3, 2, 1, 0, -1}},
      // Statements run across line ends; comments between them are skipped; "s off" and a
      // material name are checked and dropped; "+" signs and exponents are numbers.
      {"spread.obj",
       "v 0\n0 0 # a comment\nv +1 0 0\n# another\nv 0 1e0 0\ns off\ns 2\nusemtl Skin\nf 1\n2 3\n",
       {"spread"},
       {2, 1, 0, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    VSegmentedMesh meshes;
    VMeshLog log("Reading Mesh File ");
    EXPECT_EQ(Read(c.file, c.text, meshes, log), std::vector<std::string>());
    EXPECT_TRUE(log.NoErrors());
    // An assertion that ends the test, because the lines below index the meshes by the expected
    // count and take mesh 0.
    ASSERT_EQ(meshes.GetCount(), static_cast<int32_t>(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(meshes.GetAt(static_cast<int32_t>(i))->GetName(), c.names[i]);
    EXPECT_EQ(FaceList(*meshes.GetAt(0)), c.first_faces);
  }
}

// Option 0 maps x, y, z to x, -z, y, so 1 2 3 becomes 1 -3 2. A scale of 10 multiplies each
// coordinate and gives 10 20 30.
TEST_F(MeshImportTest, VerticesTakeTheAxisOptionAndTheScale) {
  const struct {
    int32_t option;
    double scale;
    C3Vector expected;
  } cases[] = {{1, 1.0, {1, 2, 3}}, {0, 1.0, {1, -3, 2}}, {1, 10.0, {10, 20, 30}}};
  for (const auto& c : cases) {
    VMeshParserFastOBJ parser;
    parser.SetAxisOption(c.option);
    parser.SetScale(c.scale);
    VMeshLog log;
    VVertexData data;
    // The parser is called without a reader or a file. The two further vertices and the face are
    // there because a vertex that no face uses joins no group, and the first one could then not be
    // looked up.
    parser.ParseText("v 1 2 3\nv 0 0 0\nv 0 0 1\nf 1 2 3\n", "v.obj", log, data, nullptr);
    std::string name;
    // The iteration has to be started before the first group is asked for.
    data.BeginIteration();
    const VObjectData* group = data.GetNextGroup(name);
    ASSERT_NE(group, nullptr);
    // The face names vertex 1 first, so that vertex stands at the front of the group.
    EXPECT_EQ(group->GetVertices().front(), c.expected);
  }
}

TEST_F(MeshImportTest, AMeshKeepsItsBoxAndAGroupItsVerticesInOrderOfUse) {
  VSegmentedMesh meshes;
  VMeshLog log;
  // The face lists vertices 3, 2 and 4, which are the points 2 0 0, 0 0 0 and 0 3 0 in that order.
  Read("box.obj", "v 9 9 9\nv 0 0 0\nv 2 0 0\nv 0 3 0\nf 3 2 4\n", meshes, log);
  ASSERT_EQ(meshes.GetCount(), 1);
  // Taking a mesh moves it out of the collection and into the caller's ownership, so a second take
  // finds nothing and returns null.
  std::unique_ptr<VMesh> mesh = meshes.TakeFirstMesh();
  EXPECT_EQ(meshes.TakeFirstMesh(), nullptr);
  // The unused vertex 1 belongs to no group; the others come in the face's order.
  EXPECT_EQ(Vertices(*mesh), (std::vector<C3Vector>{{2, 0, 0}, {0, 0, 0}, {0, 3, 0}}));
  EXPECT_EQ(mesh->GetBoundingBox().Minimum(), C3Vector(0, 0, 0));
  // Had the unused vertex 9 9 9 been counted, the maximum would be 9 9 9.
  EXPECT_EQ(mesh->GetBoundingBox().Maximum(), C3Vector(2, 3, 0));
  // A copy has the same name, vertices and faces.
  VMesh copy(*mesh);
  EXPECT_EQ(copy.GetName(), "box");
  EXPECT_EQ(Vertices(copy), Vertices(*mesh));
  EXPECT_EQ(FaceList(copy), FaceList(*mesh));
}

TEST_F(MeshImportTest, DamagedFilesFailWithTheirLog) {
  // Long enough to show that a message carries the whole offending word, without cutting it short.
  const std::string long_word(5000, 'x');
  const struct {
    const char* file;
    std::string text;
    std::vector<std::string> messages;
  } cases[] = {
      {"empty.obj", " \n\t\n", {"The file '$' is empty.\n"}},
      {"nan.obj",
       "v nan 0 0\n" + kTriangle.substr(8),
       {"Vertex: 'nan' Expecting float.\n", "Face: '3' Illegal vertex index at line 4.\n"}},
      {"inf.obj",
       "v 0 inf 0\nv -INF 0 0\n",
       {"Vertex: 'inf' Expecting float.\n", "Vertex: '-INF' Expecting float.\n"}},
      {"partial.obj", "v 1.5x 0 0\n", {"Vertex: '1.5x' Expecting float.\n"}},
      {"long.obj", "v " + long_word + " 0 0\n", {"Vertex: '" + long_word + "' Expecting float.\n"}},
      {"zero.obj",
       kTriangle + "f 0 1 2\n",
       {"Face: '0' There must be a valid vertex index (>1). Line: 5\n",
        "Whats a '1'? I'm expecting a keyword.\n"}},
      // Comment lines count as lines.
      {"comments.obj",
       "# made by hand\n#\n" + kTriangle + "# the face\nf 0 1 2\n",
       {"Face: '0' There must be a valid vertex index (>1). Line: 8\n",
        "Whats a '1'? I'm expecting a keyword.\n"}},
      {"negative.obj",
       kTriangle + "f -1 -2 -3\n",
       {"Face: '-1' Illegal vertex index at line 5.\n",
        "Whats a '-2'? I'm expecting a keyword.\n"}},
      {"beyond.obj", kTriangle + "f 1 2 4\n", {"Face: '4' Illegal vertex index at line 5.\n"}},
      {"partial-index.obj",
       kTriangle + "f 1 2 3x\n",
       {"Face: '3x' Illegal vertex index at line 5.\n"}},
      {"huge-index.obj",
       kTriangle + "f 1 2 99999999999999999999\n",
       {"Face: '99999999999999999999' Illegal vertex index at line 5.\n"}},
      {"shared.obj",
       "g a\n" + kTriangle + "g b\nv 1 1 1\nf 2 3 4\n",
       {"Vertices must not be shared between objects.\n",
        "Vertices must not be shared between objects.\n"}},
      {"two.obj",
       "g a\nv 0 0 0\nv 1 0 0\nf 1 2\n",
       {"Object: 'a' - All faces must have more than 3 vertices.\n"}},
      {"word.obj", "hello 1 2\n" + kTriangle, {"Whats a 'hello'? I'm expecting a keyword.\n"}},
      {"normal.obj", "vn 0 x 1\n", {"VertexNormal: 'x' Expecting float.\n"}},
      {"smooth.obj", "s on\n", {"Smoothing Group: 'on' Expecting group number.\n"}},
      {"material.obj", "usemtl", {"Material Name: '' is not a name.\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    VSegmentedMesh meshes;
    VMeshLog log("Reading Mesh File ");
    const std::vector<std::string> messages = Read(c.file, c.text, meshes, log);
    // The table is const, so the path is put into a copy of its messages.
    std::vector<std::string> expected = c.messages;
    for (std::string& m : expected) {
      const size_t at = m.find('$');
      if (at != std::string::npos) m.replace(at, 1, home().file(c.file));
    }
    EXPECT_EQ(messages, expected);
    EXPECT_FALSE(log.NoErrors());
    // One error discards everything, even the complete triangle that several of these files begin
    // with.
    EXPECT_EQ(meshes.GetCount(), 0);
  }
}

// The fourth number of the first vertex is dropped with a warning, and the mesh is still built.
TEST_F(MeshImportTest, WarningsAloneKeepTheMeshes) {
  VSegmentedMesh meshes;
  VMeshLog log;
  const std::vector<std::string> messages =
      Read("w.obj", "v 0 0 0 1\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", meshes, log);
  EXPECT_EQ(messages,
            std::vector<std::string>{"Vertex: Ignoring Homogenious coordinate on line 1\n"});
  EXPECT_TRUE(log.NoErrors());
  EXPECT_FALSE(log.NoWarnings());
  EXPECT_EQ(meshes.GetCount(), 1);
}

TEST_F(MeshImportTest, CommentsOnlyAndMissingFiles) {
  VSegmentedMesh meshes;
  VMeshLog comments;
  // A file of comments is read without a message and gives no mesh, whereas the file of blanks in
  // the table above is reported as empty.
  EXPECT_EQ(Read("d.obj", "# nothing here\n\n   # nor here\n", meshes, comments),
            std::vector<std::string>());
  EXPECT_EQ(meshes.GetCount(), 0);

  VMeshLog missing;
  VMeshParserFastOBJ parser;
  VMeshReader reader(parser, missing);
  reader.ReadFile(meshes, home().file("none.obj"), nullptr);
  ASSERT_EQ(missing.GetCount(), 1);
  EXPECT_EQ(missing.GetMessage(0), "Unable to open file '" + home().file("none.obj") + "'.\n");
}

TEST_F(MeshImportTest, ABadlyDamagedFileStopsAtTwentyMessages) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "v x 0 0\n";
  VSegmentedMesh meshes;
  VMeshLog log;
  EXPECT_EQ(Read("bad.obj", text, meshes, log).size(), 20u);
  // The 21st message is dropped, though its level still counts.
  VMeshLog full;
  // Twenty infos fill the log to its limit, so the warning that follows is the one entry above
  // info level.
  for (int i = 0; i < 20; ++i) full.AddInfo("i");
  full.AddWarning("dropped");
  EXPECT_EQ(full.GetCount(), 20);
  EXPECT_FALSE(full.NoWarnings());
}

TEST_F(MeshImportTest, ProgressIsShownWhileReading) {
  struct Progress : IProgressDisplay {
    void BeginProgress(const std::string& text) override { log.push_back("begin " + text); }
    // Left out of the record, so the expected list does not depend on how often the reader reports
    // its progress.
    void SetProgress(uint32_t) override {}
    void SetProgressText(const std::string& text) override { log.push_back("text " + text); }
    void EndProgress() override { log.push_back("end"); }
    std::vector<std::string> log;
  } progress;
  VMeshParserFastOBJ parser;
  VMeshLog log;
  VMeshReader reader(parser, log);
  VSegmentedMesh meshes;
  reader.ReadFile(meshes, home().write_file("leg.obj", kTriangle), &progress);
  // The progress text is the mesh's name, taken from leg.obj, and the display is closed once,
  // after it.
  EXPECT_EQ(progress.log, (std::vector<std::string>{"begin Reading Mesh File", "text leg", "end"}));
}

TEST_F(MeshImportTest, AFailedImportShowsItsLogInTheErrorReport) {
  VSegmentedMesh meshes;
  // The dialog shows the title in its read-only box and one list line per message.
  struct Shown {
    std::string title;
    std::vector<std::string> lines;
  };
  // Builds a callback that reads the dialog's controls into the given record. It captures the
  // caller's object by reference, so that object must outlive the dialog.
  const auto look = [](Shown& shown) {
    return [&shown](plat::dlg::DialogDriver& d) {
      shown.title = d.text(1037);
      for (int32_t i = 0; i < d.item_count(1038); ++i) {
        // The assertion returns from the callback alone and not from the test, so a failed
        // selection shows up later as missing lines too.
        ASSERT_TRUE(d.select(1038, i));
        shown.lines.push_back(d.get("1038").value_or(""));
      }
    };
  };
  const Shown expected{"Reading Mesh File ",
                       {"Error\tObject: 'a' - All faces must have more than 3 vertices."}};
  Shown scripted;
  // The expectation has to be queued before the import, which opens the dialog during its call.
  prompts().expect_dialog(149).drive(look(scripted)).answer(1);
  const std::string path = home().write_file("arm.obj", "g a\nv 0 0 0\nv 1 0 0\nf 1 2\n");
  EXPECT_FALSE(S3dImportMeshFile(path, nullptr, meshes));
  EXPECT_EQ(meshes.GetCount(), 0);
  const auto& transcript = prompts().transcript();
  ASSERT_EQ(transcript.size(), 1u);
  EXPECT_EQ(
      transcript[0].dialog_fields,
      (std::vector<std::pair<std::string, std::string>>{
          {"1037", "Reading Mesh File "},
          {"1038.items", "Error\tObject: 'a' - All faces must have more than 3 vertices.\n"}}));
  EXPECT_EQ(scripted.title, expected.title);
  EXPECT_EQ(scripted.lines, expected.lines);
  Shown desktop_shown;
  {
    // The same reading is made a second time through the desktop look, which is in force for this
    // block; its count is checked before it goes out of scope.
    plat::testkit::DesktopLook desktop(look(desktop_shown));
    EXPECT_FALSE(S3dImportMeshFile(path, nullptr, meshes));
    EXPECT_EQ(desktop.looked(), 1);
  }
  EXPECT_EQ(desktop_shown.title, expected.title);
  EXPECT_EQ(desktop_shown.lines, expected.lines);

  // The dialog's filling: the prefix as title, one line per message up to its first line break.
  VMeshLog log("Reading Mesh File   ");
  log.AddError("Object: 'a' - All faces must have more than 3 vertices.\nsecond line");
  log.AddWarning("w\n");
  log.AddDebug("d");
  log.AddInfo("i");
  VDlgError dialog(&log);
  log.FillErrorDialog(dialog);
  // The run of three blanks at the end of the prefix comes out as a single one.
  EXPECT_EQ(dialog.GetTitle(), "Reading Mesh File ");
  EXPECT_EQ(dialog.GetLines(), (std::vector<std::string>{
                                   "Error\tObject: 'a' - All faces must have more than 3 vertices.",
                                   "Warning\tw", "Debug\td", "Info\ti"}));

  // A good file gives its meshes without a dialog.
  EXPECT_TRUE(S3dImportMeshFile(home().write_file("ok.obj", kTriangle), nullptr, meshes));
  EXPECT_EQ(meshes.GetCount(), 1);
}

// Damaged copies of a two-group file (cut short, bytes flipped, numbers made huge, negative or no
// numbers): each either logs an error and gives no mesh, or gives meshes whose faces name only
// their own vertices.
TEST_F(MeshImportTest, DamagedCopiesLogOrGiveWholeMeshes) {
  // Two groups with a quad, a triangle, a normal, an exponent, slashed indices, a smoothing group
  // and a material, so that the damage can fall on many kinds of statement.
  const std::string good =
      "# two groups\ng upper\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvn 0 0 1\nf 1 2 4 3\n"
      "g lower\nv 0 0 -1\nv 1 0 -1.5e0\nv 0 1 -1\ns 1\nusemtl Skin\nf 5/1/1 6/2/1 7/3/1\n";
  std::vector<plat::testkit::DamagedCopy> copies = plat::testkit::damaged_copies(good);
  for (plat::testkit::DamagedCopy& copy : plat::testkit::damaged_numbers(good))
    copies.push_back(std::move(copy));
  // The length is given because the bytes contain zeros; without it the string would end at the
  // first one, after eight bytes.
  copies.push_back({"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20)});
  for (const plat::testkit::DamagedCopy& copy : copies) {
    SCOPED_TRACE(copy.name);
    VSegmentedMesh meshes;
    VMeshLog log("Reading Mesh File ");
    Read("damaged.obj", copy.bytes, meshes, log);
    // Files with an error are finished here; the index check is for those read without one.
    if (!log.NoErrors()) continue;
    for (int32_t m = 0; m < meshes.GetCount(); ++m) {
      auto& shape = dynamic_cast<CS3dMeshShape&>(*meshes.GetAt(m)->GetShape());
      for (int32_t index : FaceList(*meshes.GetAt(m))) {
        // -1 is the end mark of a face, and every other index must lie below the vertex count of
        // its own mesh.
        EXPECT_GE(index, -1);
        EXPECT_LT(index, shape.GetVertexCount());
      }
    }
  }
}

}  // namespace
