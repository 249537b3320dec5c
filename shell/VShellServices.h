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

#include "datamodel/ITreeCommandHost.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDocumentDataServices.h"
#include "datamodel/VExpressionServices.h"
#include "drawing/IVisualClock.h"
#include "fileio/VImportServices.h"
#include "foundation/VStreamServices.h"
#include "subjectmodel/VSubjectModelServices.h"

class VValdrinApp;

class VShellStreamServices : public VStreamServices {
 public:
  explicit VShellStreamServices(VValdrinApp& app) : app_(app), previous_(VStreamServices::Get()) {}
  uint16_t GetAppBuildNumber() const override;
  IStreamDocument* GetActiveDocument() const override;
  bool IsMainWindowFrame() const override;
  std::optional<std::string> GetViewClassByName(const std::string& name) const override;
  std::unique_ptr<IStreamView> CreateViewObject(const std::string& runtime_class) const override;
  std::unique_ptr<IStreamPersistent> CreateHyperBaseFromTag(const std::string& tag) const override;

 private:
  VValdrinApp& app_;
  VStreamServices& previous_;
};

class VShellDataModelServices : public VDataModelServices {
 public:
  explicit VShellDataModelServices(VValdrinApp& app) : app_(app) {}
  // The viewer's role, as its preferences were made for it.
  bool IsViewer() const override;
  VDataSource* GetActiveDataSource() const override;
  VDataBarElement* FindApplicationData(const std::string& name) override;
  void PostMainWindowCommand(uint32_t command) override;
  void RemoveSubjectModelFiles(VTreeNode& trial) override;
  // The time bar's event bars show the contexts and the events' markers.
  void ShowEventContextInTimeBar(VEventContext& context) override;
  VVisual* CreateEventMarker(VDataEventInstant& event, uint32_t bitmap_id,
                             VVisual* parent) override;
  // The main frame's data bar.
  void UpdateDataBarSource(VDataSource& source, VTreeNode* folder, bool with_texts) override;
  bool FillDataBarLinkList() override;
  void SelectDataBarLink(VHyperlink* link) override;
  bool IsDataBarLinksTabActive() const override;
  VDataBarElement* GetDataBarSelectedNode() const override;

 private:
  VValdrinApp& app_;
};

// The active report frame's tracker and the active report's clock, for the views' root nodes.
class VShellDrawingServices : public VDrawingServices {
 public:
  VObservationNode* GetActiveFrameResource() override;
  IVisualClock* GetActiveClock() override;
  void SetSelectedData(VDataBarElement* data) override;
  VVisual* GetTimeBarEventBar(bool upper) override;
  void CopyDataToClipboard(VDataBarElement* data) override;
  // "Select field from" over the main frame's data-management control.
  bool ChooseDataField(VTreeNode* node, std::string& reference) override;
  // The event edits go on the active report's undo stack (VShellDrawingEvents.cpp).
  bool AddEvent(VEventContext& context, double time, uint32_t kind) override;
  bool MoveEvent(VDataEventInstant& event, const VDouble& time) override;
  bool DeleteEvent(VDataEventInstant& event) override;
  // The live stream's latest frame and rate, for the live traces.
  bool GetRealTimeFrame(int32_t& number, int32_t& rate) override;
  // The main frame's element images (VMainFrameElementImages.cpp).
  const plat::gfx::ImageList* GetElementImages() override;
};

// The main frame's progress bar for a long import, the active report's views (with their text
// fields) refreshed after one, and the subject-model files the trial's report keeps.
class VShellImportServices : public VImportServices {
 public:
  explicit VShellImportServices(VValdrinApp& app) : app_(app) {}
  void BeginProgress(const std::string& text) override;
  void SetProgress(int32_t percent) override;
  void EndProgress() override;
  void UpdateTextFields() override;
  // The active report's "Last Error" shows a failed import's reason.
  void SetLastMessages(const std::string& text) override;
  bool GetSubjectModelFile(VTreeNode& trial, int32_t index, std::string& path) override;
  void SetSubjectModelFile(VTreeNode& trial, int32_t index, const std::string& path) override;

 private:
  VValdrinApp& app_;
};

