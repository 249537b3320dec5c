/*
 * Holds the one shared set of makers and passes each trace request to the matching one.
 */
#include "datamodel/VTraceMakers.h"

#include "datamodel/VDataFunctionBase.h"

namespace {
VTraceMakers g_makers;
}  // namespace

const VTraceMakers& VTraceMakers::Get() { return g_makers; }
void VTraceMakers::Install(const VTraceMakers& makers) { g_makers = makers; }

VVisual* MakeGraphTrace(VData& data, VDataFunctionBase* function, uint32_t colour) {
  if (g_makers.graph_trace) return g_makers.graph_trace(data, function, colour);
  // An installed maker would take over this reference; with none, it must be released here or it
  // would leak.
  VDataFunctionBase::Release(function);
  return nullptr;
}

VVisual* MakeLiveTrace(VData& data, VDataFunctionBase* function) {
  if (g_makers.live_trace) return g_makers.live_trace(data, function);
  VDataFunctionBase::Release(function);
  return nullptr;
}
