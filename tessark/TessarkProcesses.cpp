/*
 * Passes the listed processes to a callback until it answers false, which still counts as success;
 * an empty callback fails.
 */
#include "tessark/TessarkProcesses.h"

#include "platform/sys/ProcessList.h"

namespace tessark {

bool EnumerateProcesses(
    const std::function<bool(uint32_t id, uint16_t task, const std::string& path)>& visit) {
  if (!visit) return false;
  for (const plat::sys::ProcessEntry& process : plat::sys::list_processes()) {
    if (!visit(process.id, 0, process.path)) break;
  }
  return true;
}

}  // namespace tessark
