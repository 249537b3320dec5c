// Discrete data for hosts: values looked for up the hierarchy, enumeration, writing with the
// automatic report request, definitions' attributes and allowed values, and the datalink's
// creation times.
#include <ctime>

#include "platform/base/AsciiCase.h"
#include "platform/ctl/TreeView.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VDatalink.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/VTessarkCtrlArgs.h"

namespace {

using plat::com::Variant;
using plat::com::VarType;

// As a set argument this names no real set: the readers and writers below swap it for the empty
// set and turn translation off.
constexpr std::string_view kDisplaySet = "DISPLAY";
constexpr std::string_view kTemplateVariable = "VALDRINTEMPLATE";
constexpr std::string_view kNodeDateVariable = "NODEDATE";
constexpr std::string_view kAutoReportType = "AutoReport";
// A node reference with this text counts as no reference at all when EnumerateOf decides whether
// to ask the datalink.
constexpr std::string_view kNoReference = "NOREF";

using tessark::FromVariant;
using tessark::ToVariant;

using tessark::BstrArg;

// An empty argument becomes 0, which DataNode reads as the active node. When the conversion fails,
// status takes the error, out keeps its value and the caller has to stop.
bool Id(const Variant& arg, uint32_t& out, plat::HResult& status) {
  const auto number = arg.is_empty() ? std::optional<int32_t>(0) : arg.to_int();
  if (!number) {
    status = plat::kTypeMismatch;
    return false;
  }
  // The cast keeps the bit pattern, so a host that holds ids as signed numbers can pass -1 for
  // 4294967295.
  out = static_cast<uint32_t>(*number);
  return true;
}

// The local time of day of a time ("14:05:09").
std::string FormatTimeOfDay(int64_t time) {
  const time_t t = static_cast<time_t>(time);
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return {};
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace

// Id 0 stands for the active item and gives null when there is none, so callers have to check the
// result for null.
SItemInfo* VTessarkCtrl::DataNode(uint32_t node_id) const {
  if (node_id == 0) return m_activeItem != 0 ? NodeOfItem(m_activeItem) : nullptr;
  return ResolveNodeId(node_id);
}

VTessarkVariant VTessarkCtrl::GetDiscreteData(uint32_t node_id, std::string data_type,
                                              std::string set, std::string_view variable) {
  // The fallback to database-wide data is allowed only for id 0. A request that names a node fails
  // instead of answering from the database.
  return DiscreteDataOf(DataNode(node_id), node_id == 0, std::move(data_type), std::move(set),
                        variable);
}

// Climbs from start towards the root and stops at the first node that has the value, so a nearer
// node hides its ancestors. A null start skips the climb and goes straight to the fallback.
VTessarkVariant VTessarkCtrl::DiscreteDataOf(SItemInfo* start, bool database_fallback,
                                             std::string data_type, std::string set,
                                             std::string_view variable) {
  bool translate = true;
  if (set == kDisplaySet) {
    set.clear();
    translate = false;
  }
  VDatalink* datalink = m_db.GetDatalinkDriver();
  VTessarkVariant value;
  bool found = false;
  for (SItemInfo* node = start; node != nullptr && !found; node = node->parent) {
    // The lookup fills value through a reference, so it is reset before each attempt to keep what
    // a failed one left out of the answer.
    value = {};
    found = m_db.AccessDiscreteData(datalink, node, value, data_type, set, variable, false,
                                    translate) != 0;
    const std::string stereotype = node->type != nullptr ? node->type->GetStereotype() : "";
    // A type may carry the node type's stereotype in front: with stereotype "PART", a request for
    // "PARTINFO" is tried again as "INFO" on that node. The size test keeps a request for plain
    // "PART" from becoming an empty type.
    if (!found && !stereotype.empty() && data_type.size() > stereotype.size() &&
        data_type.starts_with(stereotype)) {
      value = {};
      found = m_db.AccessDiscreteData(datalink, node, value, data_type.substr(stereotype.size()),
                                      set, variable, false, translate) != 0;
    }
  }
  if (!found) {
    value = {};
    if (database_fallback && m_db.GetDatabaseData(data_type, variable, value)) return value;
    return VTessarkVariant::Error();
  }
  // Dates leave here as text. The node date has its own format, and for other date variables only
  // the time of day is kept.
  if (value.type == VTessarkVariant::VT_DATE) {
    return VTessarkVariant::Text(variable == kNodeDateVariable
                                     ? VHierarchyDatabase::FormatNodeDate(value.number)
                                     : FormatTimeOfDay(value.number));
  }
  return value;
}

VTessarkVariant VTessarkCtrl::EnumerateDiscreteData(uint32_t node_id, std::string data_type,
                                                    std::string_view variable) {
  return EnumerateOf(DataNode(node_id), std::move(data_type), variable);
}

// Unlike DiscreteDataOf this looks at the one node and never at its parents. A null node gives
// empty text, not an error.
VTessarkVariant VTessarkCtrl::EnumerateOf(SItemInfo* node, std::string data_type,
                                          std::string_view variable) {
  if (node == nullptr) return VTessarkVariant::Text({});
  std::string list;
  VDatalink* datalink = m_db.GetDatalinkDriver();
  if (datalink != nullptr && !node->reference.empty() && node->reference != kNoReference) {
    // With no type given, the reference takes its place. The replacement stays in force for the
    // node's own sections further down as well.
    if (data_type.empty()) data_type = node->reference;
    const VTessarkVariant linked = datalink->EnumerateDiscreteData(data_type, node->reference);
    if (!linked.IsNothing()) list += linked.ToText();
  }
  const VTessarkVariant own = m_db.EnumerateNodeSections(node, data_type, variable);
  // The datalink's entries come first, and nothing is put between the two texts here.
  if (!own.IsNothing()) list += own.ToText();
  return VTessarkVariant::Text(std::move(list));
}

plat::HResult VTessarkCtrl::SetDiscreteData(uint32_t node_id, std::string_view data_type,
                                            std::string set, std::string_view variable,
                                            const VTessarkVariant& value) {
  bool translate = true;
  if (set == kDisplaySet) {
    set.clear();
    translate = false;
  }
  // A template given as text is not stored on the node itself: it goes to a new report node below
  // it. The answer is kOk whether or not that report could be made.
  if (variable == kTemplateVariable && value.type == VTessarkVariant::VT_BSTR) {
    CreateAutoReport(DataNode(node_id), set, variable, value);
    return plat::kOk;
  }
  SItemInfo* node = DataNode(node_id);
  if (node == nullptr) return plat::kFalse;
  // AccessDiscreteData takes the value by non-const reference for reading and writing alike, so
  // the caller's const value is copied first.
  VTessarkVariant written = value;
  return m_db.AccessDiscreteData(m_db.GetDatalinkDriver(), node, written, data_type, set, variable,
                                 true, translate) != 0
             ? plat::kOk
             : plat::kFalse;
}

// Makes a report node under the given node, stores the template in it, and opens it only if that
// write succeeded. The name joins node and template: node "Pump" with "C:\Forms\Monthly.v2.dot"
// gives "Pump Monthly.v2".
void VTessarkCtrl::CreateAutoReport(SItemInfo* node, std::string_view set,
                                    std::string_view variable, const VTessarkVariant& value) {
  if (node == nullptr) return;
  // The template's title: its file name without the extension.
  std::string title = value.text;
  if (const size_t slash = title.find_last_of("\\/"); slash != std::string::npos)
    title.erase(0, slash + 1);
  // The folder has to be gone before this cut; otherwise a dot in a folder name would be taken for
  // the extension of a file that has none.
  if (const size_t dot = title.rfind('.'); dot != std::string::npos) title.erase(dot);
  std::string name = VHierarchyDatabase::GetNodeNamePart(node->FilePath());
  if (name.empty()) name = node->name;
  name += ' ' + title;

  int32_t report_index = 0;
  // Node types are numbered from 1, which leaves 0 free to mean that no type has the REPORT
  // stereotype. The first match ends the loop.
  for (size_t n = 1; n <= m_db.GetNodeTypeCount() && report_index == 0; ++n) {
    if (m_db.GetNodeType(static_cast<int32_t>(n))->GetStereotype() == "REPORT")
      report_index = static_cast<int32_t>(n);
  }
  if (report_index == 0) return;
  const Item item = CreateNodeCore(report_index, node->treeItem, name, true, std::string(), true);
  SItemInfo* report = NodeOfItem(item);
  if (report == nullptr) return;
  VTessarkVariant written = value;
  if (m_db.AccessDiscreteData(m_db.GetDatalinkDriver(), report, written, kAutoReportType, set,
                              variable, true, true) != 0) {
    // The report node goes to the host application of its type.
    if (m_openNode) {
      m_openNode(report);
    } else {
      OpenNodeInHost(report);
    }
  }
}

VTessarkVariant VTessarkCtrl::GetDiscreteDataAttribute(std::string_view data_type,
                                                       std::string_view variable,
                                                       std::string_view attribute) const {
  VTessarkVariant value;
  m_db.GetDiscreteDataAttribute(data_type, variable, attribute, value);
  return value;
}

std::string VTessarkCtrl::GetDiscreteDataValues(std::string_view stereotype) const {
  std::string list;
  for (const std::string& value : m_db.FindDiscreteData(stereotype)->GetValues()) {
    if (!list.empty()) list += ';';
    list += value;
  }
  return list;
}

// Takes the node's creation time from the external database. Whenever a step yields no usable
// date, the time the node already has stays.
void VTessarkCtrl::ReadNodeTimeFromDatalink(SItemInfo* node) {
  VDatalink* datalink = m_db.GetDatalinkDriver();
  if (datalink == nullptr || node == nullptr || node->type == nullptr) return;
  const VTessarkDDV* data = m_db.FindDiscreteData(node->type->GetData());
  const VTessarkDDV* date = m_db.FindDiscreteDataForKey("DATE", data->GetStereotype());
  if (date == nullptr) return;
  // A node without a reference is looked up by its folder and name instead.
  std::string reference = node->reference;
  if (reference.empty()) {
    // The node's base path: its folder and its name part.
    std::string name = VHierarchyDatabase::GetNodeNamePart(node->FilePath());
    if (name.empty()) name = node->name;
    reference = m_db.GetNodeFolder(node) + name;
  }
  const VTessarkVariant value =
      datalink->GetDataValue(data->GetDbReference(), reference, date->GetDbReference());
  if (value.type != VTessarkVariant::VT_DATE) return;
  // The date's fields as the external database holds them, read as local time.
  const time_t t = static_cast<time_t>(value.number);
  struct tm fields {};
  // gmtime_r only splits the number into its fields, and mktime below puts them together again as
  // local time. A value that reads 14:05 thus stays 14:05 on the local clock, whatever the time
  // zone.
  if (gmtime_r(&t, &fields) == nullptr) return;
  // Years before 1950 are taken as two-digit years of the next century: 1926 becomes 2026, while
  // 1950 stays.
  if (fields.tm_year + 1900 < 1950) fields.tm_year += 100;
  // gmtime_r leaves this at 0, which would claim standard time and move summer dates by an hour.
  // With -1 mktime works out daylight saving itself.
  fields.tm_isdst = -1;
  const time_t local = mktime(&fields);
  if (local != static_cast<time_t>(-1)) node->creationTime = static_cast<int64_t>(local);
}

// Follows a rename in a value of the form name.rest: with old name "Pump" and new name "Valve",
// "pump.draw" becomes "Valve.draw". The whole part before the first dot has to match, ignoring
// case, so "Pump2.draw" is left alone.
void VTessarkCtrl::RewriteValuePrefix(SItemInfo* node, std::string_view data_type,
                                      std::string_view old_name, std::string_view new_name) {
  if (node == nullptr) return;
  VTessarkVariant value;
  if (m_db.AccessDiscreteData(nullptr, node, value, data_type, {}, {}, false, false) == 0) return;
  const std::string text = value.ToText();
  const size_t dot = text.find('.');
  if (dot == std::string::npos ||
      !plat::ascii_equal_ignoring_case(std::string_view(text).substr(0, dot), old_name)) {
    return;
  }
  VTessarkVariant renamed = VTessarkVariant::Text(std::string(new_name) + text.substr(dot));
  // Read and write use the same null datalink, empty set and variable, and no translation, so the
  // text goes back to where it was read.
  m_db.AccessDiscreteData(nullptr, node, renamed, data_type, {}, {}, true, false);
}

void VTessarkCtrl::AddDataMembers() {
  using Args = std::vector<Variant>;
  using plat::HResult;
  // The count has to agree with the highest index its handler reads from the arguments: 4 for a
  // handler that reads a[0] to a[3].
  const auto add = [this](int32_t id, const char* name, size_t count,
                          plat::com::DispatchTable::Handler handler) {
    m_dispatch.add({id, name, count, plat::com::dispatch_flags::kMethod, std::move(handler)});
  };
  add(kDispGetDiscreteData, "GetDiscreteData", 4, [this](Args& a, HResult& s) {
    uint32_t id = 0;
    std::string type, set, variable;
    // The checks stop at the first argument that does not convert. That one has set the status,
    // and the empty result goes with it.
    if (!Id(a[0], id, s) || !BstrArg(a[1], type, s) || !BstrArg(a[2], set, s) ||
        !BstrArg(a[3], variable, s))
      return Variant{};
    return ToVariant(GetDiscreteData(id, type, set, variable));
  });
  add(kDispEnumerateDiscreteData, "EnumerateDiscreteData", 3, [this](Args& a, HResult& s) {
    uint32_t id = 0;
    std::string type, variable;
    if (!Id(a[0], id, s) || !BstrArg(a[1], type, s) || !BstrArg(a[2], variable, s))
      return Variant{};
    return ToVariant(EnumerateDiscreteData(id, type, variable));
  });
  add(kDispSetDiscreteData, "SetDiscreteData", 5, [this](Args& a, HResult& s) {
    uint32_t id = 0;
    std::string type, set, variable;
    if (!Id(a[0], id, s) || !BstrArg(a[1], type, s) || !BstrArg(a[2], set, s) ||
        !BstrArg(a[3], variable, s))
      return Variant{};
    // The outcome of the write is the method's return value, not its call status, so a host has to
    // look at the value to notice kFalse.
    return Variant::from_int(SetDiscreteData(id, type, set, variable, FromVariant(a[4])));
  });
  add(kDispGetDiscreteDataAttribute, "GetDiscreteDataAttribute", 3, [this](Args& a, HResult& s) {
    std::string type, variable, attribute;
    if (!BstrArg(a[0], type, s) || !BstrArg(a[1], variable, s) || !BstrArg(a[2], attribute, s))
      return Variant{};
    return ToVariant(GetDiscreteDataAttribute(type, variable, attribute));
  });
  add(kDispEditDiscreteData, "EditDiscreteData", 4, [this](Args& a, HResult& s) {
    uint32_t id = 0;
    std::string type, set, variable;
    if (Id(a[0], id, s) && BstrArg(a[1], type, s) && BstrArg(a[2], set, s) &&
        BstrArg(a[3], variable, s))
      EditDiscreteData(id, type, set, variable);
    return Variant{};
  });
  add(kDispGetDiscreteDataValues, "GetDiscreteDataValues", 1, [this](Args& a, HResult& s) {
    std::string stereotype;
    if (!BstrArg(a[0], stereotype, s)) return Variant{};
    // An argument left empty gives empty text without looking up a definition.
    if (a[0].is_empty()) return Variant::from_text({});
    return Variant::from_text(GetDiscreteDataValues(stereotype));
  });
}
