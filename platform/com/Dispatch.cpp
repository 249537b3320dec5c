/*
 * Looks members up in a table by name without regard to ASCII case, then calls them by number.
 */
#include "platform/com/Dispatch.h"

#include "platform/base/AsciiCase.h"

namespace plat::com {

HResult DispatchTable::get_id_of_name(std::string_view name, int32_t& id) const {
  for (const Member& member : members_) {
    if (ascii_equal_ignoring_case(member.name, name)) {
      id = member.id;
      return kOk;
    }
  }
  id = -1;
  return kUnknownName;
}

HResult DispatchTable::invoke(int32_t id, uint16_t flags, std::vector<Variant>& args,
                              Variant* result) const {
  for (const Member& member : members_) {
    // A flag mismatch does not end the search, so entries can share a number; the first with a
    // flag bit in common is called.
    if (member.id != id || (member.flags & flags) == 0) continue;
    if (args.size() != member.arg_count) return kBadParameterCount;
    HResult status = kOk;
    Variant value = member.handler(args, status);
    // On failure `*result` keeps what it held before.
    if (failed(status)) return status;
    if (result != nullptr) *result = std::move(value);
    return kOk;
  }
  return kMemberNotFound;
}

}  // namespace plat::com
