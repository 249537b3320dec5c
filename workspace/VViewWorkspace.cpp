/*
 * Runs a 3D view pane of a report: it owns the visual tree under root_ and the scene that tree is
 * drawn in, and keeps both in step with the document's clock. Windows messages and commands come
 * in through window_proc and on_cmd_msg, clock and visual notices through Update; both end in a
 * changed tree or camera and a repaint. Data added by a drop or a load sets first_paint_, and the
 * next OnPaint attaches it to the scene. The camera is either free, carried along by the tree's
 * camera visual, or tied to tracked_, and most camera commands branch on that.
 */
#include "workspace/VViewWorkspace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/View.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "platform/rm3d/Engine.h"
#include "platform/rm3d/Surface.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Message.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/MeshStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/CS3dCamera.h"
#include "scene3d/CS3dLight.h"
#include "scene3d/CS3dObjectList.h"
#include "scene3d/CS3dPrimitive.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/S3dSingleton.h"
#include "scene3d/S3dVectorMath.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VTiledFloor.h"
#include "scene3d/VVisualS3d.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dSubject.h"
#include "units/VUnit.h"
#include "views/IReportDocument.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VReportPane.h"
#include "views/VReportServices.h"
#include "views/VValdrinTimeManager.h"

FW_DEFINE_CREATABLE(VViewWorkspace, CSolid3DWorkspaceView);

// Registration sits in the initialiser of a function-local static, so it runs once, on the first
// call, and before the class is handed to a caller.
const plat::fw::RuntimeClass& WorkspaceViewClass() {
  static const bool registered = [] {
    RegisterWorkspaceVisualKinds();
    return true;
  }();
  (void)registered;
  return VViewWorkspace::kClass;
}

namespace {

// Pi / 180. The tracking angles are kept in degrees, while the camera state and the rotation
// matrices work in radians.
constexpr double kDegreesToRadians = 0.017453292519444445;
constexpr int kCodeDestroyed = 0;
constexpr int kCodeRedraw = 31;

// The last viewpoint of a workspace view, shared by all of them.
struct LastViewpoint {
  // Means something only while saved is true; LoadViewContent clears the flag once it has had its
  // chance to use the viewpoint.
  CS3dCameraState state;
  bool saved = false;
};
LastViewpoint& GetLastViewpoint() {
  static LastViewpoint last;
  return last;
}

// Decides whether the floor must be fitted again. Corners closer than 1e-6 count as equal, so
// rounding noise such as 1.0 against 1.0000001 causes no refit, while a change of unit or of the
// set state always does.
bool BoxesDiffer(const VBoundingBox& a, const VBoundingBox& b) {
  if (a.IsSet() != b.IsSet() || a.GetUnit() != b.GetUnit()) return true;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(a.Minimum()[i] - b.Minimum()[i]) >= 1e-6) return true;
    if (std::fabs(a.Maximum()[i] - b.Maximum()[i]) >= 1e-6) return true;
  }
  return false;
}

// The order of these writes is the stored format: ReadCameraState reads the same fields back in
// the same order, so a change here needs the same change there and a new content version.
void WriteCameraState(VObjectStreamer& stream, const CS3dCameraState& state) {
  for (double value : state.reserved) stream.WriteDouble(value);
  stream.WriteDouble(state.yaw);
  stream.WriteDouble(state.pitch);
  stream.WriteDouble(state.distance);
  for (double value : state.target) stream.WriteDouble(value);
  stream.WriteLong(state.target_shown);
  stream.WriteLong(state.headlight_on);
  stream.WriteLong(state.perspective);
  stream.WriteDouble(state.field);
}

CS3dCameraState ReadCameraState(VObjectStreamer& stream) {
  CS3dCameraState state;
  for (double& value : state.reserved) stream.ReadDouble(value);
  stream.ReadDouble(state.yaw);
  stream.ReadDouble(state.pitch);
  stream.ReadDouble(state.distance);
  for (double& value : state.target) stream.ReadDouble(value);
  stream.ReadLong(state.target_shown);
  stream.ReadLong(state.headlight_on);
  stream.ReadLong(state.perspective);
  stream.ReadDouble(state.field);
  return state;
}

}  // namespace

// The view holds its own reference to root_ until the destructor releases it, and root_ is there
// from the start, so the other methods use it without a null test.
VViewWorkspace::VViewWorkspace() : VVisualTarget(kKindWorkspace), VHyperlinkSource(kDisplayNameId) {
  root_ = new VVisualS3d(nullptr, 0);
  root_->SetTarget(this);
  Observe(root_);
}

// Teardown runs from the outside in: the clock and the observed visuals let go first, then the
// tree, the cameras and the floor, and the scene last.
VViewWorkspace::~VViewWorkspace() {
  if (VValdrinTimeManager* clock = GetClock()) {
    // The cast matters: ApplyTimeRange adds the allocation under the VVisualTarget base pointer,
    // whose address can differ from that of the whole object, so it has to be removed under the
    // same one.
    clock->RemoveTimeAllocations(static_cast<VVisualTarget*>(this));
  }
  SetTracked(nullptr);
  for (VVisualS3d* visual : selection_) StopObserving(visual);
  selection_.clear();
  StopObserving(root_);
  // Cleared before the release, so that a tree still referenced elsewhere is not left pointing at
  // a view that is gone.
  root_->SetTarget(nullptr);
  // The visuals' nodes hang in the scene: they go before it.
  root_->Release();
  root_ = nullptr;
  while (GetCameraCount() > 0) RemoveCamera(GetCamera(0));
  // A shown floor belongs to the scene and goes with it. A hidden one was never added or was taken
  // out by ToggleFloor, so the view still owns it. This relies on floor_shown_ matching what the
  // scene holds.
  if (!floor_shown_) delete floor_;
  floor_ = nullptr;
  // The scene held a reference to the scene holder from when it was made: it is given back.
  const bool held = scene_ != nullptr;
  if (scene_) scene_->Destroy();
  scene_.reset();
  if (held) S3dSingleton::Release();
}

// Gives null when the view has no document, when the document is not a report, or when the report
// has no clock; callers test for it.
VValdrinTimeManager* VViewWorkspace::GetClock() const {
  auto* report = dynamic_cast<IReportDocument*>(document());
  return report ? report->GetTimeManager() : nullptr;
}

