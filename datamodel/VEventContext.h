#pragma once
// An event context: the folder of a trial's Events folder that holds the gait events of one side
// or purpose ("Left", "Right", "General", "Avg") as event instants (VDataEventInstant), and the
// gait cycles built from them by a normalisation scheme of the preferences.
//
// A cycle refers to its two events by their positions in the folder's data array, so every
// change of the events rebuilds the cycles (adding, removing, refreshing, reading a record).
// Rebuilding reuses the records in order, so names and colours a user gave survive unless the
// cycles are renamed.
//
// Two 32-bit masks select cycles: the hidden mask (0) and the excluded mask (1, cycles not
// nominated for averages of nominated cycles and kinetic use). Every hidden cycle is also
// excluded. Cycle n uses bit n; cycles from the 33rd on have no bit and are always included:
// toggling them changes nothing, so that they never disturb the bits of the first 32 cycles.
//
// Events are found in the data array only; child folders of a context never hide its events.
// An event that holds no value, or a data object that is not an event, ends the search.
//
// Record (version 10; versions 1 to 10 are read): version byte, the folder record, bar-edit flag,
// colour, icon id, scheme name, cycle count, per cycle its colour and name, hidden mask,
// excluded mask, display style, a reserved flag. Cycle indices are not stored: they are rebuilt
// from the events.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VTreeNode.h"
#include "prefstore/SNormInfo.h"

class VDataEventInstant;
class VDataTimeSeries;
class VDouble;
class VRange;
class VUnit;

class VEventContext : public VTreeNode {
 public:
  static constexpr uint8_t kRecordVersion = 10;

  // One gait cycle: a scheme's name and number, its colour and the positions of its start and
  // end events in the context's data array.
  struct SNormalRange {
    std::string name;
    uint32_t colour = 0;
    int32_t start_index = 0;
    int32_t end_index = 0;
  };

  // Mask indices.
  static constexpr int32_t kHiddenMask = 0;
  static constexpr int32_t kExcludedMask = 1;
  // Cycles 1 to 15 of a new context start excluded until force plates nominate them.
  static constexpr uint32_t kInitialExcludedMask = 0xFFFE;
  // The number of cycles the masks can tell apart.
  static constexpr int32_t kMaskableCycles = 32;
  // Colours answered for hidden and missing cycles.
  static constexpr uint32_t kHiddenCycleColour = 0xE6BE96;
  static constexpr uint32_t kNoCycleColour = 0xFFFFFF;
  // Events of one kind closer than this are pushed apart when moved.
  static constexpr double kMinimumEventGap = 0.1;

  // Notification codes of contexts and events.
  static constexpr int kCodeColourChanged = 32;
  static constexpr int kCodeContextShown = 35;
  static constexpr int kCodeContextHidden = 36;
  static constexpr int kCodeEventsChanged = 37;
  static constexpr int kCodeEventMoved = 39;
  static constexpr int kCodeEventAdded = 41;

  // Context-menu commands the data bar carries out.
  static constexpr uint32_t kCommandShowContextEvents = 32850;
  static constexpr uint32_t kCommandContextAppearance = 33123;
  static constexpr uint32_t kCommandContextName = 33124;

  VEventContext();
  explicit VEventContext(const std::string& name);

  // --- folder operations
  void BuildContextMenu(plat::menu::Menu& menu) override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;
  std::string GetClassName() const override { return "VEventContext"; }
  std::string GetDescription() const override;
  // Writes the context, its first cycle and the events inside it into named workbook cells.
  void ExportToExcel(VExcelExport& target) override;
  VRef<VDataBarElement> CreateInstance() const override;
  // Always copies the child folders and shares the events, whatever the argument.
  VRef<VTreeNode> Duplicate(bool with_contents) override;
  bool RemoveElement(VDataBarElement* element) override;
  void AddData(VData* data) override;
  // Rebuilds the cycles, clears both masks and nominates from the force plates.
  void RefreshContents() override;
  // Forgets a partner that goes away.
  int Update(int code, VHint* hint) override;

