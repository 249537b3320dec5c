// Exporting a report for someone who only has the viewer: the report is saved (with protection
// as one packed N.vd file as well), the viewer's program files join the report's file list, and
// every listed file is copied into an export folder or handed to the archiver.
//
// An export writes only inside its target: each file is copied under a temporary name beside its
// target name and renamed onto it, so a failed copy leaves the file that was there; nothing
// outside the target is deleted. The archiver is started with its arguments one by one, never
// through a shell, so no name in them can change what runs; a report file reaches it as a path
// ("./-x.vrf"), never as what an option would look like.

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VProgramFiles.h"
#include "platform/dlg/Dialog.h"
#include "platform/files/FileSystem.h"
#include "platform/fw/CommandState.h"
#include "platform/media/MovieLibrary.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/sys/Process.h"
#include "platform/ui/Cursor.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/ProgramLibraries.h"
#include "shell/ShellHelpers.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFolderLock.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"

namespace ids = resources::ids;

namespace {

using shell::main_window;
using shell::make_current;

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The part of a listed file after its last separator, '/' or '\'.
std::string listed_name(const std::string& entry) {
  const size_t cut = entry.find_last_of("/\\");
  return cut == std::string::npos ? entry : entry.substr(cut + 1);
}

// The viewer and the error-reporting program as they are installed here.
std::string viewer_program() { return std::string(VLinuxProgramName("ValdrinViewer.exe")); }
std::string reporter_program() { return std::string(VLinuxProgramName("VuxErrorReporting.exe")); }

// The platform library, which loads its modules from its own folder.
constexpr char kPlatformLibraryFile[] = "libplatform.so";

// The folder of a path, empty for a bare name.
std::string folder_of(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Whether the entry is a path inside a folder of its own ("look/img/back.jpg"): each part a
// plain name.
bool is_plain_relative_path(const std::string& entry) {
  size_t start = 0;
  for (;;) {
    const size_t cut = entry.find('/', start);
    if (!VValdrinViewerDoc::IsPlainFileName(entry.substr(start, cut - start))) return false;
    if (cut == std::string::npos) return true;
    start = cut + 1;
  }
}

// The folders of the place inside the target, made where missing; false when one is a link or
// no folder.
bool make_folders_inside(const std::string& target, const std::string& place) {
  std::filesystem::path folder(target);
  for (const std::filesystem::path& part : std::filesystem::path(place).parent_path()) {
    folder /= part;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(folder, error);
    if (std::filesystem::exists(status)) {
      if (!std::filesystem::is_directory(status)) return false;
    } else if (!std::filesystem::create_directory(folder, error)) {
      return false;
    }
  }
  return true;
}

// Whether a protected export leaves the listed file out: the texts, which the packed file
// holds, and the marker sets.
bool left_out_when_protected(const std::string& entry) {
  return entry.ends_with(".rtf") || entry.ends_with(".mkr");
}

}  // namespace

bool VValdrinViewerDoc::IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    // Separators of either kind and drive letters name other folders; control characters name
    // nothing a person typed.
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

void VValdrinViewerDoc::AddExportCommands() {
  on_command(kCmdProtectExportedReport, [](uint32_t) {
    VPreferences& preferences = VPreferences::Instance();
    preferences.protect_exported_report = preferences.protect_exported_report != 0 ? 0 : 1;
    preferences.Save(kCmdProtectExportedReport);
  });
  on_update(kCmdProtectExportedReport, [](plat::fw::CommandState& state) {
    state.enable(true);
    state.set_check(VPreferences::Instance().protect_exported_report != 0);
  });
  on_command(kCmdExportUncompressed, [this](uint32_t) { OnExportUncompressed(); });
  on_command(kCmdExportCompressed, [this](uint32_t) { OnExportCompressed(); });
  AddNamingRuleCommand();
}

bool VValdrinViewerDoc::CanExportReport(bool show_message) {
  if (VPreferences::Instance().protect_exported_report == 0) return true;
  VTreeNode* root = GetRoot();
  VTreeNode* texts = root != nullptr ? root->FindNodeOfType(element_type::kTextFiles) : nullptr;
  if (texts == nullptr) return true;
  for (int32_t i = 0; i < texts->GetDataCount(); ++i) {
    auto* text = dynamic_cast<VDataRTF*>(texts->GetData(i));
    // A protected export leaves the ".rtf" files out: a text kept in its file would be lost.
    if (text == nullptr || text->IsTextHeld()) continue;
    if (show_message) {
      plat::prompt::message_box(ids::kExportRtfTextPane, {text->GetName(false)}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    }
    return false;
  }
  return true;
}

std::string VValdrinViewerDoc::GetAutomaticReportName() const {
  if (settings_.naming_part1.empty() || settings_.naming_part2.empty()) return {};
  if (main_window() == plat::kNullHandle || tessark_node_id_ == 0) return {};
  IDataManagementControl* control = IDataManagementControl::Get();
  if (control == nullptr) return {};
  const std::string node_file = control->GetTNFNodePath(tessark_node_id_);
  if (node_file.empty()) return {};
  return control->GetDiscreteDataFromPath(node_file, settings_.naming_part1, settings_.naming_part2)
      .value_or(std::string());
}

bool VValdrinViewerDoc::ExamineViewerProgram(const std::string& path, bool& viewer_found) {
  const std::string name = listed_name(path);
  if (name == viewer_program()) {
    viewer_found = true;
  } else if (name != reporter_program()) {
    return false;
  }
  if (std::find(report_files_.begin(), report_files_.end(), path) == report_files_.end())
    report_files_.push_back(path);
  return true;
}

bool VValdrinViewerDoc::AddViewerFiles() {
  const VPreferences& preferences = VPreferences::Instance();
  const bool protect = preferences.protect_exported_report != 0;
  if (!protect) {
    // The site's variable ranges and normalisation schemes are optional: a program that has none
    // keeps no ranges and normalises over the gait cycle, and the viewer does the same. Like the
    // branding files they go with the report when the program has them. Every other listed file
    // is required, and one that cannot be exported is said.
    for (const std::string& file :
         {preferences.GetVariableRangesPath(), preferences.GetNormalisationPath()}) {
      if (!file.empty() && plat::files::file_exists(file)) report_files_.push_back(file);
    }
  }
  // The viewer and the error reporter are looked for in the program folder, then beside the
  // running program, where an installation keeps them.
  const std::string& program_folder = preferences.GetProgramFolder();
  std::vector<std::string> folders;
  if (!program_folder.empty()) folders.push_back(program_folder);
  const std::string running = folder_of(plat::sys::program_path());
  if (!running.empty() && std::find(folders.begin(), folders.end(), running) == folders.end())
    folders.push_back(running);
  std::string viewer_path;
  bool viewer_found = false;
  for (const std::string& folder : folders) {
    for (const std::string& name : {viewer_program(), reporter_program()}) {
      const std::string path = join(folder, name);
      if (!plat::files::file_exists(path)) continue;
      const bool was_found = viewer_found;
      ExamineViewerProgram(path, viewer_found);
      if (viewer_found && !was_found) viewer_path = path;
    }
    if (viewer_found) break;
  }
  while (!viewer_found) {
    if (plat::prompt::message_box(ids::kExportViewerMissing, plat::prompt::kYesNo,
                                  plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes) {
      return false;
    }
    // Programs here carry no extension: none is added to the chosen name.
    plat::prompt::FileRequest request;
    request.filter = plat::res::load_string(ids::kExportExecutableFilter);
    request.initial_folder = program_folder;
    request.flags = plat::prompt::kFileMustExist | plat::prompt::kFileHideReadOnly;
    const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
    if (!answer.confirmed) return false;
    const std::string chosen = plat::files::native_path(answer.path());
    ExamineViewerProgram(chosen, viewer_found);
    if (viewer_found) viewer_path = chosen;
  }
  // The libraries the viewer loads from beside itself (its run path) travel with it, the
  // platform's with the modules it loads from its own folder; the system's libraries are the
  // receiving machine's. What the viewer does not load (the control) stays.
  for (const std::string& library : shell::LibrariesFoundThroughRunPath(viewer_path)) {
    report_files_.push_back(library);
    if (listed_name(library) == kPlatformLibraryFile) {
      // Listed whether or not it is there: a module that cannot be exported is said.
      report_files_.push_back(join(folder_of(library), plat::media::kMovieLibraryFile));
    }
  }
  return true;
}

bool VValdrinViewerDoc::SaveForExport() {
  plat::ui::WaitCursor wait;
  const std::string& folder = path_name();
  if (VPreferences::Instance().protect_exported_report != 0) {
    // The report folder keeps its normal pair beside the packed file.
    if (!OnSaveDocument(folder)) return false;
    exported_mode_ = true;
  }
  // A save that failed has said why; files that were not written are not exported.
  if (!OnSaveDocument(folder)) return false;
  AddViewerFiles();
  return true;
}

std::string VValdrinViewerDoc::ResolveListedFile(const std::string& entry) const {
  const std::string path = plat::files::native_path(entry);
  if (!path.empty() && path[0] == '/') return path;
  const std::string in_report = join(path_name(), path);
  if (plat::files::path_exists(in_report)) return in_report;
  // The program's own files (logo, title, icon) are listed by their bare names.
  const std::string& program_folder = VPreferences::Instance().GetProgramFolder();
  const std::string in_program = join(program_folder, path);
  if (!program_folder.empty() && plat::files::path_exists(in_program)) return in_program;
  return in_report;
}

bool VValdrinViewerDoc::ExportIntoFolder(const std::string& target) {
  const bool protect = VPreferences::Instance().protect_exported_report != 0;
  bool complete = true;
  for (const std::string& entry : report_files_) {
    if (protect && left_out_when_protected(entry)) continue;
    const std::string name = listed_name(entry);
    // The copy lands inside the target under the entry's own name, or not at all; a file a page
    // of the report shows from a folder of the report keeps its place there.
    const std::string place =
        pages_files_in_folders_.count(entry) != 0 && is_plain_relative_path(entry) ? entry : name;
    const bool copied = IsPlainFileName(name) && make_folders_inside(target, place) &&
                        plat::files::copy_file(ResolveListedFile(entry), join(target, place), true);
    if (!copied) {
      complete = false;
      plat::prompt::message_box(ids::kExportCopyFailed, {entry}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    }
  }
  return complete;
}

void VValdrinViewerDoc::OnExportUncompressed() {
  if (!CanExportReport(true)) return;
  const VPreferences& preferences = VPreferences::Instance();
  std::string target;
  const std::string automatic = GetAutomaticReportName();
  if (!automatic.empty() && IsPlainFileName(automatic)) {
    target = join(plat::files::native_path(preferences.default_import_folder), automatic);
  } else {
    // A name from the control that would lead out of the export folder is not used.
    if (!automatic.empty()) {
      plat::prompt::message_box(ids::kExportAutomaticNameRefused, {automatic}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    }
    VDlgDirectory dialog(true, false, main_window());
    dialog.m_path = preferences.default_import_folder;
    dialog.m_title = plat::res::load_string(ids::kExportFolderTitle);
    dialog.m_path_label = plat::res::load_string(ids::kExportFolderPrompt);
    dialog.m_new_folder_label = plat::res::load_string(ids::kExportNewFolderPrompt);
    if (dialog.DoModal() != plat::dlg::kIdOk || dialog.m_path.empty()) return;
    const std::string chosen = plat::files::native_path(dialog.m_path);
    if (!plat::files::folder_exists(chosen)) plat::files::make_folders(chosen);
    target = join(chosen, report_name_);
  }
  // A report open there, in this program or another, is not copied over: a save of it, or its
  // program's last save, would be lost.
  const std::string spelled = OpenReportFolderSpelling(target);
  if (spelled != path_name()) {
    const std::vector<std::string>& open = GetOpenReportFolders();
    if (std::find(open.begin(), open.end(), spelled) != open.end()) {
      plat::prompt::message_box(ids::kShellReportAlreadyOpen);
      return;
    }
    shell::ReportLockOwner owner;
    if (shell::IsReportFolderLockedElsewhere(spelled, &owner)) {
      plat::prompt::message_box(ids::kShellReportOpenElsewhere,
                                {spelled, owner.program, owner.process, owner.host},
                                plat::prompt::kOk, plat::prompt::kIconWarning);
      return;
    }
  }
  const std::string report_folder = path_name();
  if (SaveForExport()) {
    plat::ui::WaitCursor wait;
    if (!plat::files::make_folders(target) || !make_current(target)) {
      plat::prompt::message_box(ids::kExportCreateFolderFailed);
    } else if (ExportIntoFolder(target)) {
      plat::prompt::message_box(ids::kExportSucceeded, {report_name_, target}, plat::prompt::kOk,
                                plat::prompt::kIconInformation);
    } else {
      plat::prompt::message_box(ids::kExportIncomplete, {report_name_, target}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    }
  }
  exported_mode_ = false;
  make_current(report_folder);
}

bool VValdrinViewerDoc::SplitCompressionTool(const std::string& tool, std::string& program,
                                             std::vector<std::string>& arguments) {
  const size_t blank = tool.find(' ');
  if (blank == std::string::npos || blank == 0) return false;
  program = tool.substr(0, blank);
  arguments.clear();
  size_t start = blank + 1;
  while (start < tool.size()) {
    const size_t end = std::min(tool.find(' ', start), tool.size());
    if (end > start) arguments.push_back(tool.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

// A new folder of the export's own beside the chosen archive, which the archiver writes into:
// an archiver that finds an archive of the name adds to it, and an export replaces it. Empty
// when it cannot be made.
static std::string MakeArchiveFolder(const std::filesystem::path& chosen) {
  std::string pattern = (chosen.parent_path() / ".export-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// Puts what the archiver wrote into its folder in place in the archive's folder, each file
// replacing one of its name there in one step. The archive: the file of the archive's name,
// else one named like it without its extension, else the folder; empty when a file could not
// be put in place.
static std::string PlaceArchive(const std::string& written, const std::filesystem::path& archive) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(written, error)) {
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::string placed = archive.parent_path().string();
  bool named = false;
  for (const std::filesystem::path& file : files) {
    const std::filesystem::path target = archive.parent_path() / file.filename();
    if (!plat::files::move_file(file.string(), target.string(), true)) return {};
    if (file.filename() == archive.filename()) {
      placed = target.string();
      named = true;
    } else if (!named && file.stem() == archive.stem()) {
      placed = target.string();
    }
  }
  return placed;
}

// Whether the archiver is zip, whose archive is named here: zip adds ".zip" to a name without an
// extension and takes any other as the archive's own, so that the chosen "Walk" would write
// Walk.zip and "Anna.Berg.2026-12-17" a file without ".zip". What another archiver writes is its
// own choice.
static bool IsZip(const std::string& program) {
  return std::filesystem::path(program).filename() == "zip";
}

// The archive zip writes for the chosen name: the name with ".zip" unless it ends so.
static std::filesystem::path ZipArchiveFor(const std::filesystem::path& chosen) {
  std::string extension = chosen.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".zip") return chosen;
  return chosen.parent_path() / (chosen.filename().string() + ".zip");
}

// A report file as the archiver gets it: a name relative to the report folder begins with
// "./", so that a name beginning with "-" is read as a file, never as an option.
static std::string ArchiverEntry(const std::string& entry) {
  if (entry.empty() || entry.front() == '/') return entry;
  return "./" + entry;
}

void VValdrinViewerDoc::OnExportCompressed() {
  if (!CanExportReport(true)) return;
  const VPreferences& preferences = VPreferences::Instance();
  std::string program;
  std::vector<std::string> arguments;
  const bool runs = SplitCompressionTool(preferences.compression_tool, program, arguments);
  plat::prompt::FileRequest request;
  request.save = true;
  request.initial_name = report_name_;
  request.initial_folder = preferences.default_import_folder;
  // The question before a file is replaced is asked below, about the archive itself.
  request.flags = plat::prompt::kFileHideReadOnly;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed) return;
  const std::filesystem::path chosen(plat::files::native_path(answer.path()));
  const bool zip = IsZip(program);
  // The archive written is the one named in the question and in the message.
  const std::filesystem::path archive = zip ? ZipArchiveFor(chosen) : chosen;
  if (plat::files::path_exists(archive.string()) &&
      plat::prompt::message_box(ids::kExportReplaceArchive, {archive.string()},
                                plat::prompt::kYesNo,
                                plat::prompt::kIconWarning) != plat::prompt::kAnswerYes) {
    return;
  }
  const std::string report_folder = path_name();
  const bool saved = SaveForExport();
  exported_mode_ = false;
  if (!saved) return;
  plat::ui::WaitCursor wait;
  if (!runs) return;
  // The archive's name (in a new folder beside it: the archiver runs in the report folder; zip
  // is given the whole name, another archiver the chosen name without its extension, which it
  // gives its own), then every file of the report, each one argument. The new archive replaces
  // one of its name only once it is whole.
  const std::string written = MakeArchiveFolder(archive);
  if (written.empty()) {
    plat::prompt::message_box(ids::kExportCreateFolderFailed);
    make_current(report_folder);
    return;
  }
  const std::filesystem::path named = zip ? archive.filename() : chosen.stem();
  arguments.push_back((std::filesystem::path(written) / named).string());
  // Each file as the archiver, in the report folder, finds it: a file of the report folder or
  // beside it by its path from there ("./../Walk01.avi", the separator this system's), a program
  // file by its full path. An archiver may pass over a name it cannot find and still end well:
  // a file that is not there is said here, as the export into a folder says it, and the export
  // is then not called a success.
  // A protected report goes without its text files and marker sets, whichever the form.
  const bool protect = preferences.protect_exported_report != 0;
  bool complete = true;
  for (const std::string& entry : report_files_) {
    if (protect && left_out_when_protected(entry)) continue;
    const std::string file = ResolveListedFile(entry);
    if (!plat::files::file_exists(file)) {
      complete = false;
      plat::prompt::message_box(ids::kExportCopyFailed, {entry}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      continue;
    }
    const std::string from_report = plat::files::native_path(entry);
    arguments.push_back(file == join(report_folder, from_report) ? ArchiverEntry(from_report)
                                                                 : file);
  }
  for (;;) {
    plat::sys::Process archiver = plat::sys::Process::start(program, arguments, report_folder);
    if (archiver.started()) {
      // The export is done when the archive is: a failure is said, not taken for success.
      std::string problem;
      if (archiver.wait(kArchiverTimeoutMs) != plat::sys::WaitStatus::kSignalled) {
        archiver.terminate();
        archiver.wait(kArchiverTimeoutMs);
        problem = "timed out";
      } else if (archiver.exit_code().value_or(-1) != 0) {
        problem = "exit code " + std::to_string(archiver.exit_code().value_or(-1));
      }
      const std::string placed = problem.empty() ? PlaceArchive(written, archive) : std::string();
      if (!problem.empty()) {
        plat::prompt::message_box(ids::kExportArchiverFailed, {program, problem}, plat::prompt::kOk,
                                  plat::prompt::kIconWarning);
      } else if (placed.empty() || !complete) {
        plat::prompt::message_box(ids::kExportIncomplete,
                                  {report_name_, placed.empty() ? archive.string() : placed},
                                  plat::prompt::kOk, plat::prompt::kIconWarning);
      } else {
        plat::prompt::message_box(ids::kExportSucceeded, {report_name_, placed}, plat::prompt::kOk,
                                  plat::prompt::kIconInformation);
      }
      break;
    }
    if (archiver.start_error() != ENOENT ||
        plat::prompt::message_box(ids::kExportArchiverMissing, plat::prompt::kYesNo,
                                  plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes) {
      if (archiver.start_error() != ENOENT) {
        plat::prompt::message_box(ids::kExportArchiverFailed,
                                  {program, std::strerror(archiver.start_error())},
                                  plat::prompt::kOk, plat::prompt::kIconWarning);
      }
      break;
    }
    // Programs here carry no extension: none is added to the chosen name.
    plat::prompt::FileRequest browse;
    browse.initial_name = program;
    browse.filter = plat::res::load_string(ids::kExportExecutableFilter);
    browse.initial_folder = preferences.GetProgramFolder();
    browse.flags = plat::prompt::kFileMustExist | plat::prompt::kFileHideReadOnly;
    const plat::prompt::FileAnswer picked = plat::prompt::choose_file(browse);
    if (!picked.confirmed) break;
    program = plat::files::native_path(picked.path());
  }
  // What a failed archiver left goes; the archive that was there stays as it was.
  plat::files::remove_folder_tree(written);
  make_current(report_folder);
}
