// The time-state record of the playback clock and the references to events and gait cycles
// through which it keeps the current time and the active range.

#include <string>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintDouble.h"
#include "foundation/IStreamDocument.h"
#include "foundation/VObjectStreamer.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "views/VPlaybackClockServices.h"
#include "views/VValdrinTimeManager.h"

namespace {

// The play state, direction (16 bits each) and speed, as every version stores them.
void ReadPlayState(VObjectStreamer& stream, int32_t& state, int32_t& direction, double& speed) {
  // Both are stored as 16 bits but kept wider in memory, so they pass through temporaries of the
  // stored size. Reading straight into the members would take the wrong number of bytes.
  int16_t stored_state = 0;
  int16_t stored_direction = 0;
  stream.ReadShort(stored_state);
  stream.ReadShort(stored_direction);
  stream.ReadDouble(speed);
  state = stored_state;
  direction = stored_direction;
}

bool IsPercent(const VType& value) {
  return value.GetUnit() == VUnitManager::Instance().GetPercentUnit();
}

// A missing context becomes an empty path, which FindContext turns back into null on reading.
std::string PathOf(const VEventContext* context, const VObjectStreamer& stream) {
  return context ? context->GetPath(true, stream.GetPathStyle()) : std::string();
}

}  // namespace

// Null stands for no document, an empty path, a path that finds nothing or an element that is not
// an event context. Callers treat all four alike.
VEventContext* VValdrinTimeManager::FindContext(VObjectStreamer& stream, const std::string& path) {
  IStreamDocument* document = stream.GetDocument();
  if (!document || path.empty()) return nullptr;
  return dynamic_cast<VEventContext*>(document->FindReferencedElement(path));
}

// ---------------------------------------------------------------- references

void VValdrinTimeManager::WriteTimeReference(VObjectStreamer& stream, const VDouble& time,
                                             VEventContext* upper, VEventContext* lower) {
  // ReadTimeReference must take the fields in this same order: version, set flag, event flag, then
  // either kind, index and context name, or cycle number and value. A new field needs a new
  // version.
  stream.WriteByte(kTimeReferenceVersion);
  stream.WriteBool(time.IsSet());
  if (!time.IsSet()) return;
  // The upper context wins when both have an event at this time; the lower is asked only if the
  // upper gave none.
  VDataEventInstant* event = upper ? upper->FindEventAtTime(time.GetValue()) : nullptr;
  if (!event && lower) event = lower->FindEventAtTime(time.GetValue());
  stream.WriteBool(event != nullptr);
  if (event) {
    const VEventContext* context = event->GetEventContext();
    stream.WriteUInt(event->GetKind());
    stream.WriteInt(event->GetIndexInContext());
    // The name tells the reader which of its two contexts the index counts in.
    stream.WriteString(context ? context->GetDisplayName() : std::string());
    return;
  }
  int32_t number = 0;
  VRange cycle;
  // The reader picks its context by the same rule, first before second, so the cycle number is
  // looked up where it was taken.
  VEventContext* context = upper ? upper : lower;
  if (context)
    cycle = context->GetCycleRangeAtTime(time.GetValue(), &number, VEventContext::kHiddenMask);
  stream.WriteInt(number);
  VDouble value(time);
  // Within a cycle the time is stored relative to it: 2.25 in a cycle from 2 to 3 becomes 25
  // percent, and if that cycle later runs from 2 to 4 it reads back as 2.5. A cycle without length
  // cannot serve as a scale, so the time then stays absolute.
  if (cycle.IsSet() && cycle.GetMaximum() - cycle.GetMinimum() > 0.0) value.NormaliseTo(cycle);
  stream.WriteValue(value);
}

void VValdrinTimeManager::WriteRangeReference(VObjectStreamer& stream, const VRange& range,
                                              VEventContext* upper, VEventContext* lower) {
  stream.WriteByte(kRangeReferenceVersion);
  stream.WriteBool(range.IsSet());
  if (!range.IsSet()) return;
  // Each end is a reference of its own, so the two may hang on different events or cycles.
  WriteTimeReference(stream, VDouble(range.GetMinimum(), range.GetUnit()), upper, lower);
  WriteTimeReference(stream, VDouble(range.GetMaximum(), range.GetUnit()), upper, lower);
}

