/*
 * Translates a local path into a network one by trying this machine's shares, whose records are
 * kept in the registry. ShareMapping::FindLocalShare lists the share names and hands each to a
 * ShareMatcher, which looks up the share's folder with LookupSharePath and compares it with the
 * path. The matcher reports the rewritten path through a string owned by its caller.
 */
#include "foundation/ShareMapping.h"

#include "foundation/FileOperations.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/store/Registry.h"
#include "platform/store/RegistryKey.h"

namespace {

constexpr const char* kSharesKey = "SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Shares";

std::optional<plat::store::RegistryKey> OpenShares() {
  return plat::store::RegistryKey::open(plat::store::Registry::current(),
                                        plat::store::Hive::LocalMachine, kSharesKey);
}

}  // namespace

// The output is held by reference, so the caller's string must outlive the matcher.
ShareMatcher::ShareMatcher(const std::string& path, std::string& output)
    : m_path(plat::files::native_path(path)), m_output(output) {}

bool ShareMatcher::operator()(const std::string& remote_name) const {
  const size_t separator = remote_name.find_last_of("/\\");
  if (separator == std::string::npos) return false;
  std::string folder;
  if (!LookupSharePath(remote_name.substr(separator + 1), folder)) return false;
  folder = plat::files::native_path(folder);
  // Tested before the final slashes are stripped: a share of "/" is empty after that and still
  // matches paths that begin with a slash.
  if (folder.empty()) return false;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  if (m_path.size() < folder.size()) return false;
  if (!plat::files::equal_ignoring_case(m_path.substr(0, folder.size()), folder)) return false;
  // The share's folder must end where a component of the path ends.
  if (m_path.size() > folder.size() && m_path[folder.size()] != '/') return false;
  std::string remote = plat::files::native_path(remote_name);
  while (!remote.empty() && remote.back() == '/') remote.pop_back();
  // With the folder "C:/data" and the path "C:/Data/Walk.c3d", "/Walk.c3d" is added to the remote
  // name.
  m_output = remote + m_path.substr(folder.size());
  return true;
}

bool LookupSharePath(const std::string& share_name, std::string& local_folder) {
  const auto shares = OpenShares();
  if (!shares) return false;
  const auto value = shares->value(share_name);
  if (!value) return false;
  std::vector<std::string> entries = value->strings();
  // A record may be a list of strings or one single string; both are searched the same way.
  if (value->type() == plat::store::ValueType::String) entries.push_back(value->text());
  for (const std::string& entry : entries) {
    // The search is case-sensitive and the first entry holding "Path=" decides; 5 is the length of
    // that text. The output is left untouched when none is found.
    const size_t found = entry.find("Path=");
    if (found == std::string::npos) continue;
    local_folder = entry.substr(found + 5);
    return true;
  }
  return false;
}

bool ShareMapping::FindLocalShare() {
  std::string host;
  if (!GetHostName(host)) return false;
  const auto shares = OpenShares();
  if (!shares) return false;
  std::string rewritten;
  const ShareMatcher matcher(m_localPath, rewritten);
  for (const std::string& share : shares->value_names()) {
    // The first matching share wins, even if a later one has a longer folder in common with the
    // path. Each test opens the shares key again through LookupSharePath.
    if (!matcher("\\\\" + host + "\\" + share)) continue;
    const size_t last = rewritten.find_last_of('/');
    // The folder is stored without a final slash; it keeps its old value when no share matches.
    m_networkFolder = last == std::string::npos ? std::string() : rewritten.substr(0, last);
    return true;
  }
  return false;
}