// ---------------------------------------------------------------- the scene

void VViewWorkspace::BuildScene() {
  // A second call does nothing, so both on_initial_update and LoadViewContent can call this
  // without checking which came first.
  if (scene_ || !S3dSingleton::Instance()) return;
  scene_ = std::make_unique<CS3dScene>();
  const VPreferences& prefs = VPreferences::Instance();
  SetBackgroundColour(prefs.workspace_background_colour);

  // The preference sizes are scaled by 0.001 to scene units: a tile size of 500 gives 0.5.
  floor_ = new VTiledFloor(prefs.floor_tile_size_x * 0.001, prefs.floor_tile_size_y * 0.001, 0, 0);
  floor_->Resize(2, 2);
  floor_->SetPickable(false, -1);
  floor_->SetFloorColour(prefs.floor_colour);
  floor_->SetVisible(true, -1);
  // A hidden floor is still made and kept ready in floor_, so that ToggleFloor only has to add it
  // later.
  if (floor_shown_) scene_->AddNode(floor_);

  struct LightSetting {
    C3Vector direction;
    bool placed;
    uint32_t colour;
  };
  const LightSetting lights[] = {{{0.1, 0.1, -6.0}, true, 0xE6E6E6},
                                 {{1.3, -1.0, 1.0}, true, 0xAAAAAA},
                                 {{-1.0, 5.0, 1.0}, false, 0xA0A0A0},
                                 {{-6.0, -4.0, 0.0}, false, 0x969696}};
  for (const LightSetting& setting : lights) {
    auto light = std::make_unique<CS3dDirectionalLight>();
    const C3Vector d = s3d::Normalised(setting.direction);
    light->SetDirection(d.x, d.y, d.z);
    // Puts the light ten units back from the origin against its own direction. The first one,
    // (0.1, 0.1, -6), normalises to about (0.017, 0.017, -1.0) and so stands near (-0.17, -0.17,
    // 10).
    if (setting.placed) light->SetPosition(-10 * d.x, -10 * d.y, -10 * d.z);
    light->SetColour(setting.colour, -1);
    scene_->AddNode(light.release());
  }
}

void VViewWorkspace::CreateViewCamera() {
  std::unique_ptr<CS3dCamera> camera = CreateCamera(0, 0, 0, 0);
  // The plain pointer is taken before AddCamera, since that call gets the unique_ptr by reference
  // and may empty it.
  CS3dCamera* added = camera.get();
  if (!AddCamera(camera)) return;
  added->SetHeadlight(false);
  added->ShowTarget(VPreferences::Instance().show_focal_point != 0);
}

void VViewWorkspace::on_initial_update() {
  // LoadViewContent sets this flag when it has to build the scene itself for a clipboard record;
  // the guard then keeps a second camera from being made here.
  if (IsInitialised()) return;
  SetInitialised(true);
  BuildScene();
  CSolid3DWorkspaceView::on_initial_update();
  CreateViewCamera();
  if (VValdrinTimeManager* clock = GetClock()) Observe(clock);
}

// An unset box, as an empty tree may give, leaves the floor at its present size.
void VViewWorkspace::FitFloor(const VBoundingBox& box) {
  if (floor_ && box.IsSet()) floor_->Fit(box.Minimum(), box.Maximum());
}

// Reserves the range on the clock for this view and brings the time into it. Returns the resulting
// time, or NaN when there is no clock. An unset range leaves the previous reservation and
// last_time_range_ as they were.
double VViewWorkspace::ApplyTimeRange(const VRange& range) {
  VValdrinTimeManager* clock = GetClock();
  if (!clock) return std::numeric_limits<double>::quiet_NaN();
  VDouble t = clock->GetCurrentTime();
  const auto* owner = static_cast<VVisualTarget*>(this);
  const bool differs = !last_time_range_.IsSet() ||
                       range.GetMinimum() != last_time_range_.GetMinimum() ||
                       range.GetMaximum() != last_time_range_.GetMaximum() ||
                       range.GetUnit() != last_time_range_.GetUnit();
  if (range.IsSet() && differs) {
    // The old allocation goes first, so the view holds a single one. The differs test keeps an
    // unchanged range from being taken off the clock and put back on each call.
    clock->RemoveTimeAllocations(owner);
    clock->AddTimeAllocation(range, owner);
    last_time_range_ = range;
  }
  // A time on either side goes to the start of the range: with 10 to 20, both 5 and 25 become 10.
  // Written as a negated test, it also catches NaN, for which both comparisons are false.
  if (last_time_range_.IsSet() && !(t.GetValue() >= last_time_range_.GetMinimum() &&
                                    t.GetValue() <= last_time_range_.GetMaximum()))
    t.SetValue(last_time_range_.GetMinimum());
  // While a document is being read the clock is left alone; the corrected time is only returned.
  if (!VObjectStreamerIOStream::IsReading()) clock->SetTime(t);
  return t.GetValue();
}

// Takes two kinds of clock notice. A real-time batch first connects visuals that were waiting for
// their data and then passes an unset time with its own property code; an ordinary change passes
// the clock's current time.
void VViewWorkspace::OnTimeChanged(bool real_time) {
  VValdrinTimeManager* clock = GetClock();
  if (!clock) return;
  const int32_t code = real_time ? VVisualS3d::kPropertyRealTimeMoved : VVisualS3d::kPropertyTime;
  if (real_time) {
    // The stream's description may have made the live nodes that visuals read before it was
    // connected are waiting for.
    std::vector<VVisualS3d*> taken;
    root_->TakeAwaitedData(taken);
    for (VVisualS3d* visual : taken) {
      // A visual that has only now found its data may have no nodes in the scene yet, so it is
      // attached before the current time is applied to it.
      if (scene_) visual->AttachToScene(scene_.get());
      visual->ApplyCurrentTime();
    }
  }
  MoveToTime(code, real_time ? VDouble() : clock->GetCurrentTime());
  if (!VObjectStreamerIOStream::IsReading() && !destroyed_) RedrawOverlays();
}

