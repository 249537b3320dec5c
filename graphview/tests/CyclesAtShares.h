#pragma once
// Gait cycles given to a trial for the graph tests: the trial's default contexts made, and in
// each of them the same events, each at its share of a span of time, the cycles built from them.

#include <cstdint>
#include <initializer_list>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"

namespace graphview_test {

struct EventAtShare {
  uint32_t kind;  // VDataEventInstant::kFootContact or kFootOff
  double share;   // of the span, from its start
};

// False when the trial has no Events folder once its contexts are made.
inline bool AddCyclesAtShares(VTreeNode* trial, const VRange& span,
                              std::initializer_list<EventAtShare> events) {
  VEventContext::CreateDefaultContexts(trial, span.GetMaximum(), false);
  VTreeNode* folder = trial->FindNodeOfType(element_type::kEvents);
  if (folder == nullptr) return false;
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    auto* context = dynamic_cast<VEventContext*>(folder->GetChild(i));
    if (!context) continue;
    for (const EventAtShare& e : events) {
      const double time = span.GetMinimum() + e.share * (span.GetMaximum() - span.GetMinimum());
      VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>("Event", e.kind, time);
      context->AddElement(event.get());
    }
    context->BuildCycles(true, false, false);
  }
  return true;
}

}  // namespace graphview_test
