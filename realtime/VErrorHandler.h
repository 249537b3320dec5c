#pragma once
// Where the live-data links send texts meant for the user: misuse (starting a running link) and
// failures (a refused connection, a packet that cannot be used). The authoring program's handler
// discards them; tests keep them.
//
// Threads: the hardware unit's receiver reports from its own thread, so a handler that keeps the
// texts guards them.

#include <string>

class VErrorHandler {
 public:
  virtual ~VErrorHandler() = default;
  virtual void Report(const std::string& text) = 0;
};
