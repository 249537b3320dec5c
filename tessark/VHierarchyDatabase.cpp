#include "tessark/VHierarchyDatabase.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <sstream>

#include "platform/base/AsciiCase.h"
#include "platform/base/Cp1252.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/files/WholeFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/store/IntlSettings.h"
#include "resources/control/ControlStrings.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VDatalink.h"
#include "tessark/VDirectoryTreeWatcher.h"
#include "tessark/VProfileSection.h"
#include "tessark/VTessarkForcePlate.h"
#include "tessark/VTessarkPreferences.h"

namespace ids = resources::control_ids;
namespace paths = tessark::paths;

namespace {

constexpr const char* kNodeSection = "NODE";
constexpr const char* kFileSection = "FILE";
constexpr const char* kDiscreteDataSection = "Discrete Data";
constexpr const char* kForcePlateSection = "Force Plate";
constexpr const char* kCreationKey = "CREATIONDATEANDTIME";
constexpr const char* kCreatedKey = "Created";
constexpr const char* kInfoSuffix = "_INFO";
constexpr const char* kColumnSection = "INDENTATION";
constexpr const char* kLastNodeSection = "DATABASE";
constexpr const char* kLastNodeValue = "LAST_NODE";
constexpr const char* kIllegalNameCharacters = "\\/<>:\"|$.";
constexpr int32_t kMinColumnWidth = 30;
constexpr int32_t kMinFirstColumnWidth = 100;
constexpr int32_t kMaxColumnWidth = 800;
constexpr int32_t kUnreasonableColumnWidth = 2000;

int32_t InitialColumnWidth(size_t i) { return i == 0 ? 200 : 100; }

std::string SectionName(const char* base, int32_t n) {
  return std::string(base) + ' ' + std::to_string(n);
}

void Warn(uint32_t id, std::initializer_list<plat::res::FormatArg> args = {}) {
  plat::prompt::message_box(id, args, plat::prompt::kOk, plat::prompt::kIconWarning);
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Whether bytes read from a node file are a node file's text. A node file is INI text: it holds
// no control characters but tabs and line ends (a form feed, a vertical tab or an end-of-file mark
// an old editor left are let through), and its first line that is neither blank nor a comment
// opens a section. Anything else (a damaged file, another program's data under the name) is no
// node file: what it holds is not read as keys, and nothing is written into it.
bool ReadsAsNodeText(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x7F) return false;
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' &&
        byte != '\v' && byte != 0x1A)
      return false;
  }
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    const std::string_view content =
        line.empty() || line.back() != '\r' ? line : Trimmed(line.substr(0, line.size() - 1));
    if (content.empty() || content.front() == ';' || content.front() == '#' || content == "\x1A" ||
        content == "\f" || content == "\v")
      continue;
    return content.front() == '[';
  }
  return true;
}

// The file's text in UTF-8: Windows-1252 unless it starts with a UTF-8 byte-order mark.
// `listed_plain` says that the folder's listing showed a plain file under this name; `own_file`,
// when given, is told whether the text was read from a plain file at the path itself (no link).
// `folder_fd`, when open, is the path's own folder, and the file is opened by its name in it
// (the folder's path is not walked again for each of the thousands of files of one folder).
// `unreadable`, when given, is told whether the bytes read are no node file's text
// (ReadsAsNodeText): the text given for them is then empty.
std::optional<std::string> ReadText(const std::string& path, bool listed_plain = false,
                                    bool* own_file = nullptr, int folder_fd = -1,
                                    bool* unreadable = nullptr) {
  // Every node of a database is read this way when its folder opens: straight from the file into
  // one block (a node file fits in it), without a stream's buffers in between; plain ASCII, as
  // node files mostly are, is taken as it is, without a conversion's copy. A regular file gives
  // less than was asked only at its end, so a node file costs one read, not a second one that
  // finds the end.
  // Only a plain file of a settings file's size is a node file: a pipe no program writes would
  // wait for ever (the open does not), a device would never end, and a damaged file of gigabytes
  // would fill the memory. A file the listing showed as a plain one, opened without following a
  // link, is looked at only when it fills the block (it may have grown large); any other is looked
  // at before it is read. A node file so costs its open, one read and its close.
  if (own_file != nullptr) *own_file = false;
  if (unreadable != nullptr) *unreadable = false;
  bool link = false;
  const size_t slash = path.rfind('/');
  const bool by_name = folder_fd >= 0 && slash != std::string::npos && slash + 1 < path.size();
  const int at = by_name ? folder_fd : AT_FDCWD;
  const char* const name = by_name ? path.c_str() + slash + 1 : path.c_str();
  int fd = ::openat(at, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP) {
    link = true;
    fd = ::openat(at, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) return std::nullopt;
  const auto plain_file = [fd] {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<uint64_t>(st.st_size) <= plat::files::whole_file_limit::kSettings;
  };
  bool looked_at = false;
  if (link || !listed_plain) {
    if (!plain_file()) {
      ::close(fd);
      return std::nullopt;
    }
    looked_at = true;
  }
  char block[8192];
  size_t held = 0;
  std::string raw;
  for (;;) {
    const size_t asked = sizeof block - held;
    const ssize_t got = ::read(fd, block + held, asked);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    held += static_cast<size_t>(got);
    if (held == sizeof block) {
      if (!looked_at) {
        if (!plain_file()) {
          ::close(fd);
          return std::nullopt;
        }
        looked_at = true;
      }
      raw.append(block, held);
      held = 0;
      // A file that grows while it is read stops at the same size.
      if (raw.size() > plat::files::whole_file_limit::kSettings) break;
    } else if (static_cast<size_t>(got) < asked) {
      break;
    }
  }
  if (own_file != nullptr) *own_file = !link;
  ::close(fd);
  const std::string_view text =
      raw.empty() ? std::string_view(block, held) : std::string_view(raw.append(block, held));
  if (unreadable != nullptr) {
    *unreadable = !ReadsAsNodeText(text);
    if (*unreadable) return std::string();
  }
  if (text.starts_with("\xEF\xBB\xBF")) return std::string(text.substr(3));
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(text);
  }
  return plat::cp1252_to_utf8(text);
}

// Whether this user cannot write an existing file: the file says so in its permission bits, or
// the system refuses this user (another user's file, a read-only mount).
bool IsReadOnly(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

bool CanRead(const std::string& path) { return plat::files::is_readable_plain_file(path); }

// A folder's entries with their names and kinds only (no look at each entry); none when it
// cannot be read.
std::vector<plat::files::FolderEntry> EntriesOf(const std::string& folder) {
  return plat::files::list_folder_kinds(folder + "*")
      .value_or(std::vector<plat::files::FolderEntry>());
}

// Whether the path is the node's own file (its folder and file name), without joining them.
bool IsOwnFile(const SItemInfo* node, std::string_view path) {
  return node->HasFile() && path.size() == node->folder.size() + node->fileName.size() &&
         path.starts_with(node->folder) && path.ends_with(node->fileName);
}

// Replaces the link at the path by a file of its own holding the bytes of the plain file the link
// leads to (none when it leads nowhere). False, with the link as it was, when it leads to
// something else or a step fails.
bool ReplaceLinkByOwnFile(const std::string& path) {
  std::string bytes;
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0) {
    if (!S_ISREG(target.st_mode)) return false;
    auto read = plat::files::read_whole_file(path, plat::files::whole_file_limit::kSettings);
    if (!read) return false;
    bytes = std::move(*read);
  } else if (errno != ENOENT) {
    return false;
  }
  // A replacement takes the link's place; the file it names stays as it is.
  return plat::files::replace_file(path, bytes);
}

int64_t ModifiedTime(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
}

