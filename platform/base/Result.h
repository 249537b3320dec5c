#pragma once
// Result codes of calls across the component boundary. The numbers are the ones the system's
// callers test for, so they keep their fixed values.

#include <cstdint>

namespace plat {

using HResult = int32_t;

constexpr HResult kOk = 0;
constexpr HResult kFalse = 1;
constexpr HResult kNotImplemented = static_cast<HResult>(0x80004001u);
constexpr HResult kNoInterface = static_cast<HResult>(0x80004002u);
constexpr HResult kBadPointer = static_cast<HResult>(0x80004003u);
constexpr HResult kAbort = static_cast<HResult>(0x80004004u);
constexpr HResult kFail = static_cast<HResult>(0x80004005u);
constexpr HResult kUnexpected = static_cast<HResult>(0x8000FFFFu);
constexpr HResult kAccessDenied = static_cast<HResult>(0x80070005u);
constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057u);
constexpr HResult kClassNotRegistered = static_cast<HResult>(0x80040154u);
constexpr HResult kNoAggregation = static_cast<HResult>(0x80040110u);
constexpr HResult kUnknownName = static_cast<HResult>(0x80020006u);
constexpr HResult kMemberNotFound = static_cast<HResult>(0x80020003u);
constexpr HResult kTypeMismatch = static_cast<HResult>(0x80020005u);
constexpr HResult kBadParameterCount = static_cast<HResult>(0x8002000Eu);

constexpr bool succeeded(HResult hr) { return hr >= 0; }
constexpr bool failed(HResult hr) { return hr < 0; }

}  // namespace plat
