#pragma once
// The extensions of the files a report is kept in, as the viewer looks for them. Internal to the
// viewer library.

// A report packed into one file.
constexpr const char* kPackedExtension = ".vd";
// A report's layout and its data, kept side by side in its folder.
constexpr const char* kLayoutExtension = ".vrf";
constexpr const char* kDataExtension = ".dat";
