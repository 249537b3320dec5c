/*
 * Lets a person choose a line colour, a pen style and, where offered, a colour scheme, and puts
 * this dialog behind the editor interfaces. Two VComboBox lists hold the values while the combo
 * controls hold the matching texts, so an index in a control must mean the same entry in its list.
 * A new selection moves the list's current entry, and on_ok takes colour and style from the lists
 * but the scheme from its control. The editors copy the caller's values in, run the dialog and
 * copy them out only after OK. InstallGraphDialogs registers one long-lived instance of each
 * editor.
 */
#include "views/VDlgPropertyTrace.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/dlg/CommonDialogs.h"
#include "platform/dlg/DataExchange.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "views/VDlgPropertyFont.h"
#include "views/VDlgSelectEvents.h"
#include "views/VDlgThumbnailLayout.h"

namespace ctl = plat::ctl;
namespace ui = plat::ui;

namespace {

intptr_t PickerMessage(plat::Handle control, uint32_t message, ui::WParam wparam = 0,
                       ui::LParam lparam = 0) {
  // A missing control answers like a failed combo message, with a negative value, so callers need
  // just one test for both.
  if (control == plat::kNullHandle) return ctl::kCbErr;
  return ui::send_message(control, message, wparam, lparam);
}

void AddPickerText(plat::Handle combo, const std::string& text) {
  PickerMessage(combo, ctl::cb::kAddString, 0, reinterpret_cast<ui::LParam>(text.c_str()));
}

std::string PickerItemText(plat::Handle combo, intptr_t index) {
  const auto length = PickerMessage(combo, ctl::cb::kGetLbTextLen, static_cast<ui::WParam>(index));
  // An index without an entry gives a negative length and so an empty text.
  if (length < 0) return {};
  // The control also writes a terminating zero, hence one character more: a text of 3 gets a
  // buffer of 4 and is cut back to 3 afterwards.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  PickerMessage(combo, ctl::cb::kGetLbText, static_cast<ui::WParam>(index),
                reinterpret_cast<ui::LParam>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// Fills a picker's control with the list's texts and selects the index.
void FillPicker(plat::Handle combo, const VComboBox& list, int32_t selected) {
  for (int32_t i = 0; i < list.GetCount(); ++i) AddPickerText(combo, list.GetItem(i).text);
  PickerMessage(combo, ctl::cb::kSetCurSel, static_cast<ui::WParam>(selected));
}

}  // namespace

VDlgPropertyTrace::VDlgPropertyTrace(bool offer_schemes, plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), offer_schemes_(offer_schemes) {}

int VDlgPropertyTrace::DoModal() {
  return do_modal() == plat::dlg::kIdOk ? plat::dlg::kIdOk : plat::dlg::kIdCancel;
}

void VDlgPropertyTrace::do_data_exchange(plat::dlg::DataExchange& dx) {
  // The check exchange works on integers, so the flags pass through locals; the texts are
  // exchanged with the members directly.
  int32_t folder = match_folder ? 1 : 0;
  int32_t description = match_description ? 1 : 0;
  int32_t context = match_context ? 1 : 0;
  dx.check(kMatchFolderCheck, folder);
  dx.check(kMatchDescriptionCheck, description);
  dx.check(kMatchContextCheck, context);
  dx.text(kFolderEdit, folder_text);
  dx.text(kDescriptionEdit, description_text);
  dx.text(kContextEdit, context_text);
  // When the controls are being filled there is nothing to take back, and the flags stay
  // untouched.
  if (!dx.saving()) return;
  match_folder = folder != 0;
  match_description = description != 0;
  match_context = context != 0;
}

bool VDlgPropertyTrace::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  if (!caption.empty()) ui::set_window_text(handle(), caption);

