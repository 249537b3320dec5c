/*
 * Forms the tree of visuals behind a 3D view: each watches its data nodes, makes an appearance for
 * them and passes time, properties, commands and records on to its children. AttachToScene makes
 * missing appearances and hangs their nodes in the scene; after that SetTime turns a time into a
 * frame and UpdateAppearance poses the node. When data is replaced or found again, the appearance
 * is dropped and AttachToScene must run before anything shows. The root keeps the camera visual
 * for the whole tree. Children are held by reference count, so several loops that can remove some
 * run over a copy.
 */
#include "scene3d/VVisualS3d.h"

#include <algorithm>
#include <cmath>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VData.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VInteger.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualRegistry.h"
#include "foundation/ResourcePath.h"
#include "foundation/VMessageText.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Requests.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/GraphStrings.h"
#include "resources/strings/MeshStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "resources/strings/WorkspaceKindStrings.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VVisualS3dDisplaySet.h"
#include "scene3d/VVisualS3dTrace.h"
#include "scene3d/VisualS3dShared.h"
#include "subjectmodel/VDataPercentMarker.h"
#include "units/VUnit.h"

namespace {

// Shared by all visual trees of the process: a visual without a parent writes it on kPropertyTime,
// and ApplyCurrentTime reads it back to pose visuals at the time already shown.
double g_shared_time = 0.0;

constexpr int kCodeEventsChanged = 37;
constexpr int kCodeRedraw = 31;

}  // namespace

VVisualS3d::VVisualS3d(VData* data, uint32_t flags) : flags_(flags) {
  SetColour(0xFFFFFF);
  Watch(data_, data);
}

VVisualS3d::~VVisualS3d() {
  if (VVisual* parent = GetParentVisual()) {
    // The root's camera pointer may lead into this subtree and would dangle once it is gone.
    if (auto* root = dynamic_cast<VVisualS3d*>(parent->GetRoot())) root->ForgetCameraIn(*this);
  }
  for (VVisualS3d* child : children_) {
    // Someone else may still hold the child, so its parent pointer is cleared before this visual's
    // reference goes.
    child->SetParentVisual(nullptr);
    child->Release();
  }
  children_.clear();
  // Emptying the slots ends the observation, so the data nodes do not notify a dead visual.
  Watch(data_, nullptr);
  Watch(second_, nullptr);
  Watch(third_, nullptr);
  Watch(colour_data_, nullptr);
  appearance_.reset();
}

VVisual* VVisualS3d::CreateNew() const { return new VVisualS3d(nullptr, 0); }

const std::string& VVisualS3d::GetClassCode() const {
  static const std::string code = "S3D";
  return code;
}

// Changes a data slot and its observation together, so Update hears from the new node and no
// longer from the old one. The slot is a plain pointer, which is why Update clears it when the
// node is destroyed.
void VVisualS3d::Watch(VData*& slot, VData* data) {
  if (slot == data) return;
  if (slot) StopObserving(slot);
  slot = data;
  if (slot) Observe(slot);
}

// ---------------------------------------------------------------- notifications

namespace {

// A virtual point made on live markers: computed from the live markers' one frame, it moves with
// them, and the stream says nothing of its own.
bool IsComputedFromLiveMarkers(const VData* data) {
  const auto* point = dynamic_cast<const VDataPercentMarker*>(data);
  return point != nullptr && point->GetSourceA() != nullptr &&
         point->GetSourceA()->GetSubKind() != 0;
}

}  // namespace

int VVisualS3d::Update(int code, VHint* hint) {
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  switch (code) {
    case kCodeDestroyed:
      // One node may fill several slots, so all four are looked at. The appearance is left
      // standing; with data_ null, Refresh and SetTime return early.
      for (VData** slot : {&data_, &second_, &third_, &colour_data_}) {
        if (*slot && sender == *slot) {
          StopObserving(*slot);
          *slot = nullptr;
        }
      }
      break;
    case kCodeEventsChanged:
      // SetTime reads the context's cycle colour, so applying the time again brings in colours
      // that follow the changed events.
      UpdateColours();
      ApplyCurrentTime();
      break;
    case kCodeReplaced:
      if (sender && (sender == data_ || sender == second_ || sender == third_)) {
        // The node gives way to the one named by the hint (a trial imported again from its
        // file): the visual shows the new node from now on, drawn from its data.
        auto* pointer = dynamic_cast<VHintPointer*>(hint);
        auto* replacement = pointer ? static_cast<VData*>(pointer->GetPointer()) : nullptr;
        // All matching slots change before the appearance is made again, so that it is not built
        // from a mix of old and new nodes. A hint of another type gives null and empties the slot.
        for (VData** slot : {&data_, &second_, &third_}) {
          if (*slot == sender) Watch(*slot, replacement);
        }
        ShowReplacedData();
      }
      break;
    case kCodeDataChanged:
      if (sender && sender == data_) Refresh();
      break;
    default:
      break;
  }
  return VVisual::Update(code, hint);
}

// ---------------------------------------------------------------- selection and names

void VVisualS3d::SetSelected(int32_t flag) {
  VVisual::SetSelected(flag);
  // Without an appearance the flag is only stored; AttachToScene sets the highlight when it makes
  // one.
  if (appearance_) appearance_->SetHighlight(flag != 0);
}

