/*
 * Runs one connection at a time on a worker thread, with a second thread for its requests. Run
 * connects, takes the server's offer, then loops in ReadFrame, which parses a packet into pooled
 * objects, queues them and posts an event; the user-interface thread pops them. The worker and the
 * sender share only the request flags, the status and the socket. Closing the socket is how either
 * side ends the other, and SetStatus keeps the first reason.
 */
#include "realtime/VCGStreamClient.h"

#include <thread>

#include "platform/sys/Thread.h"
#include "realtime/CGStreamBuffers.h"
#include "realtime/RealTimeEvents.h"
#include "realtime/VEventManager.h"
#include "realtime/VSocketSimple.h"

VCGStreamClient::VCGStreamClient(VEventManager& manager, uint32_t max_queued_frames,
                                 const QuelmCGStream::VObjectEnums& requested)
    : manager_(manager), max_queued_frames_(max_queued_frames), requested_(requested) {}

// Even a client that was never started posts a disconnection event here, so the manager must
// outlive the client.
VCGStreamClient::~VCGStreamClient() { Stop(); }

// Needs a running worker: both callers test thread_ first.
void VCGStreamClient::EndWorker() {
  {
    std::lock_guard guard(lock_);
    stop_requested_ = true;
    if (socket_) socket_->Close(true);
  }
  // The join is outside the lock because Run takes that lock on its way out; joining while holding
  // it would deadlock.
  thread_->join(plat::sys::kInfinite);
  thread_.reset();
  // Released only after the join, since the worker and its sender use socket_ without the lock.
  socket_.reset();
}

void VCGStreamClient::SetHostAndStart(const std::string& host) {
  if (thread_) EndWorker();
  host_ = host;
  {
    std::lock_guard guard(lock_);
    // Both resets are needed before the new worker starts: a stop request left set would turn its
    // failures into kStopped, and an ended status would keep SetStatus from recording a new
    // reason.
    stop_requested_ = false;
    status_ = EStatus::kConnecting;
    socket_ = std::make_shared<VSocketSimple>();
  }
  thread_ = std::make_unique<plat::sys::Thread>("CG Stream");
  if (!thread_->start([this] { Run(); })) {
    thread_.reset();
    socket_.reset();
    SetStatus(EStatus::kConnectFailed);
    // No worker exists to report the end, so it is posted here.
    manager_.Submit(VConnectionEvent(false));
  }
}

void VCGStreamClient::Stop() {
  if (!thread_) {
    manager_.Submit(VConnectionEvent(false));
    return;
  }
  // The worker posts the disconnection event as it ends, so Stop posts none on this path. After
  // the join nothing can refill the queues; events posted earlier may still be handled, and their
  // pops then give null.
  EndWorker();
  std::lock_guard guard(lock_);
  static_queue_.clear();
  dynamic_queue_.clear();
  connected_ = false;
  paused_ = false;
}

void VCGStreamClient::SetPaused(bool paused) {
  std::lock_guard guard(lock_);
  // Without this test, resuming a client that is not paused would throw away waiting frames.
  if (paused_ == paused) return;
  // Frames from before the pause are not shown; the newest description stays, the frames after
  // resuming need it.
  if (!paused) dynamic_queue_.clear();
  paused_ = paused;
}

bool VCGStreamClient::IsConnected() {
  std::lock_guard guard(lock_);
  return connected_;
}

bool VCGStreamClient::IsPaused() {
  std::lock_guard guard(lock_);
  return paused_;
}

bool VCGStreamClient::HasStaticObjects() {
  std::lock_guard guard(lock_);
  return !static_queue_.empty();
}

std::shared_ptr<VCGStaticObjects> VCGStreamClient::PopStaticObjects() {
  std::lock_guard guard(lock_);
  if (static_queue_.empty()) return nullptr;
  std::shared_ptr<VCGStaticObjects> front = std::move(static_queue_.front());
  static_queue_.pop_front();
  return front;
}

bool VCGStreamClient::HasDynamicObjects() {
  std::lock_guard guard(lock_);
  return !dynamic_queue_.empty();
}

std::shared_ptr<VCGDynamicObjects> VCGStreamClient::PopDynamicObjects() {
  std::lock_guard guard(lock_);
  if (dynamic_queue_.empty()) return nullptr;
  std::shared_ptr<VCGDynamicObjects> front = std::move(dynamic_queue_.front());
  dynamic_queue_.pop_front();
  return front;
}

std::shared_ptr<VCGDynamicObjects> VCGStreamClient::GetLatestDynamicObjects() {
  std::lock_guard guard(lock_);
  // The frame is shared, not copied: a later PopDynamicObjects can return the same object.
  return dynamic_queue_.empty() ? nullptr : dynamic_queue_.back();
}

void VCGStreamClient::ClearDynamicObjects() {
  std::lock_guard guard(lock_);
  dynamic_queue_.clear();
}

