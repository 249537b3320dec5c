#pragma once
// The hardware unit's link: the connector for its analogue stream (TCP 8512 unless another port
// is given) and the receiver thread of each connection. The program only listens: it sends
// nothing.
//
// Wire format (little-endian, packets back to back): a u32 length L, then L bytes of fields (each
// a u32 size of the whole field, a u32 kind and the data). Each packet is read straight into the
// record buffer, committed and handed to the field processor. A packet the buffer cannot hold or
// the processor refuses ends the connection by request (OnDisconnected); a peer that goes, also
// inside a packet, ends it as lost (OnConnectionLost) and the partial packet is cancelled.
//
// Threads: Connect, Stop and the destructor on the user-interface thread; the receiver on its own
// thread at time-critical priority. The destructor stops the connection and waits for the
// receiver's end, so the record buffer and the processor may go after the connector.

#include <cstdint>

#include "realtime/VConnector.h"
#include "realtime/VReceiverTask.h"

class VRtFieldMemoryManager;
class VRtFieldProcessor;

class VRTKernwickReceiver : public VReceiverTask {
 public:
  VRTKernwickReceiver(VRtFieldMemoryManager& buffer, VRtFieldProcessor& processor,
                      TIODataStreamBinary* connection, VCommunicator* communicator);

 protected:
  // Raises the thread to time-critical priority, then reads packets until the connection ends.
  void Run() override;
  // One packet: 0 to go on, 1 to end.
  int ProcessMessage() override;

 private:
  // Marks the end as requested by this side.
  int EndByRequest();

  VRtFieldProcessor& processor_;
  VRtFieldMemoryManager& buffer_;
};

class VRTKernwickConnector : public VConnector {
 public:
  static constexpr int32_t kDefaultPort = 8512;

  VRTKernwickConnector(VRtFieldMemoryManager& buffer, VRtFieldProcessor& processor,
                       int32_t port = kDefaultPort);
  ~VRTKernwickConnector() override;

  // Sets TCP_NODELAY on the connection's socket and starts its receiver.
  void OnConnection(TIODataStreamBinary* connection) override;
  // A connection that ended, by request or not, closes its socket at once, so that the unit
  // sees the end.
  void RemoveConnection(TIODataStreamBinary* connection) override;

 private:
  VRtFieldMemoryManager& buffer_;
  VRtFieldProcessor& processor_;
  // The latest connection's receiver; it deletes itself, so it is never reached through here.
  VRTKernwickReceiver* receiver_ = nullptr;
};
