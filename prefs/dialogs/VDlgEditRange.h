#pragma once
// "Variable Properties" (174) and "Axis Properties" (175): a range, with a quantity and a unit
// to show its limits in, and on 174 the texts of a variable (name, component description,
// positive and negative wording, default graph title) and its subject-measurement flag.
//
// The limits are kept in base units and shown in the chosen unit ("%2.2f"); choosing another
// unit shows the same range in it. OK needs two decimal numbers, the low one below the high one,
// and a chosen unit; otherwise "Error! Illegal range entered!" and the dialog stays open. While
// "Subject Measurement" is ticked the variable's texts cannot be edited.
//
// The caller sets the members before the dialog opens and reads them after OK. User-interface
// thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/Dialog.h"
#include "prefstore/SRange.h"

class VUnit;

class VDlgEditRange : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kVariableTemplateId = 174;
  static constexpr uint32_t kAxisTemplateId = 175;
  static constexpr int32_t kNameControl = 1077;
  static constexpr int32_t kTitleControl = 1226;
  static constexpr int32_t kComponentControl = 1079;
  static constexpr int32_t kPositiveControl = 1164;
  static constexpr int32_t kNegativeControl = 1162;
  static constexpr int32_t kLowControl = 1073;
  static constexpr int32_t kHighControl = 1074;
  static constexpr int32_t kQuantityControl = 1075;
  static constexpr int32_t kUnitControl = 1076;
  static constexpr int32_t kSubjectControl = 1330;

  // An axis range alone (175).
  VDlgEditRange(const SRange& range, plat::Handle parent);
  // A variable (174). The pos/neg text is split at its first "/": the positive wording before
  // it, the negative one after it; a text without "/" is all negative wording.
  VDlgEditRange(const std::string& name, const std::string& component, const std::string& pos_neg,
                const SRange& range, const std::string& title, int32_t subject,
                plat::Handle parent);
  // A new variable (174), everything empty.
  explicit VDlgEditRange(plat::Handle parent);

  // The wording joined again: positive, "/", negative.
  std::string GetPosNeg() const { return m_positive + "/" + m_negative; }

  std::string m_name;
  std::string m_component;
  std::string m_positive;
  std::string m_negative;
  std::string m_title;
  int32_t m_subject = 0;
  SRange m_range;

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_ok() override;

 private:
  // The unit list for a unit's quantity, the working range's unit (or that unit) chosen.
  void FillUnits(const VUnit* unit);
  // The unit the unit list's choice names; null when nothing is chosen.
  const VUnit* ChosenUnit() const;
  void ShowLimits(const VUnit* unit);
  void EnableTexts();
};
