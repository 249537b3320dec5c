/*
 * Runs a folder watch on a worker thread and hands its changes over through a locked queue. Start
 * opens the watch and launches Run, which waits for changes and passes them on together with this
 * watcher; AddChange queues a record, posts a message and sets an event, and GetChange takes
 * records out in order.
 */
#include "tessark/VDirectoryTreeWatcher.h"

#include <mutex>
#include <vector>

#include "platform/sys/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "tessark/COXWatchedDir.h"

VDirectoryTreeWatcher::VDirectoryTreeWatcher(plat::Handle window) : m_window(window) {}

VDirectoryTreeWatcher::~VDirectoryTreeWatcher() {
  // Stop makes the worker's Wait return kWoken, which ends Run. The join must come before the
  // resets, because Run still uses m_watchedDir until it returns.
  if (m_thread && m_thread->started()) {
    m_watchedDir->Stop();
    m_thread->join(plat::sys::kInfinite);
  }
  m_thread.reset();
  m_watchedDir.reset();
}

bool VDirectoryTreeWatcher::Start(const std::string& folder) {
  m_lastError = plat::kOk;
  // m_thread stays set even after the worker has ended on a failure, so a watcher that once
  // started cannot be started again.
  if (m_thread) {
    m_lastError = plat::kUnexpected;
    return false;
  }
  auto watched = std::make_shared<COXWatchedDir>(folder);
  plat::HResult error = plat::kOk;
  if (!watched->Start(error)) {
    m_lastError = error;
    return false;
  }
  // Set before the thread starts, since Run uses it straight away.
  m_watchedDir = std::move(watched);
  auto thread = std::make_unique<plat::sys::Thread>("tessark watcher");
  if (!thread->start([this] { Run(); })) {
    m_watchedDir.reset();
    m_lastError = plat::kFail;
    return false;
  }
  m_thread = std::move(thread);
  return true;
}

void VDirectoryTreeWatcher::Run() {
  for (;;) {
    std::vector<plat::watch::Change> changes;
    switch (m_watchedDir->Wait(changes)) {
      case plat::watch::WaitOutcome::kChanges:
        m_watchedDir->HandleChanges(*this, changes);
        break;
      case plat::watch::WaitOutcome::kTimeout:
        break;
      case plat::watch::WaitOutcome::kWoken:
        return;
      case plat::watch::WaitOutcome::kFailed:
        m_lastError = m_watchedDir->GetLastError();
        return;
    }
  }
}

void VDirectoryTreeWatcher::AddChange(const SDirectoryChange& change) {
  {
    // Posted while the change is held back, so that whoever takes the change finds the message
    // already posted.
    std::lock_guard<plat::sys::CriticalSection> hold(m_lock);
    m_queue.push_back(change);
    if (m_window != plat::kNullHandle) plat::ui::post_message(m_window, kChangeMessage, 0, 0);
  }
  // Signals do not add up: two records queued before a waiter wakes may leave one signal, so a
  // waiter should call GetChange until it returns false.
  m_changeQueued.set();
}

bool VDirectoryTreeWatcher::GetChange(SDirectoryChange& out) {
  std::lock_guard<plat::sys::CriticalSection> hold(m_lock);
  if (m_queue.empty()) return false;
  out = std::move(m_queue.front());
  m_queue.pop_front();
  return true;
}

size_t VDirectoryTreeWatcher::QueuedChanges() const {
  std::lock_guard<plat::sys::CriticalSection> hold(m_lock);
  return m_queue.size();
}
