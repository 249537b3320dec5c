#include "realtime/VRTManagerCGStream.h"

VRTManagerCGStream::VRTManagerCGStream(VDataSource *application) : application_(application) {}

VRTManagerCGStream::~VRTManagerCGStream() { Disconnect(); }

void VRTManagerCGStream::Connect(const std::string &address) {
  address_ = address;
  requested_ = true;
}

void VRTManagerCGStream::Disconnect() {
  requested_ = false;
  connected_ = 0;
  paused_ = 0;
}

void VRTManagerCGStream::PauseStream() {
  if (connected_) paused_ = 1;
}

void VRTManagerCGStream::ResumeStream() { paused_ = 0; }

void VRTManagerCGStream::SetConnected(bool connected) {
  connected_ = connected ? 1 : 0;
  if (!connected) paused_ = 0;
}
