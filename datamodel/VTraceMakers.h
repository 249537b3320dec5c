#pragma once
// How data objects make their traces in a graph pane without the data model linking the drawing
// layer: the drawing layer installs its makers at start-up (InstallDrawingTraceMakers). Until
// then no trace is made, and the reference to the function handed over is given back.
//
// User-interface thread only.

#include <cstdint>

class VData;
class VDataFunctionBase;
class VVisual;

struct VTraceMakers {
  // A graph trace of the data through the function (whose reference it takes over; null for the
  // identity) in the colour (0x00BBGGRR).
  VVisual* (*graph_trace)(VData& data, VDataFunctionBase* function, uint32_t colour) = nullptr;
  // A live trace of the data through the function (whose reference it takes over).
  VVisual* (*live_trace)(VData& data, VDataFunctionBase* function) = nullptr;

  // The makers in force; replaced as a whole.
  static const VTraceMakers& Get();
  static void Install(const VTraceMakers& makers);
};

// A new trace holding the caller's reference; null when no maker is installed.
VVisual* MakeGraphTrace(VData& data, VDataFunctionBase* function, uint32_t colour);
VVisual* MakeLiveTrace(VData& data, VDataFunctionBase* function);
