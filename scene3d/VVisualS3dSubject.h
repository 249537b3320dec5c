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
#include <vector>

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
  // The time (property 16) reaches the subject's visuals mapped through its event context: a
  // context synchronised with another trial's shows the same phase of its gait cycle.
  void SetProperty(int32_t code, const VType& value) override;
  // With a selected visual inside: the "Synchronisation" pop-up, whose "Context" item lists the
  // contexts of the trial's Events folder (36700 upwards), the subject's own one checked.
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  // 36700 + n: the n-th listed context becomes the subject's.
  int32_t OnCommand(uint32_t command, int32_t argument) override;
  static constexpr uint32_t kFirstContextCommand = 36700;
  static constexpr uint32_t kLastContextCommand = 36749;
  // The contexts of the Events folder that holds the subject's context, in order.
  std::vector<VEventContext*> ListContexts() const;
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
