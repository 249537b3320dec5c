#pragma once
// The authoring program's wrapper of the data-management control: one method per member of the
// control's dispatch interface, each a single call by dispatch id. Texts go as text variants,
// an absent text (a null pointer) as an empty variant; results come back as the control
// answers them. The control's window and its events are reached through the control's
// embedding face.
//
// A call the control refuses (an unknown member, a wrong argument) raises VTessarkDispatchError
// at the caller; without a control every call answers the empty result of its kind.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/base/HandleTable.h"
#include "platform/com/Dispatch.h"
#include "platform/com/EmbeddedControl.h"
#include "platform/com/Ptr.h"

class VTessark {
 public:
  // Makes the control by its class id. With `register_installed`, when its class is not
  // registered yet, the control's library in the program's own installation (beside the
  // program, or in the library folder next to its folder) registers itself first. Null when
  // the control cannot be made.
  static std::unique_ptr<VTessark> Create(bool register_installed);
  // The library of the control in this program's installation; empty when there is none.
  static std::string FindInstalledLibrary();

  explicit VTessark(plat::com::ComPtr<plat::com::Dispatch> control);
  ~VTessark();
  VTessark(const VTessark&) = delete;
  VTessark& operator=(const VTessark&) = delete;

  // --- the control's window and events
  bool CreateWindow(plat::Handle parent, const plat::Rect& rect, uint32_t id);
  void DestroyWindow();
  // The control's outermost window; null while there is none.
  plat::Handle GetWindow() const;
  void Advise(plat::com::Dispatch* sink);
  plat::com::Dispatch* GetDispatch() const { return control_.get(); }

  // --- the dispatch interface, in dispatch-id order
  int32_t CanCreateNode(const std::string* type);
  void Synchronise();
  std::string GetActiveNodeType();
  std::string GetNextName(const std::string* type);
  bool SelectedIsA(const std::string* type);
  std::string GetSelectedNodeType();
  int32_t CreateNode(int32_t parent, const std::string* type, const std::string* name,
                     bool make_active);
  void EditDiscreteData(int32_t node, const std::string* type, const std::string* set,
                        const std::string* variable);
  plat::com::Variant EnumerateDiscreteData(int32_t node, const std::string* type,
                                           const std::string* variable);
  int32_t GetActiveNode();
  plat::com::Variant GetDiscreteData(int32_t node, const std::string* type, const std::string* name,
                                     const std::string* attribute);
  plat::com::Variant GetDiscreteDataAttribute(const std::string* type, const std::string* variable,
                                              const std::string* attribute);
  int32_t GetSelectedNode();
  int32_t SetDiscreteData(int32_t node, const std::string* type, const std::string* set,
                          const std::string* variable, const plat::com::Variant& value);
  std::string GetNodePath(int32_t node);
  bool CreateDatabase();
  bool OpenDatabase();
  int32_t GetParentNodeOfType(int32_t node, const std::string* type);
  int32_t FindNodeByName(int32_t parent, const std::string* type, const std::string* name,
                         bool recursive);
  int32_t FindFirstChild(int32_t parent, const std::string* type);
  int32_t FindNextSibling(int32_t node, const std::string* type);
  int32_t GetImageIndex(const std::string* type);
  std::string GetDisplayName(const std::string* type);
  std::string GetNodeTypes();
  void MarkNode(int32_t node);
  void UnmarkNode(int32_t node);
  bool IsMarked(int32_t node);
  int32_t FindNextMarked(int32_t node);
  int32_t FindPrevMarked(int32_t node);
  void ClearAllMarked();
  void SetActiveNode(int32_t node);
  void RefreshNode(int32_t node);
  int16_t GetBuildNumber();
  void OpenNode(int32_t node);
  void SetHostApp(const std::string* name, const std::string* path);
  void Search();
  void Archive();
  int32_t GetNodeSymbols();
  std::string GetNodeType(int32_t node);
  int32_t GetPotentialParent(const std::string* type, int32_t node);
  void SetClientEdge(bool edge);
  bool OpenDatabaseFile(const std::string* path);
  int32_t GetNodeIDFromPath(const std::string* path);
  plat::com::Variant EnumDiscreteDataFromPath(const std::string* path, const std::string* node_type,
                                              const std::string* data_type,
                                              const std::string* variable);
  // An empty path answers an empty variant without asking the control.
  plat::com::Variant GetDiscreteDataFromPath(const std::string* path, const std::string* node_type,
                                             const std::string* data_type, const std::string* set,
                                             const std::string* variable);
  std::string GetParentNode(const std::string* path);
  std::string GetTNFNodePath(int32_t node);
  std::string GetTypeFromPath(const std::string* path, bool stereotype);
  std::string GetDiscreteDataValues(const std::string* stereotype);
  void AboutBox();

 private:
  plat::com::Variant Call(int32_t id, std::vector<plat::com::Variant> args,
                          uint16_t flags = plat::com::dispatch_flags::kMethod);
  int32_t CallInt(int32_t id, std::vector<plat::com::Variant> args);
  bool CallBool(int32_t id, std::vector<plat::com::Variant> args);
  std::string CallText(int32_t id, std::vector<plat::com::Variant> args);

  plat::com::ComPtr<plat::com::Dispatch> control_;
  plat::com::ComPtr<plat::com::EmbeddedControl> embedded_;
};