VCGStreamClient::EStatus VCGStreamClient::GetStatus() {
  std::lock_guard guard(lock_);
  return status_;
}

// Takes the recursive lock itself, so callers may already hold it. Example: after a stop request,
// a failed receive reports kConnectionLost and kStopped is stored; the sender's later
// kConnectionLost then changes nothing.
void VCGStreamClient::SetStatus(EStatus status) {
  std::lock_guard guard(lock_);
  // The first reason a connection ends is its reason: the failures that follow from it (the
  // other thread's send or receive on the closed socket) do not hide it.
  const bool ended = status_ != EStatus::kIdle && status_ != EStatus::kConnecting &&
                     status_ != EStatus::kStreaming;
  if (ended && status != EStatus::kStreaming) return;
  // A requested stop makes every failure it causes read as the stop.
  status_ = stop_requested_ && status != EStatus::kStreaming ? EStatus::kStopped : status;
}

// --- the worker ---

void VCGStreamClient::Run() {
  ConnectAndReceive();
  {
    std::lock_guard guard(lock_);
    connected_ = false;
    // The server sees the end at once, not only at the next start or stop; a send still
    // blocked on the socket ends with it.
    socket_->Close(true);
  }
  // The sender is joined before the event is posted, so neither the sender nor a connected state
  // is left when the end is announced.
  StopSender();
  manager_.Submit(VConnectionEvent(false));
}

void VCGStreamClient::ConnectAndReceive() {
  {
    // Under the lock, so that a stop either comes first and is seen here, or closes the socket
    // made here.
    std::lock_guard guard(lock_);
    if (stop_requested_ || !socket_->Create(VSocketSimple::kStream)) {
      SetStatus(EStatus::kConnectFailed);
      return;
    }
  }
  // Connecting may block, so it runs without the lock; a stop can then still take the lock and
  // close the socket.
  if (!socket_->Connect(host_, port_)) {
    SetStatus(EStatus::kConnectFailed);
    return;
  }
  {
    std::lock_guard guard(lock_);
    connected_ = true;
    paused_ = false;
  }
  SetStatus(EStatus::kStreaming);
  manager_.Submit(VConnectionEvent(true));

  QuelmCGStream::VBufferReader reader(socket_.get());
  if (!ReceiveObjectEnums(reader)) return;
  // Set before the sender starts, because from then on only the sender touches it.
  send_object_enums_ = true;
  if (!StartSender()) {
    SetStatus(EStatus::kConnectionLost);
    return;
  }
  RequestFrame();
  while (true) {
    // If three frames arrive together, the first two reads leave data waiting and ask for nothing;
    // only the third is followed by a request.
    if (!ReadFrame(reader)) return;
    // Frames the server sent unasked, already waiting, are read before another is asked for.
    if (!reader.HasReceivedAhead() && socket_->IsReadable() == 0) RequestFrame();
    if (paused_.load()) std::this_thread::yield();
  }
}

bool VCGStreamClient::StartSender() {
  {
    std::lock_guard guard(request_lock_);
    request_wanted_ = false;
    sender_stop_ = false;
  }
  sender_ = std::make_unique<plat::sys::Thread>("CG Requests");
  if (sender_->start([this] { SendRequests(); })) return true;
  sender_.reset();
  return false;
}

void VCGStreamClient::StopSender() {
  if (!sender_) return;
  {
    std::lock_guard guard(request_lock_);
    sender_stop_ = true;
  }
  request_changed_.notify_one();
  sender_->join(plat::sys::kInfinite);
  sender_.reset();
}

void VCGStreamClient::RequestFrame() {
  {
    std::lock_guard guard(request_lock_);
    // A flag, not a count: two calls before the sender wakes lead to one request.
    request_wanted_ = true;
  }
  request_changed_.notify_one();
}

void VCGStreamClient::SendRequests() {
  QuelmCGStream::VBufferWriter writer(socket_.get());
  std::unique_lock guard(request_lock_);
  while (true) {
    request_changed_.wait(guard, [this] { return request_wanted_ || sender_stop_; });
    if (sender_stop_) return;
    // Cleared before the send, so a request made while the send is under way is kept for the next
    // round. The lock is released meanwhile, so a slow send never blocks the reader in
    // RequestFrame.
    request_wanted_ = false;
    guard.unlock();
    const bool sent = WriteRequest(writer);
    guard.lock();
    if (!sent) break;
  }
  // Released first, so that request_lock_ is never held while taking the client's lock.
  guard.unlock();
  // A connection whose requests cannot be sent cannot be kept: it ends, and the reader with it.
  SetStatus(EStatus::kConnectionLost);
  std::lock_guard socket_guard(lock_);
  socket_->Close(true);
}

