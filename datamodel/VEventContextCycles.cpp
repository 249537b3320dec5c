// The gait cycles of an event context: building them from the events by the normalisation
// schemes, the two cycle masks and the nomination from force-plate contacts, the queries by
// number and by time, the mapping of a time to the synchronisation partner and the rule that
// keeps moved events apart.

#include <stdexcept>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VInterface.h"
#include "datamodel/VRange.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "units/VUnit.h"

namespace {

// The bit of cycle n in a mask; cycles past the 32nd have none.
uint32_t MaskBit(int32_t n) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, hence the range test. Cycle 0 gives
  // 1, cycle 31 gives 0x80000000 and cycle 32 gives 0; a zero bit reads as "not set" in either
  // mask, which makes that cycle count as included.
  return n >= 0 && n < VEventContext::kMaskableCycles ? (1u << n) : 0u;
}

std::string CycleName(const std::string& scheme, int32_t number) {
  return scheme + " " + std::to_string(number);
}

}  // namespace

// The event kinds that start and end a cycle: the scheme's, or the kind of an old record.
struct VEventContext::SchemeKinds {
  uint32_t start;
  uint32_t end;
};

SNormInfo VEventContext::GetNormScheme() const {
  // The scheme returned can have another name than the one asked for. SelectNormScheme compares
  // the two names for that reason.
  return VPreferences::Instance().FindNormScheme(scheme_name_);
}

// The side is told by the display name in the language of the resources, so a context renamed from
// "Left" to something else gets the default colour.
uint32_t VEventContext::GetSideColour(const SNormInfo& scheme) const {
  const std::string& name = GetDisplayName();
  if (name == plat::res::load_string(resources::ids::kContextLeft)) return scheme.left_colour;
  if (name == plat::res::load_string(resources::ids::kContextRight)) return scheme.right_colour;
  return scheme.default_colour;
}

// Nothing is checked here: the index must lie inside the data array. Callers test the cycle with
// IndicesValid first.
double VEventContext::TimeAt(int32_t index) const {
  return GetData(index)->GetValueAt(0).AsDouble();
}

// Tests only that the positions exist, not that they still hold the events the cycle was built
// from. That is why a change of the events has to be followed by a rebuild.
bool VEventContext::IndicesValid(const SNormalRange& cycle) const {
  return cycle.start_index >= 0 && cycle.end_index >= 0 && cycle.start_index < GetDataCount() &&
         cycle.end_index < GetDataCount();
}

// The kinds are chosen by the same rule as in RebuildCycleList, and the two must stay in step. A
// single contact at 0 gives false under a scheme from contact to contact; a second one at 1 gives
// true.
bool VEventContext::HasFirstCycle() const {
  const SNormInfo scheme = GetNormScheme();
  const bool legacy = legacy_kind_ != -1;
  const auto start_kind = static_cast<uint32_t>(legacy ? legacy_kind_ : scheme.start_event);
  const auto end_kind = static_cast<uint32_t>(legacy ? legacy_kind_ : scheme.end_event);
  const VDataEventInstant* start = FindNextEvent(nullptr, start_kind);
  return start && FindNextEvent(start, end_kind);
}

// `create` adds records for cycles beyond the end of the list, `prune` drops records left over,
// and `rename` gives reused records the scheme's names and colours. The plates are consulted only
// with create or prune; otherwise both masks stay as they are.
void VEventContext::BuildCycles(bool create, bool prune, bool rename) {
  if (!RebuildCycleList(create, prune, rename)) return;
  if (create || prune) NominateCyclesFromForcePlates(true);
}

