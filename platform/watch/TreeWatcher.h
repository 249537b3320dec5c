#pragma once
// A watch on a whole folder tree: every file and folder added, removed, written or renamed
// anywhere below the watched folder is reported as one change, with its path relative to the
// watched folder ("Session 1/Walk1.c3d", "/" between the parts).
//
// Linux has no tree-wide change notification; the watcher keeps one inotify watch per folder
// of the tree, adds watches for folders as they appear (reporting what a new folder already holds
// as added) and follows renamed folders. Where Linux differs from the system's notification:
// - a rename is reported as one change only when both of its halves lie inside the tree; an item
//   moved out of the tree is removed, one moved in is added;
// - a write is reported when the data changed (every write call may give one change);
//   attribute changes alone are not reported;
// - when the kernel's queue overflows, one change with action kChanged and empty names stands
//   for everything lost.
// The number of folders one user may watch is limited by the kernel (fs.inotify.max_user_watches);
// a folder beyond the limit is not watched, and last_error() tells why.
//
// Thread rules: start() and the destructor on the owner's thread; wait() on one thread at a time
// (the owner's or a worker's); wake() from any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::watch {

// The numbers are the ones the system's change records carry.
enum class ChangeAction : uint32_t {
  kChanged = 0,  // something changed; no details
  kAdded = 1,
  kRemoved = 2,
  kModified = 3,
  kRenamed = 4,
};

struct Change {
  ChangeAction action = ChangeAction::kChanged;
  std::string name;      // relative to the watched folder
  std::string new_name;  // the new relative path of a renamed item, else empty
};

enum class WaitOutcome : uint8_t {
  kChanges,  // changes were appended
  kTimeout,  // nothing happened within the time
  kWoken,    // wake() was called (it stays woken: every later wait returns kWoken)
  kFailed,   // the watch is broken or was never started; last_error() tells why
};

class TreeWatcher {
 public:
  TreeWatcher();
  ~TreeWatcher();
  TreeWatcher(const TreeWatcher&) = delete;
  TreeWatcher& operator=(const TreeWatcher&) = delete;

  // Starts watching the folder and every folder below it. False (last_error() set to an errno
  // value) when the folder is not a folder, cannot be watched, or the watcher was started before.
  bool start(std::string_view folder);
  bool started() const;
  const std::string& folder() const;

  // Waits up to timeout_ms milliseconds (0xFFFFFFFF: without limit) for changes and appends them
  // to `out` in the order they happened.
  WaitOutcome wait(std::vector<Change>& out, uint32_t timeout_ms);
  // Ends every present and future wait with kWoken.
  void wake();

  // The errno value of the last failure, 0 when none.
  int last_error() const;
  // Folders watched now (the watched folder included).
  size_t watched_folders() const;
  // False once a folder of the tree could not be watched (its changes are not seen).
  bool complete() const;

  // Test seam: at most this many folders are watched by each watcher started afterwards, as if
  // the kernel's limit were reached (0: no limit of our own).
  static void set_folder_limit_for_tests(size_t limit);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace plat::watch
