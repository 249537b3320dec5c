/*
 * Edits a muscle in place: list choices, colours and wrap objects reach it as the person makes
 * them, not at OK. Control notices enter through on_command, which changes the muscle, enables the
 * dependent fields and marks the editor changed. The name and numbers go through do_data_exchange,
 * which on_ok triggers before it checks that both segments are set. The colour range is also held
 * in range_from_ and range_to_, which can run ahead of the definition until a save, and filling_
 * keeps texts set by code from counting as changes.
 */
#include "modeldialogs/VDlgEditMuscle.h"

#include <cstdio>

#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "modeldialogs/ModelDialogControls.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VCustomButton.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "resources/ModelBuildingResources.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VKinematicModelUnits.h"

using namespace model_dialogs;
namespace et = element_type;
namespace ctl = plat::ctl;

namespace {

constexpr uint32_t kMuscleModelsFolder = 46;
constexpr const char* kNone = "<None>";
constexpr double kLargest = 1e30;

// The names of the data objects of the first folder of the type under the root, each with its
// object as item data.
void AddDataNames(plat::Handle combo, VTreeNode* root, uint32_t type) {
  VTreeNode* folder = root ? root->FindNodeOfType(type) : nullptr;
  // A null root or a missing folder adds nothing, so callers can pass the result of an ancestor
  // search without testing it.
  if (!folder) return;
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    VData* data = folder->GetData(i);
    AddComboItem(combo, data->GetDisplayName(), reinterpret_cast<intptr_t>(data));
  }
}

// Reads a leading number and ignores what follows, so "12 mm" gives 12. Text without a number
// returns false and leaves value as it was, which lets the caller preload a fallback.
bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  value = parsed;
  return true;
}

}  // namespace

VDlgEditMuscle::VDlgEditMuscle(VDataMuscle& muscle, VTreeNode& subject, plat::Handle parent)
    : VDlgNonModal(&muscle, &subject, kTemplateId, parent) {
  range_from_ = muscle.GetDefinition().colour_minimum;
  range_to_ = muscle.GetDefinition().colour_maximum;
}

VDlgEditMuscle::~VDlgEditMuscle() = default;

VDataMuscle& VDlgEditMuscle::GetMuscle() const { return *static_cast<VDataMuscle*>(GetElement()); }

bool VDlgEditMuscle::IsNewElement() const { return GetElement() != nullptr && GetMuscle().IsNew(); }

// Writes both colours and the threshold's place in the range as one text, "low-high-where". A
// range of 20 to 60 with a threshold of 30 gives (30 - 20) / (60 - 20), printed as 0.250000. The
// place stays -1 for a gradual blend, and for a range of no width, which would otherwise divide by
// zero.
std::string VDlgEditMuscle::ColourRangeText() const {
  const VDataMuscle::SDefinition& d = GetMuscle().GetDefinition();
  double where = -1.0;
  if (!d.blend && d.colour_maximum != d.colour_minimum) {
    where = (d.threshold - d.colour_minimum) / (d.colour_maximum - d.colour_minimum);
  }
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%d-%d-%f", static_cast<int>(d.low_colour),
                static_cast<int>(d.high_colour), where);
  return buffer;
}

