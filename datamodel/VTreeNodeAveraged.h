#pragma once
// An averaged trial: a folder that stands in the report tree as a trial (element type 36
// "Averaged", 41 "Averaged no STDEV" while its deviations are ignored) and holds, for every kind
// of data folder chosen for averaging, the mean and deviation of the data of its source trials,
// cycle by cycle and normalised to a fixed number of points (point i at i * 100 / (N - 1) percent
// of the cycle). It remembers its source trials by name and can rebuild itself from them. The
// external-data importer also uses one as the root of an imported subtree.
//
// Settings: the point count, whether the contexts are averaged together into one "Avg" context,
// whether every included cycle of a trial is added (nominated cycles) or only the first, and the
// kinds of data folder averaged (element type to flag). A new folder, and a folder read from a
// version-1 record, takes them from the preferences ("Average Sample Points", "Average Across
// Context", "Averaging using average of Nominated cycles", the averaging switches of the kinds).
//
// Record (version 3; 1 to 3 are read): version byte, the folder record (VTreeNode), the source
// count (i32) and names, the kinds (count i32, then type u32 and flag u32 per entry in type
// order), the point count (u32), across contexts (bool), nominated cycles (bool), and a bool that
// is always true and ignored when read. A version-1 record ends after the sources.
//
// In the viewer averaged folders are read, written, copied and shown but never filled; there the
// settings are not taken from the preferences (the kinds stay empty) and the context menu is the
// folder's.
//
// User-interface thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "datamodel/VTreeNode.h"

class VTreeNodeAveraged : public VTreeNode {
 public:
  static constexpr uint8_t kAveragedRecordVersion = 3;
  // The commands of the context menu, carried out by the data bar.
  static constexpr uint32_t kCommandDeleteAverageData = 33199;
  static constexpr uint32_t kCommandRecalculate = 33268;
  static constexpr uint32_t kCommandIgnoreStdev = 33288;
  // Posted to the main window after a rebuild: the report updates its text fields.
  static constexpr uint32_t kCommandUpdateFields = 33171;

  // Named "Averaged" with that description.
  VTreeNodeAveraged();
  // Named, and described, by the name.
  explicit VTreeNodeAveraged(const std::string& name);

  // --- settings
  uint32_t GetPointCount() const { return point_count_; }
  void SetPointCount(uint32_t count) { point_count_ = count; }
  bool IsAcrossContexts() const { return across_contexts_ != 0; }
  void SetAcrossContexts(bool across) { across_contexts_ = across ? 1 : 0; }
  bool IsNominatedCycles() const { return nominated_cycles_ != 0; }
  void SetNominatedCycles(bool nominated) { nominated_cycles_ = nominated ? 1 : 0; }
  bool IsKindAveraged(uint32_t element_type) const;
  // Stores the flag of the kind; false when the map held that flag already.
  bool SetKindAveraged(uint32_t element_type, uint32_t flag);
  const std::map<uint32_t, uint32_t>& GetKinds() const { return kinds_; }

  // --- source trials
  const std::vector<std::string>& GetSourceTrials() const { return sources_; }
  // A walk over the sources: ResetSourceCursor, then GetNextSourceTrial until it answers false.
  void ResetSourceCursor() { source_cursor_ = 0; }
  bool GetNextSourceTrial(std::string& name);

  // --- filling (authoring program only)
  // Adds (or removes) the data of a trial folder and the folders below it, cycle by cycle, to
  // the averages of the kinds averaged. Averaged folders below it are not descended into.
  void AccumulateTrial(VTreeNode& folder, uint32_t point_count, bool add);
  // Accumulates the trial, makes the contexts of the average and, with remember, records the
  // trial (or, for an averaged trial, its sources) among the sources.
  void AddSourceTrial(VTreeNode& trial, uint32_t point_count, bool remember);
  // Takes the trial's data out of the averages and its name out of the sources.
  void RemoveSourceTrial(VTreeNode& trial, uint32_t point_count);
  // A source trial renamed (Save Data names a trial after the file it writes): the source kept
  // under the old name is kept under the new one. False when no source bears the old name.
  bool RenameSourceTrial(const std::string& from, const std::string& to);
  // Rebuilds the averages from the sources. When a source cannot be found, or the node names
  // none, the averages stay as they are; the data bar and the report's text fields are refreshed
  // either way. The averaged objects and contexts that the sources make again are the same objects,
  // given their new values and told so, so that graphs showing them keep showing them; with
  // delete_contents, whatever the sources no longer make (a kind no longer averaged, a context no
  // longer kept) goes.
  void Recalculate(bool delete_contents);
  // Deletes every child and data object; with forget_sources also the sources.
  void Clear(bool forget_sources);
  // One context in this folder for every context of the trial's averaged data (name and colour
  // kept, one cycle from 0 to 1 s); a context that exists already is left alone.
  void CopyContexts(VTreeNode& trial);
  // Asks every data object of the folder's subtree (this folder's when null), except those in
  // Events folders, to clear its values.
  void ClearValues(VTreeNode* folder);
  // Every time series of the folder's subtree (this folder's when null) tells its watchers it
  // was replaced by itself, so that they read it again.
  void NotifyReplaced(VTreeNode* folder);

  // Delete Average Data, Recalculate and Ignore Stdev (checked while ignored), then the
  // folder's commands.
  void BuildContextMenu(plat::menu::Menu& menu) override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;
  std::string GetClassName() const override { return "VTreeNodeAveraged"; }
  VRef<VDataBarElement> CreateInstance() const override;
  // The copy starts with no sources and no kinds, and the settings of the preferences.
  VRef<VTreeNode> Duplicate(bool with_contents) override;

 protected:
  VTreeNodeAveraged(const VTreeNodeAveraged& source);
  ~VTreeNodeAveraged() override;

 private:
  // The settings of the preferences (none in the viewer).
  void TakePreferences();
  // The node of the name below the tree's root, the root itself left out: a report may be named
  // as one of its trials.
  VTreeNode* FindBelowRoot(const std::string& name);
  // The source's node below the tree's root, else the application's data when it is a folder.
  VTreeNode* ResolveSource(const std::string& name);
  // The name a source is written under: the key path of the node of that name when this folder
  // is a placeholder, else the name.
  std::string StoredSourceName(const std::string& name);
  // The target's averaged object of the name, searching its subfolders.
  VData* FindAverage(VTreeNode& target, const std::string& name, const std::string& context_name);
  // A context of the average (one cycle from 0 to 1 s), made when missing.
  void MakeContext(const std::string& name, uint32_t colour);
  // While a rebuild runs: the folders, objects and contexts it made or found again.
  struct Rebuilt;
  // Deletes from the folder what the rebuild did not make or find again, and then the folders
  // left empty.
  void DeleteNotRebuilt(VTreeNode& folder, const Rebuilt& rebuilt);

  uint32_t point_count_ = 0;
  int32_t across_contexts_ = 0;
  int32_t nominated_cycles_ = 0;
  std::vector<std::string> sources_;
  size_t source_cursor_ = 0;
  std::map<uint32_t, uint32_t> kinds_;
  Rebuilt* rebuilt_ = nullptr;
};
