#include "shell/VValdrinViewerDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <istream>
#include <iterator>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VElementType.h"
#include "datamodel/VOperation.h"
#include "datamodel/VOperationStack.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "fileio/VInterfaceFile.h"
#include "foundation/IStreamView.h"
#include "foundation/VException.h"
#include "foundation/VObjectByteCounter.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VReadAheadFile.h"
#include "foundation/VStreamError.h"
#include "platform/base/Cp1252.h"
#include "platform/files/FileSystem.h"
#include "platform/fw/Application.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/DialogBar.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/MdiFrame.h"
#include "platform/fw/RuntimeClass.h"
#include "platform/fw/View.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Paint.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/ShellStrings.h"
#include "shell/ShellHelpers.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFolderLock.h"
#include "shell/VReportFrame.h"
#include "shell/VReportVisualClock.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinApp.h"
#include "views/VDlgNonModal.h"
#include "views/VHtmlPageFiles.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VProgressStatusBar.h"
#include "views/VValdrinTimeManager.h"
#include "views/VViewText.h"

FW_DEFINE_CREATABLE(VValdrinViewerDoc, plat::fw::Document);

namespace ids = resources::ids;

namespace {

using shell::kExportedExtension;
using shell::main_frame;
using shell::make_current;

constexpr const char* kLayoutExtension = ".vrf";
constexpr const char* kDataExtension = ".dat";

// A file name as the report's records can hold it: they store names in the code page of their
// texts, where a character outside it would read back as "?" and name no file. Such characters
// become "_"; any other name is itself.
std::string StorableName(const std::string& name) { return plat::cp1252_held(name, '_'); }

VValdrinViewerDoc::FreeSpaceQuery& free_space_query() {
  static VValdrinViewerDoc::FreeSpaceQuery query;
  return query;
}

VValdrinViewerDoc::SaveInterruption& save_interruption() {
  static VValdrinViewerDoc::SaveInterruption interruption;
  return interruption;
}

// Runs the action when it goes out of scope.
template <typename Action>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Action action) : action_(std::move(action)) {}
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;
  ~AtScopeEnd() { action_(); }

 private:
  Action action_;
};

std::optional<uint64_t> query_free_space(const std::string& folder) {
  if (free_space_query()) return free_space_query()(folder);
  return plat::files::free_disk_space(folder);
}

// The last component of a folder path.
std::string last_component(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The record of a save that is putting its files in place, in the report folder under this name
// while the save runs. A folder that holds it was left by a save cut short on the way; before the
// report is read the save is finished or taken away whole, so that the report is always one save,
// the old or the new. The record is plain text, one line per file after its first line: the
// waiting file's name and the report file's name, both plain names in the folder, apart by a tab.
// - First line "1" (written by earlier builds): the record was put in place once every new file
//   was whole on the disk, and its presence means that the new save is the report: each file
//   that still waits takes its place.
// - First line "2" (written by this build), and a last line "end" with a check of the lines
//   before it: the record stands on the disk, with the waiting files' names, before the first of
//   them is moved, and while the files are still being written. Every file is whole on the disk
//   before any is moved, so the new save is the report once one of the waiting files is gone (it
//   took its place): the others then take theirs. While all still wait, the old save is the
//   report and the waiting files go. A record cut short or damaged (no "end" line, or one whose
//   check fails) was not on the disk whole, so no file of it was moved: it goes.
constexpr const char* kSwitchRecord = ".report.save";
constexpr const char* kSwitchExtension = ".save";
constexpr const char* kTextExtension = ".rtf";

// A plain file name of the folder itself.
bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// The check of a record's lines: FNV-1a of their bytes, as 16 hexadecimal digits.
std::string switch_record_check(std::string_view lines) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : lines) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<size_t>(i)] = kDigits[hash & 15];
  return text;
}

// The text of a record of this build for the moves, waiting file and report file each (paths
// in the folder).
std::string switch_record_text(const std::vector<std::pair<std::string, std::string>>& moves) {
  std::string lines = "2\n";
  for (const auto& [waiting, target] : moves) {
    lines += std::filesystem::path(waiting).filename().string() + '\t' +
             std::filesystem::path(target).filename().string() + '\n';
  }
  return lines + "end " + switch_record_check(lines) + "\n";
}

// The folder's record of a switch: its version and the moves it lists.
struct SwitchRecord {
  int version = 0;
  std::vector<std::pair<std::string, std::string>> moves;
};

// The folder's record of a switch; false when the record is not a plain file or cannot be read
// whole.
bool read_switch_record(const std::string& folder, SwitchRecord& record) {
  const std::string path = folder + "/" + kSwitchRecord;
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return false;
  std::string_view rest(text);
  if (rest.starts_with("1\n")) {
    record.version = 1;
  } else if (rest.starts_with("2\n")) {
    // The lines before "end" are those its check covers, and nothing follows it.
    record.version = 2;
    const size_t end = rest.rfind("end ");
    if (end == std::string_view::npos || (end != 0 && rest[end - 1] != '\n') ||
        rest.substr(end) != "end " + switch_record_check(rest.substr(0, end)) + "\n")
      return false;
    rest = rest.substr(0, end);
  } else {
    return false;
  }
  rest.remove_prefix(2);
  while (!rest.empty()) {
    const size_t newline = rest.find('\n');
    const std::string_view line = rest.substr(0, newline);
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    std::string waiting(line.substr(0, tab));
    std::string target(line.substr(tab + 1));
    if (!is_plain_name(waiting) || !is_plain_name(target) || !waiting.starts_with("tmp-"))
      return false;
    record.moves.emplace_back(std::move(waiting), std::move(target));
  }
  return true;
}

// Whether the new save of a record is the report: always for a record of version 1; for one of
// version 2 once a file it lists no longer waits.
bool switch_begun(const std::string& folder, const SwitchRecord& record) {
  if (record.version == 1) return true;
  for (const auto& [waiting, target] : record.moves) {
    struct stat file {};
    if (::lstat((folder + "/" + waiting).c_str(), &file) != 0 && errno == ENOENT) return true;
  }
  return false;
}

// Finishes the switch a save of the folder left unfinished, when it left one. When its new save
// is the report, each file that still waits under its own name takes the place of the report file
// it names; then the record goes. When the old save is the report, the record goes, and once its
// going is on the disk, the files that wait (so that a record left on the disk still finds them
// all there). A record that cannot be read is removed (no file of it was moved).
void finish_interrupted_switch(const std::string& folder) {
  const std::string record_path = folder + "/" + kSwitchRecord;
  struct stat status {};
  if (::lstat(record_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  SwitchRecord record;
  const bool readable = read_switch_record(folder, record);
  const bool begun = readable && switch_begun(folder, record);
  if (begun) {
    for (const auto& [waiting, target] : record.moves) {
      const std::string from = folder + "/" + waiting;
      struct stat file {};
      if (::lstat(from.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) continue;
      ::rename(from.c_str(), (folder + "/" + target).c_str());
    }
  }
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    ::fsync(descriptor);
    ::unlink(record_path.c_str());
    ::fsync(descriptor);
    ::close(descriptor);
  }
  if (readable && !begun && descriptor >= 0) {
    for (const auto& [waiting, target] : record.moves) {
      const std::string path = folder + "/" + waiting;
      struct stat file {};
      if (::lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode)) ::unlink(path.c_str());
    }
  }
}

// Removes the files a save of the report folder left behind when its program ended in the middle
// of it ("tmp-<process>-<number>" with a report file's extension). Only the program that holds
// the folder's lock saves into it, so while this program holds it no other save is under way
// there; only plain files of this user are removed, never a link.
void remove_stale_save_files(const std::string& folder) {
  const std::string prefix = plat::res::load_string(ids::kShellTemporaryName) + "-";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string extension = entry.path().extension().string();
    if (extension != kLayoutExtension && extension != kDataExtension && extension != ".old" &&
        extension != kExportedExtension && extension != kTextExtension &&
        extension != kSwitchExtension)
      continue;
    // Two numbers joined by "-" between the prefix and the extension.
    const std::string numbers =
        name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    const size_t dash = numbers.find('-');
    const auto digits = [](std::string_view text) {
      return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string::npos || !digits(std::string_view(numbers).substr(0, dash)) ||
        !digits(std::string_view(numbers).substr(dash + 1)))
      continue;
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::getuid())
      continue;
    ::unlink(entry.path().c_str());
  }
}

IProgressDisplay* main_progress() {
  VValdrinApp* app = VValdrinApp::GetApp();
  VMainFrame* main = app != nullptr ? app->GetMainFrame() : nullptr;
  return main != nullptr ? main->GetStatusBar() : nullptr;
}

// A file whose owner may not write it is read-only, whoever runs the program.
bool is_read_write(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && (status.permissions() & std::filesystem::perms::owner_write) !=
                       std::filesystem::perms::none;
}

// A file of a save: made new under a name of its own (never through a link, never a file that
// was there), written through a buffer, put on the disk whole and only then renamed over the
// file it replaces. What the save made and did not move is removed again.
//
// The disk starts writing each part of the file as soon as the buffer hands it over, while the
// save goes on making the next; the sync at the end then waits only for what is still under
// way, where writing everything first and syncing after would wait for the whole file.
class SaveFile {
 public:
  SaveFile() = default;
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;
  ~SaveFile() { Discard(); }

