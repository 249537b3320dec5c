// Zip archives of trials: Export to Zip packs a trial with the node files of its ancestors, the
// files their data name and the hierarchy definition; Import from Zip unpacks such an archive
// under a chosen folder and opens it as the current hierarchy.
//
// Entry names are the hierarchy's name, "\" and the file's path relative to the hierarchy's root
// folder. On import an entry name is taken apart at "\" (and "/"); every entry must stay inside
// the destination: names that are absolute, name a drive, or climb out with "..", and a folder
// name in the archive's comment that is no plain name, refuse the whole archive before anything
// is written. Folders are made one by one and never followed through a link, files are never
// written through a link or into a file already there (a new file is renamed into place),
// and the archive's declared sizes must fit the free space.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Cursor.h"
#include "platform/zip/ZipArchive.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VDlgArchive.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkBase.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/VTessarkPreferences.h"
#include "tessark/VZipStream.h"

namespace {

namespace fs = std::filesystem;
namespace ids = resources::control_ids;
namespace paths = tessark::paths;

// The zip method number of deflate, the one packing besides storing that archives are read with.
constexpr int kDeflatedEntry = 8;

// The parts of an entry name below the destination, ".." and "." resolved; nothing when the
// name is absolute, names a drive, holds a control character, or climbs above the destination.
// A colon elsewhere is a character of the name as any other: a capture's note named after the
// time it was taken is packed and unpacked with its name.
std::optional<std::vector<std::string>> EntryParts(std::string_view name) {
  if (name.empty() || paths::IsSeparator(name.front())) return std::nullopt;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !paths::IsSeparator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    for (char c : part) {
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    }
    parts.emplace_back(part);
  }
  return parts;
}

// A folder name taken from an archive's comment: one plain name.
bool IsPlainFolderName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (paths::IsSeparator(c) || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// Makes the folders of the parts under the base one by one; a part that exists as a link or a
// file fails. The folder made last, or nothing.
std::optional<std::string> MakeFolders(const std::string& base,
                                       const std::vector<std::string>& parts, size_t count) {
  std::string path = base;
  for (size_t i = 0; i < count; ++i) {
    path += '/' + parts[i];
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) return std::nullopt;
      continue;
    }
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return std::nullopt;
  }
  return path;
}

struct WrittenEntry {
  std::string name;
  uint64_t size = 0;
  uint32_t crc = 0;
};

// The archive holds exactly the entries written, each reading back with its size and checksum.
bool ReadsBackAsWritten(const std::string& archive, const std::vector<WrittenEntry>& written) {
  VUNZIPStream in;
  in.open(archive);
  if (!in) return false;
  size_t index = 0;
  for (bool more = in.first_entry(); more; more = in.next_entry(), ++index) {
    const std::optional<plat::zip::EntryInfo> info = in.entry_info();
    if (index >= written.size() || !info || !in.entry_open()) return false;
    const WrittenEntry& expected = written[index];
    if (info->name != expected.name || info->size != expected.size || info->crc != expected.crc)
      return false;
    uint64_t size = 0;
    uint32_t crc = 0;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      size += static_cast<uint64_t>(in.gcount());
      crc = plat::zip::crc32(crc, buffer, static_cast<size_t>(in.gcount()));
    }
    if (!in.close_entry() || size != expected.size || crc != expected.crc) return false;
  }
  return index == written.size();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Export to Zip

