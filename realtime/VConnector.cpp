#include "realtime/VConnector.h"

#include "realtime/VSocketSimple.h"
#include "realtime/VSocketStream.h"

namespace {

using LockScope = VLockScope;

}  // namespace

VConnector::VConnector(int32_t port) : port_(port), idle_(true, false) { idle_.Set(); }

VConnector::~VConnector() = default;

bool VConnector::Connect(const std::string& host) {
  // A connection left running would keep the idle event unsignalled for ever.
  Stop();
  idle_.Wait(kVInfinite);
  connection_.reset();

  auto socket = std::make_shared<VSocketSimple>();
  if (!socket->Create(VSocketSimple::kStream) || !socket->Connect(host, port_)) {
    LockScope guard(lock_);
    connected_ = false;
    return false;
  }
  connection_ =
      std::make_unique<TIODataStreamBinary>(std::make_unique<basic_VSocketInputStream>(socket),
                                            std::make_unique<basic_VSocketOutputStream>(socket));

  // The lock is held until connected is set, so a receiver that ends at once reports its end
  // (RemoveConnection) only afterwards and leaves the connector not connected.
  LockScope guard(lock_);
  stop_requested_ = false;
  idle_.Reset();
  OnConnection(connection_.get());
  // The stream's state belongs to the receiver now; a connection that already ended is
  // reported by its RemoveConnection as soon as the lock is free.
  connected_ = true;
  return connected_;
}

bool VConnector::IsConnected(bool wait) {
  lock_.Lock();
  bool connected = connected_;
  if (wait && stop_requested_ && connected) {
    lock_.Unlock();
    idle_.Wait(kVInfinite);
    lock_.Lock();
    connected = connected_;
  }
  lock_.Unlock();
  return connected;
}

void VConnector::Stop() {
  LockScope guard(lock_);
  if (!connected_) return;
  stop_requested_ = true;
  OnStopping();
  connection_->GetSocket().Close(true);
}

void VConnector::RemoveConnection(TIODataStreamBinary*) {
  {
    LockScope guard(lock_);
    connected_ = false;
    if (stop_requested_) {
      OnDisconnected();
      stop_requested_ = false;
    } else {
      OnConnectionLost();
    }
  }
  idle_.Set();
}

void VConnector::AddConnection(TIODataStreamBinary*) {}

void VConnector::SetConnectionFlag(TIODataStreamBinary*, bool stopping) {
  LockScope guard(lock_);
  stop_requested_ = stopping;
}