  const plat::Handle schemes = item(kSchemeList);
  // This entry comes first whether or not schemes are offered. Row 0 therefore means no scheme,
  // which FollowScheme and on_ok rely on.
  AddPickerText(schemes, kNoScheme);
  intptr_t scheme = -1;
  if (offer_schemes_) {
    const VPreferences& preferences = VPreferences::Instance();
    // The list ends at the first index that has no scheme. Scheme i lands in row i + 1, below the
    // entry for none.
    for (int32_t i = 0; const SNormInfo* s = preferences.GetNormScheme(i); ++i) {
      AddPickerText(schemes, s->name);
    }
    if (!scheme_name.empty()) {
      // A start index of -1 makes the search cover the list from its top.
      scheme = PickerMessage(schemes, ctl::cb::kSelectString, static_cast<ui::WParam>(-1),
                             reinterpret_cast<ui::LParam>(scheme_name.c_str()));
    }
  }
  // Reached when schemes are not offered, when no name was given and when the name is not in the
  // list; each shows the first row.
  if (scheme < 0) PickerMessage(schemes, ctl::cb::kSetCurSel, 0);

  colours_ = VComboBox::ColourList(colour);
  const int32_t colour_index = colours_.FindValue(colour);  // "current color" at the latest
  // Selecting by message sends no change notification, so the list's own current entry is set
  // here. Without it, OK with nothing touched would not find the starting colour there.
  colours_.SetCurrent(colours_.GetItem(colour_index));
  FillPicker(item(kColourList), colours_, colour_index);

  styles_ = VComboBox::PenStyleList();
  const int32_t found = styles_.FindValue(static_cast<uint32_t>(pen_style));
  const int32_t style_index = found < 0 ? 0 : found;  // another style shows as "Solid"
  styles_.SetCurrent(styles_.GetItem(style_index));
  FillPicker(item(kPenStyleList), styles_, style_index);

  // Has to follow the scheme selection above, which it reads to decide whether the colour list is
  // enabled.
  FollowScheme();
  return true;
}

void VDlgPropertyTrace::FollowScheme() {
  if (!offer_schemes_) {
    ui::enable_window(item(kSchemeList), false);
    return;
  }
  // Row 0 and "nothing selected" (negative) both leave the colour to the person; from row 1 on the
  // scheme takes its place and the list is disabled. The pen style stays open to choice in either
  // case.
  ui::enable_window(item(kColourList), PickerMessage(item(kSchemeList), ctl::cb::kGetCurSel) <= 0);
}

void VDlgPropertyTrace::ChoosePaletteColour() {
  plat::dlg::ColorDialog palette(colour);
  if (palette.do_modal() != plat::dlg::kIdOk) return;
  colour = palette.color();
  // "current color" keeps its text and takes the colour.
  colours_.SetItem(kCurrentColourIndex, {colours_.GetItem(kCurrentColourIndex).text, colour});
  const plat::Handle list = item(kColourList);
  PickerMessage(list, ctl::cb::kSetCurSel, kCurrentColourIndex);
  // The selected row may be the same as before while its colour is new, so the control is
  // repainted explicitly, and at once.
  ui::invalidate_rect(list, nullptr, true);
  ui::update_window(list);
  colour_untouched = false;
}

bool VDlgPropertyTrace::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  switch (static_cast<int32_t>(id)) {
    case kPaletteButton:
      if (code != ctl::bn::kClicked) return false;
      ChoosePaletteColour();
      return true;
    case kColourList:
    case kPenStyleList: {
      VComboBox& list = id == kColourList ? colours_ : styles_;
      // Opening the colour list already counts as touching the colour, even if the same entry is
      // kept. The pen style list shares this branch but leaves the flag alone.
      if (code == ctl::cbn::kDropDown && id == kColourList) colour_untouched = false;
      if (code == ctl::cbn::kSelChange) {
        const intptr_t index = PickerMessage(item(static_cast<int32_t>(id)), ctl::cb::kGetCurSel);
        // A negative index means no selection; the list then keeps its current entry.
        if (index >= 0) list.SetCurrent(list.GetItem(static_cast<int32_t>(index)));
      }
      return true;
    }
    case kSchemeList:
      if (code == ctl::cbn::kSelChange) FollowScheme();
      return true;
    default:
      return plat::dlg::Dialog::on_command(id, code, control);
  }
}

