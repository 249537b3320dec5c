// The measuring and construction side of the marker and stick visuals: the items they add to the
// workspace's context menu when selected, the commands they answer, and the virtual points and
// sticks they make for the workspace's selection commands.

#include <cmath>
#include <string>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VisualS3dShared.h"
#include "subjectmodel/VDataDualPercentMarker.h"
#include "subjectmodel/VDataPercentMarker.h"

namespace {

using s3d::Text;

namespace ids = resources::ids;
namespace mf = plat::menu;

constexpr uint32_t kVirtualPointColour = 0x0080FF;
// In the unit SetSize takes: the same size as a diameter command with argument 15.
constexpr double kVirtualPointDiameter = 0.015;

// An item that is not in the menu counts as not grayed. The test for kNoItem comes first because
// that value is no set of state flags and must not be masked for kGrayed.
bool IsGrayed(const mf::Menu& menu, uint32_t id) {
  const uint32_t state = menu.state(id, mf::kByCommand);
  return state != mf::kNoItem && (state & mf::kGrayed) != 0;
}

bool Has(mf::Menu& menu, uint32_t id) { return static_cast<bool>(menu.find(id)); }

// Does nothing if the item is missing, so callers may pass ids that were perhaps never added. The
// change goes to the menu that find names, by position, as that need not be the menu passed in.
void SetGrayed(mf::Menu& menu, uint32_t id, bool grayed) {
  if (mf::Menu::Location at = menu.find(id))
    at.menu->enable(at.position, mf::kByPosition | (grayed ? mf::kGrayed : mf::kEnabled));
}

// With text_id 0 the command id also serves as the id of the label's string.
void AppendItem(mf::Menu& menu, uint32_t id, bool grayed, uint32_t text_id = 0) {
  menu.append(mf::kString | (grayed ? mf::kGrayed : 0u), id, Text(text_id ? text_id : id));
}

bool IsPercentMarker(VData* data) { return dynamic_cast<VDataPercentMarker*>(data) != nullptr; }

// The report that holds the data now holds a change that only its data file keeps: a save must
// write it, and closing asks for one.
void MarkDataChanged(VData& data) {
  // Data without a source has nothing to mark and is passed over.
  if (VDataSource* source = data.GetDataSource()) source->SetModified(1);
}

// A marker visual on the new node beside the visual, attached where the visual's picture hangs.
VVisualS3dMarker* ShowVirtualPoint(VVisualS3d& beside, VData& point, uint32_t flags) {
  // The new visual becomes a sibling of the given one. The answer is null if there is no parent or
  // the parent refuses the child; otherwise the parent keeps the visual alive after the Release
  // below, and the caller gets a pointer it does not own.
  VVisual* parent = beside.GetParentVisual();
  if (!parent) return nullptr;
  auto* visual = new VVisualS3dMarker(&point, flags);
  VVisualS3dMarker* shown = nullptr;
  if (parent->AddChild(visual)) {
    visual->SetName(point.GetName(false));
    CS3dNode* node = beside.GetAppearance() ? beside.GetAppearance()->GetNode() : nullptr;
    // Without a picture beside it there is no scene to take, and the visual is then added but not
    // attached here.
    if (node && node->GetScene()) visual->AttachToScene(node->GetScene());
    visual->SetColour(kVirtualPointColour);
    visual->SetSize(kVirtualPointDiameter);
    visual->ApplyCurrentTime();
    shown = visual;
  }
  visual->Release();
  return shown;
}

// A percent marker (dual with c and d) on the sources, in the first source's folder; the
// active report's data bar shows it.
VData* MakePercentMarker(VData* a, VData* b, VData* c, VData* d, const std::string& name,
                         int16_t percent1, int16_t percent2) {
  // Needs the first source's folder and a second source. The dual kind needs both c and d: with a,
  // b and c alone the result is a single percent marker on a and b, and percent2 goes unused.
  VTreeNode* folder = a ? a->GetParent() : nullptr;
  if (!folder || !b) return nullptr;
  if (c && d) return VDataDualPercentMarker::Create(*folder, a, b, c, d, name, percent1, percent2);
  return VDataPercentMarker::Create(*folder, a, b, name, percent1);
}

}  // namespace

