/*
 * Turns an expression text into a chain that computes values on request, and keeps that chain in
 * step with the data it reads. The first request for a value, count or unit parses the text
 * through ParseQuietly; ParseExpression then rejects loops, observes the operands and takes range,
 * bounds and time unit from a source series. Update and Invalidate reset the chain's cache or drop
 * the chain, and the next request parses again. The flag evaluating_ is shared by value, count and
 * unit requests, so one that comes back round ends at once. Editing ends in Rename, which parses,
 * names and places the object.
 */
#include "datamodel/VDataExpressionValue.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <istream>
#include <limits>
#include <ostream>
#include <set>

#include "datamodel/TreeNodeNames.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VExpressionServices.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VString.h"
#include "datamodel/VTraceMakers.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "datamodel/VVisual.h"
#include "foundation/VObjectStreamer.h"
#include "platform/base/Cp1252.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Cursor.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

const VType& NoValue() { return VTypeRegistry::Instance().GetNoValue(); }

// Sets a flag for the length of a scope; the guard of requests that may come back round.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  // Writes false, not the earlier value, so two guards on one flag must not nest; users test the
  // flag before making a guard.
  ~ScopedFlag() { flag_ = false; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
};

constexpr const char* kBlanks = " \t";

std::string TrimmedLeft(const std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string Trimmed(const std::string& text) {
  std::string left = TrimmedLeft(text);
  // For an empty text find_last_not_of gives npos, and npos + 1 wraps to 0, so the erase is valid
  // and does nothing. In "a b  " the last non-blank is at 2 and the text is cut from 3.
  left.erase(left.find_last_not_of(kBlanks) + 1);
  return left;
}

}  // namespace

VDataExpressionValue::VDataExpressionValue(std::string expression)
    : expression_(std::move(expression)) {
  // Starting values for an object without a source: parsing replaces the range with the source's,
  // but only extends these bounds by the source's two corners.
  GetTimeRange() = VRange(0.0, 0.0, VUnitManager::Instance().FindUnit("s"));
  VUnit* metres = VUnitManager::Instance().FindUnit("m");
  GetMutableBounds().Set(VVector(-0.5, -0.5, -0.5, metres), VVector(0.5, 0.5, 0.5, metres));
  SetStored(false);
}

VDataExpressionValue::~VDataExpressionValue() = default;

VRef<VDataBarElement> VDataExpressionValue::CreateInstance() const {
  return MakeRef<VDataExpressionValue>();
}

void VDataExpressionValue::SetExpressionText(std::string expression) {
  // Must go with the old text: while a chain exists ParseExpression answers 1 without looking at
  // the text it is given.
  DropChain();
  expression_ = std::move(expression);
}

// ---------------------------------------------------------------- parsing and time base

VTreeNode* VDataExpressionValue::FindSubject(VTreeNode* node) const {
  VTreeNode* start = node ? node : GetParent();
  return start ? start->FindSubjectNode(true) : nullptr;
}

void VDataExpressionValue::DropChain() {
  reads_itself_ = false;
  // The list is the only record of what is observed, so observation ends before it is cleared.
  // Range, bounds and time unit keep their last values.
  for (VData* data : watched_) StopObserving(data);
  watched_.clear();
  chain_.reset();
}

