/*
 * Builds the standard units from a table, finds units by text or quantity, and writes and reads
 * the unit records of an object stream. Reading tries the record expected next, then recently seen
 * raw records, then the stream field by field; the record is then turned into a unit by look-up,
 * composition or cloning of a reference unit. Several caches hold plain pointers to units, so
 * redefining a unit goes through ForgetAnswers. Create must run before streaming reaches the
 * manager, and Release ends the life of the units it owns.
 */
#include "units/VUnitManager.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamDataHooks.h"
#include "platform/base/AsciiCase.h"
#include "platform/res/ResourceModule.h"
#include "units/VUnitAtomic.h"
#include "units/VUnitCompound.h"
#include "units/VUnitRecordRead.h"

namespace {

enum class Kind {
  kScalar,
  kLength,
  kWeight,
  kLongTime,
  kTime,
  kAngle,
  kPower,
  kSpeed,
  kAcceleration,
  kAngVelocity,
  kAngAcc,
  kForce,
  kWork,
  kPerSecond,
  kGaitcycle,
  kMoment,
  kCharge,
  kElectricPotential,
  kMomentArm,
};

// One row of the table. `larger`, and the base units a compound row is made of, must stand in
// earlier rows, since BuildStandardUnits finds only units it has already made.
struct StandardUnit {
  Kind kind;
  const char* symbol;
  uint32_t name_id;  // 0: no name
  // How many of this unit make one base unit: 100 for cm and 0.001 for km, both against m at 1.
  double scale;
  const char* larger;  // symbol of the larger unit, or null
  bool reference;
  // Adds kg to the denominator after construction; valid for compound kinds alone, because the
  // cast there is unchecked.
  bool per_kilogram;
};

constexpr double kDegreesPerRadian = 57.29577951307855;

// The standard units in construction order, which is the order FindUnit searches.
constexpr StandardUnit kStandardUnits[] = {
    {Kind::kScalar, "#", 51511, 1, nullptr, false, false},
    {Kind::kLength, "km", 51521, 0.001, nullptr, false, false},
    {Kind::kLength, "m", 51502, 1, "km", true, false},
    {Kind::kLength, "cm", 51558, 100, "m", false, false},
    {Kind::kLength, "mm", 51503, 1000, "m", false, false},
    {Kind::kLength, "um", 51522, 1000000, "mm", false, false},
    {Kind::kLength, "mi", 51523, 0.0006213727366498068, nullptr, false, false},
    {Kind::kLength, "yds", 51524, 1.0936132983377078, "mi", false, false},
    {Kind::kLength, "ft", 51504, 3.280839895013123, "yds", false, false},
    {Kind::kLength, "in", 51508, 39.37007874015748, "ft", false, false},
    {Kind::kWeight, "kg", 51510, 1, nullptr, true, false},
    {Kind::kWeight, "g", 51525, 1000, "kg", false, false},
    {Kind::kWeight, "st", 51526, 0.15733165512901195, nullptr, false, false},
    {Kind::kWeight, "lb", 51513, 2.202643171806167, "st", false, false},
    {Kind::kLongTime, "yrs", 51528, 1, nullptr, true, false},
    {Kind::kLongTime, "mth", 51529, 12, "yrs", false, false},
    {Kind::kLongTime, "wks", 51533, 52, "mth", false, false},
    {Kind::kLongTime, "d", 51530, 365.25, "wks", false, false},
    {Kind::kTime, "hrs", 51531, 1.0 / 3600, nullptr, false, false},
    {Kind::kTime, "min", 51532, 1.0 / 60, "hrs", false, false},
    {Kind::kTime, "s", 51512, 1, "min", true, false},
    {Kind::kTime, "ms", 51527, 1000, "s", false, false},
    {Kind::kAngle, "deg", 51518, kDegreesPerRadian, nullptr, false, false},
    {Kind::kAngle, "rad", 51519, 1, "deg", true, false},
    {Kind::kPower, "kW", 51539, 0.001, nullptr, false, false},
    {Kind::kPower, "hW", 0, 0.01, "kW", false, false},
    {Kind::kPower, "daW", 0, 0.1, "kW", false, false},
    {Kind::kPower, "W", 51514, 1, "kW", true, false},
    {Kind::kPower, "dW", 0, 10, "W", false, false},
    {Kind::kPower, "cW", 0, 100, "W", false, false},
    {Kind::kPower, "mW", 51540, 1000, "W", false, false},
    {Kind::kSpeed, "km/h", 51542, 3.6, nullptr, false, false},
    {Kind::kSpeed, "m/min", 51566, 60, "km/h", false, false},
    {Kind::kSpeed, "m/s", 51515, 1, "m/min", true, false},
    {Kind::kSpeed, "cm/s", 51556, 100, "m/s", false, false},
    {Kind::kSpeed, "mm/s", 51557, 1000, "cm/s", false, false},
    {Kind::kSpeed, "mph", 51543, 2.2369418519393043, nullptr, false, false},
    {Kind::kSpeed, "yds/s", 51553, 1.0936132983377078, "mph", false, false},
    {Kind::kSpeed, "ft/s", 51554, 3.280839895013123, "yds/s", false, false},
    {Kind::kSpeed, "in/s", 51555, 39.37007874015748, "ft/s", false, false},
    {Kind::kAcceleration, "m/s²", 51541, 1, nullptr, true, false},
    {Kind::kAngVelocity, "deg/s", 51545, kDegreesPerRadian, nullptr, false, false},
    {Kind::kAngVelocity, "rad/s", 51544, 1, "deg/s", true, false},
    {Kind::kAngAcc, "deg/s²", 51547, kDegreesPerRadian, nullptr, false, false},
    {Kind::kAngAcc, "rad/s²", 51546, 1, "deg/s²", true, false},
    {Kind::kForce, "kN", 51535, 0.001, nullptr, false, false},
    {Kind::kForce, "hN", 0, 0.01, "kN", false, false},
    {Kind::kForce, "daN", 0, 0.1, "kN", false, false},
    {Kind::kForce, "N", 51517, 1, "kN", true, false},
    {Kind::kForce, "dN", 0, 10, "kN", false, false},
    {Kind::kForce, "cN", 0, 100, "kN", false, false},
    {Kind::kForce, "mN", 51536, 1000, "kN", false, false},
    {Kind::kWork, "J", 51516, 1, nullptr, true, false},
    {Kind::kPerSecond, "Hz", 51572, 1, nullptr, true, false},
    {Kind::kPerSecond, "1/s", 51572, 1, nullptr, false, false},
    {Kind::kPerSecond, "1/min", 51550, 60, nullptr, false, false},
    {Kind::kPerSecond, "steps/min", 51548, 120, nullptr, false, false},
    {Kind::kPerSecond, "strides/min", 51549, 60, nullptr, false, false},
    {Kind::kPerSecond, "strides/s", 51551, 1, nullptr, false, false},
    {Kind::kPerSecond, "steps/s", 51552, 2, nullptr, false, false},
    {Kind::kGaitcycle, "%", 51500, 1, nullptr, true, false},
    {Kind::kMoment, "Nkm", 51537, 0.001, nullptr, false, false},
    {Kind::kMoment, "Nhm", 0, 0.01, "Nkm", false, false},
    {Kind::kMoment, "Ndam", 0, 0.1, "Nkm", false, false},
    {Kind::kMoment, "Nm", 51501, 1, "Nkm", true, false},
    {Kind::kMoment, "Ndm", 0, 10, "Nm", false, false},
    {Kind::kMoment, "Ncm", 0, 100, "Nm", false, false},
    {Kind::kMoment, "Nmm", 51538, 1000, "Nm", false, false},
    {Kind::kMoment, "Nm/kg", 51559, 1, nullptr, false, true},
    {Kind::kMoment, "Nmm/kg", 51560, 1000, "Nm/kg", false, true},
    {Kind::kPower, "W/kg", 51561, 1, nullptr, false, true},
    {Kind::kPower, "mW/kg", 51562, 1000, "W/kg", false, true},
    {Kind::kForce, "N/kg", 51563, 1, nullptr, false, true},
    {Kind::kForce, "mN/kg", 51564, 1000, "N/kg", false, true},
    {Kind::kCharge, "C", 51505, 1, nullptr, true, false},
    {Kind::kElectricPotential, "V", 51506, 1, nullptr, true, false},
    {Kind::kElectricPotential, "mV", 51507, 1000, "V", false, false},
    {Kind::kElectricPotential, "uV", 51565, 1000000, "mV", false, false},
    {Kind::kMomentArm, "MA", 51571, 1000, "m", false, false},
    {Kind::kLength, "L/L(anat)", 51567, 100, "m", false, false},
    {Kind::kLength, "L/L(opt)", 51568, 100, "m", false, false},
    {Kind::kSpeed, "V/V(max)", 51570, 100, nullptr, false, false},
    {Kind::kForce, "F/F(max)", 51569, 100, nullptr, false, false},
};
static_assert(std::size(kStandardUnits) == 83);

// A lower-case keyword looked for anywhere in a variable's name, and the symbol it stands for. The
// first hit in table order wins: "Force duration" gives s, because "duration" stands before
// "force".
struct Guess {
  const char* keyword;
  const char* symbol;
};

constexpr Guess kGuesses[] = {
    {"kilogram", "kg"}, {"mass", "kg"},           {"radian", "rad"},     {"angle", "rad"},
    {"angular", "rad"}, {"rotation", "rad"},      {"torsion", "rad"},    {"tilt", "rad"},
    {"metre", "m"},     {"distance", "m"},        {"height", "m"},       {"length", "m"},
    {"width", "m"},     {"thickness", "m"},       {"displacement", "m"}, {"velocity", "m/s"},
    {"speed", "m/s"},   {"acceleration", "m/s²"}, {"seconds", "s"},      {"time", "s"},
    {"duration", "s"},  {"period", "s"},          {"frequency", "Hz"},   {"rate", "Hz"},
    {"cadence", "Hz"},  {"newton", "N"},          {"force", "N"},        {"weight", "N"},
    {"moment", "Nm"},   {"watt", "kW"},           {"power", "kW"},       {"volt", "V"},
    {"charge", "V"},    {"offset", "m"},          {"flex", "rad"},       {"abd", "rad"},
    {"add", "rad"},     {"rot", "rad"},
};

constexpr uint8_t kRecordVersion = 1;

// The identity of a custom unit as its record stores it: the texts and the numbers' bits.
std::string CustomIdentity(const std::string& quantity, const std::string& name,
                           const std::string& symbol, double scale, double offset) {
  // The zero bytes keep the texts apart: without them name "ab" with symbol "c" would give the
  // same key as name "a" with symbol "bc".
  std::string key;
  key.reserve(quantity.size() + name.size() + symbol.size() + 3 + 2 * sizeof(double));
  key.append(quantity).append(1, '\0').append(name).append(1, '\0').append(symbol).append(1, '\0');
  char bits[2 * sizeof(double)];
  std::memcpy(bits, &scale, sizeof(double));
  std::memcpy(bits + sizeof(double), &offset, sizeof(double));
  key.append(bits, sizeof bits);
  return key;
}

bool HasIdentity(const VUnit& unit, const std::string& quantity, const std::string& name,
                 const std::string& symbol, double scale, double offset) {
  // The numbers first, and the quantity asked without a copy of its name where the unit can.
  const double unit_scale = unit.GetScale(), unit_offset = unit.GetOffset();
  // Bits are compared, as in CustomIdentity, so a NaN equals the same NaN and 0.0 differs from
  // -0.0. The quantity has a second test because IsQuantity can say no to a unit's own name, as it
  // does for a generic compound.
  return std::memcmp(&unit_scale, &scale, sizeof(double)) == 0 &&
         std::memcmp(&unit_offset, &offset, sizeof(double)) == 0 && unit.GetSymbol() == symbol &&
         unit.GetName() == name &&
         (unit.IsQuantity(quantity) || unit.GetQuantityName() == quantity);
}

std::unique_ptr<VUnitManager, void (*)(VUnitManager*)> g_manager{nullptr, nullptr};
std::unique_ptr<VUnit> g_default_unit;

// The object stream reaches the manager through these while it exists.
class ManagerUnitStreaming : public IUnitStreaming {
 public:
  void WriteUnit(VObjectStreamer& stream, const VUnit* unit) override {
    VUnitManager::Instance().WriteUnit(unit, stream);
  }
  VUnit* ReadUnit(VObjectStreamer& stream) override {
    return VUnitManager::Instance().ReadKeptUnit(stream);
  }
};
ManagerUnitStreaming g_unit_streaming;

}  // namespace

