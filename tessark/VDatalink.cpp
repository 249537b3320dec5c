/*
 * Drives a hierarchy's datalink object through calls by name. Bind creates the object, looks up an
 * id for each entry of the name table and then runs SetUpDB; the typed methods pack their
 * arguments into variants and go through Call, which turns an exception into an empty value. The
 * argument vector travels by reference, so the object can also answer through it, as Edit and
 * SetUpDB expect. A replaceable process-wide factory decides how objects are made.
 */
#include "tessark/VDatalink.h"

#include <exception>
#include <utility>
#include <vector>

#include "platform/prompt/Prompt.h"
#include "resources/control/ControlStrings.h"
#include "tessark/IDatalinkDispatch.h"
#include "tessark/VDatalinkObjects.h"

namespace {

namespace ids = resources::control_ids;

// The order must match the Method enum, because names and ids are both indexed by its values:
// kEdit is 8 and must find "Edit".
constexpr const char* kMethodNames[VDatalink::kMethodCount] = {
    "EnumerateDiscreteData",
    "DiscreteDataAttribute",
    "GetDataValue",
    "SetDataValue",
    "GetNewReference",
    "RemoveReference",
    "CommitChanges",
    "CanEdit",
    "Edit",
    "SetUpDB",
    "ShutDown",
    "StartReferenceSearch",
    "GetNextReference",
    "GetParentReference",
};

constexpr std::string_view kNoReference = "NOREF";

DatalinkFactory& Factory() {
  static DatalinkFactory factory;
  return factory;
}

VTessarkVariant Text(std::string_view text) { return VTessarkVariant::Text(std::string(text)); }

}  // namespace

// Numbers come out as stored, so a VT_DATE gives its raw number and not a formatted date. Types
// without a case give an empty text.
std::string VTessarkVariant::ToText() const {
  switch (type) {
    case VT_BSTR:
      return text;
    case VT_I4:
    case VT_DATE:
    case VT_BOOL:
      return std::to_string(number);
    default:
      return {};
  }
}

void SetDatalinkFactory(DatalinkFactory factory) { Factory() = std::move(factory); }

// A std::exception from either way of creating becomes null, so Bind has a single failure to test.
std::unique_ptr<IDatalinkDispatch> CreateDatalinkObject(const std::string& prog_id) {
  if (prog_id.empty()) return nullptr;
  try {
    // The component runtime makes the object, only for a class registered as a datalink.
    if (!Factory()) return tessark::CreateRegisteredDatalink(prog_id);
    return Factory()(prog_id);
  } catch (const std::exception&) {
    return nullptr;
  }
}

const char* VDatalink::MethodName(Method method) { return kMethodNames[method]; }

// The object must not be null: its methods are looked up at once.
VDatalink::VDatalink(std::unique_ptr<IDatalinkDispatch> object) : m_object(std::move(object)) {
  ResolveMethods();
}

// Defined here because the header only forward-declares IDatalinkDispatch, and unique_ptr needs
// the complete type to delete it. Destruction makes no ShutDown call of its own.
VDatalink::~VDatalink() = default;

std::unique_ptr<VDatalink> VDatalink::Bind(const std::string& prog_id, std::string& datalink,
                                           const std::string& map_file) {
  auto object = CreateDatalinkObject(prog_id);
  if (!object) return nullptr;
  auto link = std::make_unique<VDatalink>(std::move(object));
  if (!link->SetUpDB(datalink, map_file)) return nullptr;
  return link;
}

void VDatalink::ResolveMethods() {
  for (size_t i = 0; i < kMethodCount; ++i) {
    int32_t id = 0;
    bool found = false;
    try {
      found = m_object->ResolveName(kMethodNames[i], id);
    } catch (const std::exception&) {
      found = false;
    }
    if (!found) {
      // A failed lookup may already have written to id, so it is cleared before it is stored.
      id = 0;
      plat::prompt::message_box(ids::kDatalinkFunctionMissing, {kMethodNames[i]}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    }
    m_ids[i] = id;
  }
}

// Exceptions not derived from std::exception carry no text to show and end in the same empty
// result.
VTessarkVariant VDatalink::Call(Method method, std::vector<VTessarkVariant>& args) {
  try {
    return m_object->Invoke(m_ids[method], args);
  } catch (const std::exception& error) {
    plat::prompt::message_box(error.what(), plat::prompt::kOk, plat::prompt::kIconError);
  } catch (...) {
  }
  return {};
}

VTessarkVariant VDatalink::EnumerateDiscreteData(std::string_view section,
                                                 std::string_view reference) {
  // A node without an external record is never asked about.
  if (reference.empty() || reference == kNoReference) return {};
  std::vector<VTessarkVariant> args{Text(section), Text(reference)};
  return Call(kEnumerateDiscreteData, args);
}

VTessarkVariant VDatalink::GetDataValue(std::string_view table, std::string_view reference,
                                        std::string_view field) {
  std::vector<VTessarkVariant> args{Text(table), Text(reference), Text(field)};
  return Call(kGetDataValue, args);
}

bool VDatalink::SetDataValue(std::string_view table, std::string_view reference,
                             std::string_view field, const VTessarkVariant& value) {
  std::vector<VTessarkVariant> args{Text(table), Text(reference), Text(field), value};
  return Call(kSetDataValue, args).ToBool();
}

std::string VDatalink::GetNewReference(std::string_view record, std::string_view parent_folder) {
  std::vector<VTessarkVariant> args{Text(record), Text(parent_folder)};
  const VTessarkVariant result = Call(kGetNewReference, args);
  // Only a text answer counts: a VT_I4 of 12 gives an empty text here, not "12".
  return result.type == VTessarkVariant::VT_BSTR ? result.text : std::string();
}

bool VDatalink::Edit(std::string_view field, std::string& reference) {
  std::vector<VTessarkVariant> args{Text(field), Text(reference)};
  if (!Call(kEdit, args).ToBool()) return false;
  // The object may have replaced the argument with another type or resized the vector; reference
  // then keeps its old value, though the edit still counts as done.
  if (args.size() > 1 && args[1].type == VTessarkVariant::VT_BSTR) reference = args[1].text;
  return true;
}

bool VDatalink::SetUpDB(std::string& datalink, std::string_view map_file) {
  std::vector<VTessarkVariant> args{Text(datalink), Text(map_file)};
  if (!Call(kSetUpDB, args).ToBool()) return false;
  // Reached only after a successful set-up, so a refusal leaves the caller's datalink as it was.
  if (!args.empty() && args[0].type == VTessarkVariant::VT_BSTR) datalink = args[0].text;
  return true;
}

void VDatalink::ShutDown() {
  std::vector<VTessarkVariant> args;
  Call(kShutDown, args);
}
