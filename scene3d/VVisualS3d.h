#pragma once
// The base of every object shown in the 3-D workspace: a retained visual that observes one data
// node (none for a plain group), owns one appearance whose scene node hangs under its subject's
// node or the scene's root, and holds an ordered list of child 3-D visuals. It turns the playback
// time into a frame of its data and asks its kind to pose the appearance for that frame; it
// carries what the kinds share: selection, visibility, draw mode, the camera attachment, the
// object commands and the stored record.
//
// Ownership. A 3-D visual starts with one reference, held by its creator; a parent that takes it
// holds its own. The appearance is the visual's; a visual lets its children's appearances go
// before its own, since their scene nodes hang under its node. RemoveChild gives up only 3-D
// children; a child that survives has no parent afterwards.
//
// The root of a tree keeps the visual the camera is attached to. That visual is compared with,
// never called through, and the root forgets it when the visual leaves the tree or goes.
//
// The record (version 4): version byte, the visual record, real-time flag (bool), draw mode
// (i32), visible (bool), removed (bool), camera attached (bool), the data reference, the child
// count (u16) and per child its class code and record.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VVector.h"
#include "datamodel/VVisual.h"
#include "foundation/C3Matrix.h"
#include "scene3d/VAppearence.h"

class CS3dNode;
class CS3dScene;
class VData;
class VDataBarElement;
class VEventContext;
class VTreeNode;

class VVisualS3d : public VVisual {
 public:
  static constexpr uint8_t kRecordVersion = 4;
  // Property codes the 3-D visuals answer.
  static constexpr int32_t kPropertyColour = 10;
  static constexpr int32_t kPropertyTime = 16;
  static constexpr int32_t kPropertyTimeRange = 19;
  static constexpr int32_t kPropertyBounds = 21;
  // The information text of the selected object (Shift+click, "Information").
  static constexpr int32_t kPropertyInfoText = 34;
  static constexpr int32_t kPropertyRealTimeMoved = 52;
  static constexpr int32_t kPropertyRealTimeFrame = 103;
  // Object commands (menu 142, popup "Object").
  static constexpr uint32_t kCommandRemove = 32797;
  static constexpr uint32_t kCommandAttachCamera = 33000;
  static constexpr uint32_t kCommandDetachCamera = 33001;
  static constexpr uint32_t kCommandShowTrajectory = 33021;
  static constexpr uint32_t kCommandTrace = 33038;
  static constexpr uint32_t kCommandTrackSegment = 33027;
  static constexpr uint32_t kCommandFlat = 33085;
  static constexpr uint32_t kCommandGouraud = 33086;
  static constexpr uint32_t kCommandWireframe = 33087;
  static constexpr uint32_t kCommandPoints = 33088;
  static constexpr uint32_t kCommandColour = 32796;
  static constexpr uint32_t kCommandInformation = 33006;
  static constexpr uint32_t kCommandContextColour = 33076;
  static constexpr uint32_t kCommandVariableColour = 33215;
  static constexpr uint32_t kCommandRecenter = 33217;
  // The "Hide Objects" items: the kinds' name ids.
  static constexpr uint32_t kFirstKindNameId = 57700;
  static constexpr uint32_t kLastKindNameId = 57713;
  // The frame index of a time outside the 32-bit range.
  static constexpr int32_t kNoFrame = INT32_MIN;
  // More children than a record can count.
  static constexpr size_t kMaxStoredChildren = 0xFFFF;

  // The flag is ignored by the base; kinds pass the data's real-time flag through it.
  VVisualS3d(VData* data, uint32_t flags);

