#pragma once
// What the object stream asks of the application shell, the views and the hyperlinks: the
// program's build number, the active report, whether the main window is a frame, view classes
// by name, view objects without a window and empty hyperlink objects by type name. Those
// subsystems install their own services at start-up; until then the defaults answer build
// 65151, no report, no frame, no view class, no view object and no hyperlink type.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class IStreamDocument;
class IStreamPersistent;
class IStreamView;

class VStreamServices {
 public:
  virtual ~VStreamServices() = default;

  // The program's build number, written at the head of every file.
  virtual uint16_t GetAppBuildNumber() const;
  // The report of the active report frame, or null when none is open.
  virtual IStreamDocument* GetActiveDocument() const;
  // True when the main window exists and is a frame window.
  virtual bool IsMainWindowFrame() const;
  // The runtime class name of one of the report's view classes for a stored class name
  // (an older name may map to a newer one), or nothing for any other name.
  virtual std::optional<std::string> GetViewClassByName(const std::string& name) const;
  // A new view object of the runtime class without a window, for the streams that read a view
  // snapshot without placing its views; null when the class makes none.
  virtual std::unique_ptr<IStreamView> CreateViewObject(const std::string& runtime_class) const;
  // A new, empty hyperlink or text field of the type name, or null for an unknown name.
  virtual std::unique_ptr<IStreamPersistent> CreateHyperBaseFromTag(const std::string& tag) const;

  // The services in force.
  static VStreamServices& Get();
  // Installs services (not owned); null restores the defaults.
  static void Install(VStreamServices* services);
};

// Installs services for a scope and restores the previous ones after it.
class ScopedStreamServices {
 public:
  explicit ScopedStreamServices(VStreamServices& services);
  ~ScopedStreamServices();
  ScopedStreamServices(const ScopedStreamServices&) = delete;
  ScopedStreamServices& operator=(const ScopedStreamServices&) = delete;

 private:
  VStreamServices* previous_;
};