// ---------------------------------------------------------------- marker

void VVisualS3dMarker::CollectData(std::vector<VData*>& list) {
  if (GetData()) list.push_back(GetData());
}

// Compares the mass before and after the call and marks the data changed only for a real
// difference: 1.5 over 1.5 does not count, while going from unset to 0 does. Values are compared
// only when both are set.
void VVisualS3dMarker::SetMass(const VDouble& mass) {
  auto* series = dynamic_cast<VDataTimeVectors*>(GetData());
  if (!series) return;
  // Taken as a copy, because the series' own value is about to change.
  const VDouble before = series->GetMass();
  series->SetMarkerMass(mass);
  const VDouble& after = series->GetMass();
  if (before.IsSet() != after.IsSet() || (after.IsSet() && before.GetValue() != after.GetValue()))
    MarkDataChanged(*series);
}

// The sign of the diameter is dropped. The answer tells whether there is a picture, not whether
// the size changed.
bool VVisualS3dMarker::SetSize(double diameter) {
  SetDiameter(std::fabs(diameter));
  return GetAppearance() != nullptr;
}

int32_t VVisualS3dMarker::OnCommand(uint32_t command, int32_t argument) {
  if (GetSelected()) {
    switch (command) {
      case ids::kWorkspaceSetMarkerDiameter:
        // The argument counts thousandths, so 15 gives 0.015.
        SetSize(argument * 0.001);
        return 0;
      case ids::kWorkspaceSetPercent: {
        // Two signed 16-bit percentages share the argument, the first in the low half. 0x0019004B
        // gives 75 and 25. The unsigned cast keeps the sign bit out of the shift, and the casts to
        // int16_t bring back negative values, so a half of 0xFFF6 is -10.
        const auto first = static_cast<int16_t>(argument & 0xFFFF);
        const auto second = static_cast<int16_t>((static_cast<uint32_t>(argument) >> 16) & 0xFFFF);
        if (auto* dual = dynamic_cast<VDataDualPercentMarker*>(GetData())) {
          // Compared before the setters run, so that sending the same percentages again does not
          // mark the data as changed.
          const bool changed =
              dual->GetPercentage() != first || dual->GetSecondPercentage() != second;
          dual->SetPercentage(first);
          dual->SetSecondPercentage(second);
          if (changed) MarkDataChanged(*dual);
        } else if (auto* single = dynamic_cast<VDataPercentMarker*>(GetData())) {
          // A single percent marker uses the low half and ignores the high one.
          const bool changed = single->GetPercentage() != first;
          single->SetPercentage(first);
          if (changed) MarkDataChanged(*single);
        }
        return 0;
      }
      default:
        break;
    }
  }
  return VVisualS3d::OnCommand(command, argument);
}

