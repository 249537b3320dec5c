#pragma once
// What the "Connect Analogue" command talks to: starts and stops the hardware unit's link and
// tells whether it runs. Misuse and failures go to the error handler as texts; the link's state
// does not change then.
//
// User-interface thread only.

#include <string>

class VErrorHandler;
class VRTKernwickConnector;
class VRTVADProcessor;

class VRTAnalogueLink {
 public:
  static constexpr const char* kTextAlreadyRunning = "Attempting to start when already running!";
  static constexpr const char* kTextConnectFailed = "Failed to connect to Realtime stream!";
  static constexpr const char* kTextNotRunning = "Attempting to stop when not running!";

  // None of the three is owned.
  VRTAnalogueLink(VRTKernwickConnector& connector, VRTVADProcessor& processor,
                  VErrorHandler& errors);

  bool IsRunning();
  // Connects to the hardware unit at the address (a name or a dotted address).
  bool Start(const std::string& address);
  bool Stop();
  // Silent when not running; waits for the receiver's end (the exit step deletes the connector,
  // the processor and the record buffer next).
  void StopIfRunning();

 private:
  VRTKernwickConnector& connector_;
  VRTVADProcessor& processor_;
  VErrorHandler& errors_;
};
