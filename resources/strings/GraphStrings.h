#pragma once
// Ids of the graph pane's furniture: the graph context menu (142) and its pop-ups, the label and
// trace texts, the colour and pen-style names of the pickers. Texts in GraphMenus.cpp.

#include <cstdint>

namespace resources::ids {

// Menu 142 and the positions of its pop-ups.
inline constexpr uint32_t kGraphContextMenu = 142;
inline constexpr int kRulerPopup = 0;
inline constexpr int kTracePopup = 1;
inline constexpr int kTracesPopup = 2;
inline constexpr int kRuler2Popup = 3;
inline constexpr int kGridPopup = 4;
inline constexpr int kRangePopup = 5;
inline constexpr int kObjectPopup = 6;
inline constexpr int kForceplatePopup = 7;
// The pop-ups of a selected trace label and of a selected single-value cursor.
inline constexpr int kLabelPopup = 8;
inline constexpr int kDisplaySetPopup = 9;
inline constexpr int kWorkspacePopup = 12;
inline constexpr int kOverlayPopup = 13;
inline constexpr int kContextPopup = 14;
// A selected live trace's pop-up, and the one that stands for several.
inline constexpr int kRealTimeTracePopup = 16;
inline constexpr int kRealTimeTracesPopup = 17;
inline constexpr int kCursorPopup = 18;
// The title of a muscle's "Add" pop-up (22) and the pop-up (23).
inline constexpr int kAddTitlePopup = 22;
inline constexpr int kAddPopup = 23;
inline constexpr int kSynchronisationPopup = 24;
inline constexpr int kShowAnglesPopup = 25;
inline constexpr uint32_t kEnterLabelText = 52501;
// Dialog 151 "Trace Appearance" and its colour and pen-style lists.
inline constexpr uint32_t kDialogTraceAppearance = 151;
inline constexpr uint32_t kTraceColourControl = 1024;
inline constexpr uint32_t kTracePenStyleControl = 1025;
// Dialog 230 "Label Area Properties" and dialog 175 "Axis Properties".
inline constexpr uint32_t kDialogLabelArea = 230;
inline constexpr uint32_t kIllegalRange = 52142;
// Texts of the graph view's own context-menu items.
inline constexpr uint32_t kNormalizeGraphText = 33121;
inline constexpr uint32_t kHideSelectionBarText = 33120;
inline constexpr uint32_t kDeleteTabText = 32861;

inline constexpr uint32_t kLabelTextCaption = 52130;
inline constexpr uint32_t kAxisQuantityAndUnit = 52137;
inline constexpr uint32_t kTopStringCaption = 52138;
inline constexpr uint32_t kMiddleStringCaption = 52139;
inline constexpr uint32_t kBottomStringCaption = 52140;
inline constexpr uint32_t kLabelCaption = 52141;
inline constexpr uint32_t kTraceNameText = 52904;
inline constexpr uint32_t kMultiplePicking = 52511;
// The colour list of the pickers: 52113 black, 52100 to 52111, 52112 "current color".
inline constexpr uint32_t kColourBlack = 52113;
inline constexpr uint32_t kColourRed = 52100;
inline constexpr uint32_t kColourCurrent = 52112;
// Pen styles 0 to 4.
inline constexpr uint32_t kPenStyleSolid = 52150;

}  // namespace resources::ids
