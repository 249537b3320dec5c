// A muscle's context menu in the data bar: showing it in the workspace, editing it and the
// graphs of its length, velocity, maximum force and, per joint it spans, its moment arms and
// maximum moments.

#include <cctype>
#include <memory>
#include <string>

#include "datamodel/VDataModelServices.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/ModelBuildingResources.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMuscle.h"

namespace {

namespace ids = resources::ids;
namespace mf = plat::menu;

// The item whose text is the title, searched at the menu's top level; -1 when none.
int PositionOfTitle(const mf::Menu& menu, const std::string& title) {
  for (int i = 0; i < menu.count(); ++i) {
    const mf::MenuItem* item = menu.item_at(i);
    if (item && !item->is_separator() && item->text == title) return i;
  }
  return -1;
}

// The pop-up at the position of menu 160, appended under its own title unless an item of that
// title is there already; greyed when asked.
void AppendGraphPopup(mf::Menu& menu, const mf::Menu& graphs, int position, bool greyed) {
  const mf::MenuItem* popup = graphs.item_at(position);
  if (!popup || !popup->is_popup() || PositionOfTitle(menu, popup->text) >= 0) return;
  menu.append_popup(mf::kString | (greyed ? mf::kGrayed : 0u), popup->sub_menu->clone(),
                    popup->text);
}

// The pop-up of one joint: its degrees of freedom by their labels, numbered from the counter,
// and "All"; each joint takes seven numbers. Titled with the name of the joint's source series,
// else the joint's, without its side prefix when asked.
void AppendJointMenu(uint32_t& counter, mf::Menu& parent, const mf::Menu& graphs, VDataJoint& joint,
                     bool strip) {
  const mf::MenuItem* dof = graphs.item_at(ids::kJointDofPopup);
  if (!dof || !dof->is_popup()) return;
  std::unique_ptr<mf::Menu> popup = dof->sub_menu->clone();
  const std::vector<std::string> labels = joint.GetLabels();
  const int32_t count = joint.GetDegreesOfFreedom();
  for (int32_t i = 0, position = 0; i < 6; ++i, ++counter) {
    if (i < count) {
      const std::string label = i < static_cast<int32_t>(labels.size()) ? labels[i] : "";
      popup->modify(static_cast<uint32_t>(position), mf::kByPosition | mf::kString, counter, label);
      ++position;
    } else {
      popup->remove(static_cast<uint32_t>(position), mf::kByPosition);
    }
  }
  const mf::MenuItem* all = popup->item_at(popup->count() - 1);
  const std::string all_text = all ? all->text : std::string();
  popup->modify(static_cast<uint32_t>(popup->count() - 1), mf::kByPosition | mf::kString, counter,
                all_text);
  ++counter;
  VData* source = joint.GetSource();
  std::string title = source ? source->GetName(false) : joint.GetName(false);
  if (strip) title = VDataMuscle::StripSidePrefix(title);
  parent.append_popup(mf::kString, std::move(popup), title);
}

// "Moment Arm" or "Maximum Moment": a pop-up of the spanned joints. Another muscle's pop-up of
// that title stays only when each of this muscle's joints is the other side's of an item
// there; it is then rebuilt without the side prefixes, else greyed.
void AppendJointsPopup(mf::Menu& menu, const mf::Menu& graphs, VDataMuscle& muscle,
                       uint32_t title_id, uint32_t first_command, bool greyed) {
  const std::string title = plat::res::load_string(title_id);
  const int existing = PositionOfTitle(menu, title);
  bool strip = false;
  if (existing >= 0) {
    const mf::Menu* other = menu.sub_menu(existing);
    for (VDataJoint* joint : muscle.GetSpannedJoints()) {
      VData* source = joint ? joint->GetSource() : nullptr;
      if (!source) continue;
      const std::string swapped = VDataMuscle::SwapSideName(source->GetName(false));
      if (!other || PositionOfTitle(*other, swapped) < 0) {
        menu.enable(static_cast<uint32_t>(existing), mf::kByPosition | mf::kGrayed);
        return;
      }
    }
    if (!menu.remove(static_cast<uint32_t>(existing), mf::kByPosition)) {
      menu.enable(static_cast<uint32_t>(existing), mf::kByPosition | mf::kGrayed);
      return;
    }
    strip = true;
  }
  auto popup = std::make_unique<mf::Menu>();
  uint32_t counter = first_command;
  for (VDataJoint* joint : muscle.GetSpannedJoints()) {
    if (joint) AppendJointMenu(counter, *popup, graphs, *joint, strip);
  }
  menu.append_popup(mf::kString | (greyed ? mf::kGrayed : 0u), std::move(popup), title);
}

bool StartsWith(const std::string& name, const std::string& prefix, bool any_case) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char a = name[i];
    const char b = prefix[i];
    if (any_case ? std::tolower(static_cast<unsigned char>(a)) !=
                       std::tolower(static_cast<unsigned char>(b))
                 : a != b)
      return false;
  }
  return true;
}

}  // namespace

std::string VDataMuscle::SwapSideName(const std::string& name) {
  static const char* const kLeft[] = {"LEFT", "Left", "left", "L", "l"};
  static const char* const kRight[] = {"RIGHT", "Right", "right", "R", "r"};
  for (int side = 0; side < 2; ++side) {
    const char* const* from = side == 0 ? kLeft : kRight;
    const char* const* to = side == 0 ? kRight : kLeft;
    for (int i = 0; i < 5; ++i) {
      if (StartsWith(name, from[i], false))
        return std::string(to[i]) + name.substr(std::string(from[i]).size());
    }
  }
  return name;
}

std::string VDataMuscle::StripSidePrefix(const std::string& name) {
  for (const char* prefix : {"left", "l", "right", "r"}) {
    if (StartsWith(name, prefix, true)) return name.substr(std::string(prefix).size());
  }
  return name;
}

void VDataMuscle::BuildContextMenu(plat::menu::Menu& menu) {
  VDataTimeSeries::BuildContextMenu(menu);
  if (VDataModelServices::Get().IsViewer()) return;
  if (SetOrAppendCommand(menu, kCommandShowObject, ids::kDataShowObjects, ids::kDataShowObject))
    menu.set_default(kCommandShowObject);

  const uint32_t edit = ids::kCommandEditMuscle;
  const std::string edit_text = plat::res::load_string(edit);
  if (menu.position_of(edit) >= 0) {
    menu.modify(edit, mf::kByCommand | mf::kString | mf::kGrayed, edit, edit_text);
  } else {
    menu.append(mf::kSeparator);
    menu.append(mf::kString | (IsEditing() ? mf::kGrayed : 0u), edit, edit_text);
    menu.append(mf::kSeparator);
  }

  std::unique_ptr<mf::Menu> graphs = mf::Menu::load(ids::kModelGraphMenu);
  if (!graphs) return;
  const bool without_model = GetMuscleModel() == nullptr;
  AppendGraphPopup(menu, *graphs, ids::kMuscleLengthPopup, false);
  AppendGraphPopup(menu, *graphs, ids::kMuscleVelocityPopup, false);
  AppendGraphPopup(menu, *graphs, ids::kMuscleForcePopup, without_model);
  UpdateSpannedJoints();
  AppendJointsPopup(menu, *graphs, *this, ids::kMuscleMomentArmMenu, ids::kMuscleMomentArmMenu,
                    false);
  AppendJointsPopup(menu, *graphs, *this, ids::kMuscleMaximumMomentMenu,
                    ids::kMuscleMaximumMomentMenu, without_model);
}
