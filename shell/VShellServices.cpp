/*
 * Answers the questions of the low layers by finding the object in the running shell that can
 * reply. A call goes to the main frame, through the application object, or to the active report,
 * through the active frame resource; makers of visuals are passed on to the workspace's functions.
 * The frame, its bars and the report can each be missing, so the methods look them up anew on each
 * call and fall back to null, false or doing nothing. VShellServices owns one object of each
 * service, puts them in force through scope members, and then makes the view classes, trace makers
 * and dialogs known to the program.
 */
#include "shell/VShellServices.h"

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "drawing/VVisualGraphTrace.h"
#include "foundation/IStreamPersistent.h"
#include "foundation/IStreamView.h"
#include "graphview/VViewGraph.h"
#include "modeldialogs/VModelDialogs.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/View.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/dialogs/VPreferencesEdit.h"
#include "prefstore/VPreferences.h"
#include "scene3d/VVisualS3dForceplate.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dMassCentre.h"
#include "scene3d/VVisualS3dMuscle.h"
#include "scene3d/VWorkspaceExpressionVisuals.h"
#include "shell/ShellHelpers.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportVisualClock.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataSubjectMeasurement.h"
#include "subjectmodel/VDataWrapObject.h"
#include "views/VDlgPropertyTrace.h"
#include "views/VHtmlView.h"
#include "views/VProgressStatusBar.h"
#include "views/VValdrinTimeManager.h"
#include "views/VViewStreamServices.h"
#include "views/VViewVideo.h"
#include "views/VVisualTarget.h"
#include "workspace/VViewWorkspace.h"

uint16_t VShellStreamServices::GetAppBuildNumber() const { return app_.GetBuildNumber(); }

IStreamDocument* VShellStreamServices::GetActiveDocument() const {
  return GetActiveFrameResource().GetActiveDocument();
}

// A frame object without a window does not count: both must exist before the answer is true.
bool VShellStreamServices::IsMainWindowFrame() const {
  plat::fw::FrameWnd* frame = app_.main_frame();
  return frame != nullptr && frame->has_window();
}

std::optional<std::string> VShellStreamServices::GetViewClassByName(const std::string& name) const {
  // Services in force before (a program's own, a test's stand-ins) come first; the report views
  // are known to both programs in any case.
  if (std::optional<std::string> found = previous_.GetViewClassByName(name)) return found;
  // The report views' services are stateless here, so a temporary object is enough for the lookup.
  return VViewStreamServices().GetViewClassByName(name);
}

// Asks in the same order as GetViewClassByName, so a class the earlier services name is also
// offered to them first for making. The caller owns the view; the result is whatever the report
// views' services give when the earlier ones have none.
std::unique_ptr<IStreamView> VShellStreamServices::CreateViewObject(
    const std::string& runtime_class) const {
  if (std::unique_ptr<IStreamView> made = previous_.CreateViewObject(runtime_class)) return made;
  return VViewStreamServices().CreateViewObject(runtime_class);
}

// Follows the same order once more: the services in force before, then the report views'.
std::unique_ptr<IStreamPersistent> VShellStreamServices::CreateHyperBaseFromTag(
    const std::string& tag) const {
  if (std::unique_ptr<IStreamPersistent> made = previous_.CreateHyperBaseFromTag(tag)) return made;
  return VViewStreamServices().CreateHyperBaseFromTag(tag);
}

bool VShellDataModelServices::IsViewer() const {
  return VPreferences::GetRole() == VPreferences::Role::kViewer;
}

// The active report is itself the data source, so the result is null when no report is active.
VDataSource* VShellDataModelServices::GetActiveDataSource() const {
  return GetActiveFrameResource().GetActiveDocument();
}

VDataBarElement* VShellDataModelServices::FindApplicationData(const std::string& name) {
  return app_.FindData(name);
}

void VShellDataModelServices::PostMainWindowCommand(uint32_t command) {
  plat::fw::FrameWnd* frame = app_.main_frame();
  if (frame == nullptr || !frame->has_window()) return;
  // Posted rather than sent: the caller returns before the command runs, and the frame handles it
  // later from the message queue. The zero notification code and zero lparam give it the form of a
  // menu command.
  plat::ui::post_message(frame->handle(), plat::ui::msg::kCommand,
                         plat::ui::make_wparam(command, 0), 0);
}

void VShellDataModelServices::ShowEventContextInTimeBar(VEventContext& context) {
  // The cast gives null both for a missing frame and for a frame of another class, so one test
  // covers the two.
  auto* main = dynamic_cast<VMainFrame*>(app_.main_frame());
  if (main != nullptr && main->GetTimeDialogBar() != nullptr)
    main->GetTimeDialogBar()->ShowEventContext(context);
}

