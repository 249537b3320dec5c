/*
 * Keeps a local transform in doubles and mirrors it to a platform frame. The methods that change
 * the transform edit transform_ first and then call ApplyTransform, which converts the axes and
 * hands the whole matrix over, so the platform's copy is never read back. Without a platform frame
 * the transform is still kept and updated, while reference and child calls answer 0 or false.
 */
#include "scene3d/CS3dFrame.h"

#include <cmath>

#include "platform/rm3d/Engine.h"
#include "scene3d/S3dReport.h"
#include "scene3d/S3dSingleton.h"

namespace {

C3Vector Cross(const C3Vector& a, const C3Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

CS3dFrame::CS3dFrame() { CreateFrame(); }

CS3dFrame::CS3dFrame(const CS3dFrame& source) {
  // CreateFrame resets the transform to identity, so the source's has to be copied after it.
  CreateFrame();
  transform_ = source.transform_;
  ApplyTransform();
}

CS3dFrame::~CS3dFrame() = default;

void CS3dFrame::CreateFrame() {
  plat::rm3d::Engine* engine = S3dSingleton::GetRetainedMode();
  if (engine) frame_ = engine->create_frame(nullptr);
  if (!frame_) {
    S3dReportError("CS3dFrame::CS3dFrame() - CreateFrame()");
    return;
  }
  references_ = 0;
  transform_.SetIdentity();
  ApplyTransform();
}

void CS3dFrame::ApplyTransform() {
  if (!frame_) return;
  const C3Matrix& t = transform_;
  plat::rm3d::Matrix4 m;
  // Exchanging rows as well as columns keeps a rotation a rotation in the other handedness.
  // Element [1][2] comes from t[2][1], and a translation (1, 2, 3) is handed over as (1, 3, 2).
  const int order[3] = {0, 2, 1};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m.m[row][col] = static_cast<float>(t[order[row]][order[col]]);
    m.m[row][3] = 0.0f;
  }
  m.m[3][0] = static_cast<float>(t[3].x);
  m.m[3][1] = static_cast<float>(t[3].z);
  m.m[3][2] = static_cast<float>(t[3].y);
  m.m[3][3] = 1.0f;
  frame_->set_transform(m);
}

void CS3dFrame::SetOrientation(double dx, double dy, double dz, double ux, double uy, double uz) {
  const C3Vector d(dx, dy, dz), u(ux, uy, uz);
  C3Vector x = Cross(d, u);
  const double dl = d.Length(), xl = x.Length();
  // No orientation follows from a zero direction or an up vector along it.
  if (!(dl > 0.0) || !(xl > 1e-12 * dl * u.Length())) return;
  x.Normalise();
  C3Vector y = Cross(x, d);
  y.Normalise();
  C3Vector dn = d;
  dn.Normalise();
  // Direction (0, 1, 0) with up (0, 0, 1) gives the identity rotation. The translation row is left
  // alone.
  transform_[0] = x;
  transform_[1] = dn;
  transform_[2] = y;
  ApplyTransform();
}

void CS3dFrame::SetPosition(double x, double y, double z) {
  transform_[3] = C3Vector(x, y, z);
  ApplyTransform();
}

void CS3dFrame::Translate(double dx, double dy, double dz) {
  C3Vector& t = transform_[3];
  t = C3Vector(t.x + dx, t.y + dy, t.z + dz);
  ApplyTransform();
}

void CS3dFrame::Transform(const C3Matrix& matrix) {
  transform_.Multiply(matrix);
  ApplyTransform();
}

void CS3dFrame::Rotate(const C3Vector& axis, double angle) {
  C3Matrix rotation;
  rotation.Rotate(angle, axis);
  transform_.Multiply(rotation);
  ApplyTransform();
}

void CS3dFrame::RotateAbout(const C3Vector& axis, const C3Vector& centre, double angle) {
  C3Vector& t = transform_[3];
  // Moves the centre to the origin, turns, and moves it back. A frame at (2, 0, 0) given a half
  // turn about z through (1, 0, 0) goes to (1, 0, 0), then (-1, 0, 0), and ends at (0, 0, 0).
  t = C3Vector(t.x - centre.x, t.y - centre.y, t.z - centre.z);
  C3Matrix rotation;
  rotation.Rotate(angle, axis);
  transform_.Multiply(rotation);
  C3Vector& r = transform_[3];
  r = C3Vector(r.x + centre.x, r.y + centre.y, r.z + centre.z);
  ApplyTransform();
}

uint32_t CS3dFrame::AddRef() {
  if (!frame_) return 0;
  ++references_;
  return frame_->add_ref();
}

uint32_t CS3dFrame::Release() {
  if (!frame_) return 0;
  // references_ counts just the AddRef calls made through this object; after two of them a third
  // Release changes nothing.
  if (references_ <= 0) return frame_->reference_count();
  --references_;
  return frame_->release();
}

bool CS3dFrame::AddChild(CS3dFrame* child) {
  if (!frame_ || !child || !child->frame_) return false;
  if (!frame_->add_child(child->frame_.get())) return false;
  // Handed over again once the link is made, so the kept transform applies relative to the new
  // parent.
  child->ApplyTransform();
  return true;
}

bool CS3dFrame::DeleteChild(CS3dFrame* child) {
  if (!frame_ || !child || !child->frame_) return false;
  return frame_->delete_child(child->frame_.get());
}

void CS3dFrame::InitTypeName() { SetTypeName("CS3dFrame"); }

void CS3dFrame::SetTransform(const double values[12]) {
  for (int row = 0; row < 4; ++row)
    transform_[row] = C3Vector(values[row * 3], values[row * 3 + 1], values[row * 3 + 2]);
  ApplyTransform();
}

void CS3dFrame::SetTransform(const C3Matrix& matrix) {
  transform_ = matrix;
  ApplyTransform();
}
