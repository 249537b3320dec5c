#pragma once
// Turns one static description of the CG stream into live nodes of the application's own data
// tree, and writes each frame's values into them.
//
// The tree under the root: a subject "Anonymous" with a "Time" folder holding the stream's time
// ("<rate> fps"); per described subject a subject folder with a "Skeleton" folder (holding a
// character "Display Set" and the segment folders, nested by parent), and a "Trajectories"
// folder with one live marker per described marker. Each segment folder also holds a model
// marker for every marker attached to it, following the live marker; markers attached to no
// segment go into the skeleton folder. A rebuild keeps the model marker of a name that the
// folder's attachments name again, and takes out the others.
//
// A rebuild reuses every folder and live object whose name (and element type) the new
// description still has, so that the views on them stay; what the description no longer names
// has its visuals detached and leaves the tree. Folders are found again by name and element type
// below their parent (never the parent itself). Segment folders are placed parents first; a
// segment whose parent is not described hangs under the skeleton, and a cycle of parents is
// broken at its first segment in record order. A reused segment whose old parent leaves the tree
// moves under its described parent.
//
// Frames: BeginFrame marks every live marker missing; ApplyFrame writes the frame number, the
// segment poses (millimetres in, metres held; the rotation as a rotation vector) and the
// reconstructed markers (present again). Ids the description does not hold are skipped; a
// segment item of an undescribed subject ends the frame there.
//
// The builder keeps a reference to each live object it writes into, so an object that the user
// deletes from the tree meanwhile is written harmlessly until the next description.
//
// User-interface thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "datamodel/VRef.h"

class IRealTimeApplication;
class VDataRealTimeMarker;
class VDataRealTimeSegment;
class VDataRealTimeTime;
struct VCGDynamicObjects;
struct VCGStaticObjects;

class VRTTreeBuilder {
 public:
  // Builds or updates the tree from the description.
  VRTTreeBuilder(IRealTimeApplication& application, const VCGStaticObjects& description);
  ~VRTTreeBuilder();
  VRTTreeBuilder(const VRTTreeBuilder&) = delete;
  VRTTreeBuilder& operator=(const VRTTreeBuilder&) = delete;

  void BeginFrame();
  void ApplyFrame(const VCGDynamicObjects& frame);

  // Frames per second of the latest description with a usable frame period (0 before one),
  // which the live traces read.
  static int32_t GetFrameRate();

  VDataRealTimeTime* GetTimeData() const { return time_.get(); }

 private:
  struct SRTSubjectEntry {
    std::map<uint32_t, VRef<VDataRealTimeSegment>> segments;
    std::map<uint32_t, VRef<VDataRealTimeMarker>> markers;
  };

  // Where an item of the latest frame went (null: nowhere). A stream sends its items in the same
  // order frame after frame, so that each is found again by its place in the frame and one
  // comparison of its ids; an item in another place is looked up by its ids.
  struct SPlaced {
    uint32_t subject_id = 0;
    uint32_t item_id = 0;
    void* data = nullptr;
  };

  void Build(const VCGStaticObjects& description);
  VDataRealTimeSegment* FindSegment(SRTSubjectEntry& entry, uint32_t subject_id,
                                    uint32_t segment_id, size_t place);
  VDataRealTimeMarker* FindMarker(uint32_t subject_id, uint32_t marker_id, size_t place);

  IRealTimeApplication& application_;
  std::map<uint32_t, SRTSubjectEntry> subjects_;
  VRef<VDataRealTimeTime> time_;
  // Every live marker of the description (held by subjects_), for the missing marks.
  std::vector<VDataRealTimeMarker*> live_markers_;
  std::vector<SPlaced> placed_segments_;
  std::vector<SPlaced> placed_markers_;
};
