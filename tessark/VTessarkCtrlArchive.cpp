// Archiving a node's subtree to another folder and restoring it, and opening a node in the host
// program registered for its type.
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/AsciiCase.h"
#include "platform/ctl/TreeView.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/sys/Process.h"
#include "platform/sys/ProcessList.h"
#include "platform/zip/ZipArchive.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VDlgArchive.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/VTessarkCtrlArgs.h"
#include "tessark/VTessarkPreferences.h"

namespace {

namespace ctl = plat::ctl;
namespace fs = std::filesystem;
namespace ids = resources::control_ids;
namespace paths = tessark::paths;
using Item = VTessarkCtrl::Item;
using plat::com::Variant;

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && paths::IsSeparator(path.back())) path.pop_back();
  return path;
}

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || !paths::IsSeparator(path.back())) path += '/';
  return path;
}

// The size and CRC-32 of a file's bytes; nothing when it cannot be read.
std::optional<std::pair<uint64_t, uint32_t>> SizeAndCrc(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  uint64_t size = 0;
  uint32_t crc = 0;
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    size += static_cast<uint64_t>(got);
    crc = plat::zip::crc32(crc, buffer, static_cast<size_t>(got));
  }
  if (in.bad()) return std::nullopt;
  return std::make_pair(size, crc);
}

// The first file of the source tree that the copy does not hold with the same size and
// checksum; nothing when the copy is whole. Links are compared as links, never followed.
std::optional<std::string> FirstDifference(const fs::path& source, const fs::path& copy) {
  std::error_code error;
  auto it = fs::recursive_directory_iterator(source, error);
  if (error) return source.string();
  for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) return source.string();
    const fs::file_status status = it->symlink_status(error);
    // The entry's place below the source as named: a link's place, not the file it leads to.
    const fs::path relative = it->path().lexically_relative(source);
    const fs::path other = copy / relative;
    if (fs::is_symlink(status)) {
      if (!fs::is_symlink(fs::symlink_status(other, error))) return relative.string();
      continue;
    }
    if (fs::is_directory(status)) {
      if (!fs::is_directory(fs::symlink_status(other, error))) return relative.string();
      continue;
    }
    if (!fs::is_regular_file(status)) continue;
    const auto original = SizeAndCrc(it->path());
    const auto copied = SizeAndCrc(other);
    if (!original || !copied || *original != *copied) return relative.string();
  }
  return std::nullopt;
}

// The records of a node file that archiving changes by itself, not the person: the archive mark,
// when the archive was made, and what the tree knows of the node's children (its child flag and
// counts).
constexpr const char* kArchiveTimeKey = "ARCHIVETIME";
struct ArchiveRecords {
  std::string information = plat::res::load_string(ids::kSectionNodeInformation);
  std::string childCount = plat::res::load_string(ids::kSectionChildCount);
  static constexpr const char* kInformationKeys[] = {"ARCHIVE", kArchiveTimeKey, "HASCHILD"};

  bool Holds(std::string_view section, std::string_view key) const {
    if (plat::ascii_equal_ignoring_case(section, childCount)) return true;
    if (!plat::ascii_equal_ignoring_case(section, information)) return false;
    return std::ranges::any_of(kInformationKeys, [&](std::string_view record) {
      return plat::ascii_equal_ignoring_case(key, record);
    });
  }
};

// The present moment by the clock the system sets the files' times by: a file written from here
// on has this time or a later one.
timespec FileClockNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

// When the archive was made, as the archived node's mark keeps it: seconds and nanoseconds since
// 1970 ("1718000000.250000000"). Archives made by earlier builds have no such record.
std::string ArchiveTimeText(const timespec& time) {
  char text[48];
  std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(time.tv_sec),
                static_cast<long>(time.tv_nsec));
  return text;
}
std::optional<timespec> ParseArchiveTime(std::string_view text) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || text.size() - dot - 1 != 9) return std::nullopt;
  long long seconds = 0;
  long nanoseconds = 0;
  const char* end = text.data() + dot;
  if (std::from_chars(text.data(), end, seconds).ptr != end || seconds < 0) return std::nullopt;
  end = text.data() + text.size();
  if (std::from_chars(text.data() + dot + 1, end, nanoseconds).ptr != end || nanoseconds < 0)
    return std::nullopt;
  timespec time{};
  time.tv_sec = static_cast<time_t>(seconds);
  time.tv_nsec = nanoseconds;
  return time;
}