bool VDlgEditMuscle::on_init_dialog() {
  // Filling sets control texts, which can raise change notices; the flag stays up to the end so
  // that on_command does not take them for the person's edits.
  filling_ = true;
  VDlgNonModal::on_init_dialog();
  VDataMuscle& muscle = GetMuscle();
  const VDataMuscle::SDefinition& d = muscle.GetDefinition();
  FillSegments(kOriginSegmentControl, muscle.GetOriginSegment());
  FillSegments(kInsertionSegmentControl, muscle.GetInsertionSegment());
  FillNamedCombo(kModelControl, kMuscleModelsFolder, GetNode(), muscle.GetMuscleModel());
  // Channels are listed from the file node above the subject, whereas muscle models come from the
  // subject itself.
  FillNamedCombo(kChannelControl, et::kAnalogueData, GetNode()->FindAncestorOfType(et::kFile),
                 muscle.GetEmgChannel());
  const plat::Handle unit = item(kUnitControl);
  ResetCombo(unit);
  AddComboItem(unit, "Percent");
  AddComboItem(unit, "Volt");
  SelectCombo(unit, d.normalise ? 0 : 1);
  plat::ui::send_message(item(kGradualControl), ctl::bm::kSetCheck, d.blend ? 1 : 0, 0);
  plat::ui::send_message(item(kThresholdedControl), ctl::bm::kSetCheck, d.blend ? 0 : 1, 0);
  for (int32_t id : {kLowColourControl, kHighColourControl, kColourRangeControl}) {
    std::unique_ptr<VCustomButton> button;
    if (id == kColourRangeControl) {
      button = std::make_unique<VColourRangeButton>();
    } else {
      button = std::make_unique<VColourButton>();
    }
    // Only a button that took over its control is kept. buttons_ then owns it, and FindButton
    // searches there for value updates and drawing.
    if (prefs_dialogs::AdoptControl(*button, item(id))) buttons_.push_back(std::move(button));
  }
  const plat::Handle wraps = item(kWrapChoiceControl);
  ResetCombo(wraps);
  AddDataNames(wraps, GetNode(), et::kWrapObjects);
  SelectCombo(wraps, 0);
  FillWrapList();
  RefreshColourButtons();
  // Both calls read list selections, so they must follow the filling of the model and channel
  // lists.
  EnableModelFields();
  EnableChannelFields();
  filling_ = false;
  return true;
}

// Lists the segment folders under the subject by folder name, each with its segment data as item
// data; a folder without such data is still listed, with null. The current segment is remembered
// by name and looked up once the list is complete. If none is current, the list is left without a
// selection.
void VDlgEditMuscle::FillSegments(int32_t control, const VData* current) {
  const plat::Handle combo = item(control);
  ResetCombo(combo);
  std::vector<VTreeNode*> segments;
  GetNode()->CollectNodesOfType(et::kSegment, segments);
  std::string current_name;
  for (VTreeNode* node : segments) {
    auto* folder = dynamic_cast<VTreeNodeSegment*>(node);
    VData* data = folder ? folder->GetSegmentData() : nullptr;
    AddComboItem(combo, node->GetDisplayName(), reinterpret_cast<intptr_t>(data));
    if (data && data == current) current_name = node->GetDisplayName();
  }
  SelectCombo(combo, current_name.empty() ? -1 : FindComboExact(combo, current_name));
}

// Entry 0 is the "none" choice, so a selection above 0 means a real object; EnableModelFields and
// EnableChannelFields rely on this. A current object that is not found in the list also shows as
// entry 0.
void VDlgEditMuscle::FillNamedCombo(int32_t control, uint32_t folder_type, VTreeNode* root,
                                    const VData* current) {
  const plat::Handle combo = item(control);
  ResetCombo(combo);
  AddComboItem(combo, kNone, 0);
  AddDataNames(combo, root, folder_type);
  int32_t shown = 0;
  if (current) {
    const int32_t found = FindComboPrefix(combo, current->GetDisplayName());
    if (found >= 0) shown = found;
  }
  SelectCombo(combo, shown);
}

void VDlgEditMuscle::FillWrapList() {
  const plat::Handle list = item(kWrapListControl);
  ResetList(list);
  for (VDataWrapObject* wrap : GetMuscle().GetWrapObjects()) {
    AddListItem(list, wrap->GetDisplayName());
  }
  // Refilling drops the selection, so deleting stays disabled until on_command sees a new one.
  Enable(item(kDeleteWrapControl), false);
}

void VDlgEditMuscle::EnableModelFields() {
  const bool model = ComboSelection(item(kModelControl)) > 0;
  for (int32_t id : kParameterControls) Enable(item(id), model);
}

void VDlgEditMuscle::EnableChannelFields() {
  const bool channel = ComboSelection(item(kChannelControl)) > 0;
  for (int32_t id :
       {kRangeFromControl, kRangeToControl, kUnitControl, kGradualControl, kThresholdedControl}) {
    Enable(item(id), channel);
  }
  // The threshold has a second condition, blend being off, so it is settled in its own method,
  // which the gradual and thresholded buttons also call.
  EnableThreshold();
}

void VDlgEditMuscle::EnableThreshold() {
  const bool channel = ComboSelection(item(kChannelControl)) > 0;
  Enable(item(kThresholdControl), channel && !GetMuscle().GetDefinition().blend);
}

