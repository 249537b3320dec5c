/*
 * Runs the segment page of the appearance sheet, and the sheet itself. The sheet function copies
 * the settings into two pages, runs them modally and copies the pages back only when OK ended the
 * sheet. The drawing kind travels in a field of the page, while the mesh file travels through one
 * shared name that the page looks up when it initialises and writes when it is left.
 */
#include "modeldialogs/VDlgAppearenceSegment.h"

#include "modeldialogs/ModelDialogControls.h"
#include "platform/base/AsciiCase.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/files/FolderListing.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "views/VDlgAppearenceDisplaySet.h"
#include "views/VPropertySheet.h"

using namespace model_dialogs;
namespace ctl = plat::ctl;

// The function-local static is returned by reference, so callers assign to it directly.
std::string& CurrentSegmentMeshName() {
  static std::string name;
  return name;
}

VDlgAppearenceSegment::VDlgAppearenceSegment() : plat::dlg::PropertyPage(kTemplateId) {}

bool VDlgAppearenceSegment::on_init_dialog() {
  plat::dlg::PropertyPage::on_init_dialog();
  const plat::Handle files = item(kMeshFileControl);
  const std::string folder = VPreferences::Instance().mesh_directory;
  if (!folder.empty()) {
    for (const std::string& name : plat::files::list_names(folder + "/*.obj")) {
      AddComboItem(files, plat::ascii_lowered(name));
    }
  }
  // A name that is not in the list falls back to entry 0, which on_kill_active then stores if the
  // page is left with the mesh kind.
  const int32_t chosen = FindComboExact(files, CurrentSegmentMeshName());
  SelectCombo(files, chosen >= 0 ? chosen : 0);
  // With kind -1 no index matches, so each button is cleared.
  for (size_t i = 0; i < std::size(kKindControls); ++i) {
    plat::ui::send_message(item(kKindControls[i]), ctl::bm::kSetCheck,
                           static_cast<int32_t>(i) == kind ? 1 : 0, 0);
  }
  Enable(files, kind == kMeshKind);
  return true;
}

bool VDlgAppearenceSegment::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const auto control_id = static_cast<int32_t>(id);
  for (size_t i = 0; i < std::size(kKindControls); ++i) {
    if (control_id == kKindControls[i] && code == ctl::bn::kClicked) {
      // The position in kKindControls is the kind, so that table's order carries meaning: control
      // 1028 gives 2.
      kind = static_cast<int32_t>(i);
      Enable(item(kMeshFileControl), kind == kMeshKind);
      return true;
    }
  }
  return plat::dlg::PropertyPage::on_command(id, code, control);
}

bool VDlgAppearenceSegment::on_kill_active() {
  if (!plat::dlg::PropertyPage::on_kill_active()) return false;
  if (kind == kMeshKind) {
    const plat::Handle files = item(kMeshFileControl);
    const int32_t index = ComboSelection(files);
    // Without a selection, as with an empty folder, the previous name stays.
    if (index >= 0) CurrentSegmentMeshName() = ComboItemText(files, index);
  }
  return true;
}

bool EditDisplaySetAppearanceBySheet(SDisplaySetAppearance& settings) {
  VPropertySheet sheet(settings.title);
  VDlgAppearenceDisplaySet sticks;
  sticks.stick_type = settings.stick_shape;
  sticks.width_mode = settings.stick_mode;
  sticks.constant_width.SetValue(settings.absolute);
  sticks.proportional_width.SetValue(settings.relative);
  sticks.length_fraction.SetValue(settings.fraction);
  VDlgAppearenceSegment segments;
  segments.kind = settings.segment_shape;
  // Set before the sheet runs, because the page looks the name up while it initialises.
  if (!settings.mesh_file.empty()) CurrentSegmentMeshName() = settings.mesh_file;
  sheet.add_page(sticks);
  sheet.add_page(segments);
  sheet.Prepare();
  if (sheet.do_modal() != plat::dlg::kIdOk) return false;
  // A page never shown keeps the values it was given.
  settings.stick_shape = sticks.stick_type;
  settings.stick_mode = sticks.width_mode;
  settings.absolute = sticks.constant_width.GetValue();
  settings.relative = sticks.proportional_width.GetValue();
  settings.fraction = sticks.length_fraction.GetValue();
  settings.segment_shape = segments.kind;
  settings.mesh_file = CurrentSegmentMeshName();
  return true;
}
