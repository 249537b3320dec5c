#include "shell/VOperationEvents.h"

#include <cstdio>
#include <memory>
#include <string>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRef.h"
#include "platform/prompt/DialogFields.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/ShellStrings.h"
#include "units/VUnitManager.h"

namespace {

// Paths are stored with the elements' keys in the report-neutral style, the form layouts keep.
std::string PathOf(const VDataBarElement& element) { return element.GetPath(true, 0); }

// Whether the path is the element's or lies below it: a folder's path ends with "/", a data
// object's is its folder's and its name.
bool IsAtOrBelow(const std::string& path, const VDataBarElement* element) {
  if (element == nullptr || path.empty()) return false;
  const std::string at = PathOf(*element);
  if (at.empty()) return false;
  return at.back() == '/' ? path.starts_with(at) : path == at;
}

// A path below one of two trials that changed places and keys goes with its trial: the part
// that named one trial names the other.
void FollowExchange(std::string& path, const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return;
  if (path.starts_with(first)) {
    path = second + path.substr(first.size());
  } else if (path.starts_with(second)) {
    path = first + path.substr(second.size());
  }
}

VDataBarElement* FindInActiveReport(const std::string& path) {
  VDataSource* source = VDataModelServices::Get().GetActiveDataSource();
  return source ? source->FindData(path) : nullptr;
}

VEventContext* FindContext(const std::string& path) {
  return dynamic_cast<VEventContext*>(FindInActiveReport(path));
}

// A new instant of the kind at the time, with one sample, added to the context.
void AddInstant(VEventContext& context, const std::string& name, uint32_t kind,
                const VDouble& time) {
  VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>();
  event->SetKind(kind);
  event->SetName(name);
  event->AppendValue(std::make_unique<VDouble>(time), nullptr);
  context.AddElement(event.get());
  context.CalcTemporalParameters(false, true);
}

// Whether the context has an event at the time.
bool HasEventAt(const VEventContext& context, double time) {
  for (int32_t i = 0; i < context.GetDataCount(); ++i) {
    const auto* event = dynamic_cast<const VDataEventInstant*>(context.GetData(i));
    if (event && event->GetValueAt(0).IsSet() && event->GetValueAt(0).AsDouble() == time)
      return true;
  }
  return false;
}

void RemoveInstant(VEventContext& context, VDataEventInstant& event) {
  context.RemoveElement(&event);
  context.CalcTemporalParameters(false, true);
}

// Asks for the name of a new event until it is neither empty nor taken in the context; empty
// when the person cancels.
std::string AskEventName(const VEventContext& context, const std::string& proposed) {
  const std::string caption = plat::res::load_string(resources::ids::kEnterEventName);
  // The dialog reads and fills its controls by their ids: the name is the edit box's text.
  const std::string edit = std::to_string(resources::ids::kEnterTextEditControl);
  std::string name = proposed;
  for (;;) {
    plat::prompt::FieldMap fields{{edit, name}};
    if (plat::prompt::run_dialog(VOperationAddEvent::kEnterTextDialog, &fields, caption) !=
        plat::prompt::kDialogOk) {
      return {};
    }
    name = fields.get(edit).value_or(std::string());
    if (!name.empty() && !context.FindData(name, false, false)) return name;
    plat::prompt::message_box(resources::ids::kEventNameNotUnique, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
  }
}

}  // namespace

// ---------------------------------------------------------------- adding

VOperationAddEvent::VOperationAddEvent(const VEventContext& context, double time, uint32_t kind)
    : VOperation(static_cast<int32_t>(resources::ids::kOperationAddEvent)),
      time_(time, VUnitManager::Instance().FindUnit("s")),
      context_path_(PathOf(context)),
      kind_(kind) {}

void VOperationAddEvent::Redo() {
  VEventContext* context = FindContext(context_path_);
  if (!context) return;
  if (name_.empty() && HasEventAt(*context, time_.AsDouble())) {
    // Two markers at one instant cannot be told apart on the lane, nor picked one at a time.
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", time_.AsDouble());
    plat::prompt::message_box(resources::ids::kEventTimeTaken, {context->GetName(false), at},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    cancelled_ = true;
    return;
  }
  if (name_.empty()) {
    name_ = AskEventName(*context, name_);
    cancelled_ = name_.empty();
    if (cancelled_) return;
  }
  AddInstant(*context, name_, kind_, time_);
}

void VOperationAddEvent::Undo() {
  VEventContext* context = FindContext(context_path_);
  if (!context || name_.empty()) return;
  if (auto* event = dynamic_cast<VDataEventInstant*>(context->FindData(name_, false, false))) {
    RemoveInstant(*context, *event);
  }
}

bool VOperationAddEvent::RefersTo(const VDataBarElement* element) const {
  return IsAtOrBelow(context_path_, element);
}

void VOperationAddEvent::OnTrialsExchanged(const std::string& first, const std::string& second) {
  FollowExchange(context_path_, first, second);
}

// ---------------------------------------------------------------- removing

VOperationDeleteEvent::VOperationDeleteEvent(const VDataEventInstant& event)
    : VOperation(static_cast<int32_t>(resources::ids::kOperationRemoveEvent)),
      time_(event.GetValueAt(0)),
      kind_(event.GetKind()) {
  if (const VEventContext* context = event.GetEventContext()) context_path_ = PathOf(*context);
}

void VOperationDeleteEvent::Redo() {
  VEventContext* context = FindContext(context_path_);
  if (!context) return;
  for (int32_t i = 0; i < context->GetDataCount(); ++i) {
    auto* event = dynamic_cast<VDataEventInstant*>(context->GetData(i));
    if (!event || event->GetKind() != kind_) continue;
    if (event->GetValueAt(0).AsDouble() == time_.AsDouble()) {
      name_ = event->GetName(false);
      RemoveInstant(*context, *event);
      return;
    }
  }
}

void VOperationDeleteEvent::Undo() {
  VEventContext* context = FindContext(context_path_);
  if (!context) return;
  // The event is back already (the trial's file read again brought it): a second one of its
  // name would double it.
  if (!name_.empty() && context->FindData(name_, false, false)) return;
  AddInstant(*context, name_, kind_, time_);
}

bool VOperationDeleteEvent::RefersTo(const VDataBarElement* element) const {
  return IsAtOrBelow(context_path_, element);
}

void VOperationDeleteEvent::OnTrialsExchanged(const std::string& first, const std::string& second) {
  FollowExchange(context_path_, first, second);
}

// ---------------------------------------------------------------- moving

VOperationMoveEvent::VOperationMoveEvent(const VDataEventInstant& event, const VDouble& new_time)
    : VOperation(static_cast<int32_t>(resources::ids::kOperationMoveEvent)),
      event_path_(PathOf(event)),
      old_time_(event.GetValueAt(0)),
      new_time_(new_time) {}

bool VOperationMoveEvent::MoveTo(const VDouble& time) {
  auto* event = dynamic_cast<VDataEventInstant*>(FindInActiveReport(event_path_));
  if (!event || !old_time_.IsSet() || !new_time_.IsSet()) return false;
  event->SetValueAt(0, std::make_unique<VDouble>(time), nullptr);
  if (VEventContext* context = event->GetEventContext())
    context->CalcTemporalParameters(false, true);
  return true;
}

void VOperationMoveEvent::Redo() {
  if (MoveTo(new_time_)) SetActiveDataModified();
}

// Taken back after a save, the move is a change the saved report does not hold yet.
void VOperationMoveEvent::Undo() {
  if (MoveTo(old_time_)) SetActiveDataModified();
}

bool VOperationMoveEvent::RefersTo(const VDataBarElement* element) const {
  return IsAtOrBelow(event_path_, element);
}

void VOperationMoveEvent::OnTrialsExchanged(const std::string& first, const std::string& second) {
  FollowExchange(event_path_, first, second);
}
