// The control object: its COM faces, its window and the records it owns.
#include "tessark/VTessarkCtrl.h"

#include <map>

#include "platform/ctl/TreeView.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageList.h"
#include "platform/res/ResourceModule.h"
#include "platform/res/WindowStyles.h"
#include "platform/store/AppProfile.h"
#include "platform/store/Registry.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/control/ControlResources.h"
#include "tessark/CTessarkApp.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkClassIds.h"
#include "tessark/VDirectoryTreeWatcher.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VNodeRegistry.h"
#include "tessark/VTessarkCtrlArgs.h"
#include "tessark/VTessarkPreferences.h"
#include "tessark/VTessarkSearch.h"

namespace {

namespace ctl = plat::ctl;
using plat::com::Variant;

// Does not own the control. The constructor and CreateControlWindow both set it, so an older
// control becomes current when its window is made later.
VTessarkCtrl* g_current = nullptr;

using tessark::IntArg;
using tessark::TextArg;

// The status goes back as the member's integer value, apart from the HResult through which a
// handler reports bad arguments.
Variant Scode(plat::HResult hr) { return Variant::from_int(hr); }

}  // namespace

VTessarkCtrl::VTessarkCtrl() : VTessarkCtrl(CTessarkApp::Get().Database()) {}

VTessarkCtrl::VTessarkCtrl(VHierarchyDatabase& database) : m_db(database) {
  CTessarkApp::Get().Lock().add();
  // This handler and those in the dispatch table hold a bare pointer to the control, so they must
  // not be run after it is gone.
  m_openNode = [this](SItemInfo* node) { OpenNodeInHost(node); };
  BuildDispatchTable();
  g_current = this;
}

VTessarkCtrl::~VTessarkCtrl() {
  // The host's last release ends the control with the host's resources current.
  plat::res::ScopedResourceModule resources(resources::control_module());
  // Has to come before the preferences are released, because closing the window saves the font
  // settings through their profile. It does nothing when the host has already destroyed the
  // window.
  DestroyControlWindow();
  // The control's preferences are saved and let go; the next control reads them again.
  VTessarkPreferences::Release();
  if (g_current == this) g_current = nullptr;
  CTessarkApp::Get().Lock().remove();
}

VTessarkCtrl* VTessarkCtrl::Current() { return g_current; }

plat::com::HResult VTessarkCtrl::query_interface(const plat::com::Guid& iid, void** out) {
  if (out == nullptr) return plat::kBadPointer;
  // Asking for the unknown interface gives the dispatch face whichever face was asked, so a host
  // can compare these pointers to tell whether two interfaces belong to one object.
  if (iid == plat::com::kIidUnknown || iid == plat::com::kIidDispatch ||
      iid == tessark_ids::kDispatchInterface) {
    add_ref();
    *out = static_cast<plat::com::Dispatch*>(this);
    return plat::kOk;
  }
  if (iid == plat::com::kIidEmbeddedControl) {
    add_ref();
    *out = static_cast<plat::com::EmbeddedControl*>(this);
    return plat::kOk;
  }
  *out = nullptr;
  return plat::kNoInterface;
}

plat::com::HResult VTessarkCtrl::get_id_of_name(std::string_view name, int32_t& id) {
  return m_dispatch.get_id_of_name(name, id);
}

plat::com::HResult VTessarkCtrl::invoke(int32_t id, uint16_t flags, std::vector<Variant>& args,
                                        Variant* result) {
  plat::res::ScopedResourceModule resources(resources::control_module());
  // The host may drop its last reference from inside an event: the control outlives the call.
  plat::com::ComPtr<VTessarkCtrl> keep(this);
  // A host may call back in from an event, which nests this pair: the depth goes 1, 2, 1, 0, and
  // only the last step lets held changes go. Every entry needs its matching leave, or changes stay
  // held for the whole process.
  EnterHandling();
  const plat::com::HResult done = m_dispatch.invoke(id, flags, args, result);
  LeaveHandling();
  return done;
}

