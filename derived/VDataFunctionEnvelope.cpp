/*
 * Computes a smooth envelope of a sampled signal from its absolute values. The first Evaluate
 * reads the whole series, and Compute joins neighbouring peaks by straight lines and averages them
 * over a window; later calls only look up their frame. Values and deviations have separate caches.
 * A cache does not notice changed samples, so InvalidateCache must be called after a change;
 * SetWindow and Load clear it themselves.
 */
#include "derived/VDataFunctionEnvelope.h"

#include <cmath>
#include <limits>
#include <string>

#include "datamodel/VData.h"
#include "derived/VSampleAccess.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DataFunctionStrings.h"
#include "units/VUnit.h"

namespace {

// The largest absolute value among the frames a, a + step, ... that have one (0 when none
// exceeds 0), scanning while the frame lies between 0 and n - 1 and before a + b; step +1 when
// b > 0, else -1. The index moves to that frame; it stays when nothing exceeds 0.
double Peak(const std::vector<double>& x, int32_t a, int32_t b, int32_t& index) {
  const auto n = static_cast<int32_t>(x.size());
  const int32_t step = b > 0 ? 1 : -1;
  const int32_t end = a + b;
  double peak = 0.0;
  for (int32_t c = a; c != end && c >= 0 && c < n; c += step) {
    const double value = std::fabs(x[static_cast<size_t>(c)]);
    // A not-a-number compares false, so missing samples are passed over. Among equal peaks the
    // first one met in the scan direction is kept.
    if (value > peak) {
      peak = value;
      index = c;
    }
  }
  return peak;
}

}  // namespace

VDataFunctionEnvelope::VDataFunctionEnvelope()
    : window_(VPreferences::Instance().envelope_parameter * 0.001) {}

VDataFunctionEnvelope::~VDataFunctionEnvelope() = default;

// Missing samples come in as not-a-number. With h = 0 the result is the absolute value of each
// sample present.
std::vector<double> VDataFunctionEnvelope::Compute(const std::vector<double>& samples, int32_t h) {
  const auto n = static_cast<int32_t>(samples.size());
  if (h < 0) h = 0;
  auto valid = [&](int32_t i) { return !std::isnan(samples[static_cast<size_t>(i)]); };
  std::vector<double> peaks(samples.size(), 0.0);

  int32_t ahead_index = 0;
  int32_t behind_index = 0;
  // Covers frames 0 to h - 1 only; the loop adds frame i + h as it advances.
  double ahead = Peak(samples, 0, h, ahead_index);
  double behind = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double x = std::fabs(samples[static_cast<size_t>(i)]);
    if (i + h < n && valid(i + h)) {
      const double next = std::fabs(samples[static_cast<size_t>(i + h)]);
      if (next > ahead) {
        ahead = next;
        ahead_index = i + h;
      }
    }
    if (valid(i) && x > behind) {
      behind = x;
      behind_index = i;
    }
    double& peak = peaks[static_cast<size_t>(i)];
    if (behind_index == ahead_index) {
      peak = x;
    } else {
      // The indices differ in this branch, so the divisor is not 0. With a peak of 2 at frame 4
      // and one of 6 at frame 8, frame 5 gets 2 + 1 * 4 / 4 = 3.
      peak = behind + (i - behind_index) * (ahead - behind) / (ahead_index - behind_index);
    }
    // A peak that has been reached lies behind from the next frame on, so the next one ahead is
    // searched from i + 1.
    if (ahead_index == i) ahead = Peak(samples, i + 1, h, ahead_index);
    // The peak behind is leaving the window of h frames and is replaced by the largest value found
    // going back from i + 1.
    if (behind_index == i - h) behind = Peak(samples, i + 1, -h, behind_index);
  }

  // Moving average over the frames i - h .. i + h that have a value, with a running sum.
  std::vector<double> envelope(samples.size(), 0.0);
  double sum = 0.0;
  int32_t count = 0;
  // Loads frames 0 to h - 1, so that the main loop adds just one frame per step. With h = 2, frame
  // 0 averages frames 0 to 2 and frame 3 averages frames 1 to 5.
  for (int32_t i = 0; i < h && i < n; ++i) {
    if (!valid(i)) continue;
    sum += peaks[static_cast<size_t>(i)];
    ++count;
  }
  for (int32_t i = 0; i < n; ++i) {
    const int32_t leaving = i - h - 1;
    // The same validity test guards adding and removing, so sum and count stay in step and a
    // not-a-number peak never enters the sum.
    if (leaving >= 0 && valid(leaving)) {
      sum -= peaks[static_cast<size_t>(leaving)];
      --count;
    }
    const int32_t entering = i + h;
    if (entering < n && valid(entering)) {
      sum += peaks[static_cast<size_t>(entering)];
      ++count;
    }
    envelope[static_cast<size_t>(i)] = count > 0 ? sum / count : 0.0;
  }
  return envelope;
}

