#include "fileio/c3d/VC3DParameterSection.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "fileio/c3d/C3DNumberFormat.h"
#include "fileio/c3d/VC3DInput.h"

namespace {

constexpr uint64_t kFileBlockSize = 512;
constexpr uint8_t kKey = 0x50;

}  // namespace

// Reads the bytes of one record within [position, end) of the section; any read that would pass
// the end of the section or of the file fails.
class VC3DParameterSection::SectionCursor {
 public:
  SectionCursor(VC3DInput& file, uint64_t position, uint64_t end)
      : file_(file), position_(position), end_(end) {}

  uint64_t position() const { return position_; }
  uint64_t remaining() const { return position_ < end_ ? end_ - position_ : 0; }

  bool bytes(void* out, uint64_t count) {
    if (position_ > end_ || count > end_ - position_) return false;
    if (count == 0) return true;
    if (!file_.Seek(position_)) return false;
    if (file_.Read(out, static_cast<size_t>(count)) != count) return false;
    position_ += count;
    return true;
  }
  bool byte(uint8_t& out) { return bytes(&out, 1); }
  bool text(std::string& out, uint64_t length) {
    out.assign(static_cast<size_t>(length), '\0');
    return bytes(out.data(), length);
  }
  bool word(uint16_t& out, bool swap) {
    uint8_t b[2];
    if (!bytes(b, 2)) return false;
    out = swap ? static_cast<uint16_t>(b[0] << 8 | b[1]) : static_cast<uint16_t>(b[1] << 8 | b[0]);
    return true;
  }

 private:
  VC3DInput& file_;
  uint64_t position_;
  uint64_t end_;
};

namespace {

using SectionCursor = VC3DParameterSection::SectionCursor;

// Reads a record's description: its length byte and its text. The record's offset must cover the
// length byte; a description longer than the rest of the record is cut at the record's end, since
// the offset, not the length, says where the next record starts; so is one that would pass the
// end of the section.
bool read_description(SectionCursor& cursor, uint64_t offset_position, uint16_t offset,
                      bool is_parameter, std::string& description) {
  description.clear();
  // Some writers leave out a parameter's description, length byte and all: the record's offset
  // then ends exactly where its data end.
  if (is_parameter && offset != 0 && offset_position + offset == cursor.position()) return true;
  uint8_t length = 0;
  if (!cursor.byte(length)) return false;
  uint64_t kept = length;
  if (offset != 0) {
    const uint64_t next = offset_position + offset;
    if (next < cursor.position()) return false;
    kept = std::min<uint64_t>(kept, next - cursor.position());
  }
  kept = std::min<uint64_t>(kept, cursor.remaining());
  return cursor.text(description, kept);
}

// Resets the process-wide processor setting however the read ends.
struct FileProcessorReset {
  ~FileProcessorReset() { c3d::SetFileProcessor(0); }
};

}  // namespace

const VC3DGroup* VC3DParameterSection::FindGroup(std::string_view name) const {
  for (const auto& group : groups_) {
    if (C3DNamesEqual(group->name, name)) return group.get();
  }
  return nullptr;
}

const VC3DParameter* VC3DParameterSection::FindParameter(std::string_view group,
                                                         std::string_view parameter) const {
  const VC3DGroup* found = FindGroup(group);
  return found != nullptr ? found->FindParameter(parameter) : nullptr;
}

int32_t VC3DParameterSection::Read(VC3DInput& file, const std::function<void()>& progress) {
  groups_.clear();
  processor_ = 1;
  first_block_ = 0;
  if (!file.IsOpen()) return kBadFile;

  uint8_t header[20];
  if (!file.Seek(0) || file.Read(header, sizeof header) != sizeof header) return kBadFile;
  if (header[1] != kKey || header[0] == 0) return kBadFile;
  first_block_ = header[0] - 1;
  const uint64_t start = static_cast<uint64_t>(first_block_) * kFileBlockSize;
  const uint64_t length = file.GetLength();
  if (length < start + 4) return kBadFile;

  uint8_t section_header[4];
  if (!file.Seek(start) || file.Read(section_header, 4) != 4) return kBadFile;
  const int32_t processor = section_header[3] - 83;
  // The section's own key byte is left 0 by some writers; the file's first key decides.
  if (processor < 1 || processor > 3) return kBadFile;
  processor_ = processor;
  c3d::SetFileProcessor(processor);
  FileProcessorReset reset_processor;

  // The data section's first block (header word 9) bounds the parameter section when it follows.
  const bool swap = processor == c3d::kProcessorMips;
  const int16_t data_block =
      static_cast<int16_t>(swap ? (header[16] << 8 | header[17]) : (header[17] << 8 | header[16]));
  uint64_t end = length;
  if (data_block > 1) {
    const uint64_t data_start = static_cast<uint64_t>(data_block - 1) * kFileBlockSize;
    if (data_start > start && data_start < end) end = data_start;
  }

  const int32_t result = read_records(file, start + 4, end, progress);
  if (result != kOk) {
    groups_.clear();
    processor_ = 1;
  }
  return result;
}

