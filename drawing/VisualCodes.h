#pragma once
// The numbers the drawing layer's visuals exchange with each other and with their hosts: property
// codes, notification codes, command ids and mouse-key flags. Internal to the drawing library.

#include <cstdint>

// Properties a pane or page takes, answers or collects.
constexpr int32_t kPropertyTimeRange = 3;
constexpr int32_t kPropertyCurrentTime = 16;
constexpr int32_t kPropertyContextsShown = 45;
constexpr int32_t kPropertyKeyShown = 51;
constexpr int32_t kPropertyFixedAspect = 57;
constexpr int32_t kPropertyTimeMarkSpacing = 58;
constexpr int32_t kPropertySideFont = 59;
constexpr int32_t kPropertySideSize = 60;
constexpr int32_t kPropertyVerticalSide = 61;
constexpr int32_t kPropertyTopSize = 62;
constexpr int32_t kPropertyTopFont = 63;
constexpr int32_t kPropertySideColour = 66;
constexpr int32_t kPropertyTopColour = 67;
constexpr int32_t kPropertyBottomFont = 68;
constexpr int32_t kPropertyBottomSize = 69;
constexpr int32_t kPropertyBottomColour = 70;
constexpr int32_t kPropertyTopString = 71;
constexpr int32_t kPropertyMiddleString = 72;
constexpr int32_t kPropertyBottomString = 73;
constexpr int32_t kPropertyBottomLabel = 74;
constexpr int32_t kPropertyCoarseGrid = 75;
constexpr int32_t kPropertyFineGrid = 76;
constexpr int32_t kPropertyTimeMarkLength = 77;
constexpr int32_t kPropertyValueLineLength = 78;
constexpr int32_t kPropertyAspectRatio = 86;
constexpr int32_t kPropertyThickness = 87;
constexpr int32_t kPropertyBackground = 100;

// Notifications a visual hears from the data it shows.
constexpr int kCodeColourChanged = 32;
constexpr int kCodeEventsChanged = 37;
constexpr int kCodeReplaced = 44;
constexpr int kCodeDataChanged = 45;

// The edit commands a trace answers.
constexpr uint32_t kCommandCopy = 57634;
constexpr uint32_t kCommandCut = 57635;

// The keys and buttons held during a mouse message.
constexpr uint32_t kLeftButton = 0x1;
constexpr uint32_t kRightButton = 0x2;
constexpr uint32_t kControlHeld = 0x8;

// The element type of a trial's folder.
constexpr uint32_t kTrialType = 1;

// The section of the preferences that keeps a page's label defaults.
constexpr const char* kPreferencesSection = "Preferences";

// A pixel coordinate computed from a value is kept inside this, so that a far value never
// overflows the integer it is drawn at.
constexpr double kPixelLimit = 1 << 29;
