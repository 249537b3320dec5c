#include "datamodel/VTreeNode.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/TreeNodeNames.h"
#include "datamodel/VData.h"
#include "datamodel/VDataClassFactory.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VInterface.h"
#include "foundation/IStreamDocument.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"

namespace {

using tree_names::EqualsIgnoringCase;

std::string TypeText(uint32_t type) { return plat::res::load_string(type); }

// A change of a folder is a change of the report in front only when the folder lies in that
// report's tree: the folders of another report (read, or let go with it when it closes, while
// this one is in front), folders of no report and a folder of the report's that hangs in no
// tree of it (the holder of what the data bar copies) leave it as it is.
void MarkReportModified(const VTreeNode& folder) {
  VDataSource* active = VDataModelServices::Get().GetActiveDataSource();
  if (active == nullptr || folder.GetDataSource() != active) return;
  const VTreeNode* top = &folder;
  while (top->GetParent() != nullptr) top = top->GetParent();
  if (top == active->GetRoot()) active->SetModified(1);
}

// The text a folder's data keys start with ("File "), looked up once for all the data objects
// that one folder record adds, instead of once for each.
// While the folder reads its data records, `unread` is the object about to read its record: it
// is added without a key, since its record holds the key it had (see VTreeNode::Read).
struct KeyPrefix {
  const VTreeNode* folder;
  uint32_t type;
  std::string text;
  const VData* unread = nullptr;
  size_t unread_number = 0;  // its place among the folder's objects once added, from 1
};
KeyPrefix* g_read_key_prefix = nullptr;

// The prefix kept for the folder, else one made into `made`.
const std::string& DataKeyPrefix(const VTreeNode& folder, std::string& made) {
  const uint32_t type = folder.GetElementType();
  KeyPrefix* kept = g_read_key_prefix;
  if (kept && kept->folder == &folder) {
    if (kept->type != type || kept->text.empty()) {
      kept->type = type;
      kept->text = TypeText(type) + " ";
    }
    return kept->text;
  }
  made = TypeText(type) + " ";
  return made;
}

// Keeps the key prefix for one folder's data records while they are read.
class ReadingDataOf {
 public:
  explicit ReadingDataOf(const VTreeNode& folder)
      : kept_{&folder, 0, {}}, previous_(std::exchange(g_read_key_prefix, &kept_)) {}
  ~ReadingDataOf() { g_read_key_prefix = previous_; }
  ReadingDataOf(const ReadingDataOf&) = delete;
  ReadingDataOf& operator=(const ReadingDataOf&) = delete;
  // The next object added to the folder is the one whose record is read next.
  void Expect(const VData* data) {
    kept_.unread = data;
    kept_.unread_number = 0;
  }
  // The place of the expected object when it was added without a key, else 0.
  size_t AddedWithoutKey() const { return kept_.unread_number; }