void VVisualS3d::DeselectAll() {
  if (GetSelected()) SetSelected(0);
  for (VVisualS3d* child : children_) child->DeselectAll();
}

// Goes depth first with each visual before its children, so the first match in tree order wins.
// Either the visual's own name or its data's name will do; a null name finds nothing.
VVisual* VVisualS3d::FindByName(const std::string* name) {
  if (!name) return nullptr;
  if (GetName() == *name || (data_ && data_->GetName(false) == *name)) return this;
  for (VVisualS3d* child : children_) {
    if (VVisual* found = child->FindByName(name)) return found;
  }
  return nullptr;
}

VVisual* VVisualS3d::FindSelected() {
  if (GetSelected()) return this;
  for (VVisualS3d* child : children_) {
    if (VVisual* found = child->FindSelected()) return found;
  }
  return nullptr;
}

// Picking a node toggles: a second pick of the same node deselects its visual. The result is the
// visual hit, whichever way it changed, or null when the node belongs to none here.
VVisualS3d* VVisualS3d::SelectByNode(const CS3dNode* node) {
  if (node && appearance_ && appearance_->GetNode() == node) {
    SetSelected(GetSelected() ? 0 : 1);
    return this;
  }
  for (VVisualS3d* child : children_) {
    if (VVisualS3d* found = child->SelectByNode(node)) return found;
  }
  return nullptr;
}

void VVisualS3d::SetColour(uint32_t colour) {
  VVisual::SetColour(colour);
  if (appearance_) appearance_->SetColour(colour);
}

void VVisualS3d::OnSelectionChanged() {
  VVisual* root = GetRoot();
  if (root) root->Notify(kCodeRedraw, nullptr);
}

// ---------------------------------------------------------------- properties

double VVisualS3d::GetSharedTime() { return g_shared_time; }

int32_t VVisualS3d::FrameOfTime(double t, double scale, double offset) {
  const double frame = std::floor((t - offset) * scale + 0.5);
  // Written as a negated test so that NaN, which fails both comparisons, also gives kNoFrame.
  // Converting a double outside the int32_t range would be undefined. INT32_MIN itself is refused
  // as well.
  if (!(frame >= static_cast<double>(INT32_MIN + 1) && frame <= static_cast<double>(INT32_MAX)))
    return kNoFrame;
  return static_cast<int32_t>(frame);
}

uint32_t VVisualS3d::VariableColour(double value) {
  // NaN and values outside 0..1 would carry into the green and blue bytes.
  const double held = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
  const auto v = static_cast<uint32_t>(std::trunc(held * 255.0));
  // Each step of v takes one from the top byte and adds one to the lowest: 0 gives 0xFF0000, 0.5
  // gives v 127 and 0x80007F, 1 gives 0x0000FF.
  return 0xFF0000u - v * 0xFFFFu;
}

// Goes through SetProperty rather than SetTime so that the children are posed too.
void VVisualS3d::ApplyCurrentTime() { SetProperty(kPropertyTime, VDouble(g_shared_time)); }

void VVisualS3d::SetProperty(int32_t code, const VType& value) {
  switch (code) {
    case kPropertyColour:
      if (appearance_ && GetSelected()) {
        SetColour(static_cast<uint32_t>(value.AsDouble()));
        SetSelected(0);
        // Must be off before the time is applied below, or SetTime would put the context's cycle
        // colour over the one just chosen.
        context_colour_ = false;
        UpdateColours();
        GetRootS3d()->ApplyCurrentTime();
      }
      break;
    case kPropertyTime:
      if (!GetParentVisual()) g_shared_time = value.AsDouble();
      SetTime(value.AsDouble());
      break;
    case kPropertyRealTimeMoved:
    case kPropertyRealTimeFrame:
      // Live data moves while the shown time stands still, so it is redrawn here without a change
      // of frame_.
      if (IsRealTimeData() || IsComputedFromLiveMarkers(data_)) Refresh();
      break;
    default:
      break;
  }
  // Indexed, with the size read on each turn, so a child list that changes during a call leaves no
  // dead iterator behind.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->SetProperty(code, value);
}

// The value travels through the tree and gathers as it goes: each visual merges its own part into
// what earlier ones left, then hands it to its children. Colour and time are answered at once
// without asking the children.
int32_t VVisualS3d::GetProperty(int32_t code, VType& value) {
  switch (code) {
    case kPropertyColour:
      if (appearance_) value.Assign(VInteger(static_cast<int32_t>(appearance_->GetColour())));
      return 1;
    case kPropertyTime:
      value.Assign(VDouble(g_shared_time));
      return 1;
    case kPropertyTimeRange:
      if (auto* series = dynamic_cast<VDataTimeSeries*>(data_); series && !removed_) {
        const VRange& own = series->GetRange();
        if (own.IsSet()) {
          VRange range(value);
          if (range.IsSet()) {
            // Widens to hold both: 0 to 5 already gathered and an own range of 2 to 8 give 0 to 8.
            // A removed visual adds nothing, but its children are still asked.
            range.Set(std::min(range.GetMinimum(), own.GetMinimum()),
                      std::max(range.GetMaximum(), own.GetMaximum()));
          } else {
            range = VRange(own.GetMinimum(), own.GetMaximum());
          }
          value.Assign(range);
        }
      }
      break;
    case kPropertyBounds:
      if (data_ && !removed_) {
        const VBoundingBox& own = data_->GetBounds();
        if (own.IsSet()) value.Assign(VBoundingBox(value).Union(own));
      }
      break;
    case kPropertyInfoText:
      // One selected object tells about itself; a second one turns the text into the note that
      // several are picked.
      if (data_ && GetSelected()) {
        if (!value.AsVString(false).GetText().empty()) {
          value.Assign(VString(plat::res::load_string(resources::ids::kMultiplePicking)));
        } else {
          value.Assign(GetInfoText());
        }
      }
      break;
    default:
      break;
  }
  for (VVisualS3d* child : children_) child->GetProperty(code, value);
  // Tells whether the value is set at the end, so one that was already set on entry counts too.
  return value.IsSet() ? 1 : 0;
}

