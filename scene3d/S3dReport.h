#pragma once
// The reports of the scene library: a retained-scene call that failed, or memory that ran out,
// is told to the person in an OK box naming where it happened; the library then carries on
// without the object. Nothing is thrown.
//
// The texts are the library's own diagnostics, built from the location ("CS3dFrame::CS3dFrame()
// - CreateFrame()"), and so are not in the string tables.

#include <cstdint>
#include <string>

// "Error! Could not create D3D object in function <location> failed".
void S3dReportError(const std::string& location);
// "Out of memory error in function <location>".
void S3dReportOutOfMemory(const std::string& location);

// A colour reference (0x00BBGGRR) packed for the retained scene: alpha 255, then red, green and
// blue, each channel passed through trunc(c * (1 / 255) * 255) in double precision.
uint32_t S3dPackColour(uint32_t colour);
// One channel of a colour reference as a unit fraction (materials).
float S3dUnitChannel(uint32_t colour, int channel);
