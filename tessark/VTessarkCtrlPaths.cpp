// Nodes reached by node-file path: the tree expanded down to a path, node files of nodes, and
// the data calls of hosts that know a node only by its node file, which may lie outside the tree.
#include "platform/base/AsciiCase.h"
#include "platform/ctl/TreeView.h"
#include "platform/files/FolderListing.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/VTessarkCtrlArgs.h"

namespace {

namespace ctl = plat::ctl;
namespace paths = tessark::paths;
using plat::com::Variant;
using Item = VTessarkCtrl::Item;

// Node files name their parents; a chain of them that loops is followed this far at most.
constexpr int32_t kMaxParentHops = 64;

// Hosts get text whatever type the value has: a number goes out as its text form. Only two results
// are not text: an error value becomes an error variant, and a value that is nothing becomes an
// empty one, so a host can tell "failed" from "holds nothing".
Variant ToTextVariant(const VTessarkVariant& value) {
  switch (value.type) {
    case VTessarkVariant::VT_BSTR:
      return Variant::from_text(value.text);
    case VTessarkVariant::VT_ERROR:
      return Variant::from_error(static_cast<plat::HResult>(0x80020004u));
    default:
      return value.IsNothing() ? Variant{} : Variant::from_text(value.ToText());
  }
}

using tessark::BstrArg;

// An empty argument counts as 0, not as a mistake. When the conversion fails, status is set and
// out keeps its old value, so the caller has to return at once.
bool Number(const Variant& arg, int32_t& out, plat::HResult& status) {
  const auto number = arg.is_empty() ? std::optional<int32_t>(0) : arg.to_int();
  if (!number) {
    status = plat::kTypeMismatch;
    return false;
  }
  out = *number;
  return true;
}

}  // namespace

// Takes one path component per call and recurses with the rest, which is shorter each time. Only
// the call at the root sees a full path: it must begin with the root folder, which is cut off, and
// a path elsewhere gives 0. With root "/db/", "/db/S1/T1.x.tnf" leaves "S1/T1.x.tnf". The root
// must end in "/", or the first component would be empty and match nothing.
Item VTessarkCtrl::ExpandToPath(std::string path, Item start) {
  if (start == ctl::tvi::kRoot) {
    const std::string& root = m_db.GetRootFolder();
    if (root.empty() || path.size() < root.size() ||
        !plat::ascii_equal_ignoring_case(std::string_view(path).substr(0, root.size()), root)) {
      return 0;
    }
    path.erase(0, root.size());
  }
  const PathStep step = PathChild(start, path, true);
  if (step.child == 0 || step.last) return step.child;
  // PathChild sees only items already in the tree, so the child's level has to be built before the
  // next component is looked for.
  ExpandItem(step.child);
  return ExpandToPath(step.rest, step.child);
}

// Matches the first component against the item texts directly under parent, ignoring ASCII case;
// the first match wins. With skip_unnamed, items without text, such as the blank top item, are
// passed over.
VTessarkCtrl::PathStep VTessarkCtrl::PathChild(Item parent, const std::string& path,
                                               bool skip_unnamed) const {
  PathStep step;
  std::string component;
  const size_t slash = path.find('/');
  if (slash == std::string::npos) {
    component = paths::NamePart(path);
  } else {
    component = path.substr(0, slash);
    step.rest = path.substr(slash + 1);
  }
  for (Item child : ChildrenOf(parent)) {
    const std::string text = ItemText(child);
    if (skip_unnamed && text.empty()) continue;
    if (!plat::ascii_equal_ignoring_case(text, component)) continue;
    step.child = child;
    // A folder node's file lies in the folder named after the node. For "S1/S1.SESSION.tnf" the
    // component is "S1" and the name part of the rest is "S1" again, so the path means the folder
    // node itself and the descent ends here.
    step.last =
        step.rest.empty() || plat::ascii_equal_ignoring_case(paths::NamePart(step.rest), text);
    return step;
  }
  step.rest.clear();
  return step;
}

// Accepts "$" paths: "$/..." is resolved by the database, while "$S1/..." is the root folder
// followed by "S1/...". The look-up expands the tree on its way, so it is not a mere query. The
// result is 0 when nothing is found.
uint32_t VTessarkCtrl::GetNodeIDFromPath(std::string path) {
  if (!path.empty() && path.front() == '$') {
    path = path.size() > 1 && paths::IsSeparator(path[1]) ? m_db.ResolveNodePath(path)
                                                          : m_db.GetRootFolder() + path.substr(1);
  }
  path = paths::Native(path);
  // Tested before the descent, so that a path with nothing on disk builds no levels.
  if (path.empty() || !paths::Exists(path)) return 0;
  return NodeIdOfItem(ExpandToPath(path, ctl::tvi::kRoot));
}

