// The database's node records, its datalink and the discrete data of its nodes: finding the
// definition of a section or key, reading and writing one value of one node, and listing what
// a node file holds.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/AsciiCase.h"
#include "platform/files/WholeFile.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/IniFile.h"
#include "platform/store/WriteBehind.h"
#include "resources/control/ControlStrings.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VDatalink.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkForcePlate.h"

namespace {

namespace ids = resources::control_ids;
namespace paths = tessark::paths;

constexpr std::string_view kNodeDate = "NODEDATE";
constexpr std::string_view kNodeTime = "NODETIME";
constexpr std::string_view kDiscreteInfoSuffix = "_INFO";
constexpr std::string_view kMultiLineKey = "Text";
constexpr std::string_view kDatabaseSection = "DATABASE";
constexpr std::string_view kDescriptionKey = "DESCRIPTION";
constexpr std::string_view kNameKey = "NAME";

std::string_view TrimmedLeft(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimmedRight(std::string_view text) {
  const size_t last = text.find_last_not_of(" \t");
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// The text up to the first of a character, or the whole text.
std::string_view UpTo(std::string_view text, char c) {
  const size_t at = text.find(c);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool ParentFits(const VTessarkDDV& data, std::string_view parent_type) {
  return parent_type.empty() || data.GetParent() == parent_type;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Node records

std::unique_ptr<SItemInfo> VHierarchyDatabase::MakeNode(bool new_node) const {
  return std::make_unique<SItemInfo>(new_node, m_nodeTypes.size());
}

void VHierarchyDatabase::SaveCounts(SItemInfo* node) {
  if (node == nullptr || !node->changed) return;
  // A record whose node file is gone (deleted or moved away) never creates it anew, and a node
  // file that did not read as one is left as it is.
  if (!node->HasFile() || node->unreadable) return;
  const QuietRefusals quiet(*this);
  // Nor is a node "file" that is no plain file (a pipe, a device, a folder), or one larger than a
  // settings file may be, written: its reader never read it, a pipe no program reads would hold
  // the writer for ever, and a damaged file of gigabytes would be read and written whole.
  // One look at the path tells a link (whose file is looked at in turn) from the file itself.
  // A node file last read as a plain file of its own, whose counts go to the writer, is looked at
  // by the writer as it comes to it instead: a close of thousands of changed nodes makes no look
  // at each of their files. (A sort order a person chose is written here, after the look.)
  const bool looked_at_later =
      m_countsLater && node->ownFile && node->sortMode == SItemInfo::kSortByTypeDefault;
  bool found = true;
  bool link = false;
  if (!looked_at_later) {
    struct stat status {};
    found = ::lstat(node->FilePath().c_str(), &status) == 0;
    link = found && S_ISLNK(status.st_mode);
    struct stat kind = status;
    if ((link ? ::stat(node->FilePath().c_str(), &kind) == 0 : found) &&
        (!S_ISREG(kind.st_mode) ||
         static_cast<uint64_t>(kind.st_size) > plat::files::whole_file_limit::kSettings)) {
      return;
    }
  }
  // The changed keys go into the node file in one rewrite.
  std::vector<NodeKey> keys;
  if (node->type != nullptr) {
    const std::string section = Key(ids::kSectionChildCount);
    for (int32_t n : node->type->ChildTypes()) {
      const VTessarkNode* child = GetNodeType(n);
      if (child == nullptr || static_cast<size_t>(n) >= node->childCounts.size()) continue;
      const int16_t count = node->childCounts[static_cast<size_t>(n)];
      if (count < 0) continue;
      keys.push_back({section, child->GetStereotype(), std::to_string(count)});
    }
  }
  const std::string information = Key(ids::kSectionNodeInformation);
  keys.push_back(
      {information, "HASCHILD", node->childState == SItemInfo::kHasChildren ? "TRUE" : "FALSE"});
  if (node->sortMode != SItemInfo::kSortByTypeDefault) {
    keys.push_back({information, "SORTBY", std::to_string(node->sortMode)});
  }
  // A sort order a person chose cannot be recounted: whether the file holds it is looked up, so
  // that it can be written before the record goes.
  if (node->sortMode != SItemInfo::kSortByTypeDefault) NodeText(node);
  // Keys the file held when it was read are not written again; a file that holds them all is
  // left as it is.
  bool sort_order = false;
  if (node->text) {
    std::erase_if(keys, [&](const NodeKey& entry) {
      return ReadNodeKey(node, entry.section, entry.key) == entry.value;
    });
    if (keys.empty()) {
      node->changed = false;
      return;
    }
    sort_order = node->sortMode != SItemInfo::kSortByTypeDefault && keys.back().key == "SORTBY";
  }
  // The writer writes through links: a node file that is one, or lies in a folder outside the
  // database, is written (or not) here, as every other write of a node file is.
  bool to_writer = m_countsLater && !sort_order && found && !link;
  if (to_writer) to_writer = PlaceOfFolder(node->folder) != FolderPlace::kOutside;
  if (to_writer) {
    // The writer leaves the file as it is when it already holds these values, and leaves a file
    // that has gone by then missing.
    std::vector<plat::store::IniFile::Write> writes;
    writes.reserve(keys.size());
    for (NodeKey& entry : keys) {
      writes.push_back(
          {std::move(entry.section), std::move(entry.key), EncodeLineBreaks(entry.value, true)});
    }
    m_countsToWrite.push_back({node->FilePath(), std::move(writes), looked_at_later});
    node->text.reset();
  } else {
    if (!paths::Exists(node->FilePath())) return;
    WriteNodeKeys(node, keys);
  }
  node->changed = false;
}

VHierarchyDatabase::FolderPlace VHierarchyDatabase::PlaceOfFolder(const std::string& folder) {
  if (const auto met = m_foldersInside.find(folder); met != m_foldersInside.end())
    return met->second;
  // A folder below one that lies inside with no link on the way, which is itself a folder and no
  // link, lies inside with no link on the way: one look at it instead of a resolution of its
  // whole path (a first close of a large database meets a thousand folders). Any other folder is
  // resolved whole.
  FolderPlace place = FolderPlace::kOutside;
  std::string_view path(folder);
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string_view root(m_rootFolder);
  if (root.ends_with('/')) root.remove_suffix(1);
  if (!root.empty() && path == root) {
    std::error_code error;
    if (std::filesystem::canonical(std::string(root), error).string() == root && !error)
      place = FolderPlace::kInsideNoLink;
  } else if (!root.empty() && path.size() > root.size() && path.starts_with(root) &&
             path[root.size()] == '/') {
    const size_t slash = path.rfind('/');
    const std::string_view name = path.substr(slash + 1);
    struct stat status {};
    if (!name.empty() && name != "." && name != ".." &&
        PlaceOfFolder(std::string(path.substr(0, slash + 1))) == FolderPlace::kInsideNoLink &&
        ::lstat(std::string(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      place = FolderPlace::kInsideNoLink;
    }
  }
  if (place == FolderPlace::kOutside && IsFolderInsideDatabase(folder))
    place = FolderPlace::kInside;
  m_foldersInside[folder] = place;
  return place;
}

void VHierarchyDatabase::HandCountsOver() {
  m_foldersInside.clear();
  plat::store::update_inis_later(std::exchange(m_countsToWrite, {}));
}

void VHierarchyDatabase::DestroyNode(std::unique_ptr<SItemInfo> node) {
  if (!node) return;
  if (!node->goingAway) SaveCounts(node.get());
  node.reset();
}

// ---------------------------------------------------------------------------------------------
// Datalink

bool VHierarchyDatabase::BindDatalink() {
  ReleaseDatalink();
  if (m_datalinkObject.empty()) return false;
  std::string datalink = m_datalink;
  m_datalinkDriver = VDatalink::Bind(m_datalinkObject, datalink, m_mapFile);
  if (!m_datalinkDriver) return false;
  m_datalink = std::move(datalink);
  return true;
}

void VHierarchyDatabase::ReleaseDatalink() {
  if (!m_datalinkDriver) return;
  m_datalinkDriver->ShutDown();
  m_datalinkDriver.reset();
}

// ---------------------------------------------------------------------------------------------
// Discrete data

const VTessarkDDV* VHierarchyDatabase::FindDiscreteData(std::string_view text) const {
  for (const auto& data : m_discreteData) {
    if (plat::ascii_equal_ignoring_case(data->GetType(), text) ||
        plat::ascii_equal_ignoring_case(data->GetStereotype(), text)) {
      return data.get();
    }
  }
  return &m_defaultDiscreteData;
}

const VTessarkDDV* VHierarchyDatabase::FindDiscreteDataForKey(std::string_view key,
                                                              std::string_view parent_type,
                                                              std::string* suffix) const {
  const std::string_view bare =
      key.find('(') != std::string_view::npos ? UpTo(key, '(') : UpTo(key, ';');
  const std::string_view stereotype = TrimmedRight(bare);
  const std::string_view described = UpTo(key, ';');
  for (const auto& data : m_discreteData) {
    const bool exact = (!stereotype.empty() && data->GetStereotype() == stereotype) ||
                       (!described.empty() && data->GetDescription() == described) ||
                       (!described.empty() && data->GetDbReference() == described);
    if (exact && ParentFits(*data, parent_type)) return data.get();
  }
  for (const auto& data : m_discreteData) {
    if (dynamic_cast<const VTessarkForcePlate*>(data.get()) != nullptr) continue;
    const std::string& prefix =
        data->GetDescription().empty() ? data->GetStereotype() : data->GetDescription();
    if (prefix.empty() || !StartsWith(key, prefix) || !ParentFits(*data, parent_type)) continue;
    if (suffix) *suffix = std::string(TrimmedLeft(key.substr(prefix.size())));
    return data.get();
  }
  return nullptr;
}

int32_t VHierarchyDatabase::AccessDiscreteData(VDatalink* datalink, SItemInfo* node,
                                               VTessarkVariant& value, std::string_view section,
                                               std::string_view attribute, std::string_view name,
                                               bool set, bool translate, Unstored unstored) {
  if (section.empty() || node == nullptr) return 0;
  if (name == kNodeDate || name == kNodeTime) {
    // The creation time is read from the node's own record; it is never stored under these names.
    if (set) return 0;
    if (node->creationTime == 0) UpdateNodeTime(node);
    value = VTessarkVariant::Date(node->creationTime);
    return 1;
  }

  const std::string_view section_text = UpTo(section, ';');
  const VTessarkDDV* section_data = FindDiscreteDataForKey(section_text, {});

  if (section_data == nullptr) {
    if (name.empty()) return 0;
    if (!set) {
      const std::string text = ReadNodeKey(node, section_text, name);
      if (text.empty()) return 0;
      value = VTessarkVariant::Text(text);
      return 1;
    }
    const std::string text = value.ToText();
    if (text.empty()) return 0;
    return WriteNodeKey(node, section_text, name, text);
  }

  // The rest of the section text names the key ("(name)") or gives the attribute.
  std::string key_name(name);
  std::string attribute_text(attribute);
  const std::string& stereotype = section_data->GetStereotype();
  const std::string& description = section_data->GetDescription();
  std::string_view rest;
  if (StartsWith(section_text, stereotype)) {
    rest = section_text.substr(stereotype.size());
  } else if (!description.empty() && StartsWith(section_text, description)) {
    rest = section_text.substr(description.size());
  }
  rest = TrimmedLeft(rest);
  if (!rest.empty()) {
    if (rest.size() > 2 && rest.front() == '(' && rest.back() == ')' && key_name.empty()) {
      key_name = std::string(rest.substr(1, rest.size() - 2));
    } else if (attribute_text.empty()) {
      attribute_text = std::string(rest);
    }
  }

  const VTessarkDDV* key_data = nullptr;
  if (!key_name.empty()) {
    key_data = FindDiscreteDataForKey(key_name, section_data->GetStereotype());
    if (key_data == nullptr) key_data = FindDiscreteDataForKey(key_name, {});
  } else {
    key_data = section_data;
    section_data = nullptr;
    if (!key_data->GetParent().empty()) {
      section_data = FindDiscreteDataForKey(key_data->GetParent(), {});
    }
    if (section_data == nullptr && node->type != nullptr) {
      section_data = FindDiscreteDataForKey(UpTo(node->type->GetData(), ';'), {});
    }
    if (section_data == nullptr) return 0;
  }

  if (datalink != nullptr) {
    const std::string& field = key_data ? key_data->GetDbReference() : key_name;
    if (set) {
      if (datalink->SetDataValue(section_data->GetDbReference(), node->reference, field, value)) {
        return 1;
      }
    } else {
      VTessarkVariant linked =
          datalink->GetDataValue(section_data->GetDbReference(), node->reference, field);
      if (!linked.IsNothing()) {
        value = std::move(linked);
        return 1;
      }
    }
  }

  std::string file_section = section_data->GetStereotype();
  if (!attribute_text.empty()) file_section += ' ' + attribute_text;
  const std::string file_key = key_data ? key_data->GetStereotype() : key_name;
  if (file_key.empty()) return 0;

  // "Nothing" (VT_ERROR) is treated as empty: a read whose value starts as nothing must never
  // store an empty text over what the node file holds.
  if (!value.IsNothing()) {
    std::string text = value.ToText();
    if (translate && key_data) text = key_data->Translate(text, true);
    return WriteNodeKey(node, file_section, file_key, text);
  }
  if (set) return WriteNodeKey(node, file_section, file_key, std::nullopt);

  std::string text = ReadNodeKey(node, file_section, file_key);
  if (text.empty() && key_data) {
    if (key_data->IsMultiLine()) text = ReadNodeKey(node, key_data->GetStereotype(), kMultiLineKey);
    if (text.empty() && unstored == Unstored::kFirstAllowedValue &&
        !key_data->GetValues().empty()) {
      text = key_data->GetValues().front();
    }
  }
  if (translate && key_data) text = key_data->Translate(text, false);
  text = LocaliseDecimal(text);
  if (text.empty()) return 0;
  value = VTessarkVariant::Text(std::move(text));
  return 1;
}

VTessarkVariant VHierarchyDatabase::EnumerateNodeSections(SItemInfo* node, std::string_view section,
                                                          std::string_view prefix) {
  if (node == nullptr || !node->HasFile()) return VTessarkVariant::Error();
  const plat::store::IniFile file(node->FilePath());
  std::vector<std::string> names;
  if (!section.empty()) names = file.key_names(section);
  std::string_view filter = prefix;
  if (names.empty()) {
    names = file.section_names();
    if (filter.empty()) filter = section;
  }
  std::string list;
  for (const std::string& entry : names) {
    if (StartsWith(entry, filter)) list += entry + ';';
  }
  if (section.size() >= kDiscreteInfoSuffix.size() &&
      section.substr(section.size() - kDiscreteInfoSuffix.size()) == kDiscreteInfoSuffix) {
    list += std::string(kNodeDate) + ';' + std::string(kNodeTime) + ';';
  }
  return list.empty() ? VTessarkVariant::Error() : VTessarkVariant::Text(std::move(list));
}

void VHierarchyDatabase::GetDiscreteDataAttribute(std::string_view section, std::string_view name,
                                                  std::string_view attribute,
                                                  VTessarkVariant& value) const {
  value = VTessarkVariant::Error();
  for (const auto& data : m_discreteData) {
    const bool match = name.empty() ? data->GetStereotype() == section
                                    : data->GetParent() == section && data->GetStereotype() == name;
    if (!match) continue;
    value = VTessarkVariant::Text(data->GetAttribute(attribute));
    return;
  }
  if (attribute != "TYPE") return;
  for (const auto& type : m_nodeTypes) {
    if (type->GetStereotype() == section && !type->GetType().empty()) {
      value = VTessarkVariant::Text(type->GetType());
      return;
    }
  }
  for (const auto& type : m_fileTypes) {
    if (type->GetStereotype() == section && !type->GetType().empty()) {
      value = VTessarkVariant::Text(type->GetType());
      return;
    }
  }
}

bool VHierarchyDatabase::GetDatabaseData(std::string_view section, std::string_view key,
                                         VTessarkVariant& value) const {
  if (!plat::ascii_equal_ignoring_case(section, kDatabaseSection)) return false;
  const std::string* text = nullptr;
  if (plat::ascii_equal_ignoring_case(key, kDescriptionKey)) text = &m_description;
  if (plat::ascii_equal_ignoring_case(key, kNameKey)) text = &m_databaseName;
  if (text == nullptr || text->empty()) return false;
  value = VTessarkVariant::Text(*text);
  return true;
}
