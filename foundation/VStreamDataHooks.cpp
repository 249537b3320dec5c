/*
 * Keeps the installed unit and value hooks as plain pointers, not owned and null until set; a
 * later Set replaces them.
 */
#include "foundation/VStreamDataHooks.h"

namespace {
IUnitStreaming* g_units = nullptr;
IValueStreaming* g_values = nullptr;
}  // namespace

IUnitStreaming* GetUnitStreaming() { return g_units; }
void SetUnitStreaming(IUnitStreaming* hooks) { g_units = hooks; }
IValueStreaming* GetValueStreaming() { return g_values; }
void SetValueStreaming(IValueStreaming* hooks) { g_values = hooks; }
