#pragma once
// A C3D receiver for tests: every callback becomes one entry of a list, in the order the reader
// made them, with its texts and numbers; ids are handed out 100, 101, ...

#include <string>
#include <vector>

#include "fileio/c3d/VFileC3D.h"

namespace c3dtest {

struct Call {
  std::string name;  // the callback without "On"
  std::vector<std::string> texts;
  std::vector<double> numbers;  // id, frame or sample, then the values
};

class C3DRecorder : public VFileC3D {
 public:
  std::vector<Call> calls;
  int progressCalls = 0;
  int32_t nextId = 100;
  bool refuseAnalysis = false;

  // The calls of one name.
  std::vector<Call> Named(const std::string& name) const;
  // Reads the whole file: header, parameters, data; returns the parameter section's result, or
  // -1 when the header is refused.
  int32_t ReadAll(VC3DInput& file);

  void OnProgress() override { ++progressCalls; }
  void OnSubject(const std::string& name, const std::string& labelPrefix,
                 const std::string& markerSet, const std::string& displaySet,
                 const std::string& model, const std::string& modelParameters) override;
  int32_t OnEventContext(const std::string& label, const std::string& description,
                         int32_t iconId) override;
  int32_t OnEvent(const std::string& label, const std::string& contextLabel, int32_t iconId,
                  bool generic, const std::string& subject,
                  const std::string& description) override;
  int32_t OnAnalysisValue(const std::string& name, const std::string& subject,
                          const std::string& context, const std::string& description) override;
  int32_t OnMarker(const VTrajectoryInfo& point, const std::string& pointUnits,
                   const std::string& description) override;
  int32_t OnScalar(const std::string& label, const std::string& description) override;
  int32_t OnAngle(const std::string& label, const std::string& description) override;
  int32_t OnPower(const std::string& label, const std::string& powerUnits,
                  const std::string& description) override;
  int32_t OnReaction(const std::string& name, const std::string& forceUnits,
                     const std::string& momentUnits, const std::string& pointUnits,
                     const std::string& description) override;
  int32_t OnForce(const std::string& label, const std::string& forceUnits,
                  const std::string& description) override;
  int32_t OnMoment(const std::string& label, const std::string& momentUnits,
                   const std::string& description) override;
  int32_t OnForcePlate(int32_t plateNumber, const std::array<double, 12>& corners,
                       const std::array<double, 3>& origin, const std::string& forceUnit,
                       const std::string& momentUnit, const std::string& pointUnits) override;
  int32_t OnAnalogChannel(const VAnalogueInfo& channel, const std::string& unit,
                          const std::string& description) override;
  void OnEventContextDetail(int32_t contextIndex, uint32_t colour) override;
  void OnEventTime(int32_t eventIndex, double seconds) override;
  void OnAnalysisData(int32_t index, float value, const std::string& unit) override;
  void OnMarkerFrame(int32_t id, uint32_t frame, double x, double y, double z, int32_t cameraMask,
                     float residual) override;
  void OnScalarFrame(int32_t id, uint32_t frame, double value) override;
  void OnAngleFrame(int32_t id, uint32_t frame, double x, double y, double z) override;
  void OnPowerFrame(int32_t id, uint32_t frame, double x, double y, double z) override;
  void OnPowerMagnitudeFrame(int32_t id, uint32_t frame, double value) override;
  void OnReactionFrame(int32_t id, uint32_t frame, const std::array<double, 9>& values) override;
  void OnForceFrame(int32_t id, uint32_t frame, double x, double y, double z) override;
  void OnMomentFrame(int32_t id, uint32_t frame, double x, double y, double z) override;
  void OnAnalogFrame(int32_t id, uint64_t sample, double value) override;
  void OnForcePlateFrame(int32_t id, uint64_t sample, const C3Matrix& block) override;

 private:
  int32_t Add(std::string name, std::vector<std::string> texts, std::vector<double> numbers);
};

}  // namespace c3dtest
