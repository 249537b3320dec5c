// The event context as a folder: its record, copies, menu, description, the events it holds,
// name translation between sides and the default contexts of trials without events. The gait
// cycles are in VEventContextCycles.cpp, the appearance dialog and the export in
// VEventContextSettings.cpp.

#include "datamodel/VEventContext.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnit.h"

namespace {

// Two event times are the same within the precision of a double.
constexpr double kSameTime = 2.220446049250313e-16;

// A gait event below an Events folder: the display names of the folders from below the Events
// folder down to the event's own, its name, kind and time (-1 without one).
using EventRecord = std::tuple<std::string, std::string, uint32_t, double>;

// Walks the tree depth first and builds the path as it descends. Events lying directly in the
// Events folder get an empty path, those in a context "Left" get "/Left", so the same event under
// two contexts gives two different records.
void CollectEventRecords(const VTreeNode& folder, const std::string& path,
                         std::vector<EventRecord>& records) {
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
    const auto* event = dynamic_cast<const VDataEventInstant*>(folder.GetData(i));
    if (!event) continue;
    const VType& time = event->GetValueAt(0);
    // An event without a time is recorded too, with -1 in place of the time, so that it still
    // counts in the comparison.
    records.emplace_back(path, event->GetDisplayName(), event->GetKind(),
                         time.IsSet() ? time.AsDouble() : -1.0);
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    const VTreeNode& child = *folder.GetChild(i);
    CollectEventRecords(child, path + "/" + child.GetDisplayName(), records);
  }
}

// Sorting makes the result independent of the order in which folders and events were added.
// Duplicates stay in the list, so the number of equal events matters as well. A null folder gives
// an empty list, the same as an Events folder without events.
std::vector<EventRecord> EventRecordsOf(const VTreeNode* events) {
  std::vector<EventRecord> records;
  if (events) CollectEventRecords(*events, std::string(), records);
  std::sort(records.begin(), records.end());
  return records;
}

}  // namespace

VEventContext::VEventContext() : VTreeNode(element_type::kContext) {}

VEventContext::VEventContext(const std::string& name) : VTreeNode(name, element_type::kContext) {}

// The copy keeps the look and the cycle selection of the source; it is not being edited in an
// event bar and has no partner.
VEventContext::VEventContext(const VEventContext& source)
    : VTreeNode(source),
      scheme_name_(source.scheme_name_),
      colour_(source.colour_),
      legacy_kind_(source.legacy_kind_),
      icon_id_(source.icon_id_),
      display_style_(source.display_style_),
      hidden_mask_(source.hidden_mask_),
      excluded_mask_(source.excluded_mask_) {
  // Each cycle record is copied, not shared, so renaming or recolouring a cycle in the copy leaves
  // the source as it was.
  for (const auto& cycle : source.cycles_)
    cycles_.push_back(std::make_unique<SNormalRange>(*cycle));
}

// The observation base takes the context out of its partner's observer list.
VEventContext::~VEventContext() = default;

VRef<VDataBarElement> VEventContext::CreateInstance() const { return MakeRef<VEventContext>(); }

VRef<VTreeNode> VEventContext::Duplicate(bool) {
  // The folder's copy-contents flag is 1 outside a Duplicate call, so the copy takes the
  // children and shares the events.
  return VRef<VTreeNode>(new VEventContext(*this));
}

// Sends the code through this context's own Update with a hint made from this context. SetPartner
// keeps partner_node_ from pointing at the context itself, so such a notification is not mistaken
// for one of the partner's.
void VEventContext::Changed(int code) {
  VHint hint(this);
  Update(code, &hint);
}

int VEventContext::Update(int code, VHint* hint) {
  // The sender is only compared by address and not used otherwise, because a partner that reports
  // its destruction may already be partly gone.
  if (partner_node_ && hint && hint->GetSender() == partner_node_) {
    // Only the partner's end concerns this context; its other changes are not passed on.
    if (code == kCodeDestroyed) {
      // Both pointers go together: a partner_node_ left behind would make the next SetPartner call
      // StopObserving on an object that no longer exists.
      partner_ = nullptr;
      partner_node_ = nullptr;
    }
    return 0;
  }
  return VTreeNode::Update(code, hint);
}