bool VEventContext::RebuildCycleList(bool create, bool prune, bool rename) {
  // Returning here leaves the list untouched even when pruning was asked for; RemoveElement clears
  // it itself in that case.
  if (!HasFirstCycle()) return false;
  VPreferences& prefs = VPreferences::Instance();
  if (prefs.GetNormSchemes().empty()) return false;
  SNormInfo scheme = GetNormScheme();
  const bool legacy = legacy_kind_ != -1;
  // The kind of an old record overrides both kinds of every scheme, so its cycles run from one
  // event of that kind to the next, and the scheme contributes only names and colours.
  auto kinds = [&](const SNormInfo& s) {
    return legacy ? SchemeKinds{static_cast<uint32_t>(legacy_kind_),
                                static_cast<uint32_t>(legacy_kind_)}
                  : SchemeKinds{static_cast<uint32_t>(s.start_event),
                                static_cast<uint32_t>(s.end_event)};
  };
  SchemeKinds current = kinds(scheme);
  // Chained cycles share an event: the end of one is the start of the next. Contacts at 0, 1 and 2
  // give 0 to 1 and 1 to 2.
  bool chained = current.start == current.end;

  size_t cursor = 0;
  int32_t counter = 0;
  const VDataEventInstant* start = nullptr;
  const VDataEventInstant* end = nullptr;
  const VDataEventInstant* previous_start = nullptr;
  // Every step moves on to a later event, so the walk ends after at most one step per event;
  // the bound only guards against a list that is changed under it.
  for (int32_t step = 0; step <= GetDataCount() + 1; ++step) {
    if (chained) {
      // In the first step of a chained walk both pointers are null, so the step only finds the
      // first event as `end` and makes no cycle. The second step moves it to `start` and finds the
      // first real end.
      start = end;
      end = FindNextEvent(start, current.end);
    } else {
      // The next start is searched after the previous start, not after the previous end. With
      // contacts at 0 and 1.0 and foot offs at 0.6 and 1.6, a scheme from contact to foot off
      // gives 0 to 0.6 and 1.0 to 1.6.
      start = FindNextEvent(previous_start, current.start);
      end = start ? FindNextEvent(start, current.end) : nullptr;
    }
    if (start && end) {
      ++counter;
      SNormalRange* record = nullptr;
      if (cursor < cycles_.size()) {
        // Records are matched to cycles by order alone, so a name the user gave to the second
        // cycle stays with whatever cycle is second now.
        record = cycles_[cursor++].get();
        if (rename) {
          record->colour = GetSideColour(scheme);
          record->name = CycleName(scheme.name, counter);
        }
      } else if (create) {
        cycles_.push_back(std::make_unique<SNormalRange>());
        // Keeping the cursor at the end makes the next step append again, and keeps pruning from
        // removing what was just created.
        cursor = cycles_.size();
        record = cycles_.back().get();
        record->colour = GetSideColour(scheme);
        record->name = CycleName(scheme.name, counter);
      } else {
        break;
      }
      record->start_index = IndexOfData(start);
      record->end_index = IndexOfData(end);
      // The context takes the colour of its first cycle, also when that is a reused record whose
      // colour the user chose.
      if (record == cycles_.front().get()) colour_ = record->colour;

      // A scheme that names another as its successor alternates with it. If A runs from contact to
      // foot off and B from foot off to contact, then contacts at 0 and 1.0 with a foot off at 0.6
      // give 0 to 0.6 by A and 0.6 to 1.0 by B. The test for chaining needs the end kind of the
      // cycle just made, so it comes before `current` is replaced.
      if (scheme.next_cycle != scheme.name) {
        const SNormInfo next = prefs.FindNormScheme(scheme.next_cycle);
        const SchemeKinds next_kinds = kinds(next);
        chained = next_kinds.start == current.end;
        scheme = next;
        current = next_kinds;
      }
    }
    // A chained walk goes on with an end alone, since that event can start the next cycle; its
    // first step depends on this. Otherwise both events are needed.
    const bool go_on = chained ? end != nullptr : (start && end);
    if (!go_on) break;
    previous_start = start;
  }
  if (prune && cursor < cycles_.size())
    cycles_.erase(cycles_.begin() + static_cast<std::ptrdiff_t>(cursor), cycles_.end());
  return true;
}

// Building on demand also nominates, so the first query of a context can change its masks, not
// just its cycle list.
void VEventContext::BuildIfEmpty() {
  if (cycles_.empty() && GetDataCount() > 0) BuildCycles(true, false, false);
}

int32_t VEventContext::GetCycleCount() {
  if (cycles_.empty()) BuildCycles(true, false, false);
  return static_cast<int32_t>(cycles_.size());
}

VEventContext::SNormalRange* VEventContext::GetCycle(int32_t n, bool wrap) {
  BuildIfEmpty();
  if (n < 0 || cycles_.empty()) return nullptr;
  const auto count = static_cast<int32_t>(cycles_.size());
  if (n >= count) {
    if (!wrap) return nullptr;
    // With three cycles, n = 4 gives cycle 1. The pointer returned belongs to the list and is lost
    // when the list is pruned or cleared.
    n %= count;
  }
  return cycles_[static_cast<size_t>(n)].get();
}

