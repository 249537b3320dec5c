#pragma once
// What the model's data objects (segments, joints, muscles, wrap objects) share: the update code
// for changed samples, the Muscle Models folder, the description's string ids, message texts, the
// unit of lengths and the lookup of the objects they refer to.

#include <initializer_list>
#include <string>

#include "datamodel/VData.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "foundation/C3Vector.h"
#include "foundation/VMessageText.h"
#include "subjectmodel/VKinematicSegment.h"
#include "subjectmodel/VWrapVector.h"
#include "units/VUnitManager.h"

namespace model_data {

// The update code that tells a data object's views its samples changed.
inline constexpr int kCodeDataChanged = 45;
// Rotation vectors shorter than this turn a muscle's or wrap object's frame by nothing.
inline constexpr double kSmallestTurn = 1e-6;
// The Muscle Models folder; the data model names no constant for it.
inline constexpr uint32_t kMuscleModels = 46;
// String ids of the description's lines.
inline constexpr uint32_t kDataOrigin = 52908;
inline constexpr uint32_t kSubjectName = 52928;

inline std::string Text(uint32_t id, std::initializer_list<std::string> args) {
  return LoadMessageText(id, args);
}

inline VUnit* Metres() { return VUnitManager::Instance().FindUnit("m"); }

inline bool IsSeries(VData* data) { return dynamic_cast<VDataTimeSeries*>(data) != nullptr; }

inline VData* FindReference(const std::string& path) {
  return dynamic_cast<VData*>(VDataModelServices::Get().FindApplicationData(path));
}

inline bool IsSegmentData(VData* data) { return dynamic_cast<VKinematicSegment*>(data) != nullptr; }

// Held in the same tree as the referring object (any tree while that one is in none): a
// reference to it need not be looked up again. An object whose folders were taken out of the
// report (a model folder put back after a failed load) is looked up by its path.
inline bool IsInTreeOf(VData* data, const VData& owner) {
  if (!data || !data->GetParent()) return false;
  VTreeNode* home = owner.GetParent();
  return !home || data->GetParent()->GetRoot() == home->GetRoot();
}

inline VWrapVector W(const C3Vector& v) { return {v.x, v.y, v.z}; }

}  // namespace model_data
