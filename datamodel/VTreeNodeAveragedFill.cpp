// Filling an averaged folder from its source trials (authoring program only).
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "units/VUnitManager.h"

namespace {

std::string AverageContextName() { return plat::res::load_string(resources::ids::kContextAverage); }

// The first direct child of the folder with the element type.
VTreeNode* FindChildOfType(VTreeNode& folder, uint32_t type) {
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    if (folder.GetChild(i)->GetElementType() == type) return folder.GetChild(i);
  }
  return nullptr;
}

// The deviation band colour of the preferences, as graphs show it now.
uint32_t DeviationColour() {
  const VPreferences& preferences = VPreferences::Instance();
  return preferences.presentation_mode ? preferences.stdev_colour_presentation
                                       : preferences.stdev_colour;
}

// Whether the data object belongs to a context of its own (by its context's name or its own
// name's side), rather than going with the trial's first context for want of one.
bool HasOwnContext(VData& data) {
  return data.GetEventContext() != nullptr && !data.GetContextName().empty();
}

// The name without its side (LKneeAngles of the context Left: KneeAngles), when the data object
// belongs to a side. The context of an average's own values is no side: their names stay whole
// (AbsAnkleAngle of the context Avg does not lose its "A").
bool SplitSide(const VData& data, std::string& rest) {
  rest = data.GetDisplayName();
  if (data.GetEventContextName() == AverageContextName()) return false;
  return data.SplitContextPrefix(rest) != 0;
}

// An averaged folder, its deviations shown or ignored: it never enters another average, as a
// curve or as a side.
bool IsAverage(const VTreeNode& folder) {
  const uint32_t type = folder.GetElementType();
  return type == element_type::kAveraged || type == element_type::kAveragedNoStdev;
}

}  // namespace

struct VTreeNodeAveraged::Rebuilt {
  bool from_scratch = false;
  std::set<const VDataBarElement*> elements;
  std::set<std::string> contexts;
};

void VTreeNodeAveraged::MakeContext(const std::string& name, uint32_t colour) {
  VEventContext::CreateDefaultContext(this, name, colour, 1.0);
  if (rebuilt_) rebuilt_->contexts.insert(name);
}

VData* VTreeNodeAveraged::FindAverage(VTreeNode& target, const std::string& name,
                                      const std::string& context_name) {
  VData* average = target.FindData(name, false, true);
  // A rebuild from scratch takes an object it has not met yet only where it would make it
  // again: in the context the settings give it now. Any other goes at once, so that the name
  // finds the one made in its place.
  if (average && rebuilt_ && rebuilt_->from_scratch && !rebuilt_->elements.count(average) &&
      average->GetContextName() != context_name) {
    VTreeNode* holder = average->GetOwnerCount() > 0 ? average->GetOwner(0) : nullptr;
    if (!holder || !holder->RemoveElement(average)) return nullptr;
    return FindAverage(target, name, context_name);
  }
  return average;
}