std::string VEventContext::GetCycleName(int32_t n) {
  SNormalRange* cycle = GetCycle(n, false);
  return cycle ? cycle->name : std::string();
}

uint32_t VEventContext::GetCycleColour(int32_t n) {
  // The mask is asked before the list, so a set bit gives the colour for hidden cycles whether or
  // not that cycle exists.
  if (hidden_mask_ & MaskBit(n)) return kHiddenCycleColour;
  SNormalRange* cycle = GetCycle(n, false);
  return cycle ? cycle->colour : kNoCycleColour;
}

void VEventContext::SetCycleColour(int32_t n, uint32_t colour) {
  SNormalRange* cycle = GetCycle(n, false);
  if (!cycle) return;
  // Only this record changes. When it is the first cycle, the context's own colour follows at the
  // next rebuild.
  cycle->colour = colour;
  Changed(kCodeEventsChanged);
}

void VEventContext::SetCycleName(int32_t n, const std::string& text) {
  SNormalRange* cycle = GetCycle(n, false);
  if (!cycle) return;
  cycle->name = text;
  Changed(kCodeEventsChanged);
}

bool VEventContext::IsCycleIncluded(int32_t n, int32_t mask_index) const {
  const uint32_t bit = MaskBit(n);
  if (mask_index == kHiddenMask) return (hidden_mask_ & bit) == 0;
  if (mask_index == kExcludedMask) return (excluded_mask_ & bit) == 0;
  // Any other mask index means no selection, so every cycle counts as included. Whether cycle n
  // exists is not tested.
  return true;
}

void VEventContext::SetMasks(uint32_t hidden, uint32_t excluded) {
  hidden_mask_ = hidden;
  // Every hidden cycle is excluded too.
  excluded_mask_ = excluded | hidden;
}

void VEventContext::ToggleCycleMask(int32_t n, int32_t mask_index, bool recalculate) {
  const uint32_t bit = MaskBit(n);
  // A cycle past the 32nd has no bit of its own: it stays included, and no other cycle's bit
  // is touched on its behalf.
  if (!bit || (mask_index != kHiddenMask && mask_index != kExcludedMask)) return;
  uint32_t& mask = mask_index == kHiddenMask ? hidden_mask_ : excluded_mask_;
  mask ^= bit;
  // The toggle may have left the cycle hidden but nominated, which the masks do not allow, and the
  // mask the user changed wins: hiding a nominated cycle also excludes it, nominating a hidden one
  // also shows it. Showing a hidden cycle does not nominate it again.
  if ((hidden_mask_ & bit) && !(excluded_mask_ & bit)) {
    if (mask_index == kHiddenMask) {
      excluded_mask_ |= bit;
    } else {
      hidden_mask_ &= ~bit;
    }
  }
  VDataModelServices& services = VDataModelServices::Get();
  // With `false` only nominated cycles are looked at again. A cycle the user has just excluded
  // therefore stays out, while one nominated without a plate contact is excluded again when the
  // plates decide. This comes before the notification, so that listeners see the final masks.
  if (!services.IsViewer()) NominateCyclesFromForcePlates(false);
  Changed(kCodeEventsChanged);
  if (recalculate && !services.IsViewer()) {
    if (VTreeNode* trial = FindAncestorOfType(element_type::kFile))
      services.RecalculateTemporalParameters(*trial);
  }
}

// A result other than null also proves that the context lies below a trial; callers rely on this
// and use the trial without testing it.
VTreeNode* VEventContext::NominatingForcePlates() {
  if (VDataModelServices::Get().IsViewer() || !VPreferences::Instance().sync_nomination_with_fp)
    return nullptr;
  VTreeNode* trial = FindAncestorOfType(element_type::kFile);
  return trial ? trial->FindNodeOfType(element_type::kForcePlates) : nullptr;
}

