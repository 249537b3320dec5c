// Filling an averaged folder from its source trials (authoring program only).
#include <algorithm>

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

}  // namespace

void VTreeNodeAveraged::AccumulateTrial(VTreeNode& folder, uint32_t point_count, bool add) {
  // An average is never made from itself, from a folder that holds it or from one it holds.
  if (folder.IsAncestorOf(this) || IsAncestorOf(&folder)) return;
  const uint32_t type = folder.GetElementType();
  if (IsKindAveraged(type)) {
    VTreeNode* target = FindChildOfType(*this, type);
    if (!target) {
      VRef<VTreeNode> made = MakeRef<VTreeNode>(folder.GetDisplayName(), type);
      AddChild(made.get(), true);
      target = made.get();
    }
    const std::string average_context = AverageContextName();
    for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
      VRef<VData> source(folder.GetData(i));
      std::string name = source->GetDisplayName();
      VData* average = target->FindData(name, false, true);
      if (!average && IsAcrossContexts()) {
        // LKneeAngles and RKneeAngles both go into KneeAngles.
        std::string rest;
        if (source->SplitContextPrefix(rest) != 0) {
          name = rest;
          average = target->FindData(name, false, true);
        }
      }
      if (!average) {
        VRef<VData> made = DynamicRefCast<VData>(source->CreateInstance());
        if (!made) continue;
        made->SetName(name);
        made->SetContextName(IsAcrossContexts() ? average_context : source->GetEventContextName());
        const VRange frames(0, static_cast<double>(point_count) - 1,
                            VUnitManager::Instance().GetPercentUnit());
        made->SetProperty("FrameRange", "", &frames);
        target->AddData(made.get());
        average = made.get();
      }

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
    if (child->GetElementType() == element_type::kAveraged) continue;
    AccumulateTrial(*child, point_count, add);
  }
}

void VTreeNodeAveraged::CopyContexts(VTreeNode& trial) {
  if (IsKindAveraged(trial.GetElementType())) {
    for (int32_t i = 0; i < trial.GetDataCount(); ++i) {
      const VEventContext* context = trial.GetData(i)->GetEventContext();
      if (!context) continue;
      VEventContext::CreateDefaultContext(this, context->GetDisplayName(), context->GetColour(),
                                          1.0);
    }
  }
  for (int32_t i = 0; i < trial.GetChildCount(); ++i) {
    VTreeNode* child = trial.GetChild(i);
    if (child->GetElementType() == element_type::kAveraged) continue;
    CopyContexts(*child);
  }
}

void VTreeNodeAveraged::AddSourceTrial(VTreeNode& trial, uint32_t point_count, bool remember) {
  AccumulateTrial(trial, point_count, true);
  if (IsAcrossContexts()) {
    VEventContext::CreateDefaultContext(this, AverageContextName(), DeviationColour(), 1.0);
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
    if (VTreeNode* node = GetRoot()->FindNode(name, true)) {
      found = std::find(sources_.begin(), sources_.end(), node->GetPath(true, 0));
    }
  }
  if (found == sources_.end()) return;
  const size_t position = static_cast<size_t>(found - sources_.begin());
  sources_.erase(found);
  if (source_cursor_ > position) --source_cursor_;
}

VTreeNode* VTreeNodeAveraged::ResolveSource(const std::string& name) {
  if (VTreeNode* node = GetRoot()->FindNode(name, true)) return node;
  // A placeholder's sources are key paths into its own report.
  VDataSource* own = GetDataSource();
  if (own && !name.empty() && name.front() == VDataSource::kPrefix) {
    if (auto* node = dynamic_cast<VTreeNode*>(own->FindData(name))) return node;
  }
  return dynamic_cast<VTreeNode*>(VDataModelServices::Get().FindApplicationData(name));
}

void VTreeNodeAveraged::Recalculate(bool delete_contents) {
  // Every source must be there: with one missing the averages stay as they are.
  std::vector<VRef<VTreeNode>> resolved;
  bool all_found = true;
  for (const std::string& name : sources_) {
    VTreeNode* node = ResolveSource(name);
    if (!node) {
      all_found = false;
      break;
    }
    resolved.emplace_back(node);
  }
  if (all_found) {
    if (delete_contents) {
      DeleteContents();
    } else {
      ClearValues(nullptr);
    }
    for (const VRef<VTreeNode>& node : resolved) {
      if (node->IsPlaceholder()) continue;
      AddSourceTrial(*node, point_count_, false);
    }
  }
  if (VDataSource* source = GetDataSource()) source->UpdateDataBar(nullptr, false);
  if (!delete_contents) NotifyReplaced(nullptr);
  VDataModelServices::Get().PostMainWindowCommand(kCommandUpdateFields);
}
