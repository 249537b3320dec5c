#pragma once
// The C3D file reader. A C3D file is a header block, a parameter section of groups and parameters
// and a data section of frames holding 3-D points and analogue samples. The reader owns no data:
// it hands every item it finds to a virtual callback, and a receiver derives from it to turn the
// items into report data.
//
// A read is three steps on one open file, always in this order: ReadHeader (also the whole
// can-read test of the importer), ReadParameterSection (the definition callbacks), ReadDataSection
// (the frame callbacks). Nothing in a file can make the reader read outside its buffers; the
// reader shows nothing and throws nothing of its own.
//
// Used on the user-interface thread only; the processor type of the file being read is one
// process-wide setting (C3DNumberFormat.h), so one C3D file is read at a time.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/C3Matrix.h"

class VC3DInput;
class VC3DParameterSection;
class VC3DGroup;

// The label up to and including its first ':'; empty when there is none.
std::string C3DLabelPrefix(const std::string& label);
// The label without its subject prefix ("Subject:") and its extension (".F"): the text between
// the first ':' and the last '.' when both exist in that order, the text after ':' when only
// that exists, the text before '.' when only that exists, else the whole label.
std::string C3DLabelBaseName(const std::string& label);

// The declarations, inside a receiver's class, of every callback the reader leaves to its
// receivers (those without a default, and OnPowerFrame), as the reader declares them below.
// OnProgress, OnForcePlatesRefused and the whole-frame callbacks are declared by the receivers
// that take them.
#define VFILEC3D_RECEIVER_CALLBACKS                                                                \
  void OnSubject(const std::string& name, const std::string& labelPrefix,                          \
                 const std::string& markerSet, const std::string& displaySet,                      \
                 const std::string& model, const std::string& modelParameters) override;           \
  int32_t OnEventContext(const std::string& label, const std::string& description, int32_t iconId) \
      override;                                                                                    \
  int32_t OnEvent(const std::string& label, const std::string& contextLabel, int32_t iconId,       \
                  bool generic, const std::string& subject, const std::string& description)        \
      override;                                                                                    \
  int32_t OnAnalysisValue(const std::string& name, const std::string& subject,                     \
                          const std::string& context, const std::string& description) override;    \
  int32_t OnMarker(const VTrajectoryInfo& point, const std::string& pointUnits,                    \
                   const std::string& description) override;                                       \
  int32_t OnScalar(const std::string& label, const std::string& description) override;             \
  int32_t OnAngle(const std::string& label, const std::string& description) override;              \
  int32_t OnPower(const std::string& label, const std::string& powerUnits,                         \
                  const std::string& description) override;                                        \
  int32_t OnReaction(const std::string& name, const std::string& forceUnits,                       \
                     const std::string& momentUnits, const std::string& pointUnits,                \
                     const std::string& description) override;                                     \
  int32_t OnForce(const std::string& label, const std::string& forceUnits,                         \
                  const std::string& description) override;                                        \
  int32_t OnMoment(const std::string& label, const std::string& momentUnits,                       \
                   const std::string& description) override;                                       \
  int32_t OnForcePlate(int32_t plateNumber, const std::array<double, 12>& corners,                 \
                       const std::array<double, 3>& origin, const std::string& forceUnit,          \
                       const std::string& momentUnit, const std::string& pointUnits) override;     \
  int32_t OnAnalogChannel(const VAnalogueInfo& channel, const std::string& unit,                   \
                          const std::string& description) override;                                \
  void OnEventContextDetail(int32_t contextIndex, uint32_t colour) override;                       \
  void OnEventTime(int32_t eventIndex, double seconds) override;                                   \
  void OnAnalysisData(int32_t index, float value, const std::string& unit) override;               \
  void OnMarkerFrame(int32_t id, uint32_t frame, double x, double y, double z, int32_t cameraMask, \
                     float residual) override;                                                     \
  void OnScalarFrame(int32_t id, uint32_t frame, double value) override;                           \
  void OnAngleFrame(int32_t id, uint32_t frame, double x, double y, double z) override;            \
  void OnPowerFrame(int32_t id, uint32_t frame, double x, double y, double z) override;            \
  void OnPowerMagnitudeFrame(int32_t id, uint32_t frame, double value) override;                   \
  void OnReactionFrame(int32_t id, uint32_t frame, const std::array<double, 9>& values) override;  \
  void OnForceFrame(int32_t id, uint32_t frame, double x, double y, double z) override;            \
  void OnMomentFrame(int32_t id, uint32_t frame, double x, double y, double z) override;           \
  void OnAnalogFrame(int32_t id, uint64_t sample, double value) override;                          \
  void OnForcePlateFrame(int32_t id, uint64_t sample, const C3Matrix& block) override