 private:
  KeyPrefix kept_;
  KeyPrefix* previous_;
};

// "%d %d" of the element type and the counter.
std::string MakeKey(uint32_t type, int32_t counter) {
  return std::to_string(static_cast<int32_t>(type)) + " " + std::to_string(counter);
}

constexpr char kActive[] = "ACTIVE";

// The class name before a data record. A folder's records mostly name one class after another:
// where the record repeats the name read before it, its bytes are compared in place and `name`
// stays as it is. A name that reads as something else than its bytes (not plain ASCII), or
// that a stream following references looks at (one starting with '$'), is always read through
// the stream; `plain` tells whether the name held can be compared so.
void ReadClassName(VObjectStreamer& stream, std::string& name, bool& plain) {
  const size_t size = name.size();
  if (plain) {
    if (const char* at = stream.PeekBuffered(sizeof(uint16_t) + size)) {
      uint16_t length = 0;
      std::memcpy(&length, at, sizeof length);
      if (length == size && std::memcmp(at + sizeof length, name.data(), size) == 0) {
        stream.ConsumeBuffered(sizeof length + size);
        return;
      }
    }
  }
  stream.ReadString(name);
  plain = !name.empty() && name[0] != '$' && std::all_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

// Folders nest a handful of levels in any report; a damaged or crafted file that nests them
// deeper than this is refused before the reader runs out of stack.
constexpr int kMaxFolderDepth = 1000;
int g_read_depth = 0;

class ReadDepth {
 public:
  explicit ReadDepth(VObjectStreamer& stream) {
    if (g_read_depth >= kMaxFolderDepth) stream.Fail(resources::ids::kStreamUnknownFormat);
    ++g_read_depth;
  }
  ~ReadDepth() { --g_read_depth; }
  ReadDepth(const ReadDepth&) = delete;
  ReadDepth& operator=(const ReadDepth&) = delete;
};

int g_write_depth = 0;

// The number of folder levels from the node down to its deepest descendant, the node included;
// walked without recursion, however deep the tree.
int LevelsBelow(const VTreeNode& node) {
  int deepest = 0;
  std::vector<std::pair<const VTreeNode*, int>> pending{{&node, 1}};
  while (!pending.empty()) {
    const auto [at, level] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, level);
    for (int32_t i = 0; i < at->GetChildCount(); ++i)
      pending.emplace_back(at->GetChild(i), level + 1);
  }
  return deepest;
}

// The outermost folder written checks that the reader will take its tree back: a tree nested
// deeper than the reader's limit is refused before any of it is written.
class WriteDepth {
 public:
  WriteDepth(VObjectStreamer& stream, const VTreeNode& node) {
    if (g_write_depth == 0 && LevelsBelow(node) > kMaxFolderDepth) {
      stream.FailWithText(
          resources::ids::kTreeTooDeep,
          LoadMessageText(resources::ids::kTreeTooDeep, {std::to_string(kMaxFolderDepth)}));
    }
    ++g_write_depth;
  }
  ~WriteDepth() { --g_write_depth; }
  WriteDepth(const WriteDepth&) = delete;
  WriteDepth& operator=(const WriteDepth&) = delete;
};

// The first n letters of "ACTIVE" (all six when n is larger).
std::string ActivePrefix(size_t n) { return std::string(kActive, std::min<size_t>(n, 6)); }

}  // namespace

VTreeNode::VTreeNode()
    : info_section_(plat::res::load_string(resources::ids::kTreeDefaultInfoSection)) {}

VTreeNode::VTreeNode(uint32_t element_type) : VTreeNode() {
  SetElementType(element_type);
  SetName(TypeText(element_type));
}

VTreeNode::VTreeNode(const std::string& name, uint32_t element_type) : VTreeNode() {
  SetElementType(element_type);
  SetName(name);
}

VTreeNode::VTreeNode(const VTreeNode& source)
    : VDataBarElement(source),
      copied_contents_(source.copy_contents_),
      placeholder_(source.placeholder_),
      db_section_(source.db_section_),
      db_attribute_(source.db_attribute_) {
  if (!copied_contents_) return;
  for (const VRef<VTreeNode>& child : source.children_) {
    VRef<VTreeNode> copy = child->Duplicate(true);
    AddChild(copy.get(), true);
  }
  // Data objects are shared between the source and the copy, not copied.
  for (const VRef<VData>& data : source.data_) AddData(data.get());
  kept_points_ = source.kept_points_;
  // A folder its importer rebuilds (a marker set's display sets) takes an importer along.
  if (source.file_interface_) file_interface_ = source.file_interface_->CloneForCopiedFolder();
}

VTreeNode::~VTreeNode() {
  DeleteContents();
  file_interface_.reset();
  if (GetElementType() == element_type::kFile && VDataModelServices::Get().GetActiveDataSource()) {
    VDataModelServices::Get().RemoveSubjectModelFiles(*this);
  }
}

VRef<VDataBarElement> VTreeNode::CreateInstance() const { return MakeRef<VTreeNode>(); }

VRef<VTreeNode> VTreeNode::Duplicate(bool with_contents) {
  copy_contents_ = with_contents ? 1 : 0;
  VRef<VTreeNode> copy(new VTreeNode(*this));
  copy_contents_ = 1;
  return copy;
}

VDataSource* VTreeNode::GetDataSource() const {
  if (data_source_) return data_source_;
  return parent_ ? parent_->GetDataSource() : nullptr;
}

bool VTreeNode::HasNoObservers() const {
  for (const VRef<VTreeNode>& child : children_) {
    if (!child->HasNoObservers()) return false;
  }
  for (const VRef<VData>& data : data_) {
    if (!data->HasNoObservers()) return false;
  }
  return true;
}

