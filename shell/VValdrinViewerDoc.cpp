#include "shell/VValdrinViewerDoc.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "datamodel/VOperation.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VException.h"
#include "foundation/VObjectByteCounter.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/files/FileSystem.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/View.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefs/store/VPreferences.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VOperationStack.h"
#include "shell/VProgressStatusBar.h"
#include "shell/VReportFrame.h"
#include "shell/VReportVisualClock.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinTimeManager.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"

FW_DEFINE_CREATABLE(VValdrinViewerDoc, plat::fw::Document);

namespace ids = resources::ids;

namespace {

constexpr const char *kLayoutExtension = ".vrf";
constexpr const char *kDataExtension = ".dat";

VValdrinViewerDoc::FreeSpaceQuery &free_space_query() {
  static VValdrinViewerDoc::FreeSpaceQuery query;
  return query;
}

std::optional<uint64_t> query_free_space(const std::string &folder) {
  if (free_space_query()) return free_space_query()(folder);
  return plat::files::free_disk_space(folder);
}

bool ends_with(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The last component of a folder path.
std::string last_component(const std::string &path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool make_current(const std::string &folder) {
  std::error_code error;
  std::filesystem::current_path(folder, error);
  return !error;
}

IProgressDisplay *main_progress() {
  VValdrinApp *app = VValdrinApp::GetApp();
  VMainFrame *main = app != nullptr ? app->GetMainFrame() : nullptr;
  return main != nullptr ? main->GetStatusBar() : nullptr;
}

VMainFrame *main_frame() {
  VValdrinApp *app = VValdrinApp::GetApp();
  return app != nullptr ? app->GetMainFrame() : nullptr;
}

// A file whose owner may not write it is read-only, whoever runs the program.
bool is_read_write(const std::string &path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && (status.permissions() & std::filesystem::perms::owner_write) !=
                       std::filesystem::perms::none;
}

}  // namespace

VValdrinViewerDoc::VValdrinViewerDoc()
    : operation_stack_(std::make_unique<VOperationStack>()),
      clock_(std::make_unique<VValdrinTimeManager>()),
      hyperlinks_(std::make_unique<VHyperlinkRegister>(this)),
      visual_clock_(std::make_unique<VReportVisualClock>(*clock_)) {}

VValdrinViewerDoc::~VValdrinViewerDoc() {
  // The register goes first: its links and fields find no register while they are deleted.
  hyperlinks_.reset();
}

std::string VValdrinViewerDoc::ResolveLinkedReportPath(const std::string &stored) const {
  // A stored relative path begins with a backslash; a native absolute path is kept.
  const bool relative = !stored.empty() && stored[0] == '\\';
  std::string path = stored;
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string &folder = path_name();
  if (relative && path.rfind("/..", 0) == 0) {
    const size_t cut = folder.find_last_of('/');
    path = (cut == std::string::npos ? std::string() : folder.substr(0, cut)) + path.substr(3);
  } else if (relative) {
    path = folder + path;
  }
  for (const char *extension : {kLayoutExtension, kDataExtension, ".vd"}) {
    if (ends_with(path, extension)) {
      const size_t cut = path.find_last_of('/');
      if (cut != std::string::npos) path.erase(cut);
      break;
    }
  }
  return path;
}

void VValdrinViewerDoc::OpenLinkedReport(const std::string &stored) {
  if (VValdrinApp *app = VValdrinApp::GetApp())
    app->open_document_file(ResolveLinkedReportPath(stored));
}

bool VValdrinViewerDoc::IsPresentationMode() const {
  return hyperlinks_ && hyperlinks_->IsPresentationMode();
}

void VValdrinViewerDoc::SetFreeSpaceQueryForTest(FreeSpaceQuery query) {
  free_space_query() = std::move(query);
}

void VValdrinViewerDoc::OnPlaybackTimer() { clock_->OnTimer(); }

std::string VValdrinViewerDoc::GetReportFilePath(const std::string &extension) const {
  return path_name() + "/" + report_name_ + extension;
}

std::string VValdrinViewerDoc::GetTemporaryFilePath(const std::string &extension) const {
  return path_name() + "/" + plat::res::load_string(ids::kShellTemporaryName) + extension;
}

bool VValdrinViewerDoc::SetReportFolder(std::string path, bool opening, bool skip_registration) {
  path = plat::files::native_path(path);
  // One spelling per folder: the list of open reports and the later changes of the current
  // directory both need the full path.
  if (!path.empty()) path = std::filesystem::absolute(path).lexically_normal().string();
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!skip_registration && !AddOpenReportFolder(path)) {
    plat::prompt::message_box(ids::kShellReportAlreadyOpen);
    return false;
  }
  // From here on a failure hands the registration back: a folder that did not open is not open.
  auto fail = [&] {
    if (!skip_registration) RemoveOpenReportFolder(path);
    return false;
  };
  if (path == path_name()) return true;
  if (ends_with(path, kLayoutExtension) || ends_with(path, kDataExtension)) {
    const size_t cut = path.find_last_of('/');
    if (cut != std::string::npos) {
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
        for (const auto &entry : std::filesystem::directory_iterator(path, error)) {
          if (entry.path().extension() == kLayoutExtension) return true;
        }
        return false;
      }();
      if (holds_report &&
          plat::prompt::message_box(ids::kShellReportFolderExists, plat::prompt::kYesNo,
                                    plat::prompt::kIconWarning) != plat::prompt::kAnswerYes) {
        return fail();
      }
    }
  } else if (!opening) {
    if (!plat::files::make_folder(path)) {
      plat::prompt::message_box(ids::kShellCreateReportFailed);
      return fail();
    }
  }
  if (!make_current(path)) return fail();
  const std::string name = last_component(path);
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
  report_name_ = name;
  report_folder_ = path;
  set_path_name(path, false);
  SetRootName(report_name_);
  RefreshDataBar();
  return true;
}

