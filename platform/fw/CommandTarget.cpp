/*
 * Answers commands and state queries from a list of handler entries. The public calls go out
 * through the virtual on_cmd_msg, so an override's wider routing takes part, while dispatch_own
 * searches this object's list alone. Executing a command is two passes over that route: a query,
 * then the command.
 */
#include "platform/fw/CommandTarget.h"

namespace plat::fw {

FW_DEFINE_CLASS(CommandTarget, Object);

bool CommandTarget::on_cmd_msg(uint32_t id, int32_t code, CommandState* state) {
  return dispatch_own(id, code, state);
}

bool CommandTarget::dispatch_own(uint32_t id, int32_t code, CommandState* state) {
  for (auto it = map_.rbegin(); it != map_.rend(); ++it) {
    if (id < it->first || id > it->last) continue;
    if (code == kCodeUpdate) {
      // Entries lacking an update handler are skipped, so a command entry added later doesn't hide
      // an older update entry for the same id.
      if (!it->update || state == nullptr) continue;
      // One state object travels the whole route, so a request left by an earlier target must be
      // cleared before this handler answers.
      state->reset_continue_routing();
      it->update(*state);
      // A handler may pass the query on; the caller then goes on along the routing.
      return !state->continue_routing_requested();
    }
    if (code == kCodeProbe && it->command) return true;
    if (code == kCodeCommand && it->command) {
      it->command(id);
      return true;
    }
  }
  return false;
}

CommandState CommandTarget::query_state(uint32_t id, bool* handled) {
  CommandState state(id);
  bool answered = on_cmd_msg(id, kCodeUpdate, &state);
  if (handled != nullptr) *handled = answered;
  return state;
}

bool CommandTarget::resolve_enabled(uint32_t id, bool disable_if_no_handler, CommandState* out,
                                    bool* handled) {
  bool answered = false;
  CommandState state = query_state(id, &answered);
  if (handled != nullptr) *handled = answered;
  if (out != nullptr) *out = state;
  // A handler that set only the check or the text leaves enabling to the handler test.
  if (answered && state.enable_changed()) return state.enabled();
  // The probe runs no handler. Example: a handler that only sets a check, with
  // disable_if_no_handler true, gives true only if some target has a command entry.
  return !disable_if_no_handler || has_command_handler(id);
}

bool CommandTarget::execute_command(uint32_t id) {
  // A new state starts enabled, so a command without any update handler passes the test below.
  CommandState state = query_state(id);
  if (!state.enabled()) return true;  // disabled since the menu was shown: ignored, as handled
  return on_cmd_msg(id, kCodeCommand, nullptr);
}

void CommandTarget::on_command(uint32_t id, Handler handler) {
  map_.push_back({id, id, std::move(handler), nullptr});
}
void CommandTarget::on_command_range(uint32_t first, uint32_t last, Handler handler) {
  map_.push_back({first, last, std::move(handler), nullptr});
}
void CommandTarget::on_update(uint32_t id, UpdateHandler handler) {
  map_.push_back({id, id, nullptr, std::move(handler)});
}
void CommandTarget::on_update_range(uint32_t first, uint32_t last, UpdateHandler handler) {
  map_.push_back({first, last, nullptr, std::move(handler)});
}

}  // namespace plat::fw