namespace {
// How deep the controls' handling goes now, and the change messages held back meanwhile, by the
// window they came to (user-interface thread only).
int32_t g_handling = 0;
std::map<plat::Handle, int32_t>& HeldChanges() {
  static std::map<plat::Handle, int32_t> held;
  return held;
}
}  // namespace

void VTessarkCtrl::EnterHandling() { ++g_handling; }

void VTessarkCtrl::LeaveHandling() {
  // The depth is lowered before the map is looked at, so it stays right when nothing is held.
  if (--g_handling > 0 || HeldChanges().empty()) return;
  // The held counts are taken into a local and the shared map is emptied before anything is
  // posted, so changes held later start a fresh count. The explicit clear is needed because a
  // moved-from map has no guaranteed content.
  const std::map<plat::Handle, int32_t> held = std::move(HeldChanges());
  HeldChanges().clear();
  for (const auto& [window, count] : held) {
    // One message is posted for each change held back, since OnChange handles one queued change at
    // a time: a count of 3 gives three messages. Posting leaves them to the message loop instead
    // of running them inside this call.
    for (int32_t i = 0; i < count; ++i)
      plat::ui::post_message(window, VDirectoryTreeWatcher::kChangeMessage, 0, 0);
  }
}

bool VTessarkCtrl::HoldChangeBack() {
  // The change's own message is the one handling that counts once.
  if (g_handling <= 1 || m_window == plat::kNullHandle) return false;
  // A window's first held change creates its entry at zero, so the count equals the messages
  // LeaveHandling posts again. After true the caller must leave the change alone, or it would be
  // handled twice.
  ++HeldChanges()[m_window];
  return true;
}

bool VTessarkCtrl::FireEvent(int32_t id, std::vector<Variant> args) {
  // With no sink there is nobody to refuse the event, so it counts as taken. False is kept for a
  // sink that does not know the member; any other failure it returns also counts as taken.
  if (!m_sink) return true;
  // The host may call Unadvise from inside its handler, which resets m_sink; this second reference
  // keeps the sink alive until its call returns.
  plat::com::ComPtr<plat::com::Dispatch> sink = m_sink;
  return sink->invoke(id, plat::com::dispatch_flags::kMethod, args, nullptr) !=
         plat::kMemberNotFound;
}

