/*
 * Reports changes in a folder and the folders below it by keeping one inotify watch per folder,
 * since a watch does not reach into subfolders. start() opens the descriptors and walks the tree;
 * wait() polls, reads the queued events and turns them into changes, while the map from watch
 * descriptor to folder name is kept in step as folders come, move and go. The two halves of a
 * rename are paired by their cookie, and a first half left alone ends as a removal. wake() ends a
 * wait through a second descriptor.
 */
#include "platform/watch/TreeWatcher.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <unordered_map>

namespace plat::watch {

namespace {

constexpr uint32_t kInfiniteWait = 0xFFFFFFFFu;
// How long the second half of a rename may lag behind the first.
constexpr std::chrono::milliseconds kMoveHalfWait{20};
// 0 means no limit. Each watcher copies the value when it is constructed, so a change affects only
// watchers made later.
std::atomic<size_t> g_folder_limit{0};
// IN_ONLYDIR refuses anything but a folder, and IN_DONT_FOLLOW keeps links from leading the walk
// out of the tree or round in circles.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

std::string joined(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  path += '/';
  path += name;
  return path;
}

// lstat does not follow links, so a link to a folder is not a folder here.
bool is_folder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when `path` is `folder` or lies below it.
bool is_within(const std::string& path, const std::string& folder) {
  if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  // The next character must be a slash: "logs2/a" begins with "logs" but does not lie in it.
  return path.size() == folder.size() || path[folder.size()] == '/';
}

}  // namespace

// Holds both descriptors and the map of watches. Names in the map and in the reported changes are
// relative to `folder`, and the empty name is that folder itself.
struct TreeWatcher::State {
  struct PendingMove {
    // The kernel gives both halves of one rename the same number.
    uint32_t cookie = 0;
    std::string name;
    bool folder = false;
    // Until when the move's second half is waited for.
    std::chrono::steady_clock::time_point until;
  };

  int inotify_fd = -1;
  int wake_fd = -1;
  std::string folder;
  std::unordered_map<int, std::string> folders;  // watch descriptor -> relative folder
  std::vector<PendingMove> pending_moves;
  std::atomic<int> last_error{0};
  // Turns false when a folder could not be watched, so changes in it may go unheard.
  std::atomic<bool> complete{true};
  size_t folder_limit = g_folder_limit;
  // A read fails if the next event does not fit, so this must stay larger than one event with the
  // longest name.
  std::vector<char> buffer = std::vector<char>(64 * 1024);

  ~State() {
    if (inotify_fd >= 0) close(inotify_fd);
    if (wake_fd >= 0) close(wake_fd);
  }

  std::string absolute(const std::string& relative) const {
    return relative.empty() ? folder : folder + '/' + relative;
  }