void VTessarkCtrl::ExportToZip(SItemInfo* node) {
  if (node == nullptr || node->type == nullptr || node->type->GetStereotype() != "TRIAL") return;
  CSaveArchiveDlg dialog(m_window);
  dialog.initialName = VHierarchyDatabase::GetNodeNamePart(node->FilePath());
  if (dialog.DoModal() != plat::prompt::kDialogOk) return;
  const std::string archive = paths::Native(dialog.path);
  // The archive is made whole beside its place and only then takes it: an export that fails (a
  // disk that fills) leaves the archive there before as it was.
  std::string made = archive + ".new";
  const auto taken = [](const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
  };
  for (int i = 1; taken(made) && i < 1000; ++i) made = archive + ".new" + std::to_string(i);
  VZIPStream zip;
  zip.open(made);
  if (!zip) {
    plat::prompt::message_box(ids::kCannotOpenArchive, {archive}, plat::prompt::kOk,
                              plat::prompt::kIconError);
    return;
  }
  const std::string& name = m_db.GetDatabaseName();
  const std::string comment = "<" + name + ">" + dialog.comment;

  // The files, as distinct path texts in byte order.
  std::set<std::string> files;
  const auto add_matching = [&files](const std::string& pattern) {
    for (const plat::files::FolderEntry& entry : plat::files::list_folder(pattern))
      files.insert(paths::FolderPart(pattern) + entry.name);
  };
  for (SItemInfo* n = node; n != nullptr; n = n->parent) {
    const std::string path = m_db.GetNodePath(n, VHierarchyDatabase::kFullPath);
    if (path.empty()) continue;
    const std::string folder = paths::FolderPart(path);
    add_matching(folder + paths::NamePart(path) + ".*");
    if (n->type == nullptr) continue;
    std::string keys = n->type->GetInformation();
    while (!keys.empty()) {
      std::string key;
      bool literal = false;
      for (char c : TakeToken(keys, ";")) {
        if (c == '"') {
          literal = !literal;
        } else if (!literal) {
          key += c;
        }
      }
      if (!keys.empty() && keys.front() == ';') keys.erase(0, 1);
      if (key.empty()) continue;
      VTessarkVariant value;
      if (m_db.AccessDiscreteData(nullptr, n, value, key, {}, {}, false, false) == 0 ||
          value.type != VTessarkVariant::VT_BSTR)
        continue;
      std::string items = value.text;
      while (!items.empty()) {
        const std::string item = TrimmedText(TakeToken(items, ";,"));
        if (!items.empty() && (items.front() == ';' || items.front() == ',')) items.erase(0, 1);
        if (item.empty()) continue;
        const std::string file = folder + paths::Native(item);
        if (paths::Extension(item).empty()) {
          add_matching(file + ".*");
        } else if (paths::Exists(file)) {
          files.insert(file);
        }
      }
    }
  }
  if (!m_db.GetDefinitionFile().empty()) files.insert(m_db.GetDefinitionFile());

  const plat::ui::WaitCursor wait;
  std::vector<WrittenEntry> written;
  for (const std::string& file : files) {
    if (dialog.ignoreAvi && paths::Extension(file) == "avi") continue;
    std::error_code error;
    if (!fs::is_regular_file(file, error)) continue;
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::string entry = name + '\\';
    if (const std::optional<std::string> relative =
            paths::RelativePath(m_db.GetRootFolder(), file)) {
      entry += *relative;
    }
    for (char& c : entry) {
      if (c == '/') c = '\\';
    }
    // A file so far outside the hierarchy that its entry would unpack outside the destination
    // is left out: no import could take it.
    if (!EntryParts(entry)) continue;
    zip.open_entry(entry);
    WrittenEntry record{entry, 0, 0};
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      zip.write(buffer, in.gcount());
      record.size += static_cast<uint64_t>(in.gcount());
      record.crc = plat::zip::crc32(record.crc, buffer, static_cast<size_t>(in.gcount()));
    }
    written.push_back(std::move(record));
  }
  zip.close(comment);
  // The archive is read back before the command counts it done.
  std::error_code error;
  if (!zip || !ReadsBackAsWritten(made, written) || (fs::rename(made, archive, error), error)) {
    std::error_code ignored;
    fs::remove(made, ignored);
    plat::prompt::message_box(ids::kZipVerifyFailed, {archive}, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
  }
}

// ---------------------------------------------------------------------------------------------
// Import from Zip

