#pragma once
// Small helpers the shell's application and document files share. Internal to the shell library.

#include <string>

#include "platform/base/HandleTable.h"

class VMainFrame;
class VValdrinTimeManager;

namespace shell {

// The extension of a report exported as one file.
constexpr const char* kExportedExtension = ".vd";

// Makes the folder the process's current one; false when it cannot be.
bool make_current(const std::string& folder);

// The running program's main frame and its window; none before the program has one.
VMainFrame* main_frame();
plat::Handle main_window();

// The clock of the active frame's report; none without one.
VValdrinTimeManager* ActiveClock();

}  // namespace shell