// The lines of a text, each without its CR LF.
std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The name of a section line ("[Node Information]"), or nothing.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trimmed(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trimmed(line.substr(1, close - 1));
}

// The lines of one section of a text (without its header); nothing when it is absent.
std::optional<std::vector<std::string_view>> SectionLines(std::string_view text,
                                                          std::string_view section) {
  std::optional<std::vector<std::string_view>> found;
  bool inside = false;
  for (std::string_view line : TextLines(text)) {
    if (const auto name = SectionOf(line)) {
      if (inside) break;
      inside = plat::ascii_equal_ignoring_case(*name, section);
      if (inside) found.emplace();
      continue;
    }
    if (inside) found->push_back(line);
  }
  return found;
}

std::optional<std::string> FindKey(std::string_view text, std::string_view section,
                                   std::string_view key) {
  // One pass over the text, line by line, without copying it.
  bool inside = false;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const auto name = SectionOf(line)) {
      if (inside) return std::nullopt;
      inside = plat::ascii_equal_ignoring_case(*name, section);
      continue;
    }
    if (!inside) continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (plat::ascii_equal_ignoring_case(Trimmed(line.substr(0, equals)), key))
      return std::string(Trimmed(line.substr(equals + 1)));
  }
  return std::nullopt;
}

// Sets a key's value in a section text (lines separated by LF), or appends KEY=value.
void ChangeKey(std::string& text, std::string_view key, std::string_view value) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
      // Keys are found ignoring case, so they are replaced ignoring case too: "Name=Old" takes
      // the new NAME in place instead of gaining a second line that readers never reach.
      if (plat::ascii_equal_ignoring_case(Trimmed(line.substr(0, equals)), key)) {
        text.replace(start + equals + 1, end - (start + equals + 1), value);
        return;
      }
    }
    start = end + 1;
  }
  if (!text.empty()) text += '\n';
  text += key;
  text += '=';
  text += value;
}

