#include "datamodel/VDataTimeVectors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "datamodel/VDataClassFactory.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDocumentDataServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VSampleRecords.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VZeroValue.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DataBarStrings.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/MarkedSwapStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "units/VUnitRecordRead.h"

namespace {

constexpr float kMissingCoordinate = std::numeric_limits<float>::quiet_NaN();
constexpr std::array<float, 3> kMissingVector = {kMissingCoordinate, kMissingCoordinate,
                                                 kMissingCoordinate};

constexpr size_t kSampleBytes = sample_records::kSampleBytes;
constexpr size_t kMostSampleBytes = sample_records::kMostBytes;
// The samples a reader takes from the stream's buffer in one pass, where their records lie whole
// in it.
constexpr int32_t kSamplesAtOnce = 256;

// How many of the first `count` samples are present (an x that is a number), as a save counts
// their records' bytes: four samples (twelve floats) at a time where the processor compares
// four floats at once.
size_t PresentSamples(const sample_records::Sample* samples, size_t count) {
  size_t present = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // The samples' x among each four samples' twelve floats: floats 0 and 3 of the first four,
  // float 2 of the next four and float 1 of the last four, each in a lane of its own.
  const __m128 first = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, 0, -1));
  const __m128 second = _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, 0));
  const __m128 third = _mm_castsi128_ps(_mm_setr_epi32(0, -1, 0, 0));
  const float* floats = samples[0].data();
  while (i + 4 <= count) {
    // Each lane counts down by one for each of its samples that is present; a run stops well
    // before a lane's count could wrap.
    __m128i lanes = _mm_setzero_si128();
    const size_t stop = std::min(count, i + (size_t{1} << 28)) & ~size_t{3};
    for (; i < stop; i += 4) {
      const float* at = floats + i * 3;
      const __m128 a = _mm_loadu_ps(at);
      const __m128 b = _mm_loadu_ps(at + 4);
      const __m128 c = _mm_loadu_ps(at + 8);
      const __m128 numbers = _mm_or_ps(_mm_and_ps(_mm_cmpord_ps(a, a), first),
                                       _mm_or_ps(_mm_and_ps(_mm_cmpord_ps(b, b), second),
                                                 _mm_and_ps(_mm_cmpord_ps(c, c), third)));
      lanes = _mm_add_epi32(lanes, _mm_castps_si128(numbers));
    }
    alignas(16) int32_t counts[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(counts), lanes);
    for (const int32_t lane : counts) present += static_cast<size_t>(-static_cast<int64_t>(lane));
  }
#endif
  for (; i < count; ++i) present += !std::isnan(samples[i][0]);
  return present;
}

// The records of the first `count` samples: each its presence flag and, when present, x, y and z
// (zeros with `zero_present`); samples past those held are missing. They are encoded a block at
// a time and handed to the stream as one run; a byte counter is only told how many bytes they
// make.
void WriteSampleRecords(VObjectStreamer& stream, const VVectorSamples::Storage& samples,
                        size_t count, bool zero_present) {
  const size_t held = std::min(samples.size(), count);
  if (stream.IsByteCounter()) {
    const size_t present = held != 0 ? PresentSamples(samples.data(), held) : 0;
    stream.WriteBytes(nullptr, count + present * kSampleBytes);
    return;
  }
  constexpr size_t kBlock = 1024;
  std::array<char, kBlock * kMostSampleBytes> block;
  size_t i = 0;
  while (i < count) {
    const size_t end = std::min(count, i + kBlock);
    // Encoded straight into the stream's buffer where a block's most bytes fit there.
    char* const room = stream.RoomBuffered((end - i) * kMostSampleBytes);
    char* const start = room != nullptr ? room : block.data();
    char* at = start;
    sample_records::Put(at, samples.data(), i, end, held, zero_present);
    i = end;
    const auto written = static_cast<size_t>(at - start);
    if (room != nullptr)
      stream.CommitBuffered(written);
    else
      stream.WriteValues(std::span<const char>(block.data(), written));
  }
}

std::array<float, 3> ToSample(const C3Vector& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

C3Vector SampleVector(const std::array<float, 3>& s) { return C3Vector(s[0], s[1], s[2]); }

}  // namespace