void VDlgEditMuscle::do_data_exchange(plat::dlg::DataExchange& dx) {
  VDataMuscle& muscle = GetMuscle();
  VDataMuscle::SDefinition& d = muscle.GetDefinition();
  dx.text(kNameControl, muscle.GetEditName());
  // The points show in the model file's metres in their segment's frame; the muscle holds them
  // in lengths of the segment.
  const double origin_length = kinematic_units::SegmentLength(muscle.GetOriginSegment());
  const double insertion_length = kinematic_units::SegmentLength(muscle.GetInsertionSegment());
  for (int i = 0; i < 3; ++i) {
    // A point held as 0.5 on a segment 0.4 long shows as 0.2, and saving divides by 0.4 to get 0.5
    // back.
    double origin = d.origin_point[i] * origin_length;
    dx.number(kOriginControls[static_cast<size_t>(i)], origin);
    double insertion = d.insertion_point[i] * insertion_length;
    dx.number(kInsertionControls[static_cast<size_t>(i)], insertion);
    // Only a save writes the points back. Merely showing them would otherwise pass them through a
    // multiplication and a division that can round them.
    if (dx.saving()) {
      d.origin_point[i] = origin / origin_length;
      d.insertion_point[i] = insertion / insertion_length;
    }
  }
  // One index pairs this array with kParameterControls, so both must keep the same order.
  double* parameters[] = {&d.maximum_force, &d.optimal_fibre_length, &d.tendon_slack_length,
                          &d.pennation_angle, &d.maximum_velocity};
  for (size_t i = 0; i < kParameterControls.size(); ++i) {
    double value = *parameters[i];
    dx.number(kParameterControls[i], value);
    dx.range(value, 0.0, kLargest);
    *parameters[i] = value;
  }
  dx.number(kRangeFromControl, range_from_);
  dx.range(range_from_, 0.0, 100.0);
  dx.number(kRangeToControl, range_to_);
  dx.range(range_to_, 0.0, 100.0);
  double threshold = d.threshold;
  dx.number(kThresholdControl, threshold);
  dx.range(threshold, 0.0, 100.0);
  d.threshold = threshold;
  // This also brings in a bound that KeepRangeSound moved without storing it in the definition.
  if (dx.saving()) {
    d.colour_minimum = range_from_;
    d.colour_maximum = range_to_;
  }
}

// Runs when a range or threshold field loses the focus and restores from < to with the threshold
// between them. The texts are parsed over the held values, so an unreadable field keeps its last
// number. With from 50, to 40 and threshold 45, to becomes 51, and as 50 exceeds 45 the threshold
// moves to the middle, 50.5.
void VDlgEditMuscle::KeepRangeSound(int32_t left) {
  double from = range_from_;
  double to = range_to_;
  VDataMuscle::SDefinition& d = GetMuscle().GetDefinition();
  double threshold = d.threshold;
  ParseNumber(GetText(item(kRangeFromControl)), from);
  ParseNumber(GetText(item(kRangeToControl)), to);
  ParseNumber(GetText(item(kThresholdControl)), threshold);
  bool moved = false;
  if (from >= to) {
    to = from + 1.0;
    moved = true;
  }
  // The threshold is tested after the bounds are settled, because the midpoint is taken from both.
  if (from > threshold) {
    threshold = (from + to) / 2.0;
    moved = true;
  }
  if (to < threshold) {
    threshold = (from + to) / 2.0;
    moved = true;
  }
  range_from_ = from;
  range_to_ = to;
  d.threshold = threshold;
  // Only the bound whose field was left goes into the definition now; the other waits in its
  // member for the next save. The threshold is stored whichever field was left.
  if (left == kRangeFromControl) d.colour_minimum = from;
  if (left == kRangeToControl) d.colour_maximum = to;
  if (moved) {
    // Setting the texts can raise change notices, so they are silenced and the correction is
    // marked once below. The earlier flag value is restored, not simply false, so that a call made
    // during filling would not end the filling state.
    const bool was_filling = filling_;
    filling_ = true;
    SetText(item(kRangeFromControl), FormatNumber(from));
    SetText(item(kRangeToControl), FormatNumber(to));
    SetText(item(kThresholdControl), FormatNumber(threshold));
    filling_ = was_filling;
    MarkChanged();
  }
  // Needed even when no value was corrected, since an accepted edit also shifts the threshold's
  // place on the range button.
  RefreshColourButtons();
}

