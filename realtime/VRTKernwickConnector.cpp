// The hardware unit's connector, its receiver and the link the "Connect Analogue" command uses.
#include "realtime/VRTKernwickConnector.h"

#include <istream>

#include "foundation/VSyncroniser.h"
#include "platform/sys/Thread.h"
#include "realtime/VErrorHandler.h"
#include "realtime/VRTAnalogueLink.h"
#include "realtime/VRtFieldMemoryManager.h"
#include "realtime/VRtFieldProcessor.h"
#include "realtime/VSocketSimple.h"
#include "realtime/VSocketStream.h"

// ---------------------------------------------------------------- receiver

VRTKernwickReceiver::VRTKernwickReceiver(VRtFieldMemoryManager& buffer,
                                         VRtFieldProcessor& processor,
                                         TIODataStreamBinary* connection,
                                         VCommunicator* communicator)
    : VReceiverTask(connection, communicator), processor_(processor), buffer_(buffer) {}

void VRTKernwickReceiver::Run() {
  // Without the right to raise it the thread keeps its priority and still receives.
  SetCurrentThreadPriority(plat::sys::kPriorityTimeCritical);
  // The base loop returns only when the connection ends, so the priority has to be raised before
  // this call.
  VReceiverTask::Run();
}

// Sets the flag through the communicator, then returns 1 so that ProcessMessage can pass the
// result straight on as its own "end" answer.
int VRTKernwickReceiver::EndByRequest() {
  GetCommunicator()->SetConnectionFlag(GetConnection(), true);
  return 1;
}

int VRTKernwickReceiver::ProcessMessage() {
  std::istream& input = GetConnection()->GetInputStream();
  uint8_t length_bytes[4] = {};
  input.read(reinterpret_cast<char*>(length_bytes), sizeof length_bytes);
  // A peer that goes between packets ends the loop without the flag, so the end counts as lost and
  // not as requested.
  if (input.bad() || input.eof() || input.fail()) return 1;
  // Built byte by byte, so the host's byte order does not matter: 10 01 00 00 (hex) gives 0x110,
  // 272 bytes. Each byte is widened first because shifting a promoted signed int by 24 could reach
  // the sign bit.
  const uint32_t length = uint32_t{length_bytes[0]} | uint32_t{length_bytes[1]} << 8 |
                          uint32_t{length_bytes[2]} << 16 | uint32_t{length_bytes[3]} << 24;

  // The buffer bounds what a packet may claim: a length it cannot hold ends the connection.
  uint8_t* payload = nullptr;
  if (!buffer_.Reserve(payload, length)) return EndByRequest();
  // A zero length skips the read, but the empty packet still goes through commit and the
  // processor.
  if (length > 0) input.read(reinterpret_cast<char*>(payload), length);
  if (input.bad() || input.eof() || input.fail()) {
    buffer_.Cancel(payload);
    return 1;
  }

  const VRtField* record = nullptr;
  if (!buffer_.Commit(payload) || !buffer_.Acquire(record)) return EndByRequest();
  const bool accepted = processor_.ProcessRecord(*record);
  // Released before the answer is looked at, so a refused record goes back to the buffer as well.
  buffer_.Release(record);
  return accepted ? 0 : EndByRequest();
}

// ---------------------------------------------------------------- connector

VRTKernwickConnector::VRTKernwickConnector(VRtFieldMemoryManager& buffer,
                                           VRtFieldProcessor& processor, int32_t port)
    : VConnector(port), buffer_(buffer), processor_(processor) {}

VRTKernwickConnector::~VRTKernwickConnector() {
  Stop();
  // The wait belongs in this body: once it ends, a virtual call from the receiver's thread would
  // no longer reach this class's RemoveConnection.
  GetIdleEvent().Wait(kVInfinite);
}

void VRTKernwickConnector::OnConnection(TIODataStreamBinary* connection) {
  // The two streams share one socket; each buffer is told.
  connection->GetInputStream().GetBuffer().GetSocket().SetNoDelay(true);
  connection->GetOutputStream().GetBuffer().GetSocket().SetNoDelay(true);
  // The connector passes itself as the communicator, which is where EndByRequest sets the flag.
  receiver_ = new VRTKernwickReceiver(buffer_, processor_, connection, this);
  receiver_->Start();
}

void VRTKernwickConnector::RemoveConnection(TIODataStreamBinary* connection) {
  connection->GetSocket().Close(true);
  VConnector::RemoveConnection(connection);
}

// ---------------------------------------------------------------- link

VRTAnalogueLink::VRTAnalogueLink(VRTKernwickConnector& connector, VRTVADProcessor& processor,
                                 VErrorHandler& errors)
    : connector_(connector), processor_(processor), errors_(errors) {}

bool VRTAnalogueLink::IsRunning() { return connector_.IsConnected(false); }

bool VRTAnalogueLink::Start(const std::string& address) {
  if (IsRunning()) {
    errors_.Report(kTextAlreadyRunning);
    return false;
  }
  connector_.Connect(address);
  // Success is judged by the link's state after the attempt, not by a result of Connect.
  if (IsRunning()) return true;
  errors_.Report(kTextConnectFailed);
  return false;
}

bool VRTAnalogueLink::Stop() {
  if (!IsRunning()) {
    errors_.Report(kTextNotRunning);
    return false;
  }
  // Returns without waiting for the receiver's end, unlike StopIfRunning.
  connector_.Stop();
  return true;
}

void VRTAnalogueLink::StopIfRunning() {
  if (!IsRunning()) return;
  connector_.Stop();
  // Called for its wait alone; the answer is not needed.
  connector_.IsConnected(true);
}
