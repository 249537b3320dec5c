#pragma once
// The control's module object: one per process, started when the library is loaded and ended
// when it is unloaded. It starts the control classes the module needs, owns the hierarchy
// database that every control of the process works on, names the module's registry profile
// ("Quelm"), and answers the four exports: the class factories of the control and its property
// page, whether the module may be unloaded, and registration.
//
// User-interface thread only (the thread that loads the library).

#include <memory>
#include <string>

#include "platform/com/ClassFactory.h"

class VHierarchyDatabase;

class CTessarkApp {
 public:
  // The software key under which the control's registry profile lives.
  static constexpr const char* kRegistryKey = "Quelm";

  static CTessarkApp& Get();

  // The module starts: common controls, the database. True once started.
  bool InitInstance();
  // The module ends: the database goes (saving what it keeps for the user). 0.
  int32_t ExitInstance();
  bool IsStarted() const { return m_database != nullptr; }

  // Live controls, pages and server locks.
  plat::com::ModuleLock& Lock() { return m_lock; }
  // The database of the process; the module must be started.
  VHierarchyDatabase& Database();

  // The exports, each run with the control's resource module current. `module_path` names the
  // library that is registered.
  plat::com::HResult RegisterServer(const std::string& module_path);
  plat::com::HResult UnregisterServer();
  plat::com::HResult GetClassObject(const plat::com::Guid* class_id, const plat::com::Guid* iid,
                                    void** out);
  plat::com::HResult CanUnloadNow() const;

 private:
  CTessarkApp();

  plat::com::ModuleLock m_lock;
  std::unique_ptr<VHierarchyDatabase> m_database;
  plat::com::ObjectFactory m_controlFactory;
  plat::com::ObjectFactory m_pageFactory;
};