  // --- appearance
  uint32_t GetColour() const { return colour_; }
  // Sets the colour of the context and of every cycle; with refresh the report is modified.
  void SetColour(uint32_t colour, bool refresh);
  uint32_t GetDisplayMode() const { return display_style_; }
  void SetDisplayMode(uint32_t style, bool refresh);
  uint32_t GetIconId() const { return icon_id_; }
  void SetIconId(uint32_t icon) { icon_id_ = icon; }
  const std::string& GetSchemeName() const { return scheme_name_; }
  void SetSchemeName(std::string name) { scheme_name_ = std::move(name); }
  int32_t GetLegacyKind() const { return legacy_kind_; }
  // Opens the appearance dialog and applies what the user chose.
  void EditSettings();

  // --- the event bar and the time bar
  int32_t GetBarEditFlag() const { return bar_edit_; }
  void SetBarEditFlag(int32_t flag) { bar_edit_ = flag; }
  int32_t GetShownFlag() const { return shown_; }
  void SetShownFlag(int32_t flag) { shown_ = flag; }
  void ShowInTimeBar();
  void NotifyShown(bool shown);

  // --- the synchronisation partner (not owned)
  VEventContext* GetPartner() const { return partner_; }
  void SetPartner(VEventContext* partner);

  // --- events
  // The earliest event of the kind strictly later than `after` (than -1 s without one); a kind
  // above 2 takes after's kind. On equal times the first in the data array wins.
  VDataEventInstant* FindNextEvent(const VDataEventInstant* after, uint32_t kind) const;
  // The (n+1)-th event of the kind in time order.
  VDataEventInstant* GetNthEvent(uint32_t kind, int32_t n) const;
  VDataEventInstant* FindEventAtTime(double time) const;
  // The event's position among the events of its kind in time order; -1 when not found.
  int32_t GetEventOrdinal(const VDataEventInstant& event) const;
  // The name of another context's data object as this context names it (LHipAngles of Left is
  // RHipAngles for Right); empty when the names do not correspond.
  std::string TranslateName(const std::string& name, const VEventContext* other) const;

  // A context with foot contacts at 0 and the end time in the folder's Events folder, unless
  // one of that name is there. With `mark_modified` the active report counts as changed.
  static void CreateDefaultContext(VTreeNode* folder, const std::string& name, uint32_t colour,
                                   double end_time, bool mark_modified = true);
  // "Left" and "Right", or "Avg" for averaged data, in the folder of a trial being imported: the
  // active report is not marked changed (the import marks it once the trial is placed there, and
  // a refused import leaves it as it was). False for a null folder.
  static bool CreateDefaultContexts(VTreeNode* folder, double end_time, bool averaged);
  // Whether two Events folders (either may be null: none) hold the same gait events: each in a
  // context of the same path below its Events folder, of the same name, kind and time. Compared
  // when a trial's file is read again, to tell the events the report holds from the file's.
  static bool HoldSameEvents(const VTreeNode* events, const VTreeNode* others);

  // --- the scheme
  SNormInfo GetNormScheme() const;
  // The cycle colour of the scheme for this context's side.
  uint32_t GetSideColour(const SNormInfo& scheme) const;
  // Chooses a scheme by name (asking to use the default one when there is none of that name),
  // rebuilds and renames the cycles. False when no scheme was chosen.
  bool SelectNormScheme(const std::string& name);
  void SelectNormSchemeByIndex(int32_t index);

