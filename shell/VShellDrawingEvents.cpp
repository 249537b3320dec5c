// The gait-event edits that the event bars and their markers ask for, as undoable operations of
// the active report; and the live stream's frame for the live traces.

#include <memory>

#include "datamodel/VOperation.h"
#include "datamodel/VOperationStack.h"
#include "realtime/VDataRealTimeTime.h"
#include "realtime/VRTTreeBuilder.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VOperationEvents.h"
#include "shell/VShellServices.h"

namespace {

bool PushOnActiveStack(std::unique_ptr<VOperation> operation) {
  VOperationStack* stack = GetActiveFrameResource().GetActiveOperationStack();
  if (stack == nullptr) return false;
  stack->Push(std::move(operation));
  return true;
}

}  // namespace

bool VShellDrawingServices::AddEvent(VEventContext& context, double time, uint32_t kind) {
  return PushOnActiveStack(std::make_unique<VOperationAddEvent>(context, time, kind));
}

bool VShellDrawingServices::MoveEvent(VDataEventInstant& event, const VDouble& time) {
  return PushOnActiveStack(std::make_unique<VOperationMoveEvent>(event, time));
}

bool VShellDrawingServices::DeleteEvent(VDataEventInstant& event) {
  return PushOnActiveStack(std::make_unique<VOperationDeleteEvent>(event));
}

bool VShellDrawingServices::GetRealTimeFrame(int32_t& number, int32_t& rate) {
  rate = VRTTreeBuilder::GetFrameRate();
  number = VDataRealTimeTime::GetLatestTime();
  return rate > 0;
}
