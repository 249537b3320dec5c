/*
 * Keeps the labels, segments and links of one display set and turns them into plain names and
 * index pairs. The set owns all four lists, while links and segments hold bare pointers into the
 * label and segment lists. Content therefore goes in bottom-up: labels, then the segments and
 * links that use them, then the segment links. Adding a name that exists keeps those pointers
 * valid, by updating the label in place or by re-pointing the segment links. The outgoing arrays
 * replace pointers by names or by positions in the label list.
 */
#include "fileio/mkr/CMKRDisplaySet.h"

#include <algorithm>
#include <utility>

#include "platform/files/NameCase.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return plat::files::equal_ignoring_case(a, b);
}

// The first label of that name in the array, ignoring case; -1 when none.
int32_t IndexOfLabel(const std::vector<std::string>& labels, const std::string& name) {
  for (size_t i = 0; i < labels.size(); ++i) {
    if (SameName(labels[i], name)) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- links and segments

void CMKRLabelLink::GetLabels(std::vector<std::string>& names) const {
  names.clear();
  // A null entry gives an empty name, so each name keeps the position of its entry.
  for (const CMKRLabelEntry* entry : entries_) names.push_back(entry ? entry->name : std::string());
}

bool CMKRLabelLink::Contains(const CMKRLabelEntry* entry) const {
  // Compares pointers, not names: an entry of the same name in a copied set is not found.
  return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
}

// Order does not count: LASI, RASI is the same link as RASI, LASI. Because entries are compared by
// pointer, links with entries from two different sets differ even where the names agree.
bool CMKRLabelLink::IsSameAs(const CMKRLabelLink& other) const {
  if (entries_.size() != other.entries_.size()) return false;
  for (const CMKRLabelEntry* entry : entries_) {
    if (!other.Contains(entry)) return false;
  }
  return true;
}

void CMKRSegmentLink::Replace(const CMKRSegment* old_segment, CMKRSegment* new_segment) {
  for (CMKRSegment*& segment : segments_) {
    // The loop runs on after a match, as a link may hold the same segment more than once.
    if (segment == old_segment) segment = new_segment;
  }
}

// ---------------------------------------------------------------- the set

CMKRDisplaySet::CMKRDisplaySet(std::string name) : name_(std::move(name)) {}

CMKRDisplaySet::CMKRDisplaySet(const CMKRDisplaySet& other) : VMKRDisplayDefinition() {
  *this = other;
}

CMKRDisplaySet::~CMKRDisplaySet() = default;

CMKRDisplaySet& CMKRDisplaySet::operator=(const CMKRDisplaySet& other) {
  // Without this test a set assigned to itself would be cleared before it could be copied.
  if (this == &other) return *this;
  Clear();
  // Labels go first because the links and segments below look up their entries by name in this
  // set. Copying the pointers instead would leave them aimed at entries the other set owns and may
  // delete.
  for (const auto& entry : other.labels_) AddLabel(std::make_unique<CMKRLabelEntry>(*entry));
  for (const auto& link : other.label_links_) {
    auto copy = std::make_unique<CMKRLabelLink>();
    for (const CMKRLabelEntry* entry : link->GetEntries())
      copy->Add(entry ? FindLabel(entry->name) : nullptr);
    AddLabelLink(std::move(copy));
  }
  for (const auto& segment : other.segments_) {
    auto copy = std::make_unique<CMKRSegment>();
    copy->SetName(segment->GetName());
    for (const CMKRLabelEntry* entry : segment->GetEntries())
      copy->Add(entry ? FindLabel(entry->name) : nullptr);
    AddSegment(std::move(copy));
  }
  // Has to follow the segments, which are looked up by name in this set in the same way. A null
  // reference is copied as null, so the others keep their positions.
  for (const auto& link : other.segment_links_) {
    auto copy = std::make_unique<CMKRSegmentLink>();
    for (const CMKRSegment* segment : link->GetSegments())
      copy->Add(segment ? FindSegment(segment->GetName()) : nullptr);
    AddSegmentLink(std::move(copy));
  }
  name_ = other.name_;
  empty_ = other.empty_;
  return *this;
}

void CMKRDisplaySet::Clear() {
  // What holds pointers goes before what it points to: segment links before segments, both kinds
  // of label list before the labels.
  segment_links_.clear();
  segments_.clear();
  label_links_.clear();
  labels_.clear();
  name_.clear();
  empty_ = true;
  segment_cursor_ = 0;
}

void CMKRDisplaySet::AddLabel(std::unique_ptr<CMKRLabelEntry> entry) {
  if (!entry) return;
  empty_ = false;
  // The existing entry stays where it is, since links and segments may point to it. Only the
  // description changes: adding "lasi" after "LASI" keeps the spelling "LASI", and an empty new
  // description empties the old one.
  if (CMKRLabelEntry* existing = FindLabel(entry->name)) {
    existing->description = entry->description;
    return;
  }
  labels_.push_back(std::move(entry));
}

void CMKRDisplaySet::AddLabelLink(std::unique_ptr<CMKRLabelLink> link) {
  if (!link) return;
  empty_ = false;
  label_links_.push_back(std::move(link));
}

void CMKRDisplaySet::AddSegment(std::unique_ptr<CMKRSegment> segment) {
  if (!segment) return;
  empty_ = false;
  for (std::unique_ptr<CMKRSegment>& existing : segments_) {
    if (!SameName(existing->GetName(), segment->GetName())) continue;
    // The links made before follow the segment of that name.
    for (auto& link : segment_links_) link->Replace(existing.get(), segment.get());
    // This frees the old segment, so the links must have been re-pointed by now, and a pointer to
    // it obtained earlier from FindSegment is dead. The new segment keeps the old one's place in
    // the order.
    existing = std::move(segment);
    return;
  }
  segments_.push_back(std::move(segment));
}

void CMKRDisplaySet::AddSegmentLink(std::unique_ptr<CMKRSegmentLink> link) {
  if (!link) return;
  empty_ = false;
  segment_links_.push_back(std::move(link));
}

CMKRLabelEntry* CMKRDisplaySet::FindLabel(const std::string& name) const {
  for (const auto& entry : labels_) {
    if (SameName(entry->name, name)) return entry.get();
  }
  return nullptr;
}

CMKRSegment* CMKRDisplaySet::FindSegment(const std::string& name) const {
  for (const auto& segment : segments_) {
    if (SameName(segment->GetName(), name)) return segment.get();
  }
  return nullptr;
}

CMKRSegment* CMKRDisplaySet::GetFirstSegment() {
  segment_cursor_ = 0;
  return GetNextSegment();
}

CMKRSegment* CMKRDisplaySet::GetNextSegment() {
  // The position belongs to the set, so two loops over the same set at once would disturb each
  // other. At the end it is not advanced, and further calls keep returning null until
  // GetFirstSegment starts again.
  if (segment_cursor_ >= segments_.size()) return nullptr;
  return segments_[segment_cursor_++].get();
}

void CMKRDisplaySet::GetLabelNames(std::vector<std::string>& names) const {
  names.clear();
  for (const auto& entry : labels_) names.push_back(entry->name);
}

// Appends to the lists without clearing them. With a segment of LASI, RASI and LPSI, asking for
// RASI adds the list LASI, LPSI; a segment or link holding only the entry itself adds an empty
// list.
void CMKRDisplaySet::CollectLinkedLabels(const CMKRLabelEntry* entry,
                                         std::vector<std::vector<std::string>>& lists) const {
  auto collect = [&](const CMKRLabelLink& link) {
    if (!link.Contains(entry)) return;
    std::vector<std::string> others;
    for (const CMKRLabelEntry* other : link.GetEntries()) {
      if (other && other != entry) others.push_back(other->name);
    }
    lists.push_back(std::move(others));
  };
  for (const auto& segment : segments_) collect(*segment);
  for (const auto& link : label_links_) collect(*link);
}

std::unique_ptr<VMKRDisplayDefinition> CMKRDisplaySet::CopyDefinition() const {
  return std::make_unique<CMKRDisplaySet>(*this);
}

void CMKRDisplaySet::CollectLabels(std::vector<std::string>& labels,
                                   std::vector<std::string>& descriptions) const {
  labels.clear();
  descriptions.clear();
  for (const auto& entry : labels_) {
    labels.push_back(entry->name);
    descriptions.push_back(entry->description);
  }
}

// Turns one segment or link into pairs of label positions, each label with each one after it, so n
// labels give n(n-1)/2 pairs. Labels at positions 0, 1 and 2 give 0-1, 0-2 and 1-2. A single label
// gives none.
void CMKRDisplaySet::AppendPairs(const CMKRLabelLink& link, const std::vector<std::string>& labels,
                                 std::vector<uint32_t>& pairs) {
  std::vector<int32_t> indices;
  for (const CMKRLabelEntry* entry : link.GetEntries()) {
    // Null entries and names not in the array are left out before pairing, so they cannot produce
    // a pair.
    const int32_t index = entry ? IndexOfLabel(labels, entry->name) : -1;
    if (index >= 0) indices.push_back(index);
  }
  for (size_t i = 0; i < indices.size(); ++i) {
    for (size_t j = i + 1; j < indices.size(); ++j) {
      // Low and high follow the order in the link, not the size of the index: position 5 followed
      // by position 2 gives 0x00020005.
      pairs.push_back((static_cast<uint32_t>(indices[i]) & 0xFFFF) |
                      (static_cast<uint32_t>(indices[j]) << 16));
    }
  }
}

void CMKRDisplaySet::GetAllLinks(std::vector<std::string>& labels,
                                 std::vector<std::string>& descriptions,
                                 std::vector<uint32_t>& pairs) const {
  // The labels must be filled first, because AppendPairs looks up its indices in that array. Two
  // labels that share both a segment and a link give their pair twice.
  CollectLabels(labels, descriptions);
  pairs.clear();
  for (const auto& segment : segments_) AppendPairs(*segment, labels, pairs);
  for (const auto& link : label_links_) AppendPairs(*link, labels, pairs);
}

void CMKRDisplaySet::GetLabelLinks(std::vector<std::string>& labels,
                                   std::vector<std::string>& descriptions,
                                   std::vector<uint32_t>& pairs) const {
  CollectLabels(labels, descriptions);
  pairs.clear();
  for (const auto& link : label_links_) AppendPairs(*link, labels, pairs);
}

void CMKRDisplaySet::GetSegmentLabels(
    std::vector<std::pair<std::string, std::vector<std::string>>>& segments) const {
  segments.clear();
  for (const auto& segment : segments_) {
    std::vector<std::string> names;
    segment->GetLabels(names);
    segments.emplace_back(segment->GetName(), std::move(names));
  }
}
