#include "realtime/VEventManager.h"

#include <utility>
#include <vector>

#include "platform/ui/MessageQueue.h"

VEventManager::VEventManager(plat::Handle main_window)
    : owner_(std::this_thread::get_id()), main_window_(main_window) {}

VEventManager::~VEventManager() = default;

uint32_t VEventManager::Post(std::unique_ptr<IEvent> event) {
  uint32_t number = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    number = next_number_++;
    queue_.push_back({number, std::move(event)});
  }
  if (main_window_ != plat::kNullHandle) {
    plat::ui::post_message(main_window_, kEventMessage, number, 0);
  }
  return number;
}

void VEventManager::IdleStep() {
  if (std::this_thread::get_id() != owner_)
    return;
  uint32_t newest = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (queue_.empty())
      return;
    newest = queue_.back().number;
  }
  if (main_window_ != plat::kNullHandle) {
    plat::ui::post_message(main_window_, kEventMessage, newest, 0);
  }
}

bool VEventManager::Dispatch(uint32_t number) {
  if (std::this_thread::get_id() != owner_)
    return false;
  std::vector<std::unique_ptr<IEvent>> due;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Numbers wrap: an event is due when it is not after `number` in the 32-bit circle.
    while (!queue_.empty() && static_cast<int32_t>(number - queue_.front().number) >= 0) {
      due.push_back(std::move(queue_.front().event));
      queue_.pop_front();
    }
  }
  // Handled outside the lock, so that a handler may post again.
  for (auto &event : due)
    event->Handle();
  return true;
}

size_t VEventManager::GetWaitingCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return queue_.size();
}