// The gray state of the items serves as a count of the selected markers when one menu is passed
// through them in turn. Each marker adds what is missing or moves the state on by one step, so the
// order of the blocks below matters.
void VVisualS3dMarker::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  VVisualS3d::AddContextMenuItems(menu, x, y);
  if (!GetSelected()) return;
  if (!Has(menu, ids::kWorkspaceSetMarkerDiameter))
    AppendItem(menu, ids::kWorkspaceSetMarkerDiameter, false);
  if (!Has(menu, ids::kWorkspaceSetMass)) AppendItem(menu, ids::kWorkspaceSetMass, false);
  // The first marker adds virtual point, stick and plane grayed. The second finds the stick grayed
  // and enables stick and virtual point. From then on each marker flips the plane item: the third
  // enables it and the fourth grays it again.
  if (!Has(menu, ids::kWorkspaceCreateStick)) {
    menu.append(mf::kSeparator);
    AppendItem(menu, ids::kWorkspaceCreateVirtualPoint, true);
    AppendItem(menu, ids::kWorkspaceCreateStick, true);
    AppendItem(menu, ids::kWorkspaceCreatePlane, true);
    menu.append(mf::kSeparator);
  } else if (IsGrayed(menu, ids::kWorkspaceCreateStick)) {
    SetGrayed(menu, ids::kWorkspaceCreateStick, false);
    SetGrayed(menu, ids::kWorkspaceCreateVirtualPoint, false);
  } else {
    SetGrayed(menu, ids::kWorkspaceCreatePlane, !IsGrayed(menu, ids::kWorkspaceCreatePlane));
  }
  // Must run before the distance item is updated below. At the second marker the distance is still
  // grayed, so the angle stays grayed; at the third it is enabled and the angle follows. In the
  // other order two markers would be enough to enable the angle.
  if (!Has(menu, ids::kWorkspaceAngleBetween)) {
    AppendItem(menu, ids::kWorkspaceAngleBetween, true);
  } else {
    SetGrayed(menu, ids::kWorkspaceAngleBetween, IsGrayed(menu, ids::kWorkspaceDistanceBetween));
  }
  if (!Has(menu, ids::kWorkspaceProjectedAngles)) {
    AppendItem(menu, ids::kWorkspaceProjectedAngles, true);
  } else {
    // Follows the angle item just updated above, so both become available at the same marker.
    SetGrayed(menu, ids::kWorkspaceProjectedAngles, IsGrayed(menu, ids::kWorkspaceAngleBetween));
  }
  if (!Has(menu, ids::kWorkspaceDistanceBetween)) {
    AppendItem(menu, ids::kWorkspaceDistanceBetween, true);
  } else {
    SetGrayed(menu, ids::kWorkspaceDistanceBetween, false);
  }
  if (!Has(menu, ids::kWorkspaceShowComponents))
    AppendItem(menu, ids::kWorkspaceShowComponents, false, ids::kWorkspaceShowComponentsText);
  // Enables an item that was already in the menu in a grayed state.
  SetGrayed(menu, ids::kWorkspaceShowComponents, false);
  if (!Has(menu, ids::kWorkspaceDistanceFromOrigin))
    AppendItem(menu, ids::kWorkspaceDistanceFromOrigin, false);
  SetGrayed(menu, ids::kWorkspaceDistanceFromOrigin, false);
  // The moment item is not added here, only enabled if the menu already has it.
  SetGrayed(menu, ids::kWorkspaceMoment, false);
  if (!Has(menu, ids::kWorkspaceSetPercent) && IsPercentMarker(GetData()))
    AppendItem(menu, ids::kWorkspaceSetPercent, false);
}

VVisualS3dMarker* VVisualS3dMarker::CreateVirtualPoint(VVisualS3dMarker* second,
                                                       VVisualS3dMarker* third,
                                                       VVisualS3dMarker* fourth,
                                                       const std::string& name, int16_t percent1,
                                                       int16_t percent2) {
  // Live and recorded markers do not mix.
  const bool live = GetData() && IsRealTimeData();
  // For a live marker, each other marker given must have data and be live as well. For a recorded
  // one, a marker without data passes this test and counts as a missing source: MakePercentMarker
  // then refuses if it is the second, or makes a single marker if it is the third or fourth.
  for (VVisualS3dMarker* other : {second, third, fourth}) {
    if (!other) continue;
    if (live && (!other->GetData() || !other->IsRealTimeData())) return nullptr;
    if (!live && other->GetData() && other->IsRealTimeData()) return nullptr;
  }
  auto source = [](VVisualS3dMarker* marker) { return marker ? marker->GetData() : nullptr; };
  VData* point = MakePercentMarker(GetData(), source(second), source(third), source(fourth), name,
                                   percent1, percent2);
  if (!point) return nullptr;
  return ShowVirtualPoint(*this, *point, GetFlags());
}

