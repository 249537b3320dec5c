#pragma once
// The element types of the report tree. A folder's type is also the string-table id of its
// default display name ("File", "Angles", ...); the names are in the data model's string table.

#include <cstdint>

namespace element_type {

inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kFile = 1;  // a trial
inline constexpr uint32_t kMoments = 2;
inline constexpr uint32_t kAngles = 3;
inline constexpr uint32_t kForces = 4;
inline constexpr uint32_t kAnalysis = 5;
inline constexpr uint32_t kPowers = 6;
inline constexpr uint32_t kModelOutputs = 7;
inline constexpr uint32_t kOtherData = 8;
inline constexpr uint32_t kReactions = 9;
inline constexpr uint32_t kScalars = 10;
inline constexpr uint32_t kKineticData = 11;
inline constexpr uint32_t kKinematicData = 12;
inline constexpr uint32_t kSubjectData = 13;
inline constexpr uint32_t kTrajectories = 14;
inline constexpr uint32_t kMovies = 15;
inline constexpr uint32_t kDisplaySets = 16;
inline constexpr uint32_t kReports = 17;
inline constexpr uint32_t kTime = 19;
inline constexpr uint32_t kEvents = 27;
inline constexpr uint32_t kContext = 28;
inline constexpr uint32_t kPlaceHolder = 29;
inline constexpr uint32_t kAnalogueData = 30;
inline constexpr uint32_t kForcePlates = 31;
inline constexpr uint32_t kTextFiles = 33;
inline constexpr uint32_t kMultimediaFiles = 34;
inline constexpr uint32_t kAveraged = 36;
inline constexpr uint32_t kAveragedNoStdev = 41;
inline constexpr uint32_t kCalculated = 42;
inline constexpr uint32_t kSegments = 43;
inline constexpr uint32_t kMuscles = 44;
inline constexpr uint32_t kWrapObjects = 45;
inline constexpr uint32_t kSkeleton = 47;
inline constexpr uint32_t kSegment = 48;
inline constexpr uint32_t kMuscleSet = 49;
inline constexpr uint32_t kJoint = 51;
inline constexpr uint32_t kModelMarker = 52;
inline constexpr uint32_t kSubjectParameters = 53;
inline constexpr uint32_t kMarkerCoM = 57;
// The highest type with a name of its own.
inline constexpr uint32_t kLast = 57;

// Trial-level folders: a trial file and the two kinds of averaged data.
constexpr bool IsTrial(uint32_t type) {
  return type == kFile || type == kAveraged || type == kAveragedNoStdev;
}

}  // namespace element_type