bool VEventContext::HasPlateContact(int32_t n, VTreeNode& plates, const std::string& node_file) {
  VRange range = GetCycleRange(n, false);
  if (!range.IsSet()) return false;
  const VDouble foot_off = FindPhaseEvent(range, VDataEventInstant::kFootOff);
  // The stance runs from the start of the cycle to its foot off: a cycle from 1.0 to 2.1 with foot
  // off at 1.7 is tested from 1.0 to 1.7. Without a foot off, or when the scheme itself starts or
  // ends with that kind, the whole cycle is tested.
  if (foot_off.IsSet()) range = VRange(range.GetMinimum(), foot_off.GetValue(), range.GetUnit());

  // Every plate that was stepped on decides anew; the last one in the folder wins.
  bool contact = false;
  bool nominated = false;
  int32_t plate_number = 0;
  for (int32_t i = 0; i < plates.GetDataCount(); ++i) {
    const auto* plate = dynamic_cast<const VDataTimeForcePlate*>(plates.GetData(i));
    if (!plate) continue;
    // Plates are numbered from 1 among the force plates only, and before the contact test, so
    // other data objects take no number and a plate nobody stepped on keeps its own.
    ++plate_number;
    if (!plate->HasContactIn(range)) continue;
    contact = true;
    nominated = VDataTimeForcePlate::IsAssignedToContext(plate_number, node_file, GetDisplayName());
  }
  return contact && nominated;
}

bool VEventContext::CanNominateForKinetics(int32_t n) {
  if (n < 0) return false;
  // A nominated cycle can always be left out again; one past the 32nd has no mask bit at all.
  if (IsCycleIncluded(n, kExcludedMask)) return MaskBit(n) != 0;
  if (!MaskBit(n)) return false;
  VTreeNode* plates = NominatingForcePlates();
  if (!plates) return true;
  VTreeNode* trial = FindAncestorOfType(element_type::kFile);
  return HasPlateContact(n, *plates, trial->FindNodeFile());
}

// With `all` each cycle is decided anew, in both directions. Without it, cycles already excluded
// are skipped, so the call can only take nominations away.
void VEventContext::NominateCyclesFromForcePlates(bool all) {
  VTreeNode* plates = NominatingForcePlates();
  if (!plates) return;
  VTreeNode* trial = FindAncestorOfType(element_type::kFile);
  // BuildCycles would call this method again from within, so the list is built without nomination
  // here.
  if (cycles_.empty()) RebuildCycleList(true, false, false);
  const std::string node_file = trial->FindNodeFile();

  // Cycles past the 32nd cannot be excluded: they have no mask bit.
  const auto count = std::min<int32_t>(static_cast<int32_t>(cycles_.size()), kMaskableCycles);
  for (int32_t n = 0; n < count; ++n) {
    const uint32_t bit = MaskBit(n);
    if (!all && (excluded_mask_ & bit)) continue;
    if (HasPlateContact(n, *plates, node_file)) {
      if (excluded_mask_ & bit) {
        excluded_mask_ &= ~bit;
        // A cycle that is nominated again also becomes visible; left hidden, it would break the
        // rule that hidden cycles are excluded.
        hidden_mask_ &= ~bit;
      }
    } else {
      excluded_mask_ |= bit;
    }
  }
}

VRange VEventContext::GetCycleRange(int32_t n, bool wrap) {
  if (n < 0) throw std::invalid_argument("negative cycle number");
  SNormalRange* cycle = GetCycle(n, wrap);
  // A record whose positions no longer fit the data array is treated like a missing cycle and
  // gives an unset range.
  if (!cycle || !IndicesValid(*cycle)) return VRange();
  VUnit* unit = GetData(cycle->start_index)->GetValueAt(0).GetUnit();
  return VRange(TimeAt(cycle->start_index), TimeAt(cycle->end_index), unit);
}

// Runs from the start of the first cycle to the end of the last one, regardless of the masks and
// of gaps between the cycles.
VRange VEventContext::GetCyclesSpan() {
  if (GetDataCount() > 0 && cycles_.empty()) BuildCycles(true, false, false);
  if (cycles_.empty()) return VRange();
  const SNormalRange& first = *cycles_.front();
  const SNormalRange& last = *cycles_.back();
  if (!IndicesValid(first) || !IndicesValid(last)) return VRange();
  return VRange(TimeAt(first.start_index), TimeAt(last.end_index),
                GetData(0)->GetValueAt(0).GetUnit());
}

