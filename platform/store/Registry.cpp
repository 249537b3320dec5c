/*
 * Keeps each hive as a tree of keys in memory, backed by a text file that is read again when its
 * stamp differs. Lookups go through refreshed(). Changes go through modify(), which applies an
 * edit to the tree, queues it in pending and, unless a batch is open, has write_pending() rewrite
 * the file under the folder lock. When another process wrote the file in between, load() replaces
 * the tree and the queued edits run again on it, so an edit must own what it names and be
 * repeatable. The trees, the queues and batch_depth_ are guarded by mutex_.
 */
#include "platform/store/Registry.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/files/WholeFile.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FolderLock.h"

namespace plat::store {

namespace {

// Indexed by the numeric value of Hive, as hives_ is, so the order must follow the enum.
constexpr const char* kHiveNames[] = {"user", "machine", "classes"};

// Tells one state of a hive file from another. A file renamed into place usually has another
// inode, so even a rewrite of equal size within one clock tick shows.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtime_sec = 0;
  int64_t mtime_nsec = 0;
  bool operator==(const FileStamp&) const = default;
};

// A missing file gives the default stamp. Two of these compare equal, so a hive without a file is
// not loaded again at every look.
FileStamp stamp_of(const std::string& path) {
  FileStamp s;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime_sec = st.st_mtim.tv_sec;
  s.mtime_nsec = st.st_mtim.tv_nsec;
  return s;
}

// Key path components; nothing when a name holds a control character, which the file's key
// lines cannot carry.
std::optional<std::vector<std::string>> split_path(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t sep = path.find('\\', start);
    const size_t end = sep == std::string_view::npos ? path.size() : sep;
    // Empty components are dropped: "\A\\B\" gives A and B, and "" gives no parts, which callers
    // take as the hive's root.
    if (end > start) {
      std::string part(path.substr(start, end - start));
      for (unsigned char c : part) {
        if (c < 0x20 || c == 0x7F) return std::nullopt;
      }
      parts.push_back(std::move(part));
    }
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  return parts;
}

// The result must stay on one line, because load() reads the file line by line. A control
// character without a short form becomes \x and two hex digits, 0x1B giving \x1b. Bytes from 0x80
// up pass unchanged, so UTF-8 text stays legible in the file.
void append_quoted(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (unsigned char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at `pos` (which holds the opening quote) and moves past its closing quote.
std::optional<std::string> parse_quoted(std::string_view line, size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (size_t i = pos + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      pos = i + 1;
      return out;
    }
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i >= line.size()) return std::nullopt;
    switch (line[i]) {
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'x': {
        // Here i stands on the "x" and both digits must still lie within the line. For \x1b the
        // result is 1 * 16 + 11 = 27.
        if (i + 2 >= line.size()) return std::nullopt;
        const int hi = hex_digit(line[i + 1]);
        const int lo = hex_digit(line[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        out.push_back(line[i]);
    }
  }
  // The line ended without a closing quote; pos is left where it was.
  return std::nullopt;
}

// Writes the form parse_value() reads back: the number 42 becomes dword:0000002a, the bytes 1 and
// 255 become hex:01,ff.
std::string format_value(const RegValue& value) {
  std::string out;
  switch (value.type()) {
    case ValueType::String:
      append_quoted(out, value.text());
      break;
    case ValueType::Number: {
      char buffer[24];
      std::snprintf(buffer, sizeof buffer, "dword:%08x", value.number());
      out = buffer;
      break;
    }
    case ValueType::Binary: {
      out = "hex:";
      char buffer[4];
      for (size_t i = 0; i < value.bytes().size(); ++i) {
        std::snprintf(buffer, sizeof buffer, i == 0 ? "%02x" : ",%02x", value.bytes()[i]);
        out += buffer;
      }
      break;
    }
    case ValueType::MultiString:
      out = "multi:";
      for (size_t i = 0; i < value.strings().size(); ++i) {
        if (i > 0) out.push_back(',');
        append_quoted(out, value.strings()[i]);
      }
      break;
  }
  return out;
}

// Takes somewhat more than format_value() writes, such as upper-case hex digits or a shorter
// dword:2a, but refuses the whole value when any part of it does not fit.
std::optional<RegValue> parse_value(std::string_view data) {
  if (!data.empty() && data[0] == '"') {
    size_t pos = 0;
    auto text = parse_quoted(data, pos);
    // The closing quote must end the data; even a trailing blank makes the value unreadable.
    if (!text || pos != data.size()) return std::nullopt;
    return RegValue::string(std::move(*text));
  }
  if (data.starts_with("dword:")) {
    const std::string_view digits = data.substr(6);
    // Eight hex digits fill 32 bits exactly, so the loop below cannot overflow n.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint32_t n = 0;
    for (char c : digits) {
      const int d = hex_digit(c);
      if (d < 0) return std::nullopt;
      n = n * 16 + static_cast<uint32_t>(d);
    }
    return RegValue::number(n);
  }
  if (data.starts_with("hex:")) {
    std::vector<uint8_t> bytes;
    std::string_view rest = data.substr(4);
    while (!rest.empty()) {
      if (rest.size() < 2) return std::nullopt;
      const int hi = hex_digit(rest[0]);
      const int lo = hex_digit(rest[1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
      rest.remove_prefix(2);
      if (!rest.empty()) {
        if (rest[0] != ',') return std::nullopt;
        rest.remove_prefix(1);
        // A comma must be followed by another byte. A bare "hex:" never gets here and stands for
        // an empty binary value.
        if (rest.empty()) return std::nullopt;
      }
    }
    return RegValue::binary(std::move(bytes));
  }
  if (data.starts_with("multi:")) {
    std::vector<std::string> strings;
    size_t pos = 6;
    // A bare "multi:" is an empty list, while a list of one empty string is multi:"", so the two
    // stay distinct in the file.
    while (pos < data.size()) {
      auto text = parse_quoted(data, pos);
      if (!text) return std::nullopt;
      strings.push_back(std::move(*text));
      if (pos < data.size()) {
        if (data[pos] != ',') return std::nullopt;
        ++pos;
        if (pos == data.size()) return std::nullopt;
      }
    }
    return RegValue::multi_string(std::move(strings));
  }
  return std::nullopt;
}

}  // namespace

// One key. The map by folded name gives lookups that ignore case and a sorted enumeration; the
// vector keeps values in the order they were made, at the price of a linear search.
struct Registry::Node {
  std::string name;
  std::vector<std::pair<std::string, RegValue>> values;
  std::map<std::string, std::unique_ptr<Node>> children;  // by folded name

  Node* child(std::string_view child_name) {
    const auto it = children.find(files::fold_case(child_name));
    return it == children.end() ? nullptr : it->second.get();
  }
  Node& add_child(std::string_view child_name, bool& created) {
    // The subscript makes an empty slot for an unknown name, so a null slot means the key is new.
    // An existing key keeps its first spelling: adding "SOFTWARE" after "Software" returns the
    // same node with created false.
    auto& slot = children[files::fold_case(child_name)];
    created = slot == nullptr;
    if (created) {
      slot = std::make_unique<Node>();
      slot->name = std::string(child_name);
    }
    return *slot;
  }
  std::vector<std::pair<std::string, RegValue>>::iterator find_value(std::string_view value_name) {
    for (auto it = values.begin(); it != values.end(); ++it) {
      if (files::equal_ignoring_case(it->first, value_name)) return it;
    }
    return values.end();
  }
};

// One hive as this store sees it. While loaded and readable hold, root is the file's content at
// stamp with the pending changes applied.
struct Registry::HiveState {
  Node root;  // the file as last read, with the pending changes made on it
  // Set to false to make refreshed() read the file again, whatever the stamp says.
  bool loaded = false;
  bool readable = true;  // false: the file exists but cannot be read, so nothing may replace it
  // The changes not yet written, in order: made again on the file when another process has
  // rewritten it since it was read.
  std::vector<std::function<Change(Node&)>> pending;
  FileStamp stamp;
};

namespace {

// A template because Registry::Node is private: a free function cannot name the type but can have
// it deduced. find_node() does the same.
template <typename NodeType>
void write_node(std::string& out, const NodeType& node, const std::string& path, bool is_root) {
  // Each key below the root gets its heading even without values, since an empty key would
  // otherwise be lost at the next load. The root's "[]" appears only when it holds values.
  if (!is_root || !node.values.empty()) {
    out.push_back('[');
    out += path;
    out += "]\n";
    for (const auto& [name, value] : node.values) {
      // "@" stands for the empty name of the default value; load() turns it back.
      if (name.empty()) {
        out += "@";
      } else {
        append_quoted(out, name);
      }
      out.push_back('=');
      out += format_value(value);
      out.push_back('\n');
    }
    out += "\n";
  }
  for (const auto& [folded, child] : node.children) {
    // Top-level keys start the path without a separator, giving "A" and below it "A\B".
    write_node(out, *child, is_root ? child->name : path + "\\" + child->name, false);
  }
}

}  // namespace

Registry& Registry::current() {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Registry>> registries;
  const std::string folder = default_folder();
  std::lock_guard guard(mutex);
  // Entries are never removed, which keeps returned references valid. The mutex covers lookup and
  // creation together, so two threads cannot make two registries for one folder.
  auto& slot = registries[folder];
  if (!slot) slot = std::make_unique<Registry>(folder);
  return *slot;
}

std::string Registry::default_folder() {
  const char* config = ::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over in favour of HOME, as an unset one is.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/korvath/registry";
  const char* home = ::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/korvath/registry";
}

Registry::Registry(std::string folder, std::chrono::milliseconds lock_wait)
    : folder_(std::move(folder)), lock_wait_(lock_wait) {
  for (auto& hive : hives_) hive = std::make_unique<HiveState>();
}

Registry::~Registry() = default;

std::string Registry::hive_file(Hive hive) const {
  return folder_ + "/" + kHiveNames[static_cast<size_t>(hive)] + ".reg";
}

// Replaces the tree by the file's content but leaves pending alone; refreshed() applies those
// changes afterwards. A line that cannot be read is skipped without giving up the rest. Skipped
// lines and comments are not in the tree, so the next rewrite does not carry them over.
bool Registry::load(Hive hive) {
  HiveState& state = *hives_[static_cast<size_t>(hive)];
  const std::string path = hive_file(hive);
  state.root = Node{};
  state.loaded = true;
  state.readable = true;
  // Taken before the read: if the file changes in between, the stamp is the older one and the next
  // look loads again. The other order could pair old content with a new stamp and hide the change.
  state.stamp = stamp_of(path);
  // No file is a valid, empty hive, so this counts as success and pending changes are still
  // applied.
  if (!state.stamp.exists) return true;
  std::optional<std::string> text =
      files::read_whole_file(path, files::whole_file_limit::kSettings);
  if (!text) {
    state.readable = false;
    return false;
  }
  std::istringstream in(std::move(*text));
  // Values ahead of the first key line belong to the root.
  Node* key = &state.root;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';') continue;
    const std::string_view text = std::string_view(line).substr(first);
    if (text[0] == '[') {
      // The last bracket closes the key, so names may contain one themselves: "[A]B]" names the
      // key "A]B".
      const size_t close = text.rfind(']');
      const auto parts =
          split_path(text.substr(1, close == std::string_view::npos ? 0 : close - 1));
      key = nullptr;
      if (close == std::string_view::npos || !parts)
        continue;  // an unreadable key line: skip its values
      key = &state.root;
      for (const auto& part : *parts) {
        bool created = false;
        key = &key->add_child(part, created);
      }
      continue;
    }
    if (key == nullptr) continue;
    std::string name;
    size_t pos = 0;
    if (text[0] == '@') {
      pos = 1;
    } else {
      auto quoted = parse_quoted(text, pos);
      if (!quoted) continue;
      name = std::move(*quoted);
    }
    if (pos >= text.size() || text[pos] != '=') continue;
    auto value = parse_value(text.substr(pos + 1));
    if (!value) continue;
    // When a name occurs twice under a key, the later value wins but keeps the place of the
    // earlier one.
    const auto it = key->find_value(name);
    if (it != key->values.end()) {
      it->second = std::move(*value);
    } else {
      key->values.emplace_back(std::move(name), std::move(*value));
    }
  }
  return true;
}

// Rewrites the whole file from the tree, so the caller must hold the folder lock and have called
// refreshed() under it; otherwise another process's changes would be overwritten.
bool Registry::save(Hive hive) {
  HiveState& state = *hives_[static_cast<size_t>(hive)];
  std::string out = std::string("; Korvath registry, hive \"") +
                    kHiveNames[static_cast<size_t>(hive)] +
                    "\". Written by the programs; edit only while none runs.\n\n";
  write_node(out, state.root, "", true);
  const std::string path = hive_file(hive);
  // The hives are the user's own, like the rest of a private configuration.
  if (!replace_file_contents(path, out, 0600)) {
    // What is on disk stands; the next look reads it again.
    state.loaded = false;
    state.pending.clear();
    return false;
  }
  state.pending.clear();
  // Stamps the file just written, so the next look does not load this store's own output. The
  // folder lock, still held, keeps other stores from writing in between.
  state.stamp = stamp_of(path);
  return true;
}

bool Registry::make_folder() {
  if (files::folder_exists(folder_)) return true;
  const std::string parent = folder_of(folder_);
  if (!files::make_folders(parent)) return false;
  // A failed mkdir may mean that another process made the folder first, so its existence decides.
  return ::mkdir(folder_.c_str(), 0700) == 0 || files::folder_exists(folder_);
}

// The caller must hold mutex_. A later call for the same hive may rebuild the tree, so node
// pointers must not be kept across calls.
Registry::HiveState& Registry::refreshed(Hive hive) {
  HiveState& state = *hives_[static_cast<size_t>(hive)];
  if (state.loaded && stamp_of(hive_file(hive)) == state.stamp) return state;
  if (load(hive)) {
    // What this store changed since stays changed; a change the other process made moot (a
    // value it deleted already) does nothing.
    for (const auto& change : state.pending) change(state.root);
  }
  return state;
}

// The edit keeps copies of what it names: it is made again when another process rewrites the
// hive before this one's change is written.
template <typename Edit>
bool Registry::modify(Hive hive, Edit edit) {
  std::lock_guard guard(mutex_);
  HiveState& state = refreshed(hive);
  if (!state.readable) return false;
  // An edit that fails must do so before it touches the tree: nothing is undone, and the edit is
  // not queued.
  const Change change = edit(state.root);
  if (change == Change::Failed) return false;
  if (change == Change::None) return true;
  state.pending.emplace_back(std::move(edit));
  // Inside a batch, true means only that the change was accepted; commit() tells whether it was
  // written.
  if (batch_depth_ > 0) return true;
  return write_pending();
}

bool Registry::write_now() {
  std::lock_guard guard(mutex_);
  // Passes by the batch_depth_ test of modify() and leaves the depth alone, so an open batch
  // simply goes on.
  return write_pending();
}

// The caller must hold mutex_. False covers two outcomes: after a lock timeout the changes stay
// queued for the next write, after other failures the affected changes are dropped.
bool Registry::write_pending() {
  bool any = false;
  for (const auto& state : hives_) any = any || !state->pending.empty();
  if (!any) return true;
  // Clearing the queue is not enough, because the trees already carry the changes; resetting
  // loaded makes the next look take the file's content again.
  auto drop_all = [this] {
    for (auto& state : hives_) {
      if (state->pending.empty()) continue;
      state->pending.clear();
      state->loaded = false;
    }
    return false;
  };
  if (!make_folder()) return drop_all();
  const FolderLock lock(folder_, lock_wait_);
  if (!lock.locked()) {
    if (!lock.timed_out()) return drop_all();
    std::fprintf(stderr,
                 "Settings kept in memory, not written: %s stayed locked by another program.\n",
                 folder_.c_str());
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < hives_.size(); ++i) {
    if (hives_[i]->pending.empty()) continue;
    const Hive hive = static_cast<Hive>(i);
    // Under the lock: what another process wrote last is taken in before the rewrite.
    HiveState& state = refreshed(hive);
    // An unreadable file leaves an empty tree behind, and saving that would replace the user's
    // settings.
    if (!state.readable) {
      state.pending.clear();
      ok = false;
      continue;
    }
    // save() stands left of && so that one hive's failure does not keep the next from being
    // written.
    ok = save(hive) && ok;
  }
  return ok;
}

bool Registry::create_key(Hive hive, std::string_view path) {
  const auto parts = split_path(path);
  if (!parts) return false;
  // Captures by value, because the edit can stay in pending after this call has returned.
  return modify(hive, [parts](Node& root) {
    Node* key = &root;
    bool any_created = false;
    for (const auto& part : *parts) {
      bool created = false;
      key = &key->add_child(part, created);
      any_created = any_created || created;
    }
    // When every part existed already, None makes the call succeed without rewriting the file.
    return any_created ? Change::Changed : Change::None;
  });
}

bool Registry::key_exists(Hive hive, std::string_view path) {
  const auto parts = split_path(path);
  if (!parts) return false;
  std::lock_guard guard(mutex_);
  Node* key = &refreshed(hive).root;
  for (const auto& part : *parts) {
    key = key->child(part);
    if (key == nullptr) return false;
  }
  return true;
}

namespace {

// Walks down without creating anything, unlike add_child(). No parts gives the root itself.
template <typename NodeType>
NodeType* find_node(NodeType& root, const std::vector<std::string>& parts) {
  NodeType* key = &root;
  for (const auto& part : parts) {
    key = key->child(part);
    if (key == nullptr) return nullptr;
  }
  return key;
}

}  // namespace

bool Registry::delete_key(Hive hive, std::string_view path) {
  const auto parts = split_path(path);
  // The root cannot be deleted; the check also makes parts->back() valid in the edit.
  if (!parts || parts->empty()) return false;
  return modify(hive, [parts](Node& root) {
    const std::vector<std::string> parent_parts(parts->begin(), parts->end() - 1);
    Node* parent = find_node(root, parent_parts);
    Node* key = parent ? parent->child(parts->back()) : nullptr;
    // Checked anew when the edit is repeated after a reload: if another process has given the key
    // a subkey since, the key stays.
    if (key == nullptr || !key->children.empty()) return Change::Failed;
    parent->children.erase(files::fold_case(parts->back()));
    return Change::Changed;
  });
}

bool Registry::delete_tree(Hive hive, std::string_view path) {
  const auto parts = split_path(path);
  if (!parts || parts->empty()) return false;
  return modify(hive, [parts](Node& root) {
    const std::vector<std::string> parent_parts(parts->begin(), parts->end() - 1);
    Node* parent = find_node(root, parent_parts);
    if (parent == nullptr || parent->child(parts->back()) == nullptr) return Change::Failed;
    // Erasing the entry frees the whole subtree, since each node owns its children.
    parent->children.erase(files::fold_case(parts->back()));
    return Change::Changed;
  });
}

std::vector<std::string> Registry::subkey_names(Hive hive, std::string_view path) {
  std::vector<std::string> names;
  const auto parts = split_path(path);
  if (!parts) return names;
  std::lock_guard guard(mutex_);
  if (Node* key = find_node(refreshed(hive).root, *parts)) {
    // Gives each name as it was first spelled, in the order of the folded names that key the map.
    for (const auto& [folded, child] : key->children) names.push_back(child->name);
  }
  return names;
}

std::vector<std::string> Registry::value_names(Hive hive, std::string_view path) {
  std::vector<std::string> names;
  const auto parts = split_path(path);
  if (!parts) return names;
  std::lock_guard guard(mutex_);
  if (Node* key = find_node(refreshed(hive).root, *parts)) {
    for (const auto& [name, value] : key->values) names.push_back(name);
  }
  return names;
}

std::optional<RegValue> Registry::get_value(Hive hive, std::string_view path,
                                            std::string_view name) {
  const auto parts = split_path(path);
  if (!parts) return std::nullopt;
  std::lock_guard guard(mutex_);
  Node* key = find_node(refreshed(hive).root, *parts);
  if (key == nullptr) return std::nullopt;
  const auto it = key->find_value(name);
  if (it == key->values.end()) return std::nullopt;
  // Returns a copy, which stays valid after the lock is released and the tree is rebuilt.
  return it->second;
}

bool Registry::set_value(Hive hive, std::string_view path, std::string_view name,
                         const RegValue& value) {
  const auto parts = split_path(path);
  if (!parts) return false;
  // Repeated after a reload, this makes the key again if another process deleted it meanwhile.
  return modify(hive, [parts, name = std::string(name), value](Node& root) {
    Node* key = &root;
    bool changed = false;
    for (const auto& part : *parts) {
      bool created = false;
      key = &key->add_child(part, created);
      changed = changed || created;
    }
    const auto it = key->find_value(name);
    if (it == key->values.end()) {
      key->values.emplace_back(name, value);
      return Change::Changed;
    }
    // Storing what is already there costs no rewrite. The comparison includes the type, so the
    // number 1 over the string "1" is a change.
    if (it->second == value) return changed ? Change::Changed : Change::None;
    it->second = value;
    return Change::Changed;
  });
}

bool Registry::delete_value(Hive hive, std::string_view path, std::string_view name) {
  const auto parts = split_path(path);
  if (!parts) return false;
  return modify(hive, [parts, name = std::string(name)](Node& root) {
    Node* key = find_node(root, *parts);
    if (key == nullptr) return Change::Failed;
    const auto it = key->find_value(name);
    // Deleting a value that does not exist reports failure, and nothing is queued.
    if (it == key->values.end()) return Change::Failed;
    key->values.erase(it);
    return Change::Changed;
  });
}

// Locks mutex_ from here until commit(), not just for this scope. The mutex is recursive, so the
// same thread can go on calling the registry; that thread must also end the batch, as only the
// owner may unlock.
Registry::Batch::Batch(Registry& registry) : registry_(registry) {
  registry_.mutex_.lock();
  ++registry_.batch_depth_;
}

// The result is lost here; call commit() first to learn whether the write succeeded.
Registry::Batch::~Batch() { commit(); }

bool Registry::Batch::commit() {
  // A second call, such as the destructor's after an explicit commit, must not lower the depth or
  // unlock again.
  if (done_) return true;
  done_ = true;
  // Runs before the unlock, because it changes the depth and the queues.
  const bool ok = registry_.end_batch();
  registry_.mutex_.unlock();
  return ok;
}

bool Registry::end_batch() {
  // Only the outermost batch writes: going from depth 2 to 1 returns true with nothing written
  // yet, going from 1 to 0 writes everything queued.
  if (--batch_depth_ > 0) return true;
  return write_pending();
}

}  // namespace plat::store