// Sends the new time into the tree and takes the camera along. With a camera visual, the camera
// moves by the same step as that visual's target; otherwise the tracked visual, if there is one,
// places it.
void VViewWorkspace::MoveToTime(int32_t code, const VDouble& t) {
  if (root_->GetCameraVisual()) {
    // Has to be read before SetProperty moves the tree, as the step is the difference between p0
    // and p1.
    const VVector p0 = root_->GetCameraTarget();
    root_->SetProperty(code, t);
    const VVector p1 = root_->GetCameraTarget();
    CS3dCamera* camera = GetViewCamera();
    if (camera && follow_offset_.IsSet() && p1.IsSet()) {
      // The first move after a load restores the saved offset between the followed position and
      // the camera's target. Saved at position (4,0,0) with target (3,1,0), the offset is
      // (1,-1,0); if the position is (4,0,0) again, the target returns to (3,1,0). The offset is
      // then cleared, and later moves go by steps.
      camera->SetTarget(s3d::Sub(p1.GetVector(), follow_offset_.GetVector()));
      follow_offset_ = VVector();
    } else if (camera && p0.IsSet() && p1.IsSet()) {
      const CS3dCameraState state = camera->GetState();
      const C3Vector target(state.target[0], state.target[1], state.target[2]);
      // Adding the step, not setting the position, keeps whatever the user has panned: with p0
      // (1,0,0), p1 (3,0,0) and a target of (5,2,0), the new target is (7,2,0).
      camera->SetTarget(s3d::Add(target, s3d::Sub(p1.GetVector(), p0.GetVector())));
    }
  } else {
    root_->SetProperty(code, t);
    if (tracked_) UpdateTracking();
  }
}

// Unlike Refresh, which only marks the window for a later paint, this one also asks for the paint
// at once, so a command or time step shows without waiting for the message queue.
void VViewWorkspace::RedrawOverlays() {
  if (!has_window()) return;
  plat::ui::invalidate_rect(handle(), nullptr, false);
  plat::ui::update_window(handle());
}

// Writes straight into the bitmap of the offscreen surface, so the title is part of the picture
// MakeBitmap crops as well as of what is shown on screen.
void VViewWorkspace::DrawTitle() {
  plat::rm3d::Surface* surface = GetOffscreenSurface();
  if (!title_shown_ || root_->GetName().empty() || !surface || !surface->bitmap()) return;
  plat::gfx::DeviceContext dc(surface->bitmap());
  dc.set_text_color(0xFFFFFF);
  dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  const plat::Size extent = dc.text_extent(root_->GetName());
  const auto width = static_cast<int32_t>(GetWidth());
  const auto height = static_cast<int32_t>(GetHeight());
  // Centred on the bottom edge: a text of 100 by 16 in a view of 800 by 600 starts at (350, 584).
  dc.text_out({(width - extent.cx) / 2, height - extent.cy}, root_->GetName());
}

void VViewWorkspace::OnPaint() {
  // Work put off by a drop or a load is done here, once, when there is a scene to attach to. The
  // flag is cleared first, so a paint caused by these steps does not start them again.
  if (first_paint_ && scene_) {
    first_paint_ = false;
    root_->AttachToScene(scene_.get());
    VBoundingBox box;
    root_->GetProperty(VVisualS3d::kPropertyBounds, box);
    if (BoxesDiffer(box, last_box_)) {
      last_box_ = box;
      FitFloor(box);
    }
    VRange range;
    root_->GetProperty(VVisualS3d::kPropertyTimeRange, range);
    ApplyTimeRange(range);
    // Comes after ApplyTimeRange, which may have moved the clock into the new range.
    root_->ApplyCurrentTime();
  }
  Present();
}

// The title goes first, so overlay drawing that meets it lies on top.
void VViewWorkspace::DrawOverPicture() {
  DrawTitle();
  DrawOverlay();
}

plat::ui::LResult VViewWorkspace::window_proc(uint32_t message, plat::ui::WParam wparam,
                                              plat::ui::LParam lparam) {
  namespace msg = plat::ui::msg;
  switch (message) {
    case msg::kCreate: {
      const plat::ui::LResult r = CSolid3DWorkspaceView::window_proc(message, wparam, lparam);
      // The window has a handle to name only if the base class did not refuse the creation with
      // -1.
      if (r != -1) plat::ui::set_window_text(handle(), GetDisplayName());
      return r;
    }
    case msg::kPaint:
      // The tree may be half read at this point, so nothing is drawn. The begin and end pair still
      // marks the area as painted; without it Windows would keep sending paint messages.
      if (VObjectStreamerIOStream::IsReading()) {
        plat::ui::PaintStruct ps = plat::ui::begin_paint(handle());
        plat::ui::end_paint(handle(), ps);
        return 0;
      }
      OnPaint();
      return CSolid3DWorkspaceView::window_proc(message, wparam, lparam);
    case msg::kEraseBkgnd:
      // Reports the background as erased, which avoids a flash of plain colour before the picture
      // covers the whole client area.
      return 1;
    case msg::kSetFocus: {
      // The menu bar's view menu offers the workspace's commands while it has the focus, and
      // the commands the main frame routes reach it: it becomes its frame's active view, as a
      // click into it makes it.
      const plat::ui::LResult r = CSolid3DWorkspaceView::window_proc(message, wparam, lparam);
      if (plat::fw::FrameWnd* frame = parent_frame()) frame->set_active_view(this);
      VReportServices::Get().SetViewMenu(kViewMenuIndex);
      return r;
    }
    case msg::kLButtonDown:
      // A drag of the camera, a subject or a segment is an edit of the workspace.
      BeginPress(plat::ui::x_of(lparam), plat::ui::y_of(lparam));
      OnLeftButtonDown(plat::ui::x_of(lparam), plat::ui::y_of(lparam));
      {
        const plat::ui::LResult r = CSolid3DWorkspaceView::window_proc(message, wparam, lparam);
        HidePropertyTip();
        return r;
      }
    case msg::kRButtonDown:
      BeginPress(plat::ui::x_of(lparam), plat::ui::y_of(lparam));
      // A right click starts afresh: a pop-up still noted from before must not claim the next
      // command in RouteCommand.
      menu_shown_ = false;
      return CSolid3DWorkspaceView::window_proc(message, wparam, lparam);
    case msg::kLButtonUp:
    case msg::kRButtonUp: {
      const plat::ui::LResult r = CSolid3DWorkspaceView::window_proc(message, wparam, lparam);
      // The base class's handling of the release can end in the window being destroyed, hence the
      // test after the call.
      if (!destroyed_) EndPress();
      return r;
    }
    case msg::kMouseMove: {
      TrackPress(plat::ui::x_of(lparam), plat::ui::y_of(lparam));
      const plat::ui::LResult r = CSolid3DWorkspaceView::window_proc(message, wparam, lparam);
      OnOverlayMouseMove(static_cast<uint32_t>(wparam), plat::ui::x_of(lparam),
                         plat::ui::y_of(lparam));
      return r;
    }
    case msg::kSetCursor:
      if (OnSetCursor()) return 1;
      return CSolid3DWorkspaceView::window_proc(message, wparam, lparam);
    case msg::kSize: {
      // Calls the framework's view directly, past CSolid3DWorkspaceView, and does the resizing
      // itself below. A size of zero, as when the window is minimised, leaves the device as it is.
      const plat::ui::LResult r = plat::fw::View::window_proc(message, wparam, lparam);
      // The camera's viewport lives on the device: both are made again at the new size.
      const int32_t cx = plat::ui::x_of(lparam);
      const int32_t cy = plat::ui::y_of(lparam);
      if (GetDevice() && cx > 0 && cy > 0) Resize(static_cast<uint32_t>(wparam), cx, cy);
      if (tracked_) UpdateTracking();
      return r;
    }
    case msg::kDestroy:
      // The viewpoint has to be taken before the message is passed on, while the camera is still
      // there. LoadViewContent may hand it to the next view that is loaded.
      if (CS3dCamera* camera = GetViewCamera()) {
        GetLastViewpoint().state = camera->GetState();
        GetLastViewpoint().saved = true;
      }
      destroyed_ = true;
      return CSolid3DWorkspaceView::window_proc(message, wparam, lparam);
    default:
      return CSolid3DWorkspaceView::window_proc(message, wparam, lparam);
  }
}

