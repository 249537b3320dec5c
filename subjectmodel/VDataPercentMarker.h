#pragma once
// A virtual marker on the line through two trajectories A and B, at a percentage of the way
// from A to B (tenths of a percent; values outside 0..1000 extrapolate). Its samples are
// computed on request from the sources' samples at the same frame.
//
// The sources are referred to by their key paths in the record. A marker read from a file binds
// them through the application's data lookup; a path that finds nothing adds "Could not find the
// node named ... in the data tree!" to the read's warnings and leaves that source empty.
//
// Ownership: the marker holds a reference to each source it has, so a source taken out of its
// folder lives as long as a marker computes from it. The sources' folders stay as they are.
//
// Record (version 1): version byte, the vector-series record, the references to A and B (each:
// version byte 1, a present flag and the key path), the percentage (i16).
//
// User-interface thread only.

#include <optional>
#include <string>

#include "datamodel/VDataTimeVectors.h"

class VDataPercentMarker : public VDataTimeVectors {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;
  static constexpr int16_t kDefaultPercentage = 300;

  VDataPercentMarker();
  // A new marker named `name` between A and B, put into the folder; the active report's data
  // bar shows it. The folder holds the marker; the pointer returned is not owned.
  static VDataPercentMarker* Create(VTreeNode& folder, VData* a, VData* b, const std::string& name,
                                    int16_t percentage);

  // The sources (not owned; observed while held). The marker's time range becomes the overlap
  // of theirs and its bounds are recomputed.
  void SetSources(VData* a, VData* b);
  VData* GetSourceA() const { return a_; }
  VData* GetSourceB() const { return b_; }
  int16_t GetPercentage() const { return percentage_; }
  void SetPercentage(int16_t tenths);
  const std::optional<std::string>& GetPathA() const { return path_a_; }
  const std::optional<std::string>& GetPathB() const { return path_b_; }

  int32_t GetValueCount() const override;
  bool HasValues() const override;
  // Values and a time range where the sources overlap.
  bool HasValue() const override;
  VUnit* GetUnit() const override;
  // a + (b - a) * percentage / 1000 at the frame; no value when a source or sample is missing.
  const VType& GetValueAt(int32_t index) const override;
  int Update(int code, VHint* hint) override;

  std::string GetClassName() const override { return "VDataPercentMarker"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataPercentMarker() override;
  // A source reference of the record.
  static void WriteSource(VObjectStreamer& stream, VData* source,
                          const std::optional<std::string>& path);
  static std::optional<std::string> ReadSource(VObjectStreamer& stream);
  // The data object of a path read from the stream: the current source when it has that path,
  // else the application's lookup; null (with the stream's warning) when nothing is found.
  static VData* BindSource(VObjectStreamer& stream, VData* current,
                           const std::optional<std::string>& path);
  // Forgets a source that goes; true when it was one of this marker's.
  virtual bool ForgetSource(VObservationNode* node);
  // Between A and B (percentages 0 to 1000) the union of their bounds; else the box of the
  // marker's own values.
  virtual void RecomputeBounds();
  // The time range becomes the overlap of its own and the series' range.
  void IntersectTimeRange(VData* source);
  // Names a new marker, puts it into the folder and has the data bar show it.
  void AddToFolder(VTreeNode& folder, const std::string& name);

 private:
  VData* a_ = nullptr;
  VData* b_ = nullptr;
  VRef<VData> held_a_;
  VRef<VData> held_b_;
  std::optional<std::string> path_a_;
  std::optional<std::string> path_b_;
  int16_t percentage_ = kDefaultPercentage;
  mutable VVector result_;
};