VDataTimeVectors::VDataTimeVectors(int32_t value_capacity, int32_t deviation_capacity)
    : VDataTimeSamples(value_capacity, deviation_capacity) {}

VDataTimeVectors::~VDataTimeVectors() = default;

namespace {

// Whether the unit measures the quantity of the named unit.
bool MeasuresAs(const VUnit* unit, const char* symbol) {
  const VUnit* reference = VUnitManager::Instance().FindUnit(symbol);
  return unit != nullptr && reference != nullptr &&
         unit->GetQuantityName() == reference->GetQuantityName();
}

// The pop-up at the position of the data bar's menu, after a separator, unless the menu already
// has an item of its text.
void AppendDataBarPopup(plat::menu::Menu& menu, int position) {
  using namespace plat::menu;
  std::unique_ptr<Menu> loaded = Menu::load(resources::ids::kDataBarMenu);
  if (!loaded || loaded->count() <= position) return;
  const Menu* popup = loaded->sub_menu(position);
  const std::string text = loaded->text(static_cast<uint32_t>(position), kByPosition).value_or("");
  if (popup == nullptr || text.empty()) return;
  for (int i = 0; i < menu.count(); ++i) {
    if (menu.text(static_cast<uint32_t>(i), kByPosition).value_or("") == text) return;
  }
  if (!menu.empty()) menu.append(kSeparator);
  menu.append_popup(kString, popup->clone(), text);
}

}  // namespace

void VDataTimeVectors::BuildContextMenu(plat::menu::Menu& menu) {
  namespace ids = resources::ids;
  using namespace plat::menu;
  if (HasOpenReport()) {
    const VUnit* unit = GetBounds().GetUnit();
    const VPreferences::ValueUnits units{"vector", unit};
    VPreferences::Instance().AppendComponentsMenu(menu, units, GetDisplayName());
    // The filtered positions, velocities and accelerations (or their angular kinds) in a graph.
    if (!HasDeviation() && MeasuresAs(GetUnit(), "m")) {
      AppendDataBarPopup(menu, kFilteredPositionsPopup);
    } else if (MeasuresAs(GetUnit(), "deg")) {
      AppendDataBarPopup(menu, kFilteredAnglesPopup);
    }
    if (unit != nullptr && unit->IsQuantity(plat::res::load_string(ids::kQuantityLength))) {
      if (SetOrAppendCommand(menu, kCommandShowObject, ids::kDataShowObjects, ids::kDataShowObject))
        menu.set_default(kCommandShowObject);
    }
    // A series that panes show can be marked for a swap; another can take the marked one's
    // place in those panes.
    VDataSource* source = GetDataSource();
    if (source != nullptr && GetObservingVisualFlags() != 0) {
      if (menu.position_of(kCommandMarkForSwap) < 0) {
        menu.append(kString, kCommandMarkForSwap, plat::res::load_string(ids::kMarkForSwap));
      }
      const std::string path = GetPath(true, 0);
      bool marked = false;
      for (int32_t i = 0; i < source->GetMarkedTrialCount() && !marked; ++i) {
        marked = source->GetMarkedTrialPath(i) == path;
      }
      menu.check(kCommandMarkForSwap, kByCommand | (marked ? kChecked : kUnchecked));
    } else if (source != nullptr && !source->GetMarkedTrialPath(0).empty()) {
      SetOrAppendCommand(menu, kCommandSwapWithMarkedData, ids::kSwapWithMarkedData,
                         ids::kSwapWithMarkedData);
    }
  }
  VDataTimeSamples::BuildContextMenu(menu);
}

namespace {

// Never destroyed: series may outlive the program's other statics.
VObjectBatches& SeriesBatches() {
  static VObjectBatches& batches = *new VObjectBatches(sizeof(VDataTimeVectors), 64);
  return batches;
}

}  // namespace

void* VDataTimeVectors::operator new(size_t size) { return SeriesBatches().Allocate(size); }

void VDataTimeVectors::operator delete(void* object, size_t size) noexcept {
  SeriesBatches().Free(object, size);
}

