#pragma once
// The steps a person takes while a window of the desktop provider is up: one each time the loop
// showing it has nothing else to do (a timer under the loop's virtual time), each handed the
// window then active. A small hidden window of its own carries the timer.

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::present::test {

class PersonSteps {
 public:
  explicit PersonSteps(std::string class_name) : class_name_(std::move(class_name)) {
    ui::WindowClass c;
    c.name = class_name_;
    c.proc = [](Handle h, uint32_t m, ui::WParam wp, ui::LParam lp) -> ui::LResult {
      if (m == ui::msg::kTimer && current_ != nullptr) {
        ui::kill_timer(h, 1);
        std::deque<std::function<void(Handle)>>& steps = current_->steps_;
        if (steps.empty()) return 0;
        auto step = std::move(steps.front());
        steps.pop_front();
        step(ui::active_window());
        if (current_ != nullptr && !current_->steps_.empty()) ui::set_timer(h, 1, 100);
        return 0;
      }
      return ui::default_window_proc(h, m, wp, lp);
    };
    ui::register_class(c);
    ui::WindowSpec window_spec;
    window_spec.class_name = class_name_;
    window_spec.rect = {0, 0, 10, 10};
    window_ = ui::create_window(std::move(window_spec));
    current_ = this;
  }
  ~PersonSteps() {
    current_ = nullptr;
    if (window_) ui::destroy_window(window_);
    ui::unregister_class(class_name_);
  }
  PersonSteps(const PersonSteps&) = delete;
  PersonSteps& operator=(const PersonSteps&) = delete;

  // The steps start once the window they act on is up.
  void add(std::vector<std::function<void(Handle)>> steps) {
    for (auto& s : steps) steps_.push_back(std::move(s));
    ui::set_timer(window_, 1, 100);
  }
  Handle window() const { return window_; }

 private:
  static inline PersonSteps* current_ = nullptr;
  std::string class_name_;
  Handle window_ = kNullHandle;
  std::deque<std::function<void(Handle)>> steps_;
};

}  // namespace plat::present::test