// ---------------------------------------------------------------- lifetime

VUnitManager* VUnitManager::instance_ = nullptr;

VUnitManager& VUnitManager::Create() {
  // Later calls return the manager already built. When one is built, `instance_` is set after the
  // constructor has returned, so code run by BuildStandardUnits cannot reach the manager through
  // it.
  if (!g_manager) {
    g_manager = {new VUnitManager(), [](VUnitManager* m) { delete m; }};
    SetUnitStreaming(&g_unit_streaming);
  }
  instance_ = g_manager.get();
  return *g_manager;
}

void VUnitManager::Release() {
  // The ways in are closed before the units die: streaming first, unless another has been
  // installed since, then `instance_`. The default unit goes after the manager. Pointers to the
  // manager's units held elsewhere dangle from here on.
  if (GetUnitStreaming() == &g_unit_streaming) SetUnitStreaming(nullptr);
  instance_ = nullptr;
  g_manager.reset();
  g_default_unit.reset();
  default_unit_ = nullptr;
}

VUnit* VUnitManager::default_unit_ = nullptr;

VUnit* VUnitManager::MakeDefaultUnit() {
  // A repeated call keeps the same object, because the default unit is recognised by its address
  // throughout.
  if (!g_default_unit) g_default_unit = std::make_unique<VUnitEmpty>();
  default_unit_ = g_default_unit.get();
  return default_unit_;
}