VRef<VDataBarElement> VDataTimeVectors::CreateInstance() const {
  return MakeRef<VDataTimeVectors>();
}

void VDataTimeVectors::SetMarkerMass(const VDouble& mass) {
  const bool set = mass.IsSet() && mass.GetValue() != 0.0;
  if (set) AttachToMarkerCoM();
  mass_ = set ? mass : VDouble();
  VHint hint(this);
  Notify(kCodeDataChanged, &hint);
}

int VDataTimeVectors::Notify(int code, VHint* hint) {
  constexpr int kCodeReplaced = 44;
  if (code == kCodeReplaced && mass_.IsSet()) {
    const auto* pointer = dynamic_cast<const VHintPointer*>(hint);
    if (pointer && pointer->GetSender() == this && pointer->GetPointer()) {
      auto* replacement =
          dynamic_cast<VDataTimeVectors*>(static_cast<VData*>(pointer->GetPointer()));
      if (replacement && replacement != this && !replacement->mass_.IsSet())
        replacement->mass_ = mass_;
    }
  }
  return VDataTimeSamples<VVectorSamples>::Notify(code, hint);
}

void VDataTimeVectors::AttachToMarkerCoM() {
  VTreeNode* owner = GetParent();
  if (!owner) return;
  VData* com = nullptr;
  for (int32_t d = owner->GetDataCount() - 1; d >= 0 && !com; --d)
    if (owner->GetData(d)->GetElementType() == element_type::kMarkerCoM) com = owner->GetData(d);
  if (!com) {
    // The centre of mass belongs to the subject model, which hands its class to the registry.
    VRef<VData> made = VDataClassFactory::Get().CreateData(kMarkerCoMClass);
    if (!made) return;
    owner->AddData(made.get());
    com = made.get();
    if (VDataSource* source = owner->GetDataSource()) source->UpdateDataBar(owner, true);
  }
  // A trajectory that had no mass becomes one of the centre's sources.
  if (!mass_.IsSet()) com->Observe(this);
}

bool VDataTimeVectors::RecentreOn() {
  VUnit* unit = GetUnit();
  VUnit* metres = VUnitManager::Instance().FindUnit("m");
  if (!unit || unit->GetQuantityName() != metres->GetQuantityName()) return false;
  const int answer =
      plat::prompt::message_box(resources::ids::kDataConfirmRecentre, {GetDisplayName()},
                                plat::prompt::kYesNo, plat::prompt::kIconQuestion);
  if (answer != plat::prompt::kAnswerYes) return false;
  VTreeNode* owner = GetParent();
  const int32_t count = GetValueCount();
  // The centre as it stands before anything moves: a series worked out from the others (a
  // virtual point between two markers) would follow them as they change.
  std::vector<std::optional<C3Vector>> centres(static_cast<size_t>(std::max(count, 0)));
  for (int32_t f = 0; f < count; ++f) {
    const VType& own = GetValueAt(f);
    if (own.IsSet()) centres[static_cast<size_t>(f)] = own.AsVVector().GetVector();
  }
  std::vector<VDataTimeVectors*> moved;
  if (owner) {
    for (int32_t d = 0; d < owner->GetDataCount(); ++d) {
      auto* other = dynamic_cast<VDataTimeVectors*>(owner->GetData(d));
      if (!other || other == this) continue;
      bool changed = false;
      for (int32_t f = 0; f < count; ++f) {
        if (!centres[static_cast<size_t>(f)]) continue;
        const C3Vector centre = *centres[static_cast<size_t>(f)];
        const VType& sample = other->GetValueAt(f);
        if (!sample.IsSet()) continue;
        const C3Vector v = sample.AsVVector().GetVector();
        other->SetValueAt(
            f,
            std::make_unique<VVector>(C3Vector(v.x - centre.x, v.y - centre.y, v.z - centre.z),
                                      sample.GetUnit()),
            nullptr);
        changed = true;
      }
      if (changed) moved.push_back(other);
    }
  }
  bool zeroed = false;
  Settle();
  for (int32_t f = 0; f < count; ++f) {
    if (static_cast<size_t>(f) < values_.size() &&
        !std::isnan(values_[static_cast<size_t>(f)][0])) {
      values_[static_cast<size_t>(f)] = {0.0f, 0.0f, 0.0f};
      zeroed = true;
    }
  }
  if (zeroed) moved.push_back(this);
  // Each series that moved spans its new numbers only, and what shows it or is worked out from
  // it (graphs, filters, a centre of mass) hears that its data changed.
  for (VDataTimeVectors* series : moved) {
    series->BoundSamples();
    VHint hint(series);
    series->Notify(kCodeDataChanged, &hint);
  }
  return true;
}

