#pragma once
// The parameter section of a C3D file in parsed, read-only form: its groups, each with its
// parameters, values converted to this system's number format.
//
// The section starts at the block named by the file's first byte with four bytes (unused, key
// 0x50, block count, processor byte 83 + type), then records back to back. Each record says where
// the next one starts; the walk follows those offsets, so padding after a record does not lose
// sync. The walk ends at a zero name length, at a record whose offset is 0 (the last record), or
// at a record whose offset leads out of the section. The section ends where the data section
// begins when that follows it, else at the end of the file. A parameter record whose offset ends
// exactly where its data end has no description (some writers leave out its length byte).

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "fileio/c3d/VC3DGroup.h"

class VC3DInput;

class VC3DParameterSection {
 public:
  // Results of Read.
  static constexpr int32_t kOk = 0;
  static constexpr int32_t kBadFile = 2;    // too short, a key byte wrong, unknown processor
  static constexpr int32_t kBadRecord = 3;  // a record cut short or malformed
  static constexpr int32_t kNoMemory = 4;   // no memory for a record or its data

  // Reads the section of an open file; progress, when given, is called after every record. Any
  // result but kOk leaves the section empty.
  int32_t Read(VC3DInput& file, const std::function<void()>& progress = {});

  const std::vector<std::unique_ptr<VC3DGroup>>& groups() const { return groups_; }
  int32_t processor() const { return processor_; }
  int32_t firstBlock() const { return first_block_; }

  // The first group whose name equals name ignoring case, or none.
  const VC3DGroup* FindGroup(std::string_view name) const;
  const VC3DParameter* FindParameter(std::string_view group, std::string_view parameter) const;

  class SectionCursor;

 private:
  std::vector<std::unique_ptr<VC3DGroup>> groups_;
  int32_t processor_ = 1;
  int32_t first_block_ = 0;

  int32_t read_records(VC3DInput& file, uint64_t start, uint64_t end,
                       const std::function<void()>& progress);
  int32_t read_parameter_body(SectionCursor& cursor, VC3DParameter& parameter) const;
};