void VTessarkCtrl::BuildDispatchTable() {
  using Args = std::vector<Variant>;
  using plat::HResult;
  // The count registered with a member must match the arguments its handler indexes. When an
  // argument does not convert, the handlers return an empty value and leave the status to the
  // converter.
  const auto add = [this](int32_t id, const char* name, size_t count,
                          plat::com::DispatchTable::Handler handler) {
    m_dispatch.add({id, name, count, plat::com::dispatch_flags::kMethod, std::move(handler)});
  };
  add(kDispCanCreateNode, "CanCreateNode", 1, [this](Args& a, HResult& s) {
    std::string type;
    if (!TextArg(a[0], type, s)) return Variant{};
    return Scode(CanCreateNode(type));
  });
  add(kDispSynchronise, "Synchronise", 0, [this](Args&, HResult&) {
    RestoreActivePath();
    // Runs after RestoreActivePath so that the selection lands on the item that is active once the
    // path has been restored.
    if (m_activeItem != 0 && Tree() != nullptr) Tree()->select(m_activeItem, ctl::tvc::kUnknown);
    return Variant{};
  });
  // Gives the stereotype of the active node's type, not its type text, and an empty text when
  // there is no active item, no record or no type. It serves three members, which therefore agree
  // on what is active.
  const auto active_type = [this](Args&, HResult&) {
    const SItemInfo* node = NodeOfItem(m_activeItem);
    if (m_activeItem == 0 || node == nullptr || node->type == nullptr)
      return Variant::from_text({});
    return Variant::from_text(node->type->GetStereotype());
  };
  add(kDispGetActiveNodeType, "GetActiveNodeType", 0, active_type);
  // The active node (not the caret) is the "selected" one here; types compare exactly.
  add(kDispSelectedIsA, "SelectedIsA", 1, [active_type](Args& a, HResult& s) {
    std::string type;
    if (!TextArg(a[0], type, s)) return Variant{};
    Args none;
    const std::string active = active_type(none, s).to_text().value_or(std::string());
    // The test for empty text makes the answer false when no node is active, even if the host asks
    // about an empty type.
    return Variant::from_bool(!active.empty() && active == type);
  });
  add(kDispGetSelectedNodeType, "GetSelectedNodeType", 0, active_type);
  add(kDispGetNextName, "GetNextName", 1, [this](Args& a, HResult& s) {
    std::string type;
    if (!TextArg(a[0], type, s)) return Variant{};
    if (m_activeItem == 0) return Variant::from_text({});
    return Variant::from_text(GetNextName(type, m_activeItem));
  });
  add(kDispCreateNode, "CreateNode", 4, [this](Args& a, HResult& s) {
    int32_t id = 0;
    int32_t make_active = 0;
    std::string stereotype;
    std::string name;
    // Every argument is converted before CreateNode runs, so a bad one leaves the tree and the
    // disk as they were.
    if (!IntArg(a[0], id, s) || !TextArg(a[1], stereotype, s) || !TextArg(a[2], name, s) ||
        !IntArg(a[3], make_active, s)) {
      return Variant{};
    }
    return Variant::from_int(static_cast<int32_t>(
        CreateNode(static_cast<uint32_t>(id), stereotype, name, make_active != 0)));
  });
  add(kDispGetActiveNode, "GetActiveNode", 0, [this](Args&, HResult&) {
    return Variant::from_int(static_cast<int32_t>(NodeIdOfItem(m_activeItem)));
  });
  // Here "selected" means the caret item, unlike in SelectedIsA and GetSelectedNodeType, which
  // look at the active node; the two can differ.
  add(kDispGetSelectedNode, "GetSelectedNode", 0, [this](Args&, HResult&) {
    return Variant::from_int(static_cast<int32_t>(NodeIdOfItem(GetCaretItem())));
  });
  add(kDispSetActiveNode, "SetActiveNode", 1, [this](Args& a, HResult& s) {
    int32_t id = 0;
    if (IntArg(a[0], id, s)) SetActiveNode(static_cast<uint32_t>(id));
    return Variant{};
  });
  add(kDispRefreshNode, "RefreshNode", 1, [this](Args& a, HResult& s) {
    int32_t id = 0;
    if (IntArg(a[0], id, s)) RefreshAllItems(static_cast<uint32_t>(id));
    return Variant{};
  });
  add(kDispGetBuildNumber, "GetBuildNumber", 0, [](Args&, HResult&) {
    // The number goes out as a signed 16-bit value, so 55515 reaches the host as 55515 - 65536 =
    // -10021.
    return Variant{plat::com::VarType::I2, static_cast<int16_t>(kBuildNumber), 0, {}};
  });
  add(kDispGetNodeType, "GetNodeType", 1, [this](Args& a, HResult& s) {
    int32_t id = 0;
    if (!IntArg(a[0], id, s)) return Variant{};
    // A stale or unknown id is answered with empty text, not with an error status.
    const SItemInfo* node = ResolveNodeId(static_cast<uint32_t>(id));
    if (node == nullptr || node->type == nullptr) return Variant::from_text({});
    return Variant::from_text(node->type->GetStereotype());
  });
  AddDataMembers();
  AddPathMembers();
  AddMarkAndFindMembers();
  AddArchiveMembers();
  add(kDispGetPotentialParent, "GetPotentialParent", 2, [this](Args& a, HResult& s) {
    std::string type;
    int32_t id = 0;
    if (!TextArg(a[0], type, s) || !IntArg(a[1], id, s)) return Variant{};
    return Variant::from_int(
        static_cast<int32_t>(GetPotentialParent(type, static_cast<uint32_t>(id))));
  });
}

