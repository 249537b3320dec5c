#pragma once
// The ten colours that new traces take in turn: dark red, green, blue, olive, purple, teal, three
// muted tones and black, as 0x00BBGGRR. Single values and time series each keep their own turn.

#include <array>
#include <cstddef>
#include <cstdint>

class VTraceColourCycle {
 public:
  static constexpr std::array<uint32_t, 10> kColours = {
      0x000080, 0x008000, 0x800000, 0x008080, 0x800080,
      0x808000, 0x404080, 0x408040, 0x804040, 0x000000,
  };

  uint32_t Next() { return kColours[turn_++ % kColours.size()]; }
  void Reset() { turn_ = 0; }

 private:
  size_t turn_ = 0;
};