class VFileC3D {
 public:
  // Point kinds of the point table.
  enum PointKind : int32_t {
    kPointUnclassified = 0,
    kPointMarker = 1,
    kPointScalar = 2,
    kPointAngle = 3,
    kPointPower = 4,
    kPointReactionForce = 5,
    kPointReactionMoment = 6,
    kPointReactionPoint = 7,
    kPointForce = 8,
    kPointMoment = 9,
  };
  // Channel kinds of the analogue table.
  enum ChannelKind : int32_t {
    kChannelUnclassified = 0,
    kChannelAnalog = 1,
    kChannelForcePlate = 2,
  };

  // One point of the file.
  struct VTrajectoryInfo {
    std::string label;
    int32_t id = 0;  // what the receiver returned for the point
    int32_t kind = kPointUnclassified;
  };

  // One analogue channel. A sample v becomes (v - offset) x scale.
  struct VAnalogueInfo {
    std::string label;
    int32_t id = 0;
    int32_t kind = kChannelUnclassified;
    float scale = 0.0f;
    // ANALOG:OFFSET as ANALOG:FORMAT says: -32768 to 32767 for signed data, 0 to 65535 for
    // unsigned.
    int32_t offset = 0;
    std::string unit;
  };

  // One joint reaction: the force, moment and point of the current frame, and which of the three
  // the frame has given so far.
  struct SReactionData {
    bool hasForce = false;
    bool hasMoment = false;
    bool hasPoint = false;
    C3Matrix block;  // rows: force, moment, point; the fourth row is not used
    std::string name;
    int32_t id = 0;
  };

  // One force plate.
  struct SForceplateData {
    int32_t type = 0;
    C3Matrix axes;                        // plate axes in laboratory coordinates; translation 0
    std::array<double, 12> corners{};     // corner 1 x y z ... corner 4 x y z, laboratory
    C3Vector centre;                      // the corners' mean, laboratory
    std::array<float, 36> calibration{};  // 6 x 6, row after row (type 4)
    std::array<double, 3> origin{};       // plate coordinates, after the sign rules
    bool used = false;                    // computed in the data section
    std::array<uint16_t, 8> channels{};   // 0-based analogue channels of the inputs
    int32_t id = 0;
    std::string forceUnit;
    std::string momentUnit;
  };

  VFileC3D();
  virtual ~VFileC3D();
  VFileC3D(const VFileC3D&) = delete;
  VFileC3D& operator=(const VFileC3D&) = delete;

  // Reads and checks the header block; returns whether the file can be read. Calls OnProgress at
  // its end either way.
  bool ReadHeader(VC3DInput& file);
  // Byte offsets of the parameter and data sections, 0 when the header is not valid.
  int32_t GetParameterStart() const;
  int32_t GetDataStart() const;
  // Reads the parameter section and walks its groups, calling the definition callbacks. Does
  // nothing when the file is not open or the header is not valid; returns the section's result
  // (VC3DParameterSection::kOk when the groups were interpreted).
  int32_t ReadParameterSection(VC3DInput& file);
  // Reads the frames and calls the frame callbacks. Does nothing when the file is not open or the
  // header is not valid. Returns true when every frame from the first to the last was read; a
  // file that ends early stops at the last whole frame it holds.
  bool ReadDataSection(VC3DInput& file);
  // The whole frames the last ReadDataSection handed out.
  uint64_t GetFramesRead() const { return framesRead_; }

  // The receiver chooses before reading whether a power point reports three components.
  void SetKeepPowerComponents(bool keep) { keepPowerComponents_ = keep; }