void VVisualS3d::CollectProperties(int32_t code, std::vector<std::string>& list) {
  constexpr int32_t kPropertyEventContexts = 45;
  if (code == kPropertyEventContexts) {
    if (VEventContext* context = GetEventContext()) {
      const std::string path = context->GetPath(false, 0);
      // Children without a context of their own get their parent's from GetEventContext, so the
      // same path turns up many times and is listed once.
      if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
    }
  }
  for (VVisualS3d* child : children_) child->CollectProperties(code, list);
}

// ---------------------------------------------------------------- children

VVisual* VVisualS3d::ChildAt(int32_t index) const {
  return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

void VVisualS3d::AddChildren(VVisualS3d& from) {
  // The children move over one by one, each by the rule of AddChild.
  std::vector<VVisualS3d*> moving = from.children_;
  // The extra reference keeps a child alive between RemoveChild, which gives up the old parent's
  // reference, and AddChild, which takes the new one.
  for (VVisualS3d* child : moving) child->AddRef();
  for (VVisualS3d* child : moving) {
    from.RemoveChild(child);
    AddChild(child);
    child->Release();
  }
}

// Takes its own reference to a new child and returns 1. When an equal child is merged instead, the
// result is that of the last grandchild moved, or 0 if there was none. An old parent is not told,
// so a child being moved must leave it first, as AddChildren does.
int32_t VVisualS3d::AddChild(VVisual* child) {
  auto* visual = dynamic_cast<VVisualS3d*>(child);
  if (!visual || visual == this) return 0;
  for (VVisualS3d* existing : children_) {
    if (!existing->IsEqual(*visual)) continue;
    // An equal child takes the newcomer's children; the newcomer itself goes unless held.
    const bool had_children = !visual->children_.empty();
    // Clears the mark so that AttachToScene may make an appearance for this child again.
    existing->removed_ = false;
    int32_t result = 0;
    if (had_children) {
      std::vector<VVisualS3d*> moving = visual->children_;
      for (VVisualS3d* grandchild : moving) grandchild->AddRef();
      for (VVisualS3d* grandchild : moving) {
        visual->RemoveChild(grandchild);
        result = existing->AddChild(grandchild);
        grandchild->Release();
      }
    }
    visual->AddRef();
    visual->Release();
    return result;
  }
  visual->AddRef();
  visual->SetParentVisual(this);
  children_.push_back(visual);
  // Runs last, when the parent is set and the child is in the list, so the child can reach the
  // tree from here.
  visual->OnAttached();
  return 1;
}

int32_t VVisualS3d::RemoveChild(VVisual* child) {
  auto* visual = dynamic_cast<VVisualS3d*>(child);
  if (!visual) return 0;
  auto it = std::find(children_.begin(), children_.end(), visual);
  if (it == children_.end()) return 0;
  GetRootS3d()->ForgetCameraIn(*visual);
  // Its nodes hang under this visual's node: they go before the visual leaves.
  visual->DropAppearance();
  children_.erase(it);
  visual->SetParentVisual(nullptr);
  // Gives back the reference taken in AddChild; the visual may be deleted here, so this comes
  // after its last use.
  visual->Release();
  return 1;
}

bool VVisualS3d::Contains(const VVisualS3d* visual) const {
  if (visual == this) return true;
  for (const VVisualS3d* child : children_) {
    if (child->Contains(visual)) return true;
  }
  return false;
}

// A visual without a parent is its own root, so the result is not null and callers use it without
// a test.
VVisualS3d* VVisualS3d::GetRootS3d() {
  VVisualS3d* top = this;
  while (auto* parent = dynamic_cast<VVisualS3d*>(top->GetParentVisual())) top = parent;
  return top;
}

void VVisualS3d::SetCameraVisual(VVisualS3d* visual) {
  VVisualS3d* root = GetRootS3d();
  // Only a visual of this tree can carry the camera.
  root->camera_visual_ = visual && root->Contains(visual) ? visual : nullptr;
}

// Meant for the root, before a subtree is removed or destroyed. The target is reset with the
// visual, as it has no meaning without it.
void VVisualS3d::ForgetCameraIn(const VVisualS3d& subtree) {
  if (camera_visual_ && subtree.Contains(camera_visual_)) {
    camera_visual_ = nullptr;
    camera_target_ = VVector();
  }
}

// ---------------------------------------------------------------- the scene

VVisualS3d* VVisualS3d::GetSubject() {
  auto* parent = dynamic_cast<VVisualS3d*>(GetParentVisual());
  return parent ? parent->GetSubject() : nullptr;
}

VEventContext* VVisualS3d::GetEventContext() {
  auto* parent = dynamic_cast<VVisualS3d*>(GetParentVisual());
  return parent ? parent->GetEventContext() : nullptr;
}

// Children go first because their nodes may hang under this one's. Colour, draw mode, visibility
// and selection stay in the visual, so AttachToScene can make an equal appearance later.
void VVisualS3d::DropAppearance() {
  for (VVisualS3d* child : children_) child->DropAppearance();
  appearance_.reset();
}

// Null without an appearance, a node or a scene. To attach again after DropAppearance, read it
// beforehand, since the way to the scene is lost with the appearance.
CS3dScene* VVisualS3d::GetAppearanceScene() const {
  return appearance_ && appearance_->GetNode() ? appearance_->GetNode()->GetScene() : nullptr;
}

void VVisualS3d::ApplyVisibility() {
  // visible_ is what was asked for and placed_ what UpdateAppearance last returned. Kept apart, a
  // visual that could not be posed for some frames shows again by itself, while one that was
  // hidden stays hidden.
  if (appearance_) appearance_->SetVisible(visible_ && placed_);
}

// Returns 0 when neither this visual nor a descendant has anything to keep, and the parent then
// removes it. Repeated calls are cheap: an existing appearance is kept, and a node already in the
// scene is not moved.
int32_t VVisualS3d::AttachToScene(CS3dScene* scene) {
  if (appearance_ && removed_) DropAppearance();
  if (!appearance_ && !removed_) {
    appearance_ = CreateAppearance();
    if (appearance_) {
      appearance_->SetColour(GetColour());
      appearance_->SetDrawMode(draw_mode_);
      appearance_->SetHighlight(GetSelected() != 0);
    }
  }
  CS3dNode* node = appearance_ ? appearance_->GetNode() : nullptr;
  if (node && scene && node->GetScene() != scene) {
    if (CS3dScene* old = node->GetScene()) old->RemoveNode(node);
    VVisualS3d* subject = GetSubject();
    // The node hangs under the subject's node and so follows its movement; without one it goes
    // straight into the scene. This visual is attached before its children, so a subject above
    // them already has its node.
    CS3dNode* subject_node = subject && subject != this && subject->appearance_
                                 ? subject->appearance_->GetNode()
                                 : nullptr;
    if (node->GetParent()) node->Detach();
    if (subject_node) {
      subject_node->AppendChild(node);
      node->SetScene(scene, 0);
    } else {
      scene->AddNode(node);
    }
    ApplyVisibility();
  }
  // A visual whose data the report does not hold yet stays, to show it once it is there.
  int32_t result = removed_ || appearance_ || IsAwaitingData() ? 1 : 0;
  // A copy, because RemoveChild below changes children_.
  std::vector<VVisualS3d*> children = children_;
  for (VVisualS3d* child : children) {
    if (child->AttachToScene(scene) == 0) {
      RemoveChild(child);
    } else {
      result = 1;
    }
  }
  return result;
}

bool VVisualS3d::SetVisible(bool visible) {
  visible_ = visible;
  ApplyVisibility();
  OnVisibilityChanged();
  // False without an appearance, yet the wish is stored and takes effect when AttachToScene makes
  // one.
  return appearance_ && visible_;
}

// The data is compared by address, so two visuals without data are equal when class code and name
// agree.
bool VVisualS3d::IsEqual(VVisualS3d& other) {
  return other.data_ == data_ && other.GetClassCode() == GetClassCode() &&
         other.GetName() == GetName();
}

// Poses again at the frame already set. Live data, and points computed from it, are read at frame
// 0 whatever time is shown.
void VVisualS3d::Refresh() {
  if (!data_ || !appearance_) return;
  placed_ = UpdateAppearance(*appearance_,
                             IsRealTimeData() || IsComputedFromLiveMarkers(data_) ? 0 : frame_);
  ApplyVisibility();
}

void VVisualS3d::SetTime(double t) {
  if (!data_) return;
  int32_t frame = 0;
  if (auto* series = dynamic_cast<VDataTimeSeries*>(data_)) {
    // Without a unit the time is taken as the frame number itself, so 12.4 gives frame 12. Data
    // that is no time series keeps frame 0.
    const VUnit* unit = series->GetRange().GetUnit();
    // The frame unit's scale is the frame rate and its offset the start time.
    frame = unit ? FrameOfTime(t, unit->GetScale(), unit->GetOffset()) : FrameOfTime(t, 1.0, 0.0);
  }
  frame_ = frame;
  if (colour_data_ && appearance_) {
    if (auto* series = dynamic_cast<VDataTimeSeries*>(colour_data_)) {
      const VType& value = series->InterpolatedValueAtTime(t, false);
      // Goes to the appearance alone, so the visual keeps its own colour. Where the data has no
      // value at t, the last colour shown stays.
      if (value.IsSet()) appearance_->SetColour(VariableColour(value.AsDouble()));
    }
  }
  if (appearance_) {
    placed_ = UpdateAppearance(*appearance_, frame_);
    ApplyVisibility();
  }
  // Comes after the colour data and so wins when both are on. Here SetColour also stores the
  // colour in the visual.
  if (VEventContext* context = context_colour_ ? GetEventContext() : nullptr) {
    const uint32_t colour = context->GetCycleColourAtTime(t);
    SetColour(colour);
    if (appearance_ && appearance_->GetColour() != colour) appearance_->SetColour(colour);
  }
}

void VVisualS3d::ShowReplacedData() {
  CS3dScene* scene = GetAppearanceScene();
  if (!scene) return;
  // The appearance (and those below it) may be built from the old node's whole data, as a
  // trajectory's tube is: it is made again, then posed at the time shown.
  DropAppearance();
  AttachToScene(scene);
  ApplyCurrentTime();
}

void VVisualS3d::UpdateColours() {
  for (VVisualS3d* child : children_) child->UpdateColours();
  OnSelectionChanged();
}

void VVisualS3d::DetachData() { Watch(data_, nullptr); }

void VVisualS3d::SetColourData(VData* data) { Watch(colour_data_, data); }

void VVisualS3d::SetDrawMode(int32_t mode) {
  // The modes are 0 for wireframe, 1 for points, 2 for flat and 4 for Gouraud, as in OnCommand;
  // other values are ignored and the old mode stays.
  if (mode != 0 && mode != 1 && mode != 2 && mode != 4) return;
  draw_mode_ = mode;
  if (appearance_) appearance_->SetDrawMode(mode);
}

VTreeNode* VVisualS3d::GetDataFolder(uint32_t type) const {
  // Type 0 asks for the data's direct parent; another type is looked up from there through the
  // ancestors.
  VTreeNode* folder = data_ ? data_->GetParent() : nullptr;
  if (folder && type != 0) return folder->FindAncestorOfType(type);
  return folder;
}

bool VVisualS3d::IsRealTimeData() const { return data_ && data_->GetSubKind() != 0; }

C3Matrix VVisualS3d::GetWorldTransform() const {
  C3Matrix m;
  m.SetIdentity();
  // The node's own transform is relative to the subject when AttachToScene hung it there, so the
  // subject's is multiplied in once. Without a node the result starts from the identity.
  if (appearance_ && appearance_->GetNode()) m = appearance_->GetNode()->GetTransform();
  auto* self = const_cast<VVisualS3d*>(this);
  VVisualS3d* subject = self->GetSubject();
  if (subject && subject != this && subject->appearance_ && subject->appearance_->GetNode())
    m = m * subject->appearance_->GetNode()->GetTransform();
  return m;
}

// ---------------------------------------------------------------- commands

int32_t VVisualS3d::HideKind(uint32_t command, int32_t& state) {
  int32_t result = 0;
  std::vector<VVisualS3d*> children = children_;
  for (VVisualS3d* child : children) result |= child->HideKind(command, state);
  if (GetKindNameId() == 0 || command != GetKindNameId()) return result;
  // The first visual of the kind reached (children first) chooses; the others follow it.
  if (state == -1) {
    visible_ = !visible_;
    state = visible_ ? 1 : 0;
  } else {
    visible_ = state != 0;
  }
  ApplyVisibility();
  OnVisibilityChanged();
  return 1;
}

int32_t VVisualS3d::OnCommand(uint32_t command, int32_t argument) {
  // These command numbers are kind name ids as well, so one range serves every kind.
  if (command >= kFirstKindNameId && command <= kLastKindNameId) {
    int32_t state = -1;
    return HideKind(command, state);
  }
  int32_t result = 0;
  // Removal is kept out of this pass because a selected visual must first mark itself and then
  // select its children; other commands reach the children before this visual.
  if (command != kCommandRemove) {
    std::vector<VVisualS3d*> children = children_;
    for (VVisualS3d* child : children) result |= child->OnCommand(command, argument);
  }
  const bool selected = GetSelected() != 0;
  switch (command) {
    case kCommandRemove: {
      if (!selected) {
        std::vector<VVisualS3d*> children = children_;
        for (VVisualS3d* child : children) result |= child->OnCommand(command, argument);
        return result;
      }
      GetRootS3d()->ForgetCameraIn(*this);
      DropAppearance();
      DetachData();
      // The visual stays in its parent's list as a mark: AttachToScene makes no appearance for it
      // but still returns 1, so the parent keeps it.
      removed_ = true;
      SetSelected(0);
      for (VVisualS3d* child : children_) {
        // Selecting a child makes the same command remove it, and so on down, until the whole
        // subtree is gone from view.
        child->SetSelected(1);
        child->OnCommand(command, argument);
      }
      return 1;
    }
    case kCommandAttachCamera:
      if (!selected) return result;
      SetCameraVisual(this);
      return 1;
    case kCommandDetachCamera:
      // Needs no selection, since the camera belongs to the tree. Every visual reached does the
      // same reset, and repeating it changes nothing.
      if (!GetParentVisual()) {
        camera_visual_ = nullptr;
        camera_target_ = VVector();
      } else {
        GetRootS3d()->camera_visual_ = nullptr;
        GetRootS3d()->camera_target_ = VVector();
      }
      return 1;
    case kCommandTrace:
      // Adds an object trace from the current frame, or removes the one there.
      if (selected && CanTrace()) ToggleTrace();
      return 1;
    case kCommandShowTrajectory: {
      if (!selected || !CanShowTrajectory()) return result;
      // Works as a switch: trajectories found among the children are removed, and one is shown
      // only if there were none.
      bool had = false;
      std::vector<VVisualS3d*> children = children_;
      for (VVisualS3d* child : children) {
        if (child->GetClassCode() == "TRJ") {
          RemoveChild(child);
          had = true;
        }
      }
      if (!had && appearance_) ShowTrajectory(GetAppearanceScene());
      return 1;
    }
    case kCommandContextColour:
      if (!selected) return result;
      context_colour_ = !context_colour_;
      UpdateColours();
      GetRootS3d()->ApplyCurrentTime();
      SetSelected(0);
      return 1;
    case kCommandVariableColour: {
      if (!selected) return result;
      // Cleared before asking, so answering no, or having no data selected, turns the variable
      // colour off.
      SetColourData(nullptr);
      auto* chosen = dynamic_cast<VData*>(VDataModelServices::Get().GetDataBarSelectedNode());
      if (chosen) {
        const std::string question = LoadMessageText(
            resources::ids::kWorkspaceVariableColourQuestion, {chosen->GetName(false)});
        if (plat::prompt::ask_yes_no(question) == plat::prompt::kAnswerYes) SetColourData(chosen);
      }
      GetRootS3d()->ApplyCurrentTime();
      return 1;
    }
    case kCommandRecenter: {
      auto* vectors = dynamic_cast<VDataTimeVectors*>(data_);
      if (!selected || !vectors) return result;
      // Every trajectory of the folder moved: the report holds a change only its data keeps.
      if (vectors->RecentreOn()) {
        if (VDataSource* source = vectors->GetDataSource()) source->SetModified(1);
      }
      // Poses the whole tree again, so visuals of the other moved trajectories follow as well.
      GetRootS3d()->ApplyCurrentTime();
      return 1;
    }
    case kCommandFlat:
    case kCommandGouraud:
    case kCommandWireframe:
    case kCommandPoints: {
      if (!selected) return result;
      const int32_t mode = command == kCommandFlat        ? 2
                           : command == kCommandGouraud   ? 4
                           : command == kCommandWireframe ? 0
                                                          : 1;
      SetDrawMode(mode);
      return 1;
    }
    default:
      return result;
  }
}

void VVisualS3d::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  namespace ids = resources::ids;
  // The first selected visual in tree order builds the submenu, and finding its remove entry keeps
  // later ones from adding another. Greyed and checked entries thus describe that visual, though a
  // command reaches every selected one.
  if (GetSelected() && !menu.find(kCommandRemove)) {
    auto text = [](uint32_t id) { return plat::res::load_string(id); };
    auto object = std::make_unique<mf::Menu>();
    object->append(mf::kString, kCommandRemove, text(ids::kWorkspaceCommandRemove));
    object->append(mf::kString, kCommandAttachCamera, text(ids::kWorkspaceCommandAttachCamera));
    object->append(mf::kString | (CanTrackSegment() ? 0u : mf::kGrayed), kCommandTrackSegment,
                   text(ids::kWorkspaceCommandTrackSegment));
    object->append(mf::kString | (CanTrace() ? 0u : mf::kGrayed), kCommandTrace,
                   text(ids::kTraceCommand));
    object->append(mf::kString | (CanShowTrajectory() ? 0u : mf::kGrayed), kCommandShowTrajectory,
                   text(ids::kWorkspaceCommandShowTrajectory));
    // Some commands, like this one, use their own number as the id of their text.
    object->append(mf::kString, kCommandColour, text(kCommandColour));
    object->append(mf::kString, kCommandInformation, text(kCommandInformation));
    object->append(mf::kString | (!GetEventContext() ? mf::kGrayed
                                  : context_colour_  ? mf::kChecked
                                                     : 0u),
                   kCommandContextColour, text(kCommandContextColour));
    object->append(
        mf::kString | (VDataModelServices::Get().GetDataBarSelectedNode() ? 0u : mf::kGrayed),
        kCommandVariableColour, text(kCommandVariableColour));
    if (dynamic_cast<VDataTimeVectors*>(data_))
      object->append(mf::kString, kCommandRecenter, text(kCommandRecenter));
    object->append(mf::kSeparator);
    const std::pair<uint32_t, int32_t> modes[] = {
        {kCommandWireframe, 0}, {kCommandPoints, 1}, {kCommandFlat, 2}, {kCommandGouraud, 4}};
    for (auto [command, mode] : modes) {
      object->append(mf::kString | (draw_mode_ == mode ? mf::kChecked : 0u), command,
                     text(command));
    }
    if (!menu.empty()) menu.append(mf::kSeparator);
    menu.append_popup(mf::kString, std::move(object), text(ids::kWorkspaceObjectMenu));
  }
  for (VVisualS3d* child : children_) child->AddContextMenuItems(menu, x, y);
}

