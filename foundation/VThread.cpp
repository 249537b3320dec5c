#include "foundation/VThread.h"

#include <cstdio>
#include <utility>

#include "platform/sys/Thread.h"

VThread::VThread() = default;

VThread::VThread(std::string name) : name_(std::move(name)) {}

namespace {
std::atomic<uint32_t> g_unfinished_destructions{0};
}  // namespace

VThread::~VThread() {
  if (!handle_) return;
  // On its own thread the object may go: the procedure does not touch it after Run returns, and
  // the platform thread lets the thread end on its own.
  if (plat::sys::Thread::current_id() == handle_->id()) return;
  if (!handle_->join(0)) {
    // The subclass did not finish its thread: its own part is gone already. Waiting is the
    // least harm left; the fault is counted and said once per object.
    g_unfinished_destructions.fetch_add(1);
    std::fprintf(stderr, "thread \"%s\" destroyed before it was finished\n", name_.c_str());
    Finish();
  }
}

void VThread::Finish() {
  if (!handle_) return;
  if (plat::sys::Thread::current_id() == handle_->id()) return;
  finishing_.store(true);
  handle_->join(plat::sys::kInfinite);
}

uint32_t VThread::UnfinishedDestructions() { return g_unfinished_destructions.load(); }

bool VThread::Start(uint32_t stack_size) {
  if (handle_) return false;
  // The handle exists before the thread does, so Run may read it.
  handle_ = std::make_unique<plat::sys::Thread>(name_);
  if (!handle_->start([this] { Procedure(); }, stack_size)) {
    handle_.reset();
    return false;
  }
  return true;
}

void VThread::Procedure() {
  // Once past this test Finish waits for Run; before it, Finish makes the thread skip Run.
  if (finishing_.load()) return;
  Run();
}

bool VThread::SetPriority(int32_t priority) {
  return handle_ != nullptr && handle_->set_priority(priority);
}

bool VThread::Join(uint32_t milliseconds) {
  return handle_ != nullptr && handle_->join(milliseconds);
}

uint32_t VThread::GetId() const { return handle_ ? handle_->id() : 0; }

plat::sys::Thread* VThread::GetHandle() const { return handle_.get(); }

void VThread::Sleep(uint32_t milliseconds) { plat::sys::Thread::sleep(milliseconds); }

bool VThread::SetThreadPriority(plat::sys::Thread* handle, int32_t priority) {
  return handle != nullptr && handle->set_priority(priority);
}

bool VThread::SetCurrentThreadPriority(int32_t priority) {
  return plat::sys::Thread::set_current_priority(priority);
}
