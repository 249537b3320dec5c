/*
 * Turns the label names of a marker display definition into the trial's trajectories. Lookups
 * start at FindTrajectoriesFolder and go through FindTrajectory by label; a label that finds no
 * trajectory drops its pair or segment, except for a segment's fourth. GetStickTrajectories and
 * GetSegmentTrajectories hand the results out as parallel lists, while ComputeExtent gathers them
 * into the cached time range and bounds behind GetRange and GetBounds. Without a definition, as
 * after construction from a subject name alone, there is nothing to resolve.
 */
#include "subjectmodel/VDataTimeMKRDisplaySet.h"

#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VModelRecords.h"
#include "subjectmodel/VSubjectModelServices.h"

namespace {

// Takes the range, or widens the node's range to cover it.
void CoverRange(VRange& range, const VRange& part) {
  // An unset part is passed over, so it can neither start the range nor disturb it.
  if (!part.IsSet()) return;
  if (!range.IsSet()) {
    range = part;
  } else {
    range.Unite(part);
  }
}

void CoverBox(VBoundingBox& bounds, const VBoundingBox& part) {
  if (!part.IsSet()) return;
  bounds = bounds.IsSet() ? bounds.Union(part) : part;
}

}  // namespace

void VDataTimeMKRDisplaySet::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  if (SetOrAppendCommand(menu, kCommandShowObject, resources::ids::kDataShowObjects,
                         resources::ids::kDataShowObjects))
    menu.set_default(kCommandShowObject);
  if (!HasOpenReport()) menu.enable(kCommandShowObject, kByCommand | kGrayed);
  VDataUnmapped::BuildContextMenu(menu);
}

VVisual* VDataTimeMKRDisplaySet::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewWorkspace || !parent) return nullptr;
  return VSubjectModelServices::Get().CreateMarkerSetVisual(*this, parent);
}

VDataTimeMKRDisplaySet::VDataTimeMKRDisplaySet(std::string subject_name)
    : subject_name_(std::move(subject_name)) {}

VDataTimeMKRDisplaySet::VDataTimeMKRDisplaySet(std::unique_ptr<VMKRDisplayDefinition> definition,
                                               std::string subject_name)
    : definition_(std::move(definition)), subject_name_(std::move(subject_name)) {
  if (definition_) SetName(definition_->GetDefinitionName());
}

VDataTimeMKRDisplaySet::~VDataTimeMKRDisplaySet() = default;

VRef<VDataBarElement> VDataTimeMKRDisplaySet::CreateInstance() const {
  // The definition has a single owner, so the new instance gets its own copy; the computed extent
  // is not carried over and is worked out again on demand.
  return MakeRef<VDataTimeMKRDisplaySet>(definition_ ? definition_->CopyDefinition() : nullptr,
                                         subject_name_);
}

void VDataTimeMKRDisplaySet::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VData::Write(stream);
}

void VDataTimeMKRDisplaySet::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kRecordVersion);
  // Neither the definition nor the subject name is in the record, so both keep the values they had
  // before the read.
  VData::Read(stream);
}

const VRange& VDataTimeMKRDisplaySet::GetRange() const {
  // One run of ComputeExtent fills both cached members. If it finds nothing they stay unset, and
  // the next request tries again.
  if (!time_range_.IsSet()) ComputeExtent();
  return time_range_;
}

const VBoundingBox& VDataTimeMKRDisplaySet::GetBounds() const {
  if (!bounds_.IsSet()) ComputeExtent();
  return bounds_;
}

VTreeNode* VDataTimeMKRDisplaySet::FindTrajectoriesFolder() const {
  VTreeNode* holder = GetParent();
  if (!holder) return nullptr;
  VTreeNode* trial = holder->GetTopLevelNode();
  if (!trial) return nullptr;
  if (!subject_name_.empty()) {
    if (VTreeNode* subject = trial->FindNode(subject_name_, true)) {
      // A subject that is missing or has no trajectories folder falls through to the search of the
      // whole trial.
      if (VTreeNode* folder = subject->FindNodeOfType(element_type::kTrajectories)) return folder;
    }
  }
  return trial->FindNodeOfType(element_type::kTrajectories);
}

