#pragma once
// Rewriting a stored file so that it is never seen half-written: the new content goes to a
// temporary beside the file, is flushed to disk and is renamed over the file. Readers see the old
// content or the new, and an interrupted write (a crash, a full disk) leaves the old file whole.
//
// Writers of one file serialise with FolderLock; this call itself takes no lock.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::store {

// Replaces the content of the file at `path` (created when missing; its folder must exist). An
// existing file keeps its permissions and owner; a symbolic link is followed, so the file it
// names is replaced and the link stays. An existing file this user may not write is not
// replaced, as an ordinary save would fail on it. A new file gets `new_file_mode` less the
// process's umask. False when the content could not be put in place; the old file is then
// untouched.
//
// kDurable flushes the new content and the rename to disk before returning. kRenameOnly is for
// a record the program can rebuild (counts it recounts): still never seen half-written, but left
// to the system to flush, so that hundreds of them cost no disk flush each.
enum class Flush { kDurable, kRenameOnly };
bool replace_file_contents(std::string_view path, std::string_view bytes,
                           uint32_t new_file_mode = 0666, Flush flush = Flush::kDurable);

// Test seam "interrupted write": the next armed replace_file_contents writes only the first
// `bytes` bytes of its temporary and gives up as a crash would, leaving that partial temporary
// behind, the file unreplaced, and failing. Used once, then disarmed.
class InterruptedWriteSeam {
 public:
  explicit InterruptedWriteSeam(size_t bytes_written_before_failure);
  ~InterruptedWriteSeam();
  InterruptedWriteSeam(const InterruptedWriteSeam&) = delete;
  InterruptedWriteSeam& operator=(const InterruptedWriteSeam&) = delete;

  // True once a write was interrupted.
  bool fired() const;
};

}  // namespace plat::store