  // A new file "<folder>/<stem>-<process>-<number><extension>", open for writing and readable by
  // this user alone until Complete. False, with the reason, when none could be made.
  bool Create(const std::string& folder, const std::string& stem, const std::string& extension) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = UniqueName(folder, stem, extension);
      descriptor_ =
          ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (descriptor_ >= 0) {
        made_ = true;
        return true;
      }
      error_ = errno;
      if (error_ != EEXIST) return false;
    }
    return false;
  }
  // A second name of its own for an existing file (a hard link); false when the file is not
  // there or the disk makes no links.
  bool LinkExisting(const std::string& file, const std::string& folder, const std::string& stem,
                    const std::string& extension) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = UniqueName(folder, stem, extension);
      if (::link(file.c_str(), path_.c_str()) == 0) {
        made_ = true;
        return true;
      }
      error_ = errno;
      if (error_ != EEXIST) break;
    }
    path_.clear();
    return false;
  }
  // The buffered stream into the file, made when first asked for.
  std::ostream& GetStream() {
    if (!stream_) {
      buffer_ = std::make_unique<Buffer>(descriptor_);
      stream_ = std::make_unique<std::ostream>(buffer_.get());
    }
    return *stream_;
  }
  // Writes the bytes straight into the file, through the file layer (whose full-disk test seam
  // it meets); false, with the reason, when they could not all be written.
  bool WriteAll(const std::string& bytes) {
    if (descriptor_ < 0) return false;
    errno = 0;
    if (plat::files::write_all(descriptor_, bytes.data(), bytes.size())) {
      StartWriting(descriptor_, 0, bytes.size());
      return true;
    }
    return Fail();
  }
  // Whether a write into the file failed (its reason in GetError).
  bool WriteFailed() {
    if (!buffer_ || !buffer_->Failed()) return false;
    error_ = buffer_->Error();
    return true;
  }
  const std::string& GetPath() const { return path_; }
  int GetDescriptor() const { return descriptor_; }
  int GetError() const { return error_ != 0 ? error_ : EIO; }

  // Writes what is buffered and gives the file its mode: the file's bytes are all written, and
  // only the wait for the disk remains (Sync, on this thread or another, then Close). False, with
  // the reason, when any step failed.
  bool Complete(mode_t mode) {
    if (descriptor_ < 0) return false;
    bool good = true;
    if (stream_) {
      good = stream_->flush().good() && !buffer_->Failed();
      if (!good) error_ = buffer_->Error();
    }
    if (good && ::fchmod(descriptor_, mode) != 0) good = Fail();
    return good;
  }
  // Waits until the file's bytes are on the disk.
  bool Sync() { return ::fsync(descriptor_) == 0 || Fail(); }
  // Closes the file, which stays under its name; false, with the reason, when the system reports
  // a failure of the file's writing there.
  bool Close() {
    if (descriptor_ < 0) return false;
    const int descriptor = descriptor_;
    descriptor_ = -1;
    stream_.reset();
    buffer_.reset();
    return ::close(descriptor) == 0 || Fail();
  }
  // Renames the file over the target in one step (a link at the target is replaced, not
  // followed). False, with the reason, when it could not be.
  bool MoveTo(const std::string& target) {
    if (!made_ || ::rename(path_.c_str(), target.c_str()) != 0) return Fail();
    made_ = false;
    return true;
  }
  // Lets the file be as it stands on the disk, as a program that ends leaves it.
  void Abandon() {
    stream_.reset();
    buffer_.reset();
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    made_ = false;
  }
  // Closes and removes the file when this save made it and it was not moved.
  void Discard() {
    stream_.reset();
    buffer_.reset();
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (made_) ::unlink(path_.c_str());
    made_ = false;
  }

 private:
  // Has the disk start writing the file's bytes from `offset` on, without waiting for it; what
  // cannot be started now is written by the sync all the same.
  static void StartWriting(int descriptor, uint64_t offset, size_t count) {
    if (count != 0) {
      ::sync_file_range(descriptor, static_cast<off_t>(offset), static_cast<off_t>(count),
                        SYNC_FILE_RANGE_WRITE);
    }
  }

  // The output buffer over the file; a write that fails is remembered.
  class Buffer : public std::streambuf {
   public:
    // A megabyte a write: a data file of many megabytes goes to the system in few calls. The
    // room is not cleared first; only what a file's bytes fill of it is touched.
    static constexpr size_t kBytes = size_t{1} << 20;
    explicit Buffer(int descriptor)
        : descriptor_(descriptor), bytes_(std::make_unique_for_overwrite<char[]>(kBytes)) {
      setp(bytes_.get(), bytes_.get() + kBytes);
    }
    bool Failed() const { return error_ != 0; }
    int Error() const { return error_ != 0 ? error_ : EIO; }

   protected:
    int_type overflow(int_type c) override {
      if (!Drain()) return traits_type::eof();
      if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
      }
      return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

   private:
    bool Drain() {
      const char* next = pbase();
      const uint64_t start = written_;
      while (error_ == 0 && next < pptr()) {
        const ssize_t written = ::write(descriptor_, next, static_cast<size_t>(pptr() - next));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
          error_ = written < 0 ? errno : EIO;
          break;
        }
        next += written;
        written_ += static_cast<uint64_t>(written);
      }
      if (error_ == 0) StartWriting(descriptor_, start, static_cast<size_t>(written_ - start));
      setp(bytes_.get(), bytes_.get() + kBytes);
      return error_ == 0;
    }
    int descriptor_;
    int error_ = 0;
    // The bytes handed to the file so far.
    uint64_t written_ = 0;
    std::unique_ptr<char[]> bytes_;
  };

  bool Fail() {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  static std::string UniqueName(const std::string& folder, const std::string& stem,
                                const std::string& extension) {
    static uint64_t counter = 0;
    static std::mt19937_64 random{std::random_device{}()};
    ++counter;
    return folder + "/" + stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter) +
           std::to_string(random() % 100000) + extension;
  }

  std::string path_;
  int descriptor_ = -1;
  int error_ = 0;
  bool made_ = false;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
};

// The waits for the disk that need not hold up the save: the jobs handed over run in turn on a
// thread of their own while the save goes on making its files. Wait returns once every job has
// run, with the first failure (the reason, and the file it concerns). Nothing of the document is
// touched there: a job holds its descriptor and its bytes.
class BackgroundSyncs {
 public:
  struct Failure {
    int error = 0;
    std::string file;
  };
  BackgroundSyncs() = default;
  BackgroundSyncs(const BackgroundSyncs&) = delete;
  BackgroundSyncs& operator=(const BackgroundSyncs&) = delete;
  ~BackgroundSyncs() { Wait(); }

  // A job answers 0, or the reason it failed.
  void Post(std::string file, std::function<int()> job) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      jobs_.emplace_back(std::move(file), std::move(job));
      closing_ = false;
    }
    if (!thread_.joinable()) {
      thread_ = std::thread([this] { Run(); });
    } else {
      ready_.notify_one();
    }
  }
  const Failure& Wait() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    ready_.notify_one();
    if (thread_.joinable()) thread_.join();
    return failure_;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return !jobs_.empty() || closing_; });
      if (jobs_.empty()) return;
      auto [file, job] = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      const int error = job();
      lock.lock();
      if (error != 0 && failure_.error == 0) failure_ = Failure{error, std::move(file)};
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::pair<std::string, std::function<int()>>> jobs_;
  bool closing_ = false;
  Failure failure_;
  std::thread thread_;
};

// A sync of the file by its descriptor, as a job: 0, or the reason it failed.
int sync_descriptor(int descriptor) { return ::fsync(descriptor) == 0 ? 0 : errno; }

// The mode a new report file takes: that of the file it replaces, else what the user's file
// creation mask leaves of read and write for all.
mode_t ModeForReplacing(const std::string& target) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) return existing.st_mode & 07777;
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) {
      mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
      break;
    }
  }
  return 0666 & ~mask;
}

// Puts the folder's entries (new names, renames) on the disk; nothing when it cannot. The
// result is 0, or EIO when the disk failed to take them (a folder that cannot be opened or
// whose file system does not sync folders answers 0).
int SyncFolder(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return 0;
  const int error = ::fsync(descriptor) == 0 ? 0 : errno;
  ::close(descriptor);
  return error == EIO ? EIO : 0;
}

// Whether the folder's record, with all below it, can be stored.
bool FolderCanBeStored(VTreeNode& folder) {
  VObjectByteCounter counter(nullptr);
  try {
    folder.Write(counter);
  } catch (const VStreamError&) {
    return false;
  }
  return true;
}

// The deepest folder below the top (or the top) whose record cannot be stored while those of its
// folders can: the one holding what cannot be; null when the top's can be.
VTreeNode* FolderThatCannotBeStored(VTreeNode& top) {
  if (FolderCanBeStored(top)) return nullptr;
  VTreeNode* at = &top;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (int32_t i = 0; i < at->GetChildCount(); ++i) {
      if (!FolderCanBeStored(*at->GetChild(i))) {
        at = at->GetChild(i);
        deeper = true;
        break;
      }
    }
  }
  return at;
}

// The folder's display names from below the report's root down to it, " / " between them.
std::string FolderNames(const VTreeNode& folder) {
  std::string names;
  for (const VTreeNode* at = &folder; at != nullptr && at->GetParent() != nullptr;
       at = at->GetParent()) {
    names = names.empty() ? at->GetDisplayName() : at->GetDisplayName() + " / " + names;
  }
  return names;
}

}  // namespace

std::string ReportNameInFolder(const std::string& folder) {
  const std::string own = last_component(folder);
  if (plat::files::file_exists(folder + "/" + own + kLayoutExtension)) return own;
  std::string found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::filesystem::path& file = entry.path();
    if (file.extension() != kLayoutExtension || !entry.is_regular_file(error)) continue;
    const std::string stem = file.stem().string();
    if (stem == plat::res::load_string(ids::kShellTemporaryName) || stem.starts_with("tmp-"))
      continue;
    if (!plat::files::file_exists(folder + "/" + stem + kDataExtension)) continue;
    if (!found.empty()) return own;  // more than one: the folder's name decides
    found = stem;
  }
  return found.empty() ? own : found;
}

std::vector<std::pair<std::string, std::string>> PendingReportSaveFiles(const std::string& folder) {
  SwitchRecord record;
  if (!read_switch_record(folder, record) || !switch_begun(folder, record)) return {};
  return std::move(record.moves);
}

void FinishInterruptedReportSave(const std::string& folder) {
  if (!plat::files::file_exists(folder + "/" + kSwitchRecord)) return;
  shell::ReportLockOwner owner;
  if (!shell::AcquireReportFolderLock(folder, &owner)) return;
  finish_interrupted_switch(folder);
  shell::ReleaseReportFolderLock(folder);
}

