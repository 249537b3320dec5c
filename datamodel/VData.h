#pragma once
// The least base of a data object, the leaf of the report tree: what the tree needs to hold,
// share, stream and notify one. Data classes derive from it and add their values.
//
// A data object may stand in several folders. The folders that hold it are its owners: each
// holds it through a VRef (VRef.h), and the object keeps plain back pointers to them, the most
// recently added first. The first owner is its parent and gives its path. The object dies when
// the last VRef lets go; held only by folders, that is when its last folder releases it.
//
// Record (version 2): version byte, the element record (VDataBarElement), population (i32),
// context name (string, from version 2 on).
//
// User-interface thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataBarElement.h"

class VBoundingBox;
class VDataFunctionBase;
class VEventContext;
class VRange;
class VType;
class VUnit;

class VData : public VDataBarElement {
 public:
  static constexpr uint8_t kRecordVersion = 2;

  // Puts the folder first among the owners. Called by the folder that takes the object.
  void AddOwner(VTreeNode* folder);
  // Forgets the first entry of the folder. Called by the folder that releases the object,
  // which then lets go of its VRef.
  void RemoveOwner(VTreeNode* folder);
  int32_t GetOwnerCount() const {
    return (first_owner_ ? 1 : 0) + static_cast<int32_t>(earlier_owners_.size());
  }
  VTreeNode* GetOwner(int32_t index) const;

  // 1 when the ignore-stdev flag is set, else the population.
  int32_t GetPopulation() const;
  int32_t GetPopulationValue() const { return population_; }
  void SetPopulation(int32_t population) { population_ = population; }
  const std::string& GetContextName() const { return context_name_; }
  void SetContextName(std::string name) { context_name_ = std::move(name); }

  // The attached derived-data function. SetFunction takes over the caller's reference and lets
  // the previous function go; TakeFunction hands the reference back; ReleaseFunction lets go.
  void SetFunction(VDataFunctionBase* function);
  VDataFunctionBase* TakeFunction();
  void ReleaseFunction();
  VDataFunctionBase* GetFunction() const { return function_; }

  // The value interface that every data class fills in. Values and deviations returned are
  // the object's own or the shared no-value / zero value: callers never delete them.
  virtual bool IsKineticData() const { return false; }
  virtual int32_t GetValueCount() const { return 1; }
  virtual VUnit* GetTimeUnit() const { return nullptr; }
  virtual const VRange& GetRange() const;
  virtual bool GetMinMax(VType& minimum, VType& maximum) const;
  virtual VTreeNode* GetPlacementNode(VTreeNode* folder) { return folder; }
  virtual std::string GetDisplayText(bool with_name, bool with_unit) const;
  virtual int32_t GetSubKind() const { return 0; }
  // The event context of the object's trial: the context of the stored context name, else the
  // first whose display name begins with the first four, three, two or one letters of the
  // object's name, else the Events folder's first child when it is a context. The name of the
  // context found becomes the stored context name.
  virtual VEventContext* GetEventContext() const;
  virtual bool HasValue() const { return true; }
  virtual bool HasValues() const { return false; }
  virtual bool HasDeviation() const { return false; }
  // The object takes both (the deviation may be null). Every value class gives its own; a data
  // object without values drops what it is handed and answers the shared no-value.
  virtual void AppendValue(std::unique_ptr<VType> value, std::unique_ptr<VType> deviation);
  virtual void SetValueAt(int32_t index, std::unique_ptr<VType> value,
                          std::unique_ptr<VType> deviation);
  virtual const VType& GetValueAt(int32_t index) const;
  virtual const VType& GetDeviationAt(int32_t index) const;
  virtual void ResizeStorage() {}
  virtual const VBoundingBox& GetBounds() const;
  virtual void ClearValues() {}
  // Adds the other object's values to this average (or removes them); the new population.
  virtual int32_t AddToAverage(VData& other, int32_t cycle_index, int32_t point_count, bool add);
  virtual VUnit* GetUnit() const { return nullptr; }

  // Combines two (mean, deviation, count) samples into one (add) or takes the second back out
  // of the first (remove).
  static void CombineMeanAndDeviation(double& mean, double& deviation, double mean_a,
                                      double deviation_a, int32_t count_a, double mean_b,
                                      double deviation_b, int32_t count_b, bool add);

  std::string GetDescription() const override;
  // Adds the "Context" pop-up that moves the object to another context of its trial.
  void BuildContextMenu(plat::menu::Menu& menu) override;

