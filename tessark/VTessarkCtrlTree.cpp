// The control's tree: loading the database, building levels from folders and node files,
// ordering siblings, child counts and the stored position of the active node.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/AsciiCase.h"
#include "platform/com/InprocServer.h"
#include "platform/ctl/TreeView.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FolderListing.h"
#include "platform/files/NameCase.h"
#include "platform/files/Wildcard.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/ImageList.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/IniFile.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VDlgBrowseDB.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VNodeRegistry.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/VTessarkPreferences.h"

namespace {

namespace ctl = plat::ctl;
namespace ids = resources::control_ids;
namespace paths = tessark::paths;
using Item = VTessarkCtrl::Item;

struct WaitCursor {
  WaitCursor() { plat::ui::begin_wait_cursor(); }
  ~WaitCursor() { plat::ui::end_wait_cursor(); }
};

// The order of the texts' lowered bytes (as unsigned bytes, a prefix first), without copies.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(plat::ascii_lower(a[i]));
    const auto y = static_cast<unsigned char>(plat::ascii_lower(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// The number after a prefix of the tag ("Trial 3" after "Trial" is 3); nothing when the tag
// does not begin with the prefix (case-sensitive) or no number follows.
std::optional<int32_t> NumberAfter(std::string_view tag, std::string_view prefix) {
  if (!tag.starts_with(prefix)) return std::nullopt;
  std::string rest = TrimmedText(tag.substr(prefix.size()));
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec != std::errc() || end == rest.data()) return std::nullopt;
  return value;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether two names are the same but for letter case, as plat::files::equal_ignoring_case tells,
// without folded copies when both are ASCII.
bool SameTitle(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) return plat::ascii_equal_ignoring_case(a, b);
  return plat::files::equal_ignoring_case(a, b);
}

// The most entries a level's listing has that is looked through for a node's files rather than
// indexed.
constexpr size_t kLevelLookedThrough = 32;

const std::string& TypeName(const VTessarkNode* type) {
  static const std::string none;
  return type != nullptr ? type->GetType() : none;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Items and records

std::vector<Item> VTessarkCtrl::ChildrenOf(Item item) const {
  std::vector<Item> children;
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || item == 0) return children;
  for (Item child = tree->next(item, ctl::tvgn::kChild); child != 0;
       child = tree->next(child, ctl::tvgn::kNext)) {
    children.push_back(child);
  }
  return children;
}

std::string VTessarkCtrl::ItemText(Item item) const {
  ctl::TreeView* tree = Tree();
  return tree != nullptr ? tree->text(item) : std::string();
}

SItemInfo* VTessarkCtrl::NodeOfItem(Item item) const {
  if (item == ctl::tvi::kRoot) return m_db.GetRoot();
  const uint32_t id = NodeIdOfItem(item);
  SItemInfo* node = VNodeRegistry::IsLiveNode(id);
  return node != nullptr && node->treeItem == item ? node : nullptr;
}

uint32_t VTessarkCtrl::NodeIdOfItem(Item item) const {
  if (item == 0 || item == ctl::tvi::kRoot || m_window == plat::kNullHandle) return 0;
  // The tree answers directly; the message is for a window of another kind.
  if (ctl::TreeView* tree = Tree()) return static_cast<uint32_t>(tree->param(item));
  ctl::TreeItem data;
  data.mask = ctl::tvif::kParam;
  data.item = item;
  if (plat::ui::send_message(m_window, ctl::tvm::kGetItem, 0,
                             reinterpret_cast<plat::ui::LParam>(&data)) == 0) {
    return 0;
  }
  return static_cast<uint32_t>(data.param);
}

Item VTessarkCtrl::ItemOfNode(const SItemInfo* node) const {
  if (node == nullptr) return 0;
  if (node == m_db.GetRoot()) return ctl::tvi::kRoot;
  return node->treeItem;
}

Item VTessarkCtrl::GetCaretItem() const {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return 0;
  const Item selected = tree->selected();
  // A Ctrl-click that took its item out of the multi-selection left the caret where it was, for
  // as long as the tree keeps that item selected.
  if (m_keepCaretWhile != 0 && selected == m_keepCaretWhile &&
      (m_keepCaret == 0 || NodeOfItem(m_keepCaret) != nullptr))
    return m_keepCaret;
  return selected;
}

void VTessarkCtrl::SetChildState(SItemInfo* node, int32_t state) {
  if (node == nullptr || node->childState == state) return;
  node->childState = state;
  node->changed = true;
}

// ---------------------------------------------------------------------------------------------
// Loading

int32_t VTessarkCtrl::InitialiseControl() {
  m_loadCancelled = false;
  m_loaded = false;
  VTessarkPreferences& preferences = VTessarkPreferences::Get();
  std::string path = preferences.CurrentPath();
  for (;;) {
    if (!path.empty()) {
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        close(fd);
        break;
      }
      VHierarchyDatabase::ReportLastError(errno);
    }
    // The Open Database dialog: a known database, one from disk or a new one.
    VDlgBrowseDB dialog(m_window, false);
    if (dialog.DoModal() != plat::prompt::kDialogOk) {
      m_loadCancelled = true;
      break;
    }
    path = preferences.CurrentPath();
  }

  LoadFontSettings();
  WaitCursor wait;
  if (!m_loadCancelled && m_db.LoadDefinitions() == 1) {
    m_loaded = true;
    if (!m_db.GetDatalinkObject().empty()) m_db.BindDatalink();
  }
  if (m_loaded) {
    plat::store::IniFile definitions(m_db.GetDefinitionFile());
    const std::string background = definitions.get_string("Options", "BackgroundAutoImport", "");
    m_backgroundAutoImport = !plat::ascii_equal_ignoring_case(background, "false");
    const std::string no_update = definitions.get_string("Options", "DisableAutoUpdate", "");
    m_disableAutoUpdate = plat::ascii_equal_ignoring_case(no_update, "true");
  }
  LoadSymbols();
  if (m_loaded) BuildTree(ctl::tvi::kRoot, false);
  return 0;
}

namespace {
constexpr const char* kFontSection = "Font";
}  // namespace

void VTessarkCtrl::LoadFontSettings() {
  const auto* current = reinterpret_cast<const plat::gfx::Font*>(
      plat::ui::send_message(m_window, plat::ui::msg::kGetFont, 0, 0));
  plat::gfx::Font font = current != nullptr ? *current : plat::gfx::Font();
  const plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  plat::store::SettingsAsRead& read = m_fontAsRead;
  m_textColour = static_cast<uint32_t>(
      read.get_int(profile, kFontSection, "Colour", static_cast<int32_t>(m_textColour)));
  font.height = read.get_int(profile, kFontSection, "Height", font.height);
  // A value the font cannot hold is noted as the font holds it, as it would be written.
  font.quality = static_cast<uint8_t>(read.get_int(profile, kFontSection, "Quality", font.quality));
  read.note_int(kFontSection, "Quality", font.quality);
  font.pitch_and_family =
      static_cast<uint8_t>(read.get_int(profile, kFontSection, "Family", font.pitch_and_family));
  read.note_int(kFontSection, "Family", font.pitch_and_family);
  font.face = read.get_string(profile, kFontSection, "Typeface", font.face);
  // The drawing layer chooses output and clipping precision itself; the values are kept.
  m_outPrecision = read.get_int(profile, kFontSection, "OutPrecision", m_outPrecision);
  m_clipPrecision = read.get_int(profile, kFontSection, "ClipPrecision", m_clipPrecision);
  // A stored font other than the window's gives the rows its height at the next paint.
  if (!(font == (current != nullptr ? *current : plat::gfx::Font()))) m_fontChanged = true;
  m_font = std::make_unique<plat::gfx::Font>(std::move(font));
  plat::ui::send_message(m_window, plat::ui::msg::kSetFont,
                         reinterpret_cast<plat::ui::WParam>(m_font.get()), 1);
}

void VTessarkCtrl::SaveFontSettings() {
  if (!m_font) return;
  plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  // The person's other programs keep the same settings: what this control left as it read it
  // stays as they stored it.
  plat::store::SettingsAsRead& write = m_fontAsRead;
  write.write_int(profile, kFontSection, "Colour", static_cast<int32_t>(m_textColour));
  write.write_int(profile, kFontSection, "Height", m_font->height);
  write.write_int(profile, kFontSection, "OutPrecision", m_outPrecision);
  write.write_int(profile, kFontSection, "ClipPrecision", m_clipPrecision);
  write.write_int(profile, kFontSection, "Quality", m_font->quality);
  write.write_int(profile, kFontSection, "Family", m_font->pitch_and_family);
  write.write_string(profile, kFontSection, "Typeface", std::string_view(m_font->face));
}

void VTessarkCtrl::LoadSymbols() {
  constexpr int32_t kDefaultSide = 12;
  constexpr int32_t kLastFileOverlay = 5;
  const plat::Color white = plat::rgb(255, 255, 255);
  // Relative names are found in the control module's folder.
  const std::string module_folder = paths::FolderPart(
      plat::com::module_path_of(reinterpret_cast<const void*>(&LessIgnoringCase)));
  const std::string definitions = m_loaded ? m_db.GetDefinitionFile() : std::string();
  const auto bitmap = [&](const char* key, const char* default_name) {
    std::string name = default_name;
    if (!definitions.empty()) {
      name = plat::store::IniFile(definitions).get_string("File Names", key, default_name);
    }
    if (name.empty()) return std::shared_ptr<plat::gfx::Bitmap>();
    const std::string path = paths::Native(name);
    return plat::gfx::load_bmp(path.front() == '/' ? path : module_folder + path);
  };
  const auto symbols = [&](const std::shared_ptr<plat::gfx::Bitmap>& strip) {
    const int32_t side = strip ? strip->size().cy : kDefaultSide;
    auto list = std::make_unique<plat::gfx::ImageList>(plat::Size{side, side}, true);
    if (strip) list->add_masked(*strip, white);
    return list;
  };
  m_nodeSymbols = symbols(bitmap("Node Symbols File", "TessarkNodeSymbols.bmp"));
  m_fileSymbols = symbols(bitmap("File Symbols File", "TessarkFileSymbols.bmp"));

  // Status images 0 to 5 overlay the file symbols (as overlays 1 to 6), later ones the node
  // symbols (the 7th is overlay 1, the mark; the 8th overlay 2, the archive).
  if (const auto status = bitmap("Status Symbols File", "TessarkStatusSymbols.bmp")) {
    plat::gfx::ImageList images(m_fileSymbols->image_size(), true);
    images.add_masked(*status, white);
    for (int32_t n = 0; n < images.count(); ++n) {
      plat::gfx::ImageList& target = n <= kLastFileOverlay ? *m_fileSymbols : *m_nodeSymbols;
      const auto image = images.image(n);
      const auto mask = images.mask(n);
      if (!image) break;
      const int32_t index = target.add(*image, mask.get());
      const int32_t overlay = n <= kLastFileOverlay ? n + 1 : n - kLastFileOverlay;
      if (index < 0 || !target.set_overlay_image(index, overlay)) break;
    }
  }
  plat::ui::send_message(m_window, ctl::tvm::kSetImageList, ctl::tvsil::kNormal,
                         reinterpret_cast<plat::ui::LParam>(m_nodeSymbols.get()));
  // The host finds the whole list, overlays included, by this handle.
  plat::gfx::release_image_list(m_nodeSymbolsHandle);
  m_nodeSymbolsHandle = plat::gfx::register_image_list(m_nodeSymbols);
}

// ---------------------------------------------------------------------------------------------
// Building levels

struct VTessarkCtrl::LevelListing {
  std::string folder;
  std::vector<plat::files::FolderEntry> entries;
  // The places of the entries by their folded text before the first ".", made when first needed.
  std::unordered_map<std::string, std::vector<size_t>> by_title;
  bool indexed = false;
  // While the level's folderless nodes are read: the folder, open, and the entry of the node file
  // of the node being read, when it has one alone.
  int folderFd = -1;
  const plat::files::FolderEntry* nodeFile = nullptr;
  // The folder as it was just before it was listed: a kept listing still holds while the folder
  // is the same one and nothing was added to it, taken from it or renamed in it since.
  ino_t inode = 0;
  int64_t modified_ns = -1;
};

namespace {

// A folder's time of change is kept in steps of the system's clock tick (whole seconds, or two,
// on file systems that keep no fractions): a folder changed within a step of now may change again
// with the same time, and its listing cannot be told from a later one by its time.
constexpr int64_t kSecondNs = 1'000'000'000;
constexpr int64_t kSettledNs = 100'000'000;
constexpr int64_t kSettledWholeSecondsNs = 2 * kSecondNs + kSettledNs;

// The folder's identity and the time its entries last changed; false when it cannot be looked at.
bool FolderStamp(const std::string& folder, ino_t& inode, int64_t& modified_ns) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  inode = st.st_ino;
  modified_ns = int64_t{st.st_mtim.tv_sec} * kSecondNs + st.st_mtim.tv_nsec;
  return true;
}

bool Settled(int64_t modified_ns) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t settled = modified_ns % kSecondNs == 0 ? kSettledWholeSecondsNs : kSettledNs;
  return int64_t{now.tv_sec} * kSecondNs + now.tv_nsec - modified_ns >= settled;
}

}  // namespace

