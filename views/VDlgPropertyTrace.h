#pragma once
// "Trace Appearance" (dialog 151): a colour from the colour list (or the one the trace has, shown
// as "current color", or any colour from the palette) and a pen style, both picked by their
// pictures; with the schemes offered (event contexts) a normalisation scheme instead of the
// colour; and the criteria of "Apply to Matching Traces". The caller sets the values before it
// runs the dialog and reads them after OK. VTraceAppearanceEditor and VContextAppearanceEditor
// are the traces' and the event contexts' way to it; the program installs them at start-up
// (InstallGraphDialogs).
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "datamodel/IContextAppearanceEditor.h"
#include "drawing/ITraceAppearanceEditor.h"
#include "platform/dlg/Dialog.h"
#include "views/VComboBox.h"
#include "views/VComboType.h"

class VDlgPropertyTrace : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 151;
  static constexpr int32_t kColourList = 1024;
  static constexpr int32_t kPenStyleList = 1025;
  static constexpr int32_t kDescriptionEdit = 1027;
  static constexpr int32_t kContextEdit = 1028;
  static constexpr int32_t kPaletteButton = 1201;
  static constexpr int32_t kSchemeList = 1375;
  static constexpr int32_t kMatchFolderCheck = 1409;
  static constexpr int32_t kMatchDescriptionCheck = 1410;
  static constexpr int32_t kMatchContextCheck = 1411;
  static constexpr int32_t kFolderEdit = 1460;
  // The first entry of the scheme list: no scheme.
  static constexpr const char* kNoScheme = "<NONE>";
  // The colour list's last entry, which carries a colour of no fixed entry.
  static constexpr int32_t kCurrentColourIndex = 13;

  // offer_schemes: the preferences' normalisation schemes are offered.
  explicit VDlgPropertyTrace(bool offer_schemes = false, plat::Handle parent = plat::kNullHandle);

  std::string caption;  // the title; empty keeps the template's
  uint32_t colour = 0x000000;
  // GDI pen style 0 to 4; another value shows as "Solid".
  int32_t pen_style = 0;
  // Cleared when the person opened the colour list or used the palette.
  bool colour_untouched = true;
  // The chosen normalisation scheme; empty for none.
  std::string scheme_name;
  bool match_folder = false;
  bool match_description = false;
  bool match_context = false;
  std::string folder_text;
  std::string description_text;
  std::string context_text;

  // Runs the dialog; 1 for OK (the members then hold the choice), 2 for Cancel (also when the
  // dialog cannot be shown).
  int DoModal();

 protected:
  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  void on_ok() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  plat::dlg::LResult on_message(uint32_t message, plat::dlg::WParam wparam,
                                plat::dlg::LParam lparam) override;

 private:
  // The colour list is usable only while no scheme is chosen; without schemes offered the
  // scheme list is not usable.
  void FollowScheme();
  void ChoosePaletteColour();

  bool offer_schemes_;
  VComboBox colours_;
  VComboBox styles_;
  VComboTypeColour colour_kind_;
  VComboTypePenStyle style_kind_;
};

class VTraceAppearanceEditor : public ITraceAppearanceEditor {
 public:
  bool EditAppearance(uint32_t& colour, int32_t& pen_style) override;
  bool EditTraceStyle(uint32_t& colour, int32_t& pen_style, MatchParts& parts) override;
};

class VContextAppearanceEditor : public IContextAppearanceEditor {
 public:
  bool EditContextAppearance(Choice& choice) override;
};

// Installs the graph furniture's dialogs for the traces, labels and rulers of the program.
void InstallGraphDialogs();
