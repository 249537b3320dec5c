#pragma once
// The dialog template of the "Error Report" (149), which shows the log of a failed mesh import:
// the log's title line in a read-only edit box and one list line per entry.

#include <span>

#include "platform/res/DialogTemplate.h"

namespace resources {

std::span<const plat::res::DialogResource> import_log_dialogs();

}  // namespace resources
