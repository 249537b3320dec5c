#pragma once
// The state of one command as its update handlers set it: enabled, check (0 none, 1 checked,
// 2 indeterminate), radio mark and text. The same object shape serves menu items, toolbar
// buttons and dialog-bar controls; each of those applies what the handler set to itself.
//
// A handler that calls none of the setters leaves the command as it was, except that an item
// with no handler at all is disabled when its owner asks for that (menus and bars of a frame do).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::fw {

// The notification codes that travel with a command through the routing.
constexpr int32_t kCodeCommand = 0;  // carry out the command
constexpr int32_t kCodeUpdate = -1;  // ask for its state
constexpr int32_t kCodeProbe = -3;   // only ask whether some target would carry it out

class CommandState {
 public:
  explicit CommandState(uint32_t id) : id_(id) {}
  virtual ~CommandState() = default;

  uint32_t id() const { return id_; }

  virtual void enable(bool on = true) {
    enabled_ = on;
    enable_changed_ = true;
  }
  virtual void set_check(int32_t check = 1) { check_ = check; }
  virtual void set_radio(bool on = true) {
    check_ = on ? 1 : 0;
    radio_ = true;
  }
  virtual void set_text(std::string_view text) { text_ = std::string(text); }

  // An update handler that wants the next target in the routing to be asked as well.
  void continue_routing() { continue_routing_ = true; }
  bool continue_routing_requested() const { return continue_routing_; }
  void reset_continue_routing() { continue_routing_ = false; }

  bool enabled() const { return enabled_; }
  bool enable_changed() const { return enable_changed_; }
  const std::optional<int32_t>& check() const { return check_; }
  bool radio() const { return radio_; }
  const std::optional<std::string>& text() const { return text_; }

 private:
  uint32_t id_;
  bool enabled_ = true;
  bool enable_changed_ = false;
  std::optional<int32_t> check_;
  bool radio_ = false;
  std::optional<std::string> text_;
  bool continue_routing_ = false;
};

}  // namespace plat::fw
