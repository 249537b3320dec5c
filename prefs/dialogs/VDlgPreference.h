#pragma once
// The "Preferences" sheet (caption string 52613): the pages System, Workspace, Text & Graphs and
// Average Within Trial over the store's items. OK applies the pages and closes; applying hands
// each item the value of the first page, in page order, that was shown and has a control of the
// item's key id, so pages never opened leave their items as they were. Apply, available once a
// page's value changed, applies the pages and saves the store without closing; a later Cancel
// keeps what was applied.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dlg/PropertySheet.h"

class SPreference;
class VPropertyPage;

class VDlgPreference : public plat::dlg::PropertySheet {
 public:
  // The id that names the sheet to the answer provider: its caption's string id.
  static constexpr uint32_t kSheetId = 52613;
  static constexpr int32_t kPageCount = 4;

  // The items are the store's list; it must outlive the sheet.
  VDlgPreference(const std::vector<std::unique_ptr<SPreference>>& items, int32_t start_page,
                 plat::Handle parent);
  ~VDlgPreference() override;

  // The shown pages' values go to their items.
  void ApplyPages();
  // Whether the numbers of the page shown check out; one that does not is said and focused.
  bool ShownPageChecksOut();

 protected:
  void on_ok() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;

 private:
  const std::vector<std::unique_ptr<SPreference>>& items_;
  std::array<std::unique_ptr<VPropertyPage>, kPageCount> pages_;
};
