#pragma once
// Dialogs made from templates. The controls are created in the template's order (which is also
// the tab order), sized in dialog units of the template's font, and given that font. Before the
// dialog shows it gets kInitDialog (on_init_dialog(), which fills the controls through
// do_data_exchange()); OK saves and checks the values and ends the dialog, Cancel ends it.
//
// A modal dialog (do_modal) is a question to a person and goes to the answer provider as a
// dialog request whose fields are a DialogDriver: the provider works the controls as a person
// would and presses a button; a provider that does not drive the dialog has its answer pressed
// for it. A dialog that is still open once the provider has answered is closed with Cancel, so
// nothing ever waits for a person who is not there.
//
// Keyboard: dialog_message() does what the system's dialog manager does with a key before the
// focused control sees it: Tab and Shift+Tab move between tab stops, arrows move within a group
// (checking an automatic radio button), Enter presses the focused push button or the default
// one, Escape presses Cancel. The driver sends keys through it; a modeless dialog's caller calls
// it from its loop's pre_translate_message.
//
// A dialog belongs to the thread that creates it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Font.h"
#include "platform/res/DialogTemplate.h"
#include "platform/ui/Message.h"

namespace plat::dlg {

using ui::LParam;
using ui::LResult;
using ui::WParam;

class DataExchange;

// Ids of the standard buttons, as the dialogs end with them.
constexpr int32_t kIdOk = 1;
constexpr int32_t kIdCancel = 2;
constexpr int32_t kIdAbort = 3;
constexpr int32_t kIdRetry = 4;
constexpr int32_t kIdIgnore = 5;
constexpr int32_t kIdYes = 6;
constexpr int32_t kIdNo = 7;

// Messages of the dialog manager.
namespace dm {
constexpr uint32_t kGetDefId = 0x0400;
constexpr uint32_t kSetDefId = 0x0401;
}  // namespace dm
constexpr uint32_t kDcHasDefId = 0x534B;  // high word of kGetDefId's answer

class Dialog {
 public:
  // The template of that id in the current resource module (looked up when the dialog is made).
  explicit Dialog(uint32_t template_id, Handle parent = kNullHandle);
  Dialog(const res::DialogTemplate& dialog_template, Handle parent = kNullHandle);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog modally through the answer provider; the id it ended with, -1 when it could
  // not be made (no template, a refused kInitDialog or creation).
  int32_t do_modal();
  // Makes a modeless dialog and shows it when the template says kVisible; false on failure.
  bool create();
  // Ends the dialog: a modal one returns the result from do_modal, a modeless one is destroyed.
  void end_dialog(int32_t result);

  Handle handle() const { return handle_; }
  uint32_t template_id() const { return template_id_; }
  const res::DialogTemplate* dialog_template() const { return template_.get(); }
  bool is_open() const { return handle_ != kNullHandle && !ended_; }
  std::optional<int32_t> result() const { return result_; }
  // A control by id: a child of the dialog, else a control of a child dialog (a property
  // page) that shows.
  Handle item(int32_t id) const;
  // Dialog units of this dialog's font to pixels.
  Rect map_dialog_rect(const Rect& units) const;
  Size base_units() const { return base_units_; }
  const gfx::Font& font() const { return font_; }

  // Moves data between the controls and the members: false (after telling the person and
  // focusing the control) when a value is refused.
  bool update_data(bool save_and_validate = true);

  // Keyboard navigation for a key message meant for the dialog or one of its controls; true
  // when the dialog manager handled it.
  virtual bool dialog_message(const ui::Message& m);
  // The next or previous tab stop from a control (wrapping), 0 when none.
  Handle next_tab_item(Handle from, bool previous) const;
  // The next or previous control of the same group (wrapping within it).
  Handle next_group_item(Handle from, bool previous) const;
  // The id of the default push button (kSetDefId, else the template's, else kIdOk).
  int32_t default_id() const;
  // Focuses a control as Tab does (an edit's text is selected).
  void goto_item(Handle control);

  // The dialog procedure of every dialog.
  static LResult proc(Handle window, uint32_t message, WParam wparam, LParam lparam);
  static Dialog* from_handle(Handle window);

 protected:
  // Answers kInitDialog: fills the controls; true lets the first tab stop take the focus.
  virtual bool on_init_dialog();
  virtual void do_data_exchange(DataExchange& dx);
  virtual void on_ok();
  virtual void on_cancel();
  // A command from a control or the keyboard; true when handled.
  virtual bool on_command(uint32_t id, uint16_t code, Handle control);
  // Every other message; the default answers the owner-draw and notify requests with 0 and
  // leaves the rest to the default window procedure.
  virtual LResult on_message(uint32_t message, WParam wparam, LParam lparam);
  LResult default_proc(uint32_t message, WParam wparam, LParam lparam);
  // The controls in tab order: the dialog's children in template order, a child dialog that
  // shows (a property page) standing for its own controls in its place.
  virtual std::vector<Handle> tab_sequence() const;
  // Replaces the template before the window is made (a property sheet builds its own).
  void set_template(const res::DialogTemplate& dialog_template);
  void set_parent(Handle parent) { parent_ = parent; }

 private:
  friend class DialogDriver;
  bool make_window(bool modal);
  LResult handle_message(uint32_t message, WParam wparam, LParam lparam);
  void destroy();

  uint32_t template_id_ = 0;
  std::unique_ptr<res::DialogTemplate> template_;
  Handle parent_ = kNullHandle;
  Handle handle_ = kNullHandle;
  gfx::Font font_;
  Size base_units_{6, 13};
  bool modal_ = false;
  bool ended_ = false;
  bool owner_disabled_ = false;
  std::optional<int32_t> result_;
  int32_t default_id_ = 0;
  Handle saved_focus_ = kNullHandle;  // the focus to give back on activation  // set by kSetDefId;
                                      // 0: from the template
};

}  // namespace plat::dlg
