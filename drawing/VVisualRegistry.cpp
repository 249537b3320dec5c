/*
 * Creates visuals by class code from a set of prototypes. A table holds one maker function per
 * place, and the registry's constructor calls each maker once and keeps the resulting object;
 * CreateVisual then asks the prototype with the matching code for a new one. The table is built on
 * first use and outlives the registry, while the prototypes live from the first Instance to
 * Release. A kind registered after the registry exists therefore takes effect only once it has
 * been released and made again.
 */
#include "drawing/VVisualRegistry.h"

#include <array>

#include "drawing/VVisualAxis.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualCursor.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualGraphTraceRuler.h"
#include "drawing/VVisualGrid.h"
#include "drawing/VVisualLabel.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VVisualSelectionBar.h"
#include "drawing/VVisualSingleValueCursor.h"
#include "drawing/VVisualTimeCursorPolar.h"
#include "drawing/VVisualTraceLabel.h"

namespace {

template <typename T>
VVisual* Make() {
  return new T;
}

using Kinds = std::array<VVisualRegistry::PrototypeMaker, VVisualRegistry::kPlaceCount>;

// The kinds by place; the drawing library's own are there from the start.
Kinds& KindTable() {
  static Kinds kinds = [] {
    // Value-initialised, so a place that is not filled below holds a null maker.
    Kinds table{};
    // Places count from 1 and the array from 0.
    table[1 - 1] = &Make<VVisualCache>;
    table[2 - 1] = &Make<VVisualRootNode>;
    table[3 - 1] = &Make<VVisualFocusRect>;
    table[4 - 1] = &Make<VVisualLineCursor>;
    table[5 - 1] = &Make<VVisualTimeCursor>;
    table[6 - 1] = &Make<VVisualBitmapCursor>;
    table[7 - 1] = &Make<VVisualTraceLabel>;
    table[8 - 1] = &Make<VVisualBar>;
    table[9 - 1] = &Make<VVisualGrid>;
    table[10 - 1] = &Make<VVisualLabel>;
    table[11 - 1] = &Make<VVisualAxis>;
    table[12 - 1] = &Make<VVisualRuler>;
    table[13 - 1] = &Make<VVisualGraphTrace>;
    table[14 - 1] = &Make<VVisualRTTrace>;
    table[15 - 1] = &Make<VVisualGraphCache>;
    table[16 - 1] = &Make<VVisualSelectionBar>;
    table[17 - 1] = &Make<VVisualSingleValueCursor>;
    table[18 - 1] = &Make<VVisualCursorCache>;
    table[19 - 1] = &Make<VVisualPolarTrace>;
    table[20 - 1] = &Make<VVisualTimeCursorPolar>;
    table[21 - 1] = &Make<VVisualGraphTraceRuler>;
    table[22 - 1] = &Make<VVisualPolarTraceRuler>;
    table[23 - 1] = &Make<VVisualPolarTraceLabel>;
    return table;
  }();
  return kinds;
}

VVisualRegistry* g_registry = nullptr;

}  // namespace

VVisualRegistry& VVisualRegistry::Instance() {
  if (!g_registry) g_registry = new VVisualRegistry;
  return *g_registry;
}

void VVisualRegistry::Release() {
  delete g_registry;
  // Reset so that the next Instance builds a new registry instead of returning the deleted one.
  g_registry = nullptr;
}

// Replaces whatever maker the place had, including a built-in one; a place outside 1 to
// kPlaceCount is ignored.
void VVisualRegistry::RegisterKind(int32_t place, PrototypeMaker maker) {
  if (place < 1 || place > kPlaceCount) return;
  KindTable()[static_cast<size_t>(place - 1)] = maker;
}

VVisualRegistry::PrototypeMaker VVisualRegistry::GetKind(int32_t place) {
  if (place < 1 || place > kPlaceCount) return nullptr;
  return KindTable()[static_cast<size_t>(place - 1)];
}

VVisualRegistry::VVisualRegistry() {
  prototypes_.reserve(kPlaceCount);
  for (PrototypeMaker maker : KindTable()) {
    // Empty places are skipped, so an index in prototypes_ need not match a place number.
    if (VVisual* prototype = maker ? maker() : nullptr) prototypes_.push_back(prototype);
  }
}

VVisualRegistry::~VVisualRegistry() {
  for (VVisual* prototype : prototypes_) prototype->Release();
}

VVisual* VVisualRegistry::CreateVisual(const std::string& code) const {
  for (VVisual* prototype : prototypes_) {
    // The first match in place order wins, and an unknown code gives nullptr, which callers must
    // expect.
    if (prototype->GetClassCode() == code) return prototype->CreateNew();
  }
  return nullptr;
}
