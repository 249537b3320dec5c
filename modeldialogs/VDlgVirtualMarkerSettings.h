#pragma once
// "Virtual Marker" (dialog 287): the name of a percent marker and its one or two percentages,
// given and returned in tenths of a percent and shown as percentages. OK holds each percentage
// to -3276 .. 3276 (shown again when it was held) and rounds it to tenths.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/Dialog.h"

class VDlgVirtualMarkerSettings : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 287;
  static constexpr int32_t kNameControl = 1464;
  static constexpr int32_t kPrimaryControl = 1459;
  static constexpr int32_t kSecondaryControl = 1027;
  static constexpr int32_t kSecondaryLabel = 1461;
  static constexpr double kLimit = 3276.0;

  VDlgVirtualMarkerSettings(const std::string& name, int32_t percent1, int32_t percent2,
                            bool two_percentages, plat::Handle parent = plat::kNullHandle);

  const std::string& GetName() const { return name_; }
  // The percentages in tenths: floor(percentage x 10 + 0.5).
  int32_t GetPercent1() const;
  int32_t GetPercent2() const;

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  void on_ok() override;

 private:
  std::string name_;
  double percent1_;
  double percent2_;
  bool two_;
};
