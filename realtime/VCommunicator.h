#pragma once
// The owner side of a connection: told when a connection exists, when it ended (by request or
// lost), and asked by the connection's receiver to add, mark and remove it.

class TIODataStreamBinary;

class VCommunicator {
 public:
  // Called once a connection exists; the owner starts its receiver here.
  virtual void OnConnection(TIODataStreamBinary* connection) = 0;
  // A connection ended after a stop request.
  virtual void OnDisconnected() {}
  // A connection ended without a stop request (the peer closed, a socket error).
  virtual void OnConnectionLost() {}
  virtual ~VCommunicator() = default;
  // The receiver's loop has ended.
  virtual void RemoveConnection(TIODataStreamBinary* connection) = 0;
  // The receiver is about to start its loop.
  virtual void AddConnection(TIODataStreamBinary*) {}
  // Marks that the connection is being closed by request.
  virtual void SetConnectionFlag(TIODataStreamBinary* connection, bool stopping) = 0;
  // A stop request is about to close the socket.
  virtual void OnStopping() {}
};