std::string FormatLocalTime(int64_t time) {
  const time_t t = static_cast<time_t>(time);
  struct tm local {};
  localtime_r(&t, &local);
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%d,%d,%d,%d,%d,%d", local.tm_year + 1900, local.tm_mon + 1,
           local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

int64_t ParseLocalTime(std::string_view text) {
  if (Trimmed(text).empty()) return 0;
  int32_t parts[6] = {0, 0, 0, 0, 0, 0};
  std::string rest(text);
  for (int32_t& part : parts) {
    if (!paths::TakeInteger(rest, part)) break;
  }
  struct tm local {};
  local.tm_year = parts[0] - 1900;
  local.tm_mon = parts[1] - 1;
  local.tm_mday = parts[2];
  local.tm_hour = parts[3];
  local.tm_min = parts[4];
  local.tm_sec = parts[5];
  local.tm_isdst = -1;
  const time_t t = mktime(&local);
  return t == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

std::string CurrentUserName() {
  if (const passwd* pw = getpwuid(geteuid())) return pw->pw_name;
  const char* user = getenv("USER");
  return user ? user : "";
}

// Renames without ever replacing an existing item; errno set on failure.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: test first (another process could still slip in between).
  struct stat st {};
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

VHierarchyDatabase::VHierarchyDatabase() {
  for (size_t i = 0; i < kColumns; ++i) m_columnWidths[i] = InitialColumnWidth(i);
  const std::string unknown = Key(ids::kUnknownType);
  m_defaultNode.SetType(unknown);
  m_defaultNode.SetImageIndex(0);
  m_defaultFile.SetType(unknown);
  m_defaultFile.SetImageIndex(0);
  m_defaultDiscreteData.SetType(unknown);
  m_defaultDiscreteData.SetImageIndex(0);
  const std::string separator = plat::store::intl_string("sDecimal", ".");
  m_decimalSeparator = separator == "." ? std::string() : separator;
}

VHierarchyDatabase::~VHierarchyDatabase() {
  if (m_loadedBefore) ClearDefinitions();
  m_watcher.reset();
}

std::string VHierarchyDatabase::Key(uint32_t id) const { return plat::res::load_string(id); }

// ---------------------------------------------------------------------------------------------
// Loading

int32_t VHierarchyDatabase::LoadDefinitions() {
  // Node files whose counts a close handed to the writer are not waited for: each is whole before
  // its change and after, and counts read from before it are recounted as their nodes open.
  if (m_loadedBefore) ClearDefinitions();
  m_loadedBefore = true;

  m_rootFile = paths::Native(VTessarkPreferences::Get().CurrentPath());
  m_userName = CurrentUserName();
  m_headerNames = {Key(ids::kKeyType), Key(ids::kKeySortBy), Key(ids::kKeyParent),
                   Key(ids::kSectionNodeInformation)};
  if (m_rootFile.empty()) return 0;

  if (!CanRead(m_rootFile)) {
    Warn(ids::kCannotOpenInitFile, {m_rootFile});
    return 0;
  }
  if (IsReadOnly(m_rootFile)) {
    Warn(ids::kInitFileReadOnly, {m_rootFile});
    return 0;
  }
  const std::string database_section = Key(ids::kSectionDatabase);
  const VProfileSection root(m_rootFile, database_section);
  std::string definition = root.Get(Key(ids::kKeyTniFile));
  // A bare file name lies beside the root file.
  if (definition.size() > 1 && definition.find_first_of("\\/", 1) == std::string::npos) {
    definition = paths::FolderPart(m_rootFile) + definition;
  }
  m_definitionFile = paths::Native(definition);
  if (m_definitionFile.empty()) {
    Warn(ids::kNoDefinitionFile);
    return 0;
  }
  if (!CanRead(m_definitionFile)) {
    Warn(ids::kCannotOpenInitFile, {m_definitionFile});
    return 0;
  }
  if (IsReadOnly(m_definitionFile)) {
    Warn(ids::kInitFileReadOnly, {m_definitionFile});
    return 0;
  }

  // Without its root the database has nothing to show: stop here.
  if (!OpenRoot(paths::FolderPart(m_rootFile))) return 0;
  m_databaseName = paths::FileTitle(m_rootFile);
  m_lastNode = LoadLastNode();
  m_datalinkPath = root.Get(Key(ids::kKeyDatalinkPath));
  m_description = root.Get(Key(ids::kKeyDescription));
  m_datalink = root.Get(Key(ids::kKeyDatalink));
  m_mapFile = root.Get(Key(ids::kKeyMapFile));
  m_datalinkObject = root.Get(Key(ids::kKeyDatalinkObject));

  for (int32_t n = 1;; ++n) {
    auto type = std::make_unique<VTessarkNode>();
    if (!type->Read(SectionName(kNodeSection, n), m_definitionFile)) break;
    if (type->GetStereotype() == "TRIAL") m_trialType = type.get();
    const std::string& information = type->GetInformation();
    if (!information.empty()) {
      const int32_t items =
          1 + static_cast<int32_t>(std::count(information.begin(), information.end(), ';'));
      m_widestInformation = std::max(m_widestInformation, items);
    }
    m_nodeTypes.push_back(std::move(type));
  }

  std::string trial_files;
  for (int32_t n = 1;; ++n) {
    auto type = std::make_unique<VTessarkFile>();
    if (!type->Read(SectionName(kFileSection, n), m_definitionFile)) break;
    m_largestFileImage = std::max(m_largestFileImage, type->GetImageIndex());
    for (const char* trial_type : {"c3d", "tvd", "vad", "x2d"}) {
      if (plat::ascii_equal_ignoring_case(type->GetType(), trial_type)) {
        trial_files += std::to_string(n) + ',';
      }
    }
    m_fileTypes.push_back(std::move(type));
  }
  if (m_trialType && m_trialType->GetFileIdentifiers().empty() && !trial_files.empty()) {
    trial_files.pop_back();
    for (auto& type : m_nodeTypes) {
      if (type.get() == m_trialType) type->SetFileIdentifiers(trial_files);
    }
  }

  m_knownExtensions.push_back("tnf");
  for (const auto& type : m_fileTypes)
    m_knownExtensions.push_back(plat::ascii_lowered(type->GetType()));

  for (int32_t n = 1;; ++n) {
    auto data = std::make_unique<VTessarkDDV>();
    if (!data->Read(SectionName(kDiscreteDataSection, n), m_definitionFile)) break;
    m_discreteData.push_back(std::move(data));
  }
  for (int32_t n = 1;; ++n) {
    auto plate = std::make_unique<VTessarkForcePlate>();
    if (!plate->Read(SectionName(kForcePlateSection, n), m_definitionFile)) break;
    const std::string expected = "FP" + std::to_string(n);
    if (plate->GetStereotype() != expected) {
      Warn(ids::kForcePlateStereotype);
      plate->SetStereotype(expected);
    }
    m_discreteData.push_back(std::move(plate));
  }

  VTessarkPreferences::Get().SetCurrentPath(m_rootFile);
  m_loaded = true;
  return 1;
}

bool VHierarchyDatabase::OpenRoot(const std::string& folder) {
  std::string root_folder = paths::Native(folder);
  if (!root_folder.empty() && root_folder.back() != '/') root_folder += '/';
  struct stat st {};
  if (root_folder.empty() || stat(root_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Warn(ids::kRootPathNotFound, {folder});
    return false;
  }
  if (paths::FolderPart(m_rootFile) != root_folder) {
    Warn(ids::kRootParseFailed, {paths::FileName(m_rootFile), root_folder});
    return false;
  }
  // The root file is opened for reading, else created (never truncated).
  const int fd = open(m_rootFile.c_str(), O_RDONLY | O_CLOEXEC);
  const int created = fd >= 0 ? fd : open(m_rootFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (created < 0) {
    Warn(ids::kRootFileAccessFailed, {m_rootFile});
    return false;
  }
  close(created);

  auto root = std::make_unique<SItemInfo>();
  root->folder = root_folder;
  root->folderName = root_folder;
  root->fileName = paths::FileName(m_rootFile);
  root->type = &m_defaultNode;
  root->childState = SItemInfo::kHasChildren;
  m_watcher.reset();
  m_rootFolder = root_folder;
  if (m_window != plat::kNullHandle) {
    auto watcher = std::make_unique<VDirectoryTreeWatcher>(m_window);
    if (watcher->Start(m_rootFolder)) m_watcher = std::move(watcher);
  }
  m_root = std::move(root);
  return true;
}

void VHierarchyDatabase::StopWatcher() {
  m_watcher.reset();
  m_window = plat::kNullHandle;
}

void VHierarchyDatabase::ClearDefinitions() {
  ReleaseDatalink();
  SaveSettings();
  m_loaded = false;
  m_nodeTypes.clear();
  m_fileTypes.clear();
  m_discreteData.clear();
  m_knownExtensions.clear();
  m_trialType = nullptr;
  m_largestFileImage = 0;
  m_widestInformation = 0;
}

// ---------------------------------------------------------------------------------------------
// Type lookups

const VTessarkNode* VHierarchyDatabase::GetNodeType(int32_t n) const {
  if (n < 1 || static_cast<size_t>(n) > m_nodeTypes.size()) return nullptr;
  return m_nodeTypes[static_cast<size_t>(n) - 1].get();
}

const VTessarkFile* VHierarchyDatabase::GetFileType(int32_t n) const {
  if (n < 1 || static_cast<size_t>(n) > m_fileTypes.size()) return nullptr;
  return m_fileTypes[static_cast<size_t>(n) - 1].get();
}

int32_t VHierarchyDatabase::GetNodeTypeIndex(const VTessarkNode* type) const {
  for (size_t i = 0; i < m_nodeTypes.size(); ++i) {
    if (m_nodeTypes[i].get() == type) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

const VTessarkNode* VHierarchyDatabase::FindNodeType(std::string_view text) const {
  for (const auto& type : m_nodeTypes) {
    if (plat::ascii_equal_ignoring_case(type->GetType(), text) ||
        plat::ascii_equal_ignoring_case(type->GetStereotype(), text)) {
      return type.get();
    }
  }
  return &m_defaultNode;
}

const VTessarkNode* VHierarchyDatabase::FindNodeTypeByTag(std::string_view tag,
                                                          int16_t& number) const {
  for (const auto& type : m_nodeTypes) {
    const std::string& prefix = type->GetType();
    // An empty TYPE would claim every tag.
    if (prefix.empty() || tag.size() < prefix.size() ||
        !plat::ascii_equal_ignoring_case(tag.substr(0, prefix.size()), prefix)) {
      continue;
    }
    number = static_cast<int16_t>(VProfileSection::ParseInt(tag.substr(prefix.size())));
    return type.get();
  }
  return &m_defaultNode;
}

const VTessarkFile* VHierarchyDatabase::FindFileTypeByExtension(std::string_view path) const {
  const std::string extension = paths::Extension(path);
  for (const auto& type : m_fileTypes) {
    if (plat::ascii_equal_ignoring_case(type->GetType(), extension)) return type.get();
  }
  return &m_defaultFile;
}

int32_t VHierarchyDatabase::FindKnownExtension(std::string_view path) const {
  // The known extensions are kept lower-cased.
  const std::string_view extension = paths::ExtensionOf(path);
  for (size_t i = 0; i < m_knownExtensions.size(); ++i) {
    if (plat::ascii_equal_ignoring_case(m_knownExtensions[i], extension))
      return static_cast<int32_t>(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Paths and names

std::string VHierarchyDatabase::GetNodePath(const SItemInfo* node, PathForm form) const {
  if (node == nullptr) return {};
  if (!node->HasFile()) {
    if (node->name.empty()) return {};
    return form == kFullPath ? GetNodeFolder(node) + node->name : node->name;
  }
  if (form == kFileName) return node->fileName;
  const std::string full = GetNodeFolder(node) + node->fileName;
  if (form != kDatabaseRelative || m_rootFolder.empty() || full.size() < m_rootFolder.size() ||
      !plat::ascii_equal_ignoring_case(std::string_view(full).substr(0, m_rootFolder.size()),
                                       m_rootFolder)) {
    return full;
  }
  std::string relative = "$\\" + full.substr(m_rootFolder.size());
  for (char& c : relative) {
    if (c == '/') c = '\\';
  }
  return relative;
}

std::string VHierarchyDatabase::ResolveNodePath(std::string_view path) const {
  if (path.size() >= 2 && path[0] == '$' && paths::IsSeparator(path[1])) {
    const std::string below = paths::Native(path.substr(2));
    // A path below the database never climbs out of it.
    const std::string padded = '/' + below + '/';
    if (padded.find("/../") != std::string::npos) return {};
    return m_rootFolder + below;
  }
  return paths::Native(path);
}

std::string VHierarchyDatabase::GetNodeFolder(const SItemInfo* node) const {
  for (const SItemInfo* p = node; p != nullptr; p = p->parent) {
    if (!p->folder.empty()) return p->folder;
  }
  return m_rootFolder;
}

std::string VHierarchyDatabase::GetNodeNamePart(std::string_view path) {
  if (!paths::EndsWithText(path, ".tnf")) return {};
  const std::string title = paths::FileTitle(path);
  const size_t dot = title.rfind('.');
  return dot == std::string::npos ? title : title.substr(0, dot);
}

std::string VHierarchyDatabase::GetNodeTagPart(std::string_view path) {
  if (!paths::EndsWithText(path, ".tnf")) return {};
  // The file title: the file name up to its last full stop (none when that is its first byte).
  const std::string_view name = paths::FileNameOf(path);
  const size_t last = name.rfind('.');
  if (last == std::string_view::npos || last == 0) return {};
  const std::string_view title = name.substr(0, last);
  const size_t dot = title.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(title.substr(dot + 1));
}

std::string VHierarchyDatabase::FormatNodeTag(const VTessarkNode& type, int32_t number,
                                              std::string_view prefix) {
  std::string digits = std::to_string(number);
  const int32_t width = type.GetNumberWidth();
  if (width != 0) {
    if (digits.size() < static_cast<size_t>(width))
      digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  } else {
    digits.insert(0, 1, ' ');
  }
  return std::string(prefix.empty() ? std::string_view(type.GetType()) : prefix) + digits;
}

std::string VHierarchyDatabase::MakeNodeFileName(const VTessarkNode& type, int32_t number,
                                                 std::string_view name) {
  const std::string tag = FormatNodeTag(type, number);
  return (name.empty() ? tag : std::string(name)) + '.' + tag + ".tnf";
}

std::string VHierarchyDatabase::GetNodeFiles(const SItemInfo* node) const {
  if (node == nullptr || !node->HasFile()) return {};
  const std::string name_part = paths::NamePart(node->fileName);
  std::string list;
  for (const auto& entry : EntriesOf(GetNodeFolder(node))) {
    if (entry.attributes & plat::files::kAttrFolder) continue;
    if (entry.name == node->fileName) continue;
    if (!plat::ascii_equal_ignoring_case(paths::NamePart(entry.name), name_part)) continue;
    list += entry.name + ';';
  }
  return list;
}

std::string VHierarchyDatabase::NextName(std::string_view text) {
  const size_t last_digit = text.find_last_of("0123456789");
  if (last_digit == std::string_view::npos) return std::string(text) + " 1";
  size_t first_digit = last_digit;
  while (first_digit > 0 && text[first_digit - 1] >= '0' && text[first_digit - 1] <= '9')
    --first_digit;
  const std::string_view run = text.substr(first_digit, last_digit - first_digit + 1);
  // Increment the run as decimal text, so that no run is too long for a number.
  std::string next(run);
  size_t i = next.size();
  for (;;) {
    if (i == 0) {
      next.insert(0, 1, '1');
      break;
    }
    --i;
    if (next[i] == '9') {
      next[i] = '0';
      continue;
    }
    ++next[i];
    break;
  }
  return std::string(text.substr(0, first_digit)) + next + std::string(text.substr(last_digit + 1));
}

bool VHierarchyDatabase::IsValidNodeName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (std::strchr(kIllegalNameCharacters, c) != nullptr) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Node files

const std::string& VHierarchyDatabase::NodeText(SItemInfo* node) {
  if (!node->text) {
    node->text = ReadText(node->FilePath(), false, &node->ownFile, -1, &node->unreadable)
                     .value_or(std::string());
  }
  return *node->text;
}

std::string VHierarchyDatabase::ReadNodeKey(SItemInfo* node, std::string_view section,
                                            std::string_view key, std::string_view default_value) {
  if (node == nullptr || !node->HasFile()) return std::string(default_value);
  const auto value = FindKey(NodeText(node), section, key);
  return EncodeLineBreaks(value ? *value : default_value, false);
}

bool VHierarchyDatabase::HoldsKey(SItemInfo* node, std::string_view section, std::string_view key,
                                  std::string_view stored) {
  const auto present = FindKey(NodeText(node), section, key);
  if (!present || *present != stored) return false;
  // What the record read may be older than the file: another program may have saved the key since
  // (its change not heard yet). The file itself is asked before a save is left out.
  node->text.reset();
  const auto now = FindKey(NodeText(node), section, key);
  return now && *now == stored;
}

bool VHierarchyDatabase::NodeIsThere(const SItemInfo* node) const {
  if (node == nullptr) return false;
  struct stat status {};
  if (node->HasFile()) {
    // Only a node file known to be gone is gone: one that cannot be looked at is left to the
    // write to find out.
    return ::lstat(node->FilePath().c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
  }
  if (node == m_root.get()) return true;
  const std::string folder = GetNodeFolder(node);
  const VTessarkNode* type = node->type ? node->type : &m_defaultNode;
  if (type->HasFolder() || !node->folderName.empty())
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  if (node->name.empty()) return false;
  for (const auto& entry : EntriesOf(folder)) {
    if (plat::ascii_equal_ignoring_case(paths::NamePart(entry.name), node->name)) return true;
  }
  return false;
}

bool VHierarchyDatabase::NodeFileForWrite(SItemInfo* node) {
  if (node == nullptr) return false;
  if (node->HasFile() && !IsNodeFileName(node->fileName)) FreeNodeFileItem(node);
  if (node->HasFile()) return NodeIsThere(node);
  return NodeIsThere(node) && EnsureNodeFile(node, true, node->name);
}

int32_t VHierarchyDatabase::WriteNodeKey(SItemInfo* node, std::string_view section,
                                         std::string_view key,
                                         std::optional<std::string_view> value) {
  if (value)
    return WriteNodeKeys(node, {{std::string(section), std::string(key), std::string(*value)}});
  if (!NodeFileForWrite(node)) return 0;
  if (!PrepareFileWrite(node->FilePath())) return 0;
  node->text.reset();
  // The file is rewritten as it is now; one that has gone meanwhile is not made anew.
  return plat::store::IniFile(node->FilePath())
                 .update_strings({{std::string(section), std::string(key), std::nullopt}})
             ? 1
             : 0;
}

int32_t VHierarchyDatabase::WriteNodeKeys(SItemInfo* node, const std::vector<NodeKey>& keys) {
  if (keys.empty()) return 1;
  if (!NodeFileForWrite(node)) return 0;
  std::vector<plat::store::IniFile::Write> writes;
  for (const NodeKey& entry : keys) {
    std::string stored = EncodeLineBreaks(entry.value, true);
    if (HoldsKey(node, entry.section, entry.key, stored)) continue;
    writes.push_back({entry.section, entry.key, std::move(stored)});
  }
  if (writes.empty()) return 1;
  if (!PrepareFileWrite(node->FilePath())) return 0;
  node->text.reset();
  // The file is rewritten as it is now; one that has gone meanwhile is not made anew.
  return plat::store::IniFile(node->FilePath()).update_strings(writes) ? 1 : 0;
}

std::string VHierarchyDatabase::ReadNodeInformation(SItemInfo* node, const VTessarkNode& type) {
  return ReadNodeKey(node, Key(ids::kSectionNodeInformation), type.GetStereotype());
}

int32_t VHierarchyDatabase::WriteNodeInformationKey(SItemInfo* node, const VTessarkNode& type,
                                                    std::string_view value) {
  if (type.GetStereotype().empty()) return 0;
  return WriteNodeKey(node, Key(ids::kSectionNodeInformation), type.GetStereotype(), value);
}

std::string VHierarchyDatabase::ReadNodeHeader(const std::string& path, SItemInfo* node,
                                               bool listed_plain, int folder_fd) {
  if (node == nullptr || !paths::EndsWithText(path, ".tnf")) return {};
  std::optional<std::string> read;
  if (!IsOwnFile(node, path)) {
    read =
        ReadText(path, listed_plain, nullptr, folder_fd, &node->unreadable).value_or(std::string());
  } else if (!node->text) {
    // The node's own file, read as NodeText would, by the path already at hand.
    node->text = ReadText(path, listed_plain, &node->ownFile, folder_fd, &node->unreadable)
                     .value_or(std::string());
  }
  const std::string_view text = read ? std::string_view(*read) : std::string_view(*node->text);
  // The header's keys, each the first of its name in the first [Node Information], in one pass
  // over the text (every node of a level is read so when the level is built).
  enum { kType, kReference, kHasChild, kSortBy, kArchive, kParent, kKeys };
  if (m_headerNames.section.empty()) {
    m_headerNames = {Key(ids::kKeyType), Key(ids::kKeySortBy), Key(ids::kKeyParent),
                     Key(ids::kSectionNodeInformation)};
  }
  const std::string_view names[kKeys] = {m_headerNames.type,   "Reference", "HASCHILD",
                                         m_headerNames.sortBy, "ARCHIVE",   m_headerNames.parent};
  std::optional<std::string_view> found[kKeys];
  const std::string_view section = m_headerNames.section;
  bool inside = false;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const auto name = SectionOf(line)) {
      if (inside) break;
      inside = plat::ascii_equal_ignoring_case(*name, section);
      continue;
    }
    if (!inside) continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trimmed(line.substr(0, equals));
    for (size_t k = 0; k < kKeys; ++k) {
      if (!found[k] && plat::ascii_equal_ignoring_case(key, names[k])) {
        found[k] = Trimmed(line.substr(equals + 1));
        break;
      }
    }
  }
  const auto value = [&](size_t k) {
    return EncodeLineBreaks(found[k].value_or(std::string_view()), false);
  };
  int16_t number = node->number;
  node->type = FindNodeTypeByTag(GetNodeTagPart(path), number);
  node->number = number;
  if (node->type == &m_defaultNode) node->type = FindNodeType(value(kType));
  node->reference = value(kReference);
  const std::string has_child = value(kHasChild);
  node->childState = has_child == "TRUE"    ? SItemInfo::kHasChildren
                     : has_child == "FALSE" ? SItemInfo::kNoChildren
                                            : SItemInfo::kChildrenUndetermined;
  const std::string sort = value(kSortBy);
  if (!sort.empty()) node->sortMode = VProfileSection::ParseInt(sort);
  node->archive = value(kArchive);
  return value(kParent);
}

std::string VHierarchyDatabase::WriteNodeHeader(const std::string& path, SItemInfo* node) {
  if (node == nullptr || !paths::EndsWithText(path, ".tnf")) return {};
  const std::string section = Key(ids::kSectionNodeInformation);
  const bool own_file = IsOwnFile(node, path);
  const std::string text = own_file ? NodeText(node) : ReadText(path).value_or(std::string());
  std::string section_text;
  if (const auto lines = SectionLines(text, section)) {
    for (std::string_view line : *lines) {
      if (Trimmed(line).empty()) continue;
      if (!section_text.empty()) section_text += '\n';
      section_text += line;
    }
  }
  const VTessarkNode* type = node->type ? node->type : &m_defaultNode;
  ChangeKey(section_text, Key(ids::kKeyType), type->GetStereotype());
  ChangeKey(section_text, "Reference", EncodeLineBreaks(node->reference, true));
  ChangeKey(section_text, Key(ids::kKeyParent),
            node->parent ? GetNodeTagPart(GetNodePath(node->parent, kFullPath)) : std::string());
  ChangeKey(section_text, "NAME", node->name);
  if (node->childState != SItemInfo::kChildrenUndetermined) {
    ChangeKey(section_text, "HASCHILD",
              node->childState == SItemInfo::kHasChildren ? "TRUE" : "FALSE");
  }
  if (own_file) node->text.reset();

  std::vector<std::pair<std::string, std::string>> entries;
  for (std::string_view line : TextLines(section_text)) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    entries.emplace_back(std::string(Trimmed(line.substr(0, equals))),
                         std::string(line.substr(equals + 1)));
  }
  if (!PrepareFileWrite(path) || !plat::store::IniFile(path).write_section(section, entries))
    return {};
  return Key(ids::kTrue);
}

int32_t VHierarchyDatabase::WriteReference(SItemInfo* node) {
  if (node == nullptr) return 0;
  return WriteNodeKey(node, Key(ids::kSectionNodeInformation), "Reference", node->reference);
}

int32_t VHierarchyDatabase::SetArchived(SItemInfo* node, std::string_view text) {
  if (node == nullptr || text.empty()) return 0;
  // The node shows archived only once its file says so.
  if (WriteNodeKey(node, Key(ids::kSectionNodeInformation), "ARCHIVE", text) == 0) return 0;
  node->archive = std::string(text);
  return 1;
}

int32_t VHierarchyDatabase::WriteParent(const std::string& parent_path, SItemInfo* node) {
  return WriteNodeKey(node, Key(ids::kSectionNodeInformation), Key(ids::kKeyParent),
                      GetNodeTagPart(parent_path));
}

int32_t VHierarchyDatabase::RefreshParentKey(SItemInfo* node) {
  if (node == nullptr || node->parent == nullptr) return 0;
  return WriteParent(GetNodePath(node->parent, kFullPath), node);
}

bool VHierarchyDatabase::IsFolderInsideDatabase(const std::string& folder) const {
  if (m_rootFolder.empty()) return true;
  std::error_code error;
  const std::string root = std::filesystem::canonical(m_rootFolder, error).string();
  if (error || root.empty()) return false;
  const std::string real = std::filesystem::canonical(folder, error).string();
  if (error) return false;
  return real == root || (real.starts_with(root) && real.size() > root.size() &&
                          (root.back() == '/' || real[root.size()] == '/'));
}

bool VHierarchyDatabase::ReadsAsNodeFile(const std::string& path) const {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return true;
  if (!S_ISREG(status.st_mode) ||
      static_cast<uint64_t>(status.st_size) > plat::files::whole_file_limit::kSettings)
    return false;
  // A file that cannot be read is left to the write to find out.
  bool unreadable = false;
  ReadText(path, false, nullptr, -1, &unreadable);
  return !unreadable;
}

void VHierarchyDatabase::TellUnreadable(const std::string& path) const {
  if (m_quietRefusals > 0) return;
  Warn(ids::kNodeFileUnreadable, {path});
}

bool VHierarchyDatabase::PrepareFileWrite(const std::string& path) {
  if (!IsFolderInsideDatabase(paths::FolderPart(path))) return false;
  if (IsNodeFileName(path) && !ReadsAsNodeFile(path)) {
    TellUnreadable(path);
    return false;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  return ReplaceLinkByOwnFile(path);
}

bool VHierarchyDatabase::EnsureNodeFile(SItemInfo* node, bool create, std::string_view name,
                                        const std::vector<plat::files::FolderEntry>* listing) {
  if (node == nullptr) return false;
  // A node's keys are written only into its node file: a record bound to any other file (a
  // capture of the node) is not bound to a node file at all.
  if (node->HasFile() && !IsNodeFileName(node->fileName)) FreeNodeFileItem(node);
  if (node->HasFile()) return true;
  if (name.empty()) name = node->name;
  // The name becomes part of a file name: it must not lead anywhere else.
  if (!IsValidNodeName(name)) return false;
  const VTessarkNode* type = node->type ? node->type : &m_defaultNode;
  const std::string folder = GetNodeFolder(node);

  struct Candidate {
    std::string name;
    int16_t number;
  };
  std::vector<Candidate> candidates;
  int32_t highest = 0;
  // Only names and kinds are needed of the folder's entries (a file made here numbers itself
  // after the folder as it is now, so it lists the folder itself); the times of the candidates.
  std::vector<plat::files::FolderEntry> listed;
  if (listing == nullptr || create) {
    listed = plat::files::list_folder_kinds(folder + "*")
                 .value_or(std::vector<plat::files::FolderEntry>());
    listing = &listed;
  }
  for (const auto& entry : *listing) {
    if ((entry.attributes & plat::files::kAttrFolder) || paths::Extension(entry.name) != "tnf")
      continue;
    const std::string tag = paths::SecondPart(entry.name);
    if (tag.empty()) continue;
    int16_t number = 0;
    if (FindNodeTypeByTag(tag, number) != type) continue;
    highest = std::max<int32_t>(highest, number);
    if (plat::ascii_equal_ignoring_case(paths::NamePart(entry.name), name)) {
      candidates.push_back({entry.name, number});
    }
  }
  if (!candidates.empty()) {
    const Candidate* chosen = &candidates.front();
    if (candidates.size() > 1) {
      const int64_t now = static_cast<int64_t>(time(nullptr));
      chosen = nullptr;
      int64_t chosen_modified = 0;
      for (const Candidate& c : candidates) {
        const int64_t modified = ModifiedTime(folder + c.name);
        if (modified >= now) continue;
        if (chosen == nullptr || modified < chosen_modified) {
          chosen = &c;
          chosen_modified = modified;
        }
      }
      if (chosen == nullptr) chosen = &candidates.front();
    }
    node->folder = folder;
    node->fileName = chosen->name;
    node->number = chosen->number;
    node->text.reset();
    node->ownFile = false;
    node->unreadable = false;
    return true;
  }
  if (!create) return false;

  const std::string file_name = MakeNodeFileName(*type, highest + 1, name);
  const std::string path = folder + file_name;
  // A new node file is made only inside the database, never through a linked folder.
  if (!IsFolderInsideDatabase(folder)) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    ReportFileException(errno);
    return false;
  }
  close(fd);
  node->folder = folder;
  node->fileName = file_name;
  node->number = static_cast<int16_t>(highest + 1);
  node->text.reset();
  node->ownFile = false;
  node->unreadable = false;
  WriteNodeHeader(path, node);
  return true;
}

void VHierarchyDatabase::ReleaseNodeText(SItemInfo* node) {
  if (node == nullptr) return;
  if (node->text) {
    node->text.reset();
    return;
  }
  EnsureNodeFile(node, false, node->name);
}

void VHierarchyDatabase::FreeNodeFileItem(SItemInfo* node) {
  if (node == nullptr) return;
  node->fileName.clear();
  node->text.reset();
  node->ownFile = false;
  node->unreadable = false;
}

namespace {

std::string CreationSection(const SItemInfo* node) {
  return (node && node->type ? node->type->GetStereotype() : std::string()) + kInfoSuffix;
}

}  // namespace

std::optional<int64_t> VHierarchyDatabase::StoredCreationTime(SItemInfo* node,
                                                              const std::string& section) {
  std::string value = ReadNodeKey(node, section, kCreationKey);
  if (value.empty()) value = ReadNodeKey(node, section, kCreatedKey);
  if (value.empty()) return std::nullopt;
  return ParseLocalTime(value);
}

int64_t VHierarchyDatabase::GetCreationTime(SItemInfo* node, int64_t fallback) {
  const std::string section = CreationSection(node);
  if (const auto stored = StoredCreationTime(node, section)) return *stored;
  // The time is kept for the person, not asked for by them.
  const QuietRefusals quiet(*this);
  WriteNodeKey(node, section, kCreationKey, FormatLocalTime(fallback));
  return fallback;
}

void VHierarchyDatabase::UpdateNodeTime(SItemInfo* node) {
  if (node == nullptr) return;
  // A node whose file holds its time needs no look at its files' times (sorting a folder by date
  // asks this of every node).
  if (const auto stored = StoredCreationTime(node, CreationSection(node))) {
    node->creationTime = *stored;
    return;
  }
  int64_t fallback = 0;
  if (node->HasFile()) {
    fallback = ModifiedTime(node->FilePath());
  } else {
    const std::string folder = GetNodeFolder(node);
    for (const auto& entry : EntriesOf(folder)) {
      if (paths::NamePart(entry.name) == node->name && entry.name != node->name) {
        fallback = ModifiedTime(folder + entry.name);
        break;
      }
    }
  }
  node->creationTime = GetCreationTime(node, fallback);
}

std::string VHierarchyDatabase::GetNodeFileStatus(SItemInfo* node) const {
  if (node == nullptr || m_largestFileImage > 64) return {};
  const size_t positions = static_cast<size_t>(std::max(m_largestFileImage, 0));
  std::string symbols(2 * positions, '\x80');
  size_t used = 0;
  for (const auto& entry : EntriesOf(GetNodeFolder(node))) {
    if (entry.attributes & plat::files::kAttrFolder) continue;
    if (paths::Extension(entry.name) == "tnf") continue;
    if (!plat::ascii_equal_ignoring_case(paths::NamePart(entry.name), node->name)) continue;
    const VTessarkFile* type = FindFileTypeByExtension(entry.name);
    const int32_t position = type->GetPositionIndex();
    // Files whose type has no place among the symbols are not shown.
    if (type == &m_defaultFile || position < 1 || static_cast<size_t>(position) > positions)
      continue;
    const int32_t status = type->GetFileStatus(entry.name).number;
    const size_t pair = static_cast<size_t>(position) - 1;
    symbols[2 * pair] = static_cast<char>(0x80 + (type->GetImageIndex() & 0x7F));
    if (status >= 0 && status <= 7) {
      symbols[2 * pair + 1] =
          static_cast<char>(static_cast<unsigned char>(symbols[2 * pair + 1]) | (1u << status));
    }
    used = std::max(used, pair + 1);
  }
  symbols.resize(2 * used);
  return symbols;
}

// ---------------------------------------------------------------------------------------------
// Renaming

int32_t VHierarchyDatabase::RenameNode(SItemInfo* node, std::string_view name,
                                       bool own_files_only) {
  if (node == nullptr || name.empty()) return 0;
  if (!IsValidNodeName(name)) {
    plat::prompt::message_box(Key(ids::kIllegalNodeName) + " \\ / < > : \" | $ .",
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return 0;
  }
  // A node file that does not read as one keeps its name and its files theirs: the node's name
  // would be written into it.
  if (node->HasFile() && !ReadsAsNodeFile(node->FilePath())) {
    TellUnreadable(node->FilePath());
    return 0;
  }
  const std::string old_name = node->name;
  const VTessarkNode* type = node->type ? node->type : &m_defaultNode;
  if (type->HasFolder() && node != m_root.get()) {
    std::string parent_folder = node->parent ? GetNodeFolder(node->parent) : m_rootFolder;
    const std::string from = parent_folder + old_name;
    const std::string to = parent_folder + std::string(name);
    if (!RenameNoReplace(from, to)) {
      ReportLastError(errno);
      return 0;
    }
    node->folder = to + '/';
    node->folderName = std::string(name);
    node->ownFile = false;
  }
  node->name = std::string(name);
  std::vector<std::string> extensions;
  RenameNodeFiles(node, old_name, extensions, own_files_only);
  if (!type->HasFolder() && !own_files_only) RenameNodeReportFolder(node, old_name);
  if (node->HasFile()) WriteNodeKey(node, Key(ids::kSectionNodeInformation), "NAME", node->name);
  return 1;
}

void VHierarchyDatabase::RenameNodeFiles(SItemInfo* node, std::string_view old_name,
                                         std::vector<std::string>& extensions, bool own_file_only) {
  if (node == nullptr) return;
  const std::string folder = GetNodeFolder(node);
  for (const auto& entry : EntriesOf(folder)) {
    if (entry.attributes & plat::files::kAttrFolder) continue;
    if (!plat::ascii_equal_ignoring_case(paths::NamePart(entry.name), old_name)) continue;
    const std::string extension = paths::Extension(entry.name);
    std::string new_name;
    const bool own_file = entry.name == node->fileName && extension == "tnf";
    // A node that was just made owns no file of the folder but its node file.
    if (!own_file && own_file_only) continue;
    if (own_file) {
      new_name = node->name + '.' + GetNodeTagPart(entry.name) + ".tnf";
    } else if (extension == "tnf") {
      // Another node's file: folderless nodes of other branches may share the name.
      continue;
    } else if (extension == "avi" || extension == "c3d") {
      const size_t first = entry.name.find('.');
      const size_t last = entry.name.rfind('.');
      new_name = node->name + entry.name.substr(first, last - first) + '.' + extension;
    } else {
      new_name = node->name + '.' + extension;
    }
    extensions.push_back(extension);
    if (new_name == entry.name) continue;
    // Two files that would get one name never replace each other.
    if (!RenameNoReplace(folder + entry.name, folder + new_name)) {
      std::string message = Key(ids::kRenameFileFailed);
      const size_t at = message.find("%1");
      if (at != std::string::npos) message.replace(at, 2, entry.name);
      plat::prompt::message_box(message, plat::prompt::kOk, plat::prompt::kIconError);
      continue;
    }
    if (own_file) {
      node->fileName = new_name;
      node->text.reset();
      node->ownFile = false;
      node->unreadable = false;
    }
  }
}

bool VHierarchyDatabase::HoldsReport(const std::string& folder) {
  for (const auto& entry : EntriesOf(folder + '/')) {
    if ((entry.attributes & plat::files::kAttrFolder) || paths::Extension(entry.name) != "vrf")
      continue;
    const std::string data = entry.name.substr(0, entry.name.size() - 3) + "dat";
    if (paths::Exists(folder + '/' + data)) return true;
  }
  return false;
}

void VHierarchyDatabase::RenameNodeReportFolder(SItemInfo* node, std::string_view old_name) {
  // A folderless node's report lies in a folder of the node's name beside the node's files; the
  // folder is the node's only when it holds a report (a layout and a data file).
  const std::string folder = GetNodeFolder(node);
  const std::string from = folder + std::string(old_name);
  if (!HoldsReport(from)) return;
  // A folder of the new name is never replaced: the report stays where it was.
  if (!RenameNoReplace(from, folder + node->name)) {
    std::string message = Key(ids::kRenameFileFailed);
    const size_t at = message.find("%1");
    if (at != std::string::npos) message.replace(at, 2, std::string(old_name));
    plat::prompt::message_box(message, plat::prompt::kOk, plat::prompt::kIconError);
  }
}

void VHierarchyDatabase::RebindNodeFile(SItemInfo* node, const std::string& path) {
  if (node == nullptr) return;
  node->folder = paths::FolderPart(paths::Native(path));
  // Only a node file binds: a node's capture or movie is never taken for it.
  node->fileName = IsNodeFileName(path) ? paths::FileName(paths::Native(path)) : std::string();
  node->text.reset();
  node->ownFile = false;
  node->unreadable = false;
}

bool VHierarchyDatabase::IsNodeFileName(std::string_view path) {
  return paths::EndsWithText(path, ".tnf");
}

void VHierarchyDatabase::RebindNode(SItemInfo* node, SItemInfo* parent, const std::string& folder) {
  // The name becomes a folder name: a name read from a damaged file must not lead elsewhere.
  if (node == nullptr || !IsValidNodeName(node->name)) return;
  if (parent == nullptr) parent = m_root.get();
  const std::string parent_folder = parent ? GetNodeFolder(parent) : m_rootFolder;
  const VTessarkNode* type = node->type ? node->type : &m_defaultNode;
  const std::string file = node->fileName;
  node->fileName.clear();
  node->text.reset();
  node->ownFile = false;
  node->unreadable = false;
  node->folderName.clear();
  node->folder = parent_folder;
  if (type->HasFolder()) {
    node->folder = folder.empty() ? parent_folder + node->name + '/' : paths::Native(folder);
    if (node->folder.back() != '/') node->folder += '/';
    node->folderName = paths::LastFolderName(node->folder + "x");
  }
  const auto bind = [&](const std::string& candidate) {
    if (file.empty() || !paths::Exists(candidate + file)) return false;
    node->folder = candidate;
    node->fileName = file;
    return true;
  };
  bool bound = bind(node->folder);
  // A folderless node's file that is not beside its parent's is looked for as if it had a folder.
  if (!bound && !type->HasFolder()) {
    bound = bind(parent_folder + node->name + '/');
    if (bound) node->folderName = node->name;
  }
  if (bound) node->parent = parent;
}

// ---------------------------------------------------------------------------------------------
// Settings kept for the user

void VHierarchyDatabase::SaveLastNode(bool clear) {
  if (m_rootFolder.empty()) return;
  const std::string value_name = paths::LastFolderName(m_rootFolder + "x") + ':' + kLastNodeValue;
  VTessarkPreferences::Profile().write_string(kLastNodeSection, value_name,
                                              clear ? std::string() : m_lastNode);
}

std::string VHierarchyDatabase::LoadLastNode() {
  if (m_rootFolder.empty()) return {};
  const std::string value_name = paths::LastFolderName(m_rootFolder + "x") + ':' + kLastNodeValue;
  std::string last = VTessarkPreferences::Profile().get_string(kLastNodeSection, value_name);
  // Older installations kept it in the system profile.
  if (last.empty()) last = plat::store::IniFile("WIN.INI").get_string(kLastNodeSection, value_name);
  return last;
}

void VHierarchyDatabase::ReadColumnWidths(int32_t (&widths)[kColumns]) const {
  plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  const std::string text = profile.get_string(kColumnSection, m_hostName) + ' ' +
                           profile.get_string(kColumnSection, m_hostName + '2');
  std::istringstream in(text);
  for (size_t i = 0; i < kColumns; ++i) {
    std::string word;
    if (!(in >> word)) break;
    int32_t width = VProfileSection::ParseInt(word);
    if (width < kMinColumnWidth) width = kMinColumnWidth;
    if (width > kUnreasonableColumnWidth) width = InitialColumnWidth(i);
    if (width > kMaxColumnWidth) width = kMaxColumnWidth;
    widths[i] = width;
  }
}

void VHierarchyDatabase::LoadColumnWidths() {
  ReadColumnWidths(m_columnWidths);
  std::array<int32_t, kColumns> as_read{};
  std::copy(std::begin(m_columnWidths), std::end(m_columnWidths), as_read.begin());
  m_columnWidthsAsRead = as_read;
}

void VHierarchyDatabase::SaveSettings() {
  plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  // A column this program left as it read it takes the width stored now: the person's other
  // program may have changed it since.
  int32_t widths[kColumns];
  std::copy(std::begin(m_columnWidths), std::end(m_columnWidths), std::begin(widths));
  if (m_columnWidthsAsRead) {
    int32_t stored[kColumns];
    for (size_t i = 0; i < kColumns; ++i) stored[i] = InitialColumnWidth(i);
    ReadColumnWidths(stored);
    for (size_t i = 0; i < kColumns; ++i) {
      if (m_columnWidths[i] == (*m_columnWidthsAsRead)[i]) {
        widths[i] = stored[i];
      } else {
        (*m_columnWidthsAsRead)[i] = m_columnWidths[i];
      }
    }
  }
  std::string first;
  std::string second;
  for (size_t i = 0; i < kColumns; ++i)
    (i < 10 ? first : second) += std::to_string(widths[i]) + ' ';
  profile.write_string(kColumnSection, m_hostName, first);
  profile.write_string(kColumnSection, m_hostName + '2', second);
  // Only into the root file of the database that was loaded, and only while it may be written: a
  // load that failed must not carry this database's settings into another's root file.
  if (m_loaded && paths::Exists(m_rootFile) && !IsReadOnly(m_rootFile)) {
    plat::store::IniFile root(m_rootFile);
    const std::string section = Key(ids::kSectionDatabase);
    root.write_string(section, Key(ids::kKeyDatalink), m_datalink);
    root.write_string(section, Key(ids::kKeyMapFile), m_mapFile);
  }
  SaveLastNode(false);
}

int32_t VHierarchyDatabase::GetColumnWidth(size_t i) const {
  return i < kColumns ? m_columnWidths[i] : 0;
}

void VHierarchyDatabase::SetColumnWidth(size_t i, int32_t width) {
  if (i >= kColumns) return;
  width = std::max(width, i == 0 ? kMinFirstColumnWidth : kMinColumnWidth);
  m_columnWidths[i] = std::min(width, kMaxColumnWidth);
}

namespace {
constexpr std::string_view kOpenNodeKeyEntry = "OPEN NODE KEY";

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}
}  // namespace

bool VHierarchyDatabase::PostOpenNodeRequest(uint32_t process_id, std::string_view path,
                                             std::string_view key) {
  if (!m_loaded) return false;
  plat::store::IniFile root(m_rootFile);
  const std::string section = Key(ids::kSectionDatabase);
  if (!root.write_string(section, Key(ids::kKeyProcessId), std::to_string(process_id)))
    return false;
  if (!root.write_string(section, kOpenNodeKeyEntry, key)) return false;
  return root.write_string(section, Key(ids::kKeyOpenNode), path);
}

std::optional<std::string> VHierarchyDatabase::TakeOpenNodeRequest(uint32_t process_id,
                                                                   std::string_view key) {
  if (!m_loaded) return std::nullopt;
  plat::store::IniFile root(m_rootFile);
  const std::string section = Key(ids::kSectionDatabase);
  const std::string stored = root.get_string(section, Key(ids::kKeyProcessId));
  if (stored.empty() || stored != std::to_string(process_id)) return std::nullopt;
  const std::string stored_key = root.get_string(section, kOpenNodeKeyEntry);
  root.write_string(section, Key(ids::kKeyProcessId), "");
  std::string path = root.get_string(section, Key(ids::kKeyOpenNode));
  root.write_string(section, Key(ids::kKeyOpenNode), "");
  root.write_string(section, kOpenNodeKeyEntry, "");
  if (!SameKey(stored_key, key)) return std::nullopt;
  return path;
}

const std::string& VHierarchyDatabase::OpenNodeKey() {
  if (!m_openNodeKey.empty()) return m_openNodeKey;
  std::random_device random;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    uint32_t word = random();
    for (int j = 0; j < 4; ++j) {
      m_openNodeKey += kDigits[word & 0xF];
      word >>= 4;
    }
  }
  return m_openNodeKey;
}

std::string VHierarchyDatabase::ResolveRequestedNode(std::string_view path) const {
  if (m_rootFolder.empty() || path.empty()) return {};
  std::string full = path.front() == '$' ? ResolveNodePath(path) : paths::Native(path);
  if (full.empty()) return {};
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(full, error);
  if (error) return {};
  const std::filesystem::path root = std::filesystem::weakly_canonical(m_rootFolder, error);
  if (error) return {};
  const std::string real_text = real.string();
  std::string root_text = root.string();
  if (root_text.empty() || root_text.back() != '/') root_text += '/';
  if (real_text.size() <= root_text.size() || !real_text.starts_with(root_text)) return {};
  if (!std::filesystem::is_regular_file(real, error)) return {};
  return full;
}

// ---------------------------------------------------------------------------------------------
// Utilities

std::string VHierarchyDatabase::EncodeLineBreaks(std::string_view text, bool to_file) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (!to_file) {
      if (text[i] == '~' && i + 1 < text.size() && text[i + 1] == '@') {
        out += "\r\n";
        ++i;
      } else {
        out += text[i];
      }
      continue;
    }
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "~@";
    } else if (text[i] == '\n') {
      out += "~@";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string VHierarchyDatabase::FormatNodeDate(int64_t time) {
  if (time <= 0) return {};
  const time_t t = static_cast<time_t>(time);
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return {};
  const std::string pattern = plat::store::IntlSettings::read().short_date;
  std::string text;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    const auto number = [&](int value, size_t width) {
      std::string digits = std::to_string(value);
      if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
      text += digits;
    };
    if (c == 'd' && run <= 2) {
      number(local.tm_mday, run);
    } else if (c == 'M' && run <= 2) {
      number(local.tm_mon + 1, run);
    } else if (c == 'y') {
      if (run <= 2) {
        number((local.tm_year + 1900) % 100, 2);
      } else {
        number(local.tm_year + 1900, 4);
      }
    } else if (c == '\'') {
      // Quoted text is copied as it stands.
      const size_t close = pattern.find('\'', i + 1);
      text += pattern.substr(i + 1, (close == std::string::npos ? pattern.size() : close) - i - 1);
      i = close == std::string::npos ? pattern.size() : close + 1;
      continue;
    } else {
      text.append(pattern, i, run);
    }
    i += run;
  }
  return text.substr(0, text.find(' '));
}

std::string VHierarchyDatabase::LocaliseDecimal(std::string_view text) const {
  if (m_decimalSeparator.empty() || m_decimalSeparator[0] == '.') return std::string(text);
  if (text.find_first_not_of("0123456789.") != std::string_view::npos) return std::string(text);
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot + 1 == text.size() ||
      text.find('.', dot + 1) != std::string_view::npos) {
    return std::string(text);
  }
  std::string out(text);
  out[dot] = m_decimalSeparator[0];
  return out;
}

uint32_t VHierarchyDatabase::ReportFileException(int error) {
  uint32_t id = ids::kFileError;
  switch (error) {
    case 0:
      return 0;
    case ENOENT:
      id = ids::kFileNotFound;
      break;
    case EMFILE:
    case ENFILE:
      id = ids::kTooManyOpenFiles;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      id = ids::kAccessDenied;
      break;
    case EBADF:
    case EISDIR:
    case EINVAL:
      id = ids::kFileInvalid;
      break;
    case EBUSY:
      id = ids::kCannotRemoveDirectory;
      break;
    case EMLINK:
      id = ids::kDirectoryFull;
      break;
    case ESPIPE:
      id = ids::kCannotSeek;
      break;
    case EIO:
      id = ids::kHardwareError;
      break;
    case ETXTBSY:
      id = ids::kSharingViolation;
      break;
    case EDEADLK:
    case ENOLCK:
      id = ids::kFileLocked;
      break;
    case ENOSPC:
    case EDQUOT:
      id = ids::kDiskFull;
      break;
    default:
      // A bad path (a missing folder on the way, a name too long) is a failure too: it gets the
      // general message rather than none, so that a node that could not be made is never
      // passed over in silence.
      id = ids::kFileError;
      break;
  }
  plat::prompt::message_box(id, plat::prompt::kOk, plat::prompt::kIconWarning);
  return id;
}

void VHierarchyDatabase::ReportLastError(int error) {
  if (error == EEXIST || error == ENOTEMPTY) {
    plat::prompt::message_box(ids::kNameInUse, plat::prompt::kOk, plat::prompt::kIconWarning);
    return;
  }
  plat::prompt::message_box(std::strerror(error), plat::prompt::kOk, plat::prompt::kIconWarning);
}
