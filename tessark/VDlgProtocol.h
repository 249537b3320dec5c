#pragma once
// The three dialogs of a protocol run: "Please Select Protocol" (dialog 36) picks a protocol
// file, "Protocol Selection" (dialog 37) shows the steps with their progress and lets the user
// pick the next step or leave the protocol, "Next step in Protocol" (dialog 41) confirms a
// completed step and, where the step asks for one, a value from a list.
//
// The dialogs are shown from their templates:
// - 36: list 561 of the protocol names; the row chosen is the protocol's name.
// - 37: list 569, one row a step ("image\tNAME\tTYPE\tdone / total"), the current step's row
//   chosen; 572 the step display and 581 the step's web page laid out as a page, both following
//   the row chosen. Button 571 ends with the chosen row's step; 567 ("Exit Protocol") leaves the
//   protocol after a warning when a step is not completed.
// - 41: 573 the completed step, 516 the description, 575 the definition's description, combo
//   box 576 its values (greyed without a definition), the first chosen.
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/HandleTable.h"
#include "tessark/VTessarkProtocol.h"

class VTessarkDDV;

class VDlgSelectProtocol {
 public:
  static constexpr uint32_t kDialogId = 36;
  explicit VDlgSelectProtocol(plat::Handle parent) : m_parent(parent) {}
  // OK with `chosenName` set (empty when nothing was selected); Cancel ("No Protocol").
  int DoModal();
  // The name a protocol file is listed by: its file name up to the first full stop.
  static std::string ListName(const std::string& path);

  std::vector<std::string> paths;
  std::string chosenName;

 private:
  plat::Handle m_parent;
};

class VDlgProtocolSelection {
 public:
  static constexpr uint32_t kDialogId = 37;
  static constexpr int kChooseStep = 571;
  static constexpr int kExitProtocol = 567;
  static constexpr int kNextStep = 572;
  static constexpr int kStepPage = 581;
  VDlgProtocolSelection(const std::vector<STessarkProtocolEntry>& steps, int32_t current,
                        plat::Handle parent)
      : m_steps(steps), m_current(current), m_parent(parent) {}
  // OK with `chosen` set; Cancel when the user left the protocol.
  int DoModal();
  // The list's rows and the step display, as the dialog shows them.
  std::vector<std::string> Rows() const;
  std::string StepDisplay(int32_t row) const;

  int32_t chosen = -1;

 private:
  const std::vector<STessarkProtocolEntry>& m_steps;
  int32_t m_current;
  plat::Handle m_parent;
};

class VDlgProceedProtocol {
 public:
  static constexpr uint32_t kDialogId = 41;
  explicit VDlgProceedProtocol(plat::Handle parent) : m_parent(parent) {}
  // OK ("Proceed to Next Step") with `chosenValue` set; Cancel ("Repeat Last Step").
  int DoModal();

  std::string completedStep;
  std::string description;
  const VTessarkDDV* definition = nullptr;
  std::string chosenValue;

 private:
  plat::Handle m_parent;
};