bool VCGStreamClient::Receive(QuelmCGStream::VBufferReader& reader) {
  switch (reader.Receive()) {
    case QuelmCGStream::EReceiveResult::kReceived:
      return true;
    case QuelmCGStream::EReceiveResult::kTooLarge:
      SetStatus(EStatus::kPacketTooLarge);
      return false;
    case QuelmCGStream::EReceiveResult::kConnectionEnded:
      break;
  }
  SetStatus(EStatus::kConnectionLost);
  return false;
}

bool VCGStreamClient::ReceiveObjectEnums(QuelmCGStream::VBufferReader& reader) {
  if (!Receive(reader)) return false;
  bool found = false;
  bool read_ok = false;
  // Only the first list of kinds counts. A failed read is kept in read_ok and reported as
  // malformed below, so it is not mistaken for a missing offer.
  const QuelmCGStream::EPacketResult result = ForEachItem(reader, [&](uint32_t type) {
    if (type != QuelmCGStream::kObjectEnums || found) return true;
    found = true;
    read_ok = offered_.Read(reader);
    return true;
  });
  if (result == QuelmCGStream::EPacketResult::kBadMagic) {
    SetStatus(EStatus::kBadMagic);
    return false;
  }
  if (result == QuelmCGStream::EPacketResult::kMalformed || (found && !read_ok)) {
    SetStatus(EStatus::kMalformedPacket);
    return false;
  }
  if (!found) {
    SetStatus(EStatus::kNoOffer);
    return false;
  }
  return true;
}

// The first request of a connection carries the wanted kinds and the frame request in one packet;
// later ones carry the frame request alone. The inner scope ends the packet's section before Send.
bool VCGStreamClient::WriteRequest(QuelmCGStream::VBufferWriter& writer) {
  {
    QuelmCGStream::VSectionWriter packet(writer, QuelmCGStream::kPacketMagic);
    if (send_object_enums_) {
      WriteItem(writer, requested_);
      send_object_enums_ = false;
    }
    WriteItem(writer, QuelmCGStream::VRequestFrame());
  }
  return writer.Send();
}

bool VCGStreamClient::WriteObjectEnums(QuelmCGStream::VBufferWriter& writer) {
  {
    QuelmCGStream::VSectionWriter packet(writer, QuelmCGStream::kPacketMagic);
    WriteItem(writer, requested_);
  }
  return writer.Send();
}

bool VCGStreamClient::ReadFrame(QuelmCGStream::VBufferReader& reader) {
  if (!Receive(reader)) return false;
  // While paused the frames are thrown away; a description is still taken up, since the server
  // sends it once, and frames after resuming are written by the ids it gives.
  const bool paused = paused_.load();

  std::shared_ptr<VCGStaticObjects> description = static_pool_.Acquire();
  std::shared_ptr<VCGDynamicObjects> frame = dynamic_pool_.Acquire();
  // Pooled objects may still hold an earlier packet's entries, and the emplace_back calls below
  // would append to them.
  description->subjects.clear();
  frame->labeled_recons.recons.clear();
  frame->global_segments.clear();
  bool has_description = false;
  bool has_frame = false;

  const QuelmCGStream::EPacketResult result = ForEachItem(reader, [&](uint32_t type) {
    switch (type) {
      case QuelmCGStream::kStreamInfo:
        has_description = true;
        return description->stream_info.Read(reader);
      case QuelmCGStream::kSubjectInfo:
        has_description = true;
        return description->subjects.emplace_back().Read(reader);
      case QuelmCGStream::kFrameInfo:
        has_frame = true;
        return frame->frame_info.Read(reader);
      case QuelmCGStream::kLabeledRecons:
        has_frame = true;
        return frame->labeled_recons.Read(reader);
      case QuelmCGStream::kGlobalSegments:
        has_frame = true;
        return frame->global_segments.emplace_back().Read(reader);
      default:
        return true;  // a kind the client does not read is skipped through its length
    }
  });
  // Nothing is queued until the whole packet has parsed, so a fault in its last item also discards
  // the good ones before it.
  if (result != QuelmCGStream::EPacketResult::kOk) {
    SetStatus(result == QuelmCGStream::EPacketResult::kBadMagic ? EStatus::kBadMagic
                                                                : EStatus::kMalformedPacket);
    return false;
  }

  if (has_description) {
    std::lock_guard guard(lock_);
    static_queue_.clear();
    static_queue_.push_back(std::move(description));
    // These events are not merged: two descriptions before the first handling leave two events but
    // one queue entry, so the second handler finds nothing.
    manager_.Submit(VStaticObjectsEvent());
  }
  if (has_frame && !paused) {
    std::lock_guard guard(lock_);
    // With a maximum of 3, a fourth frame makes the size 4 and the oldest is dropped.
    dynamic_queue_.push_back(std::move(frame));
    while (dynamic_queue_.size() > max_queued_frames_) dynamic_queue_.pop_front();
    // Refused while an earlier one waits, so three frames may share one event and its handler has
    // to look for more than one.
    manager_.Submit(VDynamicObjectsEvent());
  }
  return true;
}
