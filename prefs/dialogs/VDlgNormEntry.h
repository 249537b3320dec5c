#pragma once
// "Normalization Entry" (239): one normalisation scheme. The start and end events are chosen
// from "Foot Contact", "Foot Off" and "General"; the next cycle from the scheme names offered,
// whose first choice follows the name as it is typed; the three colour swatches open the colour
// chooser.
//
// The caller sets the members before the dialog opens and reads them after OK. User-interface
// thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/dlg/Dialog.h"

class VColourButton;

class VDlgNormEntry : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 239;
  static constexpr int32_t kNameControl = 1077;
  static constexpr int32_t kStartControl = 1290;
  static constexpr int32_t kEndControl = 1291;
  static constexpr int32_t kNextCycleControl = 1295;
  static constexpr int32_t kLeftColourButton = 1292;
  static constexpr int32_t kRightColourButton = 1293;
  static constexpr int32_t kDefaultColourButton = 1294;

  explicit VDlgNormEntry(plat::Handle parent);
  ~VDlgNormEntry() override;

  // An event kind from its shown text: "Foot Off" 2, "General" 0, anything else 1.
  static int32_t KindFromText(const std::string& text);
  // The shown text of an event kind: "General" 0, "Foot Off" 2, "Foot Contact" anything else.
  static std::string KindText(int32_t kind);

  std::string m_name;
  int32_t m_start = 0;
  int32_t m_end = 0;
  plat::Color m_left = 0;
  plat::Color m_right = 0;
  plat::Color m_default = 0;
  std::string m_next_cycle;
  // The scheme names offered as the next cycle.
  std::vector<std::string> m_choices;

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;
  void on_ok() override;

 private:
  VColourButton* FindButton(int32_t id) const;
  void NameChanged();

  std::vector<std::unique_ptr<VColourButton>> buttons_;
  std::string shown_name_;
};
