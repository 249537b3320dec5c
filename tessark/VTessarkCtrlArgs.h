#pragma once
// Reading the arguments of the control's dispatched methods: a text argument and a whole-number
// argument, each absent (an empty variant) counting as empty or 0, any other kind a type mismatch.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/com/Variant.h"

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

inline bool IntArg(const plat::com::Variant& arg, int32_t& out, plat::HResult& status) {
  const auto number = arg.is_empty() ? std::optional<int32_t>(0) : arg.to_int();
  if (!number) {
    status = plat::kTypeMismatch;
    return false;
  }
  out = *number;
  return true;
}

}  // namespace tessark
