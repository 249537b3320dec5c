#pragma once
// What the shell answers to the low layers once the application has started: the build number
// and the active report to the object stream, the active report's data and the application's
// data lookup to the data model, the main window to both, and the main frame's progress bar and
// the active report's views to the importers. Everything else (view classes, hyperlink types,
// the data bar) is asked of the services that were in force before,
// which the subsystems owning those things install. The application installs these at the start
// of its start step and removes them at exit.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "datamodel/VDataModelServices.h"
#include "drawing/IVisualClock.h"
#include "fileio/VImportServices.h"
#include "foundation/VStreamServices.h"

class VValdrinApp;

class VShellStreamServices : public VStreamServices {
 public:
  explicit VShellStreamServices(VValdrinApp &app) : app_(app), previous_(VStreamServices::Get()) {}
  uint16_t GetAppBuildNumber() const override;
  IStreamDocument *GetActiveDocument() const override;
  bool IsMainWindowFrame() const override;
  std::optional<std::string> GetViewClassByName(const std::string &name) const override;
  std::unique_ptr<IStreamView> CreateViewObject(const std::string &runtime_class) const override;
  std::unique_ptr<IStreamPersistent> CreateHyperBaseFromTag(const std::string &tag) const override;

 private:
  VValdrinApp &app_;
  VStreamServices &previous_;
};

class VShellDataModelServices : public VDataModelServices {
 public:
  explicit VShellDataModelServices(VValdrinApp &app) : app_(app) {}
  VDataSource *GetActiveDataSource() const override;
  VDataBarElement *FindApplicationData(const std::string &name) override;
  void PostMainWindowCommand(uint32_t command) override;

 private:
  VValdrinApp &app_;
};

// The active report frame's tracker and the active report's clock, for the views' root nodes.
class VShellDrawingServices : public VDrawingServices {
 public:
  VObservationNode *GetActiveFrameResource() override;
  IVisualClock *GetActiveClock() override;
  void SetSelectedData(VDataBarElement *data) override;
};

// The main frame's progress bar for a long import, and the active report's views (with their
// text fields) refreshed after one. Subject models are left as the defaults leave them.
class VShellImportServices : public VImportServices {
 public:
  explicit VShellImportServices(VValdrinApp &app) : app_(app) {}
  void BeginProgress(const std::string &text) override;
  void SetProgress(int32_t percent) override;
  void EndProgress() override;
  void UpdateTextFields() override;

 private:
  VValdrinApp &app_;
};

// All four, installed for the life of the object; the services in force before come back after it.
class VShellServices {
 public:
  explicit VShellServices(VValdrinApp &app);
  ~VShellServices();
  VShellServices(const VShellServices &) = delete;
  VShellServices &operator=(const VShellServices &) = delete;

 private:
  VShellStreamServices stream_;
  VShellDataModelServices data_model_;
  VShellDrawingServices drawing_;
  VShellImportServices import_;
  ScopedStreamServices stream_scope_;
  ScopedDataModelServices data_model_scope_;
  ScopedDrawingServices drawing_scope_;
  ScopedImportServices import_scope_;
};