void VValdrinViewerDoc::SetReportLocation(const std::string &folder, const std::string &name) {
  report_name_ = name;
  report_folder_ = folder;
  set_path_name(folder, false);
}

void VValdrinViewerDoc::RefreshDataBar() {
  if (main_frame() == nullptr) return;
  UpdateDataBar(GetRoot(), true);
  RefreshDataBarList();
}

bool VValdrinViewerDoc::OnOpenDocument(const std::string &path) {
  if (!SetReportFolder(path, true, false)) return false;
  OnChangedViewList();
  if (frame_ != nullptr) frame_->SetDocument(this);
  exported_mode_ = false;
  if (!ReadReportFiles(GetReportFilePath(kLayoutExtension), GetReportFilePath(kDataExtension))) {
    // Nothing stays half-open: the folder is free for another try.
    RemoveOpenReportFolder(path_name());
    return false;
  }
  RefreshDataBar();
  SetModified(0);
  set_modified(false);
  return true;
}

bool VValdrinViewerDoc::ReadReportFiles(const std::string &layout_path,
                                        const std::string &data_path) {
  std::ifstream layout(layout_path, std::ios::binary);
  if (!layout) return false;
  std::ifstream data(data_path, std::ios::binary);
  if (!data) return false;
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
  } catch (const VStreamError &error) {
    layout_snapshot_.reset();
    plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
    return false;
  } catch (const VException &error) {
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

void VValdrinViewerDoc::ReadLayoutRecords(VObjectStreamer &stream) {
  // A layout file begins with the layout snapshot (its tag string, "HYPPAN") and carries the
  // hyperlink register; one written before layouts and links were stored begins with the time
  // state, whose version byte is never the tag's length.
  layout_snapshot_.reset();
  std::unique_ptr<VHyperlinkPanedWnd> layout;
  uint8_t first = 0;
  stream.ReadByte(first);
  if (first == std::string_view(VHyperlinkPanedWnd::kTag).size()) {
    uint8_t high = 0;
    stream.ReadByte(high);
    std::string tag(first, '\0');
    if (high == 0) stream.ReadBytes(tag.data(), tag.size());
    if (high != 0 || tag != VHyperlinkPanedWnd::kTag) stream.Fail(ids::kStreamUnknownFormat);
    layout = std::make_unique<VHyperlinkPanedWnd>();
    layout->Load(stream);
    clock_->Read(stream, nullptr);
  } else {
    clock_->ReadAfterVersion(stream, nullptr, first);
  }
  if (VValdrinApp *app = VValdrinApp::GetApp()) {
    app->Read(stream);
  } else {
    VDataSource scratch;
    scratch.Read(stream);
  }
  if (layout) hyperlinks_->Load(stream);
  if (VMainFrame *main = main_frame()) {
    main->ReadTimeBarState(stream);
  } else {
    uint8_t version = 0;
    stream.ReadByte(version);
    if (version != 1) stream.FailUnknownVersion(version);
  }
  if (exported_mode_) Read(stream);
  layout_snapshot_ = std::move(layout);
}

void VValdrinViewerDoc::WriteLayoutRecords(VObjectStreamer &stream) {
  VHyperlinkPanedWnd layout(this, false, false, false);
  stream.WriteObject(layout);
  clock_->Write(stream);
  if (VValdrinApp *app = VValdrinApp::GetApp()) {
    app->Write(stream);
  } else {
    VDataSource empty;
    empty.Write(stream);
  }
  hyperlinks_->Save(stream);
  if (VMainFrame *main = main_frame()) {
    main->WriteTimeBarState(stream);
  } else {
    stream.WriteByte(1);
  }
}

bool VValdrinViewerDoc::OnSaveDocument(const std::string &path) {
  const std::string old_folder = path_name();
  if (!path.empty() && !SetReportFolder(path, false, true)) return false;
  if (path_name().empty() || !make_current(path_name())) return false;
  // A report saved into another folder is open there now, and no longer in its old one.
  if (!old_folder.empty() && old_folder != path_name() && RemoveOpenReportFolder(old_folder)) {
    AddOpenReportFolder(path_name());
  }
  report_files_.clear();
  const std::string temporary_layout = GetTemporaryFilePath(kLayoutExtension);
  const std::string temporary_data = GetTemporaryFilePath(kDataExtension);
  // The temporary files this save made; a failed save takes them away again. Whatever else sits
  // under their names (a folder) is not the save's to remove.
  std::vector<std::string> made;
  auto open_temporary = [&made](std::ofstream &file, const std::string &name) {
    errno = 0;
    file.open(name, std::ios::binary | std::ios::trunc);
    if (file) {
      made.push_back(name);
      return true;
    }
    const int reason = errno != 0 ? errno : EIO;
    plat::prompt::message_box(ids::kShellCannotWriteFile, {name, std::strerror(reason)},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return false;
  };
  auto remove_made = [&made]() {
    for (const std::string &name : made) plat::files::delete_file(name);
  };
  std::ofstream layout;
  if (!open_temporary(layout, temporary_layout)) return false;
  std::ofstream data;
  if (!exported_mode_ && !open_temporary(data, temporary_data)) {
    layout.close();
    remove_made();
    return false;
  }
  report_files_.push_back(report_name_ + kLayoutExtension);
  if (!exported_mode_) report_files_.push_back(report_name_ + kDataExtension);
  // The program's own branding files travel with the report when the program has them.
  const std::string &program_folder = VPreferences::Instance().GetProgramFolder();
  for (const char *name : {"ValdrinLogo.bmp", "ValdrinAppName.txt", "ValdrinIcon.ico"}) {
    if (!program_folder.empty() && plat::files::file_exists(program_folder + "/" + name)) {
      report_files_.push_back(name);
    }
  }

  const std::optional<uint64_t> available = query_free_space(path_name());
  bool good = true;
  try {
    VObjectByteCounter layout_count(this);
    WriteLayoutRecords(layout_count);
    if (exported_mode_) Write(layout_count);
    VObjectByteCounter data_count(this);
    if (!exported_mode_) Write(data_count);
    const uint64_t needed = layout_count.GetByteCount() + data_count.GetByteCount();

    if (available && *available < needed) {
      plat::prompt::message_box(ids::kShellNotEnoughSpace, {needed, *available},
                                plat::prompt::kOk, plat::prompt::kIconWarning);
      good = false;
    }
    {
      VObjectStreamerIOStream writer(layout, this, main_progress(), layout_count.GetCount(),
                                     plat::res::load_string(ids::kShellSavingReport));
      WriteLayoutRecords(writer);
      if (exported_mode_) Write(writer);
      writer.Flush();
    }
    if (!exported_mode_) {
      VObjectStreamerIOStream writer(data, this, main_progress(), data_count.GetCount(),
                                     plat::res::load_string(ids::kShellSavingData));
      Write(writer);
      writer.Flush();
    }
  } catch (const VStreamError &error) {
    // A record that cannot be written, or a file that refused bytes: the temporary files are
    // short and replace nothing.
    if (error.GetStringId() != ids::kFileError) {
      plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
    }
    good = false;
  }
  // A write that failed on the way (a full disk, an input-output error) leaves a short file:
  // the old report stays.
  layout.close();
  if (layout.fail()) good = false;
  if (!exported_mode_) {
    data.close();
    if (data.fail()) good = false;
  }
  // Every old file must be replaceable before any is replaced, so that a new layout never
  // stands beside old data.
  const std::string layout_target = GetReportFilePath(kLayoutExtension);
  const std::string data_target = GetReportFilePath(kDataExtension);
  if (good) good = CanReplaceReportFile(layout_target, ids::kShellReportFileReadOnly);
  if (good && !exported_mode_) good = CanReplaceReportFile(data_target, ids::kShellDataFileReadOnly);
  if (good) good = ReplaceReportFile(temporary_layout, layout_target);
  if (good && !exported_mode_) good = ReplaceReportFile(temporary_data, data_target);
  RefreshDataBar();
  if (!good) {
    remove_made();
    plat::prompt::message_box(ids::kShellSaveFailed, plat::prompt::kOk, plat::prompt::kIconWarning);
    // The changes are not on disk: the report stays modified, so that closing still asks.
    return false;
  }
  SetModified(0);
  set_modified(false);
  return true;
}

bool VValdrinViewerDoc::CanReplaceReportFile(const std::string &target,
                                             uint32_t read_only_message) {
  if (!plat::files::file_exists(target) || is_read_write(target)) return true;
  plat::prompt::message_box(read_only_message, {target}, plat::prompt::kOk,
                            plat::prompt::kIconWarning);
  return false;
}

bool VValdrinViewerDoc::ReplaceReportFile(const std::string &temporary, const std::string &target) {
  // The rename replaces the old file in one step: at no moment is there no report file.
  return plat::files::move_file(temporary, target, true);
}

void VValdrinViewerDoc::OnCloseDocument() {
  const std::string key = GetOpenReportKey();
  if (!key.empty()) RemoveOpenReportFolder(key);
  for (plat::fw::FrameWnd *frame : frames()) {
    if (auto *report_frame = dynamic_cast<VPanedWndFrame *>(frame))
      report_frame->ForgetDocument(this);
  }
  frame_ = nullptr;
  plat::fw::Document::on_close_document();
}

void VValdrinViewerDoc::set_path_name(std::string_view path, bool add_to_recent) {
  const std::string folder = report_folder_.empty() ? std::string(path) : report_folder_;
  plat::fw::Document::set_path_name(folder, add_to_recent);
  set_title(folder);
}

bool VValdrinViewerDoc::can_close_frame(plat::fw::FrameWnd *frame) {
  set_modified(GetModified() != 0);
  return plat::fw::Document::can_close_frame(frame);
}

void VValdrinViewerDoc::OnChangedViewList() {
  const auto &all = views();
  frame_ = all.empty() ? nullptr : dynamic_cast<VPanedWndFrame *>(all.front()->parent_frame());
  const int32_t count = static_cast<int32_t>(all.size());
  if (count < view_count_) clock_->OnViewsClosed();
  view_count_ = count;
}

VDataBarElement *VValdrinViewerDoc::FindElsewhere(const std::string & /*path*/) { return nullptr; }

void VValdrinViewerDoc::UpdateAllViewsAndTimeBar() { update_all_views(nullptr); }

std::vector<IStreamView *> VValdrinViewerDoc::GetViews() { return {}; }

IStreamView *VValdrinViewerDoc::CreateView(const std::string & /*runtime_class*/) {
  return nullptr;
}

void VValdrinViewerDoc::DestroyView(IStreamView * /*view*/) {}

bool VValdrinViewerDoc::read(const std::string &path) { return plat::files::folder_exists(path); }
