#pragma once
// The 3-D visual of one trial of a subject in a workspace (class code "SUB"): a plain scene node
// without geometry under which the appearances of the trial's visuals hang, so that moving or
// turning the subject moves or turns everything it holds. The workspace view makes one per trial
// and names it with the trial's path. It finds the trial's event context (the first child of the
// trial's Events folder) and observes it; the context going away leaves the subject without one.
//
// Record (version 2): version byte, position x, y, z and angle (doubles), the event-context
// reference (a data reference record, from version 2 on), then the base record.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "foundation/C3Vector.h"
#include "scene3d/VVisualS3d.h"

class VVisualS3dSubject : public VVisualS3d {
 public:
  static constexpr uint8_t kSubjectVersion = 2;

  explicit VVisualS3dSubject(const std::string& name);

  VVisual* CreateNew() const override { return new VVisualS3dSubject(GetName()); }
  const std::string& GetClassCode() const override;
  int Update(int code, VHint* hint) override;
  VVisualS3d* GetSubject() override { return this; }
  VEventContext* GetEventContext() override { return context_; }
  // Millimetres in x and y; z is not used.
  void MoveBy(double dx, double dy, double dz) override;
  void RotateBy(double degrees);
  std::unique_ptr<VAppearence> CreateAppearance() override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  void SetEventContext(VEventContext* context);
  const C3Vector& GetPosition() const { return position_; }
  double GetAngle() const { return angle_; }

 protected:
  ~VVisualS3dSubject() override;

 private:
  void PlaceNode();

  C3Vector position_;
  double angle_ = 0.0;
  VEventContext* context_ = nullptr;
};
