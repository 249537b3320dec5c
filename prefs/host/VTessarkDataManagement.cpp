/*
 * Adapts the control wrapper to the data model's interface, where a failed question is answered
 * with "nothing" instead of an exception. Each call runs as a lambda inside Asking, which reports
 * a VTessarkDispatchError and returns a default. Variant answers pass through TextOf or ToValue on
 * the way back, so callers see no variants.
 */
#include "prefs/host/VTessarkDataManagement.h"

#include "prefs/host/VTessark.h"
#include "prefs/host/VTessarkDispatchError.h"

namespace {

// Integer kinds keep their width as a tag beside the value. Empty, and any type the switch does
// not name, ends as the empty value.
DiscreteDataValue ToValue(const plat::com::Variant& v) {
  using plat::com::VarType;
  switch (v.type) {
    case VarType::Bstr:
      return DiscreteDataValue::Text(v.text);
    case VarType::I1:
      return DiscreteDataValue::Integer(DiscreteDataValue::kSignedByte, v.integer);
    case VarType::I2:
      return DiscreteDataValue::Integer(DiscreteDataValue::kShort, v.integer);
    case VarType::I4:
      return DiscreteDataValue::Integer(DiscreteDataValue::kLong, v.integer);
    case VarType::Bool:
      return DiscreteDataValue::Integer(DiscreteDataValue::kBool, v.integer);
    case VarType::Date:
      // std::to_string writes six decimals, so 1.5 becomes "1.500000"; the date stays a number in
      // text form.
      return DiscreteDataValue::Other(DiscreteDataValue::kDate, std::to_string(v.real));
    case VarType::Error:
      return DiscreteDataValue::Other(DiscreteDataValue::kError, {});
    case VarType::Empty:
      break;
  }
  return DiscreteDataValue::Empty();
}

// Keeps an empty text apart from no text: the first is a present but empty string, the second
// nullopt.
std::optional<std::string> TextOf(const plat::com::Variant& v) {
  if (v.type != plat::com::VarType::Bstr) return std::nullopt;
  return v.text;
}

// The data model asks and takes "nothing" for an answer: a refused call is said once, here, and
// answers nothing.
template <typename Call>
auto Asking(Call call, decltype(call()) nothing = {}) -> decltype(call()) {
  // The default is the value-initialised result: 0, an empty string or nullopt. Only dispatch
  // errors are caught; other exceptions reach the caller.
  try {
    return call();
  } catch (const VTessarkDispatchError& error) {
    error.Report();
    return nothing;
  }
}

}  // namespace

VTessarkDataManagement::VTessarkDataManagement(VTessark& control, const int32_t& opened_node)
    : control_(control), opened_node_(opened_node) {}

std::optional<std::string> VTessarkDataManagement::GetDiscreteDataFromPath(
    const std::string& node_file, const std::string& section, const std::string& field) {
  return Asking([&] {
    // The section goes in as the data type and the field as the variable; node type and set are
    // left open as null.
    return TextOf(control_.GetDiscreteDataFromPath(&node_file, nullptr, &section, nullptr, &field));
  });
}

std::optional<std::string> VTessarkDataManagement::EnumDiscreteDataFromPath(
    const std::string& node_file, const std::string& data, const std::string& section) {
  return Asking([&] {
    // Here data fills the data type argument and section the variable argument.
    return TextOf(control_.EnumDiscreteDataFromPath(&node_file, nullptr, &data, &section));
  });
}

DiscreteDataValue VTessarkDataManagement::GetDiscreteData(const std::string& node_file,
                                                          const std::string* second,
                                                          const std::string& section,
                                                          const std::string& mode,
                                                          const std::string& field) {
  return Asking(
      [&] {
        // Unlike the text-only overload of the question above, this passes the set as mode and
        // keeps the answer's type. second may be null, which leaves the node type open.
        return ToValue(
            control_.GetDiscreteDataFromPath(&node_file, second, &section, &mode, &field));
      },
      DiscreteDataValue::Empty());
}

int32_t VTessarkDataManagement::GetActiveNode() {
  return Asking([&] { return control_.GetActiveNode(); });
}
std::string VTessarkDataManagement::GetTNFNodePath(int32_t node) {
  return Asking([&] { return control_.GetTNFNodePath(node); });
}
std::string VTessarkDataManagement::GetNodeType(int32_t node) {
  return Asking([&] { return control_.GetNodeType(node); });
}
int32_t VTessarkDataManagement::GetParentNodeOfType(int32_t node, const std::string& type) {
  // A result of 0 can come from the control or from a refused call, which has then already been
  // reported.
  return Asking([&] { return control_.GetParentNodeOfType(node, &type); });
}
int32_t VTessarkDataManagement::FindFirstChild(int32_t parent, const std::string& type) {
  return Asking([&] { return control_.FindFirstChild(parent, &type); });
}
int32_t VTessarkDataManagement::FindNextSibling(int32_t node, const std::string& type) {
  return Asking([&] { return control_.FindNextSibling(node, &type); });
}
std::string VTessarkDataManagement::GetNodePath(int32_t node) {
  return Asking([&] { return control_.GetNodePath(node); });
}
int32_t VTessarkDataManagement::FindNextMarked(int32_t node) {
  return Asking([&] { return control_.FindNextMarked(node); });
}
void VTessarkDataManagement::MarkNode(int32_t node) {
  // The comma expression gives the void call a value of 0, because Asking needs a result type it
  // can hold as a default.
  Asking([&] { return (control_.MarkNode(node), 0); });
}
void VTessarkDataManagement::UnmarkNode(int32_t node) {
  Asking([&] { return (control_.UnmarkNode(node), 0); });
}
void VTessarkDataManagement::ShowAboutBox() {
  Asking([&] { return (control_.AboutBox(), 0); });
}
void VTessarkDataManagement::RefreshOpenedNode() {
  Asking([&] { return (control_.RefreshNode(opened_node_), 0); });
}
