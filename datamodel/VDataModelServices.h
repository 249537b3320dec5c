#pragma once
// What the report tree asks of the subsystems above it: the active report's data source (to
// mark it modified and to resolve trial-neutral paths), the data bar, the importer list and the
// report's subject-model files. The shell installs its services at start-up; until then the
// defaults answer as a program without a main window and without an open report: no active
// data source, data-bar requests do nothing, no importer for any tag.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

class VDataBarElement;
class VDataEventInstant;
class VDataFunctionBase;
class VDataSource;
class VEventContext;
class VHyperlink;
class VInterface;
class VTreeNode;
class VVisual;

class VDataModelServices {
 public:
  virtual ~VDataModelServices() = default;

  // The data source of the active report, or null when no report is open.
  virtual VDataSource* GetActiveDataSource() const;
  // The report forgets the subject-model files kept for a trial that goes away.
  virtual void RemoveSubjectModelFiles(VTreeNode& trial);
  // A new importer object of the tag, or null when no importer has it; by default the importer
  // list's answer (VInterface::CreateFromTag).
  virtual std::unique_ptr<VInterface> CreateInterface(const std::string& tag) const;
  // True in the report viewer, which reads folders without the data-management steps.
  virtual bool IsViewer() const;
  // After a folder's record is read (authoring program only): its description and its
  // "section/name" properties are refreshed from the data-management database.
  virtual void RefreshFromDataManagement(VTreeNode& folder);

  // The application's lookup of data by name or "$" path: the application's own data first,
  // then the active report's; null when neither holds it. The default has no application data
  // and looks in the active report alone. Averaged folders find their source trials through it.
  virtual VDataBarElement* FindApplicationData(const std::string& name);
  // Posts a command to the main window (averaged folders ask the report to update its text
  // fields after a rebuild); nothing without a main window.
  virtual void PostMainWindowCommand(uint32_t command);

  // The data bar of the main window; nothing happens and false or null is answered when there
  // is no main window.
  // Rebuilds the items of the folder (the whole tree when null) in the tab showing the source.
  virtual void UpdateDataBarSource(VDataSource& source, VTreeNode* folder, bool with_texts);
  virtual bool FillDataBarLinkList();
  virtual void SelectDataBarLink(VHyperlink* link);
  virtual bool IsDataBarLinksTabActive() const;
  virtual VDataBarElement* GetDataBarSelectedNode() const;

  // Event contexts and gait cycles.
  // Shows the context in the main window's time bar; nothing without a main window.
  virtual void ShowEventContextInTimeBar(VEventContext& context);
  // Recomputes the trial's temporal parameters after its cycle selection changed (not forced,
  // with refresh); the default does nothing.
  virtual void RecalculateTemporalParameters(VTreeNode& trial);
  // A new envelope function for analogue signals (EMG) that are averaged or exported, with a
  // use count of 0; null (the default) leaves the samples as they are.
  virtual VDataFunctionBase* CreateEnvelopeFunction();
  // A time-bar cursor showing the event's marker bitmap, bound to the event and added to the
  // parent visual; null (the default) when the drawing layer makes none.
  virtual VVisual* CreateEventMarker(VDataEventInstant& event, uint32_t bitmap_id, VVisual* parent);

  // The services in force.
  static VDataModelServices& Get();
  // Installs services (not owned); null restores the defaults.
  static void Install(VDataModelServices* services);
};

// Sets the modified flag of the active report's data source; nothing without an open report.
void SetActiveDataModified();

// Installs services for a scope and restores the previous ones after it.
class ScopedDataModelServices {
 public:
  explicit ScopedDataModelServices(VDataModelServices& services);
  ~ScopedDataModelServices();
  ScopedDataModelServices(const ScopedDataModelServices&) = delete;
  ScopedDataModelServices& operator=(const ScopedDataModelServices&) = delete;

 private:
  VDataModelServices* previous_;
};