VUnitManager::VUnitManager() { BuildStandardUnits(); }
VUnitManager::~VUnitManager() = default;

void VUnitManager::BuildStandardUnits() {
  const auto built = [this](const char* symbol) -> VUnit* {
    if (!symbol) return nullptr;
    for (const auto& unit : standard_) {
      if (unit->GetSymbol() == symbol) return unit.get();
    }
    return nullptr;
  };
  for (const StandardUnit& row : kStandardUnits) {
    std::string name = row.name_id ? plat::res::load_string(row.name_id) : std::string();
    std::string symbol = row.symbol;
    VUnit* larger = built(row.larger);
    // The base units are looked up again for each row and are null until their own rows have
    // passed. The order of the table keeps m, kg, s, rad and C ahead of the compounds that take
    // them.
    VUnit* m = built("m");
    VUnit* kg = built("kg");
    VUnit* s = built("s");
    VUnit* rad = built("rad");
    VUnit* c = built("C");
    std::unique_ptr<VUnit> unit;
    switch (row.kind) {
      case Kind::kScalar:
        unit = std::make_unique<VUnitScalar>(name, symbol);
        break;
      case Kind::kLength:
        unit = std::make_unique<VUnitLength>(name, symbol, row.scale, larger);
        break;
      case Kind::kWeight:
        unit = std::make_unique<VUnitWeight>(name, symbol, row.scale, larger);
        break;
      case Kind::kLongTime:
        unit = std::make_unique<VUnitLongTime>(name, symbol, row.scale, larger);
        break;
      case Kind::kTime:
        unit = std::make_unique<VUnitTime>(name, symbol, row.scale, larger);
        break;
      case Kind::kAngle:
        unit = std::make_unique<VUnitAngle>(name, symbol, row.scale, larger);
        break;
      case Kind::kCharge:
        unit = std::make_unique<VUnitCharge>(name, symbol, row.scale, larger);
        break;
      case Kind::kMomentArm:
        unit = std::make_unique<VUnitMomentArm>(name, symbol, row.scale, larger);
        break;
      case Kind::kGaitcycle:
        unit = std::make_unique<VUnitGaitcycle>(name, symbol);
        break;
      case Kind::kPower:
        unit = std::make_unique<VUnitPower>(name, symbol, m, kg, s, row.scale, larger);
        break;
      case Kind::kForce:
        unit = std::make_unique<VUnitForce>(name, symbol, m, kg, s, row.scale, larger);
        break;
      case Kind::kMoment:
        unit = std::make_unique<VUnitMoment>(name, symbol, m, kg, s, row.scale, larger);
        break;
      case Kind::kWork:
        unit = std::make_unique<VUnitWork>(name, symbol, m, kg, s, row.scale, larger);
        break;
      case Kind::kSpeed:
        unit = std::make_unique<VUnitSpeed>(name, symbol, m, s, row.scale, larger);
        break;
      case Kind::kAcceleration:
        unit = std::make_unique<VUnitAcceleration>(name, symbol, m, s, row.scale, larger);
        break;
      case Kind::kAngVelocity:
        unit = std::make_unique<VUnitAngVelocity>(name, symbol, rad, s, row.scale, larger);
        break;
      case Kind::kAngAcc:
        unit = std::make_unique<VUnitAngAcc>(name, symbol, rad, s, row.scale, larger);
        break;
      case Kind::kElectricPotential:
        unit =
            std::make_unique<VUnitElectricPotential>(name, symbol, m, kg, s, c, row.scale, larger);
        break;
      case Kind::kPerSecond:
        unit = std::make_unique<VUnitPerSecond>(name, symbol, s, row.scale);
        break;
    }
    // kg is appended as it stands, without cancelling: Nm/kg ends with {length, length, mass} over
    // {time, time, mass}.
    if (row.per_kilogram) static_cast<VUnitCompound&>(*unit).AppendDenominator(kg);
    if (row.reference) {
      // Two arrays filled in step: the name at an index belongs to the unit at that index, and
      // FindReferenceUnit relies on it.
      reference_.push_back(unit.get());
      reference_quantities_.push_back(unit->GetQuantityName());
    }
    if (row.kind == Kind::kGaitcycle) percent_ = unit.get();
    // Must come before the move below, which leaves `unit` null.
    owned_.insert(unit.get());
    standard_.push_back(std::move(unit));
  }
}