  // Callbacks. Strings are valid only during the call. frame is the absolute frame number; sample
  // is the absolute analogue sample index (samples per frame x frame + sample within the frame).
  virtual void OnProgress() {}
  virtual void OnSubject(const std::string& name, const std::string& labelPrefix,
                         const std::string& markerSet, const std::string& displaySet,
                         const std::string& model, const std::string& modelParameters) = 0;
  virtual int32_t OnEventContext(const std::string& label, const std::string& description,
                                 int32_t iconId) = 0;
  virtual int32_t OnEvent(const std::string& label, const std::string& contextLabel, int32_t iconId,
                          bool generic, const std::string& subject,
                          const std::string& description) = 0;
  // A negative result refuses the entry: no OnAnalysisData follows.
  virtual int32_t OnAnalysisValue(const std::string& name, const std::string& subject,
                                  const std::string& context, const std::string& description) = 0;
  virtual int32_t OnMarker(const VTrajectoryInfo& point, const std::string& pointUnits,
                           const std::string& description) = 0;
  virtual int32_t OnScalar(const std::string& label, const std::string& description) = 0;
  virtual int32_t OnAngle(const std::string& label, const std::string& description) = 0;
  virtual int32_t OnPower(const std::string& label, const std::string& powerUnits,
                          const std::string& description) = 0;
  virtual int32_t OnReaction(const std::string& name, const std::string& forceUnits,
                             const std::string& momentUnits, const std::string& pointUnits,
                             const std::string& description) = 0;
  virtual int32_t OnForce(const std::string& label, const std::string& forceUnits,
                          const std::string& description) = 0;
  virtual int32_t OnMoment(const std::string& label, const std::string& momentUnits,
                           const std::string& description) = 0;
  // FORCE_PLATFORM:USED counts more plates than the file describes (by channel, corner, origin
  // or type entries): only the described ones are read.
  virtual void OnForcePlatesRefused(int32_t /*used*/, int32_t /*described*/) {}
  // plate numbers start at 1; corners and origin as in SForceplateData.
  virtual int32_t OnForcePlate(int32_t plateNumber, const std::array<double, 12>& corners,
                               const std::array<double, 3>& origin, const std::string& forceUnit,
                               const std::string& momentUnit, const std::string& pointUnits) = 0;
  virtual int32_t OnAnalogChannel(const VAnalogueInfo& channel, const std::string& unit,
                                  const std::string& description) = 0;
  // colour: red in the low byte, then green, then blue; 0 for none.
  virtual void OnEventContextDetail(int32_t contextIndex, uint32_t colour) = 0;
  virtual void OnEventTime(int32_t eventIndex, double seconds) = 0;
  virtual void OnAnalysisData(int32_t index, float value, const std::string& unit) = 0;
  virtual void OnMarkerFrame(int32_t id, uint32_t frame, double x, double y, double z,
                             int32_t cameraMask, float residual) = 0;
  virtual void OnScalarFrame(int32_t id, uint32_t frame, double value) = 0;
  virtual void OnAngleFrame(int32_t id, uint32_t frame, double x, double y, double z) = 0;
  virtual void OnPowerFrame(int32_t id, uint32_t frame, double x, double y, double z);
  virtual void OnPowerMagnitudeFrame(int32_t id, uint32_t frame, double value) = 0;
  // force x y z, moment x y z, point x y z.
  virtual void OnReactionFrame(int32_t id, uint32_t frame, const std::array<double, 9>& values) = 0;
  virtual void OnForceFrame(int32_t id, uint32_t frame, double x, double y, double z) = 0;
  virtual void OnMomentFrame(int32_t id, uint32_t frame, double x, double y, double z) = 0;
  virtual void OnAnalogFrame(int32_t id, uint64_t sample, double value) = 0;
  // block rows: force, moment and reference point in laboratory axes, then (0, 0, 0). Valid only
  // during the call.
  virtual void OnForcePlateFrame(int32_t id, uint64_t sample, const C3Matrix& block) = 0;

