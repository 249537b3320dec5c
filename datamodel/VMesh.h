#pragma once
// A named mesh of faces, one object of an OBJ file: its vertex shape and the bounding box of its
// vertices (in the default unit). A mesh data object owns one; the mesh import builds it and
// re-applies the placement a report keeps for it.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "datamodel/VBoundingBox.h"

class C3Matrix;
class C3Vector;
class VMeshShape;

class VMesh {
 public:
  VMesh(std::string name, std::unique_ptr<VMeshShape> shape);
  // Copies the geometry and the name.
  VMesh(const VMesh& other);
  VMesh& operator=(const VMesh&) = delete;
  virtual ~VMesh();

  const std::string& GetName() const { return name_; }
  VMeshShape* GetShape() const { return shape_.get(); }
  const VBoundingBox& GetBoundingBox() const { return box_; }

  // Moves every vertex by the transform and turns every normal by its rotation (rows made unit
  // length, no translation); the box is rebuilt from the moved vertices. When the shape cannot
  // give its arrays the mesh stays where it is, with an unset box.
  void TransformVertices(const C3Matrix& transform);
  // Sets one vertex and grows the box by it (points that are not finite leave the box alone).
  void SetVertex(int32_t index, const C3Vector& point);

 private:
  std::string name_;
  std::unique_ptr<VMeshShape> shape_;
  VBoundingBox box_;
};