std::shared_ptr<VTessarkCtrl::LevelListing> VTessarkCtrl::ListLevel(const std::string& folder,
                                                                    bool stamped) {
  // The folder's state is taken from the folder as the listing opens it, before its entries.
  plat::files::FolderState state;
  auto listed = plat::files::list_folder_kinds(folder + "*", 0, stamped ? &state : nullptr);
  if (!listed) return nullptr;
  auto level = std::make_shared<LevelListing>();
  level->folder = folder;
  level->entries = std::move(*listed);
  if (stamped) {
    level->inode = static_cast<ino_t>(state.inode);
    // A folder changed too recently to be told apart by its time is listed again when needed.
    level->modified_ns = Settled(state.modified_ns) ? state.modified_ns : -1;
  }
  return level;
}

void VTessarkCtrl::KeepOwnListing(const std::string& folder) {
  std::shared_ptr<LevelListing> level = ListLevel(folder, true);
  m_justListed = level.get();
  if (level) {
    m_keptListings[folder] = std::move(level);
  } else {
    m_keptListings.erase(folder);
  }
}

std::shared_ptr<VTessarkCtrl::LevelListing> VTessarkCtrl::TakeKeptListing(const std::string& folder,
                                                                          bool leave_kept) {
  const auto found = m_keptListings.find(folder);
  if (found == m_keptListings.end()) return nullptr;
  std::shared_ptr<LevelListing> level = found->second;
  // The look whether a folder node just listed has children takes that listing as it is.
  if (leave_kept && level.get() == m_justListed) return level;
  ino_t inode = 0;
  int64_t modified_ns = 0;
  const bool same = level->modified_ns >= 0 && FolderStamp(folder, inode, modified_ns) &&
                    inode == level->inode && modified_ns == level->modified_ns;
  if (!same || !leave_kept) m_keptListings.erase(found);
  return same ? level : nullptr;
}

