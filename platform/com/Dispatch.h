#pragma once
// Late-bound calls: a dispatch interface names its methods and properties by 32-bit dispatch id
// and takes its arguments as variants. DispatchTable is the common implementation: the object
// lists its members once (id, name, expected argument count, handler) and the table answers
// name look-ups and routes calls, checking the argument count before a handler runs.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

namespace plat::com {

// {00020400-0000-0000-C000-000000000046}
inline constexpr Guid kIidDispatch{
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace dispatch_flags {
constexpr uint16_t kMethod = 1;
constexpr uint16_t kPropertyGet = 2;
constexpr uint16_t kPropertyPut = 4;
}  // namespace dispatch_flags

class Dispatch : public Unknown {
 public:
  // The dispatch id of a member name (case ignored); kUnknownName when there is none.
  virtual HResult get_id_of_name(std::string_view name, int32_t& id) = 0;
  // Calls member `id` with the arguments in order (first argument first). kMemberNotFound for an
  // unknown id, kBadParameterCount for a wrong number of arguments, kTypeMismatch when an
  // argument cannot be taken as the member's type.
  virtual HResult invoke(int32_t id, uint16_t flags, std::vector<Variant>& args,
                         Variant* result) = 0;
};

class DispatchTable {
 public:
  // A handler reads its arguments and returns the result; it returns kTypeMismatch through
  // `status` when an argument does not fit.
  using Handler = std::function<Variant(std::vector<Variant>& args, HResult& status)>;
  struct Member {
    int32_t id = 0;
    std::string name;
    size_t arg_count = 0;
    uint16_t flags = dispatch_flags::kMethod;
    Handler handler;
  };

  void add(Member member) { members_.push_back(std::move(member)); }
  const std::vector<Member>& members() const { return members_; }

  HResult get_id_of_name(std::string_view name, int32_t& id) const;
  HResult invoke(int32_t id, uint16_t flags, std::vector<Variant>& args, Variant* result) const;

 private:
  std::vector<Member> members_;
};

}  // namespace plat::com