void VDlgEditMuscle::RefreshColourButtons() {
  const VDataMuscle::SDefinition& d = GetMuscle().GetDefinition();
  const std::pair<int32_t, std::string> values[] = {
      {kLowColourControl, std::to_string(static_cast<int32_t>(d.low_colour))},
      {kHighColourControl, std::to_string(static_cast<int32_t>(d.high_colour))},
      {kColourRangeControl, ColourRangeText()}};
  for (const auto& [id, text] : values) {
    // A control that was not adopted has no button here and is skipped. The new text shows only
    // after a repaint, hence the invalidation.
    if (VCustomButton* button = FindButton(item(id))) {
      button->SetValueText(text);
      plat::ui::invalidate_rect(button->handle(), nullptr, true);
    }
  }
}

// The pointer is borrowed: buttons_ keeps ownership. Null means the window is not one of the
// adopted buttons.
VCustomButton* VDlgEditMuscle::FindButton(plat::Handle window) const {
  for (const auto& button : buttons_) {
    if (button->handle() == window) return button.get();
  }
  return nullptr;
}

void VDlgEditMuscle::ChooseColour(int32_t control) {
  VDataMuscle::SDefinition& d = GetMuscle().GetDefinition();
  // A reference into the definition, so the assignment below changes the muscle at once; a
  // dismissed prompt returns before reaching it.
  uint32_t& colour = control == kLowColourControl ? d.low_colour : d.high_colour;
  plat::prompt::ColorRequest request;
  request.initial = static_cast<plat::Color>(colour);
  const std::optional<plat::Color> chosen = plat::prompt::choose_color(request);
  if (!chosen) return;
  colour = static_cast<uint32_t>(*chosen);
  RefreshColourButtons();
  MarkChanged();
}