int VDataExpressionValue::ParseExpression(const std::string& expression, VTreeNode* node,
                                          bool refresh) {
  if (!VDataModelServices::Get().GetActiveDataSource()) return 0;
  VTreeNode* subject = FindSubject(node);
  if (!subject) return 0;
  // An existing chain wins over the text passed in; a caller with a new text drops the chain
  // first, as SetExpressionText and Rename do.
  if (chain_) return 1;

  VExpressionServices& services = VExpressionServices::Get();
  std::unique_ptr<VExpressionChain> chain;
  try {
    chain = services.ParseExpression(expression, *subject);
  } catch (const VExpressionError& error) {
    services.FreePrototypes();
    // Views ask for values frame after frame; the same failure is shown once.
    if (!failure_was_shown_ || failure_shown_ != expression) {
      failure_shown_ = expression;
      failure_was_shown_ = true;
      plat::prompt::message_box(resources::ids::kExpressionError, {error.what()}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    }
    return 0;
  }
  services.FreePrototypes();
  // A text without any operand gives no chain and no message.
  if (!chain) return 0;
  // A value computed from itself has none; the person who wrote it is told, and a value read
  // that way with a report stays without one.
  std::vector<const VDataExpressionValue*> through;
  // Checked while the chain is still a local, so a looping chain is never stored, observed or
  // evaluated.
  if (ReadsItselfThrough(*chain, through)) {
    if (refresh) ShowLoop(GetDisplayName(), through);
    // Makes ParseQuietly answer 0 at once until DropChain or Invalidate clears it.
    reads_itself_ = true;
    return 0;
  }
  // The text counts as good from here, so if it fails later, for instance after an operand was
  // deleted, the message is shown again.
  failure_was_shown_ = false;
  chain_ = std::move(chain);

  // The chain points at the data it reads: their changes and their end must reach it.
  chain_->CollectDataNodes(watched_);
  // An operand the chain lists twice must be observed once, to match the list DropChain walks.
  // std::unique removes only neighbours, hence the sort.
  std::sort(watched_.begin(), watched_.end());
  watched_.erase(std::unique(watched_.begin(), watched_.end()), watched_.end());
  watched_.erase(std::remove(watched_.begin(), watched_.end(), static_cast<VData*>(this)),
                 watched_.end());
  for (VData* data : watched_) Observe(data);

  // Reads chain_, so it has to come after the chain is stored. It may also change time_varying_
  // and real_time_, on which GetValueAt depends.
  if (VDataTimeSeries* source = FindSourceSeries(node)) {
    GetTimeRange().AssignRange(source->GetRange());
    const VBoundingBox& bounds = source->GetBounds();
    GetMutableBounds().Extend(bounds.GetMaximum());
    GetMutableBounds().Extend(bounds.GetMinimum());
    auto* source_expression = dynamic_cast<VDataExpressionValue*>(source);
    // An expression source is asked through its own type, so that the unit it took from its own
    // source is preferred and it may parse itself first.
    VUnit* unit =
        source_expression ? source_expression->GetOwnTimeUnit() : source->GetOwnTimeUnit();
    // The unit stays the source's; the use held here keeps it while this object uses it.
    if (unit && unit != GetOwnTimeUnit()) {
      // From now on time_unit_ is used in place of the unit the series base holds. The
      // GetOwnTimeUnit call in the test cannot start another parse, because chain_ is already set.
      time_unit_taken_ = true;
      time_unit_.reset(unit);
    }
    Evaluate(CurrentFrame(), 0);
  } else {
    // Taken with a null unit means there is no time unit at all: the unit of the base is passed
    // over and CurrentFrame answers 0.
    time_unit_taken_ = true;
    time_unit_.reset();
    Evaluate(0, 0);
  }

  if (refresh) {
    // Null goes in as the view: an Invalidate that receives null keeps the chain and resets its
    // cache, while one that receives a view would drop the chain just built.
    subject->InvalidateAllData(nullptr);
    services.TickActiveClock();
  }
  return 1;
}

// For a value without a chain the text is parsed into a temporary one that is thrown away. Nothing
// is stored, observed or shown, so the loop searches can pass through other values without
// changing them.
std::vector<VData*> VDataExpressionValue::ReadDataObjects() const {
  std::vector<VData*> read;
  if (chain_) {
    chain_->CollectDataNodes(read);
    return read;
  }
  VTreeNode* subject = expression_.empty() ? nullptr : FindSubject(nullptr);
  if (!subject) return read;
  VExpressionServices& services = VExpressionServices::Get();
  try {
    if (std::unique_ptr<VExpressionChain> chain = services.ParseExpression(expression_, *subject))
      chain->CollectDataNodes(read);
  } catch (const VExpressionError&) {
    // A text that does not parse reads nothing.
  }
  services.FreePrototypes();
  return read;
}

// With A = B + 1, B = C and C = A, checking the chain of A visits B, then C, then finds A;
// `through` holds B and C, and ShowLoop prints "A > B > C > A".
bool VDataExpressionValue::ReadsItselfThrough(
    const VExpressionChain& chain, std::vector<const VDataExpressionValue*>& through) const {
  // Depth first through the expression values the chain reads, each followed once.
  std::set<const VData*> followed;
  // A std::function rather than auto, because the lambda calls itself by this name.
  const std::function<bool(const std::vector<VData*>&)> reaches_this =
      [&](const std::vector<VData*>& read) {
        for (const VData* data : read) {
          if (data == this) return true;
          const auto* value = dynamic_cast<const VDataExpressionValue*>(data);
          // The set also ends the search in a loop among other values that does not include this
          // object.
          if (!value || !followed.insert(value).second) continue;
          through.push_back(value);
          if (reaches_this(value->ReadDataObjects())) return true;
          // Dead ends are taken off again, so on success `through` is the path itself and not the
          // list of values visited.
          through.pop_back();
        }
        return false;
      };
  std::vector<VData*> read;
  chain.CollectDataNodes(read);
  through.clear();
  return reaches_this(read);
}

// The name is a parameter because RefuseExpression checks a name the object may not bear yet.
void VDataExpressionValue::ShowLoop(const std::string& name,
                                    const std::vector<const VDataExpressionValue*>& through) const {
  std::string loop = name;
  for (const VDataExpressionValue* value : through) loop += " > " + value->GetDisplayName();
  loop += " > " + name;
  plat::prompt::message_box(resources::ids::kExpressionReadsItself, {name, loop}, plat::prompt::kOk,
                            plat::prompt::kIconWarning);
}

namespace {

// Whether the expression text names the operand: each part between operators and brackets,
// blanks trimmed, compared as names are found (ignoring case).
bool NamesOperand(const std::string& expression, const std::string& name) {
  const std::string wanted = Trimmed(name);
  if (wanted.empty()) return false;
  size_t start = 0;
  // The bound includes the size, so an empty text or one ending in an operator yields a last empty
  // part; start then becomes size + 1 and the loop ends.
  while (start <= expression.size()) {
    size_t end = expression.find_first_of("()*/-+,<>[]{}", start);
    if (end == std::string::npos) end = expression.size();
    if (tree_names::EqualsIgnoringCase(Trimmed(expression.substr(start, end - start)), wanted))
      return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// Example: C was deleted while B = C * 2 remained. A new value to be named C with the text "B + 1"
// does not yet read itself, but the text of B names C, so `through` becomes B and the loop shown
// is "C > B > C".
bool VDataExpressionValue::ReadsNameThrough(
    const std::string& expression, const std::string& name, VTreeNode& subject,
    std::vector<const VDataExpressionValue*>& through) const {
  through.clear();
  // Only a name that finds no other object is this value's to take.
  const VData* named = subject.FindData(name, false, true);
  if (named != nullptr && named != this) return false;
  // A direct mention needs no parse and leaves `through` empty, which ShowLoop prints as the name
  // twice.
  if (NamesOperand(expression, name)) return true;
  VExpressionServices& services = VExpressionServices::Get();
  std::unique_ptr<VExpressionChain> chain;
  try {
    chain = services.ParseExpression(expression, subject);
  } catch (const VExpressionError&) {
    // A text that does not parse reads nothing here.
  }
  services.FreePrototypes();
  if (!chain) return false;
  // Depth first through the expression values the text reads, each followed once: one whose
  // own text names the name reads this value once it stands under it.
  std::set<const VData*> followed;
  const std::function<bool(const std::vector<VData*>&)> names_this =
      [&](const std::vector<VData*>& read) {
        for (const VData* data : read) {
          const auto* value = dynamic_cast<const VDataExpressionValue*>(data);
          // This object is skipped because RefuseExpression has already looked for it with
          // ReadsItselfThrough.
          if (!value || value == this || !followed.insert(value).second) continue;
          through.push_back(value);
          if (NamesOperand(value->GetExpression(), name)) return true;
          if (names_this(value->ReadDataObjects())) return true;
          through.pop_back();
        }
        return false;
      };
  std::vector<VData*> read;
  chain->CollectDataNodes(read);
  return names_this(read);
}

// Works on a temporary chain, so a refused text leaves the object's own chain, text and observed
// data as they were.
bool VDataExpressionValue::RefuseExpression(const std::string& name, const std::string& expression,
                                            VTreeNode* node) {
  VTreeNode* subject = FindSubject(node);
  if (!subject || expression.empty()) return false;
  VExpressionServices& services = VExpressionServices::Get();
  std::unique_ptr<VExpressionChain> chain;
  try {
    chain = services.ParseExpression(expression, *subject);
  } catch (const VExpressionError&) {
    // Told when the expression is parsed for the value.
  }
  services.FreePrototypes();
  std::vector<const VDataExpressionValue*> through;
  if (chain && ReadsItselfThrough(*chain, through)) {
    ShowLoop(name, through);
    return true;
  }
  // A value not yet under the name (a new one, or one renamed) is not found by the texts that
  // name it, which read it once it is placed: an expression value deleted and made again, read
  // by one that reads nothing while it is gone.
  if (ReadsNameThrough(expression, name, *subject, through)) {
    ShowLoop(name, through);
    return true;
  }
  return false;
}

int VDataExpressionValue::ParseQuietly() const {
  auto* self = const_cast<VDataExpressionValue*>(this);
  if (chain_) return 1;
  // Views ask frame after frame: a text found reading itself is not parsed again until the
  // data change.
  if (reads_itself_) return 0;
  // Refresh is false because this runs inside value requests: a refresh would invalidate the
  // subject's data and tick the clock from within them, and would show the loop message. The cast
  // is needed since those requests are const but fill in the chain.
  return self->ParseExpression(expression_, nullptr, false);
}

// Looks in three places in turn: a series the chain itself gives, then live data, which has no
// series, then the first other time series among the subject's trajectories.
VDataTimeSeries* VDataExpressionValue::FindSourceSeries(VTreeNode* node) {
  if (chain_) {
    if (auto* series = dynamic_cast<VDataTimeSeries*>(chain_->GetDataNode(true))) return series;
  }
  // No series came from the chain, so GetValueAt uses frame 0 for each index unless the data are
  // live. A trajectory found below still lends its count, unit and time base.
  time_varying_ = 0;
  if (chain_) {
    // The live data nodes answer sub kind 1.
    VData* data = chain_->GetDataNode(false);
    if (data && data != this && data->GetSubKind() == 1) {
      // GetSubKind returns this flag, so an expression that reads this object is in turn
      // recognised as live.
      real_time_ = 1;
      return nullptr;
    }
  }
  VTreeNode* subject = FindSubject(node);
  if (!subject) return nullptr;
  VTreeNode* trajectories = subject->FindNodeOfType(element_type::kTrajectories);
  if (!trajectories) return nullptr;
  for (int32_t i = 0; i < trajectories->GetDataCount(); ++i) {
    VData* data = trajectories->GetData(i);
    // The object may stand among the trajectories itself and cannot be its own time base; other
    // expression values are accepted.
    if (data == this) continue;
    if (auto* series = dynamic_cast<VDataTimeSeries*>(data)) return series;
  }
  return nullptr;
}

int VDataExpressionValue::SetExpression(const std::string& expression, VTreeNode* node) {
  SetExpressionText(expression);
  return ParseExpression(expression_, node, true);
}

// ---------------------------------------------------------------- values

const VType& VDataExpressionValue::Evaluate(int32_t frame, int32_t real_time) const {
  if (!chain_ || evaluating_) return NoValue();
  ScopedFlag guard(evaluating_);
  return chain_->GetValue(frame, real_time);
}

const VType& VDataExpressionValue::GetValueAt(int32_t index) const {
  if (!chain_) {
    if (expression_.empty() || !ParseQuietly()) return NoValue();
  }
  // A value that does not vary is computed at frame 0 whatever the index: a request for frame 250
  // becomes Evaluate(0, 0).
  if (!time_varying_ && !real_time_) return Evaluate(0, 0);
  return Evaluate(index, real_time_);
}

int32_t VDataExpressionValue::GetValueCount() const {
  // The flag is tested before parsing, so a count asked for in the middle of an evaluation is 1
  // and starts no parse.
  if (evaluating_ || !ParseQuietly()) return 1;
  // Two constants alone among the trajectories are each other's source: A asks B, B asks A, and A,
  // finding its flag set, answers 1 instead of recursing.
  ScopedFlag guard(evaluating_);
  VDataTimeSeries* source = const_cast<VDataExpressionValue*>(this)->FindSourceSeries(nullptr);
  return source ? source->GetValueCount() : 1;
}

VUnit* VDataExpressionValue::GetUnit() const {
  if (evaluating_ || !ParseQuietly()) return VUnitManager::GetDefaultUnit();
  ScopedFlag guard(evaluating_);
  VDataTimeSeries* source = const_cast<VDataExpressionValue*>(this)->FindSourceSeries(nullptr);
  if (!source || source == this) return VUnitManager::GetDefaultUnit();
  return source->GetUnit();
}

VUnit* VDataExpressionValue::GetOwnTimeUnit() const {
  VUnit* own = time_unit_taken_ ? time_unit_.get() : VDataTimeSeries::GetOwnTimeUnit();
  if (!own && !chain_) {
    ParseQuietly();
    // Chosen afresh because the parse may have set time_unit_taken_, even with a null unit.
    own = time_unit_taken_ ? time_unit_.get() : VDataTimeSeries::GetOwnTimeUnit();
  }
  return own;
}

VUnit* VDataExpressionValue::GetTimeUnit() const {
  VUnit* own = time_unit_taken_ ? time_unit_.get() : VDataTimeSeries::GetOwnTimeUnit();
  // Does not parse. A new object answers the unit of its range, the seconds set in the
  // constructor.
  return own ? own : GetRange().GetUnit();
}

int32_t VDataExpressionValue::CurrentFrame() const {
  // Reads the unit directly instead of through GetOwnTimeUnit, so asking for the frame never
  // starts a parse.
  const VUnit* unit = time_unit_taken_ ? time_unit_.get() : VDataTimeSeries::GetOwnTimeUnit();
  if (!unit) return 0;
  const std::optional<double> time = VExpressionServices::Get().GetActiveCurrentTime();
  if (!time) return 0;
  // The current time is counted in time units and cut to a whole frame: with a unit of 0.01 s,
  // 1.239 s gives 123.9 and so frame 123.
  const double frame = std::trunc(unit->FromBase(*time));
  // The negated comparison also catches NaN. Values outside the int32_t range must be stopped
  // here, since casting them would be undefined.
  if (!(frame >= 0.0) || frame > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(frame);
}

std::string VDataExpressionValue::GetDisplayText(bool with_name, bool with_unit) const {
  // GetOwnTimeUnit comes first because it may parse and so set the unit CurrentFrame reads. With
  // name and unit the result looks like "Mid: 12.5 mm"; the default unit is left out.
  const int32_t frame = GetOwnTimeUnit() ? CurrentFrame() : 0;
  std::string text = GetValueAt(frame).AsVString(false).GetText();
  if (with_unit) {
    VUnit* unit = GetUnit();
    if (unit && unit != VUnitManager::GetDefaultUnit()) text += " " + unit->GetSymbol();
  }
  if (with_name) text = GetDisplayName() + ": " + text;
  return text;
}

std::string VDataExpressionValue::GetDescription() const { return VData::GetDescription(); }

// ---------------------------------------------------------------- changes

void VDataExpressionValue::NotifyChanged() {
  // The hint lives on the stack, so receivers may use it only during the call.
  VHintPointer hint(this, this);
  Notify(kCodeDataChanged, &hint);
}

void VDataExpressionValue::Invalidate(VObservationNode* view) {
  reads_itself_ = false;
  if (view) {
    DropChain();
  } else if (chain_) {
    chain_->ResetCache();
  }
  // Sent after the cache or chain is gone, so that an observer asking for a value straight away
  // gets a newly computed one.
  NotifyChanged();
}

int VDataExpressionValue::Update(int code, VHint* hint) {
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  auto watched = std::find(watched_.begin(), watched_.end(), sender);
  if (sender && watched != watched_.end()) {
    if (code == kCodeDestroyed) {
      // The chain would read a data object that is gone: it is parsed again on next use,
      // when the name is looked up afresh. The dying object forgets this observer itself.
      watched_.erase(watched);
      // The erase above has to come first: DropChain calls StopObserving on what is left in the
      // list, and the dying object must not be among it.
      DropChain();
    } else if (code == kCodeDataChanged && chain_) {
      // The operands are the same objects with new contents, so the chain stays and only its
      // results go.
      chain_->ResetCache();
    }
  }
  return VDataTimeSeries::Update(code, hint);
}

bool VDataExpressionValue::HasNoObservers() const {
  // Observers are not counted: the answer is false only while an editor is open on an object
  // already placed.
  return GetEditor() == nullptr || not_yet_placed_ != 0;
}

// ---------------------------------------------------------------- placing and editing

VTreeNode* VDataExpressionValue::GetPlacementNode(VTreeNode* node) {
  if (!node) return nullptr;
  // The topmost node made here, so the data bar is updated once from there, even when both folders
  // are new.
  VTreeNode* first_created = nullptr;
  VTreeNode* calculated = node->FindNodeOfType(element_type::kCalculated);
  if (!calculated) {
    VRef<VTreeNode> made = MakeRef<VTreeNode>(element_type::kCalculated);
    // The local reference ends with this block; the plain pointer kept afterwards relies on the
    // parent holding the node.
    node->AddChild(made.get(), true);
    calculated = made.get();
    first_created = calculated;
  }
  const uint32_t type = GetElementType();
  VTreeNode* folder = nullptr;
  for (int32_t i = 0; i < calculated->GetChildCount() && !folder; ++i) {
    folder = calculated->GetChild(i)->FindNodeOfType(type);
  }
  if (!folder) {
    VRef<VTreeNode> made = MakeRef<VTreeNode>(type);
    calculated->AddChild(made.get(), true);
    folder = made.get();
    if (!first_created) first_created = folder;
  }
  if (first_created) {
    if (VDataSource* source = node->GetDataSource()) source->UpdateDataBar(first_created, false);
  }
  return folder;
}

bool VDataExpressionValue::RefuseName(const std::string& name, VTreeNode* node) const {
  if (name.empty()) {
    plat::prompt::message_box(resources::ids::kExpressionEnterValidName, plat::prompt::kOk);
    return true;
  }
  // Finding this object under the name is no clash, so an edit may keep its name. Without a node
  // only the empty name is refused.
  const VData* holder = node ? node->FindData(name, false, true) : nullptr;
  if (holder && holder != this) {
    plat::prompt::message_box(resources::ids::kExpressionNameInUse, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return true;
  }
  return false;
}

bool VDataExpressionValue::Rename(const std::string& name, const std::string& expression,
                                  VTreeNode* node) {
  plat::ui::WaitCursor wait;
  DropChain();
  // A refused name does not end the edit: the text is still parsed and both texts are stored, so
  // the next Edit starts from them. Only placing and announcing are skipped.
  const bool refused = RefuseName(name, node);
  const int parsed = ParseExpression(expression, node, true);
  expression_ = expression;
  SetName(name);
  VExpressionServices::Get().FreePrototypes();
  if (refused || !parsed) return true;

  if (not_yet_placed_) {
    // Without a node there is no folder; the object stays unplaced, and a later accepted edit
    // tries again.
    if (VTreeNode* folder = GetPlacementNode(node)) {
      folder->AddData(this);
      not_yet_placed_ = 0;
    }
  }
  NotifyChanged();
  // Comes after placing, since only then is the parent the folder in which the object appears.
  if (VDataSource* source = GetDataSource()) source->UpdateDataBar(GetParent(), false);
  return true;
}

int VDataExpressionValue::Edit(intptr_t first, intptr_t second) {
  auto* node = reinterpret_cast<VTreeNode*>(first);
  if (GetEditor()) return 0;
  if (!node && !GetParent()) return 0;
  VTreeNode* subject = FindSubject(node);
  if (!subject) return 0;
  // Filled before the editor opens, because the editor changes this record and EndEdit reads the
  // result from it.
  edit_ = SNameParts{subject, GetDisplayName(), expression_};

  namespace ids = resources::ids;
  SExpressionEditorSetup setup;
  switch (GetElementType()) {
    case element_type::kAnalysis:
    case element_type::kScalars:
      setup.kind = SExpressionEditorSetup::Kind::kVirtualMarker;
      setup.title_id = kind_;
      break;
    case element_type::kTrajectories:
      // A kind of 0, as a version 1 record leaves it, matches none of the three functions and
      // opens the virtual marker editor.
      if (kind_ == kKindChord) {
        setup = {SExpressionEditorSetup::Kind::kFunction,
                 0,
                 ids::kExpressionFunctionChord,
                 53001,
                 {53002, 53003, 53004, 53005},
                 true};
      } else if (kind_ == kKindNorm) {
        setup = {SExpressionEditorSetup::Kind::kFunction,
                 0,
                 ids::kExpressionFunctionNorm,
                 53007,
                 {53008, 53009, 53010, 0},
                 false};
      } else if (kind_ == kKindPerp) {
        setup = {SExpressionEditorSetup::Kind::kFunction,
                 0,
                 ids::kExpressionFunctionPerp,
                 53012,
                 {53013, 53014, 53015, 0},
                 false};
      } else {
        setup.kind = SExpressionEditorSetup::Kind::kVirtualMarker;
        setup.title_id = kind_;
      }
      break;
    case element_type::kSegments:
      setup.kind = SExpressionEditorSetup::Kind::kSegment;
      break;
    default:
      return 0;
  }
  IElementEditor* editor = VExpressionServices::Get().OpenExpressionEditor(
      setup, *this, *subject, GetDisplayName(), expression_, second);
  // A null editor is stored too; a non-null one blocks a second Edit and greys the menu entry.
  SetEditor(editor);
  return editor ? 1 : 0;
}

void VDataExpressionValue::EndEdit(intptr_t first, intptr_t second) {
  // Cleared on cancel as well, or Edit would refuse to open again.
  SetEditor(nullptr);
  if (!second) return;
  // Copies: the record is the editor's, and renaming may reach it again.
  const std::string name = edit_.name;
  const std::string expression = edit_.expression;
  Rename(name, expression, reinterpret_cast<VTreeNode*>(first));
  // Rename announces only an accepted edit; this call also reaches observers when the name or text
  // was refused but kept.
  NotifyChanged();
}

// ---------------------------------------------------------------- menu and visuals

void VDataExpressionValue::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  namespace ids = resources::ids;
  if (VDataModelServices::Get().IsViewer()) return;

  // Only an existing chain is used, so opening the menu does not cause the text to be parsed.
  const VType* value = chain_ ? chain_->GetCachedValue() : nullptr;
  if (chain_) {
    if (VUnit* unit = GetOwnTimeUnit()) {
      if (!value || !value->IsSet()) {
        const double frames = unit->FromBase(GetRange().GetMaximum());
        // Searches for the first frame with a set value, since the entries below depend on its
        // type: a point missing in frames 0 to 39 is judged by frame 40. If the range gives no
        // frames, value stays as it was and may be null.
        for (int32_t frame = 0; frame < frames; ++frame) {
          value = &Evaluate(frame, 0);
          if (value->IsSet()) break;
        }
      }
    }
  }
  if (value && value->IsVector()) {
    const VPreferences::ValueUnits units{value->GetTypeName(), value->GetUnit(0)};
    VPreferences::Instance().AppendComponentsMenu(menu, units, GetDisplayName());
  }
  if (value) {
    const VUnit* unit = value->GetUnit(0);
    const bool length = unit && unit->IsQuantity(plat::res::load_string(ids::kQuantityLength));
    // A vector counts as something to show only when its unit is a length; a matrix counts
    // whatever its unit.
    if (value->IsMatrix() || (value->IsVector() && length)) {
      if (SetOrAppendCommand(menu, kCommandShowObject, ids::kDataShowObjects, ids::kDataShowObject))
        menu.set_default(kCommandShowObject);
    }
  }

  uint32_t text_id = ids::kExpressionEdit;
  if (GetElementType() == element_type::kTrajectories) text_id = ids::kExpressionEditVirtualPoint;
  if (GetElementType() == element_type::kSegments) text_id = ids::kExpressionEditSegment;
  const std::string text = plat::res::load_string(text_id);
  // An entry already in the menu is greyed and given this object's text, and no second one is
  // added.
  if (menu.position_of(kCommandEditExpression) >= 0) {
    menu.modify(kCommandEditExpression, kByCommand | kString | kGrayed, kCommandEditExpression,
                text);
    return;
  }
  if (!menu.empty()) menu.append(kSeparator);
  menu.append(kString | (GetEditor() ? kGrayed : 0u), kCommandEditExpression, text);
}

VVisual* VDataExpressionValue::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (!parent) return nullptr;
  if (view_kind == kViewWorkspace) return CreateWorkspaceVisual(parent);
  if (view_kind != kViewGraph) return nullptr;
  if (!real_time_) return AddGraphTrace(parent);
  VVisual* trace = MakeLiveTrace(*this, TakeFunction());
  if (!trace) return nullptr;
  parent->AddChild(trace);
  // The parent keeps the trace from here on; the pointer returned is borrowed from it.
  trace->Release();
  return trace;
}

// Trajectories give a marker in a new container. A segment goes straight into the subject's group
// if there is one, else into a new display set inside a container. Other element types wrap the
// subject's group itself and give null without one.
VVisual* VDataExpressionValue::CreateWorkspaceVisual(VVisual* parent) {
  VExpressionServices& services = VExpressionServices::Get();
  VTreeNode* owner = GetParent();
  VTreeNode* subject = owner ? owner->FindSubjectNode(false) : nullptr;
  const std::string subject_name = subject ? subject->GetDisplayName() : std::string();

  // The subject's own group under the parent, when there is one.
  VVisual* subject_visual = nullptr;
  for (int32_t i = 0; subject && i < parent->GetChildCount() && !subject_visual; ++i) {
    if (parent->ChildAt(i)->GetName() == subject_name) subject_visual = parent->ChildAt(i);
  }

  // The visual to wrap, and whether this call made it (and so holds its first reference).
  VVisual* visual = subject_visual;
  bool made = false;
  if (GetElementType() == element_type::kTrajectories) {
    visual = services.CreateWorkspaceVisual(EExpressionVisual::kMarker, this);
    made = visual != nullptr;
  } else if (GetElementType() == element_type::kSegments) {
    VVisual* segment = services.CreateWorkspaceVisual(EExpressionVisual::kSegment, this);
    if (!segment) return nullptr;
    if (subject_visual) {
      subject_visual->AddChild(segment);
      segment->Release();
      return segment;
    }
    VVisual* set = services.CreateWorkspaceVisual(EExpressionVisual::kDisplaySet, nullptr);
    if (!set) {
      segment->Release();
      return nullptr;
    }
    set->AddChild(segment);
    segment->Release();
    set->SetName(subject_name);
    visual = set;
    made = true;
  }
  if (!visual) return nullptr;

  VVisual* container = services.CreateWorkspaceVisual(EExpressionVisual::kContainer, this);
  if (!container) {
    // The subject's group was only looked up, so its reference is not ours to release; a visual
    // made here would leak without this.
    if (made) visual->Release();
    return nullptr;
  }
  if (owner) container->SetName(owner->GetPath(false, 0));
  container->AddChild(visual);
  if (made) visual->Release();
  parent->AddChild(container);
  container->Release();
  return container;
}

// ---------------------------------------------------------------- record and script

void VDataExpressionValue::Write(VObjectStreamer& stream) {
  // The series record, with the time unit the object uses (the source's once parsed).
  stream.WriteByte(kSeriesRecordVersion);
  // Written piece by piece, not through VDataTimeSeries::Write, so that the unit is the one from
  // this class's GetOwnTimeUnit. Read takes it back with VDataTimeSeries::Read, so the order of
  // bounds, range and unit must match that.
  VDataMultipleValue::Write(stream);
  GetBounds().Write(stream);
  GetRange().Write(stream);
  VUnitManager::Instance().WriteUnit(GetOwnTimeUnit(), stream);

  stream.WriteByte(kOwnRecordVersion);
  stream.WriteString(expression_);
  stream.WriteUInt(kind_);
}

void VDataExpressionValue::Read(VObjectStreamer& stream) {
  DropChain();
  // Until the next parse the unit read with the record, held by the series base, is the valid one
  // again.
  time_unit_taken_ = false;
  time_unit_.reset();
  VDataTimeSeries::Read(stream);
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  stream.ReadString(expression_);
  kind_ = 0;
  // A version 1 record ends after the expression; reading a kind from it would consume bytes of
  // whatever follows.
  if (version >= 2) stream.ReadUInt(kind_);
  // An object from a record counts as placed, so Rename will not add it to a folder again.
  not_yet_placed_ = 0;
  failure_was_shown_ = false;
}

void VDataExpressionValue::ExportScriptLine(std::ostream* file) const {
  if (!file) return;
  VTreeNode* owner = GetParent();
  // The type written is that of the folder, not of the object, and 0 when it has no parent.
  const uint32_t type = owner ? owner->GetElementType() : 0;
  const std::string line =
      std::to_string(type) + " " + GetDisplayName() + " = " + expression_ + "\n";
  *file << plat::utf8_to_cp1252(line);
}

// From "12 Mid = (A+B)/2" the blank at 2 gives type 12, the rest is "Mid = (A+B)/2", and the
// equals sign at 4 gives the name "Mid" and the text "(A+B)/2". The text is stored without being
// parsed.
uint32_t VDataExpressionValue::ImportScriptLine(std::istream* file) {
  if (!file) {
    SetElementType(0);
    return 0;
  }
  std::string raw;
  if (!std::getline(*file, raw)) return 0;
  // std::getline removes only the line feed, so a line ending in CR LF may still carry its
  // carriage return, which would end up in the expression.
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  std::string line = plat::cp1252_to_utf8(raw);

  uint32_t type = element_type::kOtherData;
  // A line without a blank, or starting with one, has no type in front and keeps the default type.
  const size_t blank = line.find(' ');
  if (blank != std::string::npos && blank > 0) {
    type = static_cast<uint32_t>(std::atoi(line.substr(0, blank).c_str()));
    line.erase(0, blank + 1);
  }
  // The first equals sign divides the line, so later ones belong to the expression. Without one,
  // name and text stay as they were and only the type is set.
  const size_t equals = line.find('=');
  if (equals != std::string::npos && equals > 0) {
    SetName(Trimmed(line.substr(0, equals)));
    SetExpressionText(TrimmedLeft(line.substr(equals + 1)));
  }
  SetElementType(type);
  return type;
}
