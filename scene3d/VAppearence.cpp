/*
 * Gives data a shape in the 3-D scene. Each class builds its node, hands it to the base through
 * SetNode, which owns it, and may keep a plain pointer of the exact type for later changes. The
 * base passes colour, visibility and transform on to the node and does nothing when there is none.
 * The stored colour is kept apart from the one the node shows, so a highlight can be laid over it
 * and taken off again.
 */
#include "scene3d/VAppearence.h"

#include "datamodel/VMusclePointArray.h"
#include "prefstore/VPreferences.h"
#include "scene3d/CS3dCuboid.h"
#include "scene3d/CS3dCylinder.h"
#include "scene3d/CS3dEllipsoid.h"
#include "scene3d/CS3dSphere.h"
#include "scene3d/S3dVectorMath.h"
#include "scene3d/VMassCentreShape.h"
#include "scene3d/VSnakeShape.h"

VAppearence::VAppearence() : highlight_(VPreferences::Instance().picked_object_colour) {}

VAppearence::~VAppearence() = default;

void VAppearence::SetNode(std::unique_ptr<CS3dNode> node) { node_ = std::move(node); }

uint32_t VAppearence::NodeColour() const {
  const auto* primitive = dynamic_cast<const CS3dPrimitive*>(node_.get());
  return primitive ? primitive->GetColour() : colour_;
}

// A highlighted node keeps its highlight: a SetColour to blue during it is stored but not shown,
// and SetHighlight(false) then brings out the blue.
void VAppearence::ApplyColourRule() {
  if (node_ && NodeColour() != highlight_) node_->SetColour(colour_, 0);
}

void VAppearence::SetDrawMode(int32_t mode) {
  if (node_) node_->SetDrawMode(mode, -1);
}

void VAppearence::SetHighlight(bool on) {
  if (node_) node_->SetColour(on ? highlight_ : colour_, 0);
}

void VAppearence::Update(const VType&) {}

void VAppearence::SetSize(double) {}

void VAppearence::SetVisible(bool on) {
  if (node_) node_->SetVisible(on, 0);
}

void VAppearence::SetTransform(const C3Matrix& matrix) {
  if (node_) node_->SetTransform(matrix);
}

void VAppearence::SetColour(uint32_t colour) {
  colour_ = colour;
  if (node_ && NodeColour() != highlight_) node_->SetColour(colour, 0);
}

VAppearenceNode::VAppearenceNode() { SetNode(std::make_unique<CS3dPrimitive>()); }

VAppearenceMarker::VAppearenceMarker(uint32_t colour, double diameter) {
  StoreColour(colour);
  auto sphere = std::make_unique<CS3dSphere>(diameter * 0.5, 1);
  // Taken before the move, which empties the unique pointer; it stays good while the base keeps
  // this node.
  sphere_ = sphere.get();
  SetNode(std::move(sphere));
}

void VAppearenceMarker::SetPosition(double x, double y, double z) { sphere_->SetPosition(x, y, z); }

void VAppearenceMarker::SetDiameter(double diameter) { sphere_->SetRadius(diameter * 0.5); }

VAppearenceEllipsoid::VAppearenceEllipsoid(uint32_t colour, int32_t draw_mode, int32_t level) {
  StoreColour(colour);
  auto shape = std::make_unique<CS3dEllipsoid>(1.0, 1.0, 1.0, level);
  shape->SetDrawMode(draw_mode, -1);
  shape->SetColour(colour, -1);
  SetNode(std::move(shape));
}

VAppearenceCylinder::VAppearenceCylinder(uint32_t colour, int32_t draw_mode) {
  StoreColour(colour);
  auto shape = std::make_unique<CS3dCylinder>(1.0, 1.0, 32);
  shape->SetDrawMode(draw_mode, -1);
  shape->SetColour(colour, -1);
  SetNode(std::move(shape));
}

VAppearenceMuscle::VAppearenceMuscle(uint32_t colour, int32_t draw_mode, double radius,
                                     int32_t vertex_capacity, int32_t face_count) {
  StoreColour(colour);
  auto shape = std::make_unique<VMuscleShape>(radius, vertex_capacity, face_count);
  shape->SetDrawMode(draw_mode, -1);
  shape->SetColour(colour, -1);
  shape_ = shape.get();
  SetNode(std::move(shape));
  // A negative ring count is taken as 0, since cast to size_t it would ask for an enormous
  // reserve.
  path_.reserve(static_cast<size_t>(shape_->GetRingCount() > 0 ? shape_->GetRingCount() : 0));
}