void VTessarkCtrl::ForgetKeptListing(std::string folder) {
  if (m_keptListings.empty() || folder.empty()) return;
  if (folder.back() != '/') folder += '/';
  m_keptListings.erase(folder);
}

int32_t VTessarkCtrl::BuildTree(Item item, bool probe) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || item == 0) return 0;
  if (tree->next(item, ctl::tvgn::kChild) != 0) return 1;
  const bool at_root = item == ctl::tvi::kRoot;
  SItemInfo* node = NodeOfItem(item);
  if (at_root && node != nullptr && !probe) {
    SItemInfo* top = NewRecord(false);
    const VTessarkNode* first = m_db.GetNodeType(1);
    top->type = first != nullptr ? first : m_db.GetDefaultNodeType();
    top->folder = node->folder;
    top->parent = node;
    top->childState = SItemInfo::kNoChildren;
    m_topNode = top;
    if (InsertNodeItem(ctl::tvi::kRoot, std::string(), top) == 0) DeleteRecord(top);
  }
  if (node != nullptr && node == m_topNode) return 0;
  // A folder node has its own folder; the root has the database folder; a folderless node has
  // no level of its own to read.
  const bool bound =
      node != nullptr && !node->folder.empty() && (at_root || !node->folderName.empty());
  if (!bound) {
    if (probe) return 0;
    plat::prompt::message_box(ids::kBuildTreeNoFolder);
    return 0;
  }
  const std::string folder = m_db.GetNodeFolder(node);
  // One listing serves both the folder nodes and the files of folderless nodes; it tells each
  // entry's kind without looking at each one. A folder node's own folder was listed when its
  // node file was sought: that listing serves its first level while the folder is unchanged. A
  // folder that cannot be read has no level.
  std::shared_ptr<LevelListing> level = TakeKeptListing(folder, probe);
  if (!level) level = ListLevel(folder, false);
  if (!level) return 1;
  const std::vector<plat::files::FolderEntry>& entries = level->entries;
  // The nodes read from this level find their files in this listing rather than listing the
  // folder again each.
  struct LevelScope {
    LevelListing*& current;
    LevelListing* before;
    ~LevelScope() { current = before; }
  } scope{m_level, m_level};
  if (!probe) m_level = level.get();
  // A folder named after a folderless node of this level (its node file lies beside the folder,
  // not in it) holds that node's own files, such as the report a REPORT node keeps: it is no
  // node of its own.
  std::unordered_set<std::string> folderless_titles;
  for (const auto& entry : entries) {
    if (entry.attributes & plat::files::kAttrFolder) continue;
    const std::string lowered = plat::ascii_lowered(entry.name);
    if (lowered.size() < 4 || lowered.compare(lowered.size() - 4, 4, ".tnf") != 0) continue;
    folderless_titles.insert(std::string(paths::NamePartOf(lowered)));
  }
  for (const auto& entry : entries) {
    if (!(entry.attributes & plat::files::kAttrFolder)) continue;
    if (entry.name == "." || entry.name == "..") continue;
    if (folderless_titles.count(plat::ascii_lowered(entry.name)) != 0) continue;
    if (probe) return 1;
    if (node->folder.empty()) {
      plat::prompt::message_box(ids::kBuildTreeFolderLost);
      return 0;
    }
    SItemInfo* child = NewRecord(false);
    child->type = m_db.GetDefaultNodeType();
    child->folder = folder + entry.name + '/';
    child->folderName = entry.name;
    if (ReadAndInsertNode(child, folder + entry.name, node, true, false)) {
      SetChildState(node, SItemInfo::kHasChildren);
    } else {
      DeleteRecord(child);
    }
  }

  if (!at_root) {
    // Folderless nodes: the files of the folder grouped by name part.
    // The titles and node files are those of the level's listing, which outlives the groups.
    struct Group {
      std::string_view title;
      const plat::files::FolderEntry* nodeFile = nullptr;  // the first of its node files
      size_t nodeFiles = 0;
    };
    std::vector<Group> groups;
    std::unordered_map<std::string_view, size_t> by_title;
    const std::string own_name = paths::LastFolderName(folder + "x");
    for (const auto& entry : entries) {
      if (entry.attributes & plat::files::kAttrFolder) continue;
      const int32_t known = m_db.FindKnownExtension(entry.name);
      if (known < 0) continue;
      // The folder node's own files are no children (a probe that counted them would show an
      // expand button on every folder node).
      const std::string_view title = paths::NamePartOf(entry.name);
      if (title == own_name) continue;
      if (probe) {
        if (node->type == nullptr || node->type->HasFolder()) return 1;
        continue;
      }
      // A small level's groups are looked through; a large one's are indexed by title.
      Group* found = nullptr;
      if (entries.size() <= kLevelLookedThrough) {
        for (Group& g : groups) {
          if (g.title == title) {
            found = &g;
            break;
          }
        }
        if (found == nullptr) found = &groups.emplace_back(Group{title});
      } else {
        if (by_title.empty()) by_title.reserve(entries.size());
        auto [at, added] = by_title.emplace(title, groups.size());
        if (added) groups.push_back({title});
        found = &groups[at->second];
      }
      Group& group = *found;
      if (known == 0 && group.nodeFiles++ == 0) group.nodeFile = &entry;
    }
    // The level's node files are opened by their names in the folder, opened once for them all.
    struct FolderScope {
      int fd;
      ~FolderScope() {
        if (fd >= 0) ::close(fd);
      }
    } opened{groups.empty() ? -1 : ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    struct EntryScope {
      LevelListing& level;
      ~EntryScope() {
        level.folderFd = -1;
        level.nodeFile = nullptr;
      }
    } entry_scope{*level};
    level->folderFd = opened.fd;
    std::string path = folder;
    for (const Group& group : groups) {
      SItemInfo* child = NewRecord(false);
      child->type = m_db.GetDefaultNodeType();
      child->childState = SItemInfo::kNoChildren;
      child->folder = folder;
      // Several node files for one name are chosen between when the node is read.
      if (group.nodeFiles == 1) child->fileName = group.nodeFile->name;
      level->nodeFile = group.nodeFiles == 1 ? group.nodeFile : nullptr;
      path.resize(folder.size());
      path += group.title;
      if (ReadAndInsertNode(child, path, node, false, false)) {
        SetChildState(node, SItemInfo::kHasChildren);
      } else {
        DeleteRecord(child);
      }
    }
  }
  if (probe) return 0;

  InsertPendingNodes(item);
  RecountChildren(node, item);
  if (!at_root) InvalidateNode(item);
  return 1;
}