void VVisualS3d::ToggleTrace() {
  for (VVisualS3d* child : children_) {
    if (dynamic_cast<VVisualS3dTrace*>(child)) {
      RemoveChild(child);
      // Leaves at once, as RemoveChild has changed the list this loop runs over.
      return;
    }
  }
  auto* trace = new VVisualS3dTrace(frame_);
  AddChild(trace);
  // AddChild took its own reference, so the one from new is given back; the child list keeps the
  // trace alive for the call below.
  trace->Release();
  // A trace of a visual already in a scene starts with it.
  if (CS3dScene* scene = GetAppearanceScene()) trace->AttachToScene(scene);
}

// ---------------------------------------------------------------- the record

void VVisualS3d::WriteDataReference(VObjectStreamer& stream, const VDataBarElement* node) {
  stream.WriteByte(1);
  stream.WriteBool(node != nullptr);
  if (node) stream.WriteString(node->GetPath(false, stream.GetPathStyle()));
}

VDataBarElement* VVisualS3d::ReadDataReference(VDataBarElement* current, VObjectStreamer& stream,
                                               bool quiet) {
  std::string path;
  return ReadDataReference(current, stream, quiet, path);
}

VDataBarElement* VVisualS3d::ReadDataReference(VDataBarElement* current, VObjectStreamer& stream,
                                               bool quiet, std::string& path) {
  path.clear();
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1) stream.FailUnknownVersion(version);
  bool present = false;
  stream.ReadBool(present);
  if (!present) return nullptr;
  stream.ReadString(path);
  // When the node in use already has this path it is kept, without a search. If the search below
  // fails, path still holds the name, so the caller can wait for the data.
  if (current && current->GetPath(false, stream.GetPathStyle()) == path) return current;
  VDataBarElement* found = VDataModelServices::Get().FindApplicationData(path);
  if (!found && !quiet) {
    stream.AddMessage(
        LoadMessageText(resources::ids::kExceptionNodeNotInTree, {ExpandResourcePath(path)}));
  }
  return found;
}