  // Whole-frame callbacks, made once per frame with all of its values converted: the points one
  // when the frames store points (header word 2 above 0), then the analogue one when they store
  // analogue samples, both before the frame's OnProgress. A receiver that takes whole frames
  // overrides them and gets the values in bulk, without a call per sample; the defaults hand
  // every value on to the per-sample callbacks above, in the order and with the values those
  // promise, so a receiver that overrides neither sees no difference.
  //
  // points holds x, y, z and the fourth value of each of the frame's first count points, in point
  // order: a float file's floats as converted, an integer file's words times the scale with the
  // fourth value the word itself. count is never more than GetPoints().size(), so GetPoints()[p]
  // tells what point p is. A sample is valid when SampleWord(its fourth value) is not negative.
  // The default interprets the points by kind and completes the reactions. Valid only during the
  // call.
  virtual void OnPointsOfFrame(uint32_t frame, const float* points, size_t count);
  // samples holds sampleCount x channelCount analogue values, sample after sample, each already
  // (v - offset) x scale; firstSample is the absolute index of the first. The default computes
  // the used force plates and reports the plain channels, sample by sample; an override that
  // wants the plates calls ComputeForcePlates for each sample. Valid only during the call.
  virtual void OnAnalogOfFrame(uint64_t firstSample, const float* samples, size_t sampleCount,
                               size_t channelCount);

  // How far (relative) ANALOG:RATE may lie from the stored samples' rate and still be taken.
  static constexpr float kRateTolerance = 1e-3f;

  // The 16-bit word a point sample's fourth value encodes; negative for an invalid sample.
  static int16_t SampleWord(float fourth) {
    // Within the 16-bit range the word is the whole part (an invalid sample's -1 among them).
    if (fourth > -32769.0f && fourth < 32768.0f) return static_cast<int16_t>(fourth);
    return WordOfLargeValue(fourth);
  }
  // A marker sample's camera mask and residual, from its (valid) word.
  static int32_t CameraMask(int16_t word) { return (word >> 8) & 0xEF; }
  float Residual(int16_t word) const { return std::fabs(static_cast<float>(word & 0xFF) * scale_); }

  // What the reader found, for the receiver and for tests.
  bool IsHeaderValid() const { return headerValid_; }
  int32_t GetProcessor() const { return processor_; }
  bool IsFloatFormat() const { return floatFormat_; }
  float GetScale() const { return scale_; }
  float GetFrameRate() const { return frameRate_; }
  uint16_t GetHeaderPointCount() const { return headerPointCount_; }
  uint16_t GetAnalogSamplesPerFrame() const { return analogSamplesPerFrame_; }
  uint32_t GetFirstFrame() const { return firstFrame_; }
  uint32_t GetLastFrame() const { return lastFrame_; }
  float GetPointRate() const { return pointRate_; }
  // The rate of the analogue samples: the samples each frame holds per channel times the point
  // rate. ANALOG:RATE is taken when it agrees with that (within kRateTolerance).
  float GetAnalogRate() const { return analogRate_; }
  // What ANALOG:RATE says; 0 when the file has no such parameter.
  float GetStatedAnalogRate() const { return statedAnalogRate_; }
  // The number of points the table holds: POINT:USED, but never more than the frames hold
  // (header word 2) when the file has frames; without a POINT group, the header's count.
  int32_t GetPointCount() const { return pointCount_; }
  // What POINT:USED says; -1 when the file has no POINT group.
  int32_t GetUsedPointCount() const { return usedPointCount_; }
  bool IsStatic() const { return isStatic_; }
  bool UsesPrefixes() const { return usesPrefixes_; }
  uint16_t GetSubjectCount() const { return subjectCount_; }
  const std::string& GetPointUnits() const { return pointUnits_; }
  int32_t GetMovieCount() const { return static_cast<int32_t>(movieDelays_.size()); }
  const std::vector<std::string>& GetMovieIds() const { return movieIds_; }
  const std::vector<float>& GetMovieDelays() const { return movieDelays_; }
  uint16_t GetZeroStart() const { return zeroStart_; }
  uint16_t GetZeroEnd() const { return zeroEnd_; }
  const std::vector<VTrajectoryInfo>& GetPoints() const { return points_; }
  const std::vector<VAnalogueInfo>& GetAnalogChannels() const { return channels_; }
  const std::vector<SReactionData>& GetReactions() const { return reactions_; }
  const std::vector<SForceplateData>& GetForcePlates() const { return forcePlates_; }

