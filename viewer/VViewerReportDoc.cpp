#include "viewer/VViewerReportDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/VException.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VReadAheadFile.h"
#include "foundation/VStreamError.h"
#include "platform/files/CaseLookup.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/fw/Application.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/ViewerStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFolderLock.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinApp.h"
#include "viewer/VValdrinViewerApp.h"
#include "viewer/ViewerFileExtensions.h"
#include "views/VProgressStatusBar.h"

FW_DEFINE_CREATABLE(VViewerReportDoc, VValdrinViewerDoc);

namespace ids = resources::ids;

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool HasReportExtension(const std::string& path) {
  return EndsWith(path, kLayoutExtension) || EndsWith(path, kDataExtension) ||
         EndsWith(path, kPackedExtension);
}

// The path before its last '.'.
std::string CutExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  return dot == std::string::npos ? path : path.substr(0, dot);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The position of the last separator, npos when none.
size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

bool MakeCurrent(const std::string& folder) {
  std::error_code error;
  std::filesystem::current_path(folder, error);
  return !error;
}

IProgressDisplay* MainProgress() {
  VValdrinApp* app = VValdrinApp::GetApp();
  VMainFrame* main = app != nullptr ? app->GetMainFrame() : nullptr;
  return main != nullptr ? main->GetStatusBar() : nullptr;
}

// The report file of that base path and extension as it lies on disk: reports come from file
// systems that ignore letter case, so "R1.VD" is the packed file of R1 too.
std::optional<std::string> FindReportFile(const std::string& base, const char* extension) {
  return plat::files::find_ignoring_case(base + extension);
}

bool HasReportFile(const std::string& base, const char* extension) {
  const std::optional<std::string> found = FindReportFile(base, extension);
  return found && plat::files::file_exists(*found);
}

// Whether the path names one of a report's files rather than a report. A report's own name may
// end like a report file ("Run.vd" or "Walk.dat", typed freely in the authoring program's File >
// New): a folder, or the common base path of a report's files, names the report whatever its
// ending. A path where nothing lies is read by its ending.
bool NamesReportFile(const std::string& path) {
  if (!HasReportExtension(path) || plat::files::folder_exists(path)) return false;
  if (plat::files::file_exists(path)) return true;
  return !HasReportFile(path, kPackedExtension) && !HasReportFile(path, kLayoutExtension);
}

// Which file lies under a path: its device and its number there; nothing when none lies there.
using FileIdentity = std::optional<std::pair<uint64_t, uint64_t>>;
FileIdentity IdentityOf(const struct stat& status) {
  return std::make_pair(static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino));
}
FileIdentity IdentityOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

// The file under a path, held open so that its number stays its own (a file no longer under any
// name and open nowhere gives its number to the next file made): another file seen under the
// name later has another number.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path)
      : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~HeldFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  FileIdentity Identity() const {
    struct stat status {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) return std::nullopt;
    return IdentityOf(status);
  }

 private:
  int descriptor_;
};

// How often the report's files are opened again while saves keep putting theirs in place, and
// how long a save is given to finish putting its files in place before the next time: a save's
// switch is a few renames. The waits differ from one time to the next (about a third of a second
// in all), so that they do not keep step with saves that follow one another at a steady pace;
// after the last time the files are read as they were then opened.
constexpr int kOpenAttempts = 100;
std::chrono::microseconds SwitchWait(int attempt) {
  return std::chrono::microseconds(1000 + 137 * (attempt % 29));
}

// The time the file was last written; nothing when it cannot be read.
std::optional<std::filesystem::file_time_type> WrittenAt(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  return time;
}

// Whether the report of that base path is read from its packed file. The packed file is the
// report, unless the report's layout and data files beside it were both written after it: a
// protected export leaves its packed file in the report's folder, and the authoring program's
// later saves write the pair alone, so that the packed file holds an older state of the report.
bool ReadsPackedFile(const std::string& base) {
  const std::optional<std::string> packed = FindReportFile(base, kPackedExtension);
  if (!packed || !plat::files::file_exists(*packed)) return false;
  const std::optional<std::string> layout = FindReportFile(base, kLayoutExtension);
  const std::optional<std::string> data = FindReportFile(base, kDataExtension);
  if (!layout || !data || !plat::files::file_exists(*layout) || !plat::files::file_exists(*data))
    return true;
  const auto packed_at = WrittenAt(*packed);
  const auto layout_at = WrittenAt(*layout);
  const auto data_at = WrittenAt(*data);
  if (!packed_at || !layout_at || !data_at) return true;
  return !(*layout_at > *packed_at && *data_at > *packed_at);
}

