// The live part of the application's data tree: built from the stream's static description and
// fed with its frames.
#include "realtime/VRTTreeBuilder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "datamodel/VVisual.h"
#include "foundation/RotationConversions.h"
#include "platform/res/ResourceModule.h"
#include "realtime/IRealTimeApplication.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VDataRealTimeMarker.h"
#include "realtime/VDataRealTimeSegment.h"
#include "realtime/VDataRealTimeTime.h"
#include "resources/strings/RealtimeStrings.h"
#include "scene3d/VVisualS3d.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataPercentMarker.h"

namespace {

using QuelmCGStream::SSegmentInfo;

// Ticks per second of the stream's clock.
constexpr int64_t kStreamClock = 135000000;
constexpr double kMillimetres = 1000.0;

std::atomic<int32_t> g_frame_rate{0};

std::string Text(uint32_t id) { return plat::res::load_string(id); }

bool HasName(const VTreeNode& node, const std::string& name) {
  const auto& saved = node.GetSavedName();
  return (saved && *saved == name) || node.GetDisplayName() == name;
}

// A folder of the type and name below the parent (the parent itself not included), depth first.
VTreeNode* FindBelow(VTreeNode& parent, uint32_t type, const std::string& name) {
  for (int32_t i = 0; i < parent.GetChildCount(); ++i) {
    VTreeNode* child = parent.GetChild(i);
    if (child->GetElementType() == type && HasName(*child, name)) return child;
    if (VTreeNode* found = FindBelow(*child, type, name)) return found;
  }
  return nullptr;
}

// The folder of the type and name below the parent, made and appended when there is none.
VTreeNode* PlaceByName(VTreeNode& parent, uint32_t type, const std::string& name) {
  if (VTreeNode* found = FindBelow(parent, type, name)) return found;
  VRef<VTreeNode> node = MakeRef<VTreeNode>(name, type);
  parent.AddChild(node.get(), true);
  return node.get();
}

// Takes the first folder of that name out of the stale set.
template <typename Node>
Node* TakeStale(std::vector<Node*>& stale, const std::string& name) {
  auto it = std::find_if(stale.begin(), stale.end(),
                         [&](Node* node) { return node->GetDisplayName() == name; });
  if (it == stale.end()) return nullptr;
  Node* node = *it;
  stale.erase(it);
  return node;
}

// The folder of the type named so among the stale ones, reused where it is; otherwise a new one
// appended to the parent.
VTreeNode* PlaceAmongStale(std::vector<VTreeNode*>& stale, VTreeNode& parent, uint32_t type,
                           const std::string& name) {
  if (VTreeNode* found = TakeStale(stale, name)) return found;
  VRef<VTreeNode> node = MakeRef<VTreeNode>(name, type);
  parent.AddChild(node.get(), true);
  return node.get();
}

bool IsObservedBy(const VObservationNode& subject, const VObservationNode* node) {
  VObservationNode::Position pos = 0;
  for (VObservationNode* o = subject.GetFirstObserver(pos); o; o = subject.GetNextObserver(pos)) {
    if (o == node) return true;
  }
  return false;
}

// Takes every visual that shows the object out of its visual tree, before the object leaves the
// data tree, but for those that keep their place awaiting the node again (traces, 3-D objects). A
// removal may delete a visual and with it other observers, so each observer is checked again before
// it is touched.
void DetachVisuals(VData* data) {
  if (!data) return;
  std::vector<VObservationNode*> observers;
  VObservationNode::Position pos = 0;
  for (VObservationNode* o = data->GetFirstObserver(pos); o; o = data->GetNextObserver(pos))
    observers.push_back(o);
  for (VObservationNode* o : observers) {
    if (!IsObservedBy(*data, o)) continue;
    auto* visual = dynamic_cast<VVisual*>(o);
    VVisual* parent = visual ? visual->GetParentVisual() : nullptr;
    if (!parent) continue;
    // A trace keeps its place in its graph, to show the node again once the stream describes it.
    if (visual->AwaitAgain(*data)) continue;
    if (dynamic_cast<VVisualS3d*>(visual)) {
      // Held while its parent lets it go.
      visual->AddRef();
      parent->RemoveChild(visual);
      visual->Release();
    } else {
      parent->RemoveChild(visual);
    }
  }
}

void DetachFolderVisuals(VTreeNode& folder) {
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) DetachVisuals(folder.GetData(i));
  if (auto* segment = dynamic_cast<VTreeNodeSegment*>(&folder))
    DetachVisuals(segment->GetSegmentData());
}