// Uses the layout of WriteDataReference, with the awaited path in place of a node's, so saving a
// report while its data is absent does not lose the link.
void VVisualS3d::WriteAwaitedReference(VObjectStreamer& stream, const VData* node,
                                       const std::string& awaited) {
  if (node == nullptr && !awaited.empty()) {
    stream.WriteByte(1);
    stream.WriteBool(true);
    stream.WriteString(awaited);
  } else {
    WriteDataReference(stream, node);
  }
}

// Turns each slot that holds this data back into a path to wait for, and returns whether there was
// one. It must run while the data still exists, as the path is read from it.
bool VVisualS3d::AwaitAgain(VData& data) {
  const std::pair<VData**, std::string*> slots[] = {
      {&data_, &awaited_path_}, {&second_, &awaited_second_path_}, {&third_, &awaited_third_path_}};
  bool kept = false;
  for (auto [slot, path] : slots) {
    if (*slot != &data) continue;
    // Asked before Watch empties the slot, because IsRealTimeData looks at data_.
    if (slot == &data_) awaited_real_time_ = IsRealTimeData();
    *path = data.GetPath(true, 0);
    Watch(*slot, nullptr);
    kept = true;
  }
  if (!kept) return false;
  DropAppearance();
  return true;
}

// Collects the visuals that need AttachToScene again, leaving out those below another in the list.
void VVisualS3d::TakeAwaitedData(std::vector<VVisualS3d*>& taken) {
  const size_t before = taken.size();
  for (VVisualS3d* child : children_) child->TakeAwaitedData(taken);
  bool took = false;
  const std::pair<VData**, std::string*> slots[] = {
      {&data_, &awaited_path_}, {&second_, &awaited_second_path_}, {&third_, &awaited_third_path_}};
  for (auto [slot, path] : slots) {
    if (*slot != nullptr || path->empty()) continue;
    auto* found = dynamic_cast<VData*>(VDataModelServices::Get().FindApplicationData(*path));
    if (found == nullptr) continue;
    Watch(*slot, found);
    path->clear();
    took = true;
  }
  if (TakeAwaitedOwnData(took)) took = true;
  if (took) {
    // Attached again, this visual attaches its children as well.
    taken.resize(before);
    DropAppearance();
    taken.push_back(this);
  }
}