// ---------------------------------------------------------------- appearance and partner

void VEventContext::SetColour(uint32_t colour, bool refresh) {
  colour_ = colour;
  // One notification covers all cycles, and it is sent only when a cycle really changed colour. A
  // context without cycles takes the new colour silently, while the report is still marked
  // modified when refresh is set.
  bool changed = false;
  for (auto& cycle : cycles_) {
    if (cycle->colour == colour) continue;
    cycle->colour = colour;
    changed = true;
  }
  if (changed) Changed(kCodeColourChanged);
  if (refresh) SetActiveDataModified();
}

void VEventContext::SetDisplayMode(uint32_t style, bool refresh) {
  // Choosing the style already in use sends no notification and leaves the report unmodified, even
  // with refresh set.
  if (style == display_style_) return;
  display_style_ = style;
  Changed(kCodeColourChanged);
  if (refresh) SetActiveDataModified();
}

void VEventContext::SetPartner(VEventContext* partner) {
  if (partner == partner_) return;
  // The old partner must be released before the pointers are replaced, as they are the only record
  // of what is being observed.
  if (partner_node_) StopObserving(partner_node_);
  partner_ = partner;
  // A context may be its own partner, but it does not observe itself: Update drops whatever comes
  // from partner_node_, so the context's own changes would no longer be passed on.
  partner_node_ = partner != this ? partner : nullptr;
  // Watching the partner tells this context when it goes, so no stale pointer is kept.
  if (partner_node_) Observe(partner_node_);
  Changed(kCodeEventsChanged);
}

void VEventContext::ShowInTimeBar() {
  // The flag is only tested here; it is set through SetShownFlag, so calls made before that reach
  // the services again.
  if (shown_) return;
  VDataModelServices::Get().ShowEventContextInTimeBar(*this);
}

void VEventContext::NotifyShown(bool shown) {
  // While the context is being edited in an event bar, neither showing nor hiding is announced.
  if (bar_edit_) return;
  Changed(shown ? kCodeContextShown : kCodeContextHidden);
}

// ---------------------------------------------------------------- folder operations

void VEventContext::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  namespace ids = resources::ids;
  VTreeNode::BuildContextMenu(menu);
  // The base class adds its entries first. The separator is needed only if there are any,
  // otherwise the menu would begin with one.
  if (!menu.empty()) menu.append(kSeparator);
  menu.append(kString, kCommandShowContextEvents, plat::res::load_string(ids::kContextShowEvents));
  menu.append(kString, kCommandContextAppearance, plat::res::load_string(ids::kContextAppearance));
  menu.append(kString, kCommandContextName, plat::res::load_string(ids::kContextName));
  menu.set_default(kCommandShowContextEvents);
  // Showing the events needs an active data source. Without one the entry stays in the menu, and
  // stays its default, but is greyed.
  if (!VDataModelServices::Get().GetActiveDataSource())
    menu.enable(kCommandShowContextEvents, kByCommand | kGrayed);
}

std::string VEventContext::GetDescription() const {
  namespace ids = resources::ids;
  // The cast is needed because the range query builds the cycle list when it is still empty, so
  // asking for a description can fill cycles_ and nominate cycles.
  auto* self = const_cast<VEventContext*>(this);
  // Time 0 with the hidden mask picks the shown cycle at the start of the trial. With cycles 0 to
  // 1 and 1 to 2 and the first one hidden, the text gives 1 to 2. Without any cycle the range is
  // unset and may have no unit, hence the test below.
  const VRange range = self->GetCycleRangeAtTime(0.0, nullptr, kHiddenMask);
  const VUnit* unit = range.GetUnit();
  return plat::res::load_string(ids::kContextDescription) + ": " + VTreeNode::GetDescription() +
         plat::res::load_string(ids::kContextNormalizationRange) + ": " +
         range.AsVString(false).GetText() + (unit ? unit->GetSymbol() : std::string()) + "\r\n";
}

