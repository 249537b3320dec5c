#pragma once
// "Add/Edit Muscle" (dialog 255): the modeless editor of a muscle. It writes straight into the
// muscle's definition and calls its setters, so that the workspace follows; "Preview" applies
// (codes 45 and 48), Cancel after changes goes back to the backup the muscle kept, Cancel on a
// new muscle drops it, OK keeps the state and lets a new muscle place itself.
//
// Fields: name; origin and insertion points (metres in their segments' frames) with their segments
// (the segment folders under the subject); the muscle model ("<None>" or one of the subject's
// Muscle Models folder) and its five parameters (each 0 to 1e30, enabled only with a model); the
// EMG channel ("<None>" or one of the trial's Analogue Data folder) with the colouring by
// activation: dynamic range (0 to 100), unit ("Percent" normalises, "Volt" does not), gradual or
// thresholded colour with its threshold (0 to 100), the low and high colours; and the wrap objects
// in the order the path meets them.
//
// OK asks for the origin and insertion segments while either is missing: a muscle runs between
// two segments, and one without could neither be drawn nor read back from a model file.
//
// Leaving "from", "to" or "Threshold" keeps the range sound: from >= to makes to = from + 1, and
// a threshold outside the range moves to its middle.
//
// User-interface thread only.

#include <array>
#include <memory>
#include <vector>

#include "views/VDlgNonModal.h"

class VColourButton;
class VColourRangeButton;
class VCustomButton;
class VData;
class VDataMuscle;

class VDlgEditMuscle : public VDlgNonModal {
 public:
  static constexpr uint32_t kTemplateId = 255;
  static constexpr int32_t kNameControl = 1077;
  static constexpr std::array<int32_t, 3> kOriginControls = {1344, 1359, 1360};
  static constexpr std::array<int32_t, 3> kInsertionControls = {1345, 1357, 1358};
  static constexpr int32_t kOriginSegmentControl = 1347;
  static constexpr int32_t kInsertionSegmentControl = 1348;
  static constexpr int32_t kModelControl = 1356;
  // Maximum force, optimal fibre length, tendon slack length, pennation angle, maximum velocity.
  static constexpr std::array<int32_t, 5> kParameterControls = {1346, 1349, 1350, 1351, 1352};
  static constexpr int32_t kChannelControl = 1353;
  static constexpr int32_t kRangeFromControl = 1073;
  static constexpr int32_t kRangeToControl = 1074;
  static constexpr int32_t kUnitControl = 1076;
  static constexpr int32_t kGradualControl = 1372;
  static constexpr int32_t kThresholdedControl = 1378;
  static constexpr int32_t kThresholdControl = 1368;
  static constexpr int32_t kLowColourControl = 1369;
  static constexpr int32_t kHighColourControl = 1370;
  static constexpr int32_t kColourRangeControl = 1371;
  static constexpr int32_t kWrapListControl = 1364;
  static constexpr int32_t kWrapChoiceControl = 1363;
  static constexpr int32_t kAddWrapControl = 1354;
  static constexpr int32_t kDeleteWrapControl = 1355;

  VDlgEditMuscle(VDataMuscle& muscle, VTreeNode& subject, plat::Handle parent = plat::kNullHandle);
  ~VDlgEditMuscle() override;

  VDataMuscle& GetMuscle() const;
  // The colour range button's text: "%d-%d-%f" with the low and high colours and, in threshold
  // mode, where the threshold lies in the range (else -1).
  std::string ColourRangeText() const;

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_ok() override;
  // What the editor changed, kept with OK, is a change of the report that holds the element.
  void ApplyOnOk() override;
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;
  bool IsNewElement() const override;

 private:
  void FillSegments(int32_t control, const VData* current);
  void FillNamedCombo(int32_t control, uint32_t folder_type, VTreeNode* root, const VData* current);
  void FillWrapList();
  void EnableModelFields();
  void EnableChannelFields();
  void EnableThreshold();
  void KeepRangeSound(int32_t left);
  void RefreshColourButtons();
  void ChooseColour(int32_t control);
  VCustomButton* FindButton(plat::Handle window) const;

  std::vector<std::unique_ptr<VCustomButton>> buttons_;
  double range_from_ = 0.0;
  double range_to_ = 100.0;
  bool filling_ = false;
};
