#pragma once
// What graph traces and live traces share: an area that draws one data object through a data
// function (VTraceData), observes the object, and answers the questions that cursors and labels
// ask of a curve. The answers here are those of a trace that shows nothing.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "drawing/VTraceData.h"
#include "drawing/VVisualArea.h"

namespace plat::menu {
class Menu;
}  // namespace plat::menu

class VVisualTrace : public VVisualArea {
 public:
  // Posted to the main window after a context's settings changed its cycle definition.
  static constexpr uint32_t kCommandNormSchemeOverride = 33353;

  VData* GetData() const { return source_.GetData(); }
  VDataFunctionBase* GetFunction() const { return source_.GetFunction(); }

  int Update(int code, VHint* hint) override {
    source_.Notify(code, hint);
    return VObservationNode::Update(code, hint);
  }

  // --- what cursors and labels ask of a curve (times and values in base units)
  // The value at the time as a fraction of the value axis; NaN for none.
  virtual double ValueAt(double) { return NaN(); }
  // The value at the time and the pixel where the curve shows it; false for none.
  virtual bool GetValueAndPoint(double, double&, plat::Point&) { return false; }
  // The colour the curve has at the time.
  virtual uint32_t GetColourAt(double) { return GetColour(); }
  // The time in percent of the cycle shown; NaN for none.
  virtual double ToCyclePercent(double) { return NaN(); }
  // The time and value under a pixel column and the point on the curve; false for none.
  virtual bool TimeAtPixel(int32_t, double&, double&, plat::Point&) { return false; }
  // The text a label shows for the trace.
  virtual std::string GetLabel() { return GetName(); }
  // The time moved into the visible time window.
  virtual double ClampToWindow(double time) { return time; }
  virtual bool HasEventContext() const { return false; }

 protected:
  VVisualTrace(VData* data, VDataFunctionBase* function) : source_(*this, data, function) {}
  ~VVisualTrace() override = default;

  VTraceData& Source() { return source_; }
  static double NaN() { return __builtin_nan(""); }
  // A selected trace's pop-up in a context menu that other selected traces fill too: true when the
  // menu already shows the pop-up at `plural` of the resource (nothing to do) or the one at
  // `single`, which is then exchanged for the plural one; false when the caller adds its own.
  static bool ShowsTracesPopup(plat::menu::Menu& menu, const plat::menu::Menu& resource,
                               uint32_t single, uint32_t plural);
  // The answer to the context-settings property: when `value` is a text that names this trace's
  // label, the settings of its data's event context are edited (and the main window told of a
  // cycle scheme they name); 1 when they were, 0 otherwise.
  int32_t EditContextSettingsOfData(VType& value);

 private:
  VTraceData source_;
};