void VValdrinTimeManager::ReadTimeReference(VObjectStreamer& stream, VDouble& target,
                                            VEventContext* first, VEventContext* second) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kTimeReferenceVersion) stream.FailUnknownVersion(version);
  bool has_value = false;
  stream.ReadBool(has_value);
  if (!has_value) {
    target = VDouble();
    return;
  }
  bool at_event = false;
  stream.ReadBool(at_event);
  if (at_event) {
    uint32_t kind = 0;
    int32_t number = 0;
    stream.ReadUInt(kind);
    stream.ReadInt(number);
    // Version 1 stores no context name, so its events are looked up in the first context alone.
    VEventContext* context = first;
    if (version >= 2) {
      std::string name;
      stream.ReadString(name);
      // Any name other than the first context's selects the second. If both carry the same name,
      // the first is used.
      context = first && first->GetDisplayName() == name ? first : second;
    }
    // Without its context the reference leaves the value as it was.
    if (!context) return;
    // When the context has no such event, the target keeps its earlier value, whereas a reference
    // stored as unset clears it.
    if (const VDataEventInstant* event = context->GetNthEvent(kind, number)) {
      target = event->GetValueAt(0).AsVDouble();
    }
    return;
  }
  int32_t cycle = 0;
  stream.ReadInt(cycle);
  stream.ReadValue(target);
  // Only a percent value depends on a cycle; one in another unit is already final.
  if (!IsPercent(target)) return;
  VEventContext* context = first ? first : second;
  // A stored cycle number below 0 names no cycle: the value stays as stored.
  if (!context || cycle < 0) return;
  const VRange range = context->GetCycleRange(cycle, false);
  if (range.IsSet()) target.DenormaliseFrom(range);
}

void VValdrinTimeManager::ReadRangeReference(VObjectStreamer& stream, VRange& target,
                                             VEventContext* first, VEventContext* second) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kRangeReferenceVersion) stream.FailUnknownVersion(version);
  bool set = false;
  stream.ReadBool(set);
  if (!set) {
    // The unit is saved first because the assignment replaces the whole range. An unset range thus
    // loses its limits but keeps its unit.
    VUnit* unit = target.GetUnit();
    target = VRange();
    target.SetUnit(unit);
    return;
  }
  VDouble start;
  VDouble end;
  ReadTimeReference(stream, start, first, second);
  ReadTimeReference(stream, end, first, second);
  target = VRange(start.GetValue(), end.GetValue(), start.GetUnit());
}

// ---------------------------------------------------------------- the time state

void VValdrinTimeManager::Write(VObjectStreamer& stream) {
  VPlaybackClockServices& services = VPlaybackClockServices::Get();
  VEventContext* upper = services.GetTimeBarContext(VPlaybackClockServices::kUpperBar);
  VEventContext* lower = services.GetTimeBarContext(VPlaybackClockServices::kLowerBar);
  stream.WriteByte(kRecordVersion);
  stream.WriteBool(loop_);
  stream.WriteString(PathOf(upper, stream));
  stream.WriteString(PathOf(lower, stream));
  // This flag tells the reader whether references or plain values follow. It depends on the upper
  // context alone: with only a lower one, plain values are written.
  stream.WriteBool(upper != nullptr);
  if (upper) {
    WriteTimeReference(stream, current_, upper, lower);
    WriteRangeReference(stream, active_range_, upper, lower);
  } else {
    stream.WriteValue(current_);
    stream.WriteValue(active_range_);
  }
  stream.WriteShort(static_cast<int16_t>(state_));
  stream.WriteShort(static_cast<int16_t>(direction_));
  stream.WriteDouble(speed_);
  stream.WriteULong(static_cast<uint32_t>(syncs_.size()));
  for (const SSync& pair : syncs_) {
    stream.WriteString(pair.context_path);
    stream.WriteString(pair.partner_path);
  }
}

void VValdrinTimeManager::DissolvePairs(VObjectStreamer& stream) {
  // The loop runs over a copy, so SyncEventContexts may change syncs_ without upsetting the
  // iteration.
  const std::vector<SSync> pairs = syncs_;
  for (const SSync& pair : pairs)
    SyncEventContexts(FindContext(stream, pair.context_path), nullptr);
  // A pair whose context is gone is dissolved too: the record read next brings its own pairs.
  syncs_.clear();
}

void VValdrinTimeManager::ReadPairs(VObjectStreamer& stream, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // Both paths are read even if their contexts cannot be found, which keeps the stream in step
    // for the next pair.
    std::string context_path;
    std::string partner_path;
    stream.ReadString(context_path);
    stream.ReadString(partner_path);
    SyncEventContexts(FindContext(stream, context_path), FindContext(stream, partner_path));
  }
}

