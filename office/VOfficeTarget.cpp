#include "office/VOfficeTarget.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "resources/OfficeExportResources.h"

namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;

// The office suite's lock beside the file: "<user>,<name>,<computer>,<time>,<profile>;". The
// person and computer it names, "" when it names neither, nothing when there is no lock.
bool ReadLock(const fs::path& file, std::string& who) {
  const fs::path lock = file.parent_path() / (".~lock." + file.filename().string() + "#");
  std::error_code error;
  if (!fs::exists(lock, error)) return false;
  std::ifstream in(lock);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',')
      fields.emplace_back();
    else if (c != ';')
      fields.back() += c;
  }
  const std::string name = fields.size() > 1 ? fields[1] : std::string();
  const std::string computer = fields.size() > 2 ? fields[2] : std::string();
  who = name;
  if (!computer.empty()) who += (who.empty() ? "" : " on ") + computer;
  return true;
}

}  // namespace

std::string VOfficeTargetRefusal(const std::string& path) {
  std::error_code error;
  const fs::path file(path);
  if (!fs::is_regular_file(file, error)) return {};
  std::string who;
  if (ReadLock(file, who)) {
    return who.empty() ? plat::res::load_string(ids::kOfficeFileOpen)
                       : plat::res::format_string(ids::kOfficeFileOpenBy, {who});
  }
  // Read-only for everyone (as the file manager's "read-only" makes it), or for this person.
  const fs::perms perms = fs::status(file, error).permissions();
  const fs::perms writable =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((!error && (perms & writable) == fs::perms::none) ||
      (::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM)))
    return plat::res::load_string(ids::kOfficeFileReadOnly);
  return {};
}

std::string VOfficeTargetRefusalMessage(const std::string& path, const std::string& refusal) {
  return plat::res::format_string(ids::kOfficeFileNotReplaceable, {path, refusal});
}
