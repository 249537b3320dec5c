/*
 * Shows a centre of mass as a two-coloured symbol in two ways: computed from a set of segments
 * through a data function, or read straight from one data node. For the computed kind, the segment
 * list, the function built from it and the name belong together, so code that swaps the list
 * releases the function, sets the segments, builds a new function and then renames. Each frame,
 * UpdateAppearance evaluates the function, keeps the result for GetCentre and moves the symbol.
 * Stored segment paths that cannot be found yet are kept aside and join the list later through
 * TakeAwaitedOwnData.
 */
#include "scene3d/VVisualS3dMassCentre.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "derived/VDataFunctionMassCentre.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/ModelBuildingResources.h"
#include "resources/strings/WorkspaceKindStrings.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VisualS3dShared.h"

namespace {

VData* FindDataByPath(const std::string& path) {
  return dynamic_cast<VData*>(VDataModelServices::Get().FindApplicationData(path));
}

}  // namespace

// ---------------------------------------------------------------- mass centre

VVisualS3dMassCentre::VVisualS3dMassCentre(VData* data, const std::vector<VData*>& segments)
    : VVisualS3d(data, 0),
      colour1_(VPreferences::Instance().mass_centre_colour_1),
      colour2_(VPreferences::Instance().mass_centre_colour_2),
      size_(VPreferences::Instance().marker_diameter * 0.001) {
  // The segments come first because MakeFunction builds from segments_ and NameFromData reads
  // their names.
  SetSegments(segments);
  MakeFunction();
  SetDrawMode(2);
  NameFromData();
}

VVisualS3dMassCentre::~VVisualS3dMassCentre() {
  ReleaseFunction();
  SetSegments({});
}

// The new visual gets the same data node and segments but builds its own function in the
// constructor, so the two release theirs independently.
VVisual* VVisualS3dMassCentre::CreateNew() const {
  return new VVisualS3dMassCentre(GetData(), segments_);
}

const std::string& VVisualS3dMassCentre::GetClassCode() const {
  static const std::string code = "COM";
  return code;
}

// Overwrites function_ without releasing an earlier one, so call ReleaseFunction first when a
// function already exists. The unique_ptr gives up the object and the use added here keeps it
// until ReleaseFunction gives that use back.
void VVisualS3dMassCentre::MakeFunction() {
  auto function =
      std::make_unique<VDataFunctionMassCentre>(segments_, VDataFunctionMassCentre::kVector);
  function_ = function.release();
  function_->AddUse();
  Observe(function_);
}

void VVisualS3dMassCentre::ReleaseFunction() {
  if (!function_) return;
  // Observation ends before the use is given back, as the function may be gone after Release.
  StopObserving(function_);
  VDataFunctionBase::Release(function_);
  function_ = nullptr;
}

// Replaces the whole list, observing each new segment and skipping nulls. The argument must not be
// segments_ itself, which is cleared before the argument is read; TakeAwaitedOwnData passes a copy
// for this reason.
void VVisualS3dMassCentre::SetSegments(const std::vector<VData*>& segments) {
  for (VData* segment : segments_) StopObserving(segment);
  segments_.clear();
  for (VData* segment : segments) {
    if (!segment) continue;
    segments_.push_back(segment);
    Observe(segment);
  }
}

// A data node A with segments B and C gives "A, B, C"; if C has no parent, the name is "A, B".
void VVisualS3dMassCentre::NameFromData() {
  std::string name;
  if (GetData() && GetData()->GetParent()) name = GetData()->GetName(false);
  for (VData* segment : segments_) {
    if (segment && segment->GetParent()) name += ", " + segment->GetName(false);
  }
  SetName(name);
}

// Handles notices sent by one of the segments, then passes every notice on to the base class,
// whether or not a segment sent it.
int VVisualS3dMassCentre::Update(int code, VHint* hint) {
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  auto it = std::find(segments_.begin(), segments_.end(), sender);
  if (sender && it != segments_.end()) {
    if (code == kCodeDataChanged) {
      Refresh();
    } else if (code == kCodeDestroyed) {
      // Observation stops while the iterator is still valid; erase invalidates it.
      StopObserving(*it);
      segments_.erase(it);
    } else if (code == kCodeReplaced) {
      auto* pointer = dynamic_cast<VHintPointer*>(hint);
      auto* replacement = pointer ? static_cast<VData*>(pointer->GetPointer()) : nullptr;
      // The replacement takes the old segment's place in the list, so the order used for the name
      // and the record stays the same. Without a replacement the segment is dropped.
      StopObserving(*it);
      if (replacement) {
        *it = replacement;
        Observe(replacement);
      } else {
        segments_.erase(it);
      }
    }
  }
  return VVisualS3d::Update(code, hint);
}

// Leaves the argument untouched when it returns false.
bool VVisualS3dMassCentre::GetCentre(C3Vector& centre) const {
  if (!has_centre_) return false;
  centre = centre_;
  return true;
}