// ---------------------------------------------------------------- the visual target

VVisual* VViewWorkspace::GetRootVisual() { return root_; }

void VViewWorkspace::Refresh() {
  if (plat::ui::is_window(handle())) plat::ui::invalidate_rect(handle(), nullptr, false);
}

// Receives the notices of the clock and of the observed visuals. A destroyed sender is first
// dropped from tracked_ and selection_, and the notice then still goes on to the base class.
int VViewWorkspace::Update(int code, VHint* hint) {
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  if (code == kCodeDestroyed && sender) {
    // Cleared directly and not through SetTracked, which would call StopObserving on an object
    // that is going away.
    if (sender == tracked_) tracked_ = nullptr;
    selection_.erase(std::remove(selection_.begin(), selection_.end(), sender), selection_.end());
  }
  switch (code) {
    case VValdrinTimeManager::kCodeRealTimeBatch:
      OnTimeChanged(true);
      return 0;
    case kCodeRedraw:
      Refresh();
      return 0;
    case VValdrinTimeManager::kCodeTimeChanged:
      OnTimeChanged(false);
      return 0;
    default:
      return VVisualTarget::Update(code, hint);
  }
}

bool VViewWorkspace::CanAcceptDrop(VDataBarElement*, int32_t kind) {
  return !IsLocked() && kind == kKindWorkspace;
}

// Puts dropped data under the subject visual for the file it comes from, or under root_ when no
// ancestor is a file. The subject is looked up by the file's path, so a second drop from the same
// file joins the first.
void VViewWorkspace::DropData(VDataBarElement* data) {
  if (!data) return;
  auto* folder = dynamic_cast<VTreeNode*>(data);
  VTreeNode* start = folder ? folder : data->GetParent();
  VTreeNode* trial = start ? start->FindAncestorOfType(element_type::kFile) : nullptr;
  VVisual* parent = root_;
  if (trial) {
    const std::string path = trial->GetPath(false, 0);
    auto* subject = dynamic_cast<VVisualS3dSubject*>(root_->FindByName(&path));
    if (!subject) {
      subject = new VVisualS3dSubject(path);
      root_->AddChild(subject);
      // The tree keeps its own reference from AddChild, so the one from new is given back.
      subject->Release();
    }
    parent = subject;
  }
  bool made = data->CreateVisual(kKindWorkspace, parent) != nullptr;
  if (!made && folder) {
    // A folder shows what it holds: every data object of it and of its folders.
    std::vector<VTreeNode*> folders{folder};
    while (!folders.empty()) {
      VTreeNode* next = folders.back();
      folders.pop_back();
      for (int32_t i = 0; i < next->GetDataCount(); ++i) {
        if (next->GetData(i)->CreateVisual(kKindWorkspace, parent)) made = true;
      }
      // Pushed last to first, because the vector is used as a stack: children A, B, C are visited
      // as A with its subfolders, then B, then C, the order in which the folder lists them.
      for (int32_t i = next->GetChildCount() - 1; i >= 0; --i) folders.push_back(next->GetChild(i));
    }
  }
  if (!made) return;
  // Makes the next OnPaint attach the new visuals, fit the floor and take over the time range.
  first_paint_ = true;
  Refresh();
}

void VViewWorkspace::AddTargetMenuItems(plat::menu::Menu& menu) {
  namespace mf = plat::menu;
  namespace ids = resources::ids;
  auto text = [](uint32_t id) { return plat::res::load_string(id); };
  AddHyperlinkMenuItems(menu, true);
  if (!menu.empty()) menu.append(mf::kSeparator);
  menu.append(mf::kString | (perspective_ ? mf::kChecked : 0u), kCommandPerspective,
              text(ids::kWorkspaceCommandPerspective));
  menu.append(mf::kString | (floor_shown_ ? mf::kChecked : 0u), kCommandToggleFloor,
              text(ids::kWorkspaceCommandFloor));
  AddEditMenuItems(menu);
  auto camera = std::make_unique<mf::Menu>();
  camera->append(mf::kString, kCommandAlignX, text(ids::kWorkspaceCommandAlignX));
  camera->append(mf::kString, kCommandAlignY, text(ids::kWorkspaceCommandAlignY));
  camera->append(mf::kString, kCommandAlignZ, text(ids::kWorkspaceCommandAlignZ));
  camera->append(mf::kString, kCommandTurn, text(ids::kWorkspaceCommandTurn));
  menu.append_popup(mf::kString, std::move(camera), text(ids::kWorkspaceCameraMenu));
  // Offered only while there is something to detach from, the same condition RouteCommand uses to
  // enable the command.
  if (root_->GetCameraVisual() || tracked_) {
    menu.append(mf::kString, kCommandDetachCamera, text(ids::kWorkspaceCommandDetachCamera));
  }
  menu.append(mf::kString, kCommandSetViewTitle, text(ids::kWorkspaceCommandSetTitle));
  if (!root_->GetName().empty()) {
    menu.append(mf::kString | (title_shown_ ? mf::kChecked : 0u), kCommandToggleTitle,
                text(ids::kWorkspaceCommandTitle));
  }
  menu.append(mf::kString, kCommandCreateViewpointLink, text(ids::kWorkspaceCommandViewpointLink));
  menu.append(mf::kString | (link_replaces_viewpoint_ ? mf::kChecked : 0u),
              kCommandLinkReplacesViewpoint, text(ids::kWorkspaceCommandLinkReplacesViewpoint));
  AddLockViewMenuItem(menu);
}

