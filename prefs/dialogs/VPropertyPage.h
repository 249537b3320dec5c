#pragma once
// One page of the "Preferences" sheet. The page is generic: it shows every preference item
// whose key id is the id of one of its controls, and hands the control's text back to that item
// when the sheet applies its pages. Colour swatches, check boxes and the browse button are the
// value buttons of the shell (VColourButton, VCheckButton, VBrowseButton), made over the
// template's controls when the page is first shown; the page owns them.
//
// A click on the browse button acts on the control that had the focus before it, a click on a
// colour swatch on the swatch: the item of that control runs its browse action (a file, folder
// or colour chooser) on the control's text. "Load..." and "Save..." import and export the
// preferences (the viewer has neither). A change of a value makes the sheet's Apply available.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dlg/PropertySheet.h"

class SPreference;
class VCustomButton;

class VPropertyPage : public plat::dlg::PropertyPage {
 public:
  static constexpr int32_t kBrowseButton = 1053;
  static constexpr int32_t kLoadButton = 1230;
  static constexpr int32_t kSaveButton = 1231;

  // The items are the store's list; it must outlive the page.
  VPropertyPage(uint32_t template_id, const std::vector<std::unique_ptr<SPreference>>& items);
  ~VPropertyPage() override;

  // The value the page's control of that id shows (a value button's value, else the window
  // text); false when the page has no window or no such control.
  bool GetControlValue(int32_t id, std::string& value) const;

 protected:
  bool on_init_dialog() override;
  // Leaving the page (for another page, OK or Apply) checks its numbers: an edit that holds
  // no number, or one the program cannot use (a size of 0, fewer than two sample points), is
  // refused with a message and takes the focus, and the page stays; the values are taken by
  // their items only when every one checks out.
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;

 private:
  void CreateButtons();
  void Fill();
  VCustomButton* FindButton(int32_t id) const;
  void BrowseFor(int32_t control_id);

  const std::vector<std::unique_ptr<SPreference>>& items_;
  std::vector<std::unique_ptr<VCustomButton>> buttons_;
  // The page is showing the stored values: its edits' changes are not the person's.
  bool filling_ = false;
};