VVisual* VShellDataModelServices::CreateEventMarker(VDataEventInstant& event, uint32_t bitmap_id,
                                                    VVisual* parent) {
  return MakeEventMarker(event, bitmap_id, parent);
}

namespace {

using shell::ActiveClock;
// Gives the data bar only while it has a window. The data bar methods below all come through here,
// so during start and exit, when the frame or the bar's window is absent, they do nothing or
// answer false or null.
VTreeDialogbar* DataBarOf(const VValdrinApp& app) {
  VMainFrame* frame = app.GetMainFrame();
  VTreeDialogbar* bar = frame != nullptr ? frame->GetTreeDialogbar() : nullptr;
  return bar != nullptr && bar->has_window() ? bar : nullptr;
}
}  // namespace

void VShellDataModelServices::UpdateDataBarSource(VDataSource& source, VTreeNode* folder,
                                                  bool with_texts) {
  VTreeDialogbar* bar = DataBarOf(app_);
  if (bar == nullptr) return;
  // A report in a frame shows its page from its first refresh on; a report without a frame (one
  // being written, say) has none.
  auto* report = dynamic_cast<VValdrinViewerDoc*>(&source);
  // The page has to exist before UpdateSource below is called for it. Sources that are not
  // reports, and reports without a frame, get no page here but still go on to the update.
  if (report != nullptr && report->GetFrame() != nullptr &&
      bar->GetPages().FindPage(&source) == nullptr) {
    bar->AddSourceTab(&source, false);
  }
  bar->UpdateSource(&source, folder, with_texts);
}

bool VShellDataModelServices::FillDataBarLinkList() {
  VTreeDialogbar* bar = DataBarOf(app_);
  return bar != nullptr && bar->FillLinkList();
}

void VShellDataModelServices::SelectDataBarLink(VHyperlink* link) {
  if (VTreeDialogbar* bar = DataBarOf(app_)) bar->SelectLink(link);
}

bool VShellDataModelServices::IsDataBarLinksTabActive() const {
  VTreeDialogbar* bar = DataBarOf(app_);
  return bar != nullptr && bar->IsLinksTabActive();
}

VDataBarElement* VShellDataModelServices::GetDataBarSelectedNode() const {
  VTreeDialogbar* bar = DataBarOf(app_);
  return bar != nullptr ? bar->GetSelectedNode() : nullptr;
}

// The leading colons matter: inside this class the plain name finds this very method and not the
// global function that returns the tracker.
VObservationNode* VShellDrawingServices::GetActiveFrameResource() {
  return &::GetActiveFrameResource();
}

// The clock belongs to the active report, so the answer changes when another report becomes
// active; callers should ask again rather than keep the pointer.
IVisualClock* VShellDrawingServices::GetActiveClock() {
  VValdrinViewerDoc* document = ::GetActiveFrameResource().GetActiveDocument();
  return document != nullptr ? document->GetVisualClock() : nullptr;
}

void VShellDrawingServices::SetSelectedData(VDataBarElement* data) {
  ::GetActiveFrameResource().SetSelectedData(data);
}

// This service holds no application reference, unlike its neighbours, and so asks for the running
// application on each call. Each link of the chain from application to frame to time bar may be
// null, and the result is then null too.
VVisual* VShellDrawingServices::GetTimeBarEventBar(bool upper) {
  VValdrinApp* app = VValdrinApp::GetApp();
  auto* main = app ? dynamic_cast<VMainFrame*>(app->main_frame()) : nullptr;
  VTimeDialogBar* bar = main ? main->GetTimeDialogBar() : nullptr;
  return bar ? bar->GetEventBar(upper) : nullptr;
}

void VShellDrawingServices::CopyDataToClipboard(VDataBarElement* data) {
  VValdrinApp* app = VValdrinApp::GetApp();
  auto* main = app ? dynamic_cast<VMainFrame*>(app->main_frame()) : nullptr;
  if (main) main->CopyDataToClipboard(data);
}

namespace {

// Unlike DataBarOf, this does not ask whether the bar has a window; it only covers a missing frame
// or bar.
VProgressStatusBar* MainStatusBar(const VValdrinApp& app) {
  VMainFrame* frame = app.GetMainFrame();
  return frame != nullptr ? frame->GetStatusBar() : nullptr;
}

}  // namespace

void VShellImportServices::BeginProgress(const std::string& text) {
  if (VProgressStatusBar* bar = MainStatusBar(app_)) bar->BeginProgress(text);
}

void VShellImportServices::SetProgress(int32_t percent) {
  // The clamp comes before the cast to unsigned: a percent of -1 would otherwise reach the bar as
  // 4294967295. With it, -1 becomes 0 and 130 becomes 100.
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  if (VProgressStatusBar* bar = MainStatusBar(app_))
    bar->SetProgress(static_cast<uint32_t>(percent));
}

