#pragma once
// "Average Data" (177): which trials of a report go into which averaged node, and how they are
// averaged. The left list holds the root's trials and averaged nodes not yet in the chosen
// node, the right list those in it; the arrows (or a double click) move the selected rows
// across, on top of the other list. "Create" adds a new node name (the caller makes the node).
// The switches are those of the chosen averaged node; a new name keeps the ones shown.
//
// The caller fills the switches (the preferences' averaging options) before the dialog opens
// and reads the node name, the trial names and the switches after OK. A root with fewer than
// two trials (or averaged nodes) says so and ends the dialog at once with Cancel.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"

class VTreeNode;

class VDlgAverageData : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 177;
  static constexpr int32_t kAverageNodeCombo = 1150;
  static constexpr int32_t kCreateButton = 1151;
  static constexpr int32_t kAvailableList = 1154;
  static constexpr int32_t kChosenList = 1155;
  static constexpr int32_t kAddButton = 1156;
  static constexpr int32_t kRemoveButton = 1157;
  static constexpr int32_t kAcrossContextsControl = 1090;
  static constexpr int32_t kNominatedControl = 1189;
  static constexpr int32_t kSamplePointsControl = 1092;
  // The data kinds of the switches and, in the same order, their boxes: angles, forces,
  // moments, powers, scalars, analogue data and temporal parameters.
  static constexpr std::array<int32_t, 7> kKinds = {3, 4, 2, 6, 10, 30, 5};
  static constexpr std::array<int32_t, 7> kKindControls = {1180, 1181, 1182, 1183,
                                                           1184, 1185, 1186};
  // Element types listed: trials and averaged nodes (with and without deviations).
  static constexpr uint32_t kTrialType = 1;
  static constexpr uint32_t kAveragedType = 36;
  static constexpr uint32_t kAveragedNoStdevType = 41;

  VDlgAverageData(VTreeNode* root, plat::Handle parent);

  // Results: the chosen average node's name and the trials in it.
  std::string m_name;
  std::vector<std::string> m_trials;
  // One switch per kind of kKinds, in that order, and the three settings.
  std::array<int32_t, 7> m_kinds{};
  int32_t m_across_contexts = 0;
  int32_t m_nominated_cycles = 0;
  int32_t m_sample_points = 0;
  // The fewest sample points OK takes; fewer are refused and the dialog stays open.
  static constexpr int32_t kLeastSamplePoints = 2;

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_ok() override;

 private:
  // The averaged node of the combo box's selection; null for a name still to be made.
  VTreeNode* SelectedAverageNode() const;
  void FillChosen();
  void FillAvailable();
  void LoadSwitches();
  void MoveSelected(int32_t from, int32_t to);
  void CreateAverageNode();

  VTreeNode* root_;
  // The combo box's rows: each name's node, null for a new one.
  std::vector<VTreeNode*> average_nodes_;
};
