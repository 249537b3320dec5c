#pragma once
// The client side of a connection: connects to a host on a fixed port, keeps the connection
// object, reports how the connection ended and stops it on request. A subclass starts the
// connection's receiver in OnConnection.
//
// States: idle (the idle event signalled, not connected), connected (a receiver runs) and
// stopping (connected with a stop requested). The receiver's RemoveConnection returns the
// connector to idle.
//
// Threads: Connect, Stop and IsConnected on the owner's thread (the user-interface thread); the
// receiver calls RemoveConnection and SetConnectionFlag from its own. Destroying a connector does
// not stop a running receiver: the owner stops it first and waits (IsConnected(true)).

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/VEvent.h"
#include "foundation/VMutex.h"
#include "realtime/VCommunicator.h"

class VConnector : public VCommunicator {
 public:
  explicit VConnector(int32_t port);
  ~VConnector() override;

  // Connects to the host on the connector's port and hands the connection to OnConnection. A
  // connection still running is stopped first, and its receiver's end is awaited, so the old
  // receiver never reads from a deleted connection. True when connected.
  bool Connect(const std::string& host);
  // With wait, while a requested stop is still under way, waits for the receiver to end first.
  bool IsConnected(bool wait);
  // Closes the connection by request: the receiver's blocked read fails and the end is reported
  // through OnDisconnected. Nothing happens when not connected.
  virtual void Stop();

  void RemoveConnection(TIODataStreamBinary* connection) override;
  void AddConnection(TIODataStreamBinary* connection) override;
  void SetConnectionFlag(TIODataStreamBinary* connection, bool stopping) override;

  int32_t GetPort() const { return port_; }
  // Signalled while no connection is active.
  VEvent& GetIdleEvent() { return idle_; }

 private:
  int32_t port_;
  bool connected_ = false;
  bool stop_requested_ = false;
  VEvent idle_;
  VMutex lock_;
  std::unique_ptr<TIODataStreamBinary> connection_;
};
