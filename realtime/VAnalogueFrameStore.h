#pragma once
// The analogue samples of the hardware unit, kept for the whole run: up to 1000 frames of at
// most 64 int16 samples (one per channel, channel 0 first), filled from the first frame on and
// never emptied. Frames that find the store full are dropped.
//
// Threads: the hardware unit's receiver writes; any thread may read. Every operation takes the
// store's lock.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

class VAnalogueFrameStore {
 public:
  static constexpr int16_t kMaxFrames = 1000;
  static constexpr uint16_t kMaxChannels = 64;

  VAnalogueFrameStore() = default;
  VAnalogueFrameStore(const VAnalogueFrameStore&) = delete;
  VAnalogueFrameStore& operator=(const VAnalogueFrameStore&) = delete;

  // The program's one store.
  static VAnalogueFrameStore& Instance();

  // The channel count of the latest one-mezzanine packet (at most 64).
  void SetChannelCount(uint16_t channels);
  // Appends one frame of `channels` samples (at most 64); false, changing nothing, when full.
  bool AppendFrame(const int16_t* samples, uint16_t channels);

  uint16_t GetChannelCount() const;
  int16_t GetFillCount() const;
  // The row's samples (all 64 columns); empty for a row not yet written.
  std::vector<int16_t> GetFrame(int16_t row) const;

 private:
  mutable std::mutex lock_;
  std::array<std::array<int16_t, kMaxChannels>, kMaxFrames> frames_{};
  uint16_t channel_count_ = 0;
  int16_t fill_count_ = 0;
};
