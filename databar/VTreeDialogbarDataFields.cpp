// The data bar's commands that make data objects from outside the report: Paste Special (text
// from the clipboard as a new time series), Insert Web Page, and a folder's description taken
// from a discrete-data field of the data-management control.

#include <cstdlib>
#include <memory>
#include <string>

#include "databar/VTreeDialogbar.h"
#include "databar/rules/VDataBarPastedText.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "platform/dlg/Dialog.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Clipboard.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "prefs/dialogs/VDlgNewDataObject.h"
#include "prefs/host/VDlgDDVTree.h"
#include "prefs/host/VTessarkDispatchError.h"
#include "resources/DataDialogs.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "views/VReportServices.h"
#include "views/VVisualTarget.h"

namespace {

plat::Handle MainWindowOfApp() { return VReportServices::Get().GetMainWindow(); }

// What Paste Special asked last, kept for the program run.
struct SPasteSpecialValues {
  std::string name;
  std::string start = "0.0";
  std::string stop = "1.0";
  std::string unit = "deg";
};

// Hands out a reference to one static object, so the assignment in PasteSpecial changes what the
// next dialog opens with.
SPasteSpecialValues& RememberedPasteValues() {
  static SPasteSpecialValues values;
  return values;
}

// The time series the numbers make, in base units of the unit; null without a value.
VRef<VData> MakeSeries(const VDataBarPastedText& pasted, VUnit* unit) {
  if (pasted.values.empty()) return {};
  // A missing unit leaves the numbers as they are. A scale of zero counts as 1, which keeps the
  // division below defined, while that unit's offset still applies.
  const double scale = unit != nullptr && unit->GetScale() != 0.0 ? unit->GetScale() : 1.0;
  const double offset = unit != nullptr ? unit->GetOffset() : 0.0;
  // Divides first, then adds the offset: with scale 2 and offset 3, a pasted 10 is stored as 10 /
  // 2 + 3 = 8.
  const auto base = [&](double number) { return number / scale + offset; };
  VRef<VData> series;
  if (pasted.vectors) {
    series = MakeRef<VDataTimeVectors>();
    for (const auto& v : pasted.values)
      series->AppendValue(std::make_unique<VVector>(base(v[0]), base(v[1]), base(v[2]), unit),
                          nullptr);
  } else {
    series = MakeRef<VDataTimeDoubles>();
    for (const auto& v : pasted.values)
      series->AppendValue(std::make_unique<VDouble>(base(v[0]), unit), nullptr);
  }
  return series;
}

}  // namespace

// Holds only while the current tree itself has the focus and a folder is selected, so a paste in
// another control is not taken for a new series.
bool VTreeDialogbar::CanPasteText() const {
  VDataTreeCtrl* tree = GetCurrentTree();
  if (tree == nullptr || GetFocusedView() != tree->handle() || SelectedFolder() == nullptr)
    return false;
  // Copied nodes go first: while they can be pasted, text on the clipboard is not offered.
  if (VReportServices::Get().CanPasteNodes()) return false;
  return plat::ui::is_clipboard_format_available(plat::ui::cf::kText) ||
         plat::ui::is_clipboard_format_available(plat::ui::cf::kUnicodeText);
}