void VTessarkCtrl::InsertPendingNodes(Item item) {
  const std::vector<SItemInfo*> pending = std::move(m_pending);
  m_pending.clear();
  if (pending.empty()) return;
  // The children that can receive a pending node (those without a folder), by their type and
  // number, the first in the level's order for each; so each pending node finds the sibling its
  // tag names by a look-up for each type instead of a walk over the level.
  struct Receivers {
    const VTessarkNode* type;
    std::map<int32_t, Item> by_number;
  };
  std::vector<Receivers> receivers;
  const auto add_receiver = [&](const SItemInfo* node, Item child) {
    if (node == nullptr || node->type == nullptr || node->type->HasFolder()) return;
    auto kind = std::find_if(receivers.begin(), receivers.end(),
                             [&](const Receivers& r) { return r.type == node->type; });
    if (kind == receivers.end()) kind = receivers.insert(receivers.end(), {node->type, {}});
    kind->by_number.emplace(node->number, child);
  };
  for (Item child : ChildrenOf(item)) add_receiver(NodeOfItem(child), child);
  for (SItemInfo* record : pending) {
    Item target = item;
    for (const Receivers& kind : receivers) {
      const auto number = NumberAfter(record->parentTag, kind.type->GetType());
      if (!number) continue;
      const auto found = kind.by_number.find(*number);
      if (found == kind.by_number.end()) continue;
      target = found->second;
      break;
    }
    SItemInfo* receiver = NodeOfItem(target);
    const bool has_folder = record->type != nullptr && record->type->HasFolder();
    std::string path;
    if (has_folder) {
      path = m_db.GetNodeFolder(record);
      if (!path.empty() && path.back() == '/') path.pop_back();
    } else {
      path = m_db.GetNodePath(record, VHierarchyDatabase::kFullPath);
    }
    if (receiver != nullptr && ReadAndInsertNode(record, path, receiver, has_folder, true)) {
      SetChildState(receiver, SItemInfo::kHasChildren);
      record->parentTag.clear();
      // A node that joined the level can receive the pending nodes after it.
      if (target == item) add_receiver(record, record->treeItem);
    } else {
      DeleteRecord(record);
    }
  }
}

std::optional<std::vector<const plat::files::FolderEntry*>> VTessarkCtrl::LevelEntriesOf(
    const std::string& folder, const std::string& stem) {
  // While an import runs, nodes of the level may make node files of their own as they go in,
  // which later ones must see: the folder is listed again then.
  if (m_level == nullptr || m_autoImportRunning || stem.empty() ||
      stem.find_first_of(".*?/\\") != std::string::npos) {
    return std::nullopt;
  }
  // The level's own folder, or the own folder of a folder node of the level, listed as its node
  // file was sought.
  LevelListing* level = m_level->folder == folder ? m_level : nullptr;
  if (level == nullptr) {
    const auto kept = m_keptListings.find(folder);
    if (kept == m_keptListings.end()) return std::nullopt;
    level = kept->second.get();
  }
  const std::vector<plat::files::FolderEntry>& entries = level->entries;
  std::vector<const plat::files::FolderEntry*> named;
  // A small listing (a folder node's own folder) is looked through in place; a large one is
  // indexed by title once, for the many nodes of its level that look into it in turn.
  if (entries.size() <= kLevelLookedThrough) {
    for (const plat::files::FolderEntry& entry : entries) {
      const std::string_view name = entry.name;
      if (SameTitle(name.substr(0, name.find('.')), stem)) named.push_back(&entry);
    }
    return named;
  }
  if (!level->indexed) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string_view name = entries[i].name;
      level->by_title[plat::files::fold_case(name.substr(0, name.find('.')))].push_back(i);
    }
    level->indexed = true;
  }
  const auto found = level->by_title.find(plat::files::fold_case(stem));
  if (found != level->by_title.end()) {
    for (const size_t i : found->second) named.push_back(&entries[i]);
  }
  return named;
}

