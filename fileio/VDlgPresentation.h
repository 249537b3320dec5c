#pragma once
// "Edit Presentation" (dialog 179): the hyperlinks of a report's presentation in order, one line
// each, which the person may reorder (Move, then Insert before another line), delete, and start
// from the selected line. The caller adds the items, sets the current identifier and, after OK
// or Start, reads the items in their new order, the current identifier and the start flag.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"

class VDlgPresentation : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 179;

  struct SItem {
    uint32_t id = 0;
    std::string text;
  };

  explicit VDlgPresentation(plat::Handle parent = plat::kNullHandle);

  void AddItem(uint32_t id, std::string text);
  const std::vector<SItem>& GetItems() const { return items_; }

  // The item that is current; set before and read after the dialog.
  uint32_t m_current = 0;
  // Set when the dialog was closed with "Start".
  bool m_start = false;

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;

 private:
  void FillList();
  int32_t Selection() const;
  void EnableLineButtons();
  void ClearMoving();
  void OnMove();
  void OnInsert();
  void OnDelete();

  std::vector<SItem> items_;
  int32_t moving_ = -1;
};