  // Watches the relative folder and every folder below it; with `report`, everything found in
  // them is reported as added (it appeared before the watch could see it).
  void add_tree(const std::string& relative, bool report, std::vector<Change>& out) {
    const std::string path = absolute(relative);
    // At the set limit the error the kernel gives when watches run out is put in place, so both
    // cases take the same path below.
    const int wd = folders.size() < folder_limit || folder_limit == 0
                       ? inotify_add_watch(inotify_fd, path.c_str(), kWatchMask)
                       : (errno = ENOSPC, -1);
    // Only this branch is given up; folders already watched and the caller's remaining ones go on.
    if (wd < 0) {
      last_error = errno;
      complete = false;
      return;
    }
    // The watch stands before the folder is read, so an entry created in between is not missed,
    // though it may be heard twice. Adding a folder already watched gives the same descriptor, and
    // its name is simply written again.
    folders[wd] = relative;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return;
    // Collected first, so the folder is closed before going deeper and a deep tree does not hold a
    // descriptor open at each level.
    std::vector<std::pair<std::string, bool>> entries;
    while (dirent* entry = readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      // Files matter only when they are reported; a tree being watched from the start keeps only
      // its folders.
      if (!report && entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
      std::string child = joined(relative, name);
      // Some file systems do not tell the type; lstat then decides.
      const bool child_folder =
          entry->d_type == DT_DIR || (entry->d_type == DT_UNKNOWN && is_folder(absolute(child)));
      if (!report && !child_folder) continue;
      entries.emplace_back(std::move(child), child_folder);
    }
    closedir(dir);
    for (const auto& [child, child_folder] : entries) {
      if (report) out.push_back({ChangeAction::kAdded, child, {}});
      if (child_folder) add_tree(child, report, out);
    }
  }

  // Removing a watch makes the kernel queue an IN_IGNORED event for it; by then the entry is gone
  // and handle() finds nothing to erase.
  void forget_tree(const std::string& relative) {
    for (auto it = folders.begin(); it != folders.end();) {
      if (is_within(it->second, relative)) {
        inotify_rm_watch(inotify_fd, it->first);
        it = folders.erase(it);
      } else {
        ++it;
      }
    }
  }

  // A watch follows the folder and not its path, so only the names need changing: from "a" to "b"
  // turns "a/x" into "b" plus "/x".
  void rename_tree(const std::string& from, const std::string& to) {
    for (auto& [wd, relative] : folders) {
      if (is_within(relative, from)) relative = to + relative.substr(from.size());
    }
  }

  void handle(const inotify_event& event, std::string_view event_name, std::vector<Change>& out) {
    // The kernel has dropped events, so no single name can be given; an empty one stands for the
    // whole tree. This comes before the lookup because such an event belongs to no watch.
    if (event.mask & IN_Q_OVERFLOW) {
      out.push_back({ChangeAction::kChanged, {}, {}});
      return;
    }
    // The kernel ends the watch by itself when a folder is deleted, so IN_DELETE below need not
    // forget it.
    if (event.mask & IN_IGNORED) {
      folders.erase(event.wd);
      return;
    }
    const auto found = folders.find(event.wd);
    if (found == folders.end() || event_name.empty()) return;
    const std::string name = joined(found->second, event_name);
    const bool folder_event = (event.mask & IN_ISDIR) != 0;

    if (event.mask & IN_CREATE) {
      out.push_back({ChangeAction::kAdded, name, {}});
      if (folder_event) add_tree(name, true, out);
    } else if (event.mask & IN_DELETE) {
      out.push_back({ChangeAction::kRemoved, name, {}});
    } else if (event.mask & IN_MODIFY) {
      out.push_back({ChangeAction::kModified, name, {}});
    } else if (event.mask & IN_MOVED_FROM) {
      // Nothing is reported yet: the second half may follow, even in a later read.
      pending_moves.push_back(
          {event.cookie, name, folder_event, std::chrono::steady_clock::now() + kMoveHalfWait});
    } else if (event.mask & IN_MOVED_TO) {
      for (auto it = pending_moves.begin(); it != pending_moves.end(); ++it) {
        if (it->cookie != event.cookie) continue;
        out.push_back({ChangeAction::kRenamed, it->name, name});
        if (folder_event) rename_tree(it->name, name);
        pending_moves.erase(it);
        return;
      }
      // No first half is waiting: the item came from outside the watched folders, or its first
      // half was already given up. For a folder the contents are reported as well.
      out.push_back({ChangeAction::kAdded, name, {}});
      if (folder_event) add_tree(name, true, out);
    }
  }

  // Reads everything the kernel holds now. False on a read failure.
  bool drain(std::vector<Change>& out) {
    for (;;) {
      const ssize_t n = read(inotify_fd, buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        // The descriptor does not block, so this is the normal end: the queue is empty.
        if (errno == EAGAIN) return true;
        last_error = errno;
        return false;
      }
      for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        // Copied out, so that the fields are read from a properly aligned object.
        inotify_event event;
        std::memcpy(&event, buffer.data() + offset, sizeof event);
        // The name follows the fixed part, NUL-padded to `len` bytes.
        const char* name = buffer.data() + offset + sizeof(inotify_event);
        const size_t name_length = event.len ? strnlen(name, event.len) : 0;
        handle(event, std::string_view(name, name_length), out);
        // The step uses the padded length, not the name's: "a.txt" with a `len` of 16 puts the
        // next event 16 + 16 = 32 bytes on.
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      }
    }
  }