void VAppearenceMuscle::Update(const VType& value) {
  const auto* points = dynamic_cast<const VMusclePointArray*>(&value);
  if (!points) return;
  // clear() keeps the memory, so repeated updates do not allocate while the points fit. A value of
  // another type has left the old path standing.
  path_.clear();
  for (const VMusclePointType& point : points->GetPoints()) path_.push_back(point.GetVector());
  shape_->SetPath(path_);
}

void VAppearenceMuscle::SetSize(double radius) { shape_->SetRadius(radius); }

VAppearenceForcePlate::VAppearenceForcePlate(uint32_t colour, const double corners[12]) {
  StoreColour(colour);
  BuildPlate({corners[0], corners[1], corners[2]}, {corners[3], corners[4], corners[5]},
             {corners[6], corners[7], corners[8]}, {corners[9], corners[10], corners[11]});
}

void VAppearenceForcePlate::BuildPlate(const C3Vector& c1, const C3Vector& c2, const C3Vector& c3,
                                       const C3Vector& c4) {
  using namespace s3d;
  const double h = VPreferences::Instance().forceplate_thickness * 0.001;
  const C3Vector m = Mul(Add(Add(c1, c2), Add(c3, c4)), 0.25);
  // The sides are means of opposite edges, so corners slightly out of square still give a box.
  // With corners (0.2, 0.3), (-0.2, 0.3), (-0.2, -0.3), (0.2, -0.3) at z 0, u is 0.4 along x, v is
  // 0.6 along y and n points along +z. Corners listed the other way round would turn n over.
  const C3Vector u = Mul(Sub(Add(c1, c4), Add(c2, c3)), 0.5);
  const C3Vector v = Mul(Sub(Add(c1, c2), Add(c3, c4)), 0.5);
  const C3Vector n = Normalised(Cross(u, v));
  auto plate = std::make_unique<CS3dCuboid>(Length(u), Length(v), h);
  plate->Transform(C3Matrix(Normalised(u), Normalised(v), n, C3Vector()));
  // The plate is shifted half its thickness along n, so it rises from the plane of the corners: a
  // preference of 20 gives h 0.02 and a shift of 0.01.
  const C3Vector at = Add(m, Mul(n, h / 2));
  plate->Translate(at.x, at.y, at.z);
  SetNode(std::move(plate));
  SetVisible(true);
  ApplyColourRule();
}

VAppearenceTriad::VAppearenceTriad(uint32_t colour, double thickness) : thickness_(thickness) {
  StoreColour(colour);
  SetPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
}

void VAppearenceTriad::SetPoints(const C3Vector& p0, const C3Vector& p1, const C3Vector& p2) {
  using namespace s3d;
  auto* plate = dynamic_cast<CS3dPolygonalShape*>(GetNode());
  // The first call makes the shape; later calls find it and just move its vertices.
  if (!plate) {
    auto made = std::make_unique<CS3dPolygonalShape>(6, 5);
    // A face ends at -1: two triangles, then three four-sided edges joining them. Vertices 0 to 2
    // lie on the +o side and 3 to 5 on the -o side, in the order of corners below.
    static constexpr int32_t kFaces[] = {0,  2, 1, -1, 3, 4,  5, -1, 3, 5, 2, 0,
                                         -1, 2, 5, 4,  1, -1, 0, 1,  4, 3, -1};
    made->SetFaces(5, kFaces);
    plate = made.get();
    SetNode(std::move(made));
    ApplyColourRule();
  }
  // Half the thickness along the triangle's normal. Points in a line have a zero cross product,
  // which Normalised leaves at zero, so the plate goes flat instead of turning to NaN.
  const C3Vector o = Mul(Normalised(Cross(Sub(p1, p0), Sub(p2, p0))), thickness_ / 2);
  const C3Vector corners[6] = {Add(p0, o), Add(p1, o), Add(p2, o),
                               Sub(p0, o), Sub(p1, o), Sub(p2, o)};
  plate->SetVertices(0, 6, corners);
  plate->GenerateNormals();
  plate->SetFacesColour(0, 5, GetColour());
}