  // --- gait cycles
  bool HasFirstCycle() const;
  void BuildCycles(bool create, bool prune, bool rename);
  void ClearCycles() { cycles_.clear(); }
  int32_t GetCycleCount();
  // Cycle n counting from 0 (with wrap, counting on from the head past the tail), or null.
  SNormalRange* GetCycle(int32_t n, bool wrap);
  std::string GetCycleName(int32_t n);
  uint32_t GetCycleColour(int32_t n);
  void SetCycleColour(int32_t n, uint32_t colour);
  void SetCycleName(int32_t n, const std::string& text);
  bool IsCycleIncluded(int32_t n, int32_t mask_index) const;
  void ToggleCycleMask(int32_t n, int32_t mask_index, bool recalculate);
  uint32_t GetHiddenMask() const { return hidden_mask_; }
  uint32_t GetExcludedMask() const { return excluded_mask_; }
  void SetMasks(uint32_t hidden, uint32_t excluded);
  void NominateCyclesFromForcePlates(bool all);
  // Whether "Nominate (Kinetics)" can change cycle n: a nominated cycle can be left out; one
  // that is not can be nominated unless the trial's force plates decide (nomination synchronised
  // with them) and none assigned to this context was stepped on in its stance.
  bool CanNominateForKinetics(int32_t n);
  // Start to end time of cycle n; no value when there is no such cycle. A negative n is an
  // invalid argument.
  VRange GetCycleRange(int32_t n, bool wrap);
  VRange GetCyclesSpan();
  // The included cycle holding the time, else the nearest included one before it, else the
  // first included one after it; a time on a boundary belongs to the later cycle.
  SNormalRange* FindCycleAtTime(double time, int32_t* number, int32_t mask_index);
  VRange GetCycleRangeAtTime(double time, int32_t* number, int32_t mask_index);
  std::string GetCycleNameAtTime(double time);
  uint32_t GetCycleColourAtTime(double time);
  int32_t GetCycleOrdinalAtTime(double time);
  // The time of the first event inside the range of another kind than the scheme's (or of the
  // kind given); no value when none.
  VDouble FindPhaseEvent(const VRange& range, int32_t kind) const;
  // The time of the earliest event of the kind inside the range (its ends included), the first
  // in the folder's order among events at one time; no value when none.
  VDouble FindEventInRange(uint32_t kind, const VRange& range) const;
  // A time on the cycle: in percent when the unit's symbol is "%", else seconds from the start.
  static VDouble ToCycleValue(double time, VUnit* unit, const VRange& range);
  // The time of the same phase of the corresponding cycle of the partner (from_partner false)
  // or of this context (from_partner true).
  double MapTimeToPartner(double time, bool from_partner);
  // Keeps a moved event at least 0.1 s from its neighbours of the same kind.
  void ConstrainEventTime(const VDataEventInstant& event, VDouble& value) const;

  // --- temporal parameters of gait (VTemporalParameters), for labels of the cycle in view
  // Parameter 0..12 over the time range: from the foot markers the temporal preferences name
  // and the opposite side's context (the one whose foot marker is the other, else the sibling
  // "Left" or "Right"); for a trial without a Subject Data folder, the value stored in its
  // Analysis folder. No value when it cannot be computed.
  VDouble GetTemporalParameter(int32_t parameter, const VRange& range);
  VDouble GetCycleParameter(int32_t parameter, int32_t cycle);
  // Over the shown cycle at the time.
  VDouble GetCycleParameterAtTime(int32_t parameter, double time);
  // The parameter with this context as the own side and the given opposite side and series.
  VDouble ComputeTemporalParameter(int32_t parameter, const VRange& range, VEventContext* opposite,
                                   VDataTimeSeries* own_foot, VDataTimeSeries* opposite_foot);

 protected:
  VEventContext(const VEventContext& source);
  ~VEventContext() override;

 private:
  struct SchemeKinds;
  // The time of the data object at a position of the data array.
  double TimeAt(int32_t index) const;
  bool IndicesValid(const SNormalRange& cycle) const;
  // The list rebuilt without nomination; false when there is no first cycle.
  bool RebuildCycleList(bool create, bool prune, bool rename);
  // The Force Plates folder that nominates the cycles (the authoring program, with nomination
  // synchronised with the plates); null when the plates do not decide.
  VTreeNode* NominatingForcePlates();
  // Whether a plate assigned to this context was stepped on in cycle n's stance.
  bool HasPlateContact(int32_t n, VTreeNode& plates, const std::string& node_file);
  void BuildIfEmpty();
  void Changed(int code);

  std::vector<std::unique_ptr<SNormalRange>> cycles_;
  std::string scheme_name_;
  uint32_t colour_ = 0;
  int32_t legacy_kind_ = -1;
  uint32_t icon_id_ = 0;
  uint32_t display_style_ = 0;
  int32_t bar_edit_ = 0;
  int32_t shown_ = 0;
  uint32_t hidden_mask_ = 0;
  uint32_t excluded_mask_ = kInitialExcludedMask;
  VEventContext* partner_ = nullptr;
  // The partner as its observation base, which a partner's destruction code names.
  VObservationNode* partner_node_ = nullptr;
};
