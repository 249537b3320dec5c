#pragma once
// Command targets and their command maps. A map holds entries for single command ids and for id
// ranges, of two kinds: the command itself and its update handler (which fills a CommandState).
// Entries added later win over earlier ones, so a derived class, which adds its entries after
// its base class did, overrides the base's handlers for the same id.
//
// on_cmd_msg is the routing step: a target looks in its own map, and classes that route further
// (a view to its document, a frame to its active view, ...) override it. It returns true when
// someone handled the command, or for an update query when some update handler answered.
//
// Targets belong to the user-interface thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/fw/CommandState.h"
#include "platform/fw/RuntimeClass.h"

namespace plat::fw {

class CommandTarget : public Object {
  FW_DECLARE_CLASS()

 public:
  using Handler = std::function<void(uint32_t id)>;
  using UpdateHandler = std::function<void(CommandState& state)>;

  CommandTarget() = default;
  ~CommandTarget() override = default;

  // One routing step: `code` is kCodeCommand or kCodeUpdate; `state` is given for updates.
  virtual bool on_cmd_msg(uint32_t id, int32_t code, CommandState* state);

  // Carries out a command as a menu or an accelerator would: first asks for its update state
  // through the same routing, and drops a command that an update handler disabled. True when the
  // command was handled.
  bool execute_command(uint32_t id);
  // The state the routing gives a command; `handled` tells whether any update handler answered.
  CommandState query_state(uint32_t id, bool* handled = nullptr);
  // Whether some target along the routing has a command handler for the id.
  bool has_command_handler(uint32_t id) { return on_cmd_msg(id, kCodeProbe, nullptr); }
  // Whether a menu item, button or control for the id shows enabled: as its update handler
  // says; without one, enabled while a command handler exists or nothing asks to disable it.
  bool resolve_enabled(uint32_t id, bool disable_if_no_handler, CommandState* out = nullptr,
                       bool* handled = nullptr);

 protected:
  void on_command(uint32_t id, Handler handler);
  void on_command_range(uint32_t first, uint32_t last, Handler handler);
  void on_update(uint32_t id, UpdateHandler handler);
  void on_update_range(uint32_t first, uint32_t last, UpdateHandler handler);

  // Looks in this target's own map only.
  bool dispatch_own(uint32_t id, int32_t code, CommandState* state);

 private:
  struct Entry {
    uint32_t first = 0;
    uint32_t last = 0;
    Handler command;
    UpdateHandler update;
  };
  std::vector<Entry> map_;
};

}  // namespace plat::fw
