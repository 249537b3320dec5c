#include "platform/store/WriteBehind.h"

#include <pthread.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/files/WholeFile.h"

namespace plat::store {

namespace {

using Change = IniChange;

// Whether the path itself (a link not followed) is a plain file of a settings file's size.
bool plain_file(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<uint64_t>(st.st_size) <= files::whole_file_limit::kSettings;
}

// What a process has handed over and what waits for it. Made on the first change handed over and
// never destroyed, so that the wait at the end of the process needs nothing that may have gone
// before it. Its thread runs while there is something to write and ends when there is not.
struct Writer {
  std::mutex mutex;
  std::condition_variable done;
  std::deque<Change> queued;
  // Changes handed over and not yet written.
  size_t outstanding = 0;
  bool running = false;

  void run() {
    std::unique_lock lock(mutex);
    while (!queued.empty()) {
      std::deque<Change> taken = std::exchange(queued, {});
      lock.unlock();
      // No file is flushed to disk: a flush each would cost a disk's round trip per file, and a
      // flush of the disk would hold up every flush the program makes meanwhile.
      for (const Change& change : taken) {
        if (change.plain_file_only && !plain_file(change.path)) continue;
        IniFile(change.path).update_strings(change.writes, Flush::kRenameOnly);
      }
      lock.lock();
      outstanding -= taken.size();
    }
    running = false;
    done.notify_all();
  }
};

// A child made by fork has none of its parent's threads: it starts a writer of its own when it
// hands changes over, and forgets its parent's (whose lock a thread of the parent may have held).
std::mutex g_making;
Writer* g_writer = nullptr;
Writer* g_parents_writer = nullptr;

void wait_at_exit() { wait_until_written(); }

Writer& writer() {
  std::lock_guard making(g_making);
  if (g_writer == nullptr) {
    static const bool handlers = [] {
      ::pthread_atfork([] { g_making.lock(); }, [] { g_making.unlock(); },
                       [] {
                         g_parents_writer = std::exchange(g_writer, nullptr);
                         g_making.unlock();
                       });
      return true;
    }();
    (void)handlers;
    g_writer = new Writer;
    std::atexit(wait_at_exit);
  }
  return *g_writer;
}

}  // namespace

void update_ini_later(std::string path, std::vector<IniFile::Write> writes) {
  std::vector<IniChange> one;
  one.push_back({std::move(path), std::move(writes)});
  update_inis_later(std::move(one));
}

void update_inis_later(std::vector<IniChange> changes) {
  if (changes.empty()) return;
  Writer& w = writer();
  std::lock_guard lock(w.mutex);
  for (IniChange& change : changes) w.queued.push_back(std::move(change));
  w.outstanding += changes.size();
  if (!w.running) {
    w.running = true;
    std::thread([&w] { w.run(); }).detach();
  }
}

void wait_until_written() {
  Writer* w = nullptr;
  {
    std::lock_guard making(g_making);
    w = g_writer;
  }
  if (w == nullptr) return;
  std::unique_lock lock(w->mutex);
  w->done.wait(lock, [&] { return w->outstanding == 0; });
}

}  // namespace plat::store