void VShellImportServices::EndProgress() {
  if (VProgressStatusBar* bar = MainStatusBar(app_)) bar->EndProgress();
}

void VShellImportServices::UpdateTextFields() {
  VValdrinViewerDoc* document = ::GetActiveFrameResource().GetActiveDocument();
  if (document == nullptr) return;
  // The fields are brought up to date first, so that the views redrawn by the next call can show
  // the new texts.
  document->UpdateTextFields();
  document->UpdateAllViewsAndTimeBar();
}

void VShellImportServices::SetLastMessages(const std::string& text) {
  if (VValdrinViewerDoc* document = ::GetActiveFrameResource().GetActiveDocument())
    document->SetLastMessages(text);
}

void VShellDataModelServices::RemoveSubjectModelFiles(VTreeNode& trial) {
  if (VValdrinViewerDoc* document = ::GetActiveFrameResource().GetActiveDocument())
    document->RemoveSubjectModelFiles(&trial);
}

// Looks through the views of the active report and stops at the first graph. Views that are no
// VVisualTarget are passed over, and without an active report the answer is false.
bool VShellTreeCommandHost::ActiveReportHasGraph() const {
  VValdrinViewerDoc* document = ::GetActiveFrameResource().GetActiveDocument();
  if (document == nullptr) return false;
  for (plat::fw::View* view : document->views()) {
    auto* target = dynamic_cast<VVisualTarget*>(view);
    if (target != nullptr && target->GetViewKind() == VVisualTarget::kKindGraph) return true;
  }
  return false;
}

void VShellTreeCommandHost::UpdateActiveReportTextFields() {
  if (VValdrinViewerDoc* document = ::GetActiveFrameResource().GetActiveDocument())
    document->UpdateAllViewsAndTimeBar();
}

// Makes an empty object for the two folder kinds it knows. Another kind gives a null reference,
// which the caller has to test.
VRef<VData> VShellTreeCommandHost::CreateMuscleObject(uint32_t kind) {
  if (kind == element_type::kMuscles) return MakeRef<VDataMuscle>();
  if (kind == element_type::kWrapObjects) return MakeRef<VDataWrapObject>();
  return nullptr;
}

VTreeNode* VShellTreeCommandHost::ChooseParentSegment(const std::string& title,
                                                      const std::vector<VTreeNode*>& candidates) {
  return ChooseParentSegmentByDialog(title, candidates);
}

VRef<VData> VShellTreeCommandHost::CreateSubjectMeasurement(const std::string& name, double value) {
  // A measurement the preferences have no range for asks the person for one.
  VPreferences& preferences = VPreferences::Instance();
  // A stored range is used as it is, with no dialog; only an unset one opens the editor, so this
  // call can block on the person's input.
  SRange range = preferences.GetVariableRange(name);
  if (!range.IsSet()) range = VPreferencesEdit::EditVariableRange(name, value);
  // The measurement takes its unit from the range, stored or just entered. The range holds the
  // unit as const, hence the cast.
  VDouble zero(0.0, const_cast<VUnit*>(range.unit));
  zero.SetStatus(0);
  return MakeRef<VDataSubjectMeasurement>(zero);
}

// False means either that no report is active or that the report has no placement for this mesh;
// in the first case the placement is left untouched.
bool VShellDocumentDataServices::GetMeshTransform(const std::string& mesh_file,
                                                  const std::string& mesh_name,
                                                  C3Matrix& placement) {
  VValdrinViewerDoc* document = ::GetActiveFrameResource().GetActiveDocument();
  return document != nullptr && document->GetMeshTransform(mesh_file, mesh_name, placement);
}

void VShellDocumentDataServices::SetMeshTransform(const std::string& mesh_file,
                                                  const std::string& mesh_name,
                                                  const C3Matrix& placement) {
  // A mesh placed anew changes the report's properties record: the report holds a change.
  if (VValdrinViewerDoc* document = ::GetActiveFrameResource().GetActiveDocument()) {
    document->SetMeshTransform(mesh_file, mesh_name, placement);
    // The qualified name calls the data source's own SetModified, whatever the report class
    // declares under that name.
    document->VDataSource::SetModified(1);
  }
}

// A report may be without a time manager, so both pointers are tested before the notice goes out.
void VShellSubjectModelServices::NotifyActiveTimeChanged() {
  VValdrinViewerDoc* document = ::GetActiveFrameResource().GetActiveDocument();
  if (document != nullptr && document->GetTimeManager() != nullptr)
    document->GetTimeManager()->NotifyTimeChanged(false);
}

SRange VShellSubjectModelServices::EditMeasurementRange(const std::string& name, double value) {
  return VPreferencesEdit::EditVariableRange(name, value);
}

