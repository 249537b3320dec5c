#pragma once
// String ids of the preference dialogs: the refusal of a bad range, the tabs and columns of the
// variable ranges, the columns of the normalisation schemes, the refusal of a scheme name and
// the translation prompt.

#include <cstdint>

namespace resources::ids {

inline constexpr uint32_t kPrefsIllegalRange = 53220;
// "Variable Ranges": its two tabs and the columns of its list.
inline constexpr uint32_t kPrefsVariablesTab = 53221;
inline constexpr uint32_t kPrefsMeasurementsTab = 53222;
inline constexpr uint32_t kPrefsColumnVariableName = 53223;
inline constexpr uint32_t kPrefsColumnComponent = 53224;
inline constexpr uint32_t kPrefsColumnPosNeg = 53225;
inline constexpr uint32_t kPrefsColumnFrom = 53226;
inline constexpr uint32_t kPrefsColumnTo = 53227;
inline constexpr uint32_t kPrefsColumnUnit = 53228;
inline constexpr uint32_t kPrefsColumnGraphTitle = 53229;
// "Normalization Properties": the columns of its list.
inline constexpr uint32_t kPrefsColumnName = 53230;
inline constexpr uint32_t kPrefsColumnStartEvent = 53231;
inline constexpr uint32_t kPrefsColumnEndEvent = 53232;
inline constexpr uint32_t kPrefsColumnNextCycle = 53233;
// "Parameter Setup": the prompt for a parameter's caption.
inline constexpr uint32_t kPrefsEnterTranslation = 53234;
// "Normalization Entry": a name holding the list file's separator.
inline constexpr uint32_t kPrefsSchemeNameSeparator = 53235;

}  // namespace resources::ids