// ---------------------------------------------------------------- look-ups

VUnit* VUnitManager::FindUnit(std::string_view text) const {
  // Three stages, cheapest first: a small ring of recent short texts, the map of texts answered
  // before, then a search of the standard units. Empty and unknown texts both give the default
  // unit, and an unknown text is remembered like a found one.
  if (text.empty()) return GetDefaultUnit();
  const bool short_text = text.size() <= sizeof(uint64_t);
  uint64_t bytes = 0;
  if (short_text) {
    // Packs up to eight characters into one number, first character lowest: "kg" becomes 0x676B.
    // The size is compared too, since "m" and "m" followed by a zero byte pack alike.
    for (size_t i = 0; i < text.size(); ++i)
      bytes |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    for (const RecentText& recent : recent_texts_) {
      if (recent.unit && recent.bytes == bytes && recent.size == text.size()) return recent.unit;
    }
  }
  const auto remember = [this, short_text, bytes, size = text.size()](VUnit* unit) {
    if (!short_text) return unit;
    RecentText& slot = recent_texts_[next_recent_text_];
    next_recent_text_ = (next_recent_text_ + 1) % kRecentTexts;
    slot = {bytes, size, unit};
    return unit;
  };
  if (auto known = found_by_text_.find(text); known != found_by_text_.end())
    return remember(known->second);
  // Kept before "nt" is rewritten, so the answer is stored under the text as it was given and the
  // next call finds it in the map.
  const std::string asked(text);
  std::string rewritten;
  if (text.substr(0, 2) == "nt") {
    // Newtons typed as "nt": "nt" alone or with one more character is N, "nt.m" is Nm.
    rewritten = "N";
    if (text.size() > 3) rewritten += text.substr(3);
    text = rewritten;
  }
  VUnit* found = GetDefaultUnit();
  for (const auto& unit : standard_) {
    if (unit->Matches(text)) {
      found = unit.get();
      break;
    }
  }
  // Texts come from files: the memory of answers stays small whatever a file holds.
  constexpr size_t kMostTexts = 4096;
  // Emptied as a whole at the limit. The recent texts stay usable, because they point at units and
  // not into the map.
  if (found_by_text_.size() >= kMostTexts) found_by_text_.clear();
  found_by_text_.emplace(asked, found);
  return remember(found);
}