  // --- event contexts of the object's trial
  // The Events folder of the object's trial: searched in the first owner and upwards until a
  // trial (whose own subtree is the last one searched).
  VTreeNode* FindEventsFolder() const;
  // The name of the context found, else the stored context name.
  std::string GetEventContextName() const;
  // Enumerates the contexts of the Events folder from the first.
  void ResetEventContexts();
  VEventContext* NextEventContext();
  // The (n+1)-th context of the Events folder.
  VEventContext* GetNthEvent(int32_t n);
  // The context whose key or display name is the name.
  VEventContext* FindEventContext(const std::string& name) const;
  void ShowEventContextInTimeBar() const;
  // The name without the context's name in front (and leading blanks); without that prefix
  // the first letter goes unless it is to be kept.
  std::string GetNameWithoutContext(bool keep_first_letter) const;
  // The context's first letter when the name starts with it (rest: the name without the
  // context's name or first letter); else 0 and the whole name.
  char SplitContextPrefix(std::string& rest) const;
  // Turns the item into a pop-up of the trial's contexts, numbered from first_id, the current
  // one checked; greyed without contexts. True when the current context is among them.
  bool AppendMenuItem(plat::menu::Menu& menu, uint32_t item_id, const std::string& current_name,
                      uint32_t first_id);

  // The "Context" pop-up of a data object.
  static constexpr uint32_t kCommandContext = 36750;

  // The view kinds a data object makes visuals for (CreateVisual).
  static constexpr uint32_t kViewWorkspace = 1;
  static constexpr uint32_t kViewGraph = 2;

  // Commands the data objects put in a context menu.
  static constexpr uint32_t kCommandNoData = 32836;
  static constexpr uint32_t kCommandDisplayText = 32840;
  static constexpr uint32_t kCommandInsertTable = 33138;
  static constexpr uint32_t kCommandAddToGraph = 33203;
  static constexpr uint32_t kCommandShowObject = 32790;
  static constexpr uint32_t kCommandShowMovie = 32810;
  static constexpr uint32_t kCommandInsertRtf = 32844;
  static constexpr uint32_t kCommandInsertMultimedia = 33020;
  static constexpr uint32_t kCommandNewRtfName = 33155;
  static constexpr uint32_t kCommandInsertReadOnly = 33162;
  static constexpr uint32_t kCommandCreateCopy = 33250;

 protected:
  // Gives the command the text when the menu has it; else appends it. True when appended.
  static bool SetOrAppendCommand(plat::menu::Menu& menu, uint32_t command, uint32_t string_id,
                                 uint32_t append_string_id);
  // An open report is there to display into.
  static bool HasOpenReport();

 public:
  // Marks what the object keeps for a view as stale; nothing here.
  virtual void Invalidate(VObservationNode* view);
  // Sets a named property of the object from a value (a name prefix narrows which objects
  // take it); nothing here.
  virtual void SetProperty(const std::string& name, const std::string& name_prefix,
                           const VType* value);

  // Data objects answer their display name for the key too.
  std::string GetName(bool use_key) const override;
  VTreeNode* GetParent() const override;
  VDataSource* GetDataSource() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;
  bool HasNoObservers() const override;
  bool HasNoDependents() const override;
  // The first owner's path followed by the name; empty without an owner.
  std::string GetPath(bool use_key, int32_t path_style) const override;

 protected:
  VData() = default;
  // A copy has no owners.
  VData(const VData& source);
  ~VData() override;
  // Where the record's next bytes are `lead` (the version bytes of the classes built on this one,
  // which come first) and then the current versions of the data record and of the element record:
  // takes them and reads both records and the fields that follow them (`after`) as one run, with
  // the results of reading each in turn, and answers true. Other bytes are left unread (false), for
  // the records to be read one by one. Defined in VDataRecordRuns.h.
  template <size_t N, typename... After>
  bool ReadCurrentHeadWith(VObjectStreamer& stream, const std::array<uint8_t, N>& lead,
                           After&&... after);

 private:
  int32_t population_ = 0;
  // Resolved (and so rewritten) by the context look-up, which callers make on const objects.
  mutable std::string context_name_;
  // The next child of the Events folder to enumerate; -1 when the enumeration has ended.
  int32_t context_cursor_ = -1;
  // The owners, most recent first: the first held apart (nearly every object has one owner
  // alone, and then no list is made), the others after it.
  VTreeNode* first_owner_ = nullptr;
  std::vector<VTreeNode*> earlier_owners_;
  VDataFunctionBase* function_ = nullptr;
};
