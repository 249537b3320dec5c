#pragma once
// "Edit Active Range (in degrees)" (dialog 269): one range of a joint angle inside which a wrap
// object is active: the angle (from the subject's Angles folder), its component and the limits
// From and To (each -1000000 to 1000000, in degrees).
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/Dialog.h"

class VData;
class VTreeNode;

class VDlgDataRange : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 269;
  static constexpr int32_t kDataControl = 1405;
  static constexpr int32_t kComponentControl = 1407;
  static constexpr int32_t kFromControl = 1073;
  static constexpr int32_t kToControl = 1074;
  static constexpr double kLimit = 1000000.0;

  // component: 0 to 2, -1 for none chosen.
  VDlgDataRange(VTreeNode* subject, int32_t component, plat::Handle parent = plat::kNullHandle);

  // Preselected before the dialog opens, read after OK.
  std::string data_name;
  double from = 0.0;
  double to = 0.0;

  VData* GetData() const { return data_; }
  int32_t GetComponent() const { return component_; }

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_ok() override;

 private:
  void FillComponents();

  VTreeNode* subject_;
  VData* data_ = nullptr;
  int32_t component_;
};
