#pragma once
// Code "DE": the peak envelope of a signal, typically a rectified EMG channel. The local peaks
// of the absolute values are joined by straight lines and the result smoothed by a moving
// average over 2h + 1 frames, h being the window in frames.
//
// The envelope is computed over the whole input on the first evaluation and serves every later
// one until FreeCache or InvalidateCache; values and deviations have an envelope each.
//
// Record: version 1, the base byte, the window in seconds (double).
//
// User-interface thread only.

#include <array>
#include <vector>

#include "datamodel/VDouble.h"
#include "derived/VDataFunction.h"

class VDataFunctionEnvelope : public VDataFunction {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  // The window from the preference "Envelope Parameter" (milliseconds).
  VDataFunctionEnvelope();
  ~VDataFunctionEnvelope() override;

  // The envelope of the values (or of the deviations) at the frame, in the unit of the frame's
  // own value; no value where the input has none.
  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  // "Enveloped Data, parameter %f" with the window in milliseconds, ended by CR LF.
  std::string& GetParameterText(std::string& text) const override;
  std::string MakeLabel(const VString* label) const override;
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  void FreeCache() override;
  // The trace's data changed: the envelope is computed again at the next evaluation.
  void InvalidateCache() override;
  // A new envelope whose window comes from the preference again.
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;

  double GetWindow() const { return window_; }
  void SetWindow(double seconds);

  // The envelope of the absolute values of `samples` (not-a-number where a frame has none)
  // with a window of h frames.
  static std::vector<double> Compute(const std::vector<double>& samples, int32_t h);

 private:
  // The envelope samples of values (0) and deviations (1); empty when not computed.
  std::array<std::vector<double>, 2> samples_;
  std::array<bool, 2> computed_ = {false, false};
  VDouble result_;
  double window_;
};