// ---------------------------------------------------------------------------------------------
// The window

bool VTessarkCtrl::CreateControlWindow(plat::Handle parent, const plat::Rect& rect, uint32_t id) {
  // A second call keeps the existing window and ignores the new parent, rectangle and id.
  if (m_window != plat::kNullHandle) return true;
  plat::res::ScopedResourceModule resources(resources::control_module());
  ctl::register_controls();
  // The tree sits in a frame of the control's own, which hands the tree's notifications back.
  if (MakeFrame(parent, rect, id) == plat::kNullHandle) {
    m_createFailed = true;
    return false;
  }
  plat::ui::WindowSpec window;
  window.class_name = "SysTreeView32";
  window.style = plat::res::style::kChild | plat::res::style::kVisible | ctl::tvs::kHasButtons |
                 ctl::tvs::kHasLines | ctl::tvs::kLinesAtRoot | ctl::tvs::kEditLabels |
                 ctl::tvs::kShowSelAlways;
  // The tree is placed in the frame's own coordinates, so it starts at 0, 0 and takes only the
  // size from the rectangle.
  window.rect = {0, 0, rect.width(), rect.height()};
  window.parent = m_frame;
  window.id = id;
  m_window = plat::ui::create_window(std::move(window));
  if (m_window == plat::kNullHandle) {
    // The frame was already made, so it is taken down here; with m_window still null,
    // DestroyControlWindow would return early and never reach it.
    plat::ui::destroy_window(m_frame);
    UnhookTree();
    m_frame = plat::kNullHandle;
    m_createFailed = true;
    return false;
  }
  HookTree();
  g_current = this;
  m_firstPaint = true;
  // The directory watcher tells this window about changes on disk.
  m_db.SetWindow(m_window);
  // A failed load is only recorded in m_createFailed: the window stays and the call still returns
  // true.
  if (InitialiseControl() == -1) m_createFailed = true;
  PositionScrollBar();
  UpdateScrollRange();
  UpdateParentTitle();
  PublishOpenNodeKey();
  return true;
}