void VVisualS3dMassCentre::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  namespace ids = resources::ids;
  VVisualS3d::AddContextMenuItems(menu, x, y);
  if (!GetSelected()) return;
  std::unique_ptr<mf::Menu> loaded = mf::Menu::load(ids::kModelGraphMenu);
  const mf::MenuItem* popup = loaded ? loaded->item_at(ids::kMassCentrePlotPopup) : nullptr;
  if (!popup || !popup->is_popup()) return;
  const std::string title = popup->text;
  // The pop-up is recognised by its title. When it is already there, it is greyed and no second
  // one is added.
  for (int i = 0; i < menu.count(); ++i) {
    const mf::MenuItem* item = menu.item_at(i);
    if (item && item->is_popup() && item->text == title) {
      menu.enable(static_cast<uint32_t>(i), mf::kByPosition | mf::kGrayed);
      return;
    }
  }
  menu.append(mf::kSeparator);
  // The loaded menu owns the pop-up and is destroyed on return, so a clone is handed over.
  menu.append_popup(mf::kString, popup->sub_menu->clone(), title);
}

VString VVisualS3dMassCentre::GetInfoText() {
  return VString(std::string(plat::res::load_string(resources::ids::kMassCentreName)) + " ( " +
                 GetName() + " )");
}

// size_ is the marker diameter preference times 0.001, so 14 gives 0.014. It and both colours are
// read once, at construction.
std::unique_ptr<VAppearence> VVisualS3dMassCentre::CreateAppearance() {
  return std::make_unique<VAppearenceMassCentre>(colour1_, colour2_, size_);
}

bool VVisualS3dMassCentre::UpdateAppearance(VAppearence& appearance, int32_t frame) {
  // Cleared before the first early return, so that GetCentre does not report an earlier frame's
  // centre after a frame without one.
  has_centre_ = false;
  if (!GetData() || !function_) return false;
  const VType* value = function_->Evaluate(*GetData(), frame, false);
  if (!value || !value->IsSet()) return false;
  const VVector centre = value->AsVVector();
  if (!centre.IsSet()) return false;
  centre_ = centre.GetVector();
  has_centre_ = true;
  if (auto* symbol = dynamic_cast<VAppearenceMassCentre*>(&appearance))
    symbol->SetPosition(centre_.x, centre_.y, centre_.z);
  SetFrame(frame);
  return true;
}

void VVisualS3dMassCentre::DetachData() {
  SetSegments({});
  VVisualS3d::DetachData();
}

void VVisualS3dMassCentre::Save(VObjectStreamer& stream) {
  stream.WriteByte(kMassCentreVersion);
  VVisualS3d::Save(stream);
  auto* folder = GetData() ? dynamic_cast<VTreeNodeSegment*>(GetData()->GetParent()) : nullptr;
  stream.WriteBool(folder != nullptr);
  if (folder) stream.WriteString(folder->GetPath(false, stream.GetPathStyle()));
  // The count covers both lists because Load reads them as one: 3 segments and 2 awaited paths
  // write 5, followed by five flagged paths.
  stream.WriteUInt(static_cast<uint32_t>(segments_.size() + awaited_segments_.size()));
  for (VData* segment : segments_) {
    stream.WriteBool(segment != nullptr);
    if (segment) stream.WriteString(segment->GetPath(false, stream.GetPathStyle()));
  }
  for (const std::string& path : awaited_segments_) {
    stream.WriteBool(true);
    stream.WriteString(path);
  }
}

void VVisualS3dMassCentre::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kMassCentreVersion) stream.FailUnknownVersion(version);
  VVisualS3d::Load(stream);
  if (version >= 2) {
    bool present = false;
    stream.ReadBool(present);
    if (present) {
      std::string path;
      stream.ReadString(path);
      // The record stores the folder rather than the data node, so the node is asked for again
      // from the segment folder. A path that is not a segment folder gives null.
      auto* folder =
          dynamic_cast<VTreeNodeSegment*>(VDataModelServices::Get().FindApplicationData(path));
      VData* data = folder ? folder->GetSegmentData() : nullptr;
      if (data != GetData()) {
        // The appearance is dropped only when the data node really changes.
        DropAppearance();
        SetData(data);
      }
    }
  }
  uint32_t count = 0;
  stream.ReadUInt(count);
  std::vector<VData*> segments;
  awaited_segments_.clear();
  for (uint32_t i = 0; i < count; ++i) {
    bool present = false;
    stream.ReadBool(present);
    if (!present) continue;
    std::string path;
    stream.ReadString(path);
    // A segment that is not found is left out without a message, and awaited (a live segment
    // before the stream is connected).
    if (VData* segment = FindDataByPath(path)) {
      segments.push_back(segment);
    } else {
      awaited_segments_.push_back(path);
    }
  }
  // The old function was built from the old list, so it goes before the segments are replaced; the
  // name comes last because it uses the new ones.
  ReleaseFunction();
  SetSegments(segments);
  MakeFunction();
  NameFromData();
}