void VTreeNodeAveraged::AccumulateTrial(VTreeNode& folder, uint32_t point_count, bool add) {
  // An average is never made from itself or from a folder it holds. A trial that holds it (its
  // average within the trial) is averaged: its walk below leaves averaged folders out.
  if (IsAncestorOf(&folder)) return;
  const uint32_t type = folder.GetElementType();
  if (IsKindAveraged(type)) {
    VTreeNode* target = FindChildOfType(*this, type);
    if (!target) {
      VRef<VTreeNode> made = MakeRef<VTreeNode>(folder.GetDisplayName(), type);
      AddChild(made.get(), true);
      target = made.get();
    }
    if (rebuilt_) rebuilt_->elements.insert(target);
    const std::string average_context = AverageContextName();
    // Across contexts the sides' values go together under their name without the side (Left
    // Cadence and Right Cadence into Cadence). A value of the whole trial of that name (its
    // Cadence, the mean of its sides) is not one more side: it stays out of their average.
    std::set<std::string> sided_names;
    if (IsAcrossContexts()) {
      for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
        VData* source = folder.GetData(i);
        std::string rest;
        if (HasOwnContext(*source) && SplitSide(*source, rest)) sided_names.insert(rest);
      }
    }
    for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
      VRef<VData> source(folder.GetData(i));
      std::string name = source->GetDisplayName();
      if (sided_names.count(name) && !HasOwnContext(*source)) continue;
      const std::string context_name =
          IsAcrossContexts() ? average_context : source->GetEventContextName();
      VData* average = FindAverage(*target, name, context_name);
      if (!average && IsAcrossContexts()) {
        // LKneeAngles and RKneeAngles both go into KneeAngles.
        std::string rest;
        if (SplitSide(*source, rest)) {
          name = rest;
          average = FindAverage(*target, name, context_name);
        }
      }
      if (!average) {
        VRef<VData> made = DynamicRefCast<VData>(source->CreateInstance());
        if (!made) continue;
        made->SetName(name);
        made->SetContextName(context_name);
        const VRange frames(0, static_cast<double>(point_count) - 1,
                            VUnitManager::Instance().GetPercentUnit());
        made->SetProperty("FrameRange", "", &frames);
        target->AddData(made.get());
        average = made.get();
      } else if (rebuilt_ && !rebuilt_->elements.count(average)) {
        // Found again by a rebuild: it takes the point count it is rebuilt with.
        const VRange frames(0, static_cast<double>(point_count) - 1,
                            VUnitManager::Instance().GetPercentUnit());
        average->SetProperty("FrameRange", "", &frames);
      }
      if (rebuilt_) rebuilt_->elements.insert(average);

      VEventContext* context = source->GetEventContext();
      if (!context) continue;
      // Kinetic data need a nominated cycle (its force plate hit); the rest a shown one.
      const int32_t mask =
          source->IsKineticData() ? VEventContext::kExcludedMask : VEventContext::kHiddenMask;
      // A series adds one curve per cycle; data with one value per trial is added once.
      const bool per_cycle = dynamic_cast<VDataTimeSeries*>(source.get()) != nullptr;
      const int32_t cycles = context->GetCycleCount();
      for (int32_t n = 0; n < cycles; ++n) {
        if (!context->IsCycleIncluded(n, mask)) continue;
        average->AddToAverage(*source, n, static_cast<int32_t>(point_count), add);
        if (!IsNominatedCycles() || !per_cycle) break;
      }
    }
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    VTreeNode* child = folder.GetChild(i);
    if (IsAverage(*child)) continue;
    AccumulateTrial(*child, point_count, add);
  }
}

void VTreeNodeAveraged::CopyContexts(VTreeNode& trial) {
  if (IsKindAveraged(trial.GetElementType())) {
    for (int32_t i = 0; i < trial.GetDataCount(); ++i) {
      const VEventContext* context = trial.GetData(i)->GetEventContext();
      if (!context) continue;
      MakeContext(context->GetDisplayName(), context->GetColour());
    }
  }
  for (int32_t i = 0; i < trial.GetChildCount(); ++i) {
    VTreeNode* child = trial.GetChild(i);
    if (IsAverage(*child)) continue;
    CopyContexts(*child);
  }
}

void VTreeNodeAveraged::AddSourceTrial(VTreeNode& trial, uint32_t point_count, bool remember) {
  AccumulateTrial(trial, point_count, true);
  if (IsAcrossContexts()) {
    MakeContext(AverageContextName(), DeviationColour());
  } else {
    CopyContexts(trial);
  }
  if (!remember) return;
  if (auto* averaged = dynamic_cast<VTreeNodeAveraged*>(&trial)) {
    const std::vector<std::string> names = averaged->GetSourceTrials();
    sources_.insert(sources_.end(), names.begin(), names.end());
  } else {
    sources_.push_back(trial.GetParent() ? trial.GetTopLevelName() : trial.GetDisplayName());
  }
}