const VType* VDataFunctionEnvelope::Evaluate(VData& data, int32_t frame, bool deviation) {
  result_ = VDouble();
  const size_t which = deviation ? 1 : 0;
  if (!computed_[which]) {
    const int32_t n = data.GetValueCount();
    std::vector<double> samples(static_cast<size_t>(n > 0 ? n : 0),
                                std::numeric_limits<double>::quiet_NaN());
    for (int32_t i = 0; i < n; ++i) {
      const VType& value = SampleAt(data, i, deviation);
      if (value.IsSet()) samples[static_cast<size_t>(i)] = value.AsDouble();
    }
    // The window in frames: its length in seconds times the frames per second.
    const VUnit* unit = data.GetTimeUnit();
    const double frames = unit ? window_ * unit->GetScale() : 0.0;
    // Fractions are cut off: 0.025 s at 100 frames per second is 2.5 and gives 2. A window longer
    // than the series is limited to n before the cast, which keeps it within int32.
    const int32_t h = frames > 0.0 && frames < n ? static_cast<int32_t>(frames)
                      : frames >= n              ? n
                                                 : 0;
    samples_[which] = Compute(samples, h);
    computed_[which] = true;
  }
  const std::vector<double>& envelope = samples_[which];
  // Frames outside the series have no envelope and give an unset value.
  if (frame < 0 || static_cast<size_t>(frame) >= envelope.size()) return &result_;
  const VType& value = SampleAt(data, frame, deviation);
  // A scalar series hands a missing sample out as a set not-a-number: no envelope there either.
  if (!value.IsSet() || std::isnan(value.AsDouble())) return &result_;
  result_ = VDouble(envelope[static_cast<size_t>(frame)], value.GetUnit());
  return &result_;
}

std::string& VDataFunctionEnvelope::GetTypeCode(std::string& text) const {
  text = "DE";
  return text;
}

std::string& VDataFunctionEnvelope::GetParameterText(std::string& text) const {
  text = LoadMessageText(resources::ids::kEnvelopeParameter, {std::to_string(window_ * 1000.0)});
  text += "\r\n";
  return text;
}

std::string VDataFunctionEnvelope::MakeLabel(const VString* label) const {
  return LabelText(label);
}

std::string VDataFunctionEnvelope::MakeShortLabel(const VString* label) const {
  return LabelText(label);
}

void VDataFunctionEnvelope::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  VDataFunction::Save(stream);
  stream.WriteDouble(window_);
}

void VDataFunctionEnvelope::Load(VObjectStreamer& stream) {
  ReadVersion(stream, kRecordVersion, kRecordVersion);
  VDataFunction::Load(stream);
  double window = 0.0;
  stream.ReadDouble(window);
  SetWindow(window);
}

void VDataFunctionEnvelope::SetWindow(double seconds) {
  // The cached envelopes were computed with the old window.
  FreeCache();
  window_ = seconds;
}

void VDataFunctionEnvelope::FreeCache() {
  for (std::vector<double>& samples : samples_) samples.clear();
  // The flags must be cleared along with the vectors; a flag left set would make Evaluate take the
  // empty vector for a finished envelope.
  computed_ = {false, false};
}

void VDataFunctionEnvelope::InvalidateCache() { FreeCache(); }

// No other node is referenced, so the tree node is not used. The clone starts with an empty cache
// and the window from the preferences.
std::unique_ptr<VDataFunction> VDataFunctionEnvelope::CloneFor(VTreeNode*) const {
  return std::make_unique<VDataFunctionEnvelope>();
}
