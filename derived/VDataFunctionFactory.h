#pragma once
// Data functions by their two-letter codes, and the data-function record as its owners (the
// graph and real-time traces) write and read it: the code as a string, then the function's own
// record.
//
// The codes, compared exactly and case-sensitively: "DI" identity, "DC" component, "DE"
// envelope, "DW" Woltring filter, "EU" Euler angle, "AN" joint angle, "DF" difference, "DD"
// derivative, "ML" muscle length, "MF" muscle force, "MA" muscle moment arm, "MM" muscle
// moment, "CM" centre of mass, "DM" magnitude, "RM" marker moment, "SV" single value, "MV"
// muscle velocity. Each creates the kind with its default parameters and use count 0; the
// record read afterwards overwrites what it holds.
//
// User-interface thread only.

#include <memory>
#include <string_view>

class VDataFunction;
class VObjectStreamer;

// A new function of the kind the code names; null for any other text (and for a kind this
// build does not hold).
std::unique_ptr<VDataFunction> CreateDataFunctionFromCode(std::string_view code);

// Whether the text is one of the seventeen codes.
bool IsDataFunctionCode(std::string_view code);

// The code, then the function's record.
void WriteDataFunctionRecord(VObjectStreamer& stream, const VDataFunction& function);
// Reads the code and a new function of that kind with its record; an unknown code fails with
// "File invalid!", a record of an unknown version with "Unknown version number %d found!".
std::unique_ptr<VDataFunction> ReadDataFunctionRecord(VObjectStreamer& stream);