// Reads the clipboard, asks for name, period and unit, and puts the resulting series into the
// selected folder. Each early return comes before AddElement, so a cancelled or failed paste
// leaves the folder as it was.
void VTreeDialogbar::PasteSpecial() {
  VTreeNode* folder = SelectedFolder();
  if (folder == nullptr) return;
  // The clipboard is shared by all programs, so it is open only while the text is copied out and
  // is closed before the modal dialog waits for the person.
  if (!plat::ui::open_clipboard(handle())) return;
  const std::optional<std::string> text = plat::ui::clipboard_text();
  plat::ui::close_clipboard();
  if (!text) return;

  SPasteSpecialValues& remembered = RememberedPasteValues();
  VDlgNewDataObject dialog(MainWindowOfApp());
  dialog.m_name = remembered.name;
  dialog.m_start = remembered.start;
  dialog.m_stop = remembered.stop;
  dialog.m_unit = remembered.unit;
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  // Stored on OK, before the text is parsed, so the entries are kept even when the text turns out
  // to hold no values.
  remembered = {dialog.m_name, dialog.m_start, dialog.m_stop, dialog.m_unit};

  VUnit* unit = VUnitManager::Instance().FindUnit(dialog.m_unit);
  const VDataBarPastedText pasted = VDataBarPastedText::Parse(*text);
  VRef<VData> series = MakeSeries(pasted, unit);
  if (!series) return;
  // strtod reads the leading number and gives 0 where there is none: "2.5 s" becomes 2.5 and "abc"
  // becomes 0.
  const VRange period(std::strtod(dialog.m_start.c_str(), nullptr),
                      std::strtod(dialog.m_stop.c_str(), nullptr),
                      VUnitManager::Instance().FindUnit("s"));
  // Frames count from zero and the last one is included: five values give 0 to 4. MakeSeries
  // returned null for an empty list, so the end can't be -1 here.
  const VRange frames(0.0, static_cast<double>(pasted.values.size()) - 1.0);
  series->SetProperty("TimePeriod", std::string(), &period);
  series->SetProperty("FrameRange", std::string(), &frames);
  series->SetName(dialog.m_name);
  series->SetContextName(std::string());
  folder->AddElement(series.get());
  // A template's placeholder is saved without data: one the person pastes a series into holds it
  // from now on, and so no longer waits for a trial's.
  if (folder->IsPlaceholder()) folder->SetPlaceholder(0, false);
  FillValueList(folder);
}

// Returns false only when there is no data source or no root to put the page in; a cancelled
// dialog or an empty text returns true with nothing added.
bool VTreeDialogbar::InsertWebPage() {
  VDataBarPages::STreeLinks* page = pages_.GetCurrent();
  VDataSource* source = page != nullptr ? page->source : nullptr;
  if (source == nullptr) return false;
  VDlgEnterText dialog;
  dialog.m_caption = plat::res::load_string(resources::ids::kDataBarEnterWebPage);
  if (dialog.DoModal() != 1 || dialog.m_text.empty()) return true;
  VTreeNode* root = source->GetRoot();
  if (root == nullptr) return false;
  VRef<VDataHTML> page_object = MakeRef<VDataHTML>();
  page_object->SetName(dialog.m_text);
  VTreeNode* folder = root->FindNodeOfType(element_type::kMultimediaFiles);
  // Declared outside the branch so that a newly made folder is still referenced here while the
  // page is added and the data bar updated.
  VRef<VTreeNode> made;
  if (folder == nullptr) {
    made = MakeRef<VTreeNode>(element_type::kMultimediaFiles);
    root->AddChild(made.get(), true);
    folder = made.get();
  }
  // The page joins its folder before the data bar is updated and before a pane is asked to show
  // it.
  folder->AddElement(page_object.get());
  source->UpdateDataBar(folder, false);
  VReportServices::Get().VisualiseInActiveFrame(page_object.get(), VVisualTarget::kKindHtml);
  return true;
}

// Returns false only without a selected folder. A missing control, a folder without a node file, a
// cancelled dialog and a dispatch error all return true and leave the descriptions unchanged.
bool VTreeDialogbar::TessarkDescription() {
  VTreeNode* folder = SelectedFolder();
  if (folder == nullptr) return false;
  VTessark* control = VReportServices::Get().GetTessarkControl();
  if (control == nullptr) return true;
  const std::string node_file = folder->FindNodeFile();
  if (node_file.empty()) return true;
  VDlgDDVTree dialog(control, node_file, MainWindowOfApp());
  // A dispatch error thrown while the dialog runs is reported and ends the command here, before
  // anything is written to the folder.
  try {
    if (dialog.do_modal() != plat::dlg::kIdOk) return true;
  } catch (const VTessarkDispatchError& error) {
    error.Report();
    return true;
  }
  folder->SetDescriptions(dialog.m_data_type_text, dialog.m_value);
  if (VDataSource* source = folder->GetDataSource()) source->UpdateDataBar(folder, true);
  VReportServices::Get().SetActiveDataModified();
  return true;
}