void VEventContext::AddData(VData* data) {
  // The event has to be in the data array before the cycles are built, since they are found by
  // searching that array.
  VTreeNode::AddData(data);
  // An event without a time cannot bound a cycle, so nothing is rebuilt for it. Existing records
  // are reused in order: with contacts at 0 and 1 and a scheme from contact to contact, adding one
  // at 0.5 makes the first record 0 to 0.5 and appends a new one for 0.5 to 1.
  if (data->GetValueAt(0).IsSet()) BuildCycles(true, false, false);
  Changed(kCodeEventAdded);
  Changed(kCodeEventsChanged);
}

bool VEventContext::RemoveElement(VDataBarElement* element) {
  if (!VTreeNode::RemoveElement(element)) return false;
  // The cycles name their events by position: once the events left make no cycle, a cycle kept
  // would stand between whatever events now hold those positions.
  if (!HasFirstCycle()) ClearCycles();
  // Pruning drops records from the end of the list, whichever event was removed: three cycles that
  // become two keep the first two names and colours. Without a first cycle this call returns
  // before it prunes, which is why the list is cleared separately above.
  BuildCycles(false, true, false);
  Changed(kCodeEventsChanged);
  return true;
}

void VEventContext::RefreshContents() {
  BuildCycles(true, true, false);
  // The build above has already nominated, but on top of the old masks. They are cleared
  // afterwards and the nomination is repeated, so the result depends on the plates alone. When no
  // plates decide, every cycle ends up shown and nominated.
  hidden_mask_ = 0;
  excluded_mask_ = 0;
  NominateCyclesFromForcePlates(true);
}

// ---------------------------------------------------------------- record

void VEventContext::Write(VObjectStreamer& stream) {
  // Read takes the fields in exactly this order and picks them by version, so a field added, moved
  // or dropped here needs a new version number and a matching branch there.
  stream.WriteByte(kRecordVersion);
  VTreeNode::Write(stream);
  stream.WriteBool(bar_edit_);
  stream.WriteUInt(colour_);
  stream.WriteUInt(icon_id_);
  stream.WriteString(scheme_name_);
  stream.WriteInt(static_cast<int32_t>(cycles_.size()));
  for (const auto& cycle : cycles_) {
    stream.WriteUInt(cycle->colour);
    stream.WriteString(cycle->name);
  }
  // The masks are stored as signed numbers. The cast keeps all 32 bits and Read casts back, so the
  // bit of the 32nd cycle, which makes the number negative, survives.
  stream.WriteInt(static_cast<int32_t>(hidden_mask_));
  stream.WriteInt(static_cast<int32_t>(excluded_mask_));
  stream.WriteUInt(display_style_);
  stream.WriteBool(false);
}