std::vector<std::string> VTessarkCtrl::NamesInFolder(const std::string& folder,
                                                     const std::string& stem,
                                                     std::string_view pattern_after_stem) {
  const std::string pattern = stem + std::string(pattern_after_stem);
  // A plain stem followed by "." matches only names the stem names: those are looked up in the
  // level's listing, not every name of the folder tried.
  const auto named =
      pattern_after_stem.starts_with('.') ? LevelEntriesOf(folder, stem) : std::nullopt;
  if (!named) return plat::files::list_names(folder + pattern);
  std::vector<std::string> names;
  for (const plat::files::FolderEntry* entry : *named) {
    if (plat::files::wildcard_match(pattern, entry->name)) names.push_back(entry->name);
  }
  return names;
}

bool VTessarkCtrl::FindNodeFile(SItemInfo* node, SItemInfo* parent, const std::string& folder,
                                const std::string& stem) {
  if (!node->HasFile()) {
    // A folder node's file lies in its own folder: that folder is listed whole and the listing
    // kept, so that the node's level, when it is first built, needs no listing of its own.
    if (m_level != nullptr && !m_autoImportRunning && !node->folderName.empty() &&
        folder == node->folder) {
      KeepOwnListing(folder);
    }
    const auto files = NamesInFolder(folder, stem, ".*.tnf");
    if (files.empty()) return false;
    const std::string* chosen = &files.front();
    if (files.size() > 1) {
      const std::string& prefix = TypeName(parent != nullptr ? parent->type : nullptr);
      const std::string section = plat::res::load_string(ids::kSectionNodeInformation);
      const std::string key = plat::res::load_string(ids::kKeyParent);
      const std::string* last_of_type = nullptr;
      for (const std::string& file : files) {
        const std::string tag = plat::store::IniFile(folder + file).get_string(section, key, "");
        if (!tag.starts_with(prefix)) continue;
        if (parent != nullptr && NumberAfter(tag, prefix) == parent->number) {
          last_of_type = &file;
          break;
        }
        last_of_type = &file;
      }
      if (last_of_type != nullptr) chosen = last_of_type;
    }
    m_db.RebindNodeFile(node, folder + *chosen);
  }
  // The level's listing tells whether the node file is a plain file, so that reading it needs no
  // look at the file itself.
  const auto plain = [](const plat::files::FolderEntry& entry) {
    return (entry.attributes & (plat::files::kAttrFolder | plat::files::kAttrSpecial)) == 0;
  };
  bool listed_plain = false;
  int folder_fd = -1;
  const bool in_level = m_level != nullptr && node->folder == m_level->folder;
  if (in_level && m_level->nodeFile != nullptr && m_level->nodeFile->name == node->fileName) {
    listed_plain = plain(*m_level->nodeFile);
    folder_fd = m_level->folderFd;
  } else if (const auto named = LevelEntriesOf(node->folder, stem)) {
    for (const plat::files::FolderEntry* entry : *named) {
      if (entry->name != node->fileName) continue;
      listed_plain = plain(*entry);
      break;
    }
  }
  node->parentTag = m_db.ReadNodeHeader(node->FilePath(), node, listed_plain, folder_fd);
  // A node file that does not read as one is shown (its node's files stay reachable) but not
  // taken for one: the person is told which it is once the level is built, and nothing is
  // written into it.
  if (node->unreadable && m_unreadableTold.insert(node->FilePath()).second) {
    if (m_unreadableToTell.empty() && m_window != plat::kNullHandle)
      plat::ui::post_message(m_window, kTellUnreadableMessage, 0, 0);
    m_unreadableToTell.push_back(node->FilePath());
  }
  return true;
}

void VTessarkCtrl::DetermineType(SItemInfo* node, SItemInfo* parent, bool is_folder,
                                 const std::string& folder, const std::string& stem) {
  // (a) The first data file whose file type some node type lists.
  for (const std::string& file : NamesInFolder(folder, stem, ".*")) {
    const VTessarkFile* file_type = m_db.FindFileTypeByExtension(file);
    if (file_type == m_db.GetDefaultFileType()) continue;
    int32_t file_index = 0;
    for (size_t i = 1; i <= m_db.GetFileTypeCount(); ++i) {
      if (m_db.GetFileType(static_cast<int32_t>(i)) == file_type)
        file_index = static_cast<int32_t>(i);
    }
    for (size_t n = 1; n <= m_db.GetNodeTypeCount(); ++n) {
      const VTessarkNode* type = m_db.GetNodeType(static_cast<int32_t>(n));
      std::string list = type->GetFileIdentifiers();
      int32_t listed = 0;
      while (paths::TakeInteger(list, listed)) {
        if (listed == file_index) {
          node->type = type;
          return;
        }
      }
    }
  }
  // (b) A folder node takes the first type with a folder that its parent may hold.
  if (is_folder && parent != nullptr && parent->type != nullptr) {
    for (int32_t n : parent->type->ChildTypes()) {
      const VTessarkNode* type = m_db.GetNodeType(n);
      if (type != nullptr && type->HasFolder()) {
        node->type = type;
        return;
      }
    }
  }
  // (c) Below the database root, the first node type.
  if (parent == m_db.GetRoot() && m_db.GetNodeType(1) != nullptr) {
    node->type = m_db.GetNodeType(1);
    return;
  }
  node->type = m_db.GetDefaultNodeType();
}

