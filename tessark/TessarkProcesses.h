#pragma once
// The running processes, for finding a host program that is already running. Linux has no 16-bit
// tasks: the task number handed to the callback is always 0.

#include <cstdint>
#include <functional>
#include <string>

namespace tessark {

// Calls `visit` with each process's id, task number and executable path (empty when it cannot
// be read) until it answers false. True when the enumeration ran.
bool EnumerateProcesses(
    const std::function<bool(uint32_t id, uint16_t task, const std::string& path)>& visit);

}  // namespace tessark
