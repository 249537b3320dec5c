/*
 * Turns the reader's callbacks into a flat list that tests can search and compare. The data
 * callbacks pack their arguments into texts and numbers and pass them to Add, which appends the
 * entry and gives out the next id. ReadAll drives a read that fills the list, and Named picks
 * entries out of it afterwards. Calls and ids accumulate over the recorder's life, so a second
 * read with the same recorder continues both.
 */
#include "fileio/tests/C3DRecorder.h"

#include "fileio/c3d/VC3DParameterSection.h"

namespace c3dtest {

// Returns copies in call order, or an empty list if nothing matches. The whole name must match, so
// "PowerFrame" does not also find "PowerMagnitudeFrame".
std::vector<Call> C3DRecorder::Named(const std::string& name) const {
  std::vector<Call> found;
  for (const Call& call : calls) {
    if (call.name == name) found.push_back(call);
  }
  return found;
}

int32_t C3DRecorder::ReadAll(VC3DInput& file) {
  // A refused header ends the read before any parameter or data is touched.
  if (!ReadHeader(file)) return -1;
  const int32_t result = ReadParameterSection(file);
  // The data section is read whatever the parameter result was, and its own success flag is not
  // passed on.
  ReadDataSection(file);
  return result;
}

// Every entry uses up an id, also for callbacks that return nothing. If OnSubject comes first it
// takes 100, and a marker after it gets 101, so ids are unique but not consecutive within one
// kind.
int32_t C3DRecorder::Add(std::string name, std::vector<std::string> texts,
                         std::vector<double> numbers) {
  calls.push_back({std::move(name), std::move(texts), std::move(numbers)});
  return nextId++;
}

void C3DRecorder::OnSubject(const std::string& name, const std::string& labelPrefix,
                            const std::string& markerSet, const std::string& displaySet,
                            const std::string& model, const std::string& modelParameters) {
  Add("Subject", {name, labelPrefix, markerSet, displaySet, model, modelParameters}, {});
}

int32_t C3DRecorder::OnEventContext(const std::string& label, const std::string& description,
                                    int32_t iconId) {
  // The cast is needed because an int32_t variable in a braced list of doubles is a narrowing
  // conversion, which C++ rejects. Float arguments widen and need none.
  return Add("EventContext", {label, description}, {double(iconId)});
}

int32_t C3DRecorder::OnEvent(const std::string& label, const std::string& contextLabel,
                             int32_t iconId, bool generic, const std::string& subject,
                             const std::string& description) {
  // The texts leave the argument order here: subject and description follow the context label,
  // while the icon id and the flag, as 1 or 0, go to the numbers.
  return Add("Event", {label, contextLabel, subject, description},
             {double(iconId), generic ? 1.0 : 0.0});
}

int32_t C3DRecorder::OnAnalysisValue(const std::string& name, const std::string& subject,
                                     const std::string& context, const std::string& description) {
  // Recorded before the refusal is decided, so a refused value still shows in the list and uses up
  // an id, though the reader gets -1.
  const int32_t id = Add("AnalysisValue", {name, subject, context, description}, {});
  return refuseAnalysis ? -1 : id;
}

int32_t C3DRecorder::OnMarker(const VTrajectoryInfo& point, const std::string& pointUnits,
                              const std::string& description) {
  // Of the point only the label is kept; its other fields do not reach the list.
  return Add("Marker", {point.label, pointUnits, description}, {});
}

int32_t C3DRecorder::OnScalar(const std::string& label, const std::string& description) {
  return Add("Scalar", {label, description}, {});
}

int32_t C3DRecorder::OnAngle(const std::string& label, const std::string& description) {
  return Add("Angle", {label, description}, {});
}

int32_t C3DRecorder::OnPower(const std::string& label, const std::string& powerUnits,
                             const std::string& description) {
  return Add("Power", {label, powerUnits, description}, {});
}

int32_t C3DRecorder::OnReaction(const std::string& name, const std::string& forceUnits,
                                const std::string& momentUnits, const std::string& pointUnits,
                                const std::string& description) {
  return Add("Reaction", {name, forceUnits, momentUnits, pointUnits, description}, {});
}

int32_t C3DRecorder::OnForce(const std::string& label, const std::string& forceUnits,
                             const std::string& description) {
  return Add("Force", {label, forceUnits, description}, {});
}

int32_t C3DRecorder::OnMoment(const std::string& label, const std::string& momentUnits,
                              const std::string& description) {
  return Add("Moment", {label, momentUnits, description}, {});
}

int32_t C3DRecorder::OnForcePlate(int32_t plateNumber, const std::array<double, 12>& corners,
                                  const std::array<double, 3>& origin, const std::string& forceUnit,
                                  const std::string& momentUnit, const std::string& pointUnits) {
  // Gives 16 numbers: the plate number at 0, the twelve corner coordinates at 1 to 12 and the
  // origin at 13 to 15.
  std::vector<double> numbers{double(plateNumber)};
  numbers.insert(numbers.end(), corners.begin(), corners.end());
  numbers.insert(numbers.end(), origin.begin(), origin.end());
  return Add("ForcePlate", {forceUnit, momentUnit, pointUnits}, numbers);
}

int32_t C3DRecorder::OnAnalogChannel(const VAnalogueInfo& channel, const std::string& unit,
                                     const std::string& description) {
  return Add("AnalogChannel", {channel.label, unit, description},
             {channel.scale, double(channel.offset)});
}

void C3DRecorder::OnEventContextDetail(int32_t contextIndex, uint32_t colour) {
  // A double holds every 32-bit integer exactly, so the colour can be compared without a
  // tolerance.
  Add("EventContextDetail", {}, {double(contextIndex), double(colour)});
}

void C3DRecorder::OnEventTime(int32_t eventIndex, double seconds) {
  Add("EventTime", {}, {double(eventIndex), seconds});
}

void C3DRecorder::OnAnalysisData(int32_t index, float value, const std::string& unit) {
  Add("AnalysisData", {unit}, {double(index), value});
}

void C3DRecorder::OnMarkerFrame(int32_t id, uint32_t frame, double x, double y, double z,
                                int32_t cameraMask, float residual) {
  // The coordinates sit at 2 to 4, the camera mask at 5 and the residual at 6. Tests index these
  // positions directly, so reordering them breaks the tests.
  Add("MarkerFrame", {}, {double(id), double(frame), x, y, z, double(cameraMask), residual});
}

void C3DRecorder::OnScalarFrame(int32_t id, uint32_t frame, double value) {
  Add("ScalarFrame", {}, {double(id), double(frame), value});
}

void C3DRecorder::OnAngleFrame(int32_t id, uint32_t frame, double x, double y, double z) {
  Add("AngleFrame", {}, {double(id), double(frame), x, y, z});
}

void C3DRecorder::OnPowerFrame(int32_t id, uint32_t frame, double x, double y, double z) {
  Add("PowerFrame", {}, {double(id), double(frame), x, y, z});
}

void C3DRecorder::OnPowerMagnitudeFrame(int32_t id, uint32_t frame, double value) {
  Add("PowerMagnitudeFrame", {}, {double(id), double(frame), value});
}

void C3DRecorder::OnReactionFrame(int32_t id, uint32_t frame, const std::array<double, 9>& values) {
  // The id and frame come first, which puts the nine values at 2 to 10.
  std::vector<double> numbers{double(id), double(frame)};
  numbers.insert(numbers.end(), values.begin(), values.end());
  Add("ReactionFrame", {}, numbers);
}

void C3DRecorder::OnForceFrame(int32_t id, uint32_t frame, double x, double y, double z) {
  Add("ForceFrame", {}, {double(id), double(frame), x, y, z});
}

void C3DRecorder::OnMomentFrame(int32_t id, uint32_t frame, double x, double y, double z) {
  Add("MomentFrame", {}, {double(id), double(frame), x, y, z});
}

void C3DRecorder::OnAnalogFrame(int32_t id, uint64_t sample, double value) {
  // The sample number is exact as a double up to 2 to the power 53.
  Add("AnalogFrame", {}, {double(id), double(sample), value});
}

void C3DRecorder::OnForcePlateFrame(int32_t id, uint64_t sample, const C3Matrix& block) {
  std::vector<double> numbers{double(id), double(sample)};
  // Flattens four rows of three, giving 14 numbers with the id and sample. Row r starts at 2 + 3r,
  // so row 1 begins at 5; the sample file tests take the force from row 0 and the moment from row
  // 1.
  for (int row = 0; row < 4; ++row) {
    numbers.push_back(block[row].x);
    numbers.push_back(block[row].y);
    numbers.push_back(block[row].z);
  }
  Add("ForcePlateFrame", {}, numbers);
}

}  // namespace c3dtest