bool VTessarkCtrl::ReadAndInsertNode(SItemInfo* node, const std::string& path, SItemInfo* parent,
                                     bool is_folder, bool is_pending) {
  if (node == nullptr || parent == nullptr) return false;
  // A listing of the node's own folder made as its file is sought holds for this node alone.
  struct ForgetListed {
    LevelListing*& listed;
    ~ForgetListed() { listed = nullptr; }
  } forget{m_justListed};
  m_justListed = nullptr;
  // The database root has a folder of its own, whatever its type says.
  const bool parent_has_folder =
      parent == m_db.GetRoot() || parent->type == nullptr || parent->type->HasFolder();
  if (!is_pending) {
    // A folderless node's folder is its path's; it is taken only when the node's file or type
    // is still to be found there (a node of a level comes with its file).
    std::string folder;
    if (is_folder) {
      folder = node->folder;
    } else if (!node->HasFile()) {
      folder = paths::FolderPart(path);
    }
    const std::string stem = is_folder ? paths::LastFolderName(path + "/x") : paths::NamePart(path);
    if (is_folder && !parent_has_folder) return false;
    node->name = stem;
    const bool found = FindNodeFile(node, parent, folder, stem);
    if (!found && !m_backgroundAutoImport) return false;
    if (node->type == nullptr || node->type == m_db.GetDefaultNodeType()) {
      if (!is_folder && folder.empty()) folder = paths::FolderPart(path);
      DetermineType(node, parent, is_folder, folder, stem);
    }
    const std::string tag = node->parentTag;
    if (is_folder) {
      if (!tag.empty() && !tag.starts_with(TypeName(parent->type))) {
        m_pending.push_back(node);
        return true;
      }
    } else {
      if (node->type->HasFolder() || (tag.empty() && !parent_has_folder)) return false;
      int16_t number = 0;
      const VTessarkNode* tag_type = m_db.FindNodeTypeByTag(tag, number);
      const bool names_parent = tag_type == parent->type && number == parent->number;
      if (!parent_has_folder && !names_parent) return false;
      const bool here = tag_type == m_db.GetDefaultNodeType() || tag_type->HasFolder() ||
                        tag_type == parent->type;
      if (!here) {
        m_pending.push_back(node);
        return true;
      }
    }
  }
  // The parent is known before the item goes in: a node file made as it goes in (a loose file
  // imported) names its parent in its header.
  SItemInfo* const previous_parent = node->parent;
  node->parent = parent;
  if (InsertNodeItem(ItemOfNode(parent), node->name, node) == 0) {
    node->parent = previous_parent;
    return false;
  }
  RestoreKeptMark(node);
  if (node->childState == SItemInfo::kChildrenUndetermined) {
    if (node->folderName.empty()) {
      // A node without a folder of its own has no level to look into: the answer costs nothing
      // to find again, so it is not worth a rewrite of the node's file when the node goes.
      node->childState = SItemInfo::kNoChildren;
    } else {
      SetChildState(node, BuildTree(node->treeItem, true) != 0 ? SItemInfo::kHasChildren
                                                               : SItemInfo::kNoChildren);
    }
  }
  return true;
}

bool VTessarkCtrl::AddNodeFromPath(Item parent_item, const std::string& name, bool is_folder) {
  if (is_folder) return false;
  SItemInfo* parent = NodeOfItem(parent_item);
  if (parent == nullptr) return false;
  SItemInfo* node = NewRecord(false);
  node->type = m_db.GetDefaultNodeType();
  node->folder = m_db.GetNodeFolder(parent);
  const std::string path = node->folder + name;
  if (paths::Exists(path) && ReadAndInsertNode(node, path, parent, false, false) &&
      node->treeItem != 0) {
    SetChildState(parent, SItemInfo::kHasChildren);
    RecountChildren(parent, parent_item);
    InvalidateNode(parent_item);
    return true;
  }
  DeleteRecord(node);
  return false;
}

Item VTessarkCtrl::InsertNodeItem(Item parent, const std::string& text, SItemInfo* node) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || node == nullptr || parent == 0) return 0;
  ctl::TreeInsert insert;
  insert.parent = parent;
  insert.insert_after = FindInsertPosition(parent, text, node);
  if (node->sortMode == SItemInfo::kSortByTypeDefault) {
    // The node takes the sort mode of a sibling of its type. Siblings lie grouped by type, so
    // when one lies beside the node's place it is taken without walking the others.
    const auto same_type = [&](Item child) {
      const SItemInfo* sibling =
          child != 0 ? VNodeRegistry::IsLiveNode(static_cast<uint32_t>(tree->param(child)))
                     : nullptr;
      return sibling != nullptr && sibling->treeItem == child && sibling != node &&
                     sibling->type == node->type
                 ? sibling
                 : nullptr;
    };
    const Item after = insert.insert_after;
    const Item before_place = after == ctl::tvi::kFirst  ? 0
                              : after == ctl::tvi::kLast ? tree->last_child(parent)
                                                         : after;
    const Item after_place = after == ctl::tvi::kFirst  ? tree->next(parent, ctl::tvgn::kChild)
                             : after == ctl::tvi::kLast ? 0
                                                        : tree->next(after, ctl::tvgn::kNext);
    const SItemInfo* sibling = same_type(before_place);
    if (sibling == nullptr) sibling = same_type(after_place);
    for (Item child = tree->next(parent, ctl::tvgn::kChild); sibling == nullptr && child != 0;
         child = tree->next(child, ctl::tvgn::kNext)) {
      sibling = same_type(child);
    }
    if (sibling != nullptr) node->sortMode = sibling->sortMode;
  }
  std::string label = text;
  insert.item.mask = ctl::tvif::kText | ctl::tvif::kImage | ctl::tvif::kSelectedImage |
                     ctl::tvif::kParam | ctl::tvif::kChildren;
  insert.item.text = label.data();
  insert.item.image = node->type != nullptr ? node->type->GetImageIndex() : 0;
  insert.item.selected_image = insert.item.image;
  insert.item.children = 1;
  insert.item.param = static_cast<intptr_t>(node->id);
  const Item item = tree->insert(insert);
  if (item == 0) return 0;
  node->treeItem = item;
  if (node != m_topNode && !node->HasFile()) {
    // A node of the level being built finds its file in the level's listing.
    std::vector<plat::files::FolderEntry> named;
    const auto level = LevelEntriesOf(m_db.GetNodeFolder(node), node->name);
    if (level) {
      for (const plat::files::FolderEntry* entry : *level) named.push_back(*entry);
    }
    const bool filed =
        m_db.EnsureNodeFile(node, m_autoImportRunning, node->name, level ? &named : nullptr);
    // An import counts the loose files it gave a node file, and those it could not.
    if (m_autoImportRunning) {
      if (filed) {
        m_autoImported.push_back(node->id);
      } else {
        ++m_autoImportFailures;
      }
    }
  }
  return item;
}

int64_t VTessarkCtrl::CreationTimeOf(SItemInfo* node) {
  if (node->creationTime == 0) m_db.UpdateNodeTime(node);
  return node->creationTime;
}

