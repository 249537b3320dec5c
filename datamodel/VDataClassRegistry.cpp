#include "datamodel/VDataClassRegistry.h"

#include <cstdint>
#include <cstring>

#include "datamodel/VData.h"
#include "datamodel/VDataDDV.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataMesh.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VDataMultipleValue.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDataTimeMatrices.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTimeVectorTriple.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VTreeNodeSubject.h"

namespace {
std::unique_ptr<VDataClassRegistry> g_registry;
}  // namespace

VDataClassRegistry& VDataClassRegistry::Instance() {
  if (!g_registry) {
    g_registry.reset(new VDataClassRegistry);
    VDataClassFactory::Install(g_registry.get());
  }
  return *g_registry;
}

void VDataClassRegistry::Release() {
  if (!g_registry) return;
  if (&VDataClassFactory::Get() == g_registry.get()) VDataClassFactory::Install(nullptr);
  g_registry.reset();
}

// The order is fixed: it decides which class a name shared by two prototypes creates. A plain
// time series answers a name of its own, so what it writes reads back as a series.
VDataClassRegistry::VDataClassRegistry() {
  const auto add = [this](const char* name, VRef<VDataBarElement> prototype = nullptr) {
    positions_.push_back({name, std::move(prototype)});
  };
  add("VDataTimeVectors", MakeRef<VDataTimeVectors>());
  add("VDataTimeDoubles", MakeRef<VDataTimeDoubles>());
  add("VTreeNode", MakeRef<VTreeNode>());
  add("VDataSingleValue", MakeRef<VDataSingleValue>());
  add("VEventContext", MakeRef<VEventContext>());
  add("VTreeNodeSubject", MakeRef<VTreeNodeSubject>());
  add("VTreeNodeSegment", MakeRef<VTreeNodeSegment>());
  add("VTreeNodeAveraged", MakeRef<VTreeNodeAveraged>());
  add("VDataMultipleValue", MakeRef<VDataMultipleValue>());
  add("VDataExpressionValue", MakeRef<VDataExpressionValue>());
  add("VDataMuscle");
  add("VDataWrapObject");
  add("VDataMuscleModel");
  add("VDataSubjectMeasurement");
  add("VDataEventInstant", MakeRef<VDataEventInstant>());
  add("VDataMesh", MakeRef<VDataMesh>());
  add("VDataMovie", MakeRef<VDataMovie>());
  add("VDataRTF", MakeRef<VDataRTF>());
  add("VDataHTML", MakeRef<VDataHTML>());
  add("VDataDDV", MakeRef<VDataDDV>());
  add("VDataTimeForcePlate", MakeRef<VDataTimeForcePlate>());
  add("VDataTimeSeries", MakeRef<VDataTimeSeries>());
  add("VDataMKRDisplaySet");
  add("VDataTimeMatrices", MakeRef<VDataTimeMatrices>());
  add("VDataRealTimeMarker");
  add("VDataRealTimeSegment");
  add("VDataRealTimeStick");
  add("VDataRealTimeTime");
  add("VDataKinematicCharacter");
  add("VDataSegment");
  add("VDataJoint");
  add("VDataMarker");
  add("VDataParameter");
  add("VDataPercentMarker");
  add("VDataDualPercentMarker");
  add("VDataMarkerCoM");
  // Not among the classes older programs created: the C3D importer's ground reactions are plain
  // triple series, and a report that holds them must open again.
  add("VDataTimeVectorTriple", MakeRef<VDataTimeVectorTriple>());
  // Nor is the live joint, which the live data's own classes make.
  add("VDataRealTimeJoint");
}

VDataClassRegistry::~VDataClassRegistry() = default;

namespace {

// Whether two class names are equal, compared word by word in place: a report's records name
// their classes one after another, and each name costs no call of its own.
bool SameClassName(const std::string& a, const std::string& b) {
  const size_t size = a.size();
  if (size != b.size()) return false;
  size_t at = 0;
  for (; at + sizeof(uint64_t) <= size; at += sizeof(uint64_t)) {
    uint64_t word_a, word_b;
    std::memcpy(&word_a, a.data() + at, sizeof word_a);
    std::memcpy(&word_b, b.data() + at, sizeof word_b);
    if (word_a != word_b) return false;
  }
  for (; at < size; ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
}

}  // namespace

VRef<VDataBarElement> VDataClassRegistry::CreateByClassName(const std::string& class_name) const {
  // The position that made the last object is asked first.
  if (last_position_ < positions_.size()) {
    const Position& last = positions_[last_position_];
    if (SameClassName(last.class_name, class_name)) return last.prototype->CreateInstance();
  }
  for (size_t i = 0; i < positions_.size(); ++i) {
    const Position& position = positions_[i];
    if (!SameClassName(position.class_name, class_name)) continue;
    if (position.prototype) {
      last_position_ = i;
      return position.prototype->CreateInstance();
    }
  }
  return nullptr;
}

namespace {

// The object as a T when its class is one: `known` is the last class found to be one.
template <typename T>
VRef<T> CastKnown(VRef<VDataBarElement> made, const std::type_info*& known) {
  if (!made) return nullptr;
  const std::type_info& type = typeid(*made);
  if (&type == known) return VRef<T>(static_cast<T*>(made.get()));
  T* cast = dynamic_cast<T*>(made.get());
  if (cast) known = &type;
  return VRef<T>(cast);
}

}  // namespace

VRef<VTreeNode> VDataClassRegistry::CreateTreeNode(const std::string& class_name) const {
  return CastKnown<VTreeNode>(CreateByClassName(class_name), last_folder_type_);
}

VRef<VData> VDataClassRegistry::CreateData(const std::string& class_name) const {
  return CastKnown<VData>(CreateByClassName(class_name), last_data_type_);
}

std::vector<std::string> VDataClassRegistry::GetClassNames() const {
  std::vector<std::string> names;
  for (const Position& position : positions_) names.push_back(position.class_name);
  return names;
}

bool VDataClassRegistry::SetPrototype(const std::string& class_name,
                                      VRef<VDataBarElement> prototype) {
  for (Position& position : positions_) {
    if (position.class_name != class_name) continue;
    position.prototype = std::move(prototype);
    last_position_ = positions_.size();
    return true;
  }
  return false;
}

bool VDataClassRegistry::IsBuilt(const std::string& class_name) const {
  for (const Position& position : positions_)
    if (position.class_name == class_name && position.prototype) return true;
  return false;
}