bool VDlgEditMuscle::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  // Notices that arrive during closing are swallowed here, before the muscle is touched.
  if (IsClosing()) return true;
  const auto control_id = static_cast<int32_t>(id);
  VDataMuscle& muscle = GetMuscle();
  VDataMuscle::SDefinition& d = muscle.GetDefinition();
  // What the lists offer as the report holds it now: an object deleted in the data bar while
  // the editor is open gives none.
  const auto chosen_data = [this](int32_t combo_id) -> VData* {
    const plat::Handle combo = item(combo_id);
    switch (combo_id) {
      case kOriginSegmentControl:
      case kInsertionSegmentControl:
        return ChosenSegment(combo, GetNode());
      case kModelControl:
        return ChosenFolderData(combo, GetNode(), kMuscleModelsFolder);
      case kChannelControl:
        return ChosenFolderData(combo, GetNode()->FindAncestorOfType(et::kFile), et::kAnalogueData);
      case kWrapChoiceControl:
        return ChosenFolderData(combo, GetNode(), et::kWrapObjects);
      default:
        return nullptr;
    }
  };
  // The wrap list is settled by its id ahead of the code tests, so none of its notices reach the
  // branches below.
  if (control_id == kWrapListControl) {
    if (code == ctl::lbn::kSelChange) {
      Enable(item(kDeleteWrapControl), ListSelection(item(kWrapListControl)) >= 0);
    }
    return true;
  }
  if (code == ctl::en::kChange) {
    if (!filling_) MarkChanged();
    return true;
  }
  if (code == ctl::en::kKillFocus) {
    if (control_id == kRangeFromControl || control_id == kRangeToControl ||
        control_id == kThresholdControl) {
      // Corrected on leaving the field rather than at each keystroke, so a half-typed number, such
      // as the 1 of 15, is not replaced under the person's hands.
      KeepRangeSound(control_id);
    }
    return true;
  }
  if (code == ctl::cbn::kSelChange) {
    switch (control_id) {
      case kOriginSegmentControl:
        muscle.SetOriginSegment(chosen_data(control_id));
        break;
      case kInsertionSegmentControl:
        muscle.SetInsertionSegment(chosen_data(control_id));
        break;
      case kModelControl:
        // A null choice stays null through the cast, so the setter also receives "no model". The
        // parameter fields are then enabled or disabled to match the list.
        muscle.SetMuscleModel(dynamic_cast<VDataMuscleModel*>(chosen_data(control_id)));
        EnableModelFields();
        break;
      case kChannelControl:
        muscle.SetEmgChannel(chosen_data(control_id));
        EnableChannelFields();
        break;
      case kUnitControl:
        // Entry 0 is "Percent", in the order on_init_dialog adds the units.
        d.normalise = ComboSelection(item(kUnitControl)) == 0;
        break;
      case kWrapChoiceControl:
        // Choosing here only picks what the add button will take; the muscle is unchanged, so the
        // editor is not marked.
        return true;
      default:
        return VDlgNonModal::on_command(id, code, control);
    }
    MarkChanged();
    return true;
  }
  if (code != ctl::bn::kClicked) return VDlgNonModal::on_command(id, code, control);
  switch (control_id) {
    case kGradualControl:
    case kThresholdedControl:
      // Blend becomes true for the gradual button and false for the other. It has to be set first,
      // since both calls below read it.
      d.blend = control_id == kGradualControl;
      EnableThreshold();
      RefreshColourButtons();
      MarkChanged();
      return true;
    case kLowColourControl:
    case kHighColourControl:
      ChooseColour(control_id);
      return true;
    case kAddWrapControl: {
      auto* wrap = dynamic_cast<VDataWrapObject*>(chosen_data(kWrapChoiceControl));
      const std::vector<VDataWrapObject*> listed = muscle.GetWrapObjects();
      const int32_t selected = ListSelection(item(kWrapListControl));
      // The selected row names the object the new one is to go before; with no selection null is
      // passed.
      VDataWrapObject* before = selected >= 0 && static_cast<size_t>(selected) < listed.size()
                                    ? listed[selected]
                                    : nullptr;
      // If the muscle does not take the object, the list and the changed state stay as they are.
      if (wrap && muscle.AddWrapObject(wrap, before)) {
        FillWrapList();
        MarkChanged();
      }
      return true;
    }
    case kDeleteWrapControl: {
      // Row and index agree because FillWrapList adds the objects in the order GetWrapObjects
      // gives them. The test below also covers a selection of -1.
      const std::vector<VDataWrapObject*> listed = muscle.GetWrapObjects();
      const int32_t selected = ListSelection(item(kWrapListControl));
      if (selected >= 0 && static_cast<size_t>(selected) < listed.size()) {
        muscle.RemoveWrapObject(listed[selected]);
        FillWrapList();
        MarkChanged();
      }
      return true;
    }
    default:
      return VDlgNonModal::on_command(id, code, control);
  }
}

void VDlgEditMuscle::ApplyOnOk() {
  // The element changed as the person typed; kept, the change makes the report ask to be saved
  // before it closes.
  if (VDataBarElement* element = GetElement()) {
    if (VDataSource* source = element->GetDataSource()) source->SetModified(1);
  }
}

void VDlgEditMuscle::on_ok() {
  if (IsClosing()) return;
  // A refused value leaves the editor open on it, before the segments are asked for.
  if (!update_data(true)) return;
  const VDataMuscle& muscle = GetMuscle();
  // The origin is tested first, so with both segments missing the focus goes to the origin list.
  // The field values have already been saved to the muscle by now, although the editor stays open.
  const int32_t missing = !muscle.GetOriginSegment()      ? kOriginSegmentControl
                          : !muscle.GetInsertionSegment() ? kInsertionSegmentControl
                                                          : 0;
  if (missing != 0) {
    plat::prompt::message_box(resources::ids::kMuscleSegmentMissing, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    goto_item(item(missing));
    return;
  }
  VDlgNonModal::on_ok();
}

plat::ui::LResult VDlgEditMuscle::on_message(uint32_t message, plat::ui::WParam wparam,
                                             plat::ui::LParam lparam) {
  // Answering 1 reports the button as drawn; a request that DrawOwnedButton declines goes on to
  // the base class.
  if (message == ctl::msg::kDrawItem &&
      prefs_dialogs::DrawOwnedButton(lparam,
                                     [this](plat::Handle window) { return FindButton(window); })) {
    return 1;
  }
  return VDlgNonModal::on_message(message, wparam, lparam);
}