VEventContext::SNormalRange* VEventContext::FindCycleAtTime(double time, int32_t* number,
                                                            int32_t mask_index) {
  BuildIfEmpty();
  SNormalRange* candidate = nullptr;
  int32_t candidate_number = 0;
  const auto count = static_cast<int32_t>(cycles_.size());
  for (int32_t n = 0; n < count; ++n) {
    SNormalRange* cycle = cycles_[static_cast<size_t>(n)].get();
    if (!IndicesValid(*cycle)) break;
    if (IsCycleIncluded(n, mask_index)) {
      candidate = cycle;
      candidate_number = n;
    }
    // The loop ends at the first cycle that ends after the time, provided an included one has been
    // seen. With cycles 0 to 1, 1 to 2 and 2 to 3 and the second hidden, 1.5 gives the first
    // cycle; with only the first hidden, 0.5 gives the second. At 1.0 the test fails for the first
    // cycle, so the second is taken.
    if ((TimeAt(cycle->end_index) > time || n == count - 1) && candidate) break;
  }
  // The number is 0 both for the first cycle and for none, so callers have to look at the pointer.
  if (number) *number = candidate ? candidate_number : 0;
  return candidate;
}

VRange VEventContext::GetCycleRangeAtTime(double time, int32_t* number, int32_t mask_index) {
  int32_t found = 0;
  SNormalRange* cycle = FindCycleAtTime(time, &found, mask_index);
  if (number) *number = found;
  if (!cycle) return VRange();
  return GetCycleRange(found, false);
}

std::string VEventContext::GetCycleNameAtTime(double time) {
  SNormalRange* cycle = FindCycleAtTime(time, nullptr, kHiddenMask);
  return cycle ? cycle->name : std::string();
}

uint32_t VEventContext::GetCycleColourAtTime(double time) {
  SNormalRange* cycle = FindCycleAtTime(time, nullptr, kHiddenMask);
  return cycle ? cycle->colour : kNoCycleColour;
}

// Counts from 1 and ignores the masks. With ends at 1, 2 and 3, a time of 1.5 gives 2 and 9 gives
// 3, as the last end is not tested. A time exactly on an end stays with the earlier cycle, unlike
// in FindCycleAtTime. Without cycles the answer is 1.
int32_t VEventContext::GetCycleOrdinalAtTime(double time) {
  BuildIfEmpty();
  int32_t ordinal = 1;
  const auto count = static_cast<int32_t>(cycles_.size());
  for (int32_t n = 0; n + 1 < count; ++n) {
    const SNormalRange& cycle = *cycles_[static_cast<size_t>(n)];
    if (!IndicesValid(cycle)) break;
    if (time > TimeAt(cycle.end_index)) ++ordinal;
  }
  return ordinal;
}

VDouble VEventContext::FindPhaseEvent(const VRange& range, int32_t kind) const {
  const SNormInfo scheme = GetNormScheme();
  for (int32_t i = 0; i <= static_cast<int32_t>(VDataEventInstant::kFootOff); ++i) {
    // Kinds that bound the scheme's cycles are skipped even when asked for by number. The others
    // are tried in the order of their numbers, so an event of a lower kind is returned before an
    // earlier one of a higher kind.
    if (i == scheme.start_event || i == scheme.end_event) continue;
    if (kind != -1 && i != kind) continue;
    for (const VDataEventInstant* event = FindNextEvent(nullptr, static_cast<uint32_t>(i)); event;
         event = FindNextEvent(event, static_cast<uint32_t>(i))) {
      const VType& time = event->GetValueAt(0);
      if (range.Contains(time)) return VDouble(time.AsDouble(), time.GetUnit());
    }
  }
  VDouble none;
  none.SetStatus(VType::kStatusUnset);
  return none;
}

VDouble VEventContext::FindEventInRange(uint32_t kind, const VRange& range) const {
  // The earliest of the kind in the range, the first added of those at one time. The events
  // stand in the order the file listed them or the person added them, not in time: a cycle that
  // holds two events of a kind (the opposite foot off after its start and the next one at its
  // end) took whichever came first in that order, and gave supports of less than no time.
  VDouble found;
  found.SetStatus(VType::kStatusUnset);
  for (int32_t i = 0; i < GetDataCount(); ++i) {
    auto* event = dynamic_cast<VDataEventInstant*>(GetData(i));
    // Objects that are not events are passed over here, whereas FindNextEvent stops at them.
    if (!event || event->GetKind() != kind) continue;
    const VType& time = event->GetValueAt(0);
    if (!range.Contains(time)) continue;
    if (found.IsSet() && !(time.AsDouble() < found.AsDouble())) continue;
    found = VDouble(time.AsDouble(), time.GetUnit());
  }
  return found;
}

// For a range from 1.0 to 3.0, the time 1.5 gives 25 with a percent unit and 0.5 otherwise.
VDouble VEventContext::ToCycleValue(double time, VUnit* unit, const VRange& range) {
  const double start = range.GetMinimum();
  const double end = range.GetMaximum();
  if (unit && unit->GetSymbol() == "%")
    return VDouble((time - start) / (end - start) * 100.0, unit);
  return VDouble(time - start, unit);
}