// ---------------------------------------------------------------- commands

bool VViewWorkspace::on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  // A command carried out is an edit: the report is marked when it changed what the pane
  // stores.
  if (code != plat::fw::kCodeCommand) return RouteCommand(id, code, state);
  return RunEdit([&] { return RouteCommand(id, code, state); });
}

// Answers update queries for its own commands and carries out chosen ones. A chosen command is
// offered in turn to the overlay's pop-up, the dialogs, OnCommand, the visual tree, the hyperlink
// and the lock handler; the base class gets what none of them takes.
bool VViewWorkspace::RouteCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (code == plat::fw::kCodeUpdate && state) {
    switch (id) {
      case kCommandPerspective:
        state->enable(true);
        state->set_check(perspective_ ? 1 : 0);
        return true;
      case kCommandToggleFloor:
        state->enable(scene_ != nullptr);
        state->set_check(floor_shown_ ? 1 : 0);
        return true;
      case kCommandAlignX:
      case kCommandAlignY:
      case kCommandAlignZ:
      case kCommandTurn:
      case kCommandCopy:
      case kCommandSetViewTitle:
      case kCommandCreateViewpointLink:
        state->enable(true);
        return true;
      case kCommandDetachCamera:
        state->enable(root_->GetCameraVisual() != nullptr || tracked_ != nullptr);
        return true;
      case kCommandLinkReplacesViewpoint:
        state->enable(true);
        state->set_check(link_replaces_viewpoint_ ? 1 : 0);
        return true;
      default:
        if (UpdateEditCommand(id, *state)) return true;
        break;
    }
  } else if (code == plat::fw::kCodeCommand) {
    // A command chosen from the overlay's pop-up.
    if (menu_shown_) {
      // Cleared whether or not the overlay takes the command, so the pop-up has a claim on one
      // command only.
      menu_shown_ = false;
      if (OnOverlayMenuCommand(id)) return true;
    }
    // Three outcomes: no value means the id is no dialog command and the search goes on, true
    // means it is done, and false sends it straight to the base class.
    if (const std::optional<bool> asked = OnDialogCommand(id)) {
      if (*asked) return true;
      return CSolid3DWorkspaceView::on_cmd_msg(id, code, state);
    }
    if (OnCommand(id)) return true;
    bool handled = root_->OnCommand(id, 0) != 0;
    if (!handled) handled = OnHyperlinkCommand(id);
    if (!handled) handled = OnLockViewCommand(id);
    OnSelectionCommand(id, handled);
    if (handled) {
      if (scene_) RedrawOverlays();
      return true;
    }
  }
  return CSolid3DWorkspaceView::on_cmd_msg(id, code, state);
}

bool VViewWorkspace::OnCommand(uint32_t id) {
  switch (id) {
    case kCommandPerspective:
      TogglePerspective();
      return true;
    case kCommandAlignX:
    case kCommandAlignY:
    case kCommandAlignZ:
    case kCommandTurn:
      Align(id);
      return true;
    case kCommandToggleFloor:
      ToggleFloor();
      return true;
    case kCommandToggleTitle:
      ToggleTitle();
      return true;
    case kCommandCopy:
      CopyToClipboard();
      return true;
    case kCommandAttachCamera:
      // The tree handles the command first, as AttachCamera then reads the camera target from it.
      root_->OnCommand(id, 0);
      AttachCamera();
      return true;
    case kCommandDetachCamera:
      root_->OnCommand(id, 0);
      DetachCamera();
      return true;
    case kCommandTrackSegment:
      TrackSegment();
      return true;
    case kCommandSetViewTitle:
      if (OnSetViewTitle()) {
        title_shown_ = true;
        RedrawOverlays();
      }
      return true;
    case kCommandLockView:
      return OnLockViewCommand(id);
    case kCommandLinkReplacesViewpoint:
      link_replaces_viewpoint_ = !link_replaces_viewpoint_;
      return true;
    case resources::ids::kWorkspaceOverlayMode:
      SetOverlayMode(!overlay_mode_);
      return true;
    case resources::ids::kWorkspaceMoveSubject:
      // Moving and rotating exclude each other: switching one on switches the other off, while
      // choosing the active one again leaves both off.
      rotate_subject_ = false;
      move_subject_ = !move_subject_;
      return true;
    case resources::ids::kWorkspaceRotateSubject:
      move_subject_ = false;
      rotate_subject_ = !rotate_subject_;
      return true;
    case kCommandCreateViewpointLink:
      // The link's record of this view leaves the visuals out: it carries the viewpoint alone.
      viewpoint_link_ = true;
      OnHyperlinkCommand(kCommandCreateHyperlink);
      // Reset at once, because SaveViewContent leaves the visuals out while it is set, and an
      // ordinary save must write them.
      viewpoint_link_ = false;
      return true;
    default:
      return false;
  }
}

// Each projection remembers its own field. Leaving perspective at field 0.5 with an orthographic
// field of 10 stores 0.5 and sets 10; switching back stores the 10 and sets 0.5 again.
void VViewWorkspace::TogglePerspective() {
  CS3dCamera* camera = GetViewCamera();
  if (!camera) return;
  perspective_ = !perspective_;
  if (perspective_) {
    // perspective_ has already been flipped, so the camera's present field belongs to the
    // projection being left.
    orthographic_field_ = camera->GetField();
  } else {
    perspective_field_ = camera->GetField();
  }
  camera->SetPerspective(perspective_);
  camera->SetField(perspective_ ? perspective_field_ : orthographic_field_);
  RedrawOverlays();
}