void VVisualS3d::Save(VObjectStreamer& stream) {
  // A count above the record's 16 bits would read back as a different tree.
  const auto count = static_cast<size_t>(GetChildCount());
  if (count > kMaxStoredChildren) {
    stream.FailWithText(resources::ids::kWorkspaceTooManyChildren,
                        LoadMessageText(resources::ids::kWorkspaceTooManyChildren,
                                        {GetName(), std::to_string(count)}));
  }
  // Load reads the fields in this order, so a new field needs a higher kRecordVersion and a
  // matching version test there.
  stream.WriteByte(kRecordVersion);
  VVisual::Save(stream);
  // Awaited data cannot be asked whether it is live, so the answer remembered from earlier is
  // written for it.
  stream.WriteBool(IsRealTimeData() ||
                   (data_ == nullptr && !awaited_path_.empty() && awaited_real_time_));
  stream.WriteLong(draw_mode_);
  stream.WriteBool(visible_);
  stream.WriteBool(removed_);
  stream.WriteBool(GetRootS3d()->camera_visual_ == this);
  WriteAwaitedReference(stream, data_, awaited_path_);
  stream.WriteUShort(static_cast<uint16_t>(children_.size()));
  for (VVisualS3d* child : children_) {
    // The class code comes before the child's record because ReadChildren needs it to make the
    // right visual.
    stream.WriteString(child->GetClassCode());
    child->Save(stream);
  }
}