bool VTreeNode::HasNoDependents() const {
  for (const VRef<VTreeNode>& child : children_) {
    if (!child->HasNoDependents()) return false;
  }
  for (const VRef<VData>& data : data_) {
    if (!data->HasNoDependents()) return false;
  }
  return true;
}

void VTreeNode::ExportToExcel(VExcelExport& target) {
  ResetIterator();
  while (VDataBarElement* element = NextElement()) element->ExportToExcel(target);
}

void VTreeNode::SetIgnoreStdev(int32_t flag) {
  VDataBarElement::SetIgnoreStdev(flag);
  for (const VRef<VTreeNode>& child : children_) child->SetIgnoreStdev(flag);
  for (const VRef<VData>& data : data_) data->SetIgnoreStdev(flag);
}

// ---------------------------------------------------------------- building

void VTreeNode::AddChild(VTreeNode* child, bool unique) {
  VRef<VTreeNode> held(child);
  if (!unique) {
    children_.push_back(std::move(held));
  } else {
    const uint32_t type = child->GetElementType();
    auto same_type = [type](const VRef<VTreeNode>& c) { return c->GetElementType() == type; };
    const auto first_of_type = std::find_if(children_.begin(), children_.end(), same_type);
    auto last_match = children_.end();
    std::string key;
    for (int32_t counter = 1;; ++counter) {
      key = MakeKey(type, counter);
      auto taken = std::find_if(children_.begin(), children_.end(),
                                [&key](const VRef<VTreeNode>& c) { return c->GetKey() == key; });
      if (taken == children_.end()) break;
      last_match = taken;
    }
    child->SetKey(key);
    auto place = last_match != children_.end()      ? std::next(last_match)
                 : first_of_type != children_.end() ? first_of_type
                                                    : children_.end();
    children_.insert(place, std::move(held));
  }
  child->parent_ = this;
  MarkReportModified(*this);
}

VRef<VTreeNode> VTreeNode::RemoveChild(VTreeNode* child) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) {
      VRef<VTreeNode> taken = std::move(children_[i]);
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      if (cursor_child_ > i) --cursor_child_;
      taken->parent_ = nullptr;
      MarkReportModified(*this);
      return taken;
    }
    if (VRef<VTreeNode> found = children_[i]->RemoveChild(child)) return found;
  }
  return nullptr;
}

void VTreeNode::DeleteContents() {
  // The lists are emptied before anything goes, so that a receiver of a destruction code that
  // looks at this folder finds it consistent.
  std::vector<VRef<VTreeNode>> children;
  std::vector<VRef<VData>> data;
  children.swap(children_);
  data.swap(data_);
  cursor_child_ = cursor_data_ = 0;
  for (VRef<VTreeNode>& child : children) child->parent_ = nullptr;
  for (VRef<VData>& object : data) object->RemoveOwner(this);
  children.clear();
  data.clear();
  MarkReportModified(*this);
}

VTreeNode::HeldContents VTreeNode::HoldContents() {
  HeldContents held;
  held.children.swap(children_);
  held.data.swap(data_);
  cursor_child_ = cursor_data_ = 0;
  for (VRef<VTreeNode>& child : held.children) child->parent_ = nullptr;
  MarkReportModified(*this);
  return held;
}

void VTreeNode::PutBackContents(HeldContents held) {
  DeleteContents();
  children_ = std::move(held.children);
  data_ = std::move(held.data);
  for (VRef<VTreeNode>& child : children_) child->parent_ = this;
}

void VTreeNode::LetGoContents(HeldContents held) {
  for (VRef<VTreeNode>& child : held.children) child->parent_ = nullptr;
  for (VRef<VData>& object : held.data) object->RemoveOwner(this);
  held.children.clear();
  held.data.clear();
}

void VTreeNode::ReleaseDataAt(size_t index) {
  VRef<VData> released = std::move(data_[index]);
  data_.erase(data_.begin() + static_cast<std::ptrdiff_t>(index));
  if (cursor_data_ > index) --cursor_data_;
  released->RemoveOwner(this);
}

