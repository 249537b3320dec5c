#pragma once
// String ids of the subject model: its files, their questions and their messages.

#include <cstdint>

namespace resources::ids {

// Questions of a model file load.
inline constexpr uint32_t kModelReplaceFolder = 52714;
inline constexpr uint32_t kModelUpdateFolder = 52715;
inline constexpr uint32_t kModelScaleQuestion = 52716;
inline constexpr uint32_t kModelScaleFailed = 51464;

// Messages of the model file reader and writer.
inline constexpr uint32_t kModelFileCannotOpenForLoading = 52760;
inline constexpr uint32_t kModelFileCannotOpenForSaving = 52761;
inline constexpr uint32_t kModelFileUnspecifiedReadError = 52762;
inline constexpr uint32_t kModelFileUnspecifiedWriteError = 52763;
inline constexpr uint32_t kModelFileInvalidRoot = 52764;
inline constexpr uint32_t kModelFileInvalidVersion = 52765;
inline constexpr uint32_t kModelFileMissingAttribute = 52766;
inline constexpr uint32_t kModelFileUnidentifiedReference = 52767;
inline constexpr uint32_t kModelFileOnlyChildren = 52768;
inline constexpr uint32_t kModelFileMissingElement = 52769;
inline constexpr uint32_t kModelFileUnknownSegment = 52770;
inline constexpr uint32_t kModelFileNonUniqueName = 52771;
inline constexpr uint32_t kModelFileBadData = 52772;
inline constexpr uint32_t kModelFileTooFewChildren = 52773;
inline constexpr uint32_t kModelFileCannotSetAttribute = 52776;
// A number that is not finite, or too large for a model, in a file read or a model written.
inline constexpr uint32_t kModelFileNumberOutOfRange = 52785;
inline constexpr uint32_t kModelFileNumberNotWritable = 52786;
// A skeleton of several root segments, which a model file cannot hold.
inline constexpr uint32_t kModelFileSeveralRootSegments = 52782;
// Save Subject Model over a file that changed since the subject's model was loaded or saved.
inline constexpr uint32_t kModelFileChangedSinceLoad = 52787;
// The first line of a failed load's log, and a file whose name is not a model file's.
inline constexpr uint32_t kModelFileNotLoaded = 52788;
inline constexpr uint32_t kModelFileNotAModelFile = 52789;

// The model scaling: the box before a joint centre is estimated, and the error texts.
inline constexpr uint32_t kScaleOptimisingJoint = 52777;
inline constexpr uint32_t kScaleNoPoses = 52778;
inline constexpr uint32_t kScaleJointCentreUndetermined = 52779;
inline constexpr uint32_t kScaleSegmentUnposed = 52780;
inline constexpr uint32_t kScaleFlatPose = 52781;
inline constexpr uint32_t kScaleNoModel = 52783;
inline constexpr uint32_t kScaleAlreadyScaled = 52784;

// A subject measurement from the data-management database outside its legal range.
inline constexpr uint32_t kMeasurementOutsideRange = 52586;

// The side words of muscle-set names: "Left" and "Right" are the data model's 52452 and 52453.
inline constexpr uint32_t kSideLeftShort = 52463;
inline constexpr uint32_t kSideRightShort = 52464;

// The file dialogs' filter entries, template first.
inline constexpr uint32_t kFilterModelTemplate = 52774;
inline constexpr uint32_t kFilterModel = 52775;

// The dialog that shows a model file's error text (read-only multi-line box 1026, Close).
inline constexpr uint32_t kDialogParseLog = 259;
inline constexpr uint32_t kParseLogText = 1026;

}  // namespace resources::ids