void DetachSubtreeVisuals(VTreeNode& folder) {
  DetachFolderVisuals(folder);
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) DetachSubtreeVisuals(*folder.GetChild(i));
}

// A virtual point made on live markers holds its sources: a marker that left the stream, taken
// out of its folder, lives on in the point alone, and its values no longer change. Once the
// stream describes a marker of that name in the folder again, the point computes from it.
void RebindVirtualPoints(VTreeNode& folder) {
  const auto held_in_folder = [&folder](VData* data) {
    for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
      if (folder.GetData(i) == data) return true;
    }
    return false;
  };
  const auto described = [&](VData* source) -> VData* {
    auto* marker = dynamic_cast<VDataRealTimeMarker*>(source);
    if (marker == nullptr || held_in_folder(marker)) return source;
    const std::string name = marker->GetDisplayName();
    for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
      auto* live = dynamic_cast<VDataRealTimeMarker*>(folder.GetData(i));
      if (live != nullptr && live->GetDisplayName() == name) return live;
    }
    return source;
  };
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
    auto* point = dynamic_cast<VDataPercentMarker*>(folder.GetData(i));
    if (point == nullptr) continue;
    VData* a = described(point->GetSourceA());
    VData* b = described(point->GetSourceB());
    if (a != point->GetSourceA() || b != point->GetSourceB()) point->SetSources(a, b);
  }
}

// Segments nest no deeper below the skeleton than this: a body's chain of segments is far
// shorter, and a folder nested deeper would exhaust the stack of every walk down the tree. A
// segment that would lie deeper hangs from the skeleton.
constexpr int32_t kMaxSegmentDepth = 100;

// Folders from the skeleton down to the folder (1 for the skeleton's own children); the limit
// when the folder lies that deep or not below the skeleton.
int32_t DepthBelow(const VTreeNode* folder, const VTreeNode* skeleton) {
  int32_t depth = 0;
  for (const VTreeNode* up = folder; up != skeleton; up = up->GetParent()) {
    if (up == nullptr || ++depth >= kMaxSegmentDepth) return kMaxSegmentDepth;
  }
  return depth;
}

// Levels of folders below the folder (0 for one without children).
int32_t Height(const VTreeNode& folder) {
  int32_t height = 0;
  for (int32_t i = 0; i < folder.GetChildCount(); ++i)
    height = std::max(height, 1 + Height(*folder.GetChild(i)));
  return height;
}

// Whether the folder is the other one or lies below it.
bool IsWithin(const VTreeNode* folder, const VTreeNode* other) {
  for (const VTreeNode* up = folder; up; up = up->GetParent()) {
    if (up == other) return true;
  }
  return false;
}

bool IsBelowAny(VTreeNode* node, VTreeNode* top, const std::set<VTreeNode*>& folders) {
  for (VTreeNode* up = node->GetParent(); up && up != top; up = up->GetParent()) {
    if (folders.count(up)) return true;
  }
  return false;
}

// The subject's segments, every one after its parent. A segment whose parent is not among them
// is ready at once; segments whose parents form a cycle follow in record order.
std::vector<const SSegmentInfo*> ParentsFirst(const std::vector<SSegmentInfo>& segments) {
  std::set<uint32_t> described;
  for (const SSegmentInfo& segment : segments) described.insert(segment.segment_id);
  std::vector<const SSegmentInfo*> ordered;
  std::vector<bool> placed(segments.size(), false);
  std::set<uint32_t> placed_ids;
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < segments.size(); ++i) {
      const SSegmentInfo& segment = segments[i];
      if (placed[i]) continue;
      const uint32_t parent = segment.parent_id;
      if (parent != 0 && described.count(parent) && !placed_ids.count(parent)) continue;
      placed[i] = true;
      placed_ids.insert(segment.segment_id);
      ordered.push_back(&segment);
      progress = true;
    }
  }
  for (size_t i = 0; i < segments.size(); ++i) {
    if (!placed[i]) ordered.push_back(&segments[i]);
  }
  return ordered;
}

