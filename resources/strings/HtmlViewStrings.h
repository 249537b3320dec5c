#pragma once
// String ids of the multimedia (HTML) pane: its commands (the ids equal the commands'), the
// heading of its content record's description, its generated pages, and what the person is
// told when a document cannot be shown.

#include <cstdint>

namespace resources::ids {

inline constexpr uint32_t kHtmlCreateLocalLink = 32817;
inline constexpr uint32_t kHtmlBackgroundColour = 33015;
inline constexpr uint32_t kHtmlCentre = 33134;
inline constexpr uint32_t kHtmlPowerPoint = 33174;
inline constexpr uint32_t kHtmlPaneLine = 52970;
inline constexpr uint32_t kHtmlPowerPointPage = 52971;
// "%s": a web address kept in the report, shown as a link rather than opened.
inline constexpr uint32_t kHtmlAddressPage = 52972;
// "%s": a document that could not be read.
inline constexpr uint32_t kHtmlCannotShow = 52973;
inline constexpr uint32_t kHtmlNoOfficeSuite = 52974;
// After kHtmlCannotShow, for a page whose layout would take more work than its size allows.
inline constexpr uint32_t kHtmlPageTooComplex = 52975;

inline constexpr uint32_t kHtmlExcelLaunchFailed = 51425;
inline constexpr uint32_t kHtmlWordLaunchFailed = 51458;
inline constexpr uint32_t kHtmlPowerPointLaunchFailed = 52553;
// "%s": the presentation's file.
inline constexpr uint32_t kHtmlPowerPointOpenFailed = 52554;

}  // namespace resources::ids