void VTessarkCtrl::DestroyControlWindow() {
  // Lets the host and the destructor both call this; the second call finds no window and returns.
  if (m_window == plat::kNullHandle) return;
  plat::res::ScopedResourceModule resources(resources::control_module());
  // The editor, the marks and the active node are dealt with first, while the records and items
  // they refer to still exist. Removing the editor can still write a choice into its node.
  DestroyValueEditor();
  ClearAllMarked();
  if (m_activeItem != 0) SetActiveItem(0, true);
  // The font settings are read when the database loads, so a control that never loaded has none to
  // save.
  if (m_loaded) {
    // The settings go to the registry in one write.
    plat::store::Registry::Batch settings(VTessarkPreferences::Profile().registry());
    SaveFontSettings();
    WithdrawOpenNodeKey();
  }
  // Nobody hears the database's changes any more, nor the control's own rewrites of its node
  // files as their records go.
  m_db.StopWatcher();
  {
    // The keys each record learnt (its counts, child state and sort mode) go to the process's
    // writer as the record goes: it replaces each node file whose keys change whole by a rename,
    // while the close goes on.
    VHierarchyDatabase::CountsWrittenLater counts(m_db);
    // Counted before the deletions below, which take the records out of the map, so the writer is
    // told how many changed records to expect.
    size_t changed = 0;
    for (const auto& [id, record] : m_records) changed += record->changed ? 1 : 0;
    counts.Expect(changed);
    if (ctl::TreeView* tree = Tree()) {
      const Item first = tree->next(ctl::tvi::kRoot, ctl::tvgn::kChild);
      // DeleteItemTree also takes the later siblings, so one call on the first top-level item
      // empties the tree.
      if (first != 0) DeleteItemTree(first, false);
    }
    // Records the tree no longer holds go the same way: all of them when the tree's window went
    // before the control (its host's window closing as the program ends).
    std::vector<SItemInfo*> left;
    // DeleteRecord erases from m_records, which would break a loop running over that map, so the
    // pointers are copied out first.
    left.reserve(m_records.size());
    for (const auto& [id, record] : m_records) left.push_back(record.get());
    for (SItemInfo* record : left) {
      // The item went with the tree, so its old handle is cleared before the record is let go.
      record->treeItem = 0;
      DeleteRecord(record);
    }
  }
  m_topNode = nullptr;
  m_activeItem = 0;
  m_lastCreatedItem = 0;
  m_multiSelection.clear();
  m_clipboardParents.clear();
  m_columnText.clear();
  plat::gfx::release_image_list(m_nodeSymbolsHandle);
  m_nodeSymbolsHandle = plat::kNullHandle;
  // The root belongs to the database and outlives this window, so it must not keep the handle of
  // an item that is going.
  if (SItemInfo* root = m_db.GetRoot()) root->treeItem = 0;
  UnhookTree();
  // The tree gets its own window procedure back before it is destroyed, so its last messages do
  // not pass through a control that has already dropped its records.
  plat::ui::set_window_proc(m_window, reinterpret_cast<plat::ui::WindowProc>(m_treeProc));
  // Destroying the frame takes the tree with it, as its child window.
  plat::ui::destroy_window(m_frame != plat::kNullHandle ? m_frame : m_window);
  m_window = plat::kNullHandle;
  m_frame = plat::kNullHandle;
  m_scrollBar = plat::kNullHandle;
  // m_pending holds bare pointers to records, so it is emptied before the map that owns them.
  m_pending.clear();
  m_keptListings.clear();
  m_records.clear();
}

ctl::TreeView* VTessarkCtrl::Tree() const {
  if (m_window == plat::kNullHandle) return nullptr;
  return static_cast<ctl::TreeView*>(ctl::Control::from_handle(m_window));
}

// ---------------------------------------------------------------------------------------------
// Records

SItemInfo* VTessarkCtrl::NewRecord(bool new_node) {
  std::unique_ptr<SItemInfo> node = m_db.MakeNode(new_node);
  SItemInfo* raw = node.get();
  // The map owns the record and the caller gets a bare pointer, which stays good when the map
  // grows because the record itself does not move. The id must be new, as emplace does not replace
  // an entry.
  m_records.emplace(raw->id, std::move(node));
  return raw;
}

void VTessarkCtrl::DeleteRecord(SItemInfo* node) {
  // The root is the database's own and is left alone, as is a record this control does not own.
  // The pointer is read for its id, so it must still point to a live record.
  if (node == nullptr || node == m_db.GetRoot()) return;
  auto found = m_records.find(node->id);
  if (found == m_records.end()) return;
  // Ownership moves to a local first, so the record stays readable while the pending list, column
  // text and kept listing that refer to it are cleared; the database then destroys it.
  std::unique_ptr<SItemInfo> owned = std::move(found->second);
  m_records.erase(found);
  std::erase(m_pending, owned.get());
  m_columnText.erase(owned->id);
  if (!owned->folderName.empty()) ForgetKeptListing(owned->folder);
  if (m_topNode == owned.get()) m_topNode = nullptr;
  m_db.DestroyNode(std::move(owned));
}

SItemInfo* VTessarkCtrl::ResolveNodeId(uint32_t id) const {
  // The id has to pass three tests: it is live in the registry, its node has an item, and the
  // record is one of this control's own. The registry is asked without naming a control, so being
  // live does not prove the last.
  SItemInfo* node = VNodeRegistry::IsLiveNode(id);
  if (node == nullptr || node->treeItem == 0) return nullptr;
  if (m_records.find(id) == m_records.end()) return nullptr;
  return node;
}