void Warn(uint32_t message, const std::string& file) {
  plat::prompt::message_box(message, {file}, plat::prompt::kOk, plat::prompt::kIconWarning);
}

}  // namespace

std::string LinkedReportPath(const std::string& opened_path, const std::string& link) {
  std::string start = opened_path;
  const size_t last = LastSeparator(start);
  if (NamesReportFile(start)) {
    if (last != std::string::npos) start.resize(last);
  } else if (last != std::string::npos) {
    // A report name inside a folder of the same name, as an export lays it out. The outer
    // folder's whole last name must be the report's: "Session_Gait/Gait" is the report folder
    // Gait itself, not a name inside a folder called Gait.
    const std::string outer = start.substr(0, last);
    const std::string name = start.substr(last + 1);
    const size_t outer_last = LastSeparator(outer);
    const std::string outer_name =
        outer_last == std::string::npos ? outer : outer.substr(outer_last + 1);
    if (!name.empty() && outer_name == name) start = outer;
  }
  std::string target;
  if (link.size() >= 3 && IsSeparator(link[0]) && link[1] == '.' && link[2] == '.') {
    const size_t up = LastSeparator(start);
    target = (up == std::string::npos ? std::string() : start.substr(0, up)) + link.substr(3);
  } else if (!link.empty() && link[0] == '\\') {
    target = start + link;
  } else {
    target = link;
  }
  target = plat::files::native_path(target);
  if (NamesReportFile(target)) target = CutExtension(target);
  return target;
}

VViewerReportDoc::VViewerReportDoc() = default;

VViewerReportDoc::~VViewerReportDoc() { EnterProgramFolder(); }

bool VViewerReportDoc::SetReportFolder(std::string path, bool verify_files,
                                       bool skip_registration) {
  path = plat::files::native_path(path);
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  // One spelling per report: the open-report list and the later changes of the current
  // directory both need the full path.
  path = std::filesystem::absolute(path).lexically_normal().string();
  if (path.size() > 1 && path.back() == '/') path.pop_back();

  const std::string base = NamesReportFile(path) ? CutExtension(path) : path;
  std::string folder;
  std::string name;
  if (HasReportFile(base, kPackedExtension) || HasReportFile(base, kLayoutExtension)) {
    const size_t cut = base.find_last_of('/');
    if (cut != std::string::npos) {
      folder = cut == 0 ? std::string("/") : base.substr(0, cut);
      name = base.substr(cut + 1);
    }
  } else if (plat::files::folder_exists(base)) {
    folder = base;
    name = base.substr(base.find_last_of('/') + 1);
    // A folder renamed or copied after its report was saved holds the report under its old name:
    // its one pair of layout and data files, else its one packed file.
    if (!HasReportFile(base + "/" + name, kPackedExtension)) {
      name = ReportNameInFolder(base);
      if (!HasReportFile(base + "/" + name, kLayoutExtension)) {
        const std::vector<std::string> titles = FindReportTitles(base);
        if (titles.size() == 1) name = titles.front();
      }
    }
  }
  if (folder.empty() || name.empty()) {
    // Nothing there: the report file the path would name is missing.
    if (verify_files) Warn(ids::kShellReportFileMissing, base + kLayoutExtension);
    return false;
  }

  const std::string key = (folder == "/" ? folder : folder + "/") + name;
  const bool already_ours = key == open_key_;
  if (!skip_registration && !already_ours && !AddOpenReportFolder(key)) {
    plat::prompt::message_box(ids::kShellReportAlreadyOpen);
    return false;
  }
  // From here on a failure hands the registration back: a report that did not open is not open.
  auto fail = [&] {
    if (!skip_registration && !already_ours) RemoveOpenReportFolder(key);
    return false;
  };
  if (!MakeCurrent(folder)) return fail();
  if (verify_files && !HasReportFile(key, kPackedExtension)) {
    if (!HasReportFile(key, kLayoutExtension)) {
      Warn(ids::kShellReportFileMissing, key + kLayoutExtension);
      return fail();
    }
    if (!HasReportFile(key, kDataExtension)) {
      Warn(ids::kShellDataFileMissing, key + kDataExtension);
      return fail();
    }
  }
  // The report is taken: the one registered before (another report) is no longer open here.
  if (!skip_registration && !already_ours) {
    if (!open_key_.empty()) RemoveOpenReportFolder(open_key_);
    open_key_ = key;
  }
  SetReportLocation(folder, name);
  SetRootName(name);
  RefreshDataBar();
  return true;
}