plat::dlg::LResult VDlgPropertyTrace::on_message(uint32_t message, plat::dlg::WParam wparam,
                                                 plat::dlg::LParam lparam) {
  if (message == ctl::msg::kDrawItem && lparam != 0) {
    const auto& request = *reinterpret_cast<const ctl::DrawItemRequest*>(lparam);
    if (request.control_id == static_cast<uint32_t>(kColourList)) {
      // Painted from the same list that on_ok reads, so the entry seen is the entry returned.
      DrawComboItem(colours_, colour_kind_, request);
      return 1;
    }
    if (request.control_id == static_cast<uint32_t>(kPenStyleList)) {
      DrawComboItem(styles_, style_kind_, request);
      return 1;
    }
  }
  return plat::dlg::Dialog::on_message(message, wparam, lparam);
}

void VDlgPropertyTrace::on_ok() {
  // Both values are returned even when a scheme is chosen; the disabled colour list still has its
  // current entry.
  colour = colours_.GetCurrent().value;
  pen_style = static_cast<int32_t>(styles_.GetCurrent().value);
  const plat::Handle schemes = item(kSchemeList);
  const intptr_t scheme = PickerMessage(schemes, ctl::cb::kGetCurSel);
  // Row 0 gives an empty name, and so does a failed query. Row 2 gives the text of the second
  // scheme.
  scheme_name = scheme > 0 ? PickerItemText(schemes, scheme) : std::string();
  plat::dlg::Dialog::on_ok();
}

bool VTraceAppearanceEditor::EditAppearance(uint32_t& colour, int32_t& pen_style) {
  VDlgPropertyTrace dialog;
  dialog.colour = colour;
  dialog.pen_style = pen_style;
  // The caller's colour and style are written only after OK, so on false they are unchanged.
  if (dialog.DoModal() != plat::dlg::kIdOk) return false;
  colour = dialog.colour;
  pen_style = dialog.pen_style;
  return true;
}

bool VTraceAppearanceEditor::EditTraceStyle(uint32_t& colour, int32_t& pen_style,
                                            MatchParts& parts) {
  VDlgPropertyTrace dialog;
  dialog.colour = colour;
  dialog.pen_style = pen_style;
  // The texts travel both ways, but the match flags only come out: the dialog starts from its own
  // defaults, not from the flags in parts.
  dialog.folder_text = parts.folder;
  dialog.description_text = parts.description;
  dialog.context_text = parts.context;
  if (dialog.DoModal() != plat::dlg::kIdOk) return false;
  colour = dialog.colour;
  pen_style = dialog.pen_style;
  parts = {dialog.folder_text,  dialog.description_text,  dialog.context_text,
           dialog.match_folder, dialog.match_description, dialog.match_context};
  return true;
}

bool VContextAppearanceEditor::EditContextAppearance(Choice& choice) {
  // Here the schemes are offered, so an empty scheme after OK means that none was chosen.
  VDlgPropertyTrace dialog(true);
  dialog.caption = choice.caption;
  dialog.colour = choice.colour;
  dialog.pen_style = static_cast<int32_t>(choice.pen_style);
  dialog.scheme_name = choice.scheme;
  if (dialog.DoModal() != plat::dlg::kIdOk) return false;
  choice.colour = dialog.colour;
  choice.pen_style = static_cast<uint32_t>(dialog.pen_style);
  choice.scheme = dialog.scheme_name;
  return true;
}

void InstallGraphDialogs() {
  // The interfaces are given plain addresses, so the editors are static: they last until the
  // program ends, and a repeated call installs the same objects again.
  static VTraceAppearanceEditor appearance;
  static VContextAppearanceEditor context_appearance;
  static VLabelAreaEditor labels;
  static VAxisRangeEditor ranges;
  ITraceAppearanceEditor::Install(&appearance);
  IContextAppearanceEditor::Install(&context_appearance);
  ILabelEditor::Install(&labels);
  IRangeEditor::Install(&ranges);
  static VGraphPageEditor pages;
  IGraphPageEditor::Install(&pages);
  static VEventSelector events;
  IEventSelector::Install(&events);
}
