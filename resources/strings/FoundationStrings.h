#pragma once
// String ids of the foundation libraries: the object stream's failures and warnings, and the
// messages of the exception family.

#include <cstdint>

namespace resources::ids {

inline constexpr uint32_t kOutOfMemory = 51408;

// The exception family's block (51800..51827); most texts are kept for the table's sake.
inline constexpr uint32_t kExceptionError = 51800;
inline constexpr uint32_t kExceptionUnknownUnit = 51802;
inline constexpr uint32_t kExceptionArrayOutOfBounds = 51810;
inline constexpr uint32_t kExceptionCouldNotCreateData = 51811;
inline constexpr uint32_t kExceptionGcdNodeNotFound = 51814;
inline constexpr uint32_t kExceptionNodeNotInTree = 51815;
inline constexpr uint32_t kExceptionValueAlreadySet = 51816;
inline constexpr uint32_t kExceptionFileNotFoundFormat = 51822;
inline constexpr uint32_t kExceptionWrongDataType = 51827;

// File-exception causes 2..14 have the texts 51900 + cause (51901 and 51902 aside).
inline constexpr uint32_t kFileNotFound = 51900;
inline constexpr uint32_t kFileErrorIn = 51901;
inline constexpr uint32_t kFileError = 51902;
inline constexpr uint32_t kFileBadPath = 51903;
inline constexpr uint32_t kFileInvalid = 51906;
inline constexpr uint32_t kFileDiskFull = 51913;

inline constexpr uint32_t kTextEditor = 52017;
inline constexpr uint32_t kCouldNotLocateFile = 52081;

inline constexpr uint32_t kStreamUnknownFormat = 52400;
inline constexpr uint32_t kStreamUnknownVersion = 52401;
inline constexpr uint32_t kStreamTextTooLong = 52402;
inline constexpr uint32_t kStreamNewerBuild = 52403;

}  // namespace resources::ids
