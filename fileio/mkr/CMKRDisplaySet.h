#pragma once
// One display set of an MKR marker-set file: labels with descriptions, label links (drawn as
// sticks), segments (named groups of labels) and segment links, each in order of definition.
// Links and segments refer to the set's own label entries and segments; names are unique within
// a set and every lookup by name ignores case. A copy is deep: its references point into the
// copy.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "subjectmodel/VDataTimeMKRDisplaySet.h"

struct CMKRLabelEntry {
  std::string name;
  std::string description;
};

// An ordered list of label entries of one set (not owned).
class CMKRLabelLink {
 public:
  CMKRLabelLink() = default;
  virtual ~CMKRLabelLink() = default;

  void Add(CMKRLabelEntry* entry) { entries_.push_back(entry); }
  const std::vector<CMKRLabelEntry*>& GetEntries() const { return entries_; }
  size_t GetCount() const { return entries_.size(); }
  // Replaces the array's content by the label names, in order.
  void GetLabels(std::vector<std::string>& names) const;
  bool Contains(const CMKRLabelEntry* entry) const;
  // The same number of entries, each of them held by the other.
  bool IsSameAs(const CMKRLabelLink& other) const;

 protected:
  std::vector<CMKRLabelEntry*> entries_;
};

class CMKRSegment : public CMKRLabelLink {
 public:
  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  std::string name_;
};

// An ordered list of segments of one set (not owned).
class CMKRSegmentLink {
 public:
  void Add(CMKRSegment* segment) { segments_.push_back(segment); }
  const std::vector<CMKRSegment*>& GetSegments() const { return segments_; }
  size_t GetCount() const { return segments_.size(); }
  // Re-points references from one segment to another.
  void Replace(const CMKRSegment* old_segment, CMKRSegment* new_segment);

 private:
  std::vector<CMKRSegment*> segments_;
};

class CMKRDisplaySet : public VMKRDisplayDefinition {
 public:
  explicit CMKRDisplaySet(std::string name = {});
  CMKRDisplaySet(const CMKRDisplaySet& other);
  virtual CMKRDisplaySet& operator=(const CMKRDisplaySet& other);
  ~CMKRDisplaySet() override;

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool IsEmpty() const { return empty_; }
  // Deletes every entry, link and segment and empties the name.
  void Clear();

  // A label of a name already here replaces its description (the new entry is dropped).
  void AddLabel(std::unique_ptr<CMKRLabelEntry> entry);
  void AddLabelLink(std::unique_ptr<CMKRLabelLink> link);
  // A segment of a name already here takes the old one's place; segment links follow it.
  void AddSegment(std::unique_ptr<CMKRSegment> segment);
  void AddSegmentLink(std::unique_ptr<CMKRSegmentLink> link);

  CMKRLabelEntry* FindLabel(const std::string& name) const;
  CMKRSegment* FindSegment(const std::string& name) const;
  // Iterates the segments in order; null at the end.
  CMKRSegment* GetFirstSegment();
  CMKRSegment* GetNextSegment();

  const std::vector<std::unique_ptr<CMKRLabelEntry>>& GetLabelEntries() const { return labels_; }
  const std::vector<std::unique_ptr<CMKRLabelLink>>& GetLabelLinkList() const {
    return label_links_;
  }
  const std::vector<std::unique_ptr<CMKRSegment>>& GetSegments() const { return segments_; }
  const std::vector<std::unique_ptr<CMKRSegmentLink>>& GetSegmentLinks() const {
    return segment_links_;
  }

  void GetLabelNames(std::vector<std::string>& names) const;
  // For each segment, then each label link, that holds the entry: the names of its other labels.
  void CollectLinkedLabels(const CMKRLabelEntry* entry,
                           std::vector<std::vector<std::string>>& lists) const;

  // --- the definition a display-set node shows
  std::string GetDefinitionName() const override { return name_; }
  std::unique_ptr<VMKRDisplayDefinition> CopyDefinition() const override;
  // Every label's name and description; then for every segment and afterwards every label
  // link, one pair per two of its labels (earlier index low, later index high).
  void GetAllLinks(std::vector<std::string>& labels, std::vector<std::string>& descriptions,
                   std::vector<uint32_t>& pairs) const override;
  void GetLabelLinks(std::vector<std::string>& labels, std::vector<std::string>& descriptions,
                     std::vector<uint32_t>& pairs) const override;
  void GetSegmentLabels(
      std::vector<std::pair<std::string, std::vector<std::string>>>& segments) const override;

 private:
  void CollectLabels(std::vector<std::string>& labels,
                     std::vector<std::string>& descriptions) const;
  static void AppendPairs(const CMKRLabelLink& link, const std::vector<std::string>& labels,
                          std::vector<uint32_t>& pairs);

  std::string name_;
  std::vector<std::unique_ptr<CMKRLabelEntry>> labels_;
  std::vector<std::unique_ptr<CMKRLabelLink>> label_links_;
  std::vector<std::unique_ptr<CMKRSegment>> segments_;
  std::vector<std::unique_ptr<CMKRSegmentLink>> segment_links_;
  bool empty_ = true;
  size_t segment_cursor_ = 0;
};