// -1 asks for the database root. 0 and an id that no longer resolves both fall back to
// DataNode(0), then to the root, so a stale id yields another node's path rather than an empty
// one.
std::string VTessarkCtrl::GetTNFNodePath(int32_t node_id) const {
  const SItemInfo* node = nullptr;
  if (node_id != -1) {
    node = node_id != 0 ? ResolveNodeId(static_cast<uint32_t>(node_id)) : nullptr;
    if (node == nullptr) node = DataNode(0);
  }
  if (node == nullptr) node = m_db.GetRoot();
  return m_db.GetNodePath(node, VHierarchyDatabase::kFullPath);
}

// Follows the same fallbacks as GetTNFNodePath, then drops the tag and extension:
// "/db/S1/S1.SESSION.tnf" becomes "/db/S1/S1".
std::string VTessarkCtrl::GetNodePath(int32_t node_id) const {
  const std::string file = GetTNFNodePath(node_id);
  if (file.empty()) return {};
  return paths::FolderPart(file) + paths::NamePart(file);
}

// The tree is tried first. For a node file it does not hold, a record is made in temporary, which
// then owns the result: the pointer is good only while temporary lives. Callers also test
// temporary to learn which case they have.
SItemInfo* VTessarkCtrl::NodeAtPath(const std::string& path,
                                    std::unique_ptr<SItemInfo>& temporary) {
  // PathCallNode passes the same pointer on every hop; a record left from an earlier hop would
  // make a tree node look like one outside the tree.
  temporary.reset();
  if (SItemInfo* node = ResolveNodeId(GetNodeIDFromPath(path))) return node;
  std::string full = path;
  if (!full.empty() && full.front() == '$') full = m_db.ResolveNodePath(full);
  full = paths::Native(full);
  if (!paths::EndsWithText(full, ".tnf") || !paths::Exists(full)) return nullptr;
  temporary = m_db.MakeNode(false);
  m_db.RebindNodeFile(temporary.get(), full);
  // GetParentNode searches by this tag, as a temporary record is not linked into the tree.
  temporary->parentTag = m_db.ReadNodeHeader(full, temporary.get());
  temporary->name = VHierarchyDatabase::GetNodeNamePart(full);
  return temporary.get();
}

std::string VTessarkCtrl::GetTypeFromPath(const std::string& path, bool stereotype) {
  std::unique_ptr<SItemInfo> temporary;
  const SItemInfo* node = NodeAtPath(path, temporary);
  if (node == nullptr || node->type == nullptr) return {};
  return stereotype ? node->type->GetStereotype() : node->type->GetType();
}

// A tree node's parent comes from its parent link, a temporary one's from a search on disk. Empty
// text means no parent to go on to, which ends the climbs of the callers.
std::string VTessarkCtrl::GetParentNode(const std::string& path) {
  std::unique_ptr<SItemInfo> temporary;
  const SItemInfo* node = NodeAtPath(path, temporary);
  if (node == nullptr) return {};
  if (!temporary) {
    const SItemInfo* parent = node->parent;
    if (parent == nullptr || parent == m_db.GetRoot() || parent->type == nullptr ||
        parent->type->GetStereotype().empty()) {
      return {};
    }
    return m_db.GetNodePath(parent, VHierarchyDatabase::kFullPath);
  }
  if (node->parentTag.empty()) return {};
  std::string folder = node->folder;
  // The parent's file is sought beside the node, but a node with its own folder has its parent one
  // level up: from "/x/S1/T1/" the search moves to "/x/S1/". If several files carry the tag, the
  // first listed is taken.
  if (node->type != nullptr && node->type->HasFolder()) paths::ParentFolder(folder);
  const auto files = plat::files::list_names(folder + "*." + node->parentTag + ".tnf");
  return files.empty() ? std::string() : folder + files.front();
}

// Finds the nearest node of node_type, starting with the one at path. An empty node_type, or a
// node without a type, ends the search at once. parent_path receives the last file looked at, from
// which a caller can climb further; it stays at that file even when the result is an ancestor in
// the tree.
SItemInfo* VTessarkCtrl::PathCallNode(const std::string& path, std::string_view node_type,
                                      std::unique_ptr<SItemInfo>& temporary,
                                      std::string& parent_path) {
  std::string current = path;
  for (int32_t hop = 0; hop < kMaxParentHops && !current.empty(); ++hop) {
    SItemInfo* node = NodeAtPath(current, temporary);
    if (node == nullptr) return nullptr;
    parent_path = current;
    if (node_type.empty() || node->type == nullptr || node->type->GetStereotype() == node_type) {
      return node;
    }
    // Outside the tree each hop goes through the parent's file. That file may belong to a tree
    // node, and the next pass then finishes by parent links.
    if (temporary) {
      current = GetParentNode(current);
      continue;
    }
    while (node != m_db.GetRoot() && node->parent != nullptr &&
           (node->type == nullptr || node->type->GetStereotype() != node_type)) {
      node = node->parent;
    }
    // The walk also stops at the root or at a node without a parent; the root then answers for a
    // type that no ancestor has.
    if (node->type == nullptr || node->type->GetStereotype() != node_type) node = m_db.GetRoot();
    return node;
  }
  return nullptr;
}