VUnit* VUnitManager::FindReferenceUnit(std::string_view quantity) const {
  for (size_t i = 0; i < reference_.size(); ++i) {
    if (reference_quantities_[i] == quantity) return reference_[i];
  }
  return nullptr;
}

void VUnitManager::ForgetAnswers() {
  // Drops the answers that a redefinition could make untrue. `custom_by_identity_` stays, since
  // UnitOfRecord checks its entries again with HasIdentity; the recent records keep their bytes
  // and fields and lose just their units.
  found_by_text_.clear();
  for (RecentText& recent : recent_texts_) recent.unit = nullptr;
  recent_custom_.unit = nullptr;
  for (RecentRecord& recent : recent_records_) recent.unit = recent.shared = nullptr;
}

VUnit* VUnitManager::GuessUnit(std::string_view variable) const {
  const std::string lower = plat::ascii_lowered(variable);
  for (const Guess& guess : kGuesses) {
    if (lower.find(guess.keyword) != std::string::npos) return FindUnit(guess.symbol);
  }
  return nullptr;
}

std::vector<VUnit*> VUnitManager::GetStandardUnits() const {
  std::vector<VUnit*> out;
  for (const auto& unit : standard_) out.push_back(unit.get());
  return out;
}

std::vector<VUnit*> VUnitManager::GetGenericUnits() const {
  std::vector<VUnit*> out;
  for (const auto& unit : generic_) out.push_back(unit.get());
  return out;
}

VUnit* VUnitManager::KeepGeneric(std::unique_ptr<VUnitCompoundGeneric> unit) {
  // A kept compound points at its factors for good: a series' own unit among them stays.
  for (VUnit* factor : unit->GetNumerator()) VUnit::AddUse(factor);
  for (VUnit* factor : unit->GetDenominator()) VUnit::AddUse(factor);
  generic_.push_back(std::move(unit));
  return Adopt(generic_.back().get());
}

VUnit* VUnitManager::Adopt(VUnit* unit) {
  // Notes the address for Owns and takes no ownership: KeepGeneric and MakeCustomUnit store the
  // unit in an owning list first.
  owned_.insert(unit);
  return unit;
}

bool VUnitManager::Owns(const VUnit* unit) const {
  if (!unit) return false;
  // The default unit is not entered in `owned_`, so it is asked for by address. Custom units made
  // with `keep` false are not entered either and answer false.
  if (unit == g_default_unit.get()) return true;
  return owned_.count(unit) != 0;
}

// ---------------------------------------------------------------- custom units

VUnit* VUnitManager::MakeCustomUnit(const std::string& quantity, const std::string& name,
                                    const std::string& symbol, double scale, double offset,
                                    bool keep, VUnit* existing) {
  // `existing` is redefined when it measures the asked quantity; otherwise it is left alone and a
  // new unit is made. Null comes back when the quantity has no reference unit or that unit gives
  // no clone.
  if (existing && existing->GetQuantityName() == quantity) {
    // A standard unit redefined in place may answer other texts now, and a kept custom unit
    // no longer stands for the record it was kept for.
    ForgetAnswers();
    existing->Redefine(name, symbol, scale, offset);
    return existing;
  }
  VUnit* reference = FindReferenceUnit(quantity);
  if (!reference) return nullptr;
  std::unique_ptr<VUnit> clone;
  if (typeid(*reference) == typeid(VUnitTime)) {
    // The common case (every time series read makes one): built with its definition at once.
    clone = static_cast<const VUnitTime&>(*reference).CloneNamed(name, symbol, scale);
    clone->offset_ = offset;
  } else {
    clone = reference->Clone();
    if (!clone) return nullptr;
    clone->Redefine(name, symbol, scale, offset);
  }
  // Not entered in `owned_`: UnitOfRecord passes this duty on through `made`, and ReadSharedUnit
  // wraps the pointer at once.
  if (!keep) return clone.release();  // the caller owns it
  custom_.push_back(std::move(clone));
  return Adopt(custom_.back().get());
}

// ---------------------------------------------------------------- the unit reference record

