#pragma once
// Where the authoring program's analogue link reports misuse and failures: nowhere. A failed
// connection leaves the Connect Analogue item unchecked, which is all the person sees.
//
// Threads: the hardware unit's receiver may report from its own thread; nothing is kept.

#include <string>

#include "realtime/VErrorHandler.h"

class VValdrinErrorHandler : public VErrorHandler {
 public:
  void Report(const std::string& text) override { (void)text; }
};