// What the folders' commands ask of the active report and the subject model: whether the report
// shows a graph, its text fields refreshed, new muscle, wrap-object and subject-measurement
// objects, and the re-parenting dialog of a segment folder.
class VShellTreeCommandHost : public ITreeCommandHost {
 public:
  VTreeNode* ChooseParentSegment(const std::string& title,
                                 const std::vector<VTreeNode*>& candidates) override;
  bool ActiveReportHasGraph() const override;
  void UpdateActiveReportTextFields() override;
  VRef<VData> CreateMuscleObject(uint32_t kind) override;
  VRef<VData> CreateSubjectMeasurement(const std::string& name, double value) override;
};

// The active report's mesh placements, and the workspace visuals of markers and meshes.
class VShellDocumentDataServices : public VDocumentDataServices {
 public:
  bool GetMeshTransform(const std::string& mesh_file, const std::string& mesh_name,
                        C3Matrix& placement) override;
  void SetMeshTransform(const std::string& mesh_file, const std::string& mesh_name,
                        const C3Matrix& placement) override;
  VVisual* CreateMarkerVisual(VData& marker, VVisual* parent) override;
  VVisual* CreateMeshVisual(VDataMesh& mesh, VVisual* parent) override;
  VVisual* CreateForcePlateVisual(VDataTimeForcePlate& plate, VVisual* parent) override;
  // The application's mesh list (VValdrinApp::GetMeshNode).
  VTreeNode* GetMeshNode(const std::string& mesh_file) override;
};

// The active report's clock announces a time change for the subject model; the workspace's
// visuals of the model's parts.
class VShellSubjectModelServices : public VSubjectModelServices {
 public:
  void NotifyActiveTimeChanged() override;
  // The workspace's character, segment and marker-set visuals (VShellModelVisualServices.cpp).
  VVisual* CreateCharacterVisual(VDataCharacter& character, VVisual* parent) override;
  VVisual* CreateSegmentVisual(VDataSegment& segment, VVisual* parent) override;
  void RefreshCharacterVisual(VDataCharacter& character) override;
  VVisual* CreateMarkerSetVisual(VDataTimeMKRDisplaySet& set, VVisual* parent) override;
  // The workspace's muscle, wrap-object and centre-of-mass visuals.
  VVisual* CreateMuscleVisual(VDataMuscle& muscle, VVisual* parent) override;
  VVisual* CreateWrapObjectVisual(VDataWrapObject& wrap, VVisual* parent) override;
  VVisual* CreateCentreOfMassVisual(VData& centre, VVisual* parent) override;
  // The preferences' variable properties dialog.
  SRange EditMeasurementRange(const std::string& name, double value) override;
};

// What expression values (virtual markers, calculated segments) ask of the running program: the
// active report's clock for their current frame and for a redraw after a new parse, and the
// workspace's 3-D visuals to show them. Parsing and the editors are the installed parser's and
// opener's.
class VShellExpressionServices : public VExpressionServices {
 public:
  std::optional<double> GetActiveCurrentTime() const override;
  void TickActiveClock() override;
  VVisual* CreateWorkspaceVisual(EExpressionVisual kind, VData* data) override;
};

// All of them, installed for the life of the object; the services in force before come back
// after it.
class VShellServices {
 public:
  explicit VShellServices(VValdrinApp& app);
  ~VShellServices();
  VShellServices(const VShellServices&) = delete;
  VShellServices& operator=(const VShellServices&) = delete;

 private:
  VShellStreamServices stream_;
  VShellDataModelServices data_model_;
  VShellDrawingServices drawing_;
  VShellImportServices import_;
  VShellTreeCommandHost tree_commands_;
  VShellDocumentDataServices document_data_;
  VShellSubjectModelServices subject_model_;
  VShellExpressionServices expression_;
  ScopedStreamServices stream_scope_;
  ScopedDataModelServices data_model_scope_;
  ScopedDrawingServices drawing_scope_;
  ScopedImportServices import_scope_;
  ScopedTreeCommandHost tree_commands_scope_;
  ScopedDocumentDataServices document_data_scope_;
  ScopedSubjectModelServices subject_model_scope_;
  ScopedExpressionServices expression_scope_;
};