  // A move whose second half has not come is a removal once it has waited for it a moment.
  // The kernel queues the two halves of a rename one after the other, and a read can fall
  // between them: the second half is given that moment to arrive, or the rename would be heard
  // as a removal and an addition. Other changes arriving meanwhile are taken in, and do not make
  // the move wait longer.
  void settle_moves(std::vector<Change>& out) {
    using Clock = std::chrono::steady_clock;
    while (!pending_moves.empty()) {
      Clock::time_point until = pending_moves.front().until;
      for (const PendingMove& move : pending_moves) until = std::min(until, move.until);
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      pollfd p{inotify_fd, POLLIN, 0};
      if (poll(&p, 1, left > 0 ? static_cast<int>(left) : 0) > 0 && (p.revents & POLLIN)) {
        if (!drain(out)) return;
        // Before the deadline the loop starts afresh, as the read may have completed the move.
        // After it the code goes on to the expiry below, so a steady stream of events cannot hold
        // a move back.
        if (left > 0) continue;
      }
      const Clock::time_point now = Clock::now();
      for (auto it = pending_moves.begin(); it != pending_moves.end();) {
        if (it->until > now) {
          ++it;
          continue;
        }
        out.push_back({ChangeAction::kRemoved, it->name, {}});
        // The moved folder's watches live on wherever it went and would report changes there under
        // the old name.
        if (it->folder) forget_tree(it->name);
        it = pending_moves.erase(it);
      }
    }
  }
};

TreeWatcher::TreeWatcher() : state_(std::make_unique<State>()) {}

TreeWatcher::~TreeWatcher() = default;

bool TreeWatcher::start(std::string_view folder) {
  if (started()) {
    state_->last_error = EBUSY;
    return false;
  }
  // Trailing slashes go, as lstat would follow a link that ends in one: "/data//" becomes "/data",
  // while "/" stays.
  std::string path(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!is_folder(path)) {
    state_->last_error = ENOTDIR;
    return false;
  }
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    state_->last_error = errno;
    return false;
  }
  const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    // Saved before close(), which may overwrite errno.
    state_->last_error = errno;
    close(fd);
    return false;
  }
  state_->inotify_fd = fd;
  state_->wake_fd = wake;
  state_->folder = path;
  state_->last_error = 0;
  // Stays empty: what is there at the start is not a change.
  std::vector<Change> ignored;
  state_->add_tree({}, false, ignored);
  // No entry means that even the top folder could not be watched. Failures further down leave the
  // watcher running and only make it incomplete.
  if (state_->folders.empty()) {
    const int error = state_->last_error;
    close(fd);
    close(wake);
    // started() goes by this value, and the destructor would otherwise close the same descriptors
    // again.
    state_->inotify_fd = state_->wake_fd = -1;
    state_->folder.clear();
    state_->last_error = error;
    return false;
  }
  return true;
}

bool TreeWatcher::started() const { return state_->inotify_fd >= 0; }

const std::string& TreeWatcher::folder() const { return state_->folder; }

WaitOutcome TreeWatcher::wait(std::vector<Change>& out, uint32_t timeout_ms) {
  if (!started()) return WaitOutcome::kFailed;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Changes are appended, so what the caller already had in the list must not count as news.
  const size_t before = out.size();
  for (;;) {
    int poll_timeout = -1;
    if (timeout_ms != kInfiniteWait) {
      // Worked out afresh on each pass, so interruptions and events without a change do not
      // lengthen the wait.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      poll_timeout = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd fds[2] = {{state_->wake_fd, POLLIN, 0}, {state_->inotify_fd, POLLIN, 0}};
    const int ready = poll(fds, 2, poll_timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      state_->last_error = errno;
      return WaitOutcome::kFailed;
    }
    // Waking comes before changes, which stay queued in the kernel. The counter is not read back,
    // so once woken, later waits return at once too.
    if (fds[0].revents & POLLIN) return WaitOutcome::kWoken;
    if (ready == 0) return WaitOutcome::kTimeout;
    if (fds[1].revents & (POLLERR | POLLNVAL)) {
      state_->last_error = EBADF;
      return WaitOutcome::kFailed;
    }
    if (!state_->drain(out)) return WaitOutcome::kFailed;
    state_->settle_moves(out);
    // Some events yield no change, such as the end of a watch; the loop then waits on for the time
    // left.
    if (out.size() > before) return WaitOutcome::kChanges;
  }
}

// The descriptor takes an 8-byte count. A write fails for want of room only when the count is
// full, and then the waiter is already being woken.
void TreeWatcher::wake() {
  if (state_->wake_fd < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(state_->wake_fd, &one, sizeof one);
}

int TreeWatcher::last_error() const { return state_->last_error; }

size_t TreeWatcher::watched_folders() const { return state_->folders.size(); }

bool TreeWatcher::complete() const { return state_->complete; }

void TreeWatcher::set_folder_limit_for_tests(size_t limit) { g_folder_limit = limit; }

}  // namespace plat::watch