void VTreeNodeAveraged::RemoveSourceTrial(VTreeNode& trial, uint32_t point_count) {
  AccumulateTrial(trial, point_count, false);
  const std::string name = trial.GetParent() ? trial.GetTopLevelName() : trial.GetDisplayName();
  auto found = std::find(sources_.begin(), sources_.end(), name);
  if (found == sources_.end()) {
    // A placeholder's sources are key paths.
    if (VTreeNode* node = FindBelowRoot(name)) {
      found = std::find(sources_.begin(), sources_.end(), node->GetPath(true, 0));
    }
  }
  if (found == sources_.end()) return;
  const size_t position = static_cast<size_t>(found - sources_.begin());
  sources_.erase(found);
  if (source_cursor_ > position) --source_cursor_;
}

bool VTreeNodeAveraged::RenameSourceTrial(const std::string& from, const std::string& to) {
  bool renamed = false;
  for (std::string& source : sources_) {
    if (source != from) continue;
    source = to;
    renamed = true;
  }
  return renamed;
}

VTreeNode* VTreeNodeAveraged::ResolveSource(const std::string& name) {
  if (VTreeNode* node = FindBelowRoot(name)) return node;
  // A placeholder's sources are key paths into its own report.
  VDataSource* own = GetDataSource();
  if (own && !name.empty() && name.front() == VDataSource::kPrefix) {
    if (auto* node = dynamic_cast<VTreeNode*>(own->FindData(name))) return node;
  }
  return dynamic_cast<VTreeNode*>(VDataModelServices::Get().FindApplicationData(name));
}

void VTreeNodeAveraged::Recalculate(bool delete_contents) {
  // Every source must be there: with one missing the averages stay as they are. So do the
  // averages of a node that names no source at all (one pasted from another report, whose copy
  // starts without its sources, or one an import made): nothing could work them out again.
  std::vector<VRef<VTreeNode>> resolved;
  bool all_found = !sources_.empty();
  for (const std::string& name : sources_) {
    VTreeNode* node = ResolveSource(name);
    if (!node) {
      all_found = false;
      break;
    }
    resolved.emplace_back(node);
  }
  if (all_found) {
    // The objects graphs show stay: their values are made again in place.
    ClearValues(nullptr);
    Rebuilt rebuilt;
    rebuilt.from_scratch = delete_contents;
    rebuilt_ = &rebuilt;
    // The record of the rebuild goes with it, also when a source fails.
    struct Forget {
      Rebuilt*& held;
      ~Forget() { held = nullptr; }
    } forget{rebuilt_};
    for (const VRef<VTreeNode>& node : resolved) {
      if (node->IsPlaceholder()) continue;
      AddSourceTrial(*node, point_count_, false);
    }
    rebuilt_ = nullptr;
    if (delete_contents) DeleteNotRebuilt(*this, rebuilt);
  }
  if (VDataSource* source = GetDataSource()) source->UpdateDataBar(nullptr, false);
  NotifyReplaced(nullptr);
  VDataModelServices::Get().PostMainWindowCommand(kCommandUpdateFields);
}

void VTreeNodeAveraged::DeleteNotRebuilt(VTreeNode& folder, const Rebuilt& rebuilt) {
  const bool events = folder.GetElementType() == element_type::kEvents;
  std::vector<VRef<VTreeNode>> children;
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) children.emplace_back(folder.GetChild(i));
  for (const VRef<VTreeNode>& child : children) {
    if (events) {
      // An Events folder keeps the contexts the sources asked for, with their events.
      if (dynamic_cast<VEventContext*>(child.get()) &&
          !rebuilt.contexts.count(child->GetDisplayName()))
        folder.RemoveChild(child.get());
      continue;
    }
    DeleteNotRebuilt(*child, rebuilt);
    const bool empty = child->GetChildCount() == 0 && child->GetDataCount() == 0;
    if (empty && !rebuilt.elements.count(child.get())) folder.RemoveChild(child.get());
  }
  if (events) return;
  std::vector<VRef<VData>> data;
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) data.emplace_back(folder.GetData(i));
  for (const VRef<VData>& object : data) {
    if (!rebuilt.elements.count(object.get())) folder.RemoveElement(object.get());
  }
}