// Sets a fixed direction or, in the default case, turns the view by half a turn with the pitch
// mirrored. The tracking angles are in degrees and the free camera's in radians, hence the two
// switches.
void VViewWorkspace::Align(uint32_t command) {
  if (tracked_) {
    switch (command) {
      case kCommandAlignX:
        tracking_yaw_ = 90;
        tracking_pitch_ = 0;
        tracking_side_ = tracking_up_ = 0;
        break;
      case kCommandAlignY:
        tracking_yaw_ = 0;
        tracking_pitch_ = 0;
        tracking_side_ = tracking_up_ = 0;
        break;
      case kCommandAlignZ:
        tracking_yaw_ = 0;
        tracking_pitch_ = -90;
        tracking_side_ = tracking_up_ = 0;
        break;
      default:
        // May pass 360; UpdateTracking brings it back, so 270 becomes 450 and then 90.
        tracking_yaw_ += 180;
        tracking_pitch_ = -tracking_pitch_;
        break;
    }
    UpdateTracking();
  } else if (CS3dCamera* camera = GetViewCamera()) {
    // Starting from the present state keeps the target and distance, as only yaw and pitch are
    // replaced.
    CS3dCameraState state = camera->GetState();
    switch (command) {
      case kCommandAlignX:
        state.yaw = kHalfPi;
        state.pitch = 0;
        break;
      case kCommandAlignY:
        state.yaw = 0;
        state.pitch = 0;
        break;
      case kCommandAlignZ:
        state.yaw = 0;
        state.pitch = -kHalfPi;
        break;
      default:
        state.yaw += kPi;
        state.pitch = -state.pitch;
        break;
    }
    camera->SetState(state);
  }
  RedrawOverlays();
}

// Adding and removing the node also moves its ownership, so floor_shown_ must change together with
// the scene: the destructor goes by the flag to decide who deletes the floor.
void VViewWorkspace::ToggleFloor() {
  if (!scene_ || !floor_) return;
  floor_shown_ = !floor_shown_;
  if (floor_shown_) {
    scene_->AddNode(floor_);
  } else {
    scene_->RemoveNode(floor_);
  }
  RedrawOverlays();
}

void VViewWorkspace::ToggleTitle() {
  if (root_->GetName().empty()) return;
  title_shown_ = !title_shown_;
  RedrawOverlays();
}

// Renders a fresh picture, adds the title and cuts it to the asked size, limited to the view: 1000
// by 800 from a view of 800 by 600 gives 800 by 600. Returns null for an empty size or when there
// is no offscreen bitmap.
std::shared_ptr<plat::gfx::Bitmap> VViewWorkspace::MakeBitmap(plat::Size size) {
  plat::rm3d::Surface* surface = GetOffscreenSurface();
  if (!surface || !surface->bitmap() || size.cx <= 0 || size.cy <= 0) return nullptr;
  if (plat::rm3d::Engine* engine = S3dSingleton::GetRetainedMode()) engine->tick(1.0f);
  DrawTitle();
  const auto& source = surface->bitmap();
  return source->cropped(plat::Rect{0, 0, std::min(size.cx, static_cast<int32_t>(GetWidth())),
                                    std::min(size.cy, static_cast<int32_t>(GetHeight()))});
}

void VViewWorkspace::CopyToClipboard() {
  const plat::Rect client = client_rect();
  // Made before the clipboard is opened and emptied, so a failed picture leaves its present
  // content alone.
  std::shared_ptr<plat::gfx::Bitmap> picture = MakeBitmap(client.size());
  if (!picture || !plat::ui::open_clipboard(handle())) return;
  plat::ui::empty_clipboard();
  plat::ui::set_clipboard_data(plat::ui::cf::kBitmap, picture);
  plat::ui::close_clipboard();
}

void VViewWorkspace::AttachCamera() {
  SetTracked(nullptr);
  VValdrinTimeManager* clock = GetClock();
  CS3dCamera* camera = GetViewCamera();
  if (!clock || !camera) return;
  // Brings the tree to the clock's time first, so that the target read next is the present one.
  root_->SetProperty(VVisualS3d::kPropertyTime, clock->GetCurrentTime());
  const VVector& position = root_->GetCameraTarget();
  if (position.IsSet()) {
    camera->ShowTarget(VPreferences::Instance().show_focal_point != 0);
    camera->SetTarget(position.GetVector());
  }
  RedrawOverlays();
}

void VViewWorkspace::DetachCamera() {
  SetTracked(nullptr);
  if (CS3dCamera* camera = GetViewCamera()) {
    // Tracking places the camera by a transform and hides its target. The distance is therefore
    // taken anew from the eye, and the target mark follows the preference again.
    camera->SetDistance(camera->GetEyeDistance());
    camera->ShowTarget(VPreferences::Instance().show_focal_point != 0);
  }
  RedrawOverlays();
}

// The one place that changes tracked_ together with its observation; Update alone clears it
// directly. Null ends the tracking, and setting the same visual again does nothing, so it is not
// observed twice.
void VViewWorkspace::SetTracked(VVisualS3d* visual) {
  if (tracked_ == visual) return;
  if (tracked_) StopObserving(tracked_);
  tracked_ = visual;
  if (tracked_) Observe(tracked_);
}

void VViewWorkspace::TrackSegment() {
  auto* selected = dynamic_cast<VVisualS3d*>(root_->FindSelected());
  if (!selected) return;
  root_->OnCommand(kCommandDetachCamera, 0);
  SetTracked(selected);
  CS3dCamera* camera = GetViewCamera();
  // Zero stands for a distance not yet chosen. It has to be replaced, since Dolly scales the
  // distance and could never move it away from zero.
  if (tracking_distance_ == 0 && camera) tracking_distance_ = camera->GetDistance();
  UpdateTracking();
  RedrawOverlays();
}