VData* VDataTimeMKRDisplaySet::FindTrajectory(VTreeNode& folder, const std::string& label) const {
  VData* found = folder.FindData(label, false, true);
  // Data of another type under the same label counts as not found.
  return dynamic_cast<VDataTimeVectors*>(found) ? found : nullptr;
}

void VDataTimeMKRDisplaySet::GetStickTrajectories(std::vector<VData*>& first,
                                                  std::vector<VData*>& second) const {
  if (!definition_) return;
  VTreeNode* folder = FindTrajectoriesFolder();
  if (!folder) return;
  first.clear();
  second.clear();
  std::vector<std::string> labels;
  std::vector<std::string> descriptions;
  std::vector<uint32_t> pairs;
  definition_->GetLabelLinks(labels, descriptions, pairs);
  for (uint32_t pair : pairs) {
    // A pair of 0x00050002 links label 2, the earlier, to label 5, the later. The indices are not
    // checked here, so the definition must keep them inside labels.
    VData* earlier = FindTrajectory(*folder, labels[pair & 0xFFFF]);
    VData* later = FindTrajectory(*folder, labels[pair >> 16]);
    if (!earlier || !later) continue;
    first.push_back(later);
    second.push_back(earlier);
  }
}

void VDataTimeMKRDisplaySet::GetSegmentTrajectories(std::vector<VData*> (&points)[4],
                                                    std::vector<std::string>& names) const {
  if (!definition_) return;
  for (std::vector<VData*>& list : points) list.clear();
  names.clear();
  VTreeNode* folder = FindTrajectoriesFolder();
  if (!folder) return;
  std::vector<std::pair<std::string, std::vector<std::string>>> segments;
  definition_->GetSegmentLabels(segments);
  for (const auto& [name, labels] : segments) {
    if (labels.size() < 3) continue;
    VData* found[4] = {FindTrajectory(*folder, labels[0]), FindTrajectory(*folder, labels[1]),
                       FindTrajectory(*folder, labels[2]),
                       labels.size() > 3 ? FindTrajectory(*folder, labels[3]) : nullptr};
    // The first three must exist; a missing fourth is stored as null, so that the four lists and
    // the names stay the same length.
    if (!found[0] || !found[1] || !found[2]) continue;
    for (int i = 0; i < 4; ++i) points[i].push_back(found[i]);
    names.push_back(name);
  }
}

void VDataTimeMKRDisplaySet::ComputeExtent() const {
  if (!definition_) return;
  std::vector<std::string> labels;
  std::vector<std::string> descriptions;
  std::vector<uint32_t> pairs;
  definition_->GetAllLinks(labels, descriptions, pairs);
  VTreeNode* folder = FindTrajectoriesFolder();
  if (!folder) return;
  // Covering only widens, so both start empty: GetRange can arrive here while the bounds are still
  // set from an earlier run.
  time_range_ = VRange();
  bounds_ = VBoundingBox();

  for (uint32_t pair : pairs) {
    VData* a = FindTrajectory(*folder, labels[pair & 0xFFFF]);
    VData* b = FindTrajectory(*folder, labels[pair >> 16]);
    if (!a || !b) continue;
    // A link counts only where both its ends have data: ranges 1 to 100 and 40 to 200 add 40 to
    // 100. The bounds take each marker's whole box, not just the overlap.
    VRange overlap = a->GetRange();
    overlap.Intersect(b->GetRange());
    CoverRange(time_range_, overlap);
    CoverBox(bounds_, a->GetBounds());
    CoverBox(bounds_, b->GetBounds());
  }

  std::vector<VData*> points[4];
  std::vector<std::string> names;
  GetSegmentTrajectories(points, names);
  for (size_t i = 0; i < names.size(); ++i) {
    // Index i is the same segment in every list. The fourth trajectory may be null, so it takes no
    // part in the overlap and only adds its box below.
    VRange overlap = points[0][i]->GetRange();
    overlap.Intersect(points[1][i]->GetRange());
    overlap.Intersect(points[2][i]->GetRange());
    CoverRange(time_range_, overlap);
    // The space the segment's markers take: the union of their boxes.
    for (int k = 0; k < 4; ++k) {
      if (points[k][i]) CoverBox(bounds_, points[k][i]->GetBounds());
    }
  }
}
