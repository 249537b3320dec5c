#pragma once
// Property sheets: a dialog with a tab per page and OK, Cancel and Apply below. A page is a
// child dialog made from its own template the first time its tab is shown, so a sheet of many
// pages makes only what a person looks at. Leaving a page asks it first (on_kill_active, which
// checks its values); OK asks the active page, then applies every page that was made; Cancel
// resets them. The index of the last active page stays readable after the sheet closes, so
// callers can open it there next time.
//
// Keyboard: Tab goes from the row of tabs into the shown page's controls and on to OK, Cancel
// and Apply; Ctrl+Tab and Ctrl+Page Down show the next page, Ctrl+Shift+Tab and Ctrl+Page Up the
// previous one (wrapping), each asking the page that is left first.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"

namespace plat::dlg {

class PropertySheet;

// The captions of the sheet's buttons, from the string table.
constexpr uint32_t kIdSheetOk = 0xF130;
constexpr uint32_t kIdSheetCancel = 0xF131;
constexpr uint32_t kIdSheetApply = 0xF132;

class PropertyPage : public Dialog {
 public:
  explicit PropertyPage(uint32_t template_id) : Dialog(template_id) {}
  explicit PropertyPage(const res::DialogTemplate& dialog_template) : Dialog(dialog_template) {}

  // The tab's caption: the template's caption.
  std::string title() const;
  bool created() const { return handle() != kNullHandle; }
  PropertySheet* sheet() const { return sheet_; }
  // A value changed: the sheet's Apply becomes available.
  void set_modified(bool modified = true);

 protected:
  friend class PropertySheet;
  // The page is about to show; false keeps the previous page.
  virtual bool on_set_active() { return true; }
  // The page is about to be left or the sheet closed with OK: false (the person told) keeps it.
  virtual bool on_kill_active() { return update_data(true); }
  // OK or Apply: the page's values take effect; false keeps the sheet open on this page.
  virtual bool on_apply() { return true; }
  virtual void on_reset() {}
  // Enter and Escape in a page act on the sheet, not on the page.
  void on_ok() override {}
  void on_cancel() override {}

 private:
  PropertySheet* sheet_ = nullptr;
};

class PropertySheet : public Dialog {
 public:
  // The id names the sheet to the answer provider (its dialog request's template id).
  explicit PropertySheet(std::string caption, uint32_t id = 0, Handle parent = kNullHandle,
                         int32_t start_page = 0);

  static constexpr int32_t kTabId = 0x3020;
  static constexpr int32_t kApplyId = 0x3021;

  // The sheet does not own its pages; they outlive it.
  void add_page(PropertyPage& page);
  int32_t page_count() const { return static_cast<int32_t>(pages_.size()); }
  PropertyPage* page(int32_t index) const;
  int32_t active_index() const { return active_; }
  PropertyPage* active_page() const { return page(active_); }
  // Shows a page (making it when first shown); false when the index is bad or a page refused.
  bool set_active_page(int32_t index);
  // Before the sheet opens: the page shown first (clamped to the pages), and whether the sheet
  // has an Apply button (it has one unless told otherwise).
  void set_start_page(int32_t index) { start_page_ = index; }
  void set_apply_button(bool shown) { apply_button_ = shown; }
  bool has_apply_button() const { return apply_button_; }

  int32_t do_modal();
  bool dialog_message(const ui::Message& m) override;

 protected:
  bool on_init_dialog() override;
  void on_ok() override;
  void on_cancel() override;
  bool on_command(uint32_t id, uint16_t code, Handle control) override;
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  std::vector<Handle> tab_sequence() const override;

 private:
  bool apply_all();
  bool make_page(PropertyPage& page);
  res::DialogTemplate build_template() const;
  Rect page_rect() const;

  std::string caption_;
  std::vector<PropertyPage*> pages_;
  int32_t active_ = -1;
  int32_t start_page_ = 0;
  bool apply_button_ = true;
};

}  // namespace plat::dlg
