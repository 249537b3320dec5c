#pragma once
// The report pane that shows the 3-D workspace: the report's markers, sticks, segments and
// trajectories as 3-D visuals over a tiled floor, lit by four fixed lights and seen through one
// orbiting camera, moving with the report's playback clock and with live frames.
//
// Its visual tree has a plain VVisualS3d as root; under it one subject visual per trial groups
// that trial's visuals. Data dropped on the view (from the data bar or a report frame's
// VisualiseData) finds or makes its trial's subject visual and builds its visuals there; the
// next paint hangs them in the scene, grows the floor to cover them and tells the report's clock
// the time range they span.
//
// The camera is moved with the mouse (orbit, dolly, pan: CSolid3DWorkspaceView), aligned to the
// axes, turned half round, switched between perspective and orthographic projection, attached
// to a visual or made to ride on one ("Track Segment"). The floor and the view's title can be
// switched off and on, and the picture copied to the clipboard.
//
// The view's content record (version 8; versions 1 to 8 are read): version byte, pen colour
// index and pen width (u32), calculate angles, cycle colours, viewpoint link and link replaces
// viewpoint (bools), the visual tree (absent in a viewpoint link), the camera state (nine
// doubles, three i32, one double), the follow flag and vector, the perspective and
// orthographic fields, tracking distance, yaw, pitch, side and up offsets (doubles), floor shown
// (bool), the tracked visual's name (string), title shown (bool), export width and height (i32).
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VRange.h"
#include "datamodel/VVector.h"
#include "foundation/IStreamView.h"
#include "scene3d/CSolid3DWorkspaceView.h"
#include "views/VHyperlinkSource.h"
#include "views/VVisualTarget.h"

namespace plat::gfx {
class Bitmap;
class DeviceContext;
}  // namespace plat::gfx
namespace plat::fw {
class CommandState;
}
class VData;
class VDouble;
class VVisualS3dMarker;
class CS3dScene;
class VTiledFloor;
class VValdrinTimeManager;
class VVisualS3d;

