#pragma once
// The base of the modeless editors of data elements (the expression, muscle and wrap-object
// editors). The editor stays open beside the report; each apply tells the element that its data
// changed (codes 45 and 48 with a plain hint from the element), so that views and visuals follow.
//
// OK applies and closes; the element's EndEdit then runs with (node, 0). Cancel closes without
// applying: a new element is dropped with the editor, any other gets EndEdit (node, changed or
// applied), which lets it go back to the state it had when editing began. The editor holds a
// reference to its element while it is open and is deleted once it has closed (the open editors
// are kept by this class, not by the element, whose editor slot only points at them).
//
// "Preview" (control 1376), where a template has it, applies without closing; it is enabled
// while there are changes to apply, never for a new element.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "datamodel/VDataBarElement.h"
#include "datamodel/VRef.h"
#include "platform/dlg/Dialog.h"

class VTreeNode;

class VDlgNonModal : public plat::dlg::Dialog, public IElementEditor {
 public:
  static constexpr int32_t kPreviewControl = 1376;
  static constexpr int kCodeDataChanged = 45;
  static constexpr int kCodeDataChangedFollowUp = 48;

  // The element edited (may be null), the node the editor was opened for, the dialog template
  // and the owner window.
  VDlgNonModal(VDataBarElement* element, VTreeNode* node, uint32_t dialog_id,
               plat::Handle parent = plat::kNullHandle);
  ~VDlgNonModal() override;

  // Makes the modeless window and shows it; false when the window could not be made.
  bool Create();
  // Makes the editor's window and keeps the editor until it closes; the editor, or null when
  // its window could not be made (the editor is then deleted).
  static VDlgNonModal* Open(std::unique_ptr<VDlgNonModal> editor);
  // Deletes the editors that have closed. Runs whenever an editor opens; the program's loop
  // need not call it.
  static void DeleteClosed();
  // The editors open now, oldest first.
  static size_t OpenCount();
  static VDlgNonModal* GetOpen(size_t index);
  // Closes, as Cancel does, every open editor whose node lies in a tree that `picks` chooses
  // (by the tree's topmost folder): a report's editors go with the report, so that none
  // outlives the data it edits or the program.
  static void CloseEditorsIn(const std::function<bool(const VTreeNode* top)>& picks);

  // Reads the controls; when that succeeds and something changed, the element is told (45,
  // then 48) and the change counts as applied. True when the element was told.
  virtual bool Apply();

  VDataBarElement* GetElement() const { return element_.get(); }
  VTreeNode* GetNode() const;
  bool IsChanged() const { return changed_; }
  bool IsApplied() const { return applied_; }
  // True from OK or Cancel on: the controls' last notifications while the window goes are not
  // the person's.
  bool IsClosing() const { return closing_; }

 protected:
  // A control changed a value: the change flag is set and "Preview" enabled (not for a new
  // element).
  void MarkChanged();
  // Whether the element is new (not yet placed in the tree); the default says no.
  virtual bool IsNewElement() const { return false; }
  // After the apply step of OK, before the window goes: the expression editors commit here.
  virtual void ApplyOnOk() {}
  // The element's end of editing once the window has gone.
  virtual void EndEditing(bool ok);

  bool on_init_dialog() override;
  void on_ok() override;
  void on_cancel() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;

 private:
  // The window has gone: the element forgets the editor (EndEdit) and the editor is put among
  // the closed ones.
  void Close(bool ok);
  void EnablePreview(bool enable);

  VRef<VDataBarElement> element_;
  // Held while the editor is open: a folder deleted meanwhile stays whole until the editor goes.
  VRef<VDataBarElement> node_;
  bool changed_ = false;
  bool applied_ = false;
  bool closing_ = false;
};
