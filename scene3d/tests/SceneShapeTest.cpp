// Shapes of the scene: meshes with vertices, normals and indexed faces, their scale, colour,
// visibility and draw mode, the target diamond, and materials.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/rm3d/Frame.h"
#include "platform/rm3d/Material.h"
#include "scene3d/CS3dDiamond.h"
#include "scene3d/CS3dMaterial.h"
#include "scene3d/CS3dPolygonalShape.h"
#include "scene3d/tests/SceneFixture.h"

namespace {

using plat::rm3d::Call;
namespace seam = plat::rm3d::seam;
using SceneShapeTest = SceneFixture;

// A unit cube of 8 vertices and 6 quadrilateral faces.
constexpr std::array<int32_t, 30> kCubeFaces = {0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 0, 1, 5, 4, -1,
                                                1, 2, 6, 5, -1, 2, 3, 7, 6, -1, 3, 0, 4, 7, -1};

// Expects a shape made for 8 vertices and 6 faces. The vertices go in first because a face may
// only name vertices the mesh has. Corner 6 is (1, 1, 1), so the tests can read a scale straight
// from it.
void MakeCube(CS3dPolygonalShape& cube) {
  const C3Vector corners[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  cube.SetVertices(0, 8, corners);
  cube.SetFaces(6, kCubeFaces);
}

// Reads one vertex by fetching them all, as the shape gives its points out only in bulk, together
// with the normals. The index is not checked and must be below the vertex count.
C3Vector VertexOf(const CS3dVertexShape& shape, int index) {
  std::vector<C3Vector> points(static_cast<size_t>(shape.GetVertexCount()));
  std::vector<C3Vector> normals(points.size());
  EXPECT_TRUE(shape.GetVerticesAndNormals(static_cast<int32_t>(points.size()), points.data(),
                                          static_cast<int32_t>(normals.size()), normals.data()));
  return points[static_cast<size_t>(index)];
}

TEST_F(SceneShapeTest, FacesAreCountedAndGivenBackAsIndexLists) {
  CS3dPolygonalShape cube(8, 6);
  MakeCube(cube);
  EXPECT_TRUE(cube.IsType("CS3dPolygonalShape"));
  EXPECT_EQ(cube.GetDrawMode(), 4);
  EXPECT_EQ(cube.GetFaceCount(), 6);
  // The end marks count as indexes: 6 faces of 4 corners and one -1 each make 30. The largest
  // face, 4, leaves the mark out.
  EXPECT_EQ(cube.GetIndexCount(), 30);
  EXPECT_EQ(cube.GetLargestFace(), 4);
  int32_t count = 0;
  const int32_t* third = cube.GetFaceIndices(2, count);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(count, 4);
  // The count of 4 covers the corners only, but the -1 behind them can be read too, hence the
  // range of 5.
  EXPECT_EQ(std::vector<int32_t>(third, third + 5), (std::vector<int32_t>{0, 1, 5, 4, -1}));
  // The vertex shape's own answers read the platform's faces.
  EXPECT_EQ(cube.CS3dVertexShape::GetIndexCount(), 30);
  // The qualified name goes past the polygonal shape's override, so both ways of answering are
  // compared on the same mesh.
  const int32_t* last = cube.CS3dVertexShape::GetFaceIndices(5, count);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(std::vector<int32_t>(last, last + 5), (std::vector<int32_t>{3, 0, 4, 7, -1}));
  EXPECT_EQ(cube.GetFaceIndices(6, count), nullptr);
  // A refused index also clears the count, which still held 4 from the call before.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cube.GetFaceIndices(-1, count), nullptr);

  // A copy carries the vertices and faces in meshes of its own.
  CS3dPolygonalShape copy(cube);
  EXPECT_EQ(copy.GetIndexCount(), 30);
  EXPECT_EQ(copy.GetFaceCount(), 6);
  EXPECT_NE(copy.GetMeshBuilder(), cube.GetMeshBuilder());
  const int32_t* copied = copy.GetFaceIndices(2, count);
  EXPECT_EQ(std::vector<int32_t>(copied, copied + 5), (std::vector<int32_t>{0, 1, 5, 4, -1}));
  EXPECT_EQ(VertexOf(copy, 6), C3Vector(1, 1, 1));
}

TEST_F(SceneShapeTest, BadFaceListsAreCutShortNotFollowed) {
  CS3dPolygonalShape shape(3, 1);
  // An index the mesh does not have is reported and ends that face; a second face beyond the
  // one made is read past without touching anything; the list's end stops the reading.
  ExpectError("CS3dPolygonalShape::SetFaces() - AddVertexAndNormalIndexed()");
  // With three vertices, index 7 is refused and the rest of that face dropped. The shape was made
  // with one face, so 0, 1, 2 finds none to fill, and the third face breaks off without its -1.
  const std::vector<int32_t> list = {0, 7, 1, -1, 0, 1, 2, -1, 2};
  shape.SetFaces(3, list);
  int32_t count = 0;
  const int32_t* face = shape.GetFaceIndices(0, count);
  // Only the 0 ahead of the bad index went in; had reading gone on after the 7, the count would be
  // 2.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(face[0], 0);
  // The whole list is counted, refused entries and end marks included.
  EXPECT_EQ(shape.GetIndexCount(), 9);
  EXPECT_EQ(shape.GetLargestFace(), 3);
}

TEST_F(SceneShapeTest, ScaleMultipliesByTheUnitSizeAndSetSizeRestores) {
  CS3dPolygonalShape cube(8, 6);
  MakeCube(cube);
  // Zeros for y and z mean that the first factor serves all three axes; taken literally they would
  // flatten the cube.
  cube.Scale(2, 0, 0, -1);
  EXPECT_EQ(VertexOf(cube, 6), C3Vector(2, 2, 2));
  // SetSize() names the size to reach, not a factor, so it brings the doubled cube back to 1.
  cube.SetSize(1, 1, 1);
  EXPECT_EQ(VertexOf(cube, 6), C3Vector(1, 1, 1));
  EXPECT_EQ(cube.GetCurrentScale(), C3Vector(1, 1, 1));

  cube.SetSize(2, 2, 2);
  EXPECT_EQ(VertexOf(cube, 6), C3Vector(2, 2, 2));
  // Later scales are multiplied by the unit size: this one scales by 3.
  cube.Scale(1.5, 0, 0, -1);
  // The factor is 1.5 times the unit size 2 set above, and 3 times the corner's 2 gives 6.
  EXPECT_EQ(VertexOf(cube, 6), C3Vector(6, 6, 6));
  EXPECT_EQ(cube.GetCurrentScale(), C3Vector(6, 6, 6));

  // Axes are scaled separately, each through the exchange of y and z.
  CS3dPolygonalShape box(8, 6);
  MakeCube(box);
  // Three different factors, so that a mistaken exchange would show as (1, 3, 2).
  box.Scale(1, 2, 3, -1);
  EXPECT_EQ(VertexOf(box, 6), C3Vector(1, 2, 3));
  box.TranslateVertices(1, 0, 0.5);
  EXPECT_EQ(VertexOf(box, 0), C3Vector(1.0, 0.0, 0.5));
  // Only the vertices moved; the frame's own position is untouched.
  EXPECT_EQ(box.GetTransform()[3], C3Vector(0, 0, 0));
}

TEST_F(SceneShapeTest, VisibilityDetachesTheMeshAndRestoresItsColour) {
  CS3dPolygonalShape shape(3, 1);
  plat::rm3d::Frame* frame = shape.GetFrame();
  EXPECT_EQ(frame->visuals().size(), 1u);
  // Showing a shape that is already shown must not attach its mesh a second time.
  shape.SetVisible(true, -1);
  EXPECT_EQ(frame->visuals().size(), 1u);
  shape.SetColour(0x000000FF, -1);
  shape.SetVisible(false, -1);
  EXPECT_TRUE(frame->visuals().empty());
  EXPECT_FALSE(shape.IsShown());
  shape.SetVisible(true, -1);
  EXPECT_EQ(frame->visuals().size(), 1u);
  EXPECT_EQ(shape.GetColour(), 0x000000FFu);
  // Red is the low byte of the colour given and bits 16 to 23 of the platform's, with full alpha
  // on top.
  EXPECT_EQ(shape.GetMeshBuilder()->face(0)->color(), 0xFFFF0000u);
}

TEST_F(SceneShapeTest, DrawModeSixStepsThroughTheModes) {
  CS3dPolygonalShape shape(3, 1);
  shape.SetDrawMode(2, -1);
  std::vector<int32_t> modes;
  for (int i = 0; i < 5; ++i) {
    shape.SetDrawMode(6, -1);
    modes.push_back(shape.GetDrawMode());
  }
  // Five steps from 2 pass through 5 and wrap to 0, so with the start all six modes are seen.
  EXPECT_EQ(modes, (std::vector<int32_t>{3, 4, 5, 0, 1}));
}

TEST_F(SceneShapeTest, OnlyPickablePrimitivesAnswerForTheirFrame) {
  CS3dPrimitive root;
  auto* group = new CS3dNode;
  auto* shape = new CS3dPolygonalShape(3, 1);
  auto* other = new CS3dPolygonalShape(3, 1);
  root.AppendChild(group);
  group->AppendChild(shape);
  root.AppendChild(other);
  EXPECT_EQ(root.FindPrimitive(shape->GetFrame()), shape);
  EXPECT_EQ(root.FindPrimitive(other->GetFrame()), other);
  // The group is a plain node, not a primitive: the search passes through it to the shape below
  // but does not answer with it.
  EXPECT_EQ(root.FindPrimitive(group->GetFrame()), nullptr);
  shape->SetPickable(false, -1);
  EXPECT_EQ(root.FindPrimitive(shape->GetFrame()), nullptr);
  // Pickability set over a subtree.
  group->SetPickable(true, 0);
  EXPECT_EQ(root.FindPrimitive(shape->GetFrame()), shape);
}

TEST_F(SceneShapeTest, TheDiamondStandsOnItsTipWithItsEquatorAtTheShapesHeight) {
  CS3dDiamond diamond(1, 1);
  EXPECT_TRUE(diamond.IsType("CS3dDiamond"));
  EXPECT_EQ(diamond.GetDrawMode(), 2);
  // Three equator points, each side of the ring joined to the tip and to the top, make 2 x 3
  // faces.
  EXPECT_EQ(diamond.GetFaceCount(), 6);
  EXPECT_EQ(VertexOf(diamond, 0), C3Vector(0, 0, 0));
  EXPECT_DOUBLE_EQ(VertexOf(diamond, 4).z, 1.0);
  // Vertices 1 to 3 form the equator, halfway between the tip at 0 and the top at 1.
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(static_cast<float>(VertexOf(diamond, i).z), 0.5f);
  diamond.SetSize(2);
  EXPECT_FLOAT_EQ(static_cast<float>(VertexOf(diamond, 4).z), 2.0f);
  // A copy is built anew from the source's shape and size.
  CS3dDiamond copy(diamond);
  // The source was resized before the copy, so a copy made with the size first given to the
  // constructor would show 1 here.
  EXPECT_FLOAT_EQ(static_cast<float>(VertexOf(copy, 4).z), 2.0f);
  EXPECT_EQ(copy.GetIndexCount(), diamond.GetIndexCount());
}

TEST_F(SceneShapeTest, MaterialsColourShapesAndCopiesOwnTheirPlatformMaterial) {
  CS3dMaterial material(0x0000FF00, 0x00000000, 0x00FFFFFF, 20.0);
  ASSERT_NE(material.GetMaterial(), nullptr);
  EXPECT_FLOAT_EQ(material.GetMaterial()->specular().r, 1.0f);
  EXPECT_FLOAT_EQ(material.GetMaterial()->power(), 20.0f);
  CS3dMaterial copy(material);
  EXPECT_NE(copy.GetMaterial(), material.GetMaterial());
  EXPECT_EQ(copy.GetSpecular(), material.GetSpecular());
  EXPECT_FLOAT_EQ(copy.GetMaterial()->power(), 20.0f);
  CS3dMaterial other(0, 0, 0, 1.0);
  plat::rm3d::Material* own = other.GetMaterial();
  other = material;
  // Assignment takes over the values but keeps the target's own platform material, so a mesh
  // already using it stays valid.
  EXPECT_EQ(other.GetMaterial(), own);
  EXPECT_EQ(other.GetColour(), 0x0000FF00u);

  CS3dPolygonalShape shape(3, 1);
  shape.SetMaterial(&material, -1);
  EXPECT_EQ(shape.GetColour(), 0x0000FF00u);
  // The mesh uses the very platform material of the object, not a copy of it.
  EXPECT_EQ(shape.GetMeshBuilder()->material(), material.GetMaterial());

  seam::fail_next(Call::kCreateMaterial);
  ExpectError("CS3dMaterial::SetAttributes() - CreateMaterial()");
  CS3dMaterial failed(1, 2, 3, 4.0);
  EXPECT_EQ(failed.GetMaterial(), nullptr);
  // The colour passed was 1; after the failure none of it is kept and the answer is 0.
  EXPECT_EQ(failed.GetColour(), 0u);
}

TEST_F(SceneShapeTest, AShapeWithoutAMeshIsReportedAndAnswersQuietly) {
  seam::fail_next(Call::kCreateMeshBuilder);
  ExpectError("CS3dVertexShape::SetAttributes() - CreateMeshBuilder()");
  CS3dPolygonalShape shape(4, 2);
  EXPECT_EQ(shape.GetMeshBuilder(), nullptr);
  EXPECT_EQ(shape.GetFaceCount(), 0);
  // One report is expected, from the constructor. These calls must each cope with the missing mesh
  // without adding another.
  shape.SetVertex(0, C3Vector(1, 1, 1));
  shape.SetFaces(2, kCubeFaces);
  shape.SetColour(1, -1);
  shape.SetVisible(false, -1);
  shape.Scale(2, 0, 0, -1);
  EXPECT_EQ(shape.GetVertexCount(), 0);

  seam::fail_next(Call::kReserveSpace);
  ExpectError("CS3dVertexShape::SetAttributes() - ReserveSpace()");
  CS3dPolygonalShape unreserved(4, 0);
  // Four vertices were asked for, but a failed reservation leaves the shape with none.
  EXPECT_EQ(unreserved.GetVertexCount(), 0);

  CS3dPolygonalShape good(3, 1);
  ExpectError("CS3dVertexShape::SetVertex() - SetVertex()");
  // Three vertices have the indexes 0 to 2, so 3 is the first one past the end.
  good.SetVertex(3, C3Vector(1, 1, 1));
}

}  // namespace