std::vector<VDataMarker*> ModelMarkersOf(VTreeNode& folder) {
  std::vector<VDataMarker*> markers;
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
    if (auto* marker = dynamic_cast<VDataMarker*>(folder.GetData(i))) markers.push_back(marker);
  }
  return markers;
}

// The live segment data of a segment folder, made when the folder holds another kind.
VDataRealTimeSegment* RealTimeSegmentOf(VTreeNodeSegment& folder) {
  if (auto* data = dynamic_cast<VDataRealTimeSegment*>(folder.GetSegmentData())) return data;
  VRef<VDataRealTimeSegment> data = MakeRef<VDataRealTimeSegment>();
  folder.SetSegmentData(data);
  return data.get();
}

}  // namespace

int32_t VRTTreeBuilder::GetFrameRate() { return g_frame_rate.load(); }

VRTTreeBuilder::VRTTreeBuilder(IRealTimeApplication& application,
                               const VCGStaticObjects& description)
    : application_(application) {
  application_.LockDataBarDrawing(true);
  Build(description);
  application_.LockDataBarDrawing(false);
}

VRTTreeBuilder::~VRTTreeBuilder() = default;

void VRTTreeBuilder::Build(const VCGStaticObjects& description) {
  VDataSource& source = application_.GetRealTimeDataSource();
  VTreeNode& root = *source.GetRoot();
  // A live graph in a report stores its node's key path, which is looked up from the root's key:
  // the live tree's root carries it (its shown name stays), so that a report opened again while
  // the stream runs finds its live nodes.
  if (root.GetKey() != std::string(1, VDataSource::kPrefix))
    source.SetRootName(root.GetName(false));
  std::vector<VTreeNode*> stale_subjects;
  root.CollectNodesOfType(element_type::kSubjectData, stale_subjects);

  // A description without a usable period keeps the rate of the one before.
  const int64_t period = description.stream_info.period;
  if (period > 0) g_frame_rate.store(static_cast<int32_t>(kStreamClock / period));
  const int32_t rate = g_frame_rate.load();

  // The stream's time.
  VTreeNode* time_subject = PlaceAmongStale(stale_subjects, root, element_type::kSubjectData,
                                            Text(resources::ids::kRealTimeAnonymousSubject));
  VTreeNode* time_folder =
      PlaceByName(*time_subject, element_type::kTime, Text(element_type::kTime));
  VDataRealTimeTime* time = time_folder->GetDataCount() > 0
                                ? dynamic_cast<VDataRealTimeTime*>(time_folder->GetData(0))
                                : nullptr;
  if (!time) {
    VRef<VDataRealTimeTime> made = MakeRef<VDataRealTimeTime>();
    time_folder->AddElement(made.get());
    time = made.get();
  }
  time->SetName(std::to_string(rate) + " fps");
  time->SetScale(0, 1.0);
  time_ = VRef<VDataRealTimeTime>(time);

  for (const QuelmCGStream::VSubjectInfo& info : description.subjects) {
    VTreeNode* subject =
        PlaceAmongStale(stale_subjects, root, element_type::kSubjectData, info.name);
    SRTSubjectEntry& entry = subjects_[info.subject_id];
    VTreeNode* skeleton =
        PlaceByName(*subject, element_type::kSkeleton, Text(element_type::kSkeleton));

    const std::string display_set_name = Text(resources::ids::kRealTimeDisplaySet);
    if (!dynamic_cast<VDataCharacter*>(skeleton->FindData(display_set_name, false, false))) {
      VRef<VDataCharacter> character = MakeRef<VDataCharacter>(true);
      character->SetName(display_set_name);
      skeleton->AddElement(character.get());
    }

    // The model markers of the previous build, by folder: those the attachments name again are
    // kept, the others leave once the attachments are placed.
    std::map<VTreeNode*, std::vector<VDataMarker*>> earlier_models;
    earlier_models[skeleton] = ModelMarkersOf(*skeleton);

    // Segments, parents first.
    std::vector<VTreeNode*> collected;
    skeleton->CollectNodesOfType(element_type::kSegment, collected);
    std::vector<VTreeNodeSegment*> stale_segments;
    for (VTreeNode* node : collected) {
      if (auto* segment = dynamic_cast<VTreeNodeSegment*>(node)) stale_segments.push_back(segment);
    }
    std::map<uint32_t, VTreeNode*> parents{{0, skeleton}};
    std::vector<std::pair<const SSegmentInfo*, VTreeNodeSegment*>> placed;
    for (const SSegmentInfo* record : ParentsFirst(info.segments)) {
      VTreeNodeSegment* node = TakeStale(stale_segments, record->name);
      if (!node) {
        VRef<VTreeNodeSegment> made = MakeRef<VTreeNodeSegment>(true);
        made->SetName(record->name);
        auto parent = parents.find(record->parent_id);
        VTreeNode* target = parent != parents.end() ? parent->second : skeleton;
        if (DepthBelow(target, skeleton) >= kMaxSegmentDepth) target = skeleton;
        target->AddChild(made.get(), true);
        node = made.get();
      }
      // The folder keeps only the model markers that may be attached again.
      std::vector<VData*> others;
      for (int32_t i = 0; i < node->GetDataCount(); ++i) {
        if (!dynamic_cast<VDataMarker*>(node->GetData(i))) others.push_back(node->GetData(i));
      }
      for (VData* other : others) {
        DetachVisuals(other);
        node->RemoveElement(other);
      }
      earlier_models[node] = ModelMarkersOf(*node);
      VDataRealTimeSegment* data = RealTimeSegmentOf(*node);
      data->SetName(record->name);
      for (uint8_t i = 0; i < 3; ++i) data->SetScale(i, kMillimetres);
      for (uint8_t i = 3; i < 6; ++i) data->SetScale(i, 1.0);
      const auto& b = record->bounds;
      data->SetBounds(VVector(b[0] * 0.001, b[1] * 0.001, b[2] * 0.001),
                      VVector(b[3] * 0.001, b[4] * 0.001, b[5] * 0.001));
      // Id 0 names the skeleton as a parent, whatever segment the server numbers so.
      if (record->segment_id != 0) parents[record->segment_id] = node;
      entry.segments[record->segment_id] = VRef<VDataRealTimeSegment>(data);
      placed.emplace_back(record, node);
    }

    // A reused segment below a segment that leaves moves under its described parent first.
    const std::set<VTreeNode*> leaving(stale_segments.begin(), stale_segments.end());
    for (auto& [record, node] : placed) {
      if (!IsBelowAny(node, skeleton, leaving)) continue;
      VRef<VTreeNode> held = skeleton->RemoveChild(node);
      if (!held) continue;
      auto parent = parents.find(record->parent_id);
      VTreeNode* target = parent != parents.end() ? parent->second : skeleton;
      // A parent that came out with the folder (parent ids that name each other) would make the
      // folder its own ancestor.
      if (IsWithin(target, node) || IsBelowAny(target, skeleton, leaving) ||
          target->GetParent() == nullptr ||
          DepthBelow(target, skeleton) + 1 + Height(*node) > kMaxSegmentDepth)
        target = skeleton;
      target->AddChild(held.get(), true);
    }

    // Segments no longer described: visuals first, then the folders. Each is held until all are
    // out, since one may lie below another.
    std::vector<VRef<VTreeNode>> going(stale_segments.begin(), stale_segments.end());
    for (VTreeNodeSegment* node : stale_segments) DetachFolderVisuals(*node);
    for (VTreeNodeSegment* node : stale_segments) skeleton->RemoveChild(node);
    going.clear();

    // Markers, reused by name.
    VTreeNode* trajectories =
        PlaceByName(*subject, element_type::kTrajectories, Text(element_type::kTrajectories));
    std::vector<VDataRealTimeMarker*> existing;
    for (int32_t i = 0; i < trajectories->GetDataCount(); ++i) {
      if (auto* marker = dynamic_cast<VDataRealTimeMarker*>(trajectories->GetData(i)))
        existing.push_back(marker);
    }
    for (const QuelmCGStream::SMarkerInfo& record : info.markers) {
      VDataRealTimeMarker* marker = TakeStale(existing, record.name);
      if (!marker) {
        VRef<VDataRealTimeMarker> made = MakeRef<VDataRealTimeMarker>();
        made->SetName(record.name);
        trajectories->AddElement(made.get());
        marker = made.get();
      }
      for (uint8_t i = 0; i < 3; ++i) marker->SetScale(i, kMillimetres);
      entry.markers[record.marker_id] = VRef<VDataRealTimeMarker>(marker);
    }
    for (VDataRealTimeMarker* marker : existing) {
      DetachVisuals(marker);
      trajectories->RemoveElement(marker);
    }
    RebindVirtualPoints(*trajectories);

    // Model markers that follow the live ones, in the segment they are attached to: the one of
    // the same name there is kept, so that what shows it stays.
    for (const QuelmCGStream::SMarkerAttachment& attachment : info.attachments) {
      auto parent = parents.find(attachment.segment_id);
      auto live = entry.markers.find(attachment.marker_id);
      if (parent == parents.end() || live == entry.markers.end()) continue;
      const std::string& name = live->second->GetDisplayName();
      VDataMarker* marker = TakeStale(earlier_models[parent->second], name);
      if (!marker) {
        VRef<VDataMarker> made = MakeRef<VDataMarker>();
        made->SetName(name);
        parent->second->AddElement(made.get());
        marker = made.get();
      }
      marker->SetRealTimeSource(live->second.get());
    }
    for (auto& [folder, left] : earlier_models) {
      for (VDataMarker* marker : left) {
        DetachVisuals(marker);
        folder->RemoveElement(marker);
      }
    }
  }

  // Subjects no longer described.
  std::vector<VRef<VTreeNode>> going(stale_subjects.begin(), stale_subjects.end());
  for (VTreeNode* node : stale_subjects) DetachSubtreeVisuals(*node);
  for (VTreeNode* node : stale_subjects) {
    node->DeleteContents();
    root.RemoveChild(node);
  }

  live_markers_.clear();
  for (auto& [subject_id, entry] : subjects_) {
    for (auto& [marker_id, marker] : entry.markers) live_markers_.push_back(marker.get());
  }
  placed_segments_.clear();
  placed_markers_.clear();
}