 private:
  // State from the parameter section.
  bool isStatic_ = false;
  bool usesPrefixes_ = true;
  uint16_t subjectCount_ = 0;
  int32_t pointCount_ = 0;
  std::string pointUnits_, powerUnits_, forceUnits_, momentUnits_;
  uint32_t firstFrame_ = 0;
  uint32_t lastFrame_ = 0;
  uint64_t framesRead_ = 0;
  float pointRate_ = 0.0f;
  std::vector<std::string> movieIds_;  // empty when the file gives no ids
  std::vector<float> movieDelays_;
  uint16_t analogChannelCount_ = 0;
  float analogRate_ = 0.0f;
  float statedAnalogRate_ = 0.0f;
  int32_t usedPointCount_ = -1;
  bool analogUnsigned_ = false;  // ANALOG:FORMAT "UNSIGNED"
  uint16_t forcePlateCount_ = 0;
  uint16_t zeroStart_ = 0;
  uint16_t zeroEnd_ = 0;
  uint16_t eventContextCount_ = 0;
  uint16_t eventCount_ = 0;
  uint16_t analysisCount_ = 0;

  // State from the header.
  bool headerValid_ = false;
  int32_t parameterStart_ = 0;
  uint16_t headerPointCount_ = 0;
  uint32_t headerFirstFrame_ = 0;
  uint32_t headerLastFrame_ = 0;
  bool floatFormat_ = false;
  float scale_ = 0.0f;
  int32_t dataStart_ = 0;
  uint16_t analogSamplesPerFrame_ = 0;
  float frameRate_ = 0.0f;

  std::vector<VTrajectoryInfo> points_;
  std::vector<VAnalogueInfo> channels_;
  std::vector<SReactionData> reactions_;
  std::vector<SForceplateData> forcePlates_;
  // For each point of a reaction kind, the index of its reaction; -1 for other points.
  std::vector<int32_t> pointReactions_;

  int32_t processor_ = 0;
  bool keepPowerComponents_ = false;

  void ResetParameterState();
  void ReadFrameRange(const VC3DParameterSection& section);
  void ReadEvents(const VC3DParameterSection& section);
  void ReadPoints(const VC3DParameterSection& section);
  void ReadAnalog(const VC3DParameterSection& section);
  void ReadForcePlates(const VC3DParameterSection& section);
  void ReadAnalysis(const VC3DParameterSection& section);
  static int16_t WordOfLargeValue(float fourth);

  // Analogue channels of kind kChannelAnalog, looked up once before the frames are read.
  struct PlainChannel {
    size_t index;
    int32_t id;
  };
  std::vector<PlainChannel> plainChannels_;
  // Whether any force plate is used, looked up once before the frames are read.
  bool hasPlates_ = false;
  // Set once before the frames are read: whether every point a frame holds is a marker (nearly
  // every trial), and then the receiver's id of each; and the residual of each low byte of a
  // sample's word, as Residual gives it.
  bool markersOnly_ = false;
  std::vector<int32_t> markerIds_;
  std::array<float, 256> residuals_{};

 public:
  // A unit's scale and offset, as VUnit::ToBase turns a number with them.
  struct SUnitScale {
    double scale = 1.0;
    double offset = 0.0;
  };

 protected:
  // Computes the used plates at one analogue sample and reports each by OnForcePlateFrame; values
  // holds the sample's scaled value of every channel.
  void ComputeForcePlates(uint64_t sample, const float* values);
  // The rows of one used plate at one analogue sample, as ComputeForcePlates reports them: force,
  // moment and reference point in laboratory axes.
  static void ComputeForcePlate(const SForceplateData& plate, const float* values,
                                C3Vector (&rows)[3]);
  // The same at `count` samples, `stride` values apart: the force and moment of each turned into
  // base units of their units (as VUnit::ToBase turns a number) and made floats, six floats a
  // sample into `out` (force x, y and z, then moment x, y and z); and the reference point of the
  // last, in the file's units.
  static void ComputeForcePlateRun(const SForceplateData& plate, const float* samples,
                                   size_t stride, size_t count, const SUnitScale& force_unit,
                                   const SUnitScale& moment_unit, float* out, C3Vector& point);
};