void VVisualS3d::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  // Older records lack some fields: the removed mark came with version 2, the draw mode with 3 and
  // the live flag with 4. A version 2 record therefore leaves the present draw mode as it is.
  if (version < 1 || version > kRecordVersion) stream.FailUnknownVersion(version);
  VVisual::Load(stream);
  bool real_time = false;
  if (version >= 4) stream.ReadBool(real_time);
  if (version >= 3) {
    int32_t mode = draw_mode_;
    stream.ReadLong(mode);
    draw_mode_ = mode;
  }
  bool flag = visible_;
  stream.ReadBool(flag);
  visible_ = flag;
  if (version >= 2) {
    flag = removed_;
    stream.ReadBool(flag);
    removed_ = flag;
  }
  bool camera = false;
  stream.ReadBool(camera);
  std::string path;
  // A removed visual passes its mark as quiet, so its missing data brings no message.
  auto* data = dynamic_cast<VData*>(ReadDataReference(data_, stream, removed_, path));
  // A path whose data was not found, or is no VData, is kept for TakeAwaitedData to try later.
  awaited_path_ = data != nullptr ? std::string() : path;
  awaited_real_time_ = real_time;
  if (data != data_) {
    Watch(data_, data);
    // The old appearance showed other data. With the same data it is kept, and further down takes
    // the colour, highlight and draw mode just read.
    DropAppearance();
  }
  if (camera) {
    // The root is known once the tree is read: the mark is kept on the visual until then.
    camera_pending_ = true;
  }
  if (appearance_) {
    appearance_->SetColour(GetColour());
    appearance_->SetHighlight(GetSelected() != 0);
    appearance_->SetDrawMode(draw_mode_);
  }
  uint16_t count = 0;
  stream.ReadUShort(count);
  ReadChildren(stream, count);
  // ReadChildren sets a child's parent before loading it, so only the top visual gets here with
  // the whole tree read.
  if (!GetParentVisual()) ClaimPendingCamera();
}

