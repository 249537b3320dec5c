#pragma once
// The real-time client's manager: it connects to the motion-capture server's frame stream on the
// Connect command and turns the stream's objects into live data under the application's
// real-time tree. It is created unconnected at start-up. For now it keeps the connection state
// that the application's settings record stores and restores; the stream client reports its
// connection through SetConnected.
//
// User-interface thread only.

#include <cstdint>
#include <string>

class VDataSource;

class VRTManagerCGStream {
 public:
  explicit VRTManagerCGStream(VDataSource *application);
  // Stops the client.
  ~VRTManagerCGStream();
  VRTManagerCGStream(const VRTManagerCGStream &) = delete;
  VRTManagerCGStream &operator=(const VRTManagerCGStream &) = delete;

  // Asks the client to connect to the server at the address.
  void Connect(const std::string &address);
  void Disconnect();
  // The client stops or resumes streaming; the paused flag follows.
  void PauseStream();
  void ResumeStream();

  // Called when the client's connection comes up or goes down.
  void SetConnected(bool connected);

  bool IsConnected() const { return connected_ != 0; }
  bool IsPaused() const { return paused_ != 0; }
  bool IsConnectionRequested() const { return requested_; }
  const std::string &GetAddress() const { return address_; }

 private:
  uint8_t connected_ = 0;
  uint8_t paused_ = 0;
  bool requested_ = false;
  std::string address_;
  VDataSource *application_;
};
