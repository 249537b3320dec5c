#pragma once
// The control's dialogs, shown from their templates in the control's resources. A dialog's
// values travel as fields named by control id: "<id>" is an edit's or a static's text, a check
// box's or radio button's "0"/"1", a list or combo box's chosen entry; "<id>.items" lists a list
// or combo box's entries, one a line; "<id>.enabled" of "0" greys the control; "<id>.tabs" gives a
// list's tab stops in dialog units, separated by "," (its entries' tabs then lead to them). A list
// view's "<id>.columns" are its column titles, one a line, sharing its width; its "<id>.items" are
// its rows, one a line with a TAB between two cells; its "<id>" is the chosen row's number ("" for
// none). A tree's "<id>.items" are its top-level items, one a line, each followed by its children,
// each of them a line that begins with a TAB; its "<id>" is the chosen item's text, after its
// parent's text and a TAB for a child. Every
// push button ends the dialog with its id, and so does a double click in a list (with OK); the
// controls' values are read back into the fields unless the dialog was cancelled. Where a dialog's
// button 2 is not a Cancel (the search's "Continue Search"), Escape and the close box end it with
// kDismissed instead.
//
// VProgress is the modeless progress window of a long walk (template 28): its counter shows the
// nodes visited, and its Cancel asks the walk to stop at the next step.
//
// User-interface thread only; the control's resources must be current.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/dlg/Dialog.h"
#include "platform/prompt/DialogFields.h"

namespace tessark {

// What a dialog does while it is open when the row chosen in one of its lists or list views
// changes (the list's id and the row, -1 for none) or one of its check boxes is clicked (its id and
// its new state).
using OnControlChange =
    std::function<void(plat::dlg::Dialog& dialog, int32_t control, int32_t value)>;

// Runs the dialog of that template modally with the fields; the id it ended with (Cancel when it
// could not be shown).
int RunControlDialog(uint32_t template_id, plat::prompt::FieldMap& fields,
                     const std::string& caption = {}, OnControlChange on_select = {});

inline constexpr int kDismissed = 0;

class VControlDialog : public plat::dlg::Dialog {
 public:
  VControlDialog(uint32_t template_id, plat::prompt::FieldMap& fields, std::string caption,
                 OnControlChange on_select = {});

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_cancel() override;

 private:
  void Fill();
  void ReadBack();
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;
  const plat::res::DialogControl* ControlOfId(int32_t id) const;

  plat::prompt::FieldMap& m_fields;
  std::string m_caption;
  OnControlChange m_onSelect;
  int32_t m_dismissed = plat::dlg::kIdCancel;
};

class VProgress : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kDialogId = 28;
  static constexpr int32_t kCounter = 524;

  explicit VProgress(plat::Handle parent = plat::kNullHandle);
  ~VProgress() override;
  // Makes and shows the window; false when it cannot be made (the walk then runs without it).
  bool Open();
  // One more node visited: the counter shows it and waiting messages are handled. False once
  // Cancel was pressed.
  bool Step();
  // The walk is over: the window goes.
  void Close();
  bool Cancelled() const { return m_cancelled; }
  int32_t Count() const { return m_count; }

 protected:
  void on_cancel() override;

 private:
  bool m_cancelled = false;
  int32_t m_count = 0;
};

}  // namespace tessark
