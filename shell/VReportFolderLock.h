#pragma once
// The lock that tells other programs a report folder is open here: a lock file in the folder,
// held (an exclusive advisory lock on it) for as long as this program has the report open, and
// removed when the report closes. A lock file whose owner has ended holds no lock any more (the
// system lets an ended program's locks go) and is taken over. Within the program each folder is
// locked once; every report that takes it counts, and the last to let it go removes the file. A
// link planted at the lock file's name is removed, never followed.
//
// A folder in which no lock file can be made (a read-only medium) is opened without one: nothing
// can be saved there either.
//
// User-interface thread only.

#include <cstdint>
#include <string>

namespace shell {

// The lock file's name inside a report folder.
inline constexpr const char* kReportLockFileName = ".report.lock";

// Who holds a report folder: the program's name, its process and its host, as its lock file says.
struct ReportLockOwner {
  std::string program;
  int64_t process = 0;
  std::string host;
};

// Locks the folder for this program. False when another running program holds it, with its
// owner filled in; true when this program holds it now (or the folder takes no lock file).
bool AcquireReportFolderLock(const std::string& folder, ReportLockOwner* owner);
// Lets one taking of the folder's lock go; the last removes the lock file.
void ReleaseReportFolderLock(const std::string& folder);
// Whether another running program holds the folder's lock (its owner filled in); a folder this
// program holds is not.
bool IsReportFolderLockedElsewhere(const std::string& folder, ReportLockOwner* owner);

}  // namespace shell