void VEventContext::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kRecordVersion) stream.FailUnknownVersion(version);
  // The folder record brings the events. It has to be read first, because finding events by name
  // and rebuilding the cycles below both search them.
  VTreeNode::Read(stream);
  cycles_.clear();

  stream.ReadBool(bar_edit_);
  stream.ReadUInt(colour_);
  uint32_t stored_kind = 0;
  // Records up to version 9 hold an event kind between colour and icon id, where version 10 holds
  // a scheme name after the icon id. The old kind is kept in legacy_kind_ and then serves as both
  // the start and the end kind of the cycles; -1 means that the scheme decides.
  if (version <= 9) stream.ReadUInt(stored_kind);
  stream.ReadUInt(icon_id_);
  if (version == 10) {
    stream.ReadString(scheme_name_);
    legacy_kind_ = -1;
  } else {
    scheme_name_.clear();
    legacy_kind_ = static_cast<int32_t>(stored_kind);
  }

  if (version <= 2) {
    // The one cycle of the oldest records is named by its two events.
    std::string names[2];
    for (std::string& name : names) {
      bool present = false;
      stream.ReadBool(present);
      if (present) stream.ReadString(name);
    }
    auto* start = dynamic_cast<VDataEventInstant*>(FindData(names[0], false, false));
    auto* end = dynamic_cast<VDataEventInstant*>(FindData(names[1], false, false));
    if (!names[0].empty() && !names[1].empty() && start && end) {
      auto cycle = std::make_unique<SNormalRange>();
      cycle->name = scheme_name_ + " 1";
      cycle->colour = colour_;
      cycle->start_index = IndexOfData(start);
      cycle->end_index = IndexOfData(end);
      cycles_.push_back(std::move(cycle));
    }
    // Version 1 has two more numbers, read only to move past them. The build that follows reuses
    // the cycle made above as its first record and adds the further cycles the events allow.
    if (version == 1) {
      int32_t ignored = 0;
      stream.ReadInt(ignored);
      stream.ReadInt(ignored);
      BuildCycles(true, false, false);
    }
  } else {
    int32_t count = 0;
    stream.ReadInt(count);
    if (count < 0) stream.Fail(resources::ids::kStreamUnknownFormat);
    for (int32_t i = 0; i < count; ++i) {
      auto cycle = std::make_unique<SNormalRange>();
      stream.ReadUInt(cycle->colour);
      stream.ReadString(cycle->name);
      cycles_.push_back(std::move(cycle));
    }
    // The records read so far have a name and a colour but no positions; this call fills those in.
    // With create and prune off it neither adds nor drops a cycle and does not nominate.
    BuildCycles(false, false, false);
  }

  if (version == 4) {
    bool present = false;
    stream.ReadBool(present);
    std::string ignored;
    if (present) stream.ReadString(ignored);
  }
  // The tests follow the order of the fields in the record, not that of the versions: version 7
  // stores the hidden mask and then the style, and version 8 puts the excluded mask between them.
  if (version >= 6) {
    int32_t mask = 0;
    stream.ReadInt(mask);
    hidden_mask_ = static_cast<uint32_t>(mask);
  }
  if (version >= 8) {
    int32_t mask = 0;
    stream.ReadInt(mask);
    excluded_mask_ = static_cast<uint32_t>(mask);
  }
  if (version >= 7) stream.ReadUInt(display_style_);
  if (version >= 9) {
    bool reserved = false;
    stream.ReadBool(reserved);
  }
  // A record whose cycles were never built still holds its nominations: the list is built now
  // without nominating, so that no later query replaces what the report holds and both
  // programs show the same cycles.
  if (version >= 8 && cycles_.empty()) RebuildCycleList(true, false, false);
}

// ---------------------------------------------------------------- events

VDataEventInstant* VEventContext::FindNextEvent(const VDataEventInstant* after,
                                                uint32_t kind) const {
  // The comparison below is strict, so starting from -1 lets an event at time 0 be found.
  double lower = -1.0;
  if (after) {
    lower = after->GetTime();
    if (kind > VDataEventInstant::kFootOff) kind = after->GetKind();
  }
  VDataEventInstant* best = nullptr;
  double best_time = 0;
  for (int32_t i = 0; i < GetDataCount(); ++i) {
    auto* event = dynamic_cast<VDataEventInstant*>(GetData(i));
    if (!event || !event->HasValues()) break;
    if (event->GetKind() != kind) continue;
    const double time = event->GetTime();
    // The array need not be in time order. With contacts stored as 2.0, 0.0, 1.0, repeated calls
    // give 0.0, 1.0, 2.0 and then null. Because the time must be strictly later, such a walk ends,
    // and it visits only the first of several events at one time.
    if (time > lower && (!best || time < best_time)) {
      best = event;
      best_time = time;
    }
  }
  return best;
}

VDataEventInstant* VEventContext::GetNthEvent(uint32_t kind, int32_t n) const {
  if (n < 0) return nullptr;
  VDataEventInstant* event = nullptr;
  for (int32_t i = 0; i <= n; ++i) {
    event = FindNextEvent(event, kind);
    // The walk must stop here: a null passed back as the event to search after would start again
    // from the earliest one.
    if (!event) return nullptr;
  }
  return event;
}

VDataEventInstant* VEventContext::FindEventAtTime(double time) const {
  for (int32_t i = 0; i < GetDataCount(); ++i) {
    auto* event = dynamic_cast<VDataEventInstant*>(GetData(i));
    // The tolerance is so small that only times which are practically identical match; 1.0 and
    // 1.0000001 do not. The kind plays no part.
    if (event && std::fabs(event->GetTime() - time) < kSameTime) return event;
  }
  return nullptr;
}

