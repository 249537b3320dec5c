#pragma once
// The import's dialog templates: the "Error Report" (149), which shows the log of a failed mesh
// import (the log's title line in a read-only edit box and one list line per entry), and "Choose
// Destination for Imported Data" (207), the placeholders an imported trial may fill.

#include <span>

#include "platform/res/DialogTemplate.h"

namespace resources {

std::span<const plat::res::DialogResource> import_log_dialogs();

}  // namespace resources