// Places the camera relative to the tracked visual from the tracking values: distance, yaw, pitch,
// side and up. Callers change those values and then call this, so the camera follows the visual as
// it moves and turns.
void VViewWorkspace::UpdateTracking() {
  // A visual that left the tree or lost its picture carries the camera no more.
  if (tracked_ && (!root_->Contains(tracked_) || tracked_->IsRemoved())) SetTracked(nullptr);
  CS3dCamera* camera = GetViewCamera();
  if (!tracked_ || !camera) return;
  // Takes off or adds one turn per call: 370 becomes 10 and -30 becomes 330.
  if (tracking_yaw_ > 360) tracking_yaw_ -= 360;
  if (tracking_yaw_ < 0) tracking_yaw_ += 360;
  tracking_pitch_ = std::clamp(tracking_pitch_, -180.0, 180.0);
  const C3Matrix m = tracked_->GetWorldTransform();
  const C3Vector u0 = s3d::Normalised(m[0]);
  const C3Vector u1 = s3d::Normalised(m[1]);
  const C3Vector u2 = s3d::Normalised(m[2]);
  // In the visual's own axes: back along u1 by the distance, against u0 by the side value and up
  // along u2. Distance 10, side 0 and up 2 give a point 10 behind and 2 above. The axes are
  // normalised so that a scaled visual does not stretch this.
  const C3Vector offset =
      s3d::Add(s3d::Sub(s3d::Mul(u1, -tracking_distance_), s3d::Mul(u0, tracking_side_)),
               s3d::Mul(u2, tracking_up_));
  C3Matrix k(m[0], m[1], m[2], offset);
  // Yaw turns about the visual's up axis, then pitch about k[0], the side axis as yaw has left it;
  // swapping the two would tilt the orbit. The visual's position is added last, so that the turns
  // go around the visual and not around the scene's origin.
  k.Multiply(C3Matrix(tracking_yaw_ * kDegreesToRadians, m[2]));
  k.Multiply(C3Matrix(tracking_pitch_ * kDegreesToRadians, k[0]));
  k.Translation() = s3d::Add(k.Translation(), m.Translation());
  camera->SetTransform(k);
  camera->ShowTarget(false);
}

void VViewWorkspace::Pan(double dx, double dy) {
  CS3dCamera* camera = GetViewCamera();
  if (!camera) return;
  const double field = camera->GetField();
  if (tracked_) {
    const double c = perspective_ ? 1.0 : field * 0.04;
    // The step grows with the distance, and the added 5 keeps panning possible close up. In
    // perspective, dx 100 in a width of 800 at distance 15 shifts the side value by 100 / 800 * 20
    // = 2.5.
    const double s = (camera->GetDistance() + 5) * c;
    if (GetViewWidth() > 0) tracking_side_ += dx / GetViewWidth() * s;
    if (GetViewHeight() > 0) tracking_up_ += dy / GetViewHeight() * s;
    UpdateTracking();
  } else if (perspective_) {
    CSolid3DWorkspaceView::Pan(dx, dy);
  } else {
    CSolid3DWorkspaceView::Pan(dx * field * 0.04 * 2, dy * field * 0.04);
  }
}

void VViewWorkspace::Yaw(double dx) {
  if (tracked_ && GetViewWidth() > 0) {
    // A drag across the full width is one whole turn: 200 of 800 pixels changes the yaw by -90
    // degrees.
    tracking_yaw_ += dx / GetViewWidth() * -360;
    UpdateTracking();
  } else {
    CSolid3DWorkspaceView::Yaw(dx);
  }
}

void VViewWorkspace::Pitch(double dy) {
  if (tracked_ && GetViewHeight() > 0) {
    // The full height stands for 180 degrees, so 150 of 600 pixels gives -45; UpdateTracking
    // clamps the sum to -180 to 180.
    tracking_pitch_ += dy / GetViewHeight() * -180;
    UpdateTracking();
  } else {
    CSolid3DWorkspaceView::Pitch(dy);
  }
}

void VViewWorkspace::Dolly(double dy) {
  CS3dCamera* camera = GetViewCamera();
  if (!camera) return;
  if (!perspective_) {
    // In a parallel projection the distance does not change the size of things, so zooming changes
    // the field, tracked or not. With field 10, dy 25 asks for a change of 1.
    camera->ChangeField(dy * camera->GetField() * 0.004);
  } else if (tracked_) {
    // Proportional to the distance, so steps get finer close up: at 100, dy 40 gives 110. The
    // lower limit keeps the camera from passing through to the other side.
    tracking_distance_ = std::max(0.0, tracking_distance_ + dy * tracking_distance_ * 0.0025);
    UpdateTracking();
  } else {
    CSolid3DWorkspaceView::Dolly(dy);
  }
}

// Clears the visual's selected mark in any case, but returns true only if it was in selection_,
// the list whose members are observed.
bool VViewWorkspace::DeselectVisual(VVisualS3d* visual) {
  if (!visual) return false;
  visual->SetSelected(0);
  auto it = std::find(selection_.begin(), selection_.end(), visual);
  if (it == selection_.end()) return false;
  StopObserving(visual);
  selection_.erase(it);
  return true;
}

// ---------------------------------------------------------------- hyperlinks and the record

std::string VViewWorkspace::GetWindowTitle() const { return report_pane::WindowTitle(*this); }

void VViewWorkspace::SetWindowTitle(const std::string& title) {
  report_pane::SetWindowTitle(*this, title);
}

