/*
 * Gives the data model's texts and menu commands their numbers as compile-time constants; no text
 * is held here. A caller passes a constant on and the number alone decides which text it stands
 * for, so two names with one value would compile silently and share a text. The other string
 * headers add to the same resources::ids namespace and their numbers interleave with these, so a
 * new id has to be checked against all of them. Being constexpr, the ids can serve as case labels,
 * where a repeated value in one switch fails to compile.
 */
#pragma once
// String ids of the data model: unit names (515xx) and quantity names (516xx).

#include <cstdint>

namespace resources::ids {

// The three unit ids are not consecutive: they lie 0, 9 and 11 above 51500. Stepping from one to
// the next by adding 1 gives numbers that have no name here.
inline constexpr uint32_t kUnitNamePercent = 51500;
inline constexpr uint32_t kUnitNameSamples = 51509;
inline constexpr uint32_t kUnitNameUnknownUnit = 51511;

// The quantity ids run without a gap from 51600 to 51621, 22 in all. Append a new one at 51622
// rather than inserting it, since an insertion would shift the number of each quantity after it.
inline constexpr uint32_t kQuantityLength = 51600;
inline constexpr uint32_t kQuantityTime = 51601;
inline constexpr uint32_t kQuantityMass = 51602;
inline constexpr uint32_t kQuantityAngle = 51603;
inline constexpr uint32_t kQuantityForce = 51604;
inline constexpr uint32_t kQuantityWork = 51605;
inline constexpr uint32_t kQuantitySpeed = 51606;
inline constexpr uint32_t kQuantityPower = 51607;
// The unknown quantity sits inside the block at offset 8, with real quantities on both sides. It
// cannot serve as an end marker or as an upper bound in a range check.
inline constexpr uint32_t kQuantityUnknown = 51608;
inline constexpr uint32_t kQuantityLongTime = 51609;
inline constexpr uint32_t kQuantityNormalized = 51610;
inline constexpr uint32_t kQuantityMoment = 51611;
inline constexpr uint32_t kQuantityElectricalPotential = 51612;
inline constexpr uint32_t kQuantityCharge = 51613;
inline constexpr uint32_t kQuantityFrame = 51614;
inline constexpr uint32_t kQuantityScalar = 51615;
inline constexpr uint32_t kQuantityInverseTime = 51616;
inline constexpr uint32_t kQuantityAcceleration = 51617;
inline constexpr uint32_t kQuantityAngularVelocity = 51618;
inline constexpr uint32_t kQuantityAngularAcceleration = 51619;
inline constexpr uint32_t kQuantityMomentArm = 51620;
inline constexpr uint32_t kQuantityCentreOfMassTrajectory = 51621;

// Element types: ids 1 to 57 name the default display names of folders (datamodel/VElementType.h).
inline constexpr uint32_t kElementTypeFirst = 1;
// Inclusive upper end: a loop over the element types has to test with <=, which gives 57 - 1 + 1 =
// 57 ids. A new type at the end needs this bound raised as well as its own text.
inline constexpr uint32_t kElementTypeLast = 57;
inline constexpr uint32_t kTreeCannotCreateClass = 52597;
inline constexpr uint32_t kTreeDefaultInfoSection = 52753;
// A save refused because folders nest deeper than a report can be read back.
inline constexpr uint32_t kTreeTooDeep = 52754;

// Folder commands: the context menu of a folder, templates, trial marks, node files and scripts.
inline constexpr uint32_t kFolderEditDescription = 33178;
inline constexpr uint32_t kFolderTessarkDescription = 33245;
inline constexpr uint32_t kFolderInsertName = 33179;
inline constexpr uint32_t kFolderSendToExcel = 32857;
inline constexpr uint32_t kFolderAddContext = 33115;
inline constexpr uint32_t kFolderDisplayContexts = 33195;
// 33393 is directly followed by kCommandSetReplayStart (33394) in GraphEventStrings.h, so the next
// number up is already taken.
inline constexpr uint32_t kFolderAverageWithinTrial = 33393;
inline constexpr uint32_t kFolderGenerateParams = 33136;
inline constexpr uint32_t kFolderProperties = 33137;
inline constexpr uint32_t kFolderExportScript = 33304;
inline constexpr uint32_t kFolderImportScript = 33305;
inline constexpr uint32_t kFolderApplyToTemplate = 32860;
inline constexpr uint32_t kFolderMarkNode = 33274;
// Declared before the swap command but numbered after it: 33352 here, 33351 there. Go by the name,
// not by the position in the list.
inline constexpr uint32_t kFolderRepositionMarked = 33352;
inline constexpr uint32_t kFolderSwapWithMarked = 33351;
inline constexpr uint32_t kFolderAddVariablesToGraphs = 33140;
inline constexpr uint32_t kTemplateNoMatch = 52800;
inline constexpr uint32_t kTemplateApplying = 52801;
inline constexpr uint32_t kTemplateAddedData = 52802;
// The template ids jump from 52802 to 52805, so the block cannot be walked as one unbroken range.
inline constexpr uint32_t kTemplateMatching = 52805;
inline constexpr uint32_t kTemplateStillPlaceholders = 52806;
inline constexpr uint32_t kTemplateNowFull = 52807;
inline constexpr uint32_t kTemplateNoPlaceholders = 52808;
inline constexpr uint32_t kTemplateCannotMatch = 52809;
// A virtual point a template kept that finds no markers to be made from in the filling trial.
inline constexpr uint32_t kTemplatePointWithoutMarkers = 52810;
inline constexpr uint32_t kNodeFileConfirm = 52596;
// 52752 belongs to one run with kTreeDefaultInfoSection (52753) and kTreeTooDeep (52754), which
// are declared further up; the next id of that run would be 52755.
inline constexpr uint32_t kTreeDescriptionAttribute = 52752;
inline constexpr uint32_t kScriptFileFilter = 51716;

// Data objects.
inline constexpr uint32_t kDataNoData = 52007;
inline constexpr uint32_t kDataSamples = 52902;
inline constexpr uint32_t kDataAveragedPopulation = 52903;
inline constexpr uint32_t kDataObject = 52905;
// The next number, 52909, is kMarkerName in DisplaySetStrings.h; the 529xx ids are divided among
// several headers.
inline constexpr uint32_t kDataOrigin = 52908;
inline constexpr uint32_t kDataSubjectName = 52928;
inline constexpr uint32_t kDataDisplayAsText = 52308;
inline constexpr uint32_t kDataDisplayAll = 52309;
inline constexpr uint32_t kDataInsertTable = 33138;
inline constexpr uint32_t kDataAddToGraph = 33203;
inline constexpr uint32_t kDataConfirmRecentre = 52095;
inline constexpr uint32_t kDataMarkerCoMName = 33391;

// Segment folders.
inline constexpr uint32_t kSegmentSetAsRoot = 33330;
inline constexpr uint32_t kSegmentSetParent = 33331;

// Document data.
inline constexpr uint32_t kDocInsertMultimedia = 33020;
inline constexpr uint32_t kDocNewRtfName = 33155;
inline constexpr uint32_t kDocInsertReadOnly = 33162;
inline constexpr uint32_t kDocCreateCopy = 33250;
inline constexpr uint32_t kDocInsertRtfText = 52310;
inline constexpr uint32_t kDocInsertMultimediaAll = 52312;
inline constexpr uint32_t kDocShowMovie = 52370;
inline constexpr uint32_t kDocShowMovies = 52371;
inline constexpr uint32_t kDocNoDataInField = 52080;
inline constexpr uint32_t kDocTextSavingProblem = 52319;
inline constexpr uint32_t kDataExcelTooFewColumns = 52099;
// This number stands well apart from the 32xxx and 33xxx ids around it, so a range test written
// for those would miss it.
inline constexpr uint32_t kDataContextMenu = 36750;

// Event contexts, events and gait cycles.
inline constexpr uint32_t kEventShowEvents = 52380;
// Here the plural has the lower number (52380) and the singular the higher (52381), the reverse of
// the movie and object pairs. Choosing the form by adding 1 for several items would pick the wrong
// text for events.
inline constexpr uint32_t kEventShowEvent = 52381;
inline constexpr uint32_t kContextShowEvents = 52382;
inline constexpr uint32_t kContextAppearance = 52387;
inline constexpr uint32_t kContextName = 52388;
inline constexpr uint32_t kContextAppearanceCaption = 52389;
inline constexpr uint32_t kContextDescription = 52906;
inline constexpr uint32_t kContextNormalizationRange = 52907;
inline constexpr uint32_t kNormSchemeGaitCycle = 52041;
inline constexpr uint32_t kContextLeft = 52452;
inline constexpr uint32_t kContextRight = 52453;
inline constexpr uint32_t kContextAverage = 52460;
inline constexpr uint32_t kNormSchemeNotFound = 52599;
// Singular first, plural at the next number: 52350 for one object, 52351 for several.
inline constexpr uint32_t kDataShowObject = 52350;
inline constexpr uint32_t kDataShowObjects = 52351;
// A scalar series' graph commands.
inline constexpr uint32_t kDataGraphVariable = 52300;
inline constexpr uint32_t kDataGraphAllVariables = 52301;
inline constexpr uint32_t kDataEnvelopedGraph = 33031;

// Averaged folders.
inline constexpr uint32_t kAveragedDescription = 52042;
inline constexpr uint32_t kAveragedDeleteData = 33199;
inline constexpr uint32_t kAveragedRecalculate = 33268;
inline constexpr uint32_t kAveragedIgnoreStdev = 33288;

// Expression values.
inline constexpr uint32_t kExpressionError = 52580;
inline constexpr uint32_t kExpressionEnterValidName = 52583;
// Numbered just below kExpressionError, at 52579. The same run goes on in ExpressionStrings.h from
// 52584, so both headers have to be read before a number is given out.
inline constexpr uint32_t kExpressionNameInUse = 52579;
// An expression that reads its own value, directly or through other expression values: the name
// and the loop ("A > B > A").
inline constexpr uint32_t kExpressionReadsItself = 52581;
inline constexpr uint32_t kExpressionEdit = 33303;
inline constexpr uint32_t kExpressionEditVirtualPoint = 33318;
inline constexpr uint32_t kExpressionEditSegment = 33319;
// The function ids named here are 53000, 53006 and 53011, with gaps between them; an offset from
// the first is not a count of functions.
inline constexpr uint32_t kExpressionFunctionChord = 53000;
inline constexpr uint32_t kExpressionFunctionNorm = 53006;
inline constexpr uint32_t kExpressionFunctionPerp = 53011;

}  // namespace resources::ids