std::string VUnitManager::CompositionText(const VUnitCompoundGeneric& unit) const {
  // Writes the reference unit's symbol for each factor instead of the factor's own, so cm and kg
  // over s become "m*kg/s". A factor whose quantity has no reference unit keeps its symbol.
  const auto symbols = [this](const VUnitCompound::UnitList& list) {
    std::string out;
    for (VUnit* part : list) {
      VUnit* reference = FindReferenceUnit(part->GetQuantityName());
      if (!out.empty()) out += '*';
      out += reference ? reference->GetSymbol() : part->GetSymbol();
    }
    return out;
  };
  // An empty numerator is written as "1", which UnitOfComposition reads back as an empty list: two
  // times below the line give "1/s*s".
  std::string text = unit.GetNumerator().empty() ? "1" : symbols(unit.GetNumerator());
  if (!unit.GetDenominator().empty()) {
    text += '/';
    text += symbols(unit.GetDenominator());
  }
  return text;
}

VUnit* VUnitManager::UnitOfComposition(const std::string& text) {
  // Reads one side of the slash into atomic units. "m*kg/s*s" gives {m, kg} and {s, s}, which
  // Resolve then answers with N.
  const auto parse = [this](std::string_view part, VUnitCompound::UnitList& list) {
    if (part == "1") return true;
    while (!part.empty()) {
      const size_t star = part.find('*');
      VUnit* unit = FindUnit(part.substr(0, star));
      // An unknown symbol comes back as the default unit, and a compound one would put a
      // non-atomic entry in the list; either refuses the whole text.
      if (unit == GetDefaultUnit() || !unit->IsAtomic()) return false;
      list.push_back(unit);
      part = star == std::string_view::npos ? std::string_view() : part.substr(star + 1);
    }
    return true;
  };
  const std::string_view all(text);
  const size_t slash = all.find('/');
  VUnitCompound::UnitList numerator;
  VUnitCompound::UnitList denominator;
  if (text.empty() || !parse(all.substr(0, slash), numerator) ||
      (slash != std::string_view::npos && !parse(all.substr(slash + 1), denominator))) {
    // A generic unit of an older file, which kept no composition: shown without a unit.
    return GetDefaultUnit();
  }
  // One generic unit per composition read.
  auto known = generic_by_composition_.find(text);
  if (known != generic_by_composition_.end()) return known->second;
  auto generic = std::make_unique<VUnitCompoundGeneric>(numerator, denominator);
  // Resolve runs before the unit is kept, so a composition equal to a reference unit, or to a
  // generic one kept earlier, adds nothing to `generic_`. The temporary compound is freed on
  // return.
  if (VUnit* resolved = generic->Resolve()) return resolved;
  VUnit* kept = KeepGeneric(std::move(generic));
  generic_by_composition_.emplace(text, kept);
  return kept;
}

// Record layout: version byte, presence flag, symbol, custom flag, and for a custom unit quantity,
// name, scale and offset. ReadOtherRecord and ParseRecordBytes both follow this order and must
// change with it.
void VUnitManager::WriteUnit(const VUnit* unit, VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  stream.WriteBool(unit != nullptr);
  if (!unit) return;
  const auto* generic = dynamic_cast<const VUnitCompoundGeneric*>(unit);
  const std::string symbol = generic ? CompositionText(*generic) : unit->GetSymbol();
  // A symbol is enough when FindUnit would lead back to this very unit. A unit that shares its
  // symbol with an earlier standard one, such as a custom clone, is written in full.
  const bool custom = generic || FindUnit(symbol) != unit;
  stream.WriteString(symbol);
  stream.WriteBool(custom);
  if (!custom) return;
  // Empty for a generic compound, which is how the readers know that the symbol field holds a
  // composition.
  stream.WriteString(unit->GetQuantityName());
  stream.WriteString(unit->GetName());
  stream.WriteDouble(unit->GetScale());
  stream.WriteDouble(unit->GetOffset());
}

// Reads a record straight from `bytes`, which must offer kMostRecordBytes readable bytes, and
// answers its size. 0 means it is left to the stream; `record` may be partly overwritten by then.
size_t VUnitManager::ParseRecordBytes(const char* bytes, UnitRecord& record, bool& has_unit) {
  size_t at = 0;
  const auto flag = [bytes, &at](bool& value) {
    const char c = bytes[at++];
    value = c == 'T';
    return c == 'T' || c == 'F';
  };
  // A text of the record: its 16-bit count and its bytes. Only plain ASCII is taken here (the
  // stream converts other texts), and nothing starting with '$', which a stream that follows
  // references wants to see.
  const auto text = [bytes, &at](std::string& value) {
    uint16_t length = 0;
    std::memcpy(&length, bytes + at, sizeof length);
    at += sizeof length;
    // The 16 bytes kept free after the text cover what can follow it without a further check: a
    // flag and the next count, or the two doubles.
    if (at + length + 2 * sizeof(double) > kMostRecordBytes) return false;
    for (size_t i = 0; i < length; ++i) {
      if (static_cast<unsigned char>(bytes[at + i]) >= 0x80) return false;
    }
    if (length > 0 && bytes[at] == '$') return false;
    value.assign(bytes + at, length);
    at += length;
    return true;
  };
  const auto number = [bytes, &at](double& value) {
    std::memcpy(&value, bytes + at, sizeof value);
    at += sizeof value;
  };
  if (static_cast<uint8_t>(bytes[at++]) != kRecordVersion) return 0;
  if (!flag(has_unit)) return 0;
  // Two bytes long in this case. `record` still holds the fields of an earlier use, so callers
  // must look at `has_unit` first, and at `custom` before they use the quantity, name or numbers.
  if (!has_unit) return at;
  if (!text(record.symbol) || !flag(record.custom)) return 0;
  if (!record.custom) return at;
  if (!text(record.quantity) || !text(record.name)) return 0;
  number(record.scale);
  number(record.offset);
  return at;
}