constexpr time_t kFileTimeGrain = 2;  // seconds

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// Whether two files (or what links lead to) hold the same bytes; false when either cannot be
// read.
bool SameBytes(const std::string& a, const std::string& b) {
  return plat::files::same_contents(a, b);
}

// A node file's values as its readers take them (names without regard to case, the first of a
// name wins), the archive's records left out; nothing when it is no plain file a reader reads.
using NodeFileValues = std::map<std::string, std::map<std::string, std::string>>;
std::optional<NodeFileValues> ValuesApartFromArchiveRecords(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<uint64_t>(status.st_size) > plat::files::whole_file_limit::kSettings) {
    return std::nullopt;
  }
  const plat::store::IniFile file(path);
  const ArchiveRecords records;
  NodeFileValues values;
  for (const std::string& section : file.section_names()) {
    const std::string name = plat::ascii_lowered(section);
    std::map<std::string, std::string>& keys = values[name];
    for (const auto& [key, value] : file.section_entries(section)) {
      if (!records.Holds(section, key)) keys.emplace(plat::ascii_lowered(key), value);
    }
    if (keys.empty()) values.erase(name);
  }
  return values;
}

// Which files of the database hold work of the person's that their copies in an archive lack: a
// file that differs from its copy and was changed after the archive was made. When the archive
// was made is taken from the archived node's mark; for an archive that does not record it, from
// the copy's own time. A copy of the archive carries the time it was copied at: only the record
// tells when the archive was made. A link is taken for the file it leads to (one whose file
// cannot be read is never taken for older); a node file carries the archive's records, written
// after the copy was made, and counts as changed only when the rest of it differs from the copy.
struct NewerThanArchive {
  std::optional<timespec> made;

  bool operator()(const std::string& target, const std::string& copy) const {
    struct stat t {};
    struct stat s {};
    if (::lstat(target.c_str(), &t) != 0) return false;
    if (S_ISLNK(t.st_mode) && ::stat(target.c_str(), &t) != 0) return true;
    // The archive's copy may be a link too, leading nowhere now.
    if (!S_ISREG(t.st_mode) || (::stat(copy.c_str(), &s) != 0 && ::lstat(copy.c_str(), &s) != 0))
      return false;
    // Some file systems keep a file's time to a second or two: a file whose time lies that close
    // before the record may have been written after it. One written before the copy was made
    // holds what the copy holds, and its bytes tell so.
    const bool changed_after =
        made ? t.st_mtim.tv_sec + kFileTimeGrain > made->tv_sec : Later(t.st_mtim, s.st_mtim);
    if (!changed_after) return false;
    if (!VHierarchyDatabase::IsNodeFileName(target)) return !SameBytes(target, copy);
    const std::optional<NodeFileValues> kept = ValuesApartFromArchiveRecords(target);
    return !kept || kept != ValuesApartFromArchiveRecords(copy);
  }
};

// A newer node file kept at a restore takes the archive's records from its copy, as a replaced
// one would: the node is no longer marked archived and its children are known again, and the
// rest of the file stays the person's. False when the file cannot be written.
bool TakeArchiveRecords(VHierarchyDatabase& db, const std::string& copy, const std::string& kept) {
  if (!db.PrepareFileWrite(kept)) return false;
  const ArchiveRecords records;
  const plat::store::IniFile archived(copy);
  plat::store::IniFile file(kept);
  const auto information = archived.section_entries(records.information);
  std::vector<plat::store::IniFile::Write> writes;
  for (const char* key : ArchiveRecords::kInformationKeys) {
    const auto found = std::ranges::find_if(information, [&](const auto& entry) {
      return plat::ascii_equal_ignoring_case(entry.first, key);
    });
    writes.push_back(
        {records.information, key,
         found == information.end() ? std::nullopt : std::optional<std::string>(found->second)});
  }
  if (!file.write_strings(writes)) return false;
  const auto counts = archived.section_entries(records.childCount);
  return counts.empty() ? file.delete_section(records.childCount)
                        : file.write_section(records.childCount, counts);
}

