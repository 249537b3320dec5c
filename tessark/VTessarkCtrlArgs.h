#pragma once
// Reading the arguments of the control's dispatched methods: a text argument and a whole-number
// argument, each absent (an empty variant) counting as empty or 0, any other kind a type mismatch.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/com/Variant.h"
#include "tessark/VTessarkVariant.h"

namespace tessark {

inline bool TextArg(const plat::com::Variant& arg, std::string& out, plat::HResult& status) {
  if (arg.is_empty()) {
    out.clear();
    return true;
  }
  const auto text = arg.to_text();
  if (!text) {
    status = plat::kTypeMismatch;
    return false;
  }
  out = *text;
  return true;
}

// A BSTR* argument: absent counts as an empty text, any other kind is a type mismatch.
inline bool BstrArg(const plat::com::Variant& arg, std::string& out, plat::HResult& status) {
  if (arg.is_empty()) {
    out.clear();
    return true;
  }
  if (arg.type != plat::com::VarType::Bstr) {
    status = plat::kTypeMismatch;
    return false;
  }
  out = arg.text;
  return true;
}

inline bool IntArg(const plat::com::Variant& arg, int32_t& out, plat::HResult& status) {
  const auto number = arg.is_empty() ? std::optional<int32_t>(0) : arg.to_int();
  if (!number) {
    status = plat::kTypeMismatch;
    return false;
  }
  out = *number;
  return true;
}

// Values between the control's own form and the dispatch interface's: a date as automation
// keeps it (days since 30 December 1899) against seconds since 1970, "nothing" as the
// automation error "parameter not found".
inline plat::com::Variant ToVariant(const VTessarkVariant& value) {
  constexpr double kSecondsPerDay = 86400.0;
  constexpr double kUnixEpochDays = 25569.0;
  constexpr plat::HResult kParamNotFound = static_cast<plat::HResult>(0x80020004u);
  using plat::com::Variant;
  switch (value.type) {
    case VTessarkVariant::VT_BSTR:
      return Variant::from_text(value.text);
    case VTessarkVariant::VT_I4:
      return Variant::from_int(static_cast<int32_t>(value.number));
    case VTessarkVariant::VT_BOOL:
      return Variant::from_bool(value.number != 0);
    case VTessarkVariant::VT_DATE:
      return Variant::from_date(static_cast<double>(value.number) / kSecondsPerDay +
                                kUnixEpochDays);
    case VTessarkVariant::VT_ERROR:
      return Variant::from_error(kParamNotFound);
    case VTessarkVariant::VT_EMPTY:
      break;
  }
  return {};
}

inline VTessarkVariant FromVariant(const plat::com::Variant& value) {
  constexpr double kSecondsPerDay = 86400.0;
  constexpr double kUnixEpochDays = 25569.0;
  using plat::com::VarType;
  switch (value.type) {
    case VarType::Bstr:
      return VTessarkVariant::Text(value.text);
    case VarType::I1:
    case VarType::I2:
    case VarType::I4:
      return {VTessarkVariant::VT_I4, {}, value.integer};
    case VarType::Bool:
      return VTessarkVariant::Bool(value.integer != 0);
    case VarType::Date:
      return VTessarkVariant::Date(
          static_cast<int64_t>((value.real - kUnixEpochDays) * kSecondsPerDay + 0.5));
    case VarType::Error:
      return VTessarkVariant::Error();
    case VarType::Empty:
      break;
  }
  return {};
}

}  // namespace tessark