namespace {

// The report that holds the trial, else the active one.
VValdrinViewerDoc* ReportOf(VTreeNode& trial) {
  // A trial's own report wins over the active one, so files are looked up and stored in the right
  // report even while another is in front. The cast gives null for a trial with no source or with
  // a source of another kind, and the active report, possibly null, then stands in.
  if (auto* report = dynamic_cast<VValdrinViewerDoc*>(trial.GetDataSource())) return report;
  return ::GetActiveFrameResource().GetActiveDocument();
}

}  // namespace

// Without a report the answer is false and the path stays as the caller passed it.
bool VShellImportServices::GetSubjectModelFile(VTreeNode& trial, int32_t index, std::string& path) {
  VValdrinViewerDoc* report = ReportOf(trial);
  return report != nullptr && report->GetSubjectModelFile(&trial, index, path);
}

void VShellImportServices::SetSubjectModelFile(VTreeNode& trial, int32_t index,
                                               const std::string& path) {
  if (VValdrinViewerDoc* report = ReportOf(trial)) report->SetSubjectModelFile(&trial, index, path);
}

// Members are built in the order the class declares them, services first and scopes after. That
// order is needed: stream_ takes the services in force as its previous_ while it is built, and if
// stream_scope_ had come earlier it would find itself there and call itself without end.
// Destruction runs backwards, so each scope ends while the service it installed still exists. The
// calls in the body come after all the scopes are in place.
VShellServices::VShellServices(VValdrinApp& app)
    : stream_(app),
      data_model_(app),
      import_(app),
      stream_scope_(stream_),
      data_model_scope_(data_model_),
      drawing_scope_(drawing_),
      import_scope_(import_),
      tree_commands_scope_(tree_commands_),
      document_data_scope_(document_data_),
      subject_model_scope_(subject_model_),
      expression_scope_(expression_) {
  // Data objects make the drawing layer's traces from now on.
  InstallDrawingTraceMakers();
  // The graph view is made by class name: its class is part of the program.
  GraphViewClass();
  // Traces choose their colour and pen style through the trace appearance dialog.
  InstallGraphDialogs();
  // So is the workspace view, with the 3-D visual kinds a report's layout names.
  WorkspaceViewClass();
  // And the movie view.
  MovieViewClass();
  // And the multimedia (HTML) view.
  HtmlViewClass();
  // Expression values, muscles and wrap objects open their editors through the model dialogs.
  InstallModelDialogs();
}

// The scope members do the work here, ending in the reverse of the order in which they were set
// up.
VShellServices::~VShellServices() = default;

// This and the other visual makers hand the data and the parent straight to the workspace's
// functions, which keeps the callers bound to the service interface alone.
VVisual* VShellDocumentDataServices::CreateMarkerVisual(VData& marker, VVisual* parent) {
  return MakeWorkspaceMarkerVisual(marker, parent);
}

VVisual* VShellDocumentDataServices::CreateMeshVisual(VDataMesh& mesh, VVisual* parent) {
  return MakeWorkspaceMeshVisual(mesh, parent);
}

VVisual* VShellSubjectModelServices::CreateMuscleVisual(VDataMuscle& muscle, VVisual* parent) {
  return MakeWorkspaceMuscleVisual(muscle, parent);
}

VVisual* VShellSubjectModelServices::CreateWrapObjectVisual(VDataWrapObject& wrap,
                                                            VVisual* parent) {
  return MakeWorkspaceWrapObjectVisual(wrap, parent);
}

VVisual* VShellSubjectModelServices::CreateCentreOfMassVisual(VData& centre, VVisual* parent) {
  return MakeWorkspaceSimpleCentreVisual(centre, parent);
}

VVisual* VShellDocumentDataServices::CreateForcePlateVisual(VDataTimeForcePlate& plate,
                                                            VVisual* parent) {
  return MakeWorkspaceForcePlateVisual(plate, parent);
}

namespace {}  // namespace

// No value means that no clock is active, which a caller could not tell from a time of 0.0 if a
// plain number were returned.
std::optional<double> VShellExpressionServices::GetActiveCurrentTime() const {
  VValdrinTimeManager* clock = ActiveClock();
  if (clock == nullptr) return std::nullopt;
  return clock->GetCurrentTime().GetValue();
}

void VShellExpressionServices::TickActiveClock() {
  // Runs the clock's timer step directly, without waiting for the next timer event.
  if (VValdrinTimeManager* clock = ActiveClock()) clock->OnTimer();
}

VVisual* VShellExpressionServices::CreateWorkspaceVisual(EExpressionVisual kind, VData* data) {
  return MakeWorkspaceExpressionVisual(kind, data);
}
