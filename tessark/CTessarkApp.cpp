/*
 * Runs the module's life through one process-wide object and serves its class objects and
 * registration. Starting makes the database once; GetClassObject and Database both start the
 * module on demand, so neither needs an earlier InitInstance. The two factories are given the same
 * lock that live pages count themselves in, and CanUnloadNow answers from it. Starting, ending and
 * the registration calls hold the control's resource module current until they return.
 */
#include "tessark/CTessarkApp.h"

#include "platform/com/InprocServer.h"
#include "platform/ctl/Control.h"
#include "platform/res/ResourceModule.h"
#include "resources/control/ControlResources.h"
#include "resources/control/ControlStrings.h"
#include "tessark/CTessarkPropPage.h"
#include "tessark/TessarkClassIds.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkCtrl.h"

namespace {
namespace ids = resources::control_ids;
}

CTessarkApp& CTessarkApp::Get() {
  static CTessarkApp app;
  return app;
}

// The lock is declared ahead of both factories, so it is already constructed when they are handed
// it.
CTessarkApp::CTessarkApp()
    : m_controlFactory(
          tessark_ids::kControlClass,
          []() -> plat::com::Unknown* {
            // Going through Dispatch settles which base the Unknown pointer is taken from.
            return static_cast<plat::com::Dispatch*>(new VTessarkCtrl());
          },
          m_lock),
      m_pageFactory(
          tessark_ids::kPropPageClass,
          []() -> plat::com::Unknown* { return new CTessarkPropPage(); }, m_lock) {}

bool CTessarkApp::InitInstance() {
  // A repeated start changes nothing, so the existing database and references to it stay valid.
  if (m_database) return true;
  // The module starts when a host loads it, with the host's resources current.
  plat::res::ScopedResourceModule resources(resources::control_module());
  plat::ctl::register_controls();
  m_database = std::make_unique<VHierarchyDatabase>();
  return true;
}

int32_t CTessarkApp::ExitInstance() {
  plat::res::ScopedResourceModule resources(resources::control_module());
  // The database is destroyed while the resource scope is still open. The empty pointer makes
  // IsStarted false, and a later Database or GetClassObject call builds a new one.
  m_database.reset();
  return 0;
}

VHierarchyDatabase& CTessarkApp::Database() {
  if (!m_database) InitInstance();
  return *m_database;
}

plat::com::HResult CTessarkApp::RegisterServer(const std::string& module_path) {
  plat::res::ScopedResourceModule resources(resources::control_module());
  plat::com::TypeLibrary library{tessark_ids::kTypeLibrary, tessark_ids::kTypeLibraryName,
                                 tessark_ids::kTypeLibraryVersion, module_path,
                                 tessark_ids::kTypeLibraryHelp};
  if (!plat::com::register_type_library(library)) return plat::com::kSelfRegTypeLib;

  plat::com::ServerClass control;
  control.class_id = tessark_ids::kControlClass;
  control.prog_id = tessark_ids::kControlProgId;
  control.type_name = plat::res::load_string(ids::kControlTypeName);
  control.library_path = module_path;
  control.is_control = true;
  control.toolbox_bitmap = tessark_ids::kToolboxBitmap;
  control.misc_status = tessark_ids::kControlMiscStatus;
  control.type_library = tessark_ids::kTypeLibrary;
  control.type_library_version = tessark_ids::kTypeLibraryVersion;
  plat::com::ServerClass page;
  page.class_id = tessark_ids::kPropPageClass;
  page.prog_id = tessark_ids::kPropPageProgId;
  page.type_name = plat::res::load_string(ids::kPropPageTypeName);
  page.library_path = module_path;
  // The page is tried only once the control has succeeded, and both come after the type library.
  // The result tells which stage failed, not which of the two classes.
  if (!plat::com::register_class(control) || !plat::com::register_class(page)) {
    return plat::com::kSelfRegClass;
  }
  return plat::kOk;
}

plat::com::HResult CTessarkApp::UnregisterServer() {
  plat::res::ScopedResourceModule resources(resources::control_module());
  if (!plat::com::unregister_type_library(tessark_ids::kTypeLibrary,
                                          tessark_ids::kTypeLibraryVersion)) {
    return plat::com::kSelfRegTypeLib;
  }
  if (!plat::com::unregister_class(tessark_ids::kControlClass, tessark_ids::kControlProgId) ||
      !plat::com::unregister_class(tessark_ids::kPropPageClass, tessark_ids::kPropPageProgId)) {
    return plat::com::kSelfRegClass;
  }
  return plat::kOk;
}

plat::com::HResult CTessarkApp::GetClassObject(const plat::com::Guid* class_id,
                                               const plat::com::Guid* iid, void** out) {
  plat::res::ScopedResourceModule resources(resources::control_module());
  // The out pointer is checked and cleared ahead of the other arguments, so a null id or an
  // unknown class leaves the caller with null.
  if (out == nullptr) return plat::kBadPointer;
  *out = nullptr;
  if (class_id == nullptr || iid == nullptr) return plat::kBadPointer;
  if (!InitInstance()) return plat::kFail;
  // The iid is asked of the factory itself; no control is made here.
  if (*class_id == tessark_ids::kControlClass) return m_controlFactory.query_interface(*iid, out);
  if (*class_id == tessark_ids::kPropPageClass) return m_pageFactory.query_interface(*iid, out);
  return plat::kClassNotRegistered;
}

plat::com::HResult CTessarkApp::CanUnloadNow() const {
  return m_lock.in_use() ? plat::kFalse : plat::kOk;
}