int32_t VC3DParameterSection::read_records(VC3DInput& file, uint64_t start, uint64_t end,
                                           const std::function<void()>& progress) {
  const bool swap = processor_ == c3d::kProcessorMips;
  std::vector<std::unique_ptr<VC3DParameter>> parameters;
  uint64_t position = start;
  try {
    while (position < end) {
      SectionCursor cursor(file, position, end);
      uint8_t raw_length = 0;
      uint8_t raw_id = 0;
      if (!cursor.byte(raw_length)) return kBadRecord;
      int8_t name_length = static_cast<int8_t>(raw_length);
      if (name_length == 0) break;
      if (name_length == -128) return kBadRecord;
      if (!cursor.byte(raw_id)) return kBadRecord;
      const int8_t id = static_cast<int8_t>(raw_id);
      if (id == 0) return kBadRecord;
      const bool locked = name_length < 0;
      if (locked) name_length = static_cast<int8_t>(-name_length);

      std::string name;
      uint16_t offset = 0;
      if (!cursor.text(name, static_cast<uint64_t>(name_length))) return kBadRecord;
      const uint64_t offset_position = cursor.position();
      if (!cursor.word(offset, swap)) return kBadRecord;
      // A record whose offset leads out of the section is the last one read; when its own bytes
      // do not fit in the section either, it is dropped.
      const uint64_t next = offset_position + offset;
      const bool leaves_section = offset != 0 && next > end;

      bool complete = false;
      if (id < 0) {
        auto group = std::make_unique<VC3DGroup>();
        group->name = std::move(name);
        group->id = -id;
        group->locked = locked;
        complete = read_description(cursor, offset_position, offset, false, group->description);
        if (complete) groups_.push_back(std::move(group));
      } else {
        auto parameter = std::make_unique<VC3DParameter>();
        parameter->name = std::move(name);
        parameter->groupId = id;
        parameter->locked = locked;
        const int32_t result = read_parameter_body(cursor, *parameter);
        if (result == kNoMemory) return kNoMemory;
        complete = result == kOk &&
                   read_description(cursor, offset_position, offset, true, parameter->description);
        if (complete) parameters.push_back(std::move(parameter));
      }
      if (!complete && !leaves_section) return kBadRecord;
      if (complete && progress) progress();
      // An offset of 0 marks the last record.
      if (offset == 0 || leaves_section) break;
      position = next;
    }
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }

  for (auto& parameter : parameters) {
    for (auto& group : groups_) {
      if (group->id == parameter->groupId) {
        group->parameters.push_back(std::move(parameter));
        break;
      }
    }
  }
  return kOk;
}

int32_t VC3DParameterSection::read_parameter_body(SectionCursor& cursor,
                                                  VC3DParameter& parameter) const {
  uint8_t raw_type = 0;
  uint8_t raw_count = 0;
  if (!cursor.byte(raw_type) || !cursor.byte(raw_count)) return kBadRecord;
  const int32_t type = static_cast<int8_t>(raw_type);
  const int32_t count = static_cast<int8_t>(raw_count);
  if (type != -1 && type != 1 && type != 2 && type != 4) return kBadRecord;
  if (count < 0 || count > VC3DParameter::kMaxDimensions) return kBadRecord;
  parameter.type = type;
  parameter.dimensionCount = count;
  parameter.elementSize = type < 0 ? -type : type;
  uint64_t elements = 1;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t dimension = 0;
    if (!cursor.byte(dimension)) return kBadRecord;
    parameter.dimensions[static_cast<size_t>(i)] = dimension;
    elements *= dimension;
  }
  // The data must lie within the section: this bounds the allocation by the file's size.
  const uint64_t data_bytes = elements * static_cast<uint64_t>(parameter.elementSize);
  if (data_bytes > cursor.remaining()) return kBadRecord;
  parameter.elementCount = static_cast<int32_t>(elements);
  try {
    parameter.data.resize(static_cast<size_t>(data_bytes));
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  if (!cursor.bytes(parameter.data.data(), data_bytes)) return kBadRecord;
  if (type == VC3DParameter::kTypeInt && processor_ == c3d::kProcessorMips) {
    SwapBytes16(parameter.data.data(), static_cast<size_t>(elements));
  } else if (type == VC3DParameter::kTypeFloat) {
    FloatsFromFileProcessor(parameter.data.data(), static_cast<size_t>(elements));
  }
  return kOk;
}
