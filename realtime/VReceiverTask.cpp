/*
 * Registers the connection with the communicator, pumps messages until the loop ends, then
 * unregisters it.
 */
#include "realtime/VReceiverTask.h"

#include "realtime/VCommunicator.h"
#include "realtime/VSocketStream.h"

VReceiverTask::VReceiverTask(TIODataStreamBinary* connection, VCommunicator* communicator)
    : VThread("Receiver"), connection_(connection), communicator_(communicator) {}

void VReceiverTask::Run() {
  communicator_->AddConnection(connection_);
  std::istream& input = connection_->GetInputStream();
  while (!input.bad() && !input.eof()) {
    if (ProcessMessage() == 1) break;
  }
  communicator_->RemoveConnection(connection_);
  OnFinished();
  // Must stay last: OnFinished still needs the whole object, which must come from new.
  delete this;
}