void VTreeNode::ClearDataArray() {
  // The objects have been handed to other folders, which hold their own references; this
  // folder only stops being one of their owners.
  std::vector<VRef<VData>> data;
  data.swap(data_);
  cursor_data_ = 0;
  for (VRef<VData>& object : data) object->RemoveOwner(this);
}

void VTreeNode::AddElement(VDataBarElement* element) {
  if (auto* folder = dynamic_cast<VTreeNode*>(element)) {
    AddChild(folder, true);
  } else if (auto* data = dynamic_cast<VData*>(element)) {
    AddData(data);
  }
}

void VTreeNode::AddData(VData* data) {
  data_.emplace_back(data);
  data->AddOwner(this);
  if (KeyPrefix* kept = g_read_key_prefix; kept && kept->folder == this && kept->unread == data)
      [[likely]] {
    // The object's record, read next, holds its key; the folder read marks the data modified
    // once for all its objects.
    kept->unread = nullptr;
    kept->unread_number = data_.size();
    return;
  }
  GiveDataKey(*data, data_.size());
  MarkReportModified(*this);
}

void VTreeNode::GiveDataKey(VData& data, size_t number) const {
  std::string made;
  const std::string& prefix = DataKeyPrefix(*this, made);
  // The key is put together in one buffer and handed over whole.
  char digits[24];
  const char* digits_end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const size_t digits_size = static_cast<size_t>(digits_end - digits);
  std::string key(prefix.size() + digits_size, '\0');
  std::memcpy(key.data(), prefix.data(), prefix.size());
  std::memcpy(key.data() + prefix.size(), digits, digits_size);
  data.SetKey(std::move(key));
}

bool VTreeNode::RemoveElement(VDataBarElement* element) {
  if (auto* folder = dynamic_cast<VTreeNode*>(element)) {
    VTreeNode* holder = parent_ ? parent_ : this;
    return static_cast<bool>(holder->RemoveChild(folder));
  }
  auto* data = dynamic_cast<VData*>(element);
  if (!data) return false;
  const int32_t index = IndexOfData(data);
  if (index < 0 || !GetDataSource()) return false;
  ReleaseDataAt(static_cast<size_t>(index));
  MarkReportModified(*this);
  return true;
}

void VTreeNode::SetFileInterface(std::unique_ptr<VInterface> importer) {
  file_interface_ = std::move(importer);
}

void VTreeNode::SetDatabaseInfo(std::string section, std::string attribute) {
  db_section_ = std::move(section);
  db_attribute_ = std::move(attribute);
}

std::string VTreeNode::GetAttribute(const std::string& key) const {
  auto it = properties_.find(key);
  return it == properties_.end() ? std::string() : it->second;
}

void VTreeNode::SetAttribute(const std::string& key, const std::string& text) {
  properties_[key] = text;
}

void VTreeNode::SetInfoAttribute(const std::string& name, const std::string& description) {
  // An import rule without a required value would match no trial: it is removed instead.
  if (description.empty()) {
    info_attributes_.erase(name);
    return;
  }
  info_attributes_[name] = description;
}

// ---------------------------------------------------------------- access and searches

