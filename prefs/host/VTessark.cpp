/*
 * Wraps the control's dispatch interface so that callers use typed methods instead of ids and
 * variants. Create finds or registers the control's library, makes the object and hands it to the
 * constructor, which also asks for the embedding interface used for the window and events. The
 * interface methods pack their arguments into variants and go through Call, which is the one place
 * that invokes the control and turns a refusal into an exception. CallInt, CallBool and CallText
 * add a default for answers that are not of the wanted kind.
 */
#include "prefs/host/VTessark.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#include "platform/com/InprocServer.h"
#include "platform/sys/Process.h"
#include "prefs/host/VTessarkDispatchError.h"
#include "tessark/TessarkClassIds.h"

namespace {

using plat::com::Variant;
namespace ids = tessark_ids;

// The control's dispatch ids, as its interface fixes them.
enum : int32_t {
  // The ids count up by one from here, so the order of the names is part of the interface:
  // kGetActiveNode is 10 and kGetDiscreteDataValues is 49. Inserting or moving a name would send
  // every later call to another member.
  kCanCreateNode = 1,
  kSynchronise,
  kGetActiveNodeType,
  kGetNextName,
  kSelectedIsA,
  kGetSelectedNodeType,
  kCreateNode,
  kEditDiscreteData,
  kEnumerateDiscreteData,
  kGetActiveNode,
  kGetDiscreteData,
  kGetDiscreteDataAttribute,
  kGetSelectedNode,
  kSetDiscreteData,
  kGetNodePath,
  kCreateDatabase,
  kOpenDatabase,
  kGetParentNodeOfType,
  kFindNodeByName,
  kFindFirstChild,
  kFindNextSibling,
  kGetImageIndex,
  kGetDisplayName,
  kGetNodeTypes,
  kMarkNode,
  kUnmarkNode,
  kIsMarked,
  kFindNextMarked,
  kFindPrevMarked,
  kClearAllMarked,
  kSetActiveNode,
  kRefreshNode,
  kGetBuildNumber,
  kOpenNode,
  kSetHostApp,
  kSearch,
  kArchive,
  kGetNodeSymbols,
  kGetNodeType,
  kGetPotentialParent,
  kClientEdge,
  kOpenDatabaseFile,
  kGetNodeIDFromPath,
  kEnumDiscreteDataFromPath,
  kGetDiscreteDataFromPath,
  kGetParentNode,
  kGetTNFNodePath,
  kGetTypeFromPath,
  kGetDiscreteDataValues,
  // Set explicitly because it lies outside the consecutive run.
  kAboutBox = -552,
};

constexpr const char* kLibraryName = "libtessark.so";

// Null and empty differ here: a null pointer becomes an empty variant, while an empty string is
// still sent as text.
Variant Text(const std::string* text) {
  return text != nullptr ? Variant::from_text(*text) : Variant{};
}

// Registers the library through its own export; false when it cannot be loaded or refuses.
bool RegisterLibrary(const std::string& path) {
  // RTLD_NOW resolves the library's symbols at once, so an unresolved one makes the load fail here
  // instead of during registration.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  auto register_server =
      reinterpret_cast<plat::com::RegisterServerFn>(dlsym(library, "DllRegisterServer"));
  // The export has to run before dlclose, since its address belongs to the loaded library. A
  // missing export counts as a failure.
  const bool registered = register_server != nullptr && register_server() == plat::kOk;
  dlclose(library);
  return registered;
}

// A registration counts only while its file exists, so an entry left behind by a removed library
// is treated as no registration. The error_code form makes a failed file check answer false
// instead of throwing.
bool ClassIsRegistered() {
  const std::string path = plat::com::server_path(ids::kControlClass);
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

}  // namespace

// For a program at /opt/app/bin/tool the places tried are /opt/app/bin, /opt/app/lib and
// /opt/app/lib64, in that order, and the first regular file wins.
std::string VTessark::FindInstalledLibrary() {
  const std::string program = plat::sys::program_path();
  if (program.empty()) return {};
  const std::filesystem::path folder = std::filesystem::path(program).parent_path();
  const std::filesystem::path candidates[] = {
      folder / kLibraryName,
      folder.parent_path() / "lib" / kLibraryName,
      folder.parent_path() / "lib64" / kLibraryName,
  };
  std::error_code error;
  for (const std::filesystem::path& candidate : candidates) {
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

std::unique_ptr<VTessark> VTessark::Create(bool register_installed) {
  // The control that comes with this program is the one it hosts: a registration left by another
  // build or an earlier install elsewhere is replaced, as an installer would.
  const std::string installed = register_installed ? FindInstalledLibrary() : std::string();
  std::error_code error;
  // The files themselves are compared, not the path strings, so a link to the installed library
  // counts as the same one. If the comparison fails it answers false, and the registration is then
  // treated as another's.
  const bool other_registered =
      !installed.empty() && ClassIsRegistered() &&
      !std::filesystem::equivalent(plat::com::server_path(ids::kControlClass), installed, error);
  if (!ClassIsRegistered() || other_registered) {
    // Without register_installed the installed path is empty and other_registered is false, so
    // this is reached only when no usable registration exists.
    if (!register_installed) return nullptr;
    if (installed.empty() || !RegisterLibrary(installed)) {
      // A failed registration is fatal only if nothing usable is registered; otherwise the
      // existing registration is used to make the control.
      if (!ClassIsRegistered()) return nullptr;
    }
  }
  plat::com::ComPtr<plat::com::Dispatch> control;
  // Both the status and the pointer are checked, so the wrapper made below always holds a control.
  if (plat::com::create_instance(ids::kControlClass, plat::com::kIidDispatch, control.put()) !=
          plat::kOk ||
      !control) {
    return nullptr;
  }
  return std::make_unique<VTessark>(std::move(control));
}

VTessark::VTessark(plat::com::ComPtr<plat::com::Dispatch> control) : control_(std::move(control)) {
  // The member is tested, not the parameter, which has just been moved from. If the control does
  // not offer the embedding interface, embedded_ stays null and the window and event methods do
  // nothing, while dispatch calls still work.
  if (control_) control_->query_interface(plat::com::kIidEmbeddedControl, embedded_.put());
}

VTessark::~VTessark() {
  if (embedded_) {
    // The sink is detached before the window goes, so that it is not called while the control is
    // being torn down. The interface pointers are released afterwards, when the members are
    // destroyed.
    embedded_->advise_events(nullptr);
    embedded_->destroy_control_window();
  }
}

// False means either that the control cannot be embedded or that it failed to make the window.
bool VTessark::CreateWindow(plat::Handle parent, const plat::Rect& rect, uint32_t id) {
  return embedded_ && embedded_->create_control_window(parent, rect, id);
}

void VTessark::DestroyWindow() {
  if (embedded_) embedded_->destroy_control_window();
}

plat::Handle VTessark::GetWindow() const {
  return embedded_ ? embedded_->control_window() : plat::kNullHandle;
}

// A null sink detaches the current one, as the destructor does.
void VTessark::Advise(plat::com::Dispatch* sink) {
  if (embedded_) embedded_->advise_events(sink);
}

// Returns the control's raw answer. With no control it returns an empty variant; any status other
// than kOk throws, carrying the member's id and the status, so a result is never returned from a
// failed call.
Variant VTessark::Call(int32_t id, std::vector<Variant> args, uint16_t flags) {
  Variant result;
  if (!control_) return {};
  if (const plat::HResult status = control_->invoke(id, flags, args, &result);
      status != plat::kOk) {
    throw VTessarkDispatchError(id, status);
  }
  return result;
}

// An answer with no integer form becomes 0, so a caller cannot tell it from a real 0.
int32_t VTessark::CallInt(int32_t id, std::vector<Variant> args) {
  return Call(id, std::move(args)).to_int().value_or(0);
}

bool VTessark::CallBool(int32_t id, std::vector<Variant> args) {
  return Call(id, std::move(args)).to_bool().value_or(false);
}

// Only a text variant yields text; a number or other type gives an empty string and is not
// converted.
std::string VTessark::CallText(int32_t id, std::vector<Variant> args) {
  const Variant result = Call(id, std::move(args));
  return result.type == plat::com::VarType::Bstr ? result.text : std::string();
}

int32_t VTessark::CanCreateNode(const std::string* type) {
  // Anything but S_OK (an absent answer included) means no.
  const Variant result = Call(kCanCreateNode, {Text(type)});
  // Success is 0 here, so the fallback is 1. The empty answer is tested by itself, before any
  // conversion could turn it into a number.
  return result.is_empty() ? 1 : result.to_int().value_or(1);
}
void VTessark::Synchronise() { Call(kSynchronise, {}); }
std::string VTessark::GetActiveNodeType() { return CallText(kGetActiveNodeType, {}); }
std::string VTessark::GetNextName(const std::string* type) {
  return CallText(kGetNextName, {Text(type)});
}
bool VTessark::SelectedIsA(const std::string* type) { return CallBool(kSelectedIsA, {Text(type)}); }
std::string VTessark::GetSelectedNodeType() { return CallText(kGetSelectedNodeType, {}); }
int32_t VTessark::CreateNode(int32_t parent, const std::string* type, const std::string* name,
                             bool make_active) {
  // The flag travels as the integer 1 or 0, as it does in FindNodeByName and GetTypeFromPath, and
  // not as a boolean variant.
  return CallInt(kCreateNode, {Variant::from_int(parent), Text(type), Text(name),
                               Variant::from_int(make_active ? 1 : 0)});
}
void VTessark::EditDiscreteData(int32_t node, const std::string* type, const std::string* set,
                                const std::string* variable) {
  Call(kEditDiscreteData, {Variant::from_int(node), Text(type), Text(set), Text(variable)});
}
// The variant is passed on unconverted, so the caller must check its type before using it.
Variant VTessark::EnumerateDiscreteData(int32_t node, const std::string* type,
                                        const std::string* variable) {
  return Call(kEnumerateDiscreteData, {Variant::from_int(node), Text(type), Text(variable)});
}
int32_t VTessark::GetActiveNode() { return CallInt(kGetActiveNode, {}); }
Variant VTessark::GetDiscreteData(int32_t node, const std::string* type, const std::string* name,
                                  const std::string* attribute) {
  return Call(kGetDiscreteData, {Variant::from_int(node), Text(type), Text(name), Text(attribute)});
}
Variant VTessark::GetDiscreteDataAttribute(const std::string* type, const std::string* variable,
                                           const std::string* attribute) {
  return Call(kGetDiscreteDataAttribute, {Text(type), Text(variable), Text(attribute)});
}
int32_t VTessark::GetSelectedNode() { return CallInt(kGetSelectedNode, {}); }
int32_t VTessark::SetDiscreteData(int32_t node, const std::string* type, const std::string* set,
                                  const std::string* variable, const Variant& value) {
  const Variant result = Call(
      kSetDiscreteData, {Variant::from_int(node), Text(type), Text(set), Text(variable), value});
  // Follows the rule of CanCreateNode: 0 is success, and an empty or non-integer answer becomes 1.
  return result.is_empty() ? 1 : result.to_int().value_or(1);
}
std::string VTessark::GetNodePath(int32_t node) {
  return CallText(kGetNodePath, {Variant::from_int(node)});
}
bool VTessark::CreateDatabase() { return CallBool(kCreateDatabase, {}); }
bool VTessark::OpenDatabase() { return CallBool(kOpenDatabase, {}); }
int32_t VTessark::GetParentNodeOfType(int32_t node, const std::string* type) {
  return CallInt(kGetParentNodeOfType, {Variant::from_int(node), Text(type)});
}
int32_t VTessark::FindNodeByName(int32_t parent, const std::string* type, const std::string* name,
                                 bool recursive) {
  return CallInt(kFindNodeByName, {Variant::from_int(parent), Text(type), Text(name),
                                   Variant::from_int(recursive ? 1 : 0)});
}
int32_t VTessark::FindFirstChild(int32_t parent, const std::string* type) {
  return CallInt(kFindFirstChild, {Variant::from_int(parent), Text(type)});
}
int32_t VTessark::FindNextSibling(int32_t node, const std::string* type) {
  return CallInt(kFindNextSibling, {Variant::from_int(node), Text(type)});
}
int32_t VTessark::GetImageIndex(const std::string* type) {
  const Variant result = Call(kGetImageIndex, {Text(type)});
  // CallInt is not used because its fallback of 0 could pass for a real index; -1 cannot.
  return result.to_int().value_or(-1);
}
std::string VTessark::GetDisplayName(const std::string* type) {
  return CallText(kGetDisplayName, {Text(type)});
}
std::string VTessark::GetNodeTypes() { return CallText(kGetNodeTypes, {}); }
void VTessark::MarkNode(int32_t node) { Call(kMarkNode, {Variant::from_int(node)}); }
void VTessark::UnmarkNode(int32_t node) { Call(kUnmarkNode, {Variant::from_int(node)}); }
bool VTessark::IsMarked(int32_t node) { return CallBool(kIsMarked, {Variant::from_int(node)}); }
int32_t VTessark::FindNextMarked(int32_t node) {
  return CallInt(kFindNextMarked, {Variant::from_int(node)});
}
int32_t VTessark::FindPrevMarked(int32_t node) {
  return CallInt(kFindPrevMarked, {Variant::from_int(node)});
}
void VTessark::ClearAllMarked() { Call(kClearAllMarked, {}); }
void VTessark::SetActiveNode(int32_t node) { Call(kSetActiveNode, {Variant::from_int(node)}); }
void VTessark::RefreshNode(int32_t node) { Call(kRefreshNode, {Variant::from_int(node)}); }
// The answer is narrowed to 16 bits, so values above 32767 do not survive: 40000 would come back
// as -25536.
int16_t VTessark::GetBuildNumber() { return static_cast<int16_t>(CallInt(kGetBuildNumber, {})); }
void VTessark::OpenNode(int32_t node) { Call(kOpenNode, {Variant::from_int(node)}); }
void VTessark::SetHostApp(const std::string* name, const std::string* path) {
  Call(kSetHostApp, {Text(name), Text(path)});
}
void VTessark::Search() { Call(kSearch, {}); }
void VTessark::Archive() { Call(kArchive, {}); }
int32_t VTessark::GetNodeSymbols() { return CallInt(kGetNodeSymbols, {}); }
std::string VTessark::GetNodeType(int32_t node) {
  return CallText(kGetNodeType, {Variant::from_int(node)});
}
int32_t VTessark::GetPotentialParent(const std::string* type, int32_t node) {
  return CallInt(kGetPotentialParent, {Text(type), Variant::from_int(node)});
}
void VTessark::SetClientEdge(bool edge) {
  // The only call that is not a method call: it sets a property, so it needs the property-put flag
  // in place of Call's default.
  Call(kClientEdge, {Variant::from_bool(edge)}, plat::com::dispatch_flags::kPropertyPut);
}
bool VTessark::OpenDatabaseFile(const std::string* path) {
  return CallBool(kOpenDatabaseFile, {Text(path)});
}
int32_t VTessark::GetNodeIDFromPath(const std::string* path) {
  return CallInt(kGetNodeIDFromPath, {Text(path)});
}
// Null arguments widen the question. VDlgDDVTree passes a null data type to list the types, then
// one type with a null variable to list that type's variables.
Variant VTessark::EnumDiscreteDataFromPath(const std::string* path, const std::string* node_type,
                                           const std::string* data_type,
                                           const std::string* variable) {
  return Call(kEnumDiscreteDataFromPath,
              {Text(path), Text(node_type), Text(data_type), Text(variable)});
}
Variant VTessark::GetDiscreteDataFromPath(const std::string* path, const std::string* node_type,
                                          const std::string* data_type, const std::string* set,
                                          const std::string* variable) {
  // Null is tested first, because empty() must not be called through a null pointer.
  if (path == nullptr || path->empty()) return {};
  return Call(kGetDiscreteDataFromPath,
              {Text(path), Text(node_type), Text(data_type), Text(set), Text(variable)});
}
// An empty result also covers an answer that is not text; VDlgDDVTree::FillTree takes it as the
// top of the hierarchy.
std::string VTessark::GetParentNode(const std::string* path) {
  return CallText(kGetParentNode, {Text(path)});
}
std::string VTessark::GetTNFNodePath(int32_t node) {
  return CallText(kGetTNFNodePath, {Variant::from_int(node)});
}
std::string VTessark::GetTypeFromPath(const std::string* path, bool stereotype) {
  return CallText(kGetTypeFromPath, {Text(path), Variant::from_int(stereotype ? 1 : 0)});
}
std::string VTessark::GetDiscreteDataValues(const std::string* stereotype) {
  return CallText(kGetDiscreteDataValues, {Text(stereotype)});
}
// Like the other void methods it drops the answer, but a refusal still throws.
void VTessark::AboutBox() { Call(kAboutBox, {}); }