void VTessarkCtrl::ImportFromZip() {
  plat::prompt::FileRequest request;
  request.default_extension = "zip";
  request.flags = plat::prompt::kFileHideReadOnly;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return;
  const std::string archive = paths::Native(answer.path());
  const std::string chosen = BrowseForFolder({}, 0, 0, m_window);
  if (chosen.empty()) return;
  std::string destination = paths::Native(chosen);
  while (destination.size() > 1 && destination.back() == '/') destination.pop_back();

  VUNZIPStream zip;
  zip.open(archive);
  if (!zip) {
    plat::prompt::message_box(ids::kCannotOpenArchive, {archive}, plat::prompt::kOk,
                              plat::prompt::kIconError);
    return;
  }
  const std::string comment = zip.global_comment();
  std::string name;
  std::string user_comment = comment;
  if (!comment.empty()) {
    const size_t close = comment.find('>', 1);
    if (close == std::string::npos) {
      name = comment.substr(1);
    } else {
      name = comment.substr(1, close - 1);
      user_comment = comment.substr(close + 1);
    }
  }
  if (!IsPlainFolderName(name)) {
    plat::prompt::message_box(ids::kZipFolderInvalid, {name}, plat::prompt::kOk,
                              plat::prompt::kIconError);
    return;
  }
  const std::string folder = destination + '/' + name;
  std::error_code error;
  if (fs::exists(fs::symlink_status(folder, error)) &&
      plat::prompt::message_box(ids::kArchiveFolderExists, {folder + '/'}, plat::prompt::kYesNo,
                                plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes) {
    return;
  }

  // Every entry is checked before the first is written.
  uint64_t total = 0;
  const std::optional<uint64_t> free_space = plat::files::free_disk_space(destination);
  for (bool more = zip.first_entry(); more; more = zip.next_entry()) {
    const std::optional<plat::zip::EntryInfo> info = zip.entry_info();
    // A record that cannot be read is a damaged archive, not an entry to leave out.
    if (!info) {
      plat::prompt::message_box(ids::kCannotOpenArchive, {archive}, plat::prompt::kOk,
                                plat::prompt::kIconError);
      return;
    }
    if (!EntryParts(info->name)) {
      plat::prompt::message_box(ids::kZipEntryOutside, {info->name}, plat::prompt::kOk,
                                plat::prompt::kIconError);
      return;
    }
    total += info->size;
    if (info->size > (uint64_t{1} << 62) || (free_space && total > *free_space)) {
      plat::prompt::message_box(
          ids::kZipEntryTooLarge,
          {info->name, std::to_string(info->size), std::to_string(free_space.value_or(0))},
          plat::prompt::kOk, plat::prompt::kIconError);
      return;
    }
  }

  // A directory that ends before its last entry would unpack only the entries before the damage.
  if (zip.directory_damaged()) {
    plat::prompt::message_box(ids::kCannotOpenArchive, {archive}, plat::prompt::kOk,
                              plat::prompt::kIconError);
    return;
  }

  // An archive that stops unpacking half-way (a damaged entry, a file that cannot be written)
  // leaves no half hierarchy behind in a folder it made: one that was there keeps what it had.
  const bool new_folder = !fs::exists(fs::symlink_status(folder, error));
  const auto remove_half_unpacked = [&] {
    if (new_folder) plat::files::remove_folder_tree(folder);
  };
  std::optional<plat::ui::WaitCursor> wait;
  wait.emplace();
  for (bool more = zip.first_entry(); more; more = zip.next_entry()) {
    const std::optional<plat::zip::EntryInfo> info = zip.entry_info();
    if (!info) continue;
    // An entry that cannot be opened, encrypted or packed in a way this reader does not know, is
    // skipped; a stored or deflated one that cannot be opened is damaged.
    if (!zip.entry_open()) {
      if (info->encrypted || (info->method != 0 && info->method != kDeflatedEntry)) continue;
      remove_half_unpacked();
      plat::prompt::message_box(ids::kZipEntryDamaged, {info->name}, plat::prompt::kOk,
                                plat::prompt::kIconError);
      return;
    }
    const std::vector<std::string> parts = *EntryParts(info->name);
    if (parts.empty()) continue;
    // Every part but the last, and a last part without a full stop, is a folder.
    const bool file = parts.back().find('.') != std::string::npos;
    const std::optional<std::string> made =
        MakeFolders(destination, parts, file ? parts.size() - 1 : parts.size());
    if (!made) {
      remove_half_unpacked();
      plat::prompt::message_box(ids::kZipEntryNotWritten, {info->name, destination},
                                plat::prompt::kOk, plat::prompt::kIconError);
      return;
    }
    if (!file) continue;
    // The entry goes to a new file that is renamed into place once it is whole: a file already
    // at the name, a link or another name of a file elsewhere, is replaced, never written into.
    const std::string target = *made + '/' + parts.back();
    plat::files::FileReplacement out;
    if (!out.create(target)) {
      remove_half_unpacked();
      plat::prompt::message_box(ids::kZipEntryNotWritten, {info->name, target}, plat::prompt::kOk,
                                plat::prompt::kIconError);
      return;
    }
    bool wrote = true;
    char buffer[65536];
    while (zip.read(buffer, sizeof buffer) || zip.gcount() > 0) {
      if (!out.write(buffer, static_cast<size_t>(zip.gcount()))) wrote = false;
    }
    const bool whole = zip.close_entry();
    if (!whole || !wrote || !out.commit()) {
      remove_half_unpacked();
      plat::prompt::message_box(whole ? ids::kZipEntryNotWritten : ids::kZipEntryDamaged,
                                {info->name, target}, plat::prompt::kOk, plat::prompt::kIconError);
      return;
    }
  }
  wait.reset();
  zip.close();
  OpenDatabaseFile(folder + '/' + name + ".tnf");
  if (!user_comment.empty()) {
    plat::prompt::message_box(user_comment, plat::prompt::kOk, plat::prompt::kIconInformation,
                              plat::res::load_string(ids::kArchiveCommentTitle));
  }
}
