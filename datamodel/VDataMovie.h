#pragma once
// A movie file of the report, shown from a time offset; its display name is the file path,
// stored relative to the report folder and found again when read (the person is told when the
// file cannot be found).
//
// Record (version 1): version byte, the data record (VData), file path, time offset (f64).
//
// User-interface thread only.

#include <string>

#include "datamodel/VDataMapped.h"

class VDataMovie : public VDataMapped {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  VDataMovie() = default;
  VDataMovie(std::string file_path, double time_offset);

  const std::string& GetFilePath() const { return file_path_; }
  double GetTimeOffset() const { return time_offset_; }
  // The delay of the movie against its trial (seconds), from the trial's movie information.
  void SetTimeOffset(double offset) { time_offset_ = offset; }

  // Show the movie (greyed without an open report).
  void BuildContextMenu(plat::menu::Menu& menu) override;

  std::string GetClassName() const override { return "VDataMovie"; }
  // A movie of the same file and offset.
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataMovie() override = default;

 private:
  std::string file_path_;
  double time_offset_ = 0.0;
};