// Counts from 0 and compares times, not objects, so an event of another context gets the position
// of the one that has its kind and time here.
int32_t VEventContext::GetEventOrdinal(const VDataEventInstant& event) const {
  const double time = event.GetTime();
  const VDataEventInstant* current = nullptr;
  for (int32_t i = 0; i + 1 <= GetDataCount(); ++i) {
    current = FindNextEvent(current, event.GetKind());
    if (!current) break;
    if (std::fabs(current->GetTime() - time) < kSameTime) return i;
  }
  return -1;
}

std::string VEventContext::TranslateName(const std::string& name,
                                         const VEventContext* other) const {
  const std::string& own = GetDisplayName();
  const std::string first = own.substr(0, 1);
  if (!other) return first + name;
  const std::string& theirs = other->GetDisplayName();
  // The full name is tried before the first letter. From "Left" to "Right", "Left Knee" becomes
  // "Right Knee"; the letter rule alone would give "Reft Knee". "LKneeAngles" falls through to the
  // letter rule and becomes "RKneeAngles", while "RKneeAngles" gives an empty name.
  if (name.starts_with(theirs)) return own + name.substr(theirs.size());
  if (theirs.empty() || name.empty() || theirs[0] != name[0]) return {};
  return first + name.substr(1);
}

// ---------------------------------------------------------------- default contexts

void VEventContext::CreateDefaultContext(VTreeNode* folder, const std::string& name,
                                         uint32_t colour, double end_time, bool mark_modified) {
  if (!folder) return;
  VTreeNode* events = folder->FindNodeOfType(element_type::kEvents);
  if (!events) {
    VRef<VTreeNode> made = MakeRef<VTreeNode>(element_type::kEvents);
    folder->AddChild(made.get(), true);
    // The plain pointer is used after `made` has gone out of scope, which relies on the folder
    // holding the new node by then.
    events = made.get();
  }
  // A context of that name is left entirely as it is, including its events and colour.
  if (dynamic_cast<VEventContext*>(events->FindNode(name, true))) return;

  VRef<VEventContext> context = MakeRef<VEventContext>(name);
  context->SetColour(colour, mark_modified);
  const std::string contact = plat::res::load_string(VDataEventInstant::KindNameId(1));
  // Two contacts, at the start and at the end, make one cycle over the whole trial under a scheme
  // that runs from contact to contact.
  const double times[2] = {0.0, end_time};
  for (int i = 0; i < 2; ++i) {
    VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>(
        contact + " " + std::to_string(i + 1), VDataEventInstant::kFootContact, times[i]);
    event->SetPopulation(1);
    context->AddElement(event.get());
  }
  // The context joins the tree only after both events are in it, so the Events folder receives it
  // complete.
  events->AddChild(context.get(), true);
}

bool VEventContext::CreateDefaultContexts(VTreeNode* folder, double end_time, bool averaged) {
  namespace ids = resources::ids;
  if (!folder) return false;
  if (averaged) {
    const VPreferences& prefs = VPreferences::Instance();
    const uint32_t colour =
        prefs.presentation_mode ? prefs.stdev_colour_presentation : prefs.stdev_colour;
    CreateDefaultContext(folder, plat::res::load_string(ids::kContextAverage), colour, end_time,
                         false);
    // True says that the folder was valid, not that something was created: contexts that were
    // already there give the same answer.
    return true;
  }
  // 192 is 0xC0, so the two sides use the same strength in different bytes of the colour, the
  // lowest for left and the next one for right.
  CreateDefaultContext(folder, plat::res::load_string(ids::kContextLeft), 192, end_time, false);
  CreateDefaultContext(folder, plat::res::load_string(ids::kContextRight), 0xC000, end_time, false);
  return true;
}

// Times are compared exactly, without a tolerance. A null folder equals one without events.
bool VEventContext::HoldSameEvents(const VTreeNode* events, const VTreeNode* others) {
  return EventRecordsOf(events) == EventRecordsOf(others);
}
