#pragma once
// The worker thread of one connection: reads one message after the other until the connection's
// input stream fails or the message handler ends the loop, then tells the communicator and
// deletes itself. A subclass reads one message in ProcessMessage; a handler that decides to end
// the connection itself marks the stop through SetConnectionFlag(true) before it answers 1.
//
// Threads: created and started by the communicator's OnConnection; from then on it belongs to
// its own thread. Its creator never deletes it.

#include "foundation/VThread.h"

class TIODataStreamBinary;
class VCommunicator;

class VReceiverTask : public VThread {
 public:
  VReceiverTask(TIODataStreamBinary* connection, VCommunicator* communicator);

 protected:
  void Run() override;
  virtual void OnFinished() {}
  // Handles one message: 1 ends the loop, anything else goes on.
  virtual int ProcessMessage() = 0;

  TIODataStreamBinary* GetConnection() const { return connection_; }
  VCommunicator* GetCommunicator() const { return communicator_; }

 private:
  TIODataStreamBinary* connection_;
  VCommunicator* communicator_;
};