Item VTessarkCtrl::FindInsertPosition(Item parent, const std::string& text, SItemInfo* node) {
  const std::string& stereotype = node->type != nullptr ? node->type->GetStereotype() : "";
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return ctl::tvi::kLast;
  // The siblings are walked in place, each one's node and text read from the tree itself (as
  // NodeOfItem and ItemText would, without finding the window again for each).
  const auto node_of = [tree](Item item) -> SItemInfo* {
    SItemInfo* found = VNodeRegistry::IsLiveNode(static_cast<uint32_t>(tree->param(item)));
    return found != nullptr && found->treeItem == item ? found : nullptr;
  };
  // Whether the new node goes before this sibling.
  const auto goes_before = [&](Item child) {
    SItemInfo* sibling = node_of(child);
    if (sibling == nullptr || sibling == m_topNode) return false;
    if (sibling->type != node->type) {
      const std::string& other = sibling->type != nullptr ? sibling->type->GetStereotype() : "";
      return other > stereotype;
    }
    int32_t mode = sibling->sortMode;
    if (mode == SItemInfo::kSortByTypeDefault) {
      mode = sibling->type != nullptr ? sibling->type->GetSortDefault() : VTessarkNode::kSortByName;
    }
    if (mode == VTessarkNode::kSortByName) return LessIgnoringCase(text, tree->text(child));
    if (mode == VTessarkNode::kSortByDate) return CreationTimeOf(node) < CreationTimeOf(sibling);
    if (mode == VTessarkNode::kSortByDateAscending)
      return CreationTimeOf(node) > CreationTimeOf(sibling);
    return false;
  };
  // A folder's children are kept in this order, so the new node goes after the last sibling it
  // does not go before, found by halves. A folder read in its own order (the listing's) costs one
  // comparison per node, with the last sibling; one whose nodes land between others (reports
  // listed among the trials they group apart from) costs a comparison per halving.
  const size_t count = tree->child_count(parent);
  if (count == 0 || !goes_before(tree->child_at(parent, count - 1))) return ctl::tvi::kLast;
  // The new node goes before the sibling at `high`; the first sibling it goes before is found.
  size_t low = 0;
  size_t high = count - 1;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (goes_before(tree->child_at(parent, middle))) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return high == 0 ? ctl::tvi::kFirst : tree->child_at(parent, high - 1);
}

void VTessarkCtrl::DeleteItemTree(Item item, bool mark_deleting) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || item == 0) return;
  const bool was_deleting = m_deleting;
  if (mark_deleting) m_deleting = true;
  std::vector<Item> siblings;
  for (Item s = item; s != 0; s = tree->next(s, ctl::tvgn::kNext)) siblings.push_back(s);
  // Children first, then the later siblings, then the item itself.
  for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
    const Item current = *it;
    if (const Item child = tree->next(current, ctl::tvgn::kChild)) DeleteItemTree(child, false);
    SItemInfo* node = NodeOfItem(current);
    if (node != nullptr && node->parent != nullptr && node->parent->goingAway)
      node->goingAway = true;
    tree->remove(current);
    if (current == m_activeItem) m_activeItem = 0;
    if (current == m_lastCreatedItem) m_lastCreatedItem = 0;
    if (node != nullptr) {
      if (node->mark != 0) KeepMark(node);
      node->treeItem = 0;
      DeleteRecord(node);
    }
  }
  m_deleting = was_deleting;
}

// ---------------------------------------------------------------------------------------------
// Child counts

int32_t VTessarkCtrl::CountChildrenOfType(Item item, std::string_view stereotype) const {
  int32_t count = 0;
  for (Item child : ChildrenOf(item)) {
    const SItemInfo* node = NodeOfItem(child);
    // The blank top item stands for the database itself, not for a node of the first type.
    if (node == nullptr || node == m_topNode) continue;
    if (node->type != nullptr && node->type->GetStereotype() == stereotype) ++count;
  }
  return count;
}

int32_t VTessarkCtrl::GetChildCount(SItemInfo* node, const VTessarkNode* type) {
  if (node == nullptr) return -1;
  const size_t index = static_cast<size_t>(std::max(m_db.GetNodeTypeIndex(type), 0));
  const Item item = ItemOfNode(node);
  const std::vector<Item> children = ChildrenOf(item);
  if (!children.empty()) {
    int32_t count = 0;
    for (Item child : children) {
      const SItemInfo* c = NodeOfItem(child);
      if (type == nullptr || (c != nullptr && c->type == type)) ++count;
    }
    if (type != nullptr && index > 0 && index < node->childCounts.size() &&
        node->childCounts[index] != count) {
      node->childCounts[index] = static_cast<int16_t>(count);
      node->changed = true;
    }
    return count;
  }
  if (type == nullptr || index == 0 || index >= node->childCounts.size()) return -1;
  if (node->childCounts[index] >= 0) return node->childCounts[index];
  const std::string value = m_db.ReadNodeKey(node, plat::res::load_string(ids::kSectionChildCount),
                                             type->GetStereotype());
  int32_t count = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
  if (value.empty() || ec != std::errc()) return -1;
  node->childCounts[index] = static_cast<int16_t>(count);
  return count;
}