VValdrinViewerDoc::VValdrinViewerDoc()
    : operation_stack_(std::make_unique<VOperationStack>()),
      clock_(std::make_unique<VValdrinTimeManager>()),
      hyperlinks_(std::make_unique<VHyperlinkRegister>(this)),
      visual_clock_(std::make_unique<VReportVisualClock>(*clock_)) {
  // The report's hyperlink history: back to the layout before a link was followed, forward to
  // the link again; a link clicked in a text view or named by a remote command is followed once.
  on_command(VHyperlinkRegister::kGoBackCommand, [this](uint32_t) {
    if (hyperlinks_) hyperlinks_->OnGoBack();
  });
  on_update(VHyperlinkRegister::kGoBackCommand, [this](plat::fw::CommandState& state) {
    state.enable(hyperlinks_ && hyperlinks_->CanGoBack());
  });
  on_command(VHyperlinkRegister::kGoForwardCommand, [this](uint32_t) {
    if (hyperlinks_) hyperlinks_->OnGoForward();
  });
  on_update(VHyperlinkRegister::kGoForwardCommand, [this](plat::fw::CommandState& state) {
    state.enable(hyperlinks_ && hyperlinks_->CanGoForward());
  });
  // File Close, Save and Save As, Undo and Redo of the report's edits.
  on_command(plat::fw::cmd::kFileClose, [this](uint32_t) { OnFileClose(); });
  on_command(plat::fw::cmd::kFileSave, [this](uint32_t) { do_file_save(); });
  on_command(plat::fw::cmd::kFileSaveAs, [this](uint32_t) { OnFileSaveAs(); });
  on_command(kCommandUndo, [this](uint32_t) {
    if (operation_stack_) operation_stack_->Undo();
  });
  on_update(kCommandUndo, [this](plat::fw::CommandState& state) {
    state.enable(operation_stack_ && operation_stack_->CanUndo());
  });
  on_command(kCommandRedo, [this](uint32_t) {
    if (operation_stack_) operation_stack_->Redo();
  });
  on_update(kCommandRedo, [this](plat::fw::CommandState& state) {
    state.enable(operation_stack_ && operation_stack_->CanRedo());
  });
  on_command(kCommandTriggerHyperlink, [this](uint32_t) {
    make_current(path_name());
    const uint32_t id = pending_trigger_;
    pending_trigger_ = 0;
    if (id != 0 && hyperlinks_) hyperlinks_->FollowById(id);
  });
  AddTextCommands();
  AddLinkCommands();
  // The authoring program's export and template commands; the viewer carries none.
  if (VPreferences::GetRole() == VPreferences::Role::kAuthoring) {
    AddExportCommands();
    AddTemplateCommands();
    AddOfficeCommands();
  }
  // The presentation: its dialog, and the mode in which Back and Forward step through it.
  on_command(kCommandPresentation, [this](uint32_t) {
    if (hyperlinks_) hyperlinks_->OnPresentation();
  });
  on_command(kCommandPresentationMode, [this](uint32_t) {
    if (hyperlinks_) hyperlinks_->TogglePresentationMode();
  });
  on_update(kCommandPresentationMode, [this](plat::fw::CommandState& state) {
    state.set_check(IsPresentationMode() ? 1 : 0);
  });
}

void VValdrinViewerDoc::UpdateTextFields() {
  if (!hyperlinks_) return;
  std::map<uint32_t, std::string> texts;
  hyperlinks_->CollectTextFieldTexts(texts, false);
  if (texts.empty()) return;
  for (plat::fw::View* view : views()) {
    if (auto* text = dynamic_cast<VViewText*>(view)) text->ApplyHyperlinkFormats(&texts);
  }
}

bool VValdrinViewerDoc::IsTextModified() const {
  for (plat::fw::View* view : views()) {
    if (auto* text = dynamic_cast<VViewText*>(view); text != nullptr && text->IsTextModified()) {
      return true;
    }
  }
  return false;
}

VValdrinViewerDoc::~VValdrinViewerDoc() {
  // Other programs may open the report now.
  ReleaseFolderLock();
  // A link waiting to be placed was never the register's.
  pending_text_link_.reset();
  pending_layout_link_.reset();
  // The register goes first: its links and fields find no register while they are deleted.
  hyperlinks_.reset();
  // The clock announces its end to its followers (the time bar's among them, which outlive the
  // report) while its face for drawing still answers them.
  clock_.reset();
  // With the last report gone, the data-management dialog comes back.
  if (auto* app = VValdrinApp::GetApp();
      app != nullptr && app->GetMainFrame() != nullptr && app->GetMainFrame()->has_window()) {
    app->GetMainFrame()->ShowDataManagerIfNoReport();
  }
}

std::string VValdrinViewerDoc::ResolveLinkedReportPath(const std::string& stored) const {
  // A stored relative path begins with a backslash; a native absolute path is kept.
  const bool relative = !stored.empty() && stored[0] == '\\';
  std::string path = stored;
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string& folder = path_name();
  if (relative && path.rfind("/..", 0) == 0) {
    const size_t cut = folder.find_last_of('/');
    path = (cut == std::string::npos ? std::string() : folder.substr(0, cut)) + path.substr(3);
  } else if (relative) {
    path = folder + path;
  }
  for (const char* extension : {kLayoutExtension, kDataExtension, ".vd"}) {
    if (path.ends_with(extension)) {
      const size_t cut = path.find_last_of('/');
      if (cut != std::string::npos) path.erase(cut);
      break;
    }
  }
  return path;
}

void VValdrinViewerDoc::OpenLinkedReport(const std::string& stored) {
  if (VValdrinApp* app = VValdrinApp::GetApp())
    app->open_document_file(ResolveLinkedReportPath(stored));
}

void VValdrinViewerDoc::CopyHyperlink(uint32_t id) {
  VMainFrame* main = main_frame();
  if (main == nullptr) return;
  if (id == 0) {
    main->SetClipboardHyperlink(nullptr);
    return;
  }
  if (auto* link = dynamic_cast<VHyperlink*>(hyperlinks_->FindById(id)))
    main->SetClipboardHyperlink(link);
}

uint32_t VValdrinViewerDoc::PasteHyperlink(uint32_t id) {
  VMainFrame* main = main_frame();
  if (main == nullptr || id == 0 || main->GetClipboardHyperlinkId() != id) return 0;
  std::unique_ptr<VHyperlink> copy = main->GetClipboardHyperlink(this);
  if (!copy) return 0;
  return hyperlinks_->AddToText(std::move(copy), true);
}

bool VValdrinViewerDoc::IsPresentationMode() const {
  return hyperlinks_ && hyperlinks_->IsPresentationMode();
}

void VValdrinViewerDoc::SetFreeSpaceQueryForTest(FreeSpaceQuery query) {
  free_space_query() = std::move(query);
}

void VValdrinViewerDoc::SetSaveInterruptionForTest(SaveInterruption interruption) {
  save_interruption() = std::move(interruption);
}

void VValdrinViewerDoc::OnPlaybackTimer() { clock_->OnTimer(); }

std::string VValdrinViewerDoc::GetReportFilePath(const std::string& extension) const {
  return path_name() + "/" + report_name_ + extension;
}