class VViewWorkspace : public CSolid3DWorkspaceView,
                       public VVisualTarget,
                       public VHyperlinkSource,
                       public IStreamView,
                       private IViewStreaming {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint8_t kContentVersion = 8;
  static constexpr uint32_t kDisplayNameId = 52015;
  // The workspace's pop-up in the views' menu resource, which the main frame shows as its view
  // menu while the view has the focus.
  static constexpr int32_t kViewMenuIndex = 1;
  // The view's commands.
  static constexpr uint32_t kCommandAttachCamera = 33000;
  static constexpr uint32_t kCommandDetachCamera = 33001;
  static constexpr uint32_t kCommandPerspective = 33023;
  static constexpr uint32_t kCommandAlignX = 33024;
  static constexpr uint32_t kCommandAlignY = 33025;
  static constexpr uint32_t kCommandAlignZ = 33026;
  static constexpr uint32_t kCommandTrackSegment = 33027;
  static constexpr uint32_t kCommandToggleFloor = 33028;
  static constexpr uint32_t kCommandTurn = 33030;
  static constexpr uint32_t kCommandToggleTitle = 33121;
  static constexpr uint32_t kCommandCopy = 57634;
  static constexpr uint32_t kCommandCreateViewpointLink = 33177;
  static constexpr uint32_t kCommandLinkReplacesViewpoint = 33335;
  static constexpr double kHalfPi = 1.57079632675;
  static constexpr double kPi = 3.1415926535;

  VViewWorkspace();
  ~VViewWorkspace() override;

  // --- the scene
  CS3dScene* GetScene() override { return scene_.get(); }
  VTiledFloor* GetFloor() const { return floor_; }
  bool IsFloorShown() const { return floor_shown_; }
  bool IsPerspective() const { return perspective_; }
  bool IsTitleShown() const { return title_shown_; }
  bool LinkReplacesViewpoint() const { return link_replaces_viewpoint_; }
  VVisualS3d* GetRoot() const { return root_; }
  // --- the mouse editing and the overlay
  bool IsOverlayMode() const { return overlay_mode_; }
  bool IsMoveSubjectMode() const { return move_subject_; }
  bool IsRotateSubjectMode() const { return rotate_subject_; }
  // A straight overlay line in client pixels.
  struct SLine {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    uint32_t colour = 0;
    int32_t width = 1;
  };
  // The arc and label between two overlay lines, as drawn: none when they do not cross within
  // both (or both are vertical, or they are parallel).
  struct SAngleMark {
    int32_t x = 0;  // the intersection
    int32_t y = 0;
    int32_t label_x = 0;
    int32_t label_y = 0;  // before the raise by the label's height
    bool raise = false;   // the label moves up by its own height
    float start = 0.0f;   // degrees
    float sweep = 0.0f;
    double degrees = 0.0;  // the label's value
  };
  static std::optional<SAngleMark> MeasureAngle(const SLine& a, const SLine& b, uint32_t radius);
  const std::vector<SLine>& GetOverlayLines() const { return lines_; }
  const SLine* GetPendingLine() const { return pending_.get(); }
  uint32_t GetPenColourIndex() const { return pen_colour_index_; }
  uint32_t GetPenWidth() const { return pen_width_; }
  bool IsCalculatingAngles() const { return calculate_angles_; }
  bool IsCyclingColours() const { return cycle_colours_; }
  const std::shared_ptr<plat::gfx::Bitmap>& GetOverlayBitmap() const { return overlay_; }
  static constexpr uint32_t kPenColours[6] = {0x0000FF, 0x00FF00, 0xFF0000,
                                              0x00FFFF, 0xFF00FF, 0xFFFF00};
  static constexpr uint32_t kPenWidths[4] = {1, 2, 3, 4};
  static constexpr uint32_t kFirstPenColourCommand = 36800;
  static constexpr uint32_t kFirstPenWidthCommand = 36900;
  // The cursors of the overlay and of the move and rotate modes.
  static constexpr uint32_t kCursorOverlay = 186;
  static constexpr uint32_t kCursorMove = 194;
  static constexpr uint32_t kCursorRotate = 195;
  VVisualS3d* GetTrackedVisual() const { return tracked_; }
  // Grows the floor, in whole tiles, to cover the box in x and y; a floor never shrinks.
  void FitFloor(const VBoundingBox& box);
  // Registers the range with the report's clock and answers the time the view settled on.
  double ApplyTimeRange(const VRange& range);
  // Moves every visual to the clock's time (or to the last live frame).
  void OnTimeChanged(bool real_time);
  // Renders the scene into the window and draws the title over it.
  void RedrawOverlays();
  // The picture of the scene at the size; null without a device.
  std::shared_ptr<plat::gfx::Bitmap> MakeBitmap(plat::Size size);
  // Takes the visual out of the selection; false when it was not selected.
  bool DeselectVisual(VVisualS3d* visual);

  // --- the visual target
  int Update(int code, VHint* hint) override;
  VVisual* GetRootVisual() override;
  void Refresh() override;
  plat::fw::Wnd* GetWnd() override { return this; }
  bool CanAcceptDrop(VDataBarElement* data, int32_t kind) override;
  void DropData(VDataBarElement* data) override;
  void AddTargetMenuItems(plat::menu::Menu& menu) override;

  // --- the hyperlink source
  // A link to this pane; while a script button waits for a link, the pane goes to the button
  // instead and no link is made (VViewWorkspaceExport.cpp).
  VHyperlink* CreateHyperlink() override;
  // The scene's picture for the Word export at the link's size (else the report's size for
  // workspace panes, else the pane's own), stored back into the link, posed at the report's
  // time and drawn on the export background, beside which what that background would hide is
  // rimmed; the exported copy then leaves the clock.
  void CopyForExport(VHyperlink* link) override;
  void LoadViewContent(VObjectStreamer& stream) override;
  void SaveViewContent(VObjectStreamer& stream) override;

  // --- the stored view
  std::string GetRuntimeClassName() const override { return runtime_class().name(); }
  std::string GetWindowTitle() const override;
  void SetWindowTitle(const std::string& title) override;
  bool IsVisualTarget() const override { return true; }
  bool IsViewLocked() const override { return IsLocked(); }
  IViewStreaming* GetStreaming() override { return this; }

  // --- the view
  bool on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) override;
  void on_initial_update() override;
  // A click picks the visual under the point (Ctrl adds it to the selection).
  void OnLeftClick(uint32_t flags, int32_t x, int32_t y) override;
  void OnRightClick(uint32_t flags, int32_t x, int32_t y) override;
  const std::vector<VVisualS3d*>& GetSelection() const { return selection_; }
  void OnLeftDrag(double dx, double dy, int32_t x, int32_t y) override;
  void OnRightDrag(double dx, double dy, int32_t x, int32_t y) override;
  void OnBothDrag(double dx, double dy, int32_t x, int32_t y) override;
  void Pan(double dx, double dy) override;
  void Yaw(double dx) override;
  void Pitch(double dy) override;
  void Dolly(double dy) override;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  // The commands of the view, its tree and its links, as on_cmd_msg carries them out.
  bool RouteCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  void Read(VObjectStreamer& stream) override { LoadViewContent(stream); }
  void Write(VObjectStreamer& stream) override { SaveViewContent(stream); }

  void BuildScene();
  void CreateViewCamera();
  // Moves every visual to the time `t` (unset for the last live frame, with the real-time code),
  // the camera riding along with an attached or tracked visual.
  void MoveToTime(int32_t code, const VDouble& t);

  void OnPaint();
  // The title and the overlay, drawn over each rendered picture before it is shown.
  void DrawOverPicture() override;
  bool OnCommand(uint32_t id);
  void TogglePerspective();
  void Align(uint32_t command);
  void ToggleFloor();
  void ToggleTitle();
  void CopyToClipboard();
  void AttachCamera();
  void DetachCamera();
  void TrackSegment();
  void UpdateTracking();
  void SetTracked(VVisualS3d* visual);
  void DrawTitle();
  // --- the mouse editing and the overlay (VViewWorkspaceEditing.cpp)
  void OnLeftButtonDown(int32_t x, int32_t y);
  bool OnSetCursor();
  void OnOverlayMouseMove(uint32_t flags, int32_t x, int32_t y);
  void OnOverlayClick(int32_t x, int32_t y);
  void ShowOverlayMenu(int32_t x, int32_t y);
  bool OnOverlayMenuCommand(uint32_t id);
  void SetOverlayMode(bool on);
  void DrawOverlay();
  void DrawAngle(plat::gfx::DeviceContext& dc, const SLine& a, const SLine& b);
  bool UpdateEditCommand(uint32_t id, plat::fw::CommandState& state);
  // "Overlay Mode", "Move Subject", "Rotate Subject" and the "Hide Objects" pop-up of the kinds
  // shown, each checked while its first visual is hidden.
  void AddEditMenuItems(plat::menu::Menu& menu);
  // --- the selection commands (VViewWorkspaceCommands.cpp)
  // The commands that ask for a value first; nullopt when the id is none of them.
  std::optional<bool> OnDialogCommand(uint32_t id);
  // The commands that act on the ordered selection; whether one ran.
  bool OnSelectionCommand(uint32_t id, bool& handled);
  void PlotMeasurement(uint32_t command, const std::vector<VData*>& data);
  void UpdateReportFrame();
  // "Show Angles" (and its Euler orders) between two segments of a display set; "Show Angles"
  // and "Projected Angles" between picked sticks.
  void PlotSegmentAngles(uint32_t id);
  void PlotStickAngles(uint32_t id);
  // Whether a selected mass centre was plotted.
  bool PlotMassCentres(uint32_t id);
  void ShowMassCentre(uint32_t id);
  // The "Virtual Marker" dialog: a name and two percentages in tenths, the second only with
  // `dual`; nullopt on Cancel.
  struct SVirtualMarkerAnswer {
    std::string name;
    int16_t percent1 = 0;
    int16_t percent2 = 0;
  };
  std::optional<SVirtualMarkerAnswer> AskVirtualMarkerSettings(const std::string& name,
                                                               int16_t percent1, int16_t percent2,
                                                               bool dual, plat::Handle parent);
  std::vector<VVisualS3dMarker*> SelectedMarkers() const;
  void CreateVirtualPoint();
  void CreatePlane();
  void ChooseColour();
  void SetForcePlateScale();
  void Synchronise();
  void Unsynchronise();
  // The report holds a change that the pane's own record does not show.
  void MarkReportModified();
  void OnModelCommand(uint32_t id);
  // Whether the editor opened.
  bool EditSelectedElement(uint32_t id);
  void ClearEditModes() { move_subject_ = rotate_subject_ = false; }
  VValdrinTimeManager* GetClock() const;
  CS3dCamera* GetViewCamera() const { return GetCamera(0); }

  VVisualS3d* root_ = nullptr;
  std::unique_ptr<CS3dScene> scene_;
  VTiledFloor* floor_ = nullptr;  // the scene's while shown, else the view's
  bool first_paint_ = true;
  VRange last_time_range_;
  VBoundingBox last_box_;
  VVector follow_offset_;
  bool perspective_ = true;
  VVisualS3d* tracked_ = nullptr;  // observed: its going clears it
  double tracking_distance_ = 0.0;
  double tracking_side_ = 0.0;
  double tracking_up_ = 0.0;
  double tracking_yaw_ = 0.0;
  double tracking_pitch_ = 0.0;
  double perspective_field_ = 10.0;
  double orthographic_field_ = 10.0;
  bool link_replaces_viewpoint_ = true;
  uint32_t pen_colour_index_ = 0;
  uint32_t pen_width_ = 2;
  bool calculate_angles_ = true;
  bool cycle_colours_ = false;
  bool title_shown_ = false;
  bool viewpoint_link_ = false;
  int32_t export_width_ = 0;
  int32_t export_height_ = 0;
  bool floor_shown_ = true;
  bool destroyed_ = false;
  bool overlay_mode_ = false;
  bool move_subject_ = false;
  bool rotate_subject_ = false;
  bool menu_shown_ = false;
  uint32_t angle_text_colour_ = 0xFFFFFF;
  uint32_t arc_radius_ = 20;
  plat::Point last_overlay_point_;
  std::shared_ptr<plat::gfx::Bitmap> overlay_;
  std::vector<SLine> lines_;
  std::unique_ptr<SLine> pending_;
  std::vector<VVisualS3d*> selection_;  // observed: a visual going leaves it
};

// The workspace view's class, for the programs to make views of it by name; also puts the 3-D
// visual kinds into the visual registry.
const plat::fw::RuntimeClass& WorkspaceViewClass();