void VDataTimeVectors::BoundSamples() {
  VBoundingBox& bounds = GetMutableBounds();
  VUnit* unit = bounds.GetUnit();
  bool any = false;
  C3Vector low;
  C3Vector high;
  Settle();
  for (const std::array<float, 3>& sample : values_) {
    if (std::isnan(sample[0])) continue;
    const C3Vector v = SampleVector(sample);
    if (!any) {
      low = high = v;
      any = true;
      continue;
    }
    low = C3Vector(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
    high = C3Vector(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
  }
  if (any) bounds.Set(VVector(low, unit), VVector(high, unit));
}

bool VDataTimeVectors::GetMinMax(VType& minimum, VType& maximum) const {
  const VBoundingBox& bounds = GetBounds();
  if (!bounds.IsSet()) return false;
  minimum.AssignVector(bounds.GetMinimum());
  maximum.AssignVector(bounds.GetMaximum());
  return minimum.IsSet() && maximum.IsSet();
}

void VDataTimeVectors::AppendValue(std::unique_ptr<VType> value, std::unique_ptr<VType> deviation) {
  SetValueAt(GetStoredCount(), std::move(value), std::move(deviation));
}

void VDataTimeVectors::SetValueAt(int32_t index, std::unique_ptr<VType> value,
                                  std::unique_ptr<VType> deviation) {
  Settle();
  const auto* vector = dynamic_cast<const VVector*>(value.get());
  if (vector && vector->IsSet()) {
    StoreSample(index, *vector);
  } else {
    const size_t at = Index(index);
    if (values_.size() <= at) values_.resize(at + 1, kMissingVector);
    values_[at] = kMissingVector;
    if (index >= GetStoredCount()) SetCount(index + 1);
  }
  const size_t at = static_cast<size_t>(index);
  if (deviation) {
    if (deviations_.size() <= at) deviations_.resize(at + 1, kMissingVector);
    deviations_[at] =
        deviation->IsSet() ? ToSample(deviation->AsVVector().GetVector()) : kMissingVector;
    SetHasDeviations(true);
  }
}

void VDataTimeVectors::StoreSample(int32_t index, const VVector& vector) {
  const size_t at = Index(index);
  Settle();
  if (values_.size() <= at) values_.resize(at + 1, kMissingVector);
  VBoundingBox& bounds = GetMutableBounds();
  if (GetStoredCount() == 0 || !bounds.IsSet())
    bounds.Set(vector, vector);
  else
    bounds.Extend(vector);
  values_[at] = ToSample(vector.GetVector());
  if (index >= GetStoredCount()) SetCount(index + 1);
}

std::array<float, 3>* VDataTimeVectors::OpenSamples(size_t count) {
  Settle();
  values_.resize(count);
  return values_.data();
}

void VDataTimeVectors::CloseSamples(size_t count, const RunBounds& run, VUnit* unit) {
  Settle();
  const size_t held = std::max(count, static_cast<size_t>(GetStoredCount()));
  if (values_.size() > held) values_.resize(held);
  if (count == 0) return;
  // One after the other, the first sample of a series (or of unset bounds) spans the bounds and
  // any later one with finite components widens them; std::min and std::max keep the earlier of
  // equal numbers and a bound that is not a number, so the run's own extremes give the same.
  VBoundingBox& bounds = GetMutableBounds();
  const auto low_of = [](const C3Vector& a, const C3Vector& b) {
    return C3Vector(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
  };
  const auto high_of = [](const C3Vector& a, const C3Vector& b) {
    return C3Vector(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
  };
  if (GetStoredCount() == 0 || !bounds.IsSet()) {
    const C3Vector low = run.any_finite ? low_of(run.first, run.low) : run.first;
    const C3Vector high = run.any_finite ? high_of(run.first, run.high) : run.first;
    bounds.Set(VVector(low, unit), VVector(high, unit));
  } else if (run.any_finite) {
    VUnit* bounds_unit =
        bounds.GetUnit() == VUnitManager::GetDefaultUnit() ? unit : bounds.GetUnit();
    bounds.Set(VVector(low_of(bounds.Minimum(), run.low), bounds_unit),
               VVector(high_of(bounds.Maximum(), run.high), bounds_unit));
  }
  if (static_cast<int32_t>(count) > GetStoredCount()) SetCount(static_cast<int32_t>(count));
}

const VType& VDataTimeVectors::GetValueAt(int32_t index) const {
  Settle();
  if (index < 0 || static_cast<size_t>(index) >= values_.size() ||
      std::isnan(values_[static_cast<size_t>(index)][0]))
    return VTypeRegistry::Instance().GetNoValue();
  VVector& result = value_result_.Get();
  result = VVector(SampleVector(values_[static_cast<size_t>(index)]), GetBounds().GetUnit());
  return result;
}

const VType& VDataTimeVectors::GetDeviationAt(int32_t index) const {
  Settle();
  if (index < 0 || static_cast<size_t>(index) >= deviations_.size() ||
      std::isnan(deviations_[static_cast<size_t>(index)][0]))
    return VTypeRegistry::Instance().GetNoValue();
  if (GetIgnoreStdev()) return VTypeRegistry::Instance().GetZeroValue();
  VVector& result = deviation_result_.Get();
  result = VVector(SampleVector(deviations_[static_cast<size_t>(index)]), GetBounds().GetUnit());
  return result;
}

VVectorSamples::Numbers VDataTimeVectors::StoredDeviationAt(int32_t frame) const {
  const size_t at = Index(frame);
  Settle();
  if (at >= deviations_.size()) throw std::invalid_argument("deviation past the deviations held");
  Numbers spread{};
  for (size_t k = 0; k < spread.size(); ++k)
    spread[k] = std::isnan(deviations_[at][k]) ? 0.0 : deviations_[at][k];
  return spread;
}

void VDataTimeVectors::Write(VObjectStreamer& stream) {
  Settle();
  stream.WriteByte(kRecordVersion);
  SetStored(false);
  VDataTimeSeries::Write(stream);
  VUnitManager::Instance().WriteUnit(GetBounds().GetUnit(), stream);
  // Samples travel in base units, whatever unit the series shows them in.
  const size_t count = static_cast<size_t>(std::max(GetStoredCount(), 0));
  WriteSampleRecords(stream, values_, count, false);
  if (VDataMultipleValue::HasDeviation()) {
    // Deviations ignored are written as zero where they are held.
    WriteSampleRecords(stream, deviations_, count, GetIgnoreStdev());
  }
  mass_.Write(stream);
}

void VDataTimeVectors::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  VDataTimeSeries::Read(stream);
  VUnitManager& units = VUnitManager::Instance();
  // The bounds' unit travels with the bounds' own record; this reference is not used. Read as a
  // kept unit, it is the one unit of its identity, not a new copy for every series.
  units.ReadKeptUnit(stream);
  const int32_t count = GetStoredCount();
  auto read_samples = [&stream, count](VVectorSamples::Storage& samples) {
    samples.clear();
    // Each sample takes at least its flag's byte: where the stream holds as many bytes as the
    // count states, the storage takes them all at once; otherwise it grows with the samples
    // read, so that a count the file does not hold fails at the end of the data instead of
    // sizing an allocation.
    const size_t stated = static_cast<size_t>(std::max(count, 0));
    samples.reserve(stated <= kReserveLimit || stream.HoldsBytes(stated) ? stated : kReserveLimit);
    int32_t i = 0;
    while (i < count) {
      // The samples lying whole in the stream's buffer are taken from it in one pass; near the
      // buffer's end, as many as its bytes surely hold.
      const int32_t run =
          std::min({count - i, kSamplesAtOnce,
                    static_cast<int32_t>(std::min<size_t>(
                        stream.GetBufferedBytes() / kMostSampleBytes, kSamplesAtOnce))});
      if (const char* bytes = run > 0
                                  ? stream.PeekBuffered(static_cast<size_t>(run) * kMostSampleBytes)
                                  : nullptr) {
        // The run's bytes are there: its samples are written in place, with no check of room
        // per sample (the array grows by them unwritten, VSampleAllocator).
        const size_t first = samples.size();
        samples.resize(first + static_cast<size_t>(run));
        const char* at = bytes;
        const size_t taken =
            sample_records::Take(at, samples.data() + first, static_cast<size_t>(run));
        if (taken != static_cast<size_t>(run)) {
          // A flag that is neither 'T' nor 'F': the samples of the run not written go; those
          // before stay as read.
          samples.resize(first + taken);
          stream.Fail(resources::ids::kStreamUnknownFormat);
        }
        stream.ConsumeBuffered(static_cast<size_t>(at - bytes));
        i += run;
        continue;
      }
      Sample sample = kMissingVector;
      bool present = false;
      stream.ReadBool(present);
      if (present)
        for (float& component : sample) stream.ReadFloat(component);
      samples.push_back(sample);
      ++i;
    }
  };
  waiting_ = {};
  if (!WaitRecords(stream, count)) {
    read_samples(values_);
    if (VDataMultipleValue::HasDeviation())
      read_samples(deviations_);
    else
      deviations_.clear();
  }
  // The mass record sets every field of the value; an older record has none.
  if (version >= 2)
    mass_.Read(stream);
  else
    mass_ = VDouble();
}

bool VDataTimeVectors::WaitRecords(VObjectStreamer& stream, int32_t count) {
  const bool deviations = VDataMultipleValue::HasDeviation();
  if (count <= 0) return false;
  // The most bytes the records may take, which must lie in the stream's buffer.
  const size_t most = static_cast<size_t>(count) * kMostSampleBytes * (deviations ? 2 : 1);
  if (most > kMostWaitingBytes) return false;
  std::shared_ptr<const char> block = stream.HoldBuffered(most);
  if (!block) return false;
  const char* const start = stream.PeekBuffered(most);
  const auto samples = static_cast<size_t>(count);
  // The records are passed over as a read would take them, and wait only where it would take
  // them all: a damaged record is read (and fails) as it always was.
  const char* at = start;
  if (sample_records::Measure(at, samples) != samples) return false;
  const char* const deviation_start = at;
  if (deviations && sample_records::Measure(at, samples) != samples) return false;
  values_.clear();
  deviations_.clear();
  waiting_ = {std::move(block), start, deviations ? deviation_start : nullptr, samples};
  stream.ConsumeBuffered(static_cast<size_t>(at - start));
  return true;
}

void VDataTimeVectors::TakeWaiting() const {
  const WaitingRecords& waiting = waiting_;
  const auto take = [&waiting](const char* records) {
    VVectorSamples::Storage samples;
    samples.resize(waiting.count);
    const char* at = records;
    sample_records::Take(at, samples.data(), waiting.count);
    return samples;
  };
  VVectorSamples::Storage values = take(waiting.values);
  VVectorSamples::Storage deviations =
      waiting.deviations ? take(waiting.deviations) : VVectorSamples::Storage();
  // Only a series made by a reader waits, and it is never made const: its samples are filled
  // here on the first use, as the read would have filled them.
  auto& self = const_cast<VDataTimeVectors&>(*this);
  self.values_ = std::move(values);
  self.deviations_ = std::move(deviations);
  waiting_ = {};
}

VVisual* VDataTimeVectors::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind == kViewGraph) return AddGraphTrace(parent);
  if (view_kind == kViewWorkspace)
    return VDocumentDataServices::Get().CreateMarkerVisual(*this, parent);
  return nullptr;
}

void VDataTimeVectors::ExportToExcel(VExcelExport& target) {
  for (int32_t component = 0; component < 3; ++component) WriteToExcel(target, component);
}
