// The analogue samples of the hardware unit: checking the analogue field and storing its frames.
#include "realtime/VRTVADProcessor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "realtime/VAnalogueFrameStore.h"
#include "realtime/VErrorHandler.h"
#include "realtime/VRtField.h"

namespace {

uint32_t ReadU32(const uint8_t* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

uint16_t ReadU16(const uint8_t* at) {
  uint16_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// One mezzanine block as the field declares it.
struct SBlock {
  const uint8_t* samples = nullptr;
  uint16_t channels = 0;
  uint32_t sample_word = 0;
  uint64_t sample_bytes = 0;  // what the block holds after its 8-byte header
};

constexpr uint32_t kFieldHeader = 8;
constexpr uint32_t kBlockHeader = 8;

}  // namespace

// ---------------------------------------------------------------- store

VAnalogueFrameStore& VAnalogueFrameStore::Instance() {
  static VAnalogueFrameStore store;
  return store;
}

void VAnalogueFrameStore::SetChannelCount(uint16_t channels) {
  std::lock_guard guard(lock_);
  channel_count_ = std::min(channels, kMaxChannels);
}

bool VAnalogueFrameStore::AppendFrame(const int16_t* samples, uint16_t channels) {
  std::lock_guard guard(lock_);
  if (fill_count_ >= kMaxFrames) return false;
  auto& row = frames_[static_cast<size_t>(fill_count_)];
  std::copy_n(samples, std::min(channels, kMaxChannels), row.begin());
  ++fill_count_;
  return true;
}

uint16_t VAnalogueFrameStore::GetChannelCount() const {
  std::lock_guard guard(lock_);
  return channel_count_;
}

int16_t VAnalogueFrameStore::GetFillCount() const {
  std::lock_guard guard(lock_);
  return fill_count_;
}

std::vector<int16_t> VAnalogueFrameStore::GetFrame(int16_t row) const {
  std::lock_guard guard(lock_);
  if (row < 0 || row >= fill_count_) return {};
  const auto& frame = frames_[static_cast<size_t>(row)];
  return std::vector<int16_t>(frame.begin(), frame.end());
}

// ---------------------------------------------------------------- processor

VRTVADProcessor::VRTVADProcessor(VErrorHandler& errors)
    : VRTVADProcessor(errors, VAnalogueFrameStore::Instance()) {}

VRTVADProcessor::VRTVADProcessor(VErrorHandler& errors, VAnalogueFrameStore& store)
    : errors_(errors), store_(store) {}

bool VRTVADProcessor::ProcessRecord(const VRtField& record) {
  const uint8_t* field = nullptr;
  if (!record.GetAnalogueField(field)) return false;
  return ProcessAnalogue(field);
}

bool VRTVADProcessor::Refuse(const char* text) {
  errors_.Report(text);
  return false;
}

bool VRTVADProcessor::ProcessAnalogue(const uint8_t* field) {
  // The record buffer hands whole fields: the size covers the header and lies in the payload.
  const uint32_t size = ReadU32(field);
  if (size < kFieldHeader + 4) return Refuse(kTextBadAnalogueField);
  const uint32_t mezzanines = ReadU32(field + kFieldHeader);
  if (mezzanines < 1 || mezzanines > 2) return Refuse(kTextBadMezzanineCount);

  // Locate the blocks: each one, header and samples, must lie inside the field.
  uint64_t offset = kFieldHeader + 4 + 4ull * mezzanines;
  if (offset > size) return Refuse(kTextBadAnalogueField);
  SBlock blocks[2];
  uint32_t total_channels = 0;
  for (uint32_t k = 0; k < mezzanines; ++k) {
    const uint32_t block_size = ReadU32(field + kFieldHeader + 4 + 4 * k);
    if (block_size < kBlockHeader || offset + block_size > size)
      return Refuse(kTextBadAnalogueField);
    const uint8_t* block = field + offset;
    blocks[k].channels = ReadU16(block + 2);
    blocks[k].sample_word = ReadU32(block + 4);
    blocks[k].samples = block + kBlockHeader;
    blocks[k].sample_bytes = block_size - kBlockHeader;
    total_channels += blocks[k].channels;
    offset += block_size;
  }

  // The packet's frame count comes from the first block; every block must hold that many frames.
  const uint64_t frames = blocks[0].sample_word / frame_divisor_;
  for (uint32_t k = 0; k < mezzanines; ++k) {
    if (uint64_t{blocks[k].channels} * frames * sizeof(int16_t) > blocks[k].sample_bytes)
      return Refuse(kTextBadAnalogueField);
  }

  if (mezzanines == 1) {
    if (total_channels > VAnalogueFrameStore::kMaxChannels) return Refuse(kTextTooManyChannels);
    const auto channels = static_cast<uint16_t>(total_channels);
    store_.SetChannelCount(channels);
    int16_t frame[VAnalogueFrameStore::kMaxChannels] = {};
    for (uint64_t f = 0; f < frames; ++f) {
      std::memcpy(frame, blocks[0].samples + f * channels * sizeof(int16_t),
                  channels * sizeof(int16_t));
      if (!store_.AppendFrame(frame, channels)) break;  // full: the rest of the packet is dropped
    }
    return true;
  }

  // Boards without channels carry no samples, whatever their count word says: there is nothing
  // to merge, and the connection goes on.
  if (total_channels == 0) return true;
  // Two boards: frame by frame, the first block's samples then the second's. The scratch block is
  // bounded by the field's own size (checked above).
  std::vector<int16_t> merged(static_cast<size_t>(frames * total_channels));
  int16_t* out = merged.data();
  for (uint64_t f = 0; f < frames; ++f) {
    for (const SBlock& block : blocks) {
      if (block.channels == 0) continue;
      const size_t bytes = block.channels * sizeof(int16_t);
      std::memcpy(out, block.samples + f * bytes, bytes);
      out += block.channels;
    }
  }
  return true;
}
