#pragma once
// A display set of an MKR marker-set file shown over a trial's trajectories: sticks between
// labelled markers and segment figures. The MKR import rebuilds its definition whenever a report
// is read; only the data record is stored. Files know it as "VDataMKRDisplaySet".
//
// The node owns its definition (the marker-set file's display set, which lives with the MKR
// reader above the subject model and is reached here through VMKRDisplayDefinition). It finds
// the trajectories by label in the subject's "Trajectories" folder of its trial; the time range
// and bounds are worked out on first demand and then kept.
//
// Record (version 1): version byte, the data record (VData).
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataUnmapped.h"
#include "datamodel/VRange.h"

class VTreeNode;

// What a display set shows, as label names. Pairs are packed as the index of the earlier label
// in the lower 16 bits and that of the later one in the upper 16 bits.
class VMKRDisplayDefinition {
 public:
  virtual ~VMKRDisplayDefinition() = default;
  virtual std::string GetDefinitionName() const = 0;
  virtual std::unique_ptr<VMKRDisplayDefinition> CopyDefinition() const = 0;
  // Every label with its description, and the pairs of every segment and every label link.
  virtual void GetAllLinks(std::vector<std::string>& labels, std::vector<std::string>& descriptions,
                           std::vector<uint32_t>& pairs) const = 0;
  // The same with the pairs of the label links only.
  virtual void GetLabelLinks(std::vector<std::string>& labels,
                             std::vector<std::string>& descriptions,
                             std::vector<uint32_t>& pairs) const = 0;
  // The segments in order: name and label names.
  virtual void GetSegmentLabels(
      std::vector<std::pair<std::string, std::vector<std::string>>>& segments) const = 0;
};

class VDataTimeMKRDisplaySet : public VDataUnmapped {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  explicit VDataTimeMKRDisplaySet(std::string subject_name = {});
  // Owns the definition and is named after it.
  VDataTimeMKRDisplaySet(std::unique_ptr<VMKRDisplayDefinition> definition,
                         std::string subject_name);

  const std::string& GetSubjectName() const { return subject_name_; }
  const VMKRDisplayDefinition* GetDefinition() const { return definition_.get(); }

  // "Show Objects" (the default when added; greyed without an open report), then the data
  // object's commands.
  void BuildContextMenu(plat::menu::Menu& menu) override;
  // Workspace (kind 1): the marker set's 3-D display set (VSubjectModelServices); other kinds
  // none.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  // Worked out first while unset.
  const VRange& GetRange() const override;
  const VBoundingBox& GetBounds() const override;

  // The trial's Trajectories folder of the subject (or the trial's first one); null when the
  // node is in no trial or the trial has none.
  VTreeNode* FindTrajectoriesFolder() const;
  // Entry i of both lists is one stick: the later label's trajectory first, the earlier one's
  // second. Pairs whose labels are not both trajectories are left out.
  void GetStickTrajectories(std::vector<VData*>& first, std::vector<VData*>& second) const;
  // Segments of at least three labels whose first three are trajectories: the four trajectories
  // (the fourth null without a fourth label or trajectory) and the segment's name.
  void GetSegmentTrajectories(std::vector<VData*> (&points)[4],
                              std::vector<std::string>& names) const;
  // The range where linked trajectories overlap and the space they take.
  void ComputeExtent() const;

  std::string GetClassName() const override { return "VDataMKRDisplaySet"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataTimeMKRDisplaySet() override;

 private:
  VData* FindTrajectory(VTreeNode& folder, const std::string& label) const;

  std::unique_ptr<VMKRDisplayDefinition> definition_;
  std::string subject_name_;
  mutable VRange time_range_;
  mutable VBoundingBox bounds_;
};