// A node outside the tree that gives an error passes the question to its parent's file; a tree
// node's answer is final, error or not. An empty path gives nothing, while an unknown node or a
// chain that runs out gives an error.
VTessarkVariant VTessarkCtrl::GetDiscreteDataFromPath(const std::string& path,
                                                      std::string_view node_type,
                                                      const std::string& data_type,
                                                      const std::string& set,
                                                      std::string_view variable) {
  if (path.empty()) return {};
  std::string current = path;
  for (int32_t hop = 0; hop < kMaxParentHops && !current.empty(); ++hop) {
    std::unique_ptr<SItemInfo> temporary;
    std::string resolved;
    SItemInfo* node = PathCallNode(current, node_type, temporary, resolved);
    if (node == nullptr) return VTessarkVariant::Error();
    VTessarkVariant value = DiscreteDataOf(node, false, data_type, set, variable);
    if (value.type != VTessarkVariant::VT_ERROR || !temporary) return value;
    // Climbs from resolved, not current: PathCallNode may have passed several files already, and
    // starting from current would find the same node again.
    current = GetParentNode(resolved);
  }
  return VTessarkVariant::Error();
}

// Asks one node only; unlike GetDiscreteDataFromPath, it does not go on to the parent after an
// error.
VTessarkVariant VTessarkCtrl::EnumDiscreteDataFromPath(const std::string& path,
                                                       std::string_view node_type,
                                                       const std::string& data_type,
                                                       std::string_view variable) {
  if (path.empty()) return {};
  std::unique_ptr<SItemInfo> temporary;
  std::string resolved;
  return EnumerateOf(PathCallNode(path, node_type, temporary, resolved), data_type, variable);
}

// The handlers index their arguments without checking how many came, so the count registered must
// cover the highest index used. When a conversion fails they return an empty variant and leave the
// reason in the status.
void VTessarkCtrl::AddPathMembers() {
  using Args = std::vector<Variant>;
  using plat::HResult;
  const auto add = [this](int32_t id, const char* name, size_t count,
                          plat::com::DispatchTable::Handler handler) {
    m_dispatch.add({id, name, count, plat::com::dispatch_flags::kMethod, std::move(handler)});
  };
  add(kDispGetNodePath, "GetNodePath", 1, [this](Args& a, HResult& s) {
    int32_t id = 0;
    if (!Number(a[0], id, s)) return Variant{};
    return Variant::from_text(GetNodePath(id));
  });
  add(kDispGetTNFNodePath, "GetTNFNodePath", 1, [this](Args& a, HResult& s) {
    int32_t id = 0;
    if (!Number(a[0], id, s)) return Variant{};
    return Variant::from_text(GetTNFNodePath(id));
  });
  add(kDispGetNodeIDFromPath, "GetNodeIDFromPath", 1, [this](Args& a, HResult& s) {
    std::string path;
    if (!BstrArg(a[0], path, s)) return Variant{};
    return Variant::from_int(static_cast<int32_t>(GetNodeIDFromPath(path)));
  });
  add(kDispGetParentNode, "GetParentNode", 1, [this](Args& a, HResult& s) {
    std::string path;
    if (!BstrArg(a[0], path, s)) return Variant{};
    return Variant::from_text(GetParentNode(path));
  });
  add(kDispGetTypeFromPath, "GetTypeFromPath", 2, [this](Args& a, HResult& s) {
    std::string path;
    int32_t stereotype = 0;
    if (!BstrArg(a[0], path, s) || !Number(a[1], stereotype, s)) return Variant{};
    return Variant::from_text(GetTypeFromPath(path, stereotype != 0));
  });
  add(kDispGetDiscreteDataFromPath, "GetDiscreteDataFromPath", 5, [this](Args& a, HResult& s) {
    std::string path, node_type, data_type, set, variable;
    // The conversions stop at the first that fails, so the status is that of the first bad
    // argument.
    if (!BstrArg(a[0], path, s) || !BstrArg(a[1], node_type, s) || !BstrArg(a[2], data_type, s) ||
        !BstrArg(a[3], set, s) || !BstrArg(a[4], variable, s)) {
      return Variant{};
    }
    return ToTextVariant(GetDiscreteDataFromPath(path, node_type, data_type, set, variable));
  });
  add(kDispEnumDiscreteDataFromPath, "EnumDiscreteDataFromPath", 4, [this](Args& a, HResult& s) {
    std::string path, node_type, data_type, variable;
    if (!BstrArg(a[0], path, s) || !BstrArg(a[1], node_type, s) || !BstrArg(a[2], data_type, s) ||
        !BstrArg(a[3], variable, s)) {
      return Variant{};
    }
    return ToTextVariant(EnumDiscreteDataFromPath(path, node_type, data_type, variable));
  });
}
