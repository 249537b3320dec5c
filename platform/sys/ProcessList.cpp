/*
 * Builds a snapshot of the running processes by walking the numeric folders of /proc. For each
 * one, read_stat() supplies the parent, the thread count and a fallback name, and the exe link
 * supplies the path and the preferred name.
 */
#include "platform/sys/ProcessList.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace plat::sys {

namespace {

// Tells process folders from the other entries of /proc, such as "meminfo".
bool all_digits(const char* s) {
  if (*s == '\0') return false;
  for (; *s != '\0'; ++s) {
    if (*s < '0' || *s > '9') return false;
  }
  return true;
}

// /proc/<id>/stat: "id (name) state parent ...", the thread count being field 20. The name may
// hold spaces and parentheses, so the fields after it are found from the last ')'.
bool read_stat(const std::string& folder, ProcessEntry& entry, std::string& kernel_name) {
  std::ifstream in(folder + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // For "812 (a) b) S 1 ...", the first '(' and the last ')' give the name "a) b", and the fields
  // start at "S".
  const size_t open = line.find('(');
  const size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  kernel_name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  // fields[0] is field 3 (state), so field n is fields[n - 3].
  if (fields.size() < 18) return false;
  // The parent is field 4, so fields[1]; the thread count is field 20, so fields[17], the last one
  // that the size check guarantees.
  entry.parent_id = static_cast<uint32_t>(std::strtoul(fields[1].c_str(), nullptr, 10));
  entry.thread_count = static_cast<uint32_t>(std::strtoul(fields[17].c_str(), nullptr, 10));
  return true;
}

}  // namespace

std::vector<ProcessEntry> list_processes() {
  std::vector<ProcessEntry> out;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return out;
  while (dirent* e = readdir(proc)) {
    if (!all_digits(e->d_name)) continue;
    const std::string folder = std::string("/proc/") + e->d_name;
    ProcessEntry entry;
    entry.id = static_cast<uint32_t>(std::strtoul(e->d_name, nullptr, 10));
    std::string kernel_name;
    // The process may have ended since its folder was listed.
    if (!read_stat(folder, entry, kernel_name)) continue;
    char target[PATH_MAX];
    const ssize_t n = readlink((folder + "/exe").c_str(), target, sizeof target);
    // A result that fills the buffer may have been cut, so it is treated like an unreadable link.
    if (n > 0 && static_cast<size_t>(n) < sizeof target) {
      entry.path.assign(target, static_cast<size_t>(n));
      const size_t slash = entry.path.rfind('/');
      entry.name = slash == std::string::npos ? entry.path : entry.path.substr(slash + 1);
    } else {
      entry.name = kernel_name;
    }
    out.push_back(std::move(entry));
  }
  closedir(proc);
  // readdir() promises no order.
  std::sort(out.begin(), out.end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.id < b.id; });
  return out;
}

}  // namespace plat::sys