VAppearenceTrajectory::VAppearenceTrajectory(uint32_t colour, std::span<const C3Vector> points) {
  StoreColour(colour);
  // A path needs two points; with fewer there is no node and the base's calls do nothing.
  if (points.size() < 2) return;
  auto shape = std::make_unique<VSnakeShape>(0.002, static_cast<int32_t>(points.size()));
  shape->SetPath(points);
  shape->SetDrawMode(2, -1);
  shape->SetColour(colour, -1);
  shape_ = shape.get();
  SetNode(std::move(shape));
}

VAppearenceButterfly::VAppearenceButterfly(uint32_t colour, std::span<const C3Vector> tips,
                                           std::span<const C3Vector> bases) {
  StoreColour(colour);
  BuildRibbon(tips, bases);
}

void VAppearenceButterfly::BuildRibbon(std::span<const C3Vector> tips,
                                       std::span<const C3Vector> bases) {
  using namespace s3d;
  const size_t n = std::min(tips.size(), bases.size());
  // Pairs beyond the shorter list are dropped, and a single pair has no direction along the path,
  // as the loop reads tips[1].
  if (n < 2) return;
  const int32_t count = static_cast<int32_t>(n);
  // Four vertices for each pair; four faces for each gap between pairs and one cap at each end, 4
  // * (n - 1) + 2. Three pairs make 12 vertices and 10 faces.
  auto ribbon = std::make_unique<CS3dPolygonalShape>(4 * count, 4 * count - 2);
  std::vector<C3Vector> vertices(4 * n);
  for (size_t k = 0; k < n; ++k) {
    // The direction along the tips: from the neighbours on both sides, or from the one neighbour
    // at either end. Its length does not matter, as the product below is normalised.
    const C3Vector d = k == 0       ? Sub(tips[1], tips[0])
                       : k == n - 1 ? Sub(tips[n - 1], tips[n - 2])
                                    : Sub(tips[k + 1], tips[k - 1]);
    // Offsets each pair by 0.001 to both sides, square to the line from tip to base and to the
    // path. Where tip and base coincide it is zero and the four vertices fall together.
    const C3Vector m = Mul(Normalised(Cross(Sub(bases[k], tips[k]), d)), 0.001);
    vertices[4 * k] = Add(tips[k], m);
    vertices[4 * k + 1] = Sub(tips[k], m);
    vertices[4 * k + 2] = Sub(bases[k], m);
    vertices[4 * k + 3] = Add(bases[k], m);
  }
  std::vector<int32_t> faces = {1, 0, 3, 2, -1};
  for (int32_t k = 1; k < count; ++k) {
    const int32_t a = 4 * (k - 1), b = 4 * k;
    // Faces of one gap, in order: along the tips, along the bases, the +m side, the -m side. For k
    // = 1 they are 4 0 1 5, 7 6 2 3, 4 7 3 0 and 5 1 2 6.
    faces.insert(faces.end(), {b, a,     a + 1, b + 1, -1, b + 3, b + 2, a + 2, a + 3, -1,
                               b, b + 3, a + 3, a,     -1, b + 1, a + 1, a + 2, b + 2, -1});
  }
  const int32_t e = 4 * (count - 1);
  faces.insert(faces.end(), {e, e + 1, e + 2, e + 3, -1});
  ribbon->SetVertices(0, 4 * count, vertices.data());
  ribbon->SetFaces(4 * count - 2, faces);
  ribbon->SetDrawMode(0, -1);
  SetNode(std::move(ribbon));
  ApplyColourRule();
}

VAppearenceMassCentre::VAppearenceMassCentre(uint32_t first_colour, uint32_t second_colour,
                                             double radius)
    : second_colour_(second_colour) {
  StoreColour(first_colour);
  auto shape = std::make_unique<VMassCentreShape>(first_colour, second_colour, radius);
  shape_ = shape.get();
  SetNode(std::move(shape));
}

void VAppearenceMassCentre::SetPosition(double x, double y, double z) {
  shape_->SetPosition(x, y, z);
}

void VAppearenceMassCentre::SetDrawMode(int32_t mode) { shape_->SetDrawMode(mode, 0); }

void VAppearenceMassCentre::SetHighlight(bool on) {
  if (on) {
    shape_->SetColour(GetHighlightColour(), 0);
    return;
  }
  // The highlight covered both halves with one colour, so each gets its own back; the base's
  // version would paint the whole shape in the first.
  shape_->SetHalfColour(false, GetColour());
  shape_->SetHalfColour(true, second_colour_);
}