bool VViewerReportDoc::OnOpenDocument(const std::string& path) {
  if (!SetReportFolder(path, true, false)) return false;
  opened_path_ = path;
  // The authoring program may have the report open: the viewer reads the files as they are now
  // and leaves that program's lock alone, neither taking it nor removing it.
  shell::ReportLockOwner author;
  const bool open_in_author = shell::IsReportFolderLockedElsewhere(GetReportFolder(), &author);
  // A save the authoring program could not finish is finished first: the report is one save.
  if (!open_in_author) FinishInterruptedReportSave(GetReportFolder());
  OnChangedViewList();
  if (GetFrame() != nullptr) GetFrame()->SetDocument(this);
  if (!ReadReport()) {
    // Nothing stays half-open: the report is free for another try.
    RemoveOpenReportFolder(open_key_);
    open_key_.clear();
    return false;
  }
  RefreshDataBar();
  SetModified(0);
  set_modified(false);
  // What the person sees is what was on the disk when it opened; later saves there do not show.
  if (open_in_author) {
    plat::prompt::message_box(ids::kViewerReportOpenInAuthor, {author.process}, plat::prompt::kOk,
                              plat::prompt::kIconInformation);
  }
  return true;
}

bool VViewerReportDoc::ReadReport() {
  const std::string base = GetReportFilePath(std::string());
  std::optional<VReadAheadFile> packed_file;
  std::optional<VReadAheadFile> layout_file;
  std::optional<VReadAheadFile> data_file;
  // The files are taken as one save left them. A save that puts its files in place while they
  // are opened could give the layout of one save with the data of another. So the record of a
  // save under way and the file under each report file's name are looked at before the files are
  // opened and again after: when either changed meanwhile, the files are opened again once that
  // save has had a moment to put its files in place. When neither changed, the files opened are
  // one save's: the record was either absent at the second look (and the names, unchanged since
  // the first, were then one save's), or the same save was under way all along and its files were
  // taken from where they waited or from the names it had put them under.
  for (int attempt = 0;; ++attempt) {
    // The report's files as they lie now (letter case as on the disk), and whether its packed
    // file is the newest, are found before the files are watched: the look between the two
    // watches stays short.
    std::map<std::string, std::string> paths;
    for (const char* extension : {kPackedExtension, kLayoutExtension, kDataExtension})
      paths[extension] = FindReportFile(base, extension).value_or(base + extension);
    const bool packed_newest = ReadsPackedFile(base);
    using SaveState =
        std::pair<std::vector<std::pair<std::string, std::string>>, std::vector<FileIdentity>>;
    // The first look holds the files it sees until the second has looked.
    std::vector<std::unique_ptr<HeldFile>> held;
    SaveState before;
    before.first = PendingReportSaveFiles(GetReportFolder());
    for (const auto& [extension, path] : paths) {
      held.push_back(std::make_unique<HeldFile>(path));
      before.second.push_back(held.back()->Identity());
    }
    const auto watch = [&] {
      SaveState state;
      state.first = PendingReportSaveFiles(GetReportFolder());
      for (const auto& [extension, path] : paths) state.second.push_back(IdentityOf(path));
      return state;
    };
    // A save still under way (the authoring program is putting its files in place at this
    // moment) is the report already: its record of the switch says so, and the viewer reads it.
    waiting_files_.clear();
    for (const auto& [waiting, target] : before.first)
      waiting_files_[target] = GetReportFolder() + "/" + waiting;
    // A report file that a save under way has not put in place yet is read from where it waits;
    // one put in place meanwhile is read from its own name.
    const auto waiting_for = [&](const char* extension) {
      return waiting_files_.find(std::filesystem::path(paths[extension]).filename().string());
    };
    const auto open_file = [&](std::optional<VReadAheadFile>& file, const char* extension) {
      const auto waiting = waiting_for(extension);
      if (waiting != waiting_files_.end()) {
        file.emplace(waiting->second);
        if (file->is_open()) return true;
      }
      file.emplace(paths[extension]);
      return file->is_open();
    };
    packed_file.reset();
    layout_file.reset();
    data_file.reset();
    // The file a save under way writes is the newest of the report.
    const bool packed_waits = waiting_for(kPackedExtension) != waiting_files_.end();
    const bool pair_waits = waiting_for(kLayoutExtension) != waiting_files_.end() ||
                            waiting_for(kDataExtension) != waiting_files_.end();
    if (packed_waits || (!pair_waits && packed_newest)) open_file(packed_file, kPackedExtension);
    packed_ = packed_file && packed_file->is_open();
    const bool opened = packed_ || (open_file(layout_file, kLayoutExtension) &&
                                    open_file(data_file, kDataExtension));
    if (watch() == before || attempt == kOpenAttempts) {
      if (!opened) return false;
      break;
    }
    std::this_thread::sleep_for(SwitchWait(attempt));
  }
  // The texts of the report's text panes that the save has not put in place yet are shown as
  // the save wrote them.
  for (const auto& [target, waiting] : waiting_files_) {
    const std::string extension = std::filesystem::path(target).extension().string();
    if (extension == kLayoutExtension || extension == kDataExtension ||
        extension == kPackedExtension)
      continue;
    if (std::optional<std::string> text =
            plat::files::read_whole_file(waiting, plat::files::whole_file_limit::kText)) {
      CarryTextToSave(target, std::move(*text));
    }
  }
  std::istream packed(packed_ ? &*packed_file : nullptr);
  std::istream layout(layout_file ? &*layout_file : nullptr);
  std::istream data(data_file ? &*data_file : nullptr);
  try {
    if (!packed_) {
      VObjectStreamerIOStream reader(data, this, MainProgress(),
                                     plat::res::load_string(ids::kShellReadingData));
      Read(reader);
    }
    {
      VObjectStreamerIOStream reader(packed_ ? static_cast<std::istream&>(packed) : layout, this,
                                     MainProgress(),
                                     plat::res::load_string(ids::kShellOpeningReport));
      ReadLayoutRecords(reader);
      if (packed_) {
        Read(reader);
        VPreferences::Instance().ReadReportRanges(reader);
      }
    }
    // The report's panes as they were saved: the text pane and every graph, workspace or other
    // pane beside it.
    ApplyLayoutSnapshot();
  } catch (const VStreamError& error) {
    plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
    return false;
  } catch (const VException& error) {
    // A record reader's own failure (a unit or data object that cannot be made).
    plat::prompt::message_box(error.GetMessage(), plat::prompt::kOk, plat::prompt::kIconWarning);
    return false;
  }
  return true;
}

void VViewerReportDoc::OpenLinkedReport(const std::string& link) {
  const std::string target =
      LinkedReportPath(opened_path_.empty() ? path_name() : opened_path_, link);
  if (plat::fw::Application* app = plat::fw::Application::current()) {
    app->open_document_file(target);
  }
}

void VViewerReportDoc::set_path_name(std::string_view path, bool add_to_recent) {
  VValdrinViewerDoc::set_path_name(path, add_to_recent);
  const std::string& folder = GetReportFolder();
  const std::string& name = GetReportName();
  const size_t last = LastSeparator(folder);
  if (name.empty() || folder.substr(last == std::string::npos ? 0 : last + 1) == name) return;
  set_title((folder == "/" ? folder : folder + "/") + name);
}

bool VViewerReportDoc::on_save_document(const std::string& /*path*/) { return false; }

bool VViewerReportDoc::can_close_frame(plat::fw::FrameWnd* frame) {
  // Nothing a viewer does is saved, so nothing is asked.
  set_modified(false);
  return plat::fw::Document::can_close_frame(frame);
}