// Moves the camera marks read by Load to the root and clears them. If several visuals carry one,
// the last in tree order wins.
void VVisualS3d::ClaimPendingCamera() {
  VVisualS3d* root = GetRootS3d();
  if (camera_pending_) {
    camera_pending_ = false;
    root->camera_visual_ = this;
    root->camera_target_ = VVector();
  }
  for (VVisualS3d* child : children_) child->ClaimPendingCamera();
}

// Reuses a present child when the class code at its place agrees, and otherwise inserts a new one
// there. With children A, B and a record of just B, a new B goes in at 0, and the old A and B
// behind it are removed at the end.
void VVisualS3d::ReadChildren(VObjectStreamer& stream, uint16_t count) {
  size_t position = 0;
  for (uint16_t i = 0; i < count; ++i) {
    std::string code;
    stream.ReadString(code);
    // Older reports stored a plain display set under its own code with the base record alone.
    const bool legacy_set = code == VVisualS3dDisplaySet::kLegacyCode;
    if (legacy_set) code = "SSP";
    VVisualS3d* child = nullptr;
    if (position < children_.size() && children_[position]->GetClassCode() == code) {
      child = children_[position];
    } else {
      VVisual* made = VVisualRegistry::Instance().CreateVisual(code);
      child = dynamic_cast<VVisualS3d*>(made);
      if (!child) {
        if (made) made->Release();
        stream.FailWithText(
            resources::ids::kExceptionWrongDataType,
            LoadMessageText(resources::ids::kExceptionWrongDataType, {code, "VVisualS3d"}));
      }
      // The creator's reference becomes this visual's.
      child->SetParentVisual(this);
      children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(position), child);
      child->OnAttached();
    }
    ++position;
    if (legacy_set) {
      // The qualified call goes past any Load of the derived class and reads the base fields only.
      child->VVisualS3d::Load(stream);
    } else {
      child->Load(stream);
    }
  }
  // What lies beyond the children read is surplus. The steps follow RemoveChild: the camera and
  // the nodes go while the child still has its parent, the reference last.
  while (children_.size() > position) {
    VVisualS3d* last = children_.back();
    GetRootS3d()->ForgetCameraIn(*last);
    last->DropAppearance();
    children_.pop_back();
    last->SetParentVisual(nullptr);
    last->Release();
  }
}

// Tries another shape and falls back to the old one if bind fails or no appearance can be made.
// The result is the shape in force: with 1 set and 3 wanted, a failed bind returns 1.
int32_t VVisualS3d::ReplaceShape(int32_t& shape, int32_t wanted, int32_t (*mode_of)(int32_t),
                                 const std::function<bool()>& bind) {
  const int32_t old = shape;
  // Set before bind and AttachToScene run, so that code reading the shape sees the wanted one.
  shape = wanted;
  SetDrawMode(mode_of(shape));
  if (!bind()) {
    shape = old;
    SetDrawMode(mode_of(shape));
  }
  if (GetAppearance()) {
    CS3dScene* scene = GetAppearanceScene();
    // The appearance is made anew even after a failed bind, so what is shown matches the shape
    // that was put back.
    DropAppearance();
    if (scene) {
      AttachToScene(scene);
      // The wanted shape gave no appearance, so the old shape is attached a second time to keep
      // the visual in view.
      if (!GetAppearance()) {
        shape = old;
        SetDrawMode(mode_of(shape));
        AttachToScene(scene);
      }
    }
  }
  return shape;
}