// Adds a stick from this marker to the other under this marker's parent, with this marker's flags
// and the other one's colour. Null means mixed live and recorded markers, missing data, or a
// parent that is absent or refuses the child. The parent owns the result.
VVisualS3dStick* VVisualS3dMarker::CreateStick(VVisualS3dMarker& other) {
  if (IsRealTimeData() != other.IsRealTimeData()) return nullptr;
  VVisual* parent = GetParentVisual();
  if (!parent || !GetData() || !other.GetData()) return nullptr;
  auto* stick = new VVisualS3dStick(GetData(), other.GetData(), GetFlags());
  VVisualS3dStick* made = nullptr;
  if (parent->AddChild(stick)) {
    // One name is enough: with just the first set, the stick's name ends in " - ".
    if (!GetName().empty() || !other.GetName().empty())
      stick->SetName(GetName() + " - " + other.GetName());
    CS3dNode* node = GetAppearance() ? GetAppearance()->GetNode() : nullptr;
    if (node && node->GetScene()) stick->AttachToScene(node->GetScene());
    stick->SetColour(other.GetColour());
    stick->ApplyCurrentTime();
    made = stick;
  }
  stick->Release();
  return made;
}

// ---------------------------------------------------------------- stick

void VVisualS3dStick::CollectData(std::vector<VData*>& list) {
  // End A goes before end B, and a missing end is left out, so a stick may add two, one or no
  // entries.
  if (GetEndA()) list.push_back(GetEndA());
  if (GetEndB()) list.push_back(GetEndB());
}

int32_t VVisualS3dStick::OnCommand(uint32_t command, int32_t argument) {
  if (command == ids::kWorkspaceSetWidth && GetSelected()) {
    // Thousandths again, without sign. The value is kept even if there is no picture to apply it
    // to, and the command still goes on to the base class, unlike the marker's diameter command.
    absolute_thickness_.SetValue(std::fabs(argument * 0.001));
    if (auto* two_ended = dynamic_cast<VAppearenceTwoEnded*>(GetAppearance())) {
      // Mode 0 is the absolute thickness, the same mode the display set uses for its sticks.
      two_ended->SetThickness(0, absolute_thickness_.GetValue());
      ApplyCurrentTime();
    }
  }
  return VVisualS3d::OnCommand(command, argument);
}

void VVisualS3dStick::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  VVisualS3d::AddContextMenuItems(menu, x, y);
  if (!GetSelected()) return;
  if (Has(menu, ids::kWorkspaceSetWidth)) {
    SetGrayed(menu, ids::kWorkspaceSetWidth, false);
  } else {
    AppendItem(menu, ids::kWorkspaceSetWidth, false);
  }
  // Both angle items need two sticks: the first adds them grayed and the second finds and enables
  // them. The width item above is enabled from the first stick on.
  if (Has(menu, ids::kWorkspaceShowAngles)) {
    SetGrayed(menu, ids::kWorkspaceShowAngles, false);
  } else {
    AppendItem(menu, ids::kWorkspaceShowAngles, true);
  }
  if (Has(menu, ids::kWorkspaceStickProjectedAngles)) {
    SetGrayed(menu, ids::kWorkspaceStickProjectedAngles, false);
  } else {
    AppendItem(menu, ids::kWorkspaceStickProjectedAngles, true);
  }
  // Enabled at once, because one stick already brings the two ends a virtual point needs. An item
  // that is already there keeps its state.
  if (!Has(menu, ids::kWorkspaceCreateVirtualPoint)) {
    menu.append(mf::kSeparator);
    AppendItem(menu, ids::kWorkspaceCreateVirtualPoint, false);
    menu.append(mf::kSeparator);
  }
}

VVisualS3dMarker* VVisualS3dStick::CreateVirtualPoint(VVisualS3dStick* other,
                                                      const std::string& name, int16_t percent1,
                                                      int16_t percent2) {
  if (!GetEndA() || !GetEndB()) return nullptr;
  VData* c = other ? other->GetEndA() : nullptr;
  VData* d = other ? other->GetEndB() : nullptr;
  // A second stick counts only with both ends. Otherwise both sources are cleared, and the point
  // is a single percent marker between this stick's ends, with percent2 unused.
  if (!c || !d) c = d = nullptr;
  VData* point = MakePercentMarker(GetEndA(), GetEndB(), c, d, name, percent1, percent2);
  if (!point) return nullptr;
  return ShowVirtualPoint(*this, *point, GetFlags());
}
