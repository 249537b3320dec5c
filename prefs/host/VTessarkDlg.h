#pragma once
// The modeless tool dialog that holds the data-management control (template 201, "Tessark Data
// Manager"): the control fills the dialog between a row of buttons along the top (one "New"
// button per node type that has a symbol, 1210 to 1219, then Search 1220 and Archive 1221) and
// the path of the active node's folder along the bottom (1209). A "New" button shows its type's
// symbol from the control's node symbols, Search and Archive images 0 and 1 of bitmap 217; each
// button has a tool tip ("New " and the type's name, "Search", "Archive"). The dialog sinks the
// control's
// events 1 to 8; each has a handler that an authoring subclass may override. While the control
// lives the dialog installs it as the data model's data-management control.
//
// The template names the control by its class id; the dialog makes it through the component
// runtime and puts its window where the template places it (control 1170). Without a control
// the dialog is not made.
//
// The dialog's place on the screen is kept in the application's profile, section "Tessark
// Window Position" ("Left", "Right", "Top", "Bottom"); an empty stored rectangle keeps the
// template's place. The place is stored when the dialog goes only where it was moved since it was
// placed: a place the person gave it in another program meanwhile stays. F2 inside the dialog
// hides it; closing it hides it too.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Ptr.h"
#include "platform/dlg/Dialog.h"

namespace plat::gfx {
class ImageList;
}
class VTessark;
class VTessarkDataManagement;

class VTessarkDlg : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 201;
  static constexpr int32_t kControlId = 1170;
  static constexpr int32_t kPathText = 1209;
  static constexpr int32_t kFirstNewButton = 1210;
  static constexpr int32_t kLastNewButton = 1219;
  static constexpr int32_t kSearchButton = 1220;
  static constexpr int32_t kArchiveButton = 1221;
  static constexpr int32_t kMarginLeft = 4;
  static constexpr int32_t kMarginTop = 30;
  static constexpr int32_t kMarginRight = 4;
  static constexpr int32_t kMarginBottom = 20;
  static constexpr const char* kPositionSection = "Tessark Window Position";
  // String ids of the buttons' texts.
  static constexpr uint32_t kNewPrefix = 52091;
  // The pictures of Search and Archive: 12 pixels wide, white is clear.
  static constexpr uint32_t kCommandBitmap = 217;

  VTessarkDlg();
  ~VTessarkDlg() override;

  // Makes the control, then the modeless dialog owned by `parent`. False (nothing made) when
  // the control cannot be made. With `register_installed` an unregistered control of the
  // program's installation registers itself first (VTessark::Create).
  bool Create(plat::Handle parent, bool register_installed = false);
  void Destroy();

  // The control's wrapper; null while the dialog has no window.
  VTessark* GetControl() const;

  bool IsShown() const;
  void Show(bool show);

  // The key that hides the dialog (F2).
  virtual uint32_t GetHideKey() const { return 0x71; }
  virtual void RecalcLayout();
  // The name the dialog registers its program under; the base has none.
  virtual std::string GetHostAppName() const { return {}; }

  // The control's events.
  virtual void OnDataBaseChanging() {}
  virtual void OnDataBaseChanged();
  virtual void OnCreatingNode(const std::string& type);
  virtual void OnEditNode(const std::string& type, int32_t node);
  virtual void OnNodeCreated(const std::string&, int32_t) {}
  virtual void OnEditData(int32_t node, const std::string& type, const std::string& set,
                          const std::string& variable);
  virtual void OnEditFile(const std::string&, int32_t, const std::string&) {}
  virtual void OnNewActiveNode(int32_t node);
  virtual void OnSearch();
  virtual void OnArchive();

  // Keys for the dialog and its controls, before the control sees them: F2 hides the dialog,
  // Alt keys send the focus to the owner, other keys go straight to their window. True when
  // handled.
  bool PreTranslateMessage(const plat::ui::Message& m);

  void UpdateNewButtons();
  void UpdateButtonStates();
  // The tool tips of the "New" buttons ("New " and the type's name), in button order.
  const std::vector<std::string>& GetToolTips() const { return tool_tips_; }
  // The tool-tip control of the buttons; null before the dialog's initialisation.
  plat::Handle GetToolTipControl() const { return tool_tip_; }
  // The image a button shows from its list (node symbols for "New", bitmap 217 for Search and
  // Archive); -1 when it shows its text.
  int32_t GetButtonImage(int32_t id) const;
  // The node the host last opened; 0 when none.
  int32_t GetOpenedNode() const { return opened_node_; }

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  plat::ui::LResult on_message(uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) override;
  // Enter and Escape keep the tool dialog open.
  void on_ok() override {}
  void on_cancel() override { Show(false); }

  // The path text: the node's path cut after its last separator.
  void ShowNodeFolder(int32_t node);
  void RestorePosition();
  void SavePosition();

  int32_t opened_node_ = 0;

 private:
  class EventSink;

  std::unique_ptr<VTessark> control_;
  plat::com::ComPtr<plat::com::Dispatch> sink_;
  std::unique_ptr<VTessarkDataManagement> data_management_;
  plat::Rect control_rect_;  // dialog units, from the template
  bool save_position_ = true;
  // The dialog's place as it was put at its making (nothing before).
  std::optional<plat::Rect> position_as_stored_;
  std::vector<std::string> tool_tips_;
  plat::Handle tool_tip_ = plat::kNullHandle;
  // The control's node symbols, as it handed them at initialisation.
  std::shared_ptr<const plat::gfx::ImageList> symbols_;
  std::unique_ptr<plat::gfx::ImageList> command_images_;
  // The symbol of each "New" button, by button id.
  std::vector<int32_t> new_button_images_;

  // The buttons' commands; a refused call of the control ends them (on_command shows it).
  bool OnButton(uint32_t id, uint16_t code, plat::Handle control);
  void CreateToolTips();
  void SetToolTip(plat::Handle button, const std::string& text);
  void LoadSymbols();
  // Draws an owner-drawn button of the dialog; false for other items.
  bool DrawButton(intptr_t draw_item);
};