// What a copy of the source folder over the target would meet: the first link standing in the
// target where the copy would write (the target itself or a folder of it), and the target's files
// newer than their copies in the source.
struct RestorePlace {
  std::optional<std::string> link;
  std::vector<std::string> newer;
};
RestorePlace SurveyRestore(const fs::path& source, const fs::path& target,
                           const NewerThanArchive& newer) {
  RestorePlace place;
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(target, error))) {
    place.link = target.string();
    return place;
  }
  auto it = fs::recursive_directory_iterator(source, error);
  if (error) return place;
  for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    const fs::file_status status = it->symlink_status(error);
    const fs::path other = target / it->path().lexically_relative(source);
    if (fs::is_directory(status) && fs::is_symlink(fs::symlink_status(other, error))) {
      place.link = other.string();
      return place;
    }
    // A link the archive holds would take the place of a file there as a file would.
    if ((fs::is_regular_file(status) || fs::is_symlink(status)) &&
        newer(other.string(), it->path().string()))
      place.newer.push_back(other.string());
  }
  return place;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Archive

std::function<void(const std::string&)>& VTessarkCtrl::ArchiveCopyHookForTests() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

void VTessarkCtrl::Archive() {
  // The node the person chose: the selected one, else the active one.
  SItemInfo* node = NodeOfItem(GetCaretItem());
  if (node == nullptr) node = NodeOfItem(m_activeItem);
  if (node == nullptr || node == m_topNode || node->type == nullptr) return;
  if (!node->type->HasFolder()) {
    plat::prompt::message_box(ids::kArchiveFolderlessNode,
                              {node->type->GetType(), ItemText(node->treeItem)}, plat::prompt::kOk,
                              plat::prompt::kIconInformation);
    return;
  }
  // Archiving removes the node's files: a folder that leads out of the database is not the
  // database's to empty.
  if (!m_db.IsFolderInsideDatabase(m_db.GetNodeFolder(node))) {
    VHierarchyDatabase::ReportFileException(EACCES);
    return;
  }
  VDlgArchive dialog(m_window);
  dialog.caption = plat::res::format_string(ids::kArchiveCaption,
                                            {node->type->GetType(), ItemText(node->treeItem)});
  if (dialog.DoModal() != plat::prompt::kDialogOk) return;
  // An archive that removes the data files leaves a report open below the node its files.
  if (dialog.removeDataFiles && node->HasFile() && RefuseForOpenReport(node->FilePath(), true))
    return;

  const std::string folder = WithoutTrailingSeparators(m_db.GetNodeFolder(node));
  const std::string destination = WithoutTrailingSeparators(paths::Native(dialog.destination));
  const std::string target = destination + '/' + fs::path(folder).filename().string();
  std::error_code error;
  if (fs::equivalent(folder, destination, error) ||
      (target.size() > folder.size() && target.compare(0, folder.size() + 1, folder + '/') == 0))
    return;  // a folder cannot be archived into itself
  const bool existed = fs::exists(fs::symlink_status(target, error));
  // A folder of the node's name there already (an earlier archive, another patient's session of
  // the same name) is written over only on the person's word: its files may be the only copies
  // left of another node's data.
  if (existed && fs::is_directory(fs::symlink_status(target, error)) &&
      plat::prompt::message_box(ids::kArchiveFolderExists, {target + '/'}, plat::prompt::kYesNo,
                                plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes)
    return;
  // The copy takes the node files as the tree knows them.
  SaveCountsBelow(node->treeItem);
  // A file of the subtree written from here on may differ from its copy: the mark keeps when.
  const timespec made = FileClockNow();
  errno = 0;
  if (!plat::files::copy_folder(folder, target, true)) {
    // The person is told why nothing was archived (a full disk, a folder not to be written, a
    // file in the copy's way); the node stays as it was.
    int cause = errno != 0 ? errno : EIO;
    if (existed && !fs::is_directory(fs::symlink_status(target, error))) cause = EEXIST;
    if (!existed) plat::files::remove_folder_tree(target);
    VHierarchyDatabase::ReportLastError(cause);
    return;
  }
  if (const auto& hook = ArchiveCopyHookForTests()) hook(target);
  // Nothing is removed before every file of the subtree reads back the same from the archive.
  if (const std::optional<std::string> difference = FirstDifference(folder, target)) {
    plat::prompt::message_box(ids::kArchiveVerifyFailed, {target, *difference}, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  // The mark goes first: data are removed only from a node that shows it is archived, and can be
  // restored. A mark that cannot be written (a full disk) is said, and nothing is removed.
  errno = 0;
  const std::string information = plat::res::load_string(ids::kSectionNodeInformation);
  if (m_db.WriteNodeKeys(node, {{information, "ARCHIVE", destination},
                                {information, kArchiveTimeKey, ArchiveTimeText(made)}}) == 0 ||
      m_db.SetArchived(node, destination) == 0) {
    VHierarchyDatabase::ReportLastError(errno != 0 ? errno : EIO);
    return;
  }
  const uint32_t id = node->id;
  if (dialog.removeDataFiles) {
    CleanArchivedFolder(folder + '/', true, dialog.leaveSubnodes,
                        fs::path(node->FilePath()).filename().string());
  }
  node = ResolveNodeId(id);
  if (node == nullptr) return;
  if (!dialog.leaveSubnodes) {
    if (ctl::TreeView* tree = Tree()) {
      if (const Item child = tree->next(node->treeItem, ctl::tvgn::kChild))
        DeleteItemTree(child, false);
    }
    SetChildState(node, SItemInfo::kNoChildren);
  }
  ReloadHierarchy();
}

void VTessarkCtrl::SaveCountsBelow(Item item) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || item == 0) return;
  m_db.SaveCounts(NodeOfItem(item));
  for (Item child = tree->next(item, ctl::tvgn::kChild); child != 0;
       child = tree->next(child, ctl::tvgn::kNext)) {
    SaveCountsBelow(child);
  }
}

bool VTessarkCtrl::CleanArchivedFolder(const std::string& folder, bool keep_node_files,
                                       bool keep_below, std::string_view marked) {
  const std::string base = WithTrailingSlash(folder);
  // Nothing is removed or written through a folder that leads out of the database.
  if (!m_db.IsFolderInsideDatabase(base)) return false;
  const std::string section = plat::res::load_string(ids::kSectionNodeInformation);
  bool all_removed = true;
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (auto it = fs::directory_iterator(base, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    entries.push_back(*it);
  }
  for (const fs::directory_entry& entry : entries) {
    const std::string path = entry.path().string();
    const fs::file_status status = entry.symlink_status(error);
    // A link is removed as a link: what it points at is outside the archived subtree.
    if (fs::is_directory(status)) {
      all_removed = CleanArchivedFolder(path + '/', keep_below, keep_below) && all_removed;
      continue;
    }
    if (!fs::is_symlink(status)) plat::files::set_access(path, true, true);
    const std::string name = entry.path().filename().string();
    const bool node_file =
        name.size() > 4 &&
        plat::ascii_equal_ignoring_case(std::string_view(name).substr(name.size() - 4), ".tnf");
    if (!keep_node_files || !node_file) {
      if (!fs::remove(entry.path(), error)) all_removed = false;
      continue;
    }
    if (!marked.empty() && name == marked) continue;
    if (m_db.PrepareFileWrite(path))
      plat::store::IniFile(path).write_string(section, "ARCHIVE", "*");
  }
  if (!keep_node_files && ::rmdir(WithoutTrailingSeparators(base).c_str()) != 0) {
    VHierarchyDatabase::ReportLastError(errno);
    all_removed = false;
  }
  return all_removed;
}

bool VTessarkCtrl::ArchivedCopyExists(const std::string& location, SItemInfo* node, Item item) {
  if (node == nullptr || node->archive.empty() || node->archive == "*") return false;
  return paths::Exists(WithoutTrailingSeparators(paths::Native(location)) + '/' + ItemText(item) +
                       '/' + m_db.GetNodePath(node, VHierarchyDatabase::kFileName));
}

// ---------------------------------------------------------------------------------------------
// Restore From Archive

void VTessarkCtrl::RestoreFromArchive(SItemInfo* node, Item item) {
  if (node == nullptr || node->type == nullptr) return;
  if (!node->type->HasFolder()) {
    plat::prompt::message_box(ids::kRestoreFolderless, plat::prompt::kOk);
    return;
  }
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return;
  // The archived root: the first node upwards whose archive text is not "*".
  SItemInfo* root = node;
  Item root_item = item;
  while (root->archive == "*") {
    SItemInfo* parent = root->parent;
    const Item parent_item = tree->next(root_item, ctl::tvgn::kParent);
    if (parent == nullptr || parent == m_db.GetRoot()) {
      plat::prompt::message_box(ids::kRestoreInvalid, plat::prompt::kOk);
      return;
    }
    if (parent_item == 0) break;
    root = parent;
    root_item = parent_item;
  }
  if (root->archive.empty() || root->archive == "*") {
    plat::prompt::message_box(ids::kRestoreInvalid, plat::prompt::kOk);
    return;
  }
  std::string archive = WithTrailingSlash(paths::Native(root->archive));
  while (!ArchivedCopyExists(archive, root, root_item)) {
    plat::prompt::FolderRequest request;
    // The chooser's title says what it asks for.
    request.caption = plat::res::load_string(ids::kRestoreArchiveRootTitle);
    request.prompt = request.caption;
    const std::optional<std::string> chosen = plat::prompt::choose_folder(request);
    if (!chosen || chosen->empty()) return;
    archive = WithTrailingSlash(paths::Native(*chosen));
  }
  const std::string root_folder = WithTrailingSlash(m_db.GetNodeFolder(root));
  std::string parent_folder = root_folder;
  paths::ParentFolder(parent_folder);
  std::string source =
      archive + fs::path(WithoutTrailingSeparators(root_folder)).filename().string();
  std::string destination = parent_folder;
  if (node != root) {
    const std::string node_folder = WithTrailingSlash(m_db.GetNodeFolder(node));
    if (node_folder.size() <= parent_folder.size() ||
        node_folder.compare(0, parent_folder.size(), parent_folder) != 0)
      return;
    source = archive + node_folder.substr(parent_folder.size());
    destination = node_folder;
    paths::ParentFolder(destination);
  }
  source = WithoutTrailingSeparators(source);
  destination = WithoutTrailingSeparators(destination);
  const std::string target = destination + '/' + fs::path(source).filename().string();
  // The archive's files go where the node's are: a report open there keeps its files.
  if (node->HasFile() && RefuseForOpenReport(node->FilePath(), true)) return;
  // When the archive was made, as the archived node's file says now.
  m_db.ReleaseNodeText(root);
  const NewerThanArchive newer{ParseArchiveTime(m_db.ReadNodeKey(
      root, plat::res::load_string(ids::kSectionNodeInformation), kArchiveTimeKey))};
  const RestorePlace place = SurveyRestore(source, target, newer);
  // Nothing is written through a folder that leads elsewhere, whoever put it there.
  if (place.link || !m_db.IsFolderInsideDatabase(destination)) {
    plat::prompt::message_box(ids::kRestoreThroughLink, {place.link.value_or(destination)},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return;
  }
  // Work saved since the archive was made is not replaced without the person's word.
  bool replace_newer = true;
  if (!place.newer.empty()) {
    const int answer = plat::prompt::message_box(
        ids::kRestoreNewerFiles, {std::to_string(place.newer.size()), target, place.newer.front()},
        plat::prompt::kYesNoCancel, plat::prompt::kIconQuestion);
    if (answer == plat::prompt::kAnswerCancel) return;
    replace_newer = answer == plat::prompt::kAnswerYes;
  }
  std::vector<std::pair<std::string, std::string>> kept_node_files;  // the copy, the file kept
  const plat::files::ReplaceExisting replace = [&](const std::string& from, const std::string& to) {
    if (replace_newer || !newer(to, from)) {
      // The archive's link takes the place of what is there. A link whose file holds what the
      // archive's copy holds has nothing to take back: it stays.
      std::error_code error;
      if (fs::is_symlink(fs::symlink_status(from, error))) return true;
      return !fs::is_symlink(fs::symlink_status(to, error)) ||
             VHierarchyDatabase::IsNodeFileName(to) || !SameBytes(to, from);
    }
    if (VHierarchyDatabase::IsNodeFileName(to)) kept_node_files.emplace_back(from, to);
    return false;
  };
  // The node files there are replaced last: a restore that stops half-way (a full disk) leaves
  // them marked archived, so that the node still offers Restore once there is room.
  const plat::files::ReplaceExisting data_files = [&](const std::string& from,
                                                      const std::string& to) {
    return !VHierarchyDatabase::IsNodeFileName(to) && replace(from, to);
  };
  const plat::files::ReplaceExisting node_files = [&](const std::string& from,
                                                      const std::string& to) {
    return VHierarchyDatabase::IsNodeFileName(to) && replace(from, to);
  };
  if (!plat::files::copy_folder(source, target, true, data_files) ||
      !plat::files::copy_folder(source, target, true, node_files)) {
    plat::prompt::message_box(ids::kRestoreFailed, plat::prompt::kOk);
    return;
  }
  bool all_taken = true;
  for (const auto& [copy, kept] : kept_node_files)
    all_taken = TakeArchiveRecords(m_db, copy, kept) && all_taken;
  if (!all_taken) plat::prompt::message_box(ids::kRestoreFailed, plat::prompt::kOk);
  ReloadHierarchy();
}

// ---------------------------------------------------------------------------------------------
// Opening a node in its host program

bool VTessarkCtrl::OpenNodeInHost(SItemInfo* node) {
  if (node == nullptr || node->type == nullptr) return false;
  const std::string& launch = node->type->GetLaunch();
  if (launch.empty()) return false;
  // Only the program registered for the type's host name is ever started or asked.
  const std::string program =
      VTessarkPreferences::Profile().get_string(VTessarkPreferences::kHostApplications, launch, "");
  std::string registered;
  if (!program.empty()) {
    std::error_code error;
    const fs::path native(paths::Native(program));
    if (native.is_absolute()) registered = fs::canonical(native, error).string();
    if (error) registered.clear();
  }
  // The running host is the process whose program is that very file, not one that only shares
  // its name; this process when it is one of them.
  const uint32_t self = plat::sys::current_process_id();
  uint32_t host = 0;
  if (!registered.empty()) {
    for (const plat::sys::ProcessEntry& process : plat::sys::list_processes()) {
      if (process.path.empty() || process.path != registered) continue;
      host = process.id;
      if (host == self) break;
    }
  }
  if (host == 0) {
    if (program.empty()) return false;
    struct stat status {};
    if (registered.empty() || ::stat(registered.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode) || ::access(registered.c_str(), X_OK) != 0) {
      plat::prompt::message_box(ids::kHostNotStarted, {program}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      return false;
    }
    // The node reaches a host that was not running on its command line, as one argument; no
    // shell sees it.
    plat::sys::Process started = plat::sys::Process::start(
        registered, {m_db.GetNodePath(node, VHierarchyDatabase::kFullPath)},
        paths::FolderPart(registered));
    if (!started.started()) {
      plat::prompt::message_box(ids::kHostNotStarted, {program}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      return false;
    }
    return true;
  }
  // A running host takes the request only with the key its control published for this user.
  const std::string key = VTessarkPreferences::Profile().get_string(
      VTessarkPreferences::kOpenNodeKeys, std::to_string(host), "");
  const bool posted = m_db.PostOpenNodeRequest(
      host, m_db.GetNodePath(node, VHierarchyDatabase::kDatabaseRelative), key);
  // This process is the host: its own watcher may be slow to see the root file change, so the
  // request is taken at once. A host that declines the node and hands it back is not asked
  // again from inside its own answer.
  if (posted && host == self && m_window != plat::kNullHandle && !m_openingInHost) {
    m_openingInHost = true;
    TakeOwnOpenNodeRequest();
    m_openingInHost = false;
  }
  return posted;
}

// ---------------------------------------------------------------------------------------------
// Dispatch members of this part

void VTessarkCtrl::AddArchiveMembers() {
  using Args = std::vector<Variant>;
  using plat::HResult;
  m_dispatch.add(
      {kDispArchive, "Archive", 0, plat::com::dispatch_flags::kMethod, [this](Args&, HResult&) {
         Archive();
         return Variant{};
       }});
  m_dispatch.add({kDispAdvanceProtocol, "AdvanceProtocol", 0, plat::com::dispatch_flags::kMethod,
                  [this](Args&, HResult&) {
                    AdvanceProtocol();
                    return Variant{};
                  }});
}