  VVisual* CreateNew() const override;
  const std::string& GetClassCode() const override;
  int Update(int code, VHint* hint) override;
  void SetSelected(int32_t flag) override;
  void DeselectAll() override;
  VVisual* FindByName(const std::string* name) override;
  VVisual* FindSelected() override;
  void SetColour(uint32_t colour) override;
  void OnSelectionChanged() override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  void CollectProperties(int32_t code, std::vector<std::string>& list) override;
  VVisual* ChildAt(int32_t index) const override;
  int32_t GetChildCount() const override { return static_cast<int32_t>(children_.size()); }
  int32_t AddChild(VVisual* child) override;
  int32_t RemoveChild(VVisual* child) override;
  int32_t OnCommand(uint32_t command, int32_t shared) override;
  // A selected visual adds the "Object" items (once per menu); then every child its own.
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  // Always shown in the workspace (view kind 1).
  int GetViewKindOfVisual() const override { return 1; }
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  // --- the 3-D operations
  virtual void CollectData(std::vector<VData*>&) {}
  virtual void ShowTrajectory(CS3dScene*) {}
  VData* GetData() const { return data_; }
  uint32_t GetFlags() const { return flags_; }
  // The subject visual this visual belongs to; null outside a subject.
  virtual VVisualS3d* GetSubject();
  virtual VEventContext* GetEventContext();
  // Moves the object by millimetres; nothing in the base.
  virtual void MoveBy(double, double, double) {}
  // Property 16 with the time last given to a root.
  void ApplyCurrentTime();
  // Makes the appearance when needed and hangs it in the scene; then the children. 0 when the
  // visual can show nothing (and is not removed); such children leave this visual.
  virtual int32_t AttachToScene(CS3dScene* scene);
  // Toggles the selection of the visual whose appearance node is the node.
  VVisualS3d* SelectByNode(const CS3dNode* node);
  bool SetVisible(bool visible);
  virtual bool IsEqual(VVisualS3d& other);
  virtual bool IsSegmentKind() const { return false; }
  // The kinds the workspace's selection commands look for: a force plate ("Moment") and a simple
  // centre of mass ("Show Components", "Distance from Origin") answer true.
  virtual bool IsForcePlateKind() const { return false; }
  virtual bool IsSimpleMassCentreKind() const { return false; }
  // Null without data; else the data's folder, or its first ancestor of the element type.
  VTreeNode* GetDataFolder(uint32_t type = 0) const;
  virtual void Refresh();
  virtual void SetTime(double t);
  virtual void UpdateColours();
  virtual std::unique_ptr<VAppearence> CreateAppearance() { return nullptr; }
  // Poses the appearance for the frame; whether it could.
  virtual bool UpdateAppearance(VAppearence&, int32_t) { return false; }
  virtual bool CanShowTrajectory() const { return false; }
  // Whether "Trace" may leave copies of this visual behind (an object trace child).
  virtual bool CanTrace() const { return false; }
  virtual bool CanTrackSegment() const { return false; }
  virtual uint32_t GetKindNameId() const { return 0; }
  virtual void DetachData();

  void SetDrawMode(int32_t mode);
  int32_t GetDrawMode() const { return draw_mode_; }
  bool IsVisible() const { return visible_; }
  bool IsRemoved() const { return removed_; }
  // The "Remove" mark as an older record stores it: a removed visual keeps its place and shows
  // nothing.
  void SetRemovedFlag(bool removed) {
    removed_ = removed;
    if (removed_) DropAppearance();
  }
  bool IsPlaced() const { return placed_; }
  int32_t GetFrame() const { return frame_; }
  bool IsShown() const { return appearance_ && visible_; }
  VAppearence* GetAppearance() const { return appearance_.get(); }
  bool IsRealTimeData() const;
  // The appearance node's transform followed by the subject's node transform.
  C3Matrix GetWorldTransform() const;
  // The visual that drives variable colour; null turns it off.
  void SetColourData(VData* data);
  VData* GetColourData() const { return colour_data_; }
  // The colour follows the gait cycle of the event context at the current time.
  bool IsContextColour() const { return context_colour_; }
  void SetContextColour(bool on) { context_colour_ = on; }

  // --- the root's camera attachment
  VVisualS3d* GetRootS3d();
  VVisualS3d* GetCameraVisual() { return GetRootS3d()->camera_visual_; }
  const VVector& GetCameraTarget() { return GetRootS3d()->camera_target_; }
  void SetCameraVisual(VVisualS3d* visual);
  void SetCameraTarget(const VVector& target) { GetRootS3d()->camera_target_ = target; }
  // True when the visual is this one or below it.
  bool Contains(const VVisualS3d* visual) const;

  // The last time given to a root, shared by every 3-D visual.
  static double GetSharedTime();
  // The frame of the time in a series with the frame unit's scale and offset, rounding half
  // up; kNoFrame outside the 32-bit range.
  static int32_t FrameOfTime(double t, double scale, double offset);
  // The colour of a variable-colour value: red rises and blue falls with a value from 0 to 1;
  // values outside are held at the nearer end.
  static uint32_t VariableColour(double value);

  // The data reference record: version 1, a present flag and the node's path.
  static void WriteDataReference(VObjectStreamer& stream, const VDataBarElement* node);
  // The node the record names; the current node when its path is the same; null (with a
  // warning unless quiet) when nothing is found.
  static VDataBarElement* ReadDataReference(VDataBarElement* current, VObjectStreamer& stream,
                                            bool quiet);
  // The same, giving the path read (empty when the record names no node).
  static VDataBarElement* ReadDataReference(VDataBarElement* current, VObjectStreamer& stream,
                                            bool quiet, std::string& path);

