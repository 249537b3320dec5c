#pragma once
// The processes running on the machine, read from /proc.
//
// Linux shows another user's executable path only to a privileged reader: for those processes
// path is empty and name falls back to the program name the kernel keeps, which is cut to 15
// bytes. A process that ends while the list is read is left out.

#include <cstdint>
#include <string>
#include <vector>

namespace plat::sys {

struct ProcessEntry {
  uint32_t id = 0;
  uint32_t parent_id = 0;
  uint32_t thread_count = 0;
  std::string name;  // the executable's file name, as "korvath"
  std::string path;  // the executable's full path, empty when not readable
};

// Every process, in ascending order of id.
std::vector<ProcessEntry> list_processes();

}  // namespace plat::sys