const VUnitManager::UnitRecord* VUnitManager::ReadOtherRecord(VObjectStreamer& stream) {
  // Set again just when the record has or gets a place among the recent ones. After a field by
  // field read it stays null, and the code that remembers units in it is skipped.
  last_record_ = nullptr;
  if (const char* bytes = stream.PeekBuffered(kMostRecordBytes)) {
    uint64_t head;
    std::memcpy(&head, bytes, sizeof head);
    // Where the previous record notes its successor, chosen by the record before it, so the same
    // record can have different successors in different runs. It has to be worked out before
    // `take` moves this history on.
    RecentRecord** follower =
        previous_record_ ? &previous_record_->follower[FollowerIndex(before_previous_record_)]
                         : nullptr;
    const auto take = [this, &stream, follower](RecentRecord& recent) {
      stream.ConsumeBuffered(recent.size);
      if (follower) *follower = &recent;
      before_previous_record_ = previous_record_;
      last_record_ = previous_record_ = &recent;
      ExpectNext();
      return recent.has_unit ? &recent.record : nullptr;
    };
    for (RecentRecord& recent : recent_records_) {
      if (recent.Matches(bytes, head)) return take(recent);
    }
    RecentRecord& slot = recent_records_[next_recent_record_];
    // The parse writes into the slot even when it fails, so the old size and units are cleared
    // first.
    slot.size = 0;
    slot.unit = slot.shared = nullptr;
    if (const size_t size = ParseRecordBytes(bytes, slot.record, slot.has_unit)) {
      std::memcpy(slot.bytes, bytes, size);
      slot.size = size;
      const size_t head_size = std::min(size, sizeof(uint64_t));
      // Covers just the bytes that belong to the record, since those after it vary. A two-byte
      // record shifts by 48 and keeps 0xFFFF; eight bytes or more shift by 0 and keep the whole
      // number.
      slot.head_mask = ~uint64_t{0} >> (8 * (sizeof(uint64_t) - head_size));
      slot.head = head & slot.head_mask;
      next_recent_record_ = (next_recent_record_ + 1) % kRecentRecords;
      return take(slot);
    }
  }
  // One shared record: the pointer returned is good until the next field by field read.
  UnitRecord& record = read_record_;
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kRecordVersion) stream.FailUnknownVersion(version);
  bool has_unit = false;
  stream.ReadBool(has_unit);
  if (!has_unit) return nullptr;
  stream.ReadString(record.symbol);
  stream.ReadBool(record.custom);
  if (!record.custom) return &record;
  stream.ReadString(record.quantity)
      .ReadString(record.name)
      .ReadDouble(record.scale)
      .ReadDouble(record.offset);
  return &record;
}

VUnit* VUnitManager::ReadNonCustom(const UnitRecord& record) {
  if (last_record_ && last_record_->unit) return last_record_->unit;
  VUnit* unit = record.custom ? UnitOfComposition(record.symbol) : FindUnit(record.symbol);
  if (last_record_) last_record_->unit = unit;
  return unit;
}

VUnit* VUnitManager::ReferenceForRecord(const UnitRecord& record) const {
  // A quantity whose units cannot be copied (a standard unit rewritten in place): its reference
  // unit keeps the values' meaning, since values are held in base units.
  if (VUnit* reference = FindReferenceUnit(record.quantity)) return reference;
  return FindUnit(record.symbol);
}

VUnit* VUnitManager::ReadUnit(VObjectStreamer& stream, bool keep, bool& made) {
  // True on return means that the caller owns the unit; otherwise the caller must not delete it.
  made = false;
  if (RecentRecord* expected = TakeExpectedRecord(stream)) [[likely]] {
    // The unit answered for the record before, when it is answered again (see below).
    const UnitRecord& record = expected->record;
    if (!expected->has_unit) return nullptr;
    // A remembered unit can be handed out again when it is kept or not custom. With `keep` false a
    // custom unit is made anew, since the caller will own it.
    if (expected->unit && (keep || !record.custom || record.quantity.empty()))
      return expected->unit;
    return UnitOfRecord(&record, keep, made);
  }
  return UnitOfRecord(ReadOtherRecord(stream), keep, made);
}