// Writes the pane's record. LoadViewContent reads the fields in exactly this order, so a new field
// needs a higher kContentVersion and a version test over there.
void VViewWorkspace::SaveViewContent(VObjectStreamer& stream) {
  stream.AddViewKind(kKindWorkspace);
  stream.WriteByte(kContentVersion);
  stream.AppendDescription(plat::res::load_string(resources::ids::kWorkspacePaneLine) + "\r\n");
  stream.WriteUInt(pen_colour_index_);
  stream.WriteUInt(pen_width_);
  stream.WriteBool(calculate_angles_);
  stream.WriteBool(cycle_colours_);
  stream.WriteBool(viewpoint_link_);
  stream.WriteBool(link_replaces_viewpoint_);
  if (!viewpoint_link_) root_->Save(stream);
  CS3dCameraState state;
  if (CS3dCamera* camera = GetViewCamera()) state = camera->GetState();
  WriteCameraState(stream, state);
  // A save also renews the shared last viewpoint, which a record that does not replace the
  // viewpoint takes up when it is loaded.
  GetLastViewpoint().state = state;
  GetLastViewpoint().saved = true;
  const VVector& follow = root_->GetCameraTarget();
  const bool has_follow = root_->GetCameraVisual() != nullptr && follow.IsSet();
  // The flag tells the reader whether a position follows. Together with the camera's target
  // written above, it lets the loader work out follow_offset_.
  stream.WriteBool(has_follow);
  if (has_follow) stream.WriteValue(follow);
  stream.WriteDouble(perspective_field_);
  stream.WriteDouble(orthographic_field_);
  stream.WriteDouble(tracking_distance_);
  stream.WriteDouble(tracking_yaw_);
  stream.WriteDouble(tracking_pitch_);
  stream.WriteDouble(tracking_side_);
  stream.WriteDouble(tracking_up_);
  stream.WriteBool(floor_shown_);
  // The tracked visual is stored by name, and an empty name means none; the loader looks it up in
  // the tree it has read.
  stream.WriteString(tracked_ ? tracked_->GetName() : std::string());
  stream.WriteBool(title_shown_);
  stream.WriteLong(export_width_);
  stream.WriteLong(export_height_);
}

// Reads a record of version 1 up to kContentVersion. Fields that came with a later version are
// read only from there on; for older records the members keep their present values or the defaults
// set here.
void VViewWorkspace::LoadViewContent(VObjectStreamer& stream) {
  stream.AddViewKind(kKindWorkspace);
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kContentVersion) stream.FailUnknownVersion(version);
  if (version >= 4) {
    stream.ReadUInt(pen_colour_index_);
    stream.ReadUInt(pen_width_);
    stream.ReadBool(calculate_angles_);
    stream.ReadBool(cycle_colours_);
  }
  viewpoint_link_ = false;
  // Records older than version 7 do not hold this choice and apply their own viewpoint.
  link_replaces_viewpoint_ = true;
  if (version >= 6) stream.ReadBool(viewpoint_link_);
  if (version >= 7) stream.ReadBool(link_replaces_viewpoint_);
  if (!viewpoint_link_) {
    root_->OnCommand(kCommandDetachCamera, 0);
    root_->Load(stream);
  }
  // The flag described only the record just read; left set, it would make this pane's next save
  // omit its visuals.
  viewpoint_link_ = false;
  CS3dCameraState state = ReadCameraState(stream);
  // The user's present preference wins over the value in the record.
  state.target_shown = VPreferences::Instance().show_focal_point;
  const bool clipboard = stream.IsClipboard();
  auto apply_camera = [&] {
    CS3dCamera* camera = GetViewCamera();
    if (!camera) return;
    if (link_replaces_viewpoint_) {
      camera->SetState(state);
    } else if (GetLastViewpoint().saved) {
      camera->SetState(GetLastViewpoint().state);
    }
  };
  if (scene_ && !clipboard) apply_camera();
  perspective_ = state.perspective != 0;
  const bool viewpoint_saved = GetLastViewpoint().saved;
  // The shared viewpoint serves one load only. Whether it was there is kept in viewpoint_saved, as
  // the clipboard branch below still needs to know.
  GetLastViewpoint().saved = false;
  if (version >= 2) {
    bool follow = false;
    stream.ReadBool(follow);
    if (follow) {
      VVector position;
      stream.ReadValue(position);
      const C3Vector target(state.target[0], state.target[1], state.target[2]);
      // MoveToTime uses this on its first move to set the camera's target back relative to the
      // followed position.
      follow_offset_ = VVector(s3d::Sub(position.GetVector(), target), position.GetUnit());
    }
  }
  std::string tracked_name;
  bool floor_shown = floor_shown_;
  bool title_shown = title_shown_;
  if (version >= 3) {
    stream.ReadDouble(perspective_field_);
    stream.ReadDouble(orthographic_field_);
    stream.ReadDouble(tracking_distance_);
    stream.ReadDouble(tracking_yaw_);
    stream.ReadDouble(tracking_pitch_);
    stream.ReadDouble(tracking_side_);
    stream.ReadDouble(tracking_up_);
    stream.ReadBool(floor_shown);
    stream.ReadString(tracked_name);
  }
  if (version >= 5) stream.ReadBool(title_shown);
  export_width_ = export_height_ = 0;
  if (version >= 8) {
    stream.ReadLong(export_width_);
    stream.ReadLong(export_height_);
  }
  if (floor_shown != floor_shown_) {
    if (scene_) {
      // The two flags are known to differ, so one toggle brings the floor to the stored state and
      // moves the node along with it.
      ToggleFloor();
    } else {
      floor_shown_ = floor_shown;
    }
  }
  // Must come after the tree has been loaded, or the name could not be found. A name that matches
  // nothing ends the tracking.
  SetTracked(tracked_name.empty() ? nullptr
                                  : dynamic_cast<VVisualS3d*>(root_->FindByName(&tracked_name)));
  // A clipboard record can be read before the view's first update, so the steps of
  // on_initial_update are done here in the same order. The camera exists only from this point,
  // which is why its state is set here and not by apply_camera.
  if (clipboard && !scene_) {
    SetInitialised(true);
    BuildScene();
    CSolid3DWorkspaceView::on_initial_update();
    CreateViewCamera();
    if (CS3dCamera* camera = GetViewCamera()) {
      if (link_replaces_viewpoint_) {
        camera->SetState(state);
      } else if (viewpoint_saved) {
        camera->SetState(GetLastViewpoint().state);
      }
    }
    if (VValdrinTimeManager* clock = GetClock()) Observe(clock);
  }
  // With a scene in place the loaded tree is shown right away; otherwise the same steps wait for
  // OnPaint, which first_paint_ below sets off.
  if (scene_) {
    VBoundingBox box;
    root_->GetProperty(VVisualS3d::kPropertyBounds, box);
    last_box_ = box;
    FitFloor(box);
    root_->AttachToScene(scene_.get());
    VRange range;
    root_->GetProperty(VVisualS3d::kPropertyTimeRange, range);
    ApplyTimeRange(range);
    // Comes after the tree is attached and the time range applied, so the camera is placed from
    // the visual's new position.
    if (tracked_) UpdateTracking();
  }
  title_shown_ = title_shown;
  first_paint_ = true;
}
