/*
 * Keeps the unit, the status and the record frame that the value kinds share, and supplies the
 * results of conversions a kind leaves out. After construction a unit changes only through
 * HoldUnit, so that a use taken of a counted unit is matched by one release, at the latest in the
 * destructor. Write and Read treat version, unit and status in the same order and leave the
 * contents to the kind's WriteValue and ReadValue. A static object hands both to the object stream
 * during static initialisation.
 */
#include "datamodel/VType.h"

#include <limits>
#include <utility>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VInteger.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VMusclePointType.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorArray.h"
#include "datamodel/VVectorGaussian.h"
#include "datamodel/VVectorTriple.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamDataHooks.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "units/VUnitRecordRead.h"

namespace {

constexpr uint8_t kRecordVersion = 1;

// The object stream writes and reads value records through these. They hold no state, so they
// are installed for the whole run as soon as the value types are part of the program.
class ValueRecordStreaming : public IValueStreaming {
 public:
  void WriteValue(VObjectStreamer& stream, const VType& value) override { value.Write(stream); }
  void ReadValue(VObjectStreamer& stream, VType& value) override { value.Read(stream); }
};

ValueRecordStreaming g_value_streaming;

// Must stay below g_value_streaming: objects in one source file are initialised in the order of
// their definitions.
struct InstallValueStreaming {
  InstallValueStreaming() { SetValueStreaming(&g_value_streaming); }
} g_install_value_streaming;

}  // namespace

// Takes no use of the default unit; holds_use_ stays false, so the destructor releases nothing.
VType::VType() : unit_(VUnitManager::GetDefaultUnit()), status_(kStatusUnset) {}

// The members are initialised in the order the class declares them, so unit_ already has its
// final, non-null value when AddUse gets it.
VType::VType(VUnit* unit, uint8_t status)
    : unit_(unit ? unit : VUnitManager::GetDefaultUnit()),
      status_(status),
      holds_use_(VUnit::AddUse(unit_)) {}

// A copy of a value that holds a use takes one of its own, because both destructors will release
// one.
VType::VType(const VType& other)
    : unit_(other.unit_), status_(other.status_), holds_use_(other.holds_use_) {
  if (holds_use_) VUnit::AddUse(unit_);
}

VType& VType::operator=(const VType& other) {
  HoldUnit(other.unit_);
  status_ = other.status_;
  return *this;
}

VType::~VType() {
  if (holds_use_) VUnit::ReleaseUse(unit_);
}

// The new use is taken before the old one is released. When both are the same unit, as in
// self-assignment, the reverse order could drop its last use while the value still needs it.
// AddUse tells whether the unit is counted, and that answer decides about the later release.
inline void VType::HoldUnit(VUnit* unit) {
  const bool holds = VUnit::AddUse(unit);
  if (holds_use_) VUnit::ReleaseUse(unit_);
  unit_ = unit;
  holds_use_ = holds;
}

VUnit* VType::GetUnit(int) const { return unit_; }

// With a in the default unit and b in mm the result is mm; with a in m and b in mm it is m. If
// neither has a unit, the default unit is stored.
VUnit* VType::SetUnitFrom(const VType& a, const VType& b) {
  VUnit* unit = a.GetUnit();
  if (!unit || unit == VUnitManager::GetDefaultUnit()) unit = b.GetUnit();
  HoldUnit(unit ? unit : VUnitManager::GetDefaultUnit());
  return unit_;
}

void VType::SetUnit(VUnit* unit, int) { HoldUnit(unit ? unit : VUnitManager::GetDefaultUnit()); }

void VType::SetStatus(uint8_t status) {
  status_ = status;
  if (status_ != kStatusUnset && !unit_) HoldUnit(VUnitManager::GetDefaultUnit());
}

bool VType::HasUnitSymbol() const { return unit_ && unit_ != VUnitManager::GetDefaultUnit(); }

std::string VType::UnitSuffix(bool withUnitSymbol) const {
  if (!withUnitSymbol || !HasUnitSymbol()) return {};
  return " " + unit_->GetSymbol();
}

// Does what the assignment operator does, under a name a kind can call when it fills in its
// contents separately.
void VType::CopyHead(const VType& other) {
  HoldUnit(other.unit_);
  status_ = other.status_;
}

void VType::Parse(VString&) {}
void VType::CopyValue(const VType&) {}

// ---------------------------------------------------------------- default conversions

double VType::AsDouble() const { return std::numeric_limits<double>::quiet_NaN(); }
int32_t VType::AsInt() const { return 0; }
VString VType::AsVString(bool) const { return VString(); }
VVector VType::AsVVector() const { return VVector(); }
VMatrix VType::AsVMatrix() const { return VMatrix(); }
VDouble VType::AsVDouble() const { return VDouble(); }
VInteger VType::AsVInteger() const { return VInteger(); }
VRange VType::AsVRange() const { return VRange(); }
VBoundingBox VType::AsVBoundingBox() const { return VBoundingBox(); }
VVectorTriple VType::AsVVectorTriple() const { return VVectorTriple(); }
VVectorArray VType::AsVVectorArray() const { return VVectorArray(); }
VMusclePointType VType::AsVMusclePoint() const { return VMusclePointType(); }
VMusclePointArray VType::AsVMusclePointArray() const { return VMusclePointArray(); }
VDoubleGaussian VType::AsVDoubleGaussian() const { return VDoubleGaussian(); }
VVectorGaussian VType::AsVVectorGaussian() const { return VVectorGaussian(); }

// A kind's Assign converts the other value and passes the result to the matching function here,
// which that kind overrides; see VVector::Assign. Without an override the value stays as it was.
VType& VType::AssignBoundingBox(const VBoundingBox&) { return *this; }
VType& VType::AssignVectorTriple(const VVectorTriple&) { return *this; }
VType& VType::AssignRange(const VRange&) { return *this; }
VType& VType::AssignString(const VString&) { return *this; }
VType& VType::AssignMatrix(const VMatrix&) { return *this; }
VType& VType::AssignVector(const VVector&) { return *this; }
VType& VType::AssignInteger(const VInteger&) { return *this; }
VType& VType::AssignDouble(const VDouble&) { return *this; }

// ---------------------------------------------------------------- the value record

void VType::Write(VObjectStreamer& stream) const {
  // Read expects exactly this order, so any change to it needs a new version number.
  stream.WriteByte(kRecordVersion);
  stream.WriteUnit(unit_);
  stream.WriteByte(status_);
  WriteValue(stream);
}

void VType::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kRecordVersion) stream.FailUnknownVersion(version);
  // The unit manager is what the stream reads units through (as a time series reads its own):
  // asked directly, every value of a file saves the stream's two dispatches. A record without a
  // unit fails as the stream's unit read fails it.
  VUnit* unit = VUnitManager::Instance().ReadKeptUnit(stream);
  if (!unit) stream.Fail(resources::ids::kStreamUnknownFormat);
  HoldUnit(unit);
  // Stored directly, as the unit is already in place. The kind's ReadValue therefore runs with
  // both the unit and the status of the record.
  stream.ReadByte(status_);
  ReadValue(stream);
}