void VRTTreeBuilder::BeginFrame() {
  for (VDataRealTimeMarker* marker : live_markers_) marker->SetMissing();
}

VDataRealTimeSegment* VRTTreeBuilder::FindSegment(SRTSubjectEntry& entry, uint32_t subject_id,
                                                  uint32_t segment_id, size_t place) {
  if (place >= placed_segments_.size()) placed_segments_.resize(place + 1);
  SPlaced& placed = placed_segments_[place];
  if (placed.subject_id != subject_id || placed.item_id != segment_id || !placed.data) {
    auto segment = entry.segments.find(segment_id);
    placed = {subject_id, segment_id,
              segment == entry.segments.end() ? nullptr : segment->second.get()};
  }
  return static_cast<VDataRealTimeSegment*>(placed.data);
}

VDataRealTimeMarker* VRTTreeBuilder::FindMarker(uint32_t subject_id, uint32_t marker_id,
                                                size_t place) {
  if (place >= placed_markers_.size()) placed_markers_.resize(place + 1);
  SPlaced& placed = placed_markers_[place];
  if (placed.subject_id != subject_id || placed.item_id != marker_id || !placed.data) {
    VDataRealTimeMarker* found = nullptr;
    auto entry = subjects_.find(subject_id);
    if (entry != subjects_.end()) {
      auto marker = entry->second.markers.find(marker_id);
      if (marker != entry->second.markers.end()) found = marker->second.get();
    }
    placed = {subject_id, marker_id, found};
  }
  return static_cast<VDataRealTimeMarker*>(placed.data);
}

void VRTTreeBuilder::ApplyFrame(const VCGDynamicObjects& frame) {
  if (time_) time_->SetComponent(static_cast<double>(frame.frame_info.frame_number), 0);

  size_t place = 0;
  for (const QuelmCGStream::VGlobalSegments& item : frame.global_segments) {
    auto entry = subjects_.find(item.subject_id);
    if (entry == subjects_.end()) return;
    for (const QuelmCGStream::SGlobalSegment& pose : item.segments) {
      VDataRealTimeSegment* data =
          FindSegment(entry->second, item.subject_id, pose.segment_id, place++);
      if (data) data->SetPose(pose.origin, RotationVectorFromMatrix(pose.rotation.data()));
    }
  }

  place = 0;
  for (const QuelmCGStream::SLabeledRecon& recon : frame.labeled_recons.recons) {
    if (VDataRealTimeMarker* marker = FindMarker(recon.subject_id, recon.marker_id, place++))
      marker->SetPresent(recon.position);
  }
}