// Looks up each awaited path again and rebuilds the function only if at least one was found. With
// paths A and B awaited and only A found, one path remains against two, so A joins the segments
// and B stays awaited.
bool VVisualS3dMassCentre::TakeAwaitedOwnData(bool data_taken) {
  std::vector<VData*> segments = segments_;
  std::vector<std::string> still;
  for (const std::string& path : awaited_segments_) {
    if (VData* segment = FindDataByPath(path)) {
      segments.push_back(segment);
    } else {
      still.push_back(path);
    }
  }
  const bool took = still.size() != awaited_segments_.size();
  if (took) {
    awaited_segments_ = std::move(still);
    ReleaseFunction();
    SetSegments(segments);
    MakeFunction();
  }
  // The name also contains the data node's name, so it is redone when only that node was taken.
  // The return value still speaks for the segments alone.
  if (took || data_taken) NameFromData();
  return took;
}

VVisual* MakeWorkspaceMassCentreVisual(VData* data, const std::vector<VData*>& segments,
                                       VVisual* parent) {
  if (!parent) return nullptr;
  auto* visual = new VVisualS3dMassCentre(data, segments);
  // This extra use keeps the visual alive through AddChild, even if the parent refuses it, so its
  // parent can be checked afterwards. The two releases give back this use and the one from
  // creation, leaving an adopted visual to its parent.
  visual->AddRef();
  const bool adopted = parent->AddChild(visual) != 0 && visual->GetParentVisual() == parent;
  visual->Release();
  visual->Release();
  return adopted ? visual : nullptr;
}

// ---------------------------------------------------------------- simple centre of mass

VVisualS3dSimpleCOM::VVisualS3dSimpleCOM(VData* centre) : VVisualS3d(centre, 0) {
  SetColour(kDefaultColour);
  SetDrawMode(2);
}

const std::string& VVisualS3dSimpleCOM::GetClassCode() const {
  static const std::string code = "MCM";
  return code;
}

VString VVisualS3dSimpleCOM::GetInfoText() {
  return VString(GetData() ? GetData()->GetDescription() : std::string());
}

std::unique_ptr<VAppearence> VVisualS3dSimpleCOM::CreateAppearance() {
  // CreateNew makes the visual without data, so there is no symbol until a data node is set.
  if (!GetData()) return nullptr;
  constexpr uint32_t kSecondColour = 0x50505;
  constexpr double kRadius = 0.02;
  return std::make_unique<VAppearenceMassCentre>(GetColour(), kSecondColour, kRadius);
}

bool VVisualS3dSimpleCOM::UpdateAppearance(VAppearence& appearance, int32_t frame) {
  // Valid frames run from 0 to the value count less one: with 100 values, frame 99 is the last
  // shown.
  if (!GetData() || frame < 0 || frame >= GetData()->GetValueCount()) return false;
  const VType& value = GetData()->GetValueAt(frame);
  if (!value.IsSet()) return false;
  const VVector centre = value.AsVVector();
  auto* symbol = dynamic_cast<VAppearenceMassCentre*>(&appearance);
  if (!centre.IsSet() || !symbol) return false;
  symbol->SetPosition(centre.x, centre.y, centre.z);
  SetFrame(frame);
  // When the camera follows this visual, its target moves along with the centre.
  if (GetCameraVisual() == this) SetCameraTarget(centre);
  return true;
}

void VVisualS3dSimpleCOM::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  namespace ids = resources::ids;
  if (GetSelected()) {
    // Each item is added only if absent, so several selected centres share one.
    if (!menu.find(ids::kDistanceFromOrigin))
      menu.append(mf::kString, ids::kDistanceFromOrigin,
                  plat::res::load_string(ids::kDistanceFromOrigin));
    constexpr uint32_t kShowComponentsCommand = 32879;
    if (!menu.find(kShowComponentsCommand))
      menu.append(mf::kString, kShowComponentsCommand,
                  plat::res::load_string(ids::kShowComponents));
  }
  VVisualS3d::AddContextMenuItems(menu, x, y);
}

VVisual* MakeWorkspaceSimpleCentreVisual(VData& centre, VVisual* parent) {
  if (!parent) return nullptr;
  // A group named after the centre's folder holds the symbol.
  auto* group = new VVisualS3d(nullptr, 0);
  if (VTreeNode* folder = centre.GetParent()) group->SetName(folder->GetPath(true, 0));
  auto* visual = new VVisualS3dSimpleCOM(&centre);
  visual->SetName(centre.GetName(false));
  group->AddChild(visual);
  // The group holds the symbol from here on, so the use from creation is given back.
  visual->Release();
  group->AddRef();
  const bool adopted = parent->AddChild(group) != 0 && group->GetParentVisual() == parent;
  group->Release();
  group->Release();
  // The caller gets the group, not the symbol inside it.
  return adopted ? group : nullptr;
}