void VValdrinTimeManager::ReadOldTimeState(VObjectStreamer& stream, uint8_t version,
                                           VEventContext* upper, VRange reference) {
  // Handles versions 1 to 6. All stored fields are read before any conversion starts, so the early
  // return below leaves no bytes behind.
  bool at_event = false;
  uint32_t event_kind = 0;
  int32_t event_number = 0;
  if (version == 6) {
    stream.ReadBool(at_event);
    stream.ReadUInt(event_kind);
    stream.ReadInt(event_number);
  }
  // Version 1 stores no cycle number and so goes on with cycle 0.
  int32_t cycle = 0;
  if (version >= 2) stream.ReadInt(cycle);
  ReadPlayState(stream, state_, direction_, speed_);
  stream.ReadValue(current_);
  stream.ReadValue(active_range_);
  // Versions 3 and 4 hold exactly one pair with no count before it; 5 and 6 store a count.
  if (version == 3 || version == 4) ReadPairs(stream, 1);
  if (version == 5 || version == 6) {
    uint32_t count = 0;
    stream.ReadULong(count);
    ReadPairs(stream, count);
  }

  if (at_event && upper) {
    // The n-th event of the kind among the context's data objects, in their order.
    VDouble found;
    int32_t seen = 0;
    for (int32_t i = 0; i < upper->GetDataCount(); ++i) {
      auto* event = dynamic_cast<VDataEventInstant*>(upper->GetData(i));
      if (!event || event->GetKind() != event_kind) continue;
      // The stored number counts from 0 and only over events of this kind: number 2 takes the
      // third match.
      if (seen++ == event_number) {
        found = event->GetValueAt(0).AsVDouble();
        break;
      }
    }
    current_ = found;
    return;
  }
  if (upper && cycle >= 0) {
    const VRange range = upper->GetCycleRange(cycle, false);
    // The cycle narrows the reference only if it lies wholly inside it. With a reference of 0 to
    // 10, a cycle from 2 to 4 is taken and one from 9 to 11 is not.
    if (range.IsSet() && reference.ContainsRange(range)) reference = range;
  }
  // For example, 50 percent of a reference from 2 to 4 becomes 3.
  if (IsPercent(current_) && reference.GetMaximum() - reference.GetMinimum() > 0.0) {
    current_.DenormaliseFrom(reference);
  }
}

void VValdrinTimeManager::Read(VObjectStreamer& stream, const void* owner) {
  uint8_t version = 0;
  stream.ReadByte(version);
  // A caller that has already taken the version byte from the stream can enter there directly.
  ReadAfterVersion(stream, owner, version);
}

void VValdrinTimeManager::ReadAfterVersion(VObjectStreamer& stream, const void* owner,
                                           uint8_t version) {
  if (version == 0 || version > kRecordVersion) stream.FailUnknownVersion(version);
  // This must come before the record's own pairs are read, since it empties syncs_.
  DissolvePairs(stream);
  if (version >= 4) stream.ReadBool(loop_);

  // Old records keep the time in percent of this range.
  VRange reference = full_range_;
  // The first allocation of this owner supplies the range. Without an owner or a match the full
  // range stays.
  if (owner) {
    for (const auto& allocation : allocations_) {
      if (allocation->owner != owner) continue;
      reference = allocation->range;
      break;
    }
  }

  VPlaybackClockServices& services = VPlaybackClockServices::Get();
  VEventContext* upper = nullptr;
  VEventContext* lower = nullptr;
  if (version >= 3) {
    std::string upper_path;
    std::string lower_path;
    stream.ReadString(upper_path);
    stream.ReadString(lower_path);
    upper = FindContext(stream, upper_path);
    lower = FindContext(stream, lower_path);
    if (upper) services.ShowInTimeBar(VPlaybackClockServices::kUpperBar, *upper);
    if (lower) services.ShowInTimeBar(VPlaybackClockServices::kLowerBar, *lower);
  }
  // A path that is absent or finds nothing falls back to the context the time bar shows now.
  if (!upper) upper = services.GetTimeBarContext(VPlaybackClockServices::kUpperBar);
  if (!lower) lower = services.GetTimeBarContext(VPlaybackClockServices::kLowerBar);

  if (version >= 7) {
    bool references = false;
    // Version 7 has no such flag and always holds plain values.
    if (version == 8) stream.ReadBool(references);
    // The references' bytes are read whether or not a context was found.
    if (references) {
      ReadTimeReference(stream, current_, upper, lower);
      ReadRangeReference(stream, active_range_, upper, lower);
    } else {
      stream.ReadValue(current_);
      stream.ReadValue(active_range_);
    }
    ReadPlayState(stream, state_, direction_, speed_);
    uint32_t count = 0;
    stream.ReadULong(count);
    ReadPairs(stream, count);
  } else {
    ReadOldTimeState(stream, version, upper, reference);
  }

  if (stream.IsClipboard()) {
    // A pasted playing state plays on from the pasted time rather than from a stale anchor.
    if (state_ == kPlaying) Anchor();
    Notify(kCodeStopped, nullptr);
    Notify(kCodeTimeChanged, nullptr);
    return;
  }
  // Speed and active range are announced before the play state, so listeners have heard of both
  // when playing starts or stops.
  VHintDouble hint(VDouble(speed_), this);
  Notify(kCodeSpeed, &hint);
  Notify(kCodeActiveRange, nullptr);
  if (state_ == kPlaying) {
    Anchor();
    Notify(direction_ == kBackward ? kCodePlayingBackward : kCodePlayingForward, nullptr);
    return;
  }
  // Idle is kept only while there are no allocations; otherwise the clock counts as stopped.
  if (state_ == kIdle && !allocations_.empty()) state_ = kStopped;
  Notify(kCodeStopped, nullptr);
  Notify(kCodeTimeChanged, nullptr);
}