double VEventContext::MapTimeToPartner(double time, bool from_partner) {
  if (!partner_) return time;
  VEventContext& source = from_partner ? *partner_ : *this;
  VEventContext& target = from_partner ? *this : *partner_;
  // Only cycles whose events exist take part: a stale record would have no times to map by.
  auto valid_cycles = [](VEventContext& context) {
    std::vector<SNormalRange*> list;
    for (auto& cycle : context.cycles_) {
      if (!context.IndicesValid(*cycle)) break;
      list.push_back(cycle.get());
    }
    return list;
  };
  source.BuildIfEmpty();
  target.BuildIfEmpty();
  const std::vector<SNormalRange*> from = valid_cycles(source);
  if (from.empty()) return time;
  // Picks the first cycle that ends after the time, or the last one if none does. The masks play
  // no part, so hidden cycles count when the two sides are matched by position.
  size_t i = 0;
  while (i + 1 < from.size() && !(source.TimeAt(from[i]->end_index) > time)) ++i;
  const double s = source.TimeAt(from[i]->start_index);
  const double e = source.TimeAt(from[i]->end_index);
  // The phase is a fraction of the cycle: 1.25 in a cycle from 1.0 to 2.0 is 0.25, which in a
  // target cycle from 1.5 to 3.5 becomes 2.0. A time outside the cycle gives a phase below 0 or
  // above 1 and is carried on in proportion.
  const double h = (time - s) / (e - s);
  const std::vector<SNormalRange*> to = valid_cycles(target);
  if (to.empty()) return time;
  // When the target has fewer cycles, its last one stands in for the missing ones.
  const SNormalRange& cycle = *to[std::min(i, to.size() - 1)];
  const double s2 = target.TimeAt(cycle.start_index);
  const double e2 = target.TimeAt(cycle.end_index);
  return s2 + h * (e2 - s2);
}

bool VEventContext::SelectNormScheme(const std::string& name) {
  if (name.empty()) return false;
  const SNormInfo scheme = VPreferences::Instance().FindNormScheme(name);
  bool use = scheme.name == name;
  if (!use) {
    use = plat::prompt::message_box(resources::ids::kNormSchemeNotFound, {name, scheme.name},
                                    plat::prompt::kYesNo,
                                    plat::prompt::kIconQuestion) == plat::prompt::kAnswerYes;
  }
  if (!use) {
    // Refusing the substitute clears the scheme name, but leaves the cycles as they are and sends
    // no notification.
    scheme_name_.clear();
    return false;
  }
  scheme_name_ = scheme.name;
  // Renaming replaces the names and colours the user gave to cycles with those of the new scheme.
  BuildCycles(true, true, true);
  Changed(kCodeEventsChanged);
  return true;
}

void VEventContext::SelectNormSchemeByIndex(int32_t index) {
  const SNormInfo* scheme = VPreferences::Instance().GetNormScheme(index);
  if (!scheme) return;
  scheme_name_ = scheme->name;
  BuildCycles(true, true, true);
  Changed(kCodeEventsChanged);
}

void VEventContext::ConstrainEventTime(const VDataEventInstant& event, VDouble& value) const {
  const uint32_t kind = event.GetKind();
  double previous = 0.0;
  const VDataEventInstant* found = nullptr;
  for (const VDataEventInstant* e = FindNextEvent(nullptr, kind); e; e = FindNextEvent(e, kind)) {
    // The walk looks for the object itself and remembers the time before it. If the event is not
    // reached, for instance because another of its kind at the same time comes first in the array,
    // the value is left unchanged.
    if (e == &event) {
      found = e;
      break;
    }
    previous = e->GetTime();
  }
  if (!found) return;
  double time = value.GetValue();
  if (previous + kMinimumEventGap > time) time = previous + kMinimumEventGap;
  // The next event is searched from the time the event still holds, so this must run before the
  // new time is stored. With neighbours at 1.0 and 2.0, a wish for 0.95 becomes 1.1 and one for
  // 1.95 becomes 1.9.
  if (const VDataEventInstant* next = FindNextEvent(&event, kind)) {
    if (time > next->GetTime() - kMinimumEventGap) time = next->GetTime() - kMinimumEventGap;
  }
  value.SetValue(time);
}
