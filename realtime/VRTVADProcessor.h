#pragma once
// Takes the analogue field of each hardware-unit packet, checks it against the field's size and
// stores the samples of one-mezzanine packets in the analogue frame store.
//
// Analogue field (after the field's size and kind): n (u32, the mezzanines, 1 or 2), n block
// sizes (u32), then the blocks back to back. A block: a u16 not read, c (u16, its channels), s
// (u32, the sample count word; s / 100 frames), then frame by frame c int16 samples. Two-
// mezzanine packets are merged frame by frame (the first block's channels, then the second's)
// and not stored.
//
// A field that does not hold what it declares (too short for its block sizes, a block too short
// for its samples, more than 64 channels to store) is refused with a text to the error handler,
// which ends the connection; nothing is read or written outside the field or the store.
//
// Threads: called on the receiver thread of the connection.

#include <cstdint>
#include <string>

#include "realtime/VRtFieldProcessor.h"

class VAnalogueFrameStore;
class VErrorHandler;

class VRTVADProcessor : public VAnalogueProcessor, public VRtFieldProcessor {
 public:
  static constexpr uint32_t kFrameDivisor = 100;
  static constexpr const char* kTextBadMezzanineCount = "Invalid number of analogue mezzanines!";
  static constexpr const char* kTextBadAnalogueField = "Invalid analogue field!";
  static constexpr const char* kTextTooManyChannels = "Too many analogue channels!";

  // The store is the program's unless another is given.
  explicit VRTVADProcessor(VErrorHandler& errors);
  VRTVADProcessor(VErrorHandler& errors, VAnalogueFrameStore& store);

  // False when the record has no analogue field; else the field's processing.
  bool ProcessRecord(const VRtField& record) override;
  bool ProcessAnalogue(const uint8_t* field) override;

 private:
  bool Refuse(const char* text);

  VErrorHandler& errors_;
  VAnalogueFrameStore& store_;
  uint32_t frame_divisor_ = kFrameDivisor;
};