bool VValdrinViewerDoc::SetReportFolder(std::string path, bool opening, bool skip_registration) {
  // One spelling per folder: the list of open reports and the later changes of the current
  // directory both need the full path.
  path = OpenReportFolderSpelling(path);
  if (!skip_registration && !AddOpenReportFolder(path)) {
    plat::prompt::message_box(ids::kShellReportAlreadyOpen);
    return false;
  }
  // The folder this call locked; a failure lets it go again.
  std::string locked;
  // From here on a failure hands the registration back: a folder that did not open is not open.
  auto fail = [&] {
    if (!skip_registration) RemoveOpenReportFolder(path);
    if (!locked.empty()) shell::ReleaseReportFolderLock(locked);
    return false;
  };
  if (path == path_name()) return true;
  // A report file named on its own gives the report's name, whatever its folder is called. A
  // folder is a report's folder whatever its name ends with ("Walk.dat", as typed in File > New).
  std::string named_report;
  if ((path.ends_with(kLayoutExtension) || path.ends_with(kDataExtension)) &&
      !plat::files::folder_exists(path)) {
    const size_t cut = path.find_last_of('/');
    if (cut != std::string::npos) {
      named_report = std::filesystem::path(path).stem().string();
      // The file's folder is what is registered.
      if (!skip_registration) {
        RemoveOpenReportFolder(path);
        path.resize(cut);
        if (!AddOpenReportFolder(path)) {
          plat::prompt::message_box(ids::kShellReportAlreadyOpen);
          return false;
        }
      } else {
        path.resize(cut);
      }
    }
  }
  if (plat::files::folder_exists(path)) {
    if (!opening) {
      const bool holds_report = [&] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
          if (entry.path().extension() == kLayoutExtension) return true;
        }
        return false;
      }();
      if (holds_report) {
        // The answer that keeps the report in the folder is the default.
        plat::prompt::MessageBoxRequest question;
        question.string_id = ids::kShellReportFolderExists;
        question.text = plat::res::load_string(question.string_id);
        question.buttons = plat::prompt::kYesNo;
        question.icon = plat::prompt::kIconWarning;
        question.default_button = 1;
        if (plat::prompt::message_box(question) != plat::prompt::kAnswerYes) return fail();
      }
    }
  } else if (!opening) {
    if (!plat::files::make_folder(path)) {
      plat::prompt::message_box(ids::kShellCreateReportFailed);
      return fail();
    }
  }
  if (!make_current(path)) return fail();
  // Another program that has the report open keeps it.
  if (!skip_registration && path != lock_folder_) {
    shell::ReportLockOwner owner;
    if (!shell::AcquireReportFolderLock(path, &owner)) {
      plat::prompt::message_box(ids::kShellReportOpenElsewhere,
                                {path, owner.program, owner.process, owner.host}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      return fail();
    }
    locked = path;
  }
  std::string name = last_component(path);
  if (opening) name = named_report.empty() ? ReportNameInFolder(path) : named_report;
  if (opening) {
    const std::string layout = path + "/" + name + kLayoutExtension;
    const std::string data = path + "/" + name + kDataExtension;
    if (!plat::files::file_exists(layout)) {
      plat::prompt::message_box(ids::kShellReportFileMissing, {layout}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      return fail();
    }
    if (!plat::files::file_exists(data)) {
      plat::prompt::message_box(ids::kShellDataFileMissing, {data}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      return fail();
    }
  }
  // The folder is adopted: the old one (when another report was registered) is no longer open.
  if (!path_name().empty()) {
    previous_folder_ = path_name();
    if (!skip_registration) RemoveOpenReportFolder(previous_folder_);
  }
  if (!locked.empty()) {
    ReleaseFolderLock();
    lock_folder_ = locked;
  }
  report_name_ = name;
  report_folder_ = path;
  set_path_name(path, false);
  SetRootName(report_name_);
  if (lock_folder_ == path) {
    finish_interrupted_switch(path);
    remove_stale_save_files(path);
  }
  RefreshDataBar();
  return true;
}

void VValdrinViewerDoc::SetReportLocation(const std::string& folder, const std::string& name) {
  report_name_ = name;
  report_folder_ = folder;
  set_path_name(folder, false);
}

void VValdrinViewerDoc::RefreshDataBar() {
  if (main_frame() == nullptr) return;
  UpdateDataBar(GetRoot(), true);
  RefreshDataBarList();
}

bool VValdrinViewerDoc::on_new_document() {
  if (!plat::fw::Document::on_new_document()) return false;
  VValdrinApp* app = VValdrinApp::GetApp();
  // A report made for a node of the data-management control lands in the node's folder.
  const std::string pending = app != nullptr ? app->GetPendingNewReportPath() : std::string();
  std::optional<std::string> folder;
  if (!pending.empty()) {
    // A node with a folder of its own (its path is that folder and the node's name) keeps its
    // report there; a node without one gets a folder of its name beside its file, so that each
    // node's report is where opening the node looks for it and two nodes never share one.
    const std::string native = plat::files::native_path(pending);
    const size_t cut = native.find_last_of('/');
    folder = cut == std::string::npos ? native : native.substr(0, cut);
    if (cut != std::string::npos && last_component(*folder) != last_component(native))
      folder = native;
  } else {
    folder = ChooseReportFolder(ids::kShellNewReportTitle);
  }
  if (!folder || folder->empty()) return false;
  if (!SetReportFolder(*folder, false, false)) return false;
  OnChangedViewList();
  if (frame_ != nullptr) frame_->SetDocument(this);
  bool result = true;
  const std::string* template_path = app != nullptr ? app->GetPendingTemplatePath() : nullptr;
  if (template_path != nullptr) {
    result = LoadTemplate(*template_path) && FillTemplateTrials();
    // A report whose template failed does not open: its folder is free for another try, without
    // the text files its template wrote there.
    if (!result) {
      for (const std::string& file : unsaved_template_files_) plat::files::delete_file(file);
      unsaved_template_files_.clear();
      layout_snapshot_.reset();
      RemoveOpenReportFolder(path_name());
      ReleaseFolderLock();
      return false;
    }
    // The panes the template was saved with, over the trials that filled it; the 3-D panes
    // name the trials by their paths in this report, which its saved layout keeps.
    ApplyLayoutSnapshot();
    RepointTrialPaths();
  }
  RefreshDataBar();
  SetModified(result ? 1 : 0);
  return result;
}

namespace {

// The data file a folder's report is read from, as opening the folder will most likely find it
// (the report named after its folder, or the report file named), opened to be read ahead from its
// start at once; null where no such file opens.
std::unique_ptr<VReadAheadFile> StartReadingData(const std::string& path) {
  const std::string spelled = OpenReportFolderSpelling(path);
  if (spelled.empty()) return nullptr;
  std::string data;
  if (spelled.ends_with(kLayoutExtension) || spelled.ends_with(kDataExtension)) {
    const std::filesystem::path file(spelled);
    data = (file.parent_path() / file.stem()).string() + kDataExtension;
  } else {
    data = spelled + "/" + last_component(spelled) + kDataExtension;
  }
  auto file = std::make_unique<VReadAheadFile>(data, VReadAheadFile::Start::kAhead);
  if (!file->is_open()) return nullptr;
  return file;
}

}  // namespace

bool VValdrinViewerDoc::OnOpenDocument(const std::string& path) {
  // The data file is read from now on, beside the taking of the folder (its registration, its
  // lock, its checks); the bytes count only where the file is still the one the report's folder
  // names once it is this report's (ReadReportFiles).
  std::unique_ptr<VReadAheadFile> early = StartReadingData(path);
  if (!SetReportFolder(path, true, false)) return false;
  OnChangedViewList();
  if (frame_ != nullptr) frame_->SetDocument(this);
  exported_mode_ = false;
  if (!ReadReportFiles(GetReportFilePath(kLayoutExtension), GetReportFilePath(kDataExtension),
                       std::move(early))) {
    // Nothing stays half-open: the folder is free for another try.
    RemoveOpenReportFolder(path_name());
    ReleaseFolderLock();
    return false;
  }
  RefreshDataBar();
  // A placeholder filled later re-points the 3-D panes from its path as the layout names it.
  RememberTrialPaths();
  // A trial read again changed the report: a save must write it (the viewer saves nothing).
  const bool changed = trials_read_again_ && !VDataModelServices::Get().IsViewer();
  trials_read_again_ = false;
  SetModified(changed ? 1 : 0);
  set_modified(changed);
  return true;
}

bool VValdrinViewerDoc::ReadReportFiles(const std::string& layout_path,
                                        const std::string& data_path,
                                        std::unique_ptr<VReadAheadFile> early) {
  VReadAheadFile layout_file(layout_path);
  if (!layout_file.is_open()) return false;
  // The file opened early is read only where the report's data file is still that file: one the
  // finish of an interrupted save, or another program's save, has put in its place since is
  // opened anew.
  if (early && !early->IsNamedBy(data_path)) early.reset();
  std::unique_ptr<VReadAheadFile> data_file =
      early ? std::move(early) : std::make_unique<VReadAheadFile>(data_path);
  if (!data_file->is_open()) return false;
  std::istream layout(&layout_file);
  std::istream data(data_file.get());
  try {
    {
      VObjectStreamerIOStream reader(data, this, main_progress(),
                                     plat::res::load_string(ids::kShellReadingData));
      Read(reader);
    }
    {
      VObjectStreamerIOStream reader(layout, this, main_progress(),
                                     plat::res::load_string(ids::kShellOpeningReport));
      ReadLayoutRecords(reader);
    }
    ApplyLayoutSnapshot();
  } catch (const VStreamError& error) {
    layout_snapshot_.reset();
    plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
    return false;
  } catch (const VException& error) {
    // A record reader's own failure (a unit or data object that cannot be made).
    layout_snapshot_.reset();
    plat::prompt::message_box(error.GetMessage(), plat::prompt::kOk, plat::prompt::kIconWarning);
    return false;
  }
  return true;
}

void VValdrinViewerDoc::ApplyLayoutSnapshot() {
  std::unique_ptr<VHyperlinkPanedWnd> layout = std::move(layout_snapshot_);
  if (!layout) return;
  layout->SetDocument(this);
  layout->Follow(false);
}

void VValdrinViewerDoc::ReadLayoutRecords(VObjectStreamer& stream) {
  // A layout file begins with the layout snapshot (its tag string, "HYPPAN") and carries the
  // hyperlink register; one written before layouts and links were stored begins with the time
  // state, whose version byte is never the tag's length.
  layout_snapshot_.reset();
  std::unique_ptr<VHyperlinkPanedWnd> layout;
  uint8_t first = 0;
  stream.ReadByte(first);
  if (first == std::string_view(VHyperlinkPanedWnd::kTag).size()) {
    layout = ReadLayoutObject(stream, first);
    clock_->Read(stream, nullptr);
  } else {
    clock_->ReadAfterVersion(stream, nullptr, first);
  }
  if (VValdrinApp* app = VValdrinApp::GetApp()) {
    app->Read(stream);
  } else {
    VDataSource scratch;
    scratch.Read(stream);
  }
  if (layout) hyperlinks_->Load(stream);
  if (VMainFrame* main = main_frame()) {
    main->ReadTimeBarState(stream);
  } else {
    uint8_t version = 0;
    stream.ReadByte(version);
    if (version != 1) stream.FailUnknownVersion(version);
    VTimeDialogBar::ReadDetachedState(stream);
  }
  if (exported_mode_) Read(stream);
  layout_snapshot_ = std::move(layout);
}

std::unique_ptr<VHyperlinkPanedWnd> VValdrinViewerDoc::ReadLayoutObject(VObjectStreamer& stream,
                                                                        uint8_t first) {
  uint8_t high = 0;
  stream.ReadByte(high);
  std::string tag(first, '\0');
  if (high == 0) stream.ReadBytes(tag.data(), tag.size());
  if (high != 0 || tag != VHyperlinkPanedWnd::kTag) stream.Fail(ids::kStreamUnknownFormat);
  auto layout = std::make_unique<VHyperlinkPanedWnd>();
  layout->Load(stream);
  return layout;
}

void VValdrinViewerDoc::WriteLayoutRecords(VObjectStreamer& stream) {
  VHyperlinkPanedWnd layout(this, false, false, false);
  stream.WriteObject(layout);
  clock_->Write(stream);
  if (VValdrinApp* app = VValdrinApp::GetApp()) {
    app->Write(stream);
  } else {
    VDataSource empty;
    empty.Write(stream);
  }
  hyperlinks_->Save(stream);
  if (VMainFrame* main = main_frame()) {
    main->WriteTimeBarState(stream);
  } else {
    stream.WriteByte(1);
    VTimeDialogBar::WriteDetachedState(stream);
  }
}

bool VValdrinViewerDoc::OnSaveDocument(const std::string& path) {
  const std::string old_folder = path_name();
  // A report folder that another program has open is not written into.
  if (!path.empty()) {
    std::string target = OpenReportFolderSpelling(path);
    // A report file named on its own stands for its folder; a folder is itself.
    if ((target.ends_with(kLayoutExtension) || target.ends_with(kDataExtension)) &&
        !plat::files::folder_exists(target))
      target = std::filesystem::path(target).parent_path().string();
    // Nor is the folder of another report open here: its window would save over this one.
    const std::vector<std::string>& open = GetOpenReportFolders();
    if (target != old_folder && std::find(open.begin(), open.end(), target) != open.end()) {
      plat::prompt::message_box(ids::kShellReportAlreadyOpen);
      return false;
    }
    shell::ReportLockOwner owner;
    if (target != old_folder && shell::IsReportFolderLockedElsewhere(target, &owner)) {
      plat::prompt::message_box(ids::kShellReportOpenElsewhere,
                                {target, owner.program, owner.process, owner.host},
                                plat::prompt::kOk, plat::prompt::kIconWarning);
      return false;
    }
    if (!old_folder.empty() && target != old_folder) NameFilesByFullPath();
  }
  if (!path.empty() && !SetReportFolder(path, false, true)) return false;
  if (path_name().empty()) return false;
  if (std::error_code entered; std::filesystem::current_path(path_name(), entered), entered) {
    // The folder went away (or cannot be entered) while the report was open: the changes stay
    // in the report, which stays modified.
    plat::prompt::message_box(ids::kShellReportFolderUnusable, {path_name(), entered.message()},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return false;
  }
  // A report saved into another folder is open there now, and no longer in its old one.
  if (!old_folder.empty() && old_folder != path_name() && RemoveOpenReportFolder(old_folder)) {
    AddOpenReportFolder(path_name());
    if (lock_folder_ == old_folder) {
      shell::ReportLockOwner owner;
      if (shell::AcquireReportFolderLock(path_name(), &owner)) {
        ReleaseFolderLock();
        lock_folder_ = path_name();
      }
    }
  }
  if (lock_folder_ == path_name()) {
    finish_interrupted_switch(path_name());
    remove_stale_save_files(path_name());
  }
  // The texts go to their files with the rest of the save, and the links no text marks any more
  // may go.
  std::vector<VViewText*> stored_texts = StoreTextViews();
  // Until the save is in place the texts' changes are not on disk: their panes keep them.
  bool texts_on_disk = false;
  const AtScopeEnd give_back([&] {
    taken_texts_.clear();
    if (texts_on_disk) return;
    for (VViewText* text : stored_texts) text->SetModified(true);
  });
  RemoveUnmappedHyperlinks();
  report_files_.clear();
  kept_pages_.clear();
  copies_failed_.clear();
  pages_files_in_folders_.clear();
  template_files_gone_.clear();
  // An exported report holds its layout, its data and its variable ranges in one N.vd file.
  const char* layout_extension = exported_mode_ ? kExportedExtension : kLayoutExtension;
  const std::string layout_target = GetReportFilePath(layout_extension);
  const std::string data_target = GetReportFilePath(kDataExtension);
  // Each file is written under a name of its own, made new for this save, and takes the place
  // of the report's file only when it is whole. A failed save takes its files away again.
  const std::string stem = plat::res::load_string(ids::kShellTemporaryName);
  // A file that cannot be written is named as the person knows it, by the report's file it was
  // to become, never by the temporary name it had on its way.
  auto create = [&](SaveFile& file, const char* extension, const std::string& target) {
    if (file.Create(path_name(), stem, extension)) return true;
    plat::prompt::message_box(ids::kShellCannotWriteFile, {target, std::strerror(file.GetError())},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return false;
  };
  SaveFile layout;
  if (!create(layout, layout_extension, layout_target)) return false;
  SaveFile data;
  if (!exported_mode_ && !create(data, kDataExtension, data_target)) return false;
  report_files_.push_back(report_name_ + layout_extension);
  if (!exported_mode_) report_files_.push_back(report_name_ + kDataExtension);
  // The program's own branding files travel with the report when the program has them.
  const std::string& program_folder = VPreferences::Instance().GetProgramFolder();
  for (const char* name : {"ValdrinLogo.bmp", "ValdrinAppName.txt", "ValdrinIcon.ico"}) {
    if (!program_folder.empty() && plat::files::file_exists(program_folder + "/" + name)) {
      report_files_.push_back(name);
    }
  }
  AddMeshFilesToList();

  const std::optional<uint64_t> available = query_free_space(path_name());
  bool good = true;
  // A failed save says once what failed, naming the file and the reason; later steps that fail
  // only because an earlier one did add nothing to it.
  plat::prompt::MessageBoxRequest failure;
  failure.icon = plat::prompt::kIconWarning;
  auto fail_with_text = [&](uint32_t id, std::string text) {
    if (failure.text.empty()) {
      failure.string_id = id;
      failure.text = std::move(text);
    }
    good = false;
  };
  auto fail_with = [&](uint32_t id, std::initializer_list<plat::res::FormatArg> args) {
    fail_with_text(id, plat::res::format_string(id, args));
  };
  auto fail_writing = [&](const std::string& file, int error) {
    fail_with(ids::kShellCannotWriteFile, {file, std::strerror(error)});
  };
  // The text files join the save: each made now under a name of its own as well, and written
  // once the layout and the data are.
  std::vector<std::unique_ptr<SaveFile>> texts;
  std::vector<std::string> text_targets;
  std::vector<const std::string*> text_bytes;
  for (const auto& [name, rtf] : taken_texts_) {
    auto file = std::make_unique<SaveFile>();
    const std::string target = path_name() + "/" + name;
    if (!file->Create(path_name(), stem, kTextExtension)) {
      fail_writing(target, file->GetError());
      break;
    }
    texts.push_back(std::move(file));
    text_targets.push_back(target);
    text_bytes.push_back(&rtf);
  }
  // The files that take their places at the end: the texts, the data, the layout last.
  std::vector<std::pair<SaveFile*, std::string>> moves;
  for (size_t i = 0; i < texts.size(); ++i) moves.emplace_back(texts[i].get(), text_targets[i]);
  if (!exported_mode_) moves.emplace_back(&data, data_target);
  moves.emplace_back(&layout, layout_target);

  // The record of the switch (kSwitchRecord, version 2) stands in the folder from now on, and a
  // thread puts it on the disk while the files are made: first the folder, so that the waiting
  // files' names are on the disk before the record that lists them, then the record's text. The
  // same thread then lets go of the old files' cached pages and waits for the disk on each
  // finished file but the data, which this thread syncs itself. Every one of these waits is over
  // before the first file is moved.
  const std::string record_path = path_name() + "/" + kSwitchRecord;
  SaveFile record;
  // The thread's jobs use the files' descriptors: it is done before any file is closed.
  BackgroundSyncs syncs;
  // Whether the record stands in the folder; it goes, and its going is on the disk, before a
  // failed save takes its waiting files away (a record left on the disk then would find some of
  // them gone and take the others for a save that had begun to move its files).
  bool recorded = false;
  auto remove_record = [&] {
    if (!recorded) return;
    syncs.Wait();
    ::unlink(record_path.c_str());
    SyncFolder(path_name());
    recorded = false;
  };
  const AtScopeEnd record_gone(remove_record);
  if (good) {
    if (record.Create(path_name(), stem, kSwitchExtension) && record.MoveTo(record_path)) {
      recorded = true;
      syncs.Post(layout_target, [folder = path_name()] { return SyncFolder(folder); });
      std::vector<std::pair<std::string, std::string>> listed;
      for (const auto& [file, target] : moves) listed.emplace_back(file->GetPath(), target);
      syncs.Post(layout_target,
                 [descriptor = record.GetDescriptor(), text = switch_record_text(listed)] {
                   if (!plat::files::write_all(descriptor, text.data(), text.size())) return errno;
                   return sync_descriptor(descriptor);
                 });
      // The files the save replaces leave the memory's file cache while this thread makes the
      // new ones, rather than when they are removed at the end: a file of many megabytes takes
      // milliseconds to let go of its pages. Their bytes stay on the disk, where a save that
      // fails keeps them.
      for (const auto& [file, target] : moves) {
        syncs.Post(target, [target] {
          const int descriptor = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
          if (descriptor < 0) return 0;
          ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
          ::close(descriptor);
          return 0;
        });
      }
    } else {
      // The record is the save's own: what could not be written is the report.
      fail_writing(layout_target, record.GetError());
    }
  }
  // The mode each file takes: that of the file it replaces.
  auto complete = [&](SaveFile& file, const std::string& target) {
    if (file.Complete(ModeForReplacing(target))) return true;
    fail_writing(target, file.GetError());
    return false;
  };
  try {
    VObjectByteCounter layout_count(this);
    WriteLayoutRecords(layout_count);
    if (exported_mode_) {
      Write(layout_count);
      VPreferences::Instance().WriteReportRanges(layout_count);
    }
    VObjectByteCounter data_count(this);
    if (!exported_mode_) Write(data_count);
    const uint64_t needed = layout_count.GetByteCount() + data_count.GetByteCount();

    if (good && available && *available < needed) {
      // Nothing is written that could not be kept.
      fail_with(ids::kShellCannotWriteFile,
                {layout_target,
                 plat::res::format_string(ids::kShellNotEnoughSpace, {needed, *available})});
    }
    if (good) {
      VObjectStreamerIOStream writer(layout.GetStream(), this, main_progress(),
                                     layout_count.GetCount(),
                                     plat::res::load_string(ids::kShellSavingReport));
      WriteLayoutRecords(writer);
      if (exported_mode_) {
        Write(writer);
        VPreferences::Instance().WriteReportRanges(writer);
      }
      writer.Flush();
    }
    // The layout is whole: the disk takes it while the data is made.
    if (good && complete(layout, layout_target)) {
      syncs.Post(layout_target,
                 [descriptor = layout.GetDescriptor()] { return sync_descriptor(descriptor); });
    }
    if (good && !exported_mode_) {
      VObjectStreamerIOStream writer(data.GetStream(), this, main_progress(), data_count.GetCount(),
                                     plat::res::load_string(ids::kShellSavingData));
      Write(writer);
      writer.Flush();
    }
  } catch (const VStreamError& error) {
    // A record that cannot be written, or a file that refused bytes: the new files are short
    // and replace nothing.
    if (error.GetStringId() == ids::kStreamTextTooLong) {
      // The person is told where the text is, so that it can be shortened or removed.
      std::string text = error.GetText();
      VTreeNode* folder = GetRoot() != nullptr ? FolderThatCannotBeStored(*GetRoot()) : nullptr;
      if (folder != nullptr && folder != GetRoot()) {
        text += "\n" + plat::res::format_string(ids::kShellTextTooLongIn, {FolderNames(*folder)});
      }
      fail_with_text(error.GetStringId(), text);
    } else if (error.GetStringId() != ids::kFileError) {
      fail_with_text(error.GetStringId(), error.GetText());
    } else if (layout.WriteFailed()) {
      // A file that refused bytes is named with the system's reason (a full disk).
      fail_writing(layout_target, layout.GetError());
    } else if (data.WriteFailed()) {
      fail_writing(data_target, data.GetError());
    }
    good = false;
  }
  // Every byte on the disk before a file takes the place of the old one: a write that failed
  // on the way (a full disk, an input-output error) leaves a short file and the old report.
  const bool data_written = good && !exported_mode_ && complete(data, data_target);
  // The texts, whose bytes are at hand, go to the disk beside the data.
  for (size_t i = 0; i < texts.size() && good; ++i) {
    SaveFile& file = *texts[i];
    if (!file.WriteAll(*text_bytes[i])) {
      fail_writing(text_targets[i], file.GetError());
      break;
    }
    if (!complete(file, text_targets[i])) break;
    syncs.Post(text_targets[i],
               [descriptor = file.GetDescriptor()] { return sync_descriptor(descriptor); });
  }
  text_bytes.clear();
  taken_texts_.clear();
  if (data_written && !data.Sync()) fail_writing(data_target, data.GetError());
  // The waits of the other thread: a file that did not reach the disk fails the save.
  if (const BackgroundSyncs::Failure& synced = syncs.Wait(); synced.error != 0) {
    fail_writing(synced.file, synced.error);
  }
  if (good && !layout.Close()) fail_writing(layout_target, layout.GetError());
  if (good && !exported_mode_ && !data.Close()) fail_writing(data_target, data.GetError());
  for (size_t i = 0; i < texts.size() && good; ++i) {
    if (!texts[i]->Close()) fail_writing(text_targets[i], texts[i]->GetError());
  }
  // A text written for the first time was not on the disk yet when the data named it: it is one
  // of the report's files all the same, and goes with an export of this save.
  for (const std::string& target : text_targets) {
    const std::string name = std::filesystem::path(target).filename().string();
    if (std::find(report_files_.begin(), report_files_.end(), name) == report_files_.end())
      report_files_.push_back(name);
  }
  // Every old file must be replaceable before any is replaced, so that a new layout never
  // stands beside old data.
  auto replaceable = [&](const std::string& target, uint32_t read_only_message) {
    if (CanReplaceReportFile(target)) return true;
    fail_with(read_only_message, {target});
    return false;
  };
  if (good) good = replaceable(layout_target, ids::kShellReportFileReadOnly);
  if (good && !exported_mode_) good = replaceable(data_target, ids::kShellDataFileReadOnly);
  if (good) {
    // An ended program leaves every file as it stands.
    std::vector<std::unique_ptr<SaveFile>> olds;
    auto ended = [&](const std::string& step) {
      if (!save_interruption() || !save_interruption()(step)) return false;
      for (auto& [file, target] : moves) file->Abandon();
      for (auto& old : olds) old->Abandon();
      record.Abandon();
      recorded = false;
      return true;
    };
    if (ended("written")) return false;
    // The old files stay reachable under names of their own until every new file is in place,
    // so that a switch that fails on the way can be taken back.
    std::vector<bool> existed;
    for (auto& [file, target] : moves) {
      existed.push_back(plat::files::file_exists(target));
      olds.push_back(std::make_unique<SaveFile>());
      if (existed.back()) olds.back()->LinkExisting(target, path_name(), stem, ".old");
    }
    // The record stands on the disk, and every file of the save whole: from the first move on,
    // the new save is the report.
    if (ended("marked")) return false;
    for (size_t i = 0; i < moves.size() && good; ++i) {
      if (!moves[i].first->MoveTo(moves[i].second)) {
        fail_writing(moves[i].second, moves[i].first->GetError());
        // Taken back: each file moved so far gives its place back to the old one.
        for (size_t j = 0; j < i; ++j) {
          if (!existed[j]) {
            ::unlink(moves[j].second.c_str());
          } else if (!olds[j]->GetPath().empty()) {
            olds[j]->MoveTo(moves[j].second);
          }
        }
      } else if (ended("moved " + std::to_string(i + 1))) {
        return false;
      }
    }
    // Every move stands on the disk before the record goes.
    SyncFolder(path_name());
    if (good && ended("moved all")) return false;
    // After a switch that went through, a record that the disk still keeps after a crash names
    // no file that still waits: the next open or save removes it, moving nothing, so its
    // removal needs no wait of its own. After one taken back, the files that still wait go with
    // the failed save, so the record's end must be on the disk before they go.
    if (good) {
      ::unlink(record_path.c_str());
      recorded = false;
    } else {
      remove_record();
    }
  }
  // The data-management control shows what was written, whether or not it all went.
  if (VMainFrame* main = main_frame()) main->RefreshTessarkNode();
  RefreshDataBar();
  if (!good) {
    remove_record();
    layout.Discard();
    data.Discard();
    texts.clear();
    if (failure.text.empty()) {
      failure.string_id = ids::kShellSaveFailed;
      failure.text = plat::res::load_string(ids::kShellSaveFailed);
    }
    plat::prompt::message_box(failure);
    // The changes are not on disk: the report stays modified, so that closing still asks.
    return false;
  }
  texts_on_disk = true;
  carried_texts_.clear();
  unsaved_template_files_.clear();
  takes_template_files_ = false;
  template_files_said_.clear();
  SetModified(0);
  set_modified(false);
  if (!template_files_gone_.empty()) {
    std::string gone;
    for (const std::string& file : template_files_gone_) gone += (gone.empty() ? "" : "\n") + file;
    template_files_gone_.clear();
    plat::prompt::message_box(ids::kCouldNotLocateFile, {gone}, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
  }
  return true;
}

void VValdrinViewerDoc::ReleaseFolderLock() {
  if (lock_folder_.empty()) return;
  shell::ReleaseReportFolderLock(lock_folder_);
  lock_folder_.clear();
}

VDataRTF* VValdrinViewerDoc::GetReportTextData() {
  VTreeNode* root = GetRoot();
  if (root == nullptr) return nullptr;
  VTreeNode* texts = root->FindNodeOfType(element_type::kTextFiles);
  if (texts == nullptr) {
    VRef<VTreeNode> made = MakeRef<VTreeNode>(element_type::kTextFiles);
    root->AddChild(made.get(), true);
    texts = made.get();
  }
  const std::string name = report_name_ + ".rtf";
  if (auto* text = dynamic_cast<VDataRTF*>(texts->FindData(name, false, false))) return text;
  VRef<VDataRTF> text = MakeRef<VDataRTF>();
  text->SetName(name);
  texts->AddData(text.get());
  // The data bar shows the report's text where the person may look for it, and stays on what
  // the person selected.
  UpdateDataBar(nullptr, true);
  return text.get();
}

std::vector<VViewText*> VValdrinViewerDoc::StoreTextViews() {
  std::vector<VViewText*> stored;
  taken_texts_.clear();
  taking_texts_ = true;
  for (plat::fw::View* view : views()) {
    auto* text = dynamic_cast<VViewText*>(view);
    if (text == nullptr) continue;
    const bool modified = text->IsTextModified();
    if (text->TransferTextFile(true) && modified) stored.push_back(text);
  }
  taking_texts_ = false;
  // What pasted links carried goes too, unless a pane wrote its text since.
  for (const auto& [name, rtf] : carried_texts_) {
    const bool taken = std::any_of(taken_texts_.begin(), taken_texts_.end(),
                                   [&name](const auto& text) { return text.first == name; });
    if (!taken) taken_texts_.emplace_back(name, rtf);
  }
  return stored;
}

void VValdrinViewerDoc::CarryTextToSave(const std::string& file, std::string rtf) {
  if (!is_plain_name(file)) return;
  carried_texts_[file] = std::move(rtf);
}

const std::string* VValdrinViewerDoc::GetCarriedText(const std::string& path) {
  const std::filesystem::path file(path);
  if (file.parent_path().string() != path_name()) return nullptr;
  const auto found = carried_texts_.find(file.filename().string());
  return found != carried_texts_.end() ? &found->second : nullptr;
}

void VValdrinViewerDoc::ForgetCarriedText(const std::string& path) {
  const std::filesystem::path file(path);
  if (file.parent_path().string() == path_name()) carried_texts_.erase(file.filename().string());
}

bool VValdrinViewerDoc::TakeTextFileForSave(const std::string& path, const std::string& rtf) {
  if (!taking_texts_) return false;
  // Only a file of the report folder itself joins the save; any other is written as it was.
  const std::filesystem::path file(path);
  if (file.parent_path().string() != path_name() || !is_plain_name(file.filename().string()))
    return false;
  for (auto& [name, content] : taken_texts_) {
    if (name == file.filename().string()) {
      content = rtf;
      return true;
    }
  }
  taken_texts_.emplace_back(file.filename().string(), rtf);
  return true;
}

void VValdrinViewerDoc::RemoveUnmappedHyperlinks() {
  if (!hyperlinks_) return;
  // The links that some text of the report still marks.
  std::map<uint32_t, VHyperlinkRegister::TextRange> marked;
  if (VTreeNode* root = GetRoot()) {
    if (VTreeNode* texts = root->FindNodeOfType(element_type::kTextFiles)) {
      for (int32_t i = 0; i < texts->GetDataCount(); ++i) {
        const auto* text = dynamic_cast<const VDataRTF*>(texts->GetData(i));
        if (text == nullptr) continue;
        for (const auto& [id, count] : text->GetReferences()) {
          if (count > 0) marked.emplace(id, VHyperlinkRegister::TextRange{});
        }
      }
    }
  }
  hyperlinks_->RemoveUnmapped(marked);
}

void VValdrinViewerDoc::AddMeshFilesToList() {
  // The meshes the report's links and its current layout show travel with it, from the
  // program's mesh folder.
  std::vector<std::string> meshes;
  hyperlinks_->CollectReferencedNames(meshes, ".obj");
  VHyperlinkPanedWnd layout(this, false, false, false);
  std::vector<std::string> shown;
  layout.CollectReferencedNames(shown, ".obj");
  for (const std::string& mesh : shown) {
    if (std::find(meshes.begin(), meshes.end(), mesh) == meshes.end()) meshes.push_back(mesh);
  }
  const std::string& folder = VPreferences::Instance().mesh_directory;
  for (const std::string& mesh : meshes) {
    const std::string entry = folder.empty() ? mesh : folder + "/" + mesh;
    if (std::find(report_files_.begin(), report_files_.end(), entry) == report_files_.end()) {
      report_files_.push_back(entry);
    }
  }
}

bool VValdrinViewerDoc::CanReplaceReportFile(const std::string& target) {
  return !plat::files::file_exists(target) || is_read_write(target);
}

std::optional<std::string> VValdrinViewerDoc::ChooseReportFolder(uint32_t caption_id) {
  VMainFrame* main = main_frame();
  VDlgDirectory dialog(true, false, main != nullptr ? main->handle() : plat::kNullHandle);
  dialog.m_path = VPreferences::Instance().report_root_directory;
  dialog.m_title = plat::res::load_string(caption_id);
  dialog.m_path_label = plat::res::load_string(ids::kShellReportPathPrompt);
  dialog.m_new_folder_label = plat::res::load_string(ids::kShellReportNamePrompt);
  if (dialog.DoModal() != plat::dlg::kIdOk || dialog.m_path.empty()) return std::nullopt;
  return dialog.m_path;
}

void VValdrinViewerDoc::OnFileClose() {
  // The report's own changes count, and those of its text panes: the question to save follows
  // them.
  set_modified(GetModified() != 0 || IsTextModified());
  if (!save_modified()) return;
  OnCloseDocument();
}

void VValdrinViewerDoc::OnFileSaveAs() {
  std::optional<std::string> folder = ChooseReportFolder(ids::kShellSaveReportTitle);
  if (!folder) return;
  do_save(*folder, true);
}

void VValdrinViewerDoc::OnCloseDocument() {
  // What the report's save did not write is not written by its closing text panes either: a
  // report's files are written by its saves alone, all together. Only closing lets their changes
  // go: after No to the question to save, File > Exit may still be cancelled at another report's
  // question, and this report, kept open with its typing, must ask again.
  for (plat::fw::View* view : views()) {
    if (auto* text = dynamic_cast<VViewText*>(view)) text->SetModified(false);
  }
  // The report's editors close with it, as Cancel closes them, and so do those of folders that
  // no other open report holds any more.
  VDlgNonModal::CloseEditorsIn([this](const VTreeNode* top) {
    if (top == GetRoot()) return true;
    if (VValdrinApp* app = VValdrinApp::GetApp()) {
      for (const auto& doc_template : app->doc_templates()) {
        for (const auto& document : doc_template->documents()) {
          auto* report = dynamic_cast<VValdrinViewerDoc*>(document.get());
          if (report != nullptr && report != this && report->GetRoot() == top) return false;
        }
      }
    }
    return true;
  });
  // The data bar lets the report's pages go before the report does.
  if (VMainFrame* main = main_frame()) {
    if (VTreeDialogbar* bar = main->GetTreeDialogbar()) bar->RemoveSourceTab(this);
  }
  // A report made from a template and never saved leaves nothing of itself: the text files its
  // template wrote would refuse the next report of that name made from a template.
  for (const std::string& file : unsaved_template_files_) plat::files::delete_file(file);
  unsaved_template_files_.clear();
  const std::string key = GetOpenReportKey();
  if (!key.empty()) RemoveOpenReportFolder(key);
  ReleaseFolderLock();

  const std::vector<plat::fw::FrameWnd*> showing = frames();
  for (plat::fw::FrameWnd* frame : showing) {
    if (auto* report_frame = dynamic_cast<VPanedWndFrame*>(frame))
      report_frame->ForgetDocument(this);
  }
  // The report's frame goes with it even when its panes show none of its views.
  VPanedWndFrame* own = frame_;
  frame_ = nullptr;
  if (own != nullptr && std::find(showing.begin(), showing.end(), own) == showing.end() &&
      own->GetDocument() == this) {
    own->ForgetDocument(this);
    if (plat::fw::MdiFrame* main = own->mdi_frame()) {
      main->destroy_child(own);
    } else {
      own->destroy();
    }
  }
  plat::fw::Document::on_close_document();
}

void VValdrinViewerDoc::set_path_name(std::string_view path, bool add_to_recent) {
  const std::string folder = report_folder_.empty() ? std::string(path) : report_folder_;
  plat::fw::Document::set_path_name(folder, add_to_recent);
  set_title(folder);
}

bool VValdrinViewerDoc::can_close_frame(plat::fw::FrameWnd* frame) {
  set_modified(GetModified() != 0 || IsTextModified());
  return plat::fw::Document::can_close_frame(frame);
}

void VValdrinViewerDoc::OnChangedViewList() {
  const auto& all = views();
  // A report whose layout shows no view stays in the frame it was opened in.
  if (!all.empty()) frame_ = dynamic_cast<VPanedWndFrame*>(all.front()->parent_frame());
  const int32_t count = static_cast<int32_t>(all.size());
  if (count < view_count_) clock_->OnViewsClosed();
  view_count_ = count;
}

VPanedWnd* VValdrinViewerDoc::GetPaneWindow() const {
  return frame_ != nullptr ? frame_->GetPaneWindow() : nullptr;
}

bool VValdrinViewerDoc::AddViewToFrame(plat::fw::View* view) {
  return frame_ != nullptr && frame_->AddView(view);
}

plat::Handle VValdrinViewerDoc::GetFrameWindow() const {
  return frame_ != nullptr && frame_->has_window() ? frame_->handle() : plat::kNullHandle;
}

VDataBarElement* VValdrinViewerDoc::FindElsewhere(const std::string& path) {
  if (finding_former_path_) return nullptr;
  // The path under the trial's path now, once: a path that names nothing under it is not looked
  // up again.
  auto under = [this, &path](VDataBarElement& trial, const std::string& shown) -> VDataBarElement* {
    const std::string rest = path.substr(shown.size());
    if (rest.empty()) return &trial;
    finding_former_path_ = true;
    VDataBarElement* found = FindData(trial.GetPath(false, 0) + rest);
    finding_former_path_ = false;
    return found;
  };
  for (auto former = former_trial_paths_.rbegin(); former != former_trial_paths_.rend(); ++former) {
    const auto& [shown, key] = *former;
    if (shown.empty() || !path.starts_with(shown)) continue;
    VDataBarElement* trial = FindData(key);
    if (trial == nullptr) continue;
    if (VDataBarElement* found = under(*trial, shown)) return found;
  }
  VTreeNode* root = GetRoot();
  for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
    VTreeNode* trial = root->GetChild(i);
    for (const std::string& shown : GetFormerPaths(*trial)) {
      if (!path.starts_with(shown)) continue;
      if (VDataBarElement* found = under(*trial, shown)) return found;
    }
  }
  return nullptr;
}

std::vector<std::string> VValdrinViewerDoc::GetFormerPaths(const VTreeNode& trial) {
  std::vector<std::string> paths;
  std::istringstream lines(trial.GetAttribute(kFormerPathsProperty));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) paths.push_back(line);
  }
  return paths;
}

void VValdrinViewerDoc::AddFormerPath(VTreeNode& trial, const std::string& shown) {
  if (shown.empty() || shown.find('\n') != std::string::npos) return;
  const std::vector<std::string> known = GetFormerPaths(trial);
  if (std::find(known.begin(), known.end(), shown) != known.end()) return;
  std::string lines = trial.GetAttribute(kFormerPathsProperty);
  if (!lines.empty() && lines.back() != '\n') lines += '\n';
  trial.SetAttribute(kFormerPathsProperty, lines + shown);
}

void VValdrinViewerDoc::UpdateAllViewsAndTimeBar() {
  // A view that a hyperlink made outside a layout gets a pane of its own.
  if (VPanedWndFrame* frame = GetFrame()) frame->ShowUnplacedViews();
  update_all_views(nullptr);
  VMainFrame* main = main_frame();
  if (main != nullptr && main->GetTimeBar() != nullptr && main->GetTimeBar()->has_window()) {
    plat::ui::invalidate_rect(main->GetTimeBar()->handle(), nullptr, true);
  }
}

std::vector<IStreamView*> VValdrinViewerDoc::GetViews() {
  std::vector<IStreamView*> out;
  for (plat::fw::View* view : views()) {
    if (auto* stored = dynamic_cast<IStreamView*>(view)) out.push_back(stored);
  }
  return out;
}

IStreamView* VValdrinViewerDoc::CreateView(const std::string& runtime_class) {
  VPanedWndFrame* frame = GetFrame();
  if (frame == nullptr)
    frame = dynamic_cast<VPanedWndFrame*>(GetActiveFrameResource().GetActiveFrame());
  const plat::fw::RuntimeClass* view_class = plat::fw::RuntimeClass::find(runtime_class);
  if (frame == nullptr || view_class == nullptr) return nullptr;
  plat::fw::CreateContext context;
  context.document = this;
  context.doc_template = doc_template();
  plat::fw::View* view = frame->CreateView(*view_class, &context);
  if (view == nullptr) return nullptr;
  auto* stored = dynamic_cast<IStreamView*>(view);
  // A view that keeps no record cannot stand in a layout.
  if (stored == nullptr) {
    view->destroy();
    frame->ReleaseClosedViews();
  }
  return stored;
}

void VValdrinViewerDoc::DestroyView(IStreamView* view) {
  auto* window = dynamic_cast<plat::fw::View*>(view);
  if (window == nullptr) return;
  plat::fw::FrameWnd* frame = window->parent_frame();
  window->destroy();
  if (auto* report_frame = dynamic_cast<VPanedWndFrame*>(frame)) report_frame->ReleaseClosedViews();
}

VDataBarElement* VValdrinViewerDoc::FindReferencedElement(const std::string& reference) {
  return FindData(reference);
}

VDataBarElement* VValdrinViewerDoc::FindTrialHolding(VDataBarElement* element) {
  if (element == nullptr) return nullptr;
  for (VTreeNode* folder = element->GetParent(); folder != nullptr; folder = folder->GetParent()) {
    if (element_type::IsTrial(folder->GetElementType())) return folder;
  }
  return nullptr;
}

bool VValdrinViewerDoc::IsReportTextTitle(const std::string& title) {
  VTreeNode* root = GetRoot();
  VTreeNode* texts = root != nullptr ? root->FindNodeOfType(element_type::kTextFiles) : nullptr;
  for (int32_t i = 0; texts != nullptr && i < texts->GetDataCount(); ++i) {
    auto* text = dynamic_cast<VDataRTF*>(texts->GetData(i));
    if (text != nullptr && text->GetTitle() == title) return true;
  }
  return false;
}

namespace {

// Whether the two files hold the same bytes.
bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  return plat::files::same_contents(a.string(), b.string());
}

}  // namespace

std::string VValdrinViewerDoc::ReportCopyName(const std::filesystem::path& file,
                                              const std::filesystem::path& report) {
  const std::string name = StorableName(file.filename().string());
  std::string candidate = name;
  // A name that a file of other bytes holds here is taken, and so is one held beside the report
  // folder, where the report may name a file from its folder ("..\\"): an export lays the two
  // side by side.
  auto free_for_file = [&file](const std::filesystem::path& place) {
    std::error_code error;
    return place == file || !std::filesystem::exists(place, error) || SameBytes(file, place);
  };
  for (int n = 2;; ++n) {
    if (free_for_file(report / candidate) && free_for_file(report.parent_path() / candidate))
      return candidate;
    candidate = VInterfaceFile::NumberedCopyName(name, n);
  }
}

void VValdrinViewerDoc::NameFilesByFullPath() {
  const FullPathNames full_paths(this);
  VObjectByteCounter names(this);
  try {
    Write(names);
  } catch (const VStreamError&) {
    // The save that follows meets the record again and says what is wrong with it.
  }
}

std::string VValdrinViewerDoc::MakeRelativePath(const std::string& path) {
  std::string source = plat::files::native_path(path);
  const std::string& folder = path_name();
  if (folder.empty()) return path;
  // The report's texts keep their names: their files are the report's own, made anew by a
  // report that takes them.
  if (full_path_names_ > 0 && IsReportTextTitle(path)) return path;
  if (full_path_names_ > 0 && !std::filesystem::path(source).is_absolute()) {
    // A name stored by this report is found from its folder, whatever folder is current.
    const std::string own = folder + "/" + source;
    if (plat::files::file_exists(own)) source = own;
  }
  if (!plat::files::file_exists(source)) {
    const std::string earlier =
        previous_folder_.empty() ? std::string() : previous_folder_ + "/" + source;
    if (earlier.empty() || !plat::files::file_exists(earlier)) {
      // A file the template named that went before this report's first save cannot be taken
      // in: the person is told at the save's end.
      if (takes_template_files_ && full_path_names_ == 0 &&
          std::filesystem::path(source).is_absolute() &&
          template_files_said_.find(source + "\n") == std::string::npos &&
          std::find(template_files_gone_.begin(), template_files_gone_.end(), source) ==
              template_files_gone_.end())
        template_files_gone_.push_back(source);
      return path;
    }
    source = earlier;
  }
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(source, error).lexically_normal();
  if (full_path_names_ > 0) return file.string();
  const std::string name = file.filename().string();
  const std::filesystem::path report = std::filesystem::path(folder).lexically_normal();
  std::string stored;
  // A name the records cannot hold is given to a copy in the report folder under one they can.
  const bool storable = StorableName(name) == name;
  const bool page = VHtmlPageFiles::IsPage(name) && !IsReportTextTitle(path);
  std::error_code error_here;
  const std::filesystem::path here = report / name;
  if (file.parent_path() == report.parent_path() && storable && !page &&
      (!std::filesystem::exists(here, error_here) || SameBytes(file, here))) {
    // A file beside the report folder stays where it is, unless the report folder holds another
    // file of its name: an export lays the two side by side.
    stored = "..\\" + name;
  } else if (page) {
    // A page goes with the files it shows and the pages it links to, listed with it, wherever
    // it lies: an export takes only what the report lists.
    return KeepPage(file);
  } else {
    std::filesystem::path target = report / name;
    // Another file of that name (the same trial name of another session) may already be the
    // report's copy: this one takes a name of its own rather than replacing it. The report's
    // texts are its own files and keep their names.
    if ((file != target || !storable) && !IsReportTextTitle(path))
      target = report / ReportCopyName(file, report);
    stored = target.filename().string();
    if (file != target) {
      // Written new and renamed into place: a link already in the report folder is replaced,
      // never written through.
      if (!plat::files::copy_file(file.string(), target.string(), true)) {
        // The report keeps naming the file where it lies, which the next save copies; the copy
        // it lacks stays listed, so that an export of this save says it is missing. A save
        // passes a name more than once: the failure is said once.
        if (copies_failed_.insert(file.string()).second) {
          plat::prompt::message_box(plat::res::load_string(ids::kShellCopyFileFailed) + "\r\n" +
                                        file.string() + "\r\n" + target.string(),
                                    plat::prompt::kOk);
        }
        if (std::find(report_files_.begin(), report_files_.end(), stored) == report_files_.end())
          report_files_.push_back(stored);
        return path;
      }
    }
  }
  if (std::find(report_files_.begin(), report_files_.end(), stored) == report_files_.end()) {
    report_files_.push_back(stored);
  }
  return stored;
}

std::string VValdrinViewerDoc::KeepPage(const std::filesystem::path& file) {
  const std::string& folder = path_name();
  // A save passes a page's name more than once: the page is kept once, and a file that could
  // not be copied is said once.
  const std::string key = file.string() + "\n" + folder;
  if (const auto known = kept_pages_.find(key); known != kept_pages_.end()) return known->second;
  const std::set<std::string> reserved{report_name_ + kLayoutExtension,
                                       report_name_ + kDataExtension,
                                       report_name_ + kExportedExtension};
  const VHtmlPageFiles::Kept kept = VHtmlPageFiles::KeepInFolder(file.string(), folder, reserved);
  if (kept.name.empty()) {
    plat::prompt::message_box(plat::res::load_string(ids::kShellCopyFileFailed) + "\r\n" +
                                  file.string() + "\r\n" + folder,
                              plat::prompt::kOk);
    return file.filename().string();
  }
  if (!kept.failed.empty()) {
    // The page keeps naming its own file, which it shows whole, and the next save tries again.
    // The first few files are named; a full disk fails them all.
    constexpr size_t kNamed = 10;
    std::string list;
    for (size_t i = 0; i < kept.failed.size() && i < kNamed; ++i) list += kept.failed[i] + "\n";
    if (kept.failed.size() > kNamed) list += "...\n";
    plat::prompt::message_box(ids::kShellPageFilesNotCopied, {file.string(), list},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    kept_pages_[key] = file.string();
    return file.string();
  }
  for (const std::string& kept_file : kept.files) {
    if (std::find(report_files_.begin(), report_files_.end(), kept_file) == report_files_.end())
      report_files_.push_back(kept_file);
    if (kept_file.find('/') != std::string::npos) pages_files_in_folders_.insert(kept_file);
  }
  kept_pages_[key] = kept.name;
  return kept.name;
}

// ---------------------------------------------------------------- data file

void VValdrinViewerDoc::Write(VObjectStreamer& stream) {
  VDataSource::Write(stream);
  WriteProperties(stream);
}

void VValdrinViewerDoc::Read(VObjectStreamer& stream) {
  VDataSource::Read(stream);
  // Files of the earliest builds end with the tree.
  if (stream.GetBuildNumber() <= 71) return;
  ReadProperties(stream);
  // A trial read again from its changed file takes back the subject models kept for it.
  trials_read_again_ = VFileManager::ReloadSubjectModelsOfReimportedTrials(*GetRoot());
}

void VValdrinViewerDoc::WriteProperties(VObjectStreamer& stream) {
  const SExportSettings& s = settings_;
  stream.WriteByte(kPropertiesVersion);
  stream.WriteString(s.naming_part1);
  stream.WriteString(s.naming_part2);
  stream.WriteString(s.header_text);
  stream.WriteString(s.footer_text);
  stream.WriteBool(s.scale_bitmaps);
  stream.WriteString(s.word_template);
  stream.WriteString(s.text_output_keyword);
  stream.WriteInt(s.thumbnail_width);
  stream.WriteInt(s.thumbnail_height);
  stream.WriteInt(s.graph_width);
  stream.WriteInt(s.graph_height);
  stream.WriteBool(s.reserved_flag);
  stream.WriteUInt(s.thumbnail_scale);
  stream.WriteUInt(s.graph_scale);
  stream.WriteInt(s.workspace_width);
  stream.WriteInt(s.workspace_height);
  stream.WriteUInt(s.workspace_scale);
  stream.WriteInt(s.movie_width);
  stream.WriteInt(s.movie_height);
  stream.WriteUInt(s.movie_scale);
  stream.WriteUInt(static_cast<uint32_t>(subject_model_files_.size()));
  for (const auto& [trial, files] : subject_model_files_) {
    stream.WriteBool(true);
    stream.WriteString(trial->GetPath(true, stream.GetPathStyle()));
    stream.WriteUInt(static_cast<uint32_t>(files.size()));
    for (const std::string& file : files) stream.WriteString(file);
  }
  stream.WriteUInt(static_cast<uint32_t>(mesh_transforms_.size()));
  for (const auto& [key, placement] : mesh_transforms_) {
    stream.WriteString(key);
    for (int row = 0; row < 4; ++row) {
      stream.WriteDouble(placement[row].x);
      stream.WriteDouble(placement[row].y);
      stream.WriteDouble(placement[row].z);
    }
  }
}

void VValdrinViewerDoc::ReadProperties(VObjectStreamer& stream) {
  SExportSettings& s = settings_;
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version == 0 || version > kPropertiesVersion) stream.FailUnknownVersion(version);
  const uint16_t build = stream.GetBuildNumber();
  if (version >= (build > 151 ? 7 : 6)) {
    stream.ReadString(s.naming_part1);
    stream.ReadString(s.naming_part2);
  } else {
    s.naming_part1.clear();
    s.naming_part2.clear();
  }
  if (version >= 4) {
    stream.ReadString(s.header_text);
    stream.ReadString(s.footer_text);
    stream.ReadBool(s.scale_bitmaps);
  }
  if (version >= 3) stream.ReadString(s.word_template);
  if (version >= 5) {
    stream.ReadString(s.text_output_keyword);
  } else {
    s.text_output_keyword.clear();
  }
  stream.ReadInt(s.thumbnail_width);
  stream.ReadInt(s.thumbnail_height);
  stream.ReadInt(s.graph_width);
  stream.ReadInt(s.graph_height);
  stream.ReadBool(s.reserved_flag);
  if (version >= 2) {
    stream.ReadUInt(s.thumbnail_scale);
    stream.ReadUInt(s.graph_scale);
  }
  if (version >= 10) {
    stream.ReadInt(s.workspace_width);
    stream.ReadInt(s.workspace_height);
    stream.ReadUInt(s.workspace_scale);
  }
  if (version >= 11) {
    stream.ReadInt(s.movie_width);
    stream.ReadInt(s.movie_height);
    stream.ReadUInt(s.movie_scale);
  }
  if (build < 152) return;
  if (version >= 6) {
    subject_model_files_.clear();
    uint32_t count = 0;
    stream.ReadUInt(count);
    // Each entry holds at least its flag byte: the count never sizes anything before it is read.
    for (uint32_t i = 0; i < count; ++i) {
      bool present = false;
      stream.ReadBool(present);
      if (!present) continue;
      std::string path;
      stream.ReadString(path);
      uint32_t files = 0;
      stream.ReadUInt(files);
      std::vector<std::string> names;
      for (uint32_t j = 0; j < files; ++j) {
        std::string name;
        stream.ReadString(name);
        names.push_back(std::move(name));
      }
      if (auto* trial = dynamic_cast<VTreeNode*>(FindData(path))) {
        subject_model_files_[trial] = std::move(names);
      }
    }
  }
  if (version >= 8) {
    mesh_transforms_.clear();
    uint32_t count = 0;
    stream.ReadUInt(count);
    for (uint32_t i = 0; i < count; ++i) {
      std::string key;
      stream.ReadString(key);
      C3Matrix placement;
      for (int row = 0; row < 4; ++row) {
        stream.ReadDouble(placement[row].x);
        stream.ReadDouble(placement[row].y);
        stream.ReadDouble(placement[row].z);
      }
      mesh_transforms_[key] = placement;
    }
  }
}

// ---------------------------------------------------------------- subject models and meshes

bool VValdrinViewerDoc::GetSubjectModelFile(const VTreeNode* trial, int32_t subject,
                                            std::string& path) const {
  const auto found = subject_model_files_.find(trial);
  if (found == subject_model_files_.end() || subject < 0 ||
      static_cast<size_t>(subject) >= found->second.size()) {
    return false;
  }
  path = found->second[static_cast<size_t>(subject)];
  return true;
}

void VValdrinViewerDoc::SetSubjectModelFile(const VTreeNode* trial, int32_t subject,
                                            const std::string& path) {
  if (trial == nullptr || subject < 0) return;
  std::vector<std::string>& files = subject_model_files_[trial];
  if (files.size() <= static_cast<size_t>(subject)) files.resize(static_cast<size_t>(subject) + 1);
  files[static_cast<size_t>(subject)] = path;
}

void VValdrinViewerDoc::RemoveSubjectModelFiles(const VTreeNode* trial) {
  subject_model_files_.erase(trial);
}

bool VValdrinViewerDoc::GetMeshTransform(const std::string& mesh_file, const std::string& name,
                                         C3Matrix& placement) const {
  const auto found = mesh_transforms_.find(mesh_file + "," + name);
  if (found == mesh_transforms_.end()) return false;
  placement = found->second;
  return true;
}

void VValdrinViewerDoc::SetMeshTransform(const std::string& mesh_file, const std::string& name,
                                         const C3Matrix& placement) {
  mesh_transforms_[mesh_file + "," + name] = placement;
}

bool VValdrinViewerDoc::read(const std::string& path) { return plat::files::folder_exists(path); }
