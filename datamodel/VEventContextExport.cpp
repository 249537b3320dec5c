// The export of an event context into a workbook prepared by a report template: the context is
// counted and named, its colour and first cycle written, and the events inside that cycle
// written by name with their place in percent of the cycle.

#include <string>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "office/VExcelExport.h"
#include "platform/office/Variant.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FileioStrings.h"

namespace {

std::string Numbered(const char* key, int32_t number) { return key + std::to_string(number); }

}  // namespace

void VEventContext::ExportToExcel(VExcelExport& target) {
  // The viewer has no spreadsheet export of contexts; a context goes as a plain folder there.
  if (VDataModelServices::Get().IsViewer()) {
    VTreeNode::ExportToExcel(target);
    return;
  }
  target.SetErrorText(plat::res::load_string(resources::ids::kExcelCannotWriteData));
  const int32_t number = plat::office::to_int32(target.GetNamedValue("CONTEXT_COUNT", "VAL")) + 1;
  target.SetNamedValue("CONTEXT_COUNT", "VAL", number);

  const std::string key = Numbered("NAME_CONTEXT", number);
  target.SetNamedValue(key, "VAL", GetDisplayName());
  target.SetNamedValue(key, "R", static_cast<int32_t>(colour_ & 0xFF));
  target.SetNamedValue(key, "G", static_cast<int32_t>((colour_ >> 8) & 0xFF));
  target.SetNamedValue(key, "B", static_cast<int32_t>((colour_ >> 16) & 0xFF));

  const VRange cycle = GetCycleRangeAtTime(0.0, nullptr, kHiddenMask);
  if (!cycle.IsSet()) {
    // Without a cycle there is nothing to measure the events against: the cells stay empty.
    target.SetNamedValue(key, "CONTEXTSTART", plat::office::Variant());
    target.SetNamedValue(key, "CONTEXTEND", plat::office::Variant());
    target.SetNamedValue(key, "EVENT_COUNT", 0);
    return;
  }
  const double start = cycle.GetMinimum();
  const double end = cycle.GetMaximum();
  target.SetNamedValue(key, "CONTEXTSTART", start);
  target.SetNamedValue(key, "CONTEXTEND", end);

  // The events strictly inside the cycle in time order; one at the time of the previous one
  // is passed over.
  int32_t written = 0;
  double previous = start;
  for (;;) {
    const VDataEventInstant* next = nullptr;
    for (int32_t i = 0; i < GetDataCount(); ++i) {
      auto* event = dynamic_cast<VDataEventInstant*>(GetData(i));
      if (!event || !event->HasValues()) break;
      const double time = event->GetTime();
      if (time > previous && time < end && (!next || time < next->GetTime())) next = event;
    }
    if (!next) break;
    ++written;
    previous = next->GetTime();
    target.SetNamedValue(key, Numbered("EVENTNAME", written), next->GetDisplayName());
    target.SetNamedValue(key, Numbered("EVENTVAL", written),
                         (previous - start) * 100.0 / (end - start));
  }
  target.SetNamedValue(key, "EVENT_COUNT", written);
}
