#pragma once
// The solids a mesh's faces enclose. Faces that meet edge to edge, every edge shared by exactly
// two faces that run along it in opposite directions, close up into a surface with an inside and
// an outside; from any point outside it, the faces whose outside is turned away lie behind the
// ones turned towards the point, so a drawing of the mesh seen from outside may leave them out.
//
// Corners that lie at the same place (within a millionth of the mesh's size) count as one, so a
// sphere whose poles are rings of coinciding vertices, or a box whose sides have vertices of their
// own, still closes. Faces that shrink to a point or a line that way belong to no surface. A
// surface that encloses no volume (a sheet of two faces back to back) has no outside.

#include <cstdint>
#include <vector>

namespace plat::rm3d {

class MeshBuilder;

// Per face of the mesh: +1 when the face lies on a closed surface whose outside is on the side its
// geometric normal points to, -1 when the outside is on the other side, 0 when the face lies on no
// closed surface with an outside.
std::vector<int8_t> outside_sides(const MeshBuilder& mesh);

}  // namespace plat::rm3d
