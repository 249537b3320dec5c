/*
 * Turns the change notifications of a folder tree into records for the watcher's queue. A batch
 * filled by Wait goes on to HandleChanges, Stop wakes the waiting thread through the same tree
 * object, and that object's completeness decides whether records carry names and an action.
 */
#include "tessark/COXWatchedDir.h"

#include "tessark/VDirectoryTreeWatcher.h"

COXWatchedDir::COXWatchedDir(std::string path) : m_path(std::move(path)) {}

COXWatchedDir::~COXWatchedDir() = default;

bool COXWatchedDir::Start(plat::HResult& error) {
  if (m_tree.start(m_path)) {
    error = plat::kOk;
    return true;
  }
  error = ResultFromError(m_tree.last_error());
  return false;
}

plat::watch::WaitOutcome COXWatchedDir::Wait(std::vector<plat::watch::Change>& changes) {
  return m_tree.wait(changes, 0xFFFFFFFFu);
}

void COXWatchedDir::Stop() { m_tree.wake(); }

plat::HResult COXWatchedDir::HandleChanges(VDirectoryTreeWatcher& watcher,
                                           const std::vector<plat::watch::Change>& changes) {
  // Without details (a folder of the tree could not be watched), every change only says that
  // something changed, so that the control looks at the whole tree again.
  const bool detailed = IsDetailed();
  // The flag is read once ahead of the loop, so one batch never mixes detailed and bare records.
  for (const plat::watch::Change& change : changes) {
    SDirectoryChange record;
    if (detailed) {
      record.name = change.name;
      record.newName = change.new_name;
      record.action = static_cast<uint32_t>(change.action);
    }
    watcher.AddChange(record);
  }
  return plat::kOk;
}

bool COXWatchedDir::IsDetailed() const { return m_tree.complete(); }

plat::HResult COXWatchedDir::GetLastError() const { return ResultFromError(m_tree.last_error()); }

plat::HResult COXWatchedDir::ResultFromError(int error) {
  // Zero is success and a negative value passes through unchanged. A positive one keeps its low 16
  // bits under the failure prefix: 28 gives 0x8007001C.
  if (error <= 0) return error == 0 ? plat::kOk : static_cast<plat::HResult>(error);
  return static_cast<plat::HResult>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}
