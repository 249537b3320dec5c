#pragma once
// One frame of the retained scene with its local transform, kept here in doubles in the system's
// coordinates (right-handed, z up) and handed to the platform, whose space is left-handed with y
// up, after every change: y and z are exchanged both as rows and as columns.
//
// A frame that could not be made on the platform lives on with a null frame after an error
// report; the system then goes on without showing it.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "foundation/C3Matrix.h"
#include "platform/rm3d/Object.h"

namespace plat::rm3d {
class Frame;
}

class CS3dFrame {
 public:
  CS3dFrame();
  // A new platform frame with the source's local transform; nothing else is copied.
  CS3dFrame(const CS3dFrame& source);
  CS3dFrame& operator=(const CS3dFrame&) = delete;
  virtual ~CS3dFrame();

  // Rotation rows from a direction d and an up vector u: row 0 = d x u, row 1 = d, row 2 = the
  // up vector made perpendicular to d, all normalised. A zero direction or an up vector along
  // the direction leaves the transform as it was.
  virtual void SetOrientation(double dx, double dy, double dz, double ux, double uy, double uz);
  virtual void SetPosition(double x, double y, double z);
  virtual void Translate(double dx, double dy, double dz);
  // The local transform followed by the matrix.
  virtual void Transform(const C3Matrix& matrix);
  // Turns about the axis through the parent's origin (the translation turns too).
  virtual void Rotate(const C3Vector& axis, double angle);
  // Turns about the axis through the centre (in the parent's space).
  virtual void RotateAbout(const C3Vector& axis, const C3Vector& centre, double angle);
  // The platform frame's count after the call. Release never drops the reference the frame
  // itself holds: without a matching AddRef it only answers the count.
  virtual uint32_t AddRef();
  virtual uint32_t Release();
  virtual bool AddChild(CS3dFrame* child);
  virtual bool DeleteChild(CS3dFrame* child);
  virtual void InitTypeName();

  // Twelve doubles: rotation rows 0 to 2, then the translation row.
  void SetTransform(const double values[12]);
  void SetTransform(const C3Matrix& matrix);
  const C3Matrix& GetTransform() const { return transform_; }
  bool IsType(const std::string& type_name) const { return type_name_ == type_name; }
  const std::string& GetTypeName() const { return type_name_; }
  plat::rm3d::Frame* GetFrame() const { return frame_.get(); }
  int32_t GetOwnReferenceCount() const { return references_; }

 protected:
  void SetTypeName(const char* name) { type_name_ = name; }
  // Hands the local transform to the platform frame.
  void ApplyTransform();

  C3Matrix transform_;

 private:
  void CreateFrame();

  std::string type_name_;
  plat::rm3d::Ref<plat::rm3d::Frame> frame_;
  int32_t references_ = 0;
};