void VTessarkCtrl::RecountChildren(SItemInfo* node, Item item) {
  if (node == nullptr) return;
  std::vector<int32_t> counts(node->childCounts.size(), 0);
  ctl::TreeView* tree = Tree();
  for (Item child = tree != nullptr && item != 0 ? tree->next(item, ctl::tvgn::kChild) : 0;
       child != 0; child = tree->next(child, ctl::tvgn::kNext)) {
    const SItemInfo* c = NodeOfItem(child);
    const int32_t index = c != nullptr ? m_db.GetNodeTypeIndex(c->type) : 0;
    if (index > 0 && static_cast<size_t>(index) < counts.size())
      ++counts[static_cast<size_t>(index)];
  }
  for (size_t i = 1; i < counts.size(); ++i) {
    int16_t& stored = node->childCounts[i];
    if (counts[i] > 0) {
      if (stored != counts[i]) {
        stored = static_cast<int16_t>(counts[i]);
        node->changed = true;
      }
    } else if (stored > 0) {
      stored = 0;
      node->changed = true;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Redrawing

void VTessarkCtrl::FollowChildItems(Item item) {
  ctl::TreeView* tree = Tree();
  SItemInfo* node = NodeOfItem(item);
  if (tree == nullptr || node == nullptr || node == m_topNode || item == ctl::tvi::kRoot) return;
  const bool has_children = tree->next(item, ctl::tvgn::kChild) != 0;
  SetChildState(node, has_children ? SItemInfo::kHasChildren : SItemInfo::kNoChildren);
  RecountChildren(node, item);
  InvalidateNode(item);
}

void VTessarkCtrl::InvalidateNode(Item item) {
  if (item == 0 || item == ctl::tvi::kRoot) return;
  SItemInfo* node = NodeOfItem(item);
  if (node != nullptr) m_db.ReleaseNodeText(node);
  InvalidateRow(item, node);
}

void VTessarkCtrl::InvalidateRow(Item item, SItemInfo* node) {
  if (item == 0 || item == ctl::tvi::kRoot) return;
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return;
  if (node != nullptr) m_columnText.erase(node->id);
  tree->invalidate_item(item);
}

void VTessarkCtrl::RefreshAllItems(uint32_t node_id) {
  if (node_id != 0) {
    if (SItemInfo* node = ResolveNodeId(node_id)) InvalidateNode(node->treeItem);
    return;
  }
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return;
  WaitCursor wait;
  // Each item's children, then its later siblings, then the item.
  std::vector<Item> order;
  const auto walk = [&](auto& self, Item first) -> void {
    std::vector<Item> level;
    for (Item s = first; s != 0; s = tree->next(s, ctl::tvgn::kNext)) level.push_back(s);
    for (auto it = level.rbegin(); it != level.rend(); ++it) {
      self(self, tree->next(*it, ctl::tvgn::kChild));
      order.push_back(*it);
    }
  };
  walk(walk, tree->next(ctl::tvi::kRoot, ctl::tvgn::kChild));
  // A node without a node file looks for one again as it is redrawn: each folder is listed once
  // for the whole refresh, not once for each such node in it (a folder of thousands of trials
  // known by their data files alone).
  std::unordered_map<std::string, std::vector<plat::files::FolderEntry>> listings;
  for (Item item : order) {
    SItemInfo* node = NodeOfItem(item);
    if (node != nullptr && item != ctl::tvi::kRoot && !node->text && !node->HasFile()) {
      const std::string folder = m_db.GetNodeFolder(node);
      auto [listed, added] = listings.try_emplace(folder);
      if (added) {
        listed->second = plat::files::list_folder_kinds(folder + "*")
                             .value_or(std::vector<plat::files::FolderEntry>());
      }
      m_db.EnsureNodeFile(node, false, node->name, &listed->second);
    } else if (node != nullptr && item != ctl::tvi::kRoot) {
      m_db.ReleaseNodeText(node);
    }
    InvalidateRow(item, node);
  }
}

// ---------------------------------------------------------------------------------------------
// The active node's position

std::string VTessarkCtrl::BuildIndexPath(Item item) const {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || item == 0 || item == ctl::tvi::kRoot) return {};
  const Item parent = tree->next(item, ctl::tvgn::kParent);
  int32_t position = 0;
  for (Item s = tree->next(item, ctl::tvgn::kPrevious); s != 0;
       s = tree->next(s, ctl::tvgn::kPrevious)) {
    ++position;
  }
  return BuildIndexPath(parent) + std::to_string(position) + '/';
}

void VTessarkCtrl::ExpandItem(Item item) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || item == 0) return;
  BuildTree(item, false);
  tree->expand(item, ctl::tve::kExpand, false);
}

void VTessarkCtrl::ExpandAlongPath(std::string_view path, Item item) {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos || slash == 0) {
    SetActiveItem(0, false);
    return;
  }
  size_t position = 0;
  const auto [end, ec] = std::from_chars(path.data(), path.data() + slash, position);
  if (ec != std::errc() || end != path.data() + slash) return;
  const std::vector<Item> children = ChildrenOf(item == 0 ? ctl::tvi::kRoot : item);
  if (position >= children.size()) return;
  const Item child = children[position];
  const std::string_view rest = path.substr(slash + 1);
  if (rest.empty()) {
    SetActiveItem(child, false);
    return;
  }
  ExpandItem(child);
  ExpandAlongPath(rest, child);
}

void VTessarkCtrl::StoreActivePath() {
  std::string path = BuildIndexPath(m_activeItem);
  if (!path.empty()) m_db.SetLastNode(std::move(path));
}

void VTessarkCtrl::RestoreActivePath() { ExpandAlongPath(m_db.LoadLastNode(), 0); }

// ---------------------------------------------------------------------------------------------
// Looking items up

Item VTessarkCtrl::LookUpItemByPath(std::string path, Item start) const {
  path = paths::Native(path);
  if (start == ctl::tvi::kRoot) {
    const std::string& root = m_db.GetRootFolder();
    if (!root.empty() && path.size() >= root.size() &&
        plat::ascii_equal_ignoring_case(std::string_view(path).substr(0, root.size()), root)) {
      path.erase(0, root.size());
    }
  }
  const PathStep step = PathChild(start, path, false);
  if (step.child == 0 || step.last) return step.child;
  return LookUpItemByPath(step.rest, step.child);
}

std::string VTessarkCtrl::ItemTextPath(Item item, Item target) const {
  for (Item child : ChildrenOf(item)) {
    if (child == target) return ItemText(child);
    const std::string below = ItemTextPath(child, target);
    if (!below.empty()) return ItemText(child) + '\\' + below;
  }
  return {};
}

Item VTessarkCtrl::HitTestSelect(plat::Point point) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return 0;
  for (Item item = tree->next(0, ctl::tvgn::kFirstVisible); item != 0;
       item = tree->next(item, ctl::tvgn::kNextVisible)) {
    const plat::Rect text = tree->item_rect(item, true);
    if (text.width() <= 0) break;
    if (text.top <= point.y && point.y < text.bottom && text.left < point.x) {
      if (tree->selected() != item) {
        tree->select(item, ctl::tvc::kByMouse);
      } else if (GetCaretItem() != item) {
        // The tree still selects an item a Ctrl-click took away from the caret.
        SelectionChanged(item, item);
      }
      return item;
    }
  }
  return 0;
}

std::string VTessarkCtrl::BrowseForFolder(std::string_view title, uint32_t flags,
                                          intptr_t /*parameter*/, plat::Handle /*owner*/) {
  plat::prompt::FolderRequest request;
  request.prompt = std::string(title);
  request.flags = flags;
  return plat::prompt::choose_folder(request).value_or(std::string());
}
