#pragma once
// One watched folder tree of the directory watcher: the system's change notification for the
// folder and everything below it, turned into change records. Linux has one form of notification
// (a watch per folder of the tree, platform/watch). While every folder of the tree is watched, the
// records carry relative paths and the actions added, removed, modified and renamed; a lost batch
// (the kernel's queue overflowed) gives one record with empty names and action 0. Once a folder
// could not be watched (the kernel's limit on watches), the watch has no details any more: each
// change gives a record with empty names and action 0.
//
// Start and destruction on the owner's thread; Wait and HandleChanges on the watcher's worker.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/watch/TreeWatcher.h"

class VDirectoryTreeWatcher;

class COXWatchedDir {
 public:
  explicit COXWatchedDir(std::string path);
  ~COXWatchedDir();
  COXWatchedDir(const COXWatchedDir&) = delete;
  COXWatchedDir& operator=(const COXWatchedDir&) = delete;

  const std::string& GetPath() const { return m_path; }

  // Starts watching; false with the failure in `error`.
  bool Start(plat::HResult& error);
  // Waits without limit for changes or for Stop; kChanges fills `changes`.
  plat::watch::WaitOutcome Wait(std::vector<plat::watch::Change>& changes);
  // Ends the present and every later Wait (any thread).
  void Stop();
  // Hands each change to the watcher's queue; the result is 0.
  plat::HResult HandleChanges(VDirectoryTreeWatcher& watcher,
                              const std::vector<plat::watch::Change>& changes);
  // True while every folder of the tree is watched.
  bool IsDetailed() const;
  // The failure of the notification as a result code.
  plat::HResult GetLastError() const;

  // A Win32-facility result for an operating-system error code.
  static plat::HResult ResultFromError(int error);

 private:
  std::string m_path;
  plat::watch::TreeWatcher m_tree;
};