VTreeNode* VTreeNode::GetChild(int32_t index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

VData* VTreeNode::GetData(int32_t index) const {
  return data_.at(static_cast<size_t>(index)).get();
}

int32_t VTreeNode::IndexOfData(const VData* data) const {
  for (size_t i = data_.size(); i-- > 0;) {
    if (data_[i].get() == data) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t VTreeNode::CountDataInSubtree() const {
  int32_t count = GetDataCount();
  for (const VRef<VTreeNode>& child : children_) count += child->CountDataInSubtree();
  return count;
}

VTreeNode* VTreeNode::FindNode(const std::string& name, bool exact) {
  const bool hit = exact ? ((saved_name_ && *saved_name_ == name) || GetDisplayName() == name)
                         : GetDisplayName().starts_with(name);
  if (hit) return this;
  for (const VRef<VTreeNode>& child : children_) {
    if (VTreeNode* found = child->FindNode(name, exact)) return found;
  }
  return nullptr;
}

VTreeNode* VTreeNode::FindNodeOfType(uint32_t type) {
  if (GetElementType() == type) return this;
  for (const VRef<VTreeNode>& child : children_) {
    if (VTreeNode* found = child->FindNodeOfType(type)) return found;
  }
  return nullptr;
}

VTreeNode* VTreeNode::FindNthChildOfType(uint32_t type, int32_t n) {
  if (GetElementType() == type && n == 1) return this;
  int32_t seen = 0;
  for (const VRef<VTreeNode>& child : children_) {
    if (child->GetElementType() == type && ++seen == n) return child.get();
  }
  return nullptr;
}

bool VTreeNode::ContainsNodeNamed(const std::string& name) const {
  if (GetDisplayName() == name) return true;
  return std::any_of(children_.begin(), children_.end(),
                     [&name](const VRef<VTreeNode>& c) { return c->ContainsNodeNamed(name); });
}

void VTreeNode::CollectNodesOfType(uint32_t type, std::vector<VTreeNode*>& list) {
  for (const VRef<VTreeNode>& child : children_) {
    if (child->GetElementType() == type) list.push_back(child.get());
    child->CollectNodesOfType(type, list);
  }
}

VData* VTreeNode::FindDataOfType(uint32_t type) const {
  for (size_t i = data_.size(); i-- > 0;) {
    if (data_[i]->GetElementType() == type) return data_[i].get();
  }
  return nullptr;
}

VData* VTreeNode::FindData(const std::string& name, bool use_key, bool recursive) const {
  const bool multimedia = GetElementType() == element_type::kMultimediaFiles;
  for (size_t i = data_.size(); i-- > 0;) {
    const VData& data = *data_[i];
    if (EqualsIgnoringCase(data.GetName(use_key), name) ||
        (multimedia && EqualsIgnoringCase(data.GetName(!use_key), name))) {
      return data_[i].get();
    }
  }
  if (GetElementType() == element_type::kTextFiles) {
    // "Text Files N" names the N-th text of the folder.
    const std::string prefix = TypeText(element_type::kTextFiles);
    if (!prefix.empty() && name.starts_with(prefix) && name.size() > prefix.size() + 1) {
      const long n = std::strtol(name.c_str() + prefix.size() + 1, nullptr, 10);
      if (n >= 1 && n <= GetDataCount()) return data_[static_cast<size_t>(n - 1)].get();
    }
  }
  if (recursive) {
    for (const VRef<VTreeNode>& child : children_) {
      if (VData* found = child->FindData(name, use_key, true)) return found;
    }
  }
  return nullptr;
}

VTreeNode* VTreeNode::FindHolderOfData(const VData* data) {
  if (HoldsData(data)) return this;
  for (const VRef<VTreeNode>& child : children_) {
    if (VTreeNode* found = child->FindHolderOfData(data)) return found;
  }
  return nullptr;
}

VTreeNode* VTreeNode::FindAncestorOfType(uint32_t type) {
  for (VTreeNode* node = this; node; node = node->parent_) {
    const uint32_t own = node->GetElementType();
    if (own == type || (type == element_type::kFile && element_type::IsTrial(own))) return node;
  }
  return nullptr;
}

bool VTreeNode::IsAncestorOf(const VDataBarElement* element) const {
  for (const VDataBarElement* e = element; e; e = e->GetParent()) {
    if (e == this) return true;
  }
  return false;
}

VTreeNode* VTreeNode::GetRoot() {
  VTreeNode* node = this;
  while (node->parent_) node = node->parent_;
  return node;
}

VTreeNode* VTreeNode::GetTopLevelNode() {
  if (!parent_) return nullptr;
  VTreeNode* node = this;
  while (node->parent_->parent_) node = node->parent_;
  return node;
}

std::string VTreeNode::GetTopLevelName() {
  VTreeNode* top = GetTopLevelNode();
  return top ? top->GetDisplayName() : std::string();
}

VTreeNode* VTreeNode::FindSubjectNode(bool search) {
  if (VTreeNode* found = FindAncestorOfType(element_type::kSubjectData)) return found;
  if (!search) return nullptr;
  if (VTreeNode* below = FindNodeOfType(element_type::kSubjectData)) return below;
  VTreeNode* trial = FindAncestorOfType(element_type::kFile);
  return trial ? trial->FindNodeOfType(element_type::kSubjectData) : nullptr;
}

VInterface* VTreeNode::FindInterfaceFile(bool walk_up) {
  for (VTreeNode* node = this; node; node = walk_up ? node->parent_ : nullptr) {
    if (node->file_interface_) return node->file_interface_.get();
  }
  return nullptr;
}

std::string VTreeNode::MakeUniqueDataName(const std::string& base) const {
  size_t digits = base.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(base[digits - 1]))) --digits;
  const std::string stem = base.substr(0, digits);
  uint32_t number = digits < base.size()
                        ? static_cast<uint32_t>(std::strtoul(base.c_str() + digits, nullptr, 10))
                        : 0;
  for (;;) {
    const std::string name = stem + std::to_string(++number);
    if (!FindData(name, false, true)) return name;
  }
}

// ---------------------------------------------------------------- iteration and passes

void VTreeNode::ResetIterator() { cursor_child_ = cursor_data_ = 0; }

VDataBarElement* VTreeNode::NextElement() {
  if (cursor_child_ < children_.size()) return children_[cursor_child_++].get();
  if (cursor_data_ < data_.size()) return data_[cursor_data_++].get();
  return nullptr;
}

VTreeNode* VTreeNode::NextChild() {
  if (cursor_child_ < children_.size()) return children_[cursor_child_++].get();
  return nullptr;
}

void VTreeNode::SetDataProperty(const std::string& name, const std::string& name_prefix,
                                const VType* value) {
  for (const VRef<VTreeNode>& child : children_) child->SetDataProperty(name, name_prefix, value);
  for (size_t i = data_.size(); i-- > 0;) data_[i]->SetProperty(name, name_prefix, value);
}

void VTreeNode::InvalidateAllData(VObservationNode* view) {
  for (const VRef<VTreeNode>& child : children_) child->InvalidateAllData(view);
  for (const VRef<VData>& data : data_) data->Invalidate(view);
}

void VTreeNode::CheckFileTimes() {
  // An importer whose file is gone is dropped; the folder keeps the data it has.
  if (file_interface_ && !file_interface_->CheckFileTime(*this)) file_interface_.reset();
  for (const VRef<VTreeNode>& child : children_) child->CheckFileTimes();
}

void VTreeNode::PruneEmptyFolders() {
  for (size_t i = 0; i < children_.size();) {
    VTreeNode& child = *children_[i];
    child.PruneEmptyFolders();
    if (child.children_.empty() && child.data_.empty() && !child.IsSegmentNode()) {
      VRef<VTreeNode> pruned = std::move(children_[i]);
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      pruned->parent_ = nullptr;
    } else {
      ++i;
    }
  }
  ResetIterator();
}

bool VTreeNode::ResolveReferences() {
  for (const VRef<VTreeNode>& child : children_) child->ResolveReferences();
  // Right after a read the data objects are no longer in the cache, and the call to each is
  // decided by the object itself: the objects further on are fetched meanwhile, far enough
  // ahead for the fetch from memory to arrive before the call (a call takes a few nanoseconds).
  constexpr size_t kAhead = 32;
  for (size_t i = 0; i < data_.size() && i < kAhead; ++i) __builtin_prefetch(data_[i].get());
  for (size_t i = 0; i < data_.size();) {
    if (i + kAhead < data_.size()) __builtin_prefetch(data_[i + kAhead].get());
    if (data_[i]->ResolveReferences()) {
      ++i;
    } else {
      ReleaseDataAt(i);
    }
  }
  return true;
}

// ---------------------------------------------------------------- paths

std::string VTreeNode::GetPath(bool use_key, int32_t path_style) const {
  const std::string name = GetName(use_key);
  if (!parent_) return name + "/";
  if (!parent_->parent_ && use_key && path_style) {
    return parent_->GetPath(use_key, path_style) + ActivePrefix(name.size()) + "/";
  }
  return parent_->GetPath(use_key, path_style) + name + "/";
}

VDataBarElement* VTreeNode::MatchesPath(std::string& path, bool use_key) {
  if (path.find('/', 1) == std::string::npos) return nullptr;
  const std::string name = GetName(use_key);
  const size_t n = name.size();
  if (n > 1 && path.compare(0, n - 1, ActivePrefix(n - 1)) == 0) {
    // The trial-neutral form: only the trial selected on the data bar answers to it.
    VDataSource* active = VDataModelServices::Get().GetActiveDataSource();
    if (!active || active->GetSelectedTrial() != this) return nullptr;
  } else if (path.compare(0, n, name) != 0 || path.size() <= n || path[n] != '/') {
    return nullptr;
  }
  path.erase(0, n + 1);
  if (path.empty()) return this;
  if (VData* data = FindData(path, use_key, false)) return data;
  for (const VRef<VTreeNode>& child : children_) {
    // Each child starts from the same remaining path, also when a sibling matched part of it.
    std::string rest = path;
    if (VDataBarElement* found = child->MatchesPath(rest, use_key)) {
      path = std::move(rest);
      return found;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------- record

void VTreeNode::Write(VObjectStreamer& stream) {
  const WriteDepth depth(stream, *this);
  const std::vector<KeptPoint> kept =
      IsPlaceholder() ? KeptPoints(stream) : std::vector<KeptPoint>();
  stream.WriteByte(kept.empty() ? kRecordVersion : kKeptPointsVersion);
  VDataBarElement::Write(stream);
  stream.WriteBool(node_file_flag_);
  stream.WriteInt(GetChildCount());
  for (const VRef<VTreeNode>& child : children_) {
    stream.WriteString(child->GetClassName());
    child->Write(stream);
  }
  stream.WriteString(db_section_);
  stream.WriteString(db_attribute_);
  stream.WriteBool(placeholder_ != 0);

  bool importer_restores_data = false;
  if (file_interface_ && !IsPlaceholder()) {
    if (file_interface_->StoresRelativePath() && stream.GetDocument()) {
      VDataSource* source = dynamic_cast<VDataSource*>(stream.GetDocument());
      if (!source) source = GetDataSource();
      if (source) file_interface_->SetPath(source->MakeRelativePath(file_interface_->GetPath()));
    }
    stream.WriteBool(true);
    stream.WriteString(file_interface_->GetTypeTag());
    importer_restores_data = file_interface_->WriteTo(stream, *this);
  } else {
    stream.WriteBool(false);
  }

  stream.WriteBool(!importer_restores_data);
  if (!importer_restores_data && !IsPlaceholder()) {
    stream.WriteInt(GetDataCount());
    for (const VRef<VData>& data : data_) {
      stream.WriteString(data->GetClassName());
      data->Write(stream);
    }
  } else if (!kept.empty()) {
    stream.WriteInt(static_cast<int32_t>(kept.size()));
    for (const KeptPoint& point : kept) {
      stream.WriteString(point.class_name);
      stream.WriteBuffer(point.record);
    }
  }

  stream.WriteInt(static_cast<int32_t>(properties_.size()));
  for (const auto& [key, value] : properties_) {
    stream.WriteString(key);
    stream.WriteString(value);
  }
  stream.WriteString(info_section_);
  stream.WriteUInt(static_cast<uint32_t>(info_attributes_.size()));
  for (const auto& [name, description] : info_attributes_) {
    stream.WriteString(name);
    stream.WriteString(description);
  }
}

void VTreeNode::Read(VObjectStreamer& stream) {
  const ReadDepth depth(stream);
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kKeptPointsVersion) stream.FailUnknownVersion(version);
  VDataBarElement::Read(stream);
  node_file_flag_ = 0;
  if (version >= 4) stream.ReadBool(node_file_flag_);

  const VDataClassFactory& factory = VDataClassFactory::Get();
  auto fail_class = [&stream](const std::string& class_name) {
    stream.FailWithText(resources::ids::kTreeCannotCreateClass,
                        LoadMessageText(resources::ids::kTreeCannotCreateClass, {class_name}));
  };

  // One buffer for the class names before the records: most are too long to be kept inside
  // a string, and a new one for each record would be allocated and freed again.
  std::string class_name;
  bool plain_class_name = false;
  // The lists take their stored length at once, up to a bound, so that a damaged count fails
  // on the missing records instead of reserving memory for them.
  static constexpr size_t kReserveLimit = 4096;
  const auto reserve = [](auto& list, int32_t count) {
    if (count > 0) list.reserve(list.size() + std::min(static_cast<size_t>(count), kReserveLimit));
  };
  // How far ahead of the record being read its data's bytes are fetched, and how many.
  static constexpr size_t kRecordsAhead = 1024;
  static constexpr size_t kFetchedBytes = 512;
  int32_t child_count = 0;
  stream.ReadInt(child_count);
  reserve(children_, child_count);
  for (int32_t i = 0; i < child_count; ++i) {
    stream.ReadString(class_name);
    VRef<VTreeNode> child = factory.CreateTreeNode(class_name);
    if (!child) fail_class(class_name);
    AddChild(child.get(), false);
    child->Read(stream);
  }

  db_section_.clear();
  db_attribute_.clear();
  if (version >= 2) {
    stream.ReadString(db_section_);
    stream.ReadString(db_attribute_);
  }
  int32_t placeholder = 0;
  stream.ReadBool(placeholder);
  placeholder_ = placeholder;

  bool has_importer = false;
  stream.ReadBool(has_importer);
  if (has_importer) {
    std::string tag;
    stream.ReadString(tag);
    std::unique_ptr<VInterface> importer = VDataModelServices::Get().CreateInterface(tag);
    if (!importer) {
      stream.FailWithText(resources::ids::kExceptionCouldNotCreateData,
                          LoadMessageText(resources::ids::kExceptionCouldNotCreateData, {tag}));
    }
    file_interface_ = std::move(importer);
    file_interface_->ReadFrom(stream, *this);
  }

  bool has_data = false;
  stream.ReadBool(has_data);
  kept_points_.clear();
  if (has_data && IsPlaceholder() && version >= kKeptPointsVersion) {
    int32_t count = 0;
    stream.ReadInt(count);
    if (count < 0) stream.Fail(resources::ids::kStreamUnknownFormat);
    for (int32_t i = 0; i < count; ++i) {
      KeptPoint point;
      stream.ReadString(point.class_name);
      stream.ReadBuffer(point.record);
      if (!VDataClassFactory::Get().CreateData(point.class_name)) fail_class(point.class_name);
      kept_points_.push_back(std::move(point));
    }
  } else if (has_data && !IsPlaceholder()) {
    ReadingDataOf reading(*this);
    int32_t data_count = 0;
    stream.ReadInt(data_count);
    reserve(data_, data_count);
    for (int32_t i = 0; i < data_count; ++i) {
      // The bytes of the records a few objects on are fetched meanwhile: making and filling
      // each object pushes the stream's buffer out of the nearest caches.
      if (const char* at = stream.PeekBuffered(kRecordsAhead + kFetchedBytes)) {
        for (size_t k = 0; k < kFetchedBytes; k += 64) __builtin_prefetch(at + kRecordsAhead + k);
      }
      ReadClassName(stream, class_name, plain_class_name);
      VRef<VData> data = factory.CreateData(class_name);
      if (!data) fail_class(class_name);
      reading.Expect(data.get());
      AddData(data.get());
      const size_t number = reading.AddedWithoutKey();
      reading.Expect(nullptr);
      data->Read(stream);
      // A class whose record holds no element record keeps the key its adding gives.
      if (number != 0 && !data->key_read_) GiveDataKey(*data, number);
    }
    if (data_count > 0) MarkReportModified(*this);
  }

  if (version >= 3) {
    properties_.clear();
    int32_t property_count = 0;
    stream.ReadInt(property_count);
    for (int32_t i = 0; i < property_count; ++i) {
      std::string key;
      std::string value;
      stream.ReadString(key);
      stream.ReadString(value);
      properties_[key] = value;
    }
  }
  if (version >= 5) {
    stream.ReadString(info_section_);
    uint32_t attribute_count = 0;
    stream.ReadUInt(attribute_count);
    for (uint32_t i = 0; i < attribute_count; ++i) {
      std::string name;
      std::string description;
      stream.ReadString(name);
      stream.ReadString(description);
      info_attributes_.insert({name, description});
    }
  }

  // The viewer reads folders as they were stored.
  VDataModelServices& services = VDataModelServices::Get();
  if (services.IsViewer()) return;
  services.RefreshFromDataManagement(*this);

  // Older templates named a placeholder's database attribute directly; it becomes the folder's
  // info attribute.
  if (version <= 4 && IsPlaceholder() && !db_section_.empty() && !db_attribute_.empty()) {
    info_section_ = db_section_;
    info_attributes_[db_attribute_] = GetDescriptionText();
  }
}