// `last_record_` must be null or describe the record passed in, so this has to follow the read
// directly. For a kept custom unit the sources are tried by cost: the recent record, the last
// custom unit, the map by identity, then a new clone.
VUnit* VUnitManager::UnitOfRecord(const UnitRecord* read, bool keep, bool& made) {
  if (!read) return nullptr;
  const UnitRecord& record = *read;
  if (!record.custom || record.quantity.empty()) return ReadNonCustom(record);
  if (keep && last_record_ && last_record_->unit) return last_record_->unit;
  const std::string& quantity = record.quantity;
  const std::string& name = record.name;
  const std::string& symbol = record.symbol;
  const double scale = record.scale;
  const double offset = record.offset;
  std::string identity;
  if (keep && recent_custom_.unit && recent_custom_.quantity == quantity &&
      recent_custom_.name == name && recent_custom_.symbol == symbol &&
      std::memcmp(&recent_custom_.scale, &scale, sizeof(double)) == 0 &&
      std::memcmp(&recent_custom_.offset, &offset, sizeof(double)) == 0) {
    if (last_record_) last_record_->unit = recent_custom_.unit;
    return recent_custom_.unit;
  }
  const auto remember = [this, &quantity, &name, &symbol, scale, offset](VUnit* unit) {
    recent_custom_.quantity = quantity;
    recent_custom_.name = name;
    recent_custom_.symbol = symbol;
    recent_custom_.scale = scale;
    recent_custom_.offset = offset;
    recent_custom_.unit = unit;
    if (last_record_) last_record_->unit = unit;
    return unit;
  };
  if (keep) {
    // The unit kept for the same record before, unless it was redefined since.
    identity = CustomIdentity(quantity, name, symbol, scale, offset);
    auto known = custom_by_identity_.find(identity);
    if (known != custom_by_identity_.end()) {
      if (HasIdentity(*known->second, quantity, name, symbol, scale, offset))
        return remember(known->second);
      // A unit redefined since no longer fits its key. The entry has to go, because the emplace
      // below would not replace it.
      custom_by_identity_.erase(known);
    }
  }
  if (VUnit* unit = MakeCustomUnit(quantity, name, symbol, scale, offset, keep, nullptr)) {
    // Not remembered in any cache: the caller may destroy the unit, and a cached pointer would
    // outlive it.
    if (!keep) {
      made = true;
      return unit;
    }
    custom_by_identity_.emplace(std::move(identity), unit);
    return remember(unit);
  }
  // Not remembered either, and `made` stays false, because the unit already has an owner.
  return ReferenceForRecord(record);
}

VUnit* VUnitManager::ReadKeptUnitAfter(VObjectStreamer& stream, const RecentRecord* expected) {
  bool made = false;
  if (!expected) return UnitOfRecord(ReadOtherRecord(stream), true, made);
  if (!expected->has_unit) return nullptr;
  return UnitOfRecord(&expected->record, true, made);
}

// Gives a hold on a unit: an empty one for a record without unit, a lasting unit for standard
// symbols and compositions, otherwise a custom unit shared with an earlier record when the
// definition is the same. The shared custom unit is not entered in the manager's lists.
VUnitHold VUnitManager::ReadSharedUnit(VObjectStreamer& stream) {
  // The record: the one expected, taken in place, or another one read.
  const RecentRecord* expected = TakeExpectedRecord(stream);
  const UnitRecord* read =
      expected ? (expected->has_unit ? &expected->record : nullptr) : ReadOtherRecord(stream);
  if (!read) return VUnitHold();
  const UnitRecord& record = *read;
  if (!record.custom || record.quantity.empty()) return VUnitHold(ReadNonCustom(record));
  // Series after series of a file store the same sampling: they share the unit made for the
  // first of them, as long as it lives and nothing has redefined it.
  if (last_record_ && last_record_->shared && last_record_->shared == VUnit::last_read_)
    return VUnitHold(last_record_->shared);
  // Compares the definition itself, so it also serves a record that has no `shared` note yet or
  // was read field by field.
  if (VUnit* last = VUnit::last_read_;
      last && HasIdentity(*last, record.quantity, record.name, record.symbol, record.scale,
                          record.offset)) {
    if (last_record_) last_record_->shared = last;
    return VUnitHold(last);
  }
  std::unique_ptr<VUnit> made(MakeCustomUnit(record.quantity, record.name, record.symbol,
                                             record.scale, record.offset, false, nullptr));
  if (!made) return VUnitHold(ReferenceForRecord(record));
  VUnitHold hold = VUnitHold::Adopt(std::move(made));
  VUnit::last_read_ = hold.get();
  // A record remembered with an earlier unit (which may have lived at the same address) no
  // longer names the last unit made.
  for (RecentRecord& recent : recent_records_) recent.shared = nullptr;
  // After the loop, which would otherwise clear this note as well.
  if (last_record_) last_record_->shared = hold.get();
  return hold;
}
