#pragma once
// String ids of the preferences store: the value names of the preference items (each item's key
// id is the id of its value name), the section name, the "Components" menus, the event kinds of
// the normalisation schemes, and the texts of the preference-file and browse prompts.

#include <cstdint>

namespace resources::ids {

// The section of the preference items in the registry profile and in preference files.
inline constexpr uint32_t kPrefsSection = 52613;
inline constexpr uint32_t kPrefsDefaultNormScheme = 52711;

// The "Components" context menus of vector and force-plate values.
inline constexpr uint32_t kMenuComponentsAll = 32879;
inline constexpr uint32_t kMenuMomentComponent1 = 32880;
inline constexpr uint32_t kMenuMomentComponent2 = 32881;
inline constexpr uint32_t kMenuMomentComponent3 = 32882;
inline constexpr uint32_t kMenuComponent1 = 32883;
inline constexpr uint32_t kMenuComponent2 = 32884;
inline constexpr uint32_t kMenuComponent3 = 32885;
inline constexpr uint32_t kMenuMomentComponentsAll = 32886;
inline constexpr uint32_t kMenuComponents = 32887;
inline constexpr uint32_t kMenuForces = 32888;
inline constexpr uint32_t kMenuMoments = 32889;
inline constexpr uint32_t kMenuSeparateNamed = 32890;
inline constexpr uint32_t kMenuSeparateMoments = 32891;
inline constexpr uint32_t kMenuSeparate = 32892;

// Event kinds that start and end a gait cycle.
inline constexpr uint32_t kEventFootContact = 33072;
inline constexpr uint32_t kEventFootOff = 33073;
inline constexpr uint32_t kEventGeneral = 33074;

// Preference files and the browse actions of the items.
inline constexpr uint32_t kPrefsFileFilter = 53200;
inline constexpr uint32_t kPrefsOverwriteWarning = 53201;
inline constexpr uint32_t kPrefsSpecifyNewFile = 53202;
inline constexpr uint32_t kPrefsSpecifyDirectory = 53203;
inline constexpr uint32_t kPrefsGcdMapFilter = 53204;
inline constexpr uint32_t kPrefsExcelTemplateFilter = 53205;
inline constexpr uint32_t kPrefsTemplateFolderPrompt = 53206;
inline constexpr uint32_t kPrefsExcelExportFolderPrompt = 53207;
inline constexpr uint32_t kPrefsMeshDirectoryPrompt = 53208;
inline constexpr uint32_t kPrefsReportRootFolderPrompt = 53209;
inline constexpr uint32_t kPrefsDataDirectoryPrompt = 53210;
// The base name of new rich-text objects of a report.
inline constexpr uint32_t kPrefsTextPaneName = 53211;
// A preference file that could not be written.
inline constexpr uint32_t kPrefsFileNotWritten = 53212;
// Lines of a list file that are no entries of the list, named when the list is edited.
inline constexpr uint32_t kPrefsListLinesUnread = 53213;
// A file chosen to load the preferences from that holds none.
inline constexpr uint32_t kPrefsFileHoldsNone = 53214;
// The automatic template rules could not be written on OK of Template Setup.
inline constexpr uint32_t kTemplateRulesNotWritten = 53215;

// The data bar: the names of its pages, the value list's single column, the registry section
// and value names of the column widths, and the texts of the two boxes below the list.
inline constexpr uint32_t kDataBarLinksTab = 52029;
inline constexpr uint32_t kDataBarRealTimeTab = 52030;
inline constexpr uint32_t kDataBarSlidesTab = 52031;
inline constexpr uint32_t kDataBarDataTab = 52032;
inline constexpr uint32_t kDataBarNoContext = 52071;
inline constexpr uint32_t kDataBarColumnWidth = 52072;
inline constexpr uint32_t kDataBarSection = 52073;
inline constexpr uint32_t kDataBarMultipleExpressions = 52588;
inline constexpr uint32_t kDataBarHyperlinkId = 52943;
inline constexpr uint32_t kDataBarHyperlinkInfo = 52944;

}  // namespace resources::ids