  // The visuals of this subtree that were read naming data the program did not hold then (a
  // live node before the stream is connected) take it when it is there now. Each one that took
  // something drops its appearance (its children's too) and is appended to the list, to be
  // attached to the scene again, unless a visual above it is.
  void TakeAwaitedData(std::vector<VVisualS3d*>& taken);
  // A node this visual is drawn from (its data, a stick's or a plane's other ends) is leaving the
  // application's tree: the visual lets go of it and awaits its path, as one read before the
  // node was there, its appearance dropped until it takes the node again.
  bool AwaitAgain(VData& data) override;
  // Whether the visual was read naming data the report did not hold then and still waits for
  // it: such a visual keeps its place in the tree and in the record while it shows nothing.
  virtual bool IsAwaitingData() const { return !awaited_path_.empty(); }

 protected:
  ~VVisualS3d() override;
  // Observes a further data object (a stick's second end), forgotten when it goes.
  void Watch(VData*& slot, VData* data);
  // Observes another data node in place of the one shown.
  void SetData(VData* data) { Watch(data_, data); }
  // The data reference record of a further data object (a stick's second end): its path, or
  // the path the record was read with while the object is not there.
  static void WriteAwaitedReference(VObjectStreamer& stream, const VData* node,
                                    const std::string& awaited);
  // A kind's own awaited data (beyond the three data slots) taken when it is there now, after
  // the slots (`data_taken`: one of them took its data); whether something was taken. Nothing
  // in the base.
  virtual bool TakeAwaitedOwnData(bool /*data_taken*/) { return false; }
  // Shows the appearance exactly when visible and placed.
  void ApplyVisibility();
  // The visible flag was set (SetVisible, "Hide Objects"); nothing in the base.
  virtual void OnVisibilityChanged() {}
  void SetPlaced(bool placed) { placed_ = placed; }
  void SetFrame(int32_t frame) { frame_ = frame; }
  // Deletes the appearance, the children's first.
  virtual void DropAppearance();
  // After the node shown gave way to another: the appearance of a visual in a scene is made again
  // from the new node and posed at the time shown.
  void ShowReplacedData();
  // The scene the appearance's node hangs in; null without one.
  CS3dScene* GetAppearanceScene() const;
  // Gives a segment-like visual another shape: `shape` takes the wanted one with its drawing
  // mode (`mode_of`), and `bind` places the shape's mesh. A shape whose mesh cannot be bound, or
  // whose picture the scene cannot make again, gives way to the old one. The shape in force.
  int32_t ReplaceShape(int32_t& shape, int32_t wanted, int32_t (*mode_of)(int32_t),
                       const std::function<bool()>& bind);

 private:
  void AddChildren(VVisualS3d& from);
  void ForgetCameraIn(const VVisualS3d& subtree);
  void ReadChildren(VObjectStreamer& stream, uint16_t count);
  // Hides or shows every visual of the kind in the subtree as the first one reached chooses.
  int32_t HideKind(uint32_t command, int32_t& state);
  // A visual read with the camera mark hands it to the root once the whole tree is read.
  void ClaimPendingCamera();
  void ToggleTrace();

  std::unique_ptr<VAppearence> appearance_;
  std::vector<VVisualS3d*> children_;
  VData* data_ = nullptr;
  // The stored path of data the report did not hold when the visual was read (a template's
  // placeholder before a trial fills it, a live node before the stream is connected): written
  // back as it was, so that a save keeps it, and taken when the data is there.
  std::string awaited_path_;
  // The record's real-time flag for awaited data, written back as it was read.
  bool awaited_real_time_ = false;
  VData* second_ = nullptr;
  VData* third_ = nullptr;
  // The stored paths of the further data objects, as awaited_path_.
  std::string awaited_second_path_;
  std::string awaited_third_path_;
  VData* colour_data_ = nullptr;
  uint32_t flags_;
  bool removed_ = false;
  bool visible_ = true;
  int32_t draw_mode_ = 2;
  bool placed_ = false;
  int32_t frame_ = -1;
  bool camera_pending_ = false;
  bool context_colour_ = false;
  VVisualS3d* camera_visual_ = nullptr;
  VVector camera_target_;

  friend class VVisualS3dStick;
  friend class VVisualS3dTriad;
};

// Puts the workspace's visual kinds into the visual registry.
void RegisterWorkspaceVisualKinds();
