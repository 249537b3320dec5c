#pragma once
// The event bar of the time bar: a strip bound to one event context of a trial, showing the
// context's gait cycles as coloured blocks along the displayed time range, with one marker
// (a bitmap cursor) per event of the context. Through the bar the user nominates cycles for
// kinematics or kinetics, renames and recolours them, picks the context's normalisation scheme,
// synchronises the two bars' contexts and removes the context from the bar.
//
// While bound, the context's shown-in-a-bar flag is set and the bar observes it: a change of
// colour or of the events rebuilds or redraws the bar; the context going unbinds it.
//
// Record: version 1, the cache record, the thickness as i32, the context's data path (empty
// without one). A stored path that is not found, or that names something other than an event
// context, leaves the bar without context.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VRange.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualCache.h"
#include "platform/base/HandleTable.h"

class VEventContext;

class VVisualBar : public VVisualCache, public IEventContextHolder {
 public:
  static constexpr uint8_t kBarRecordVersion = 1;
  static constexpr int32_t kPropertyTimeRange = 3;
  static constexpr int32_t kPropertyCurrentTime = 16;
  static constexpr int32_t kPropertyTipText = 34;
  static constexpr int32_t kPropertyEvents = 35;
  static constexpr int32_t kPropertySynchronise = 39;
  // Commands of the bar's context menu and of its label buttons.
  static constexpr uint32_t kCommandCycleName = 33070;
  static constexpr uint32_t kCommandCycleColour = 33071;
  static constexpr uint32_t kCommandNormScheme = 33075;
  static constexpr uint32_t kCommandSynchronise = 33081;
  static constexpr uint32_t kCommandNominateKinematics = 33127;
  static constexpr uint32_t kCommandNominateKinetics = 33154;
  static constexpr uint32_t kCommandRemoveContext = 33135;
  static constexpr uint32_t kCommandRemoveEvent = 33110;
  static constexpr uint32_t kCommandAddEvent = 33111;
  static constexpr uint32_t kCommandAddFootContact = 33112;
  static constexpr uint32_t kCommandAddFootOff = 33113;
  static constexpr uint32_t kCommandAddGeneralEvent = 33114;
  static constexpr uint32_t kCommandUpperButton = 33289;
  static constexpr uint32_t kCommandLowerButton = 33290;
  static constexpr uint32_t kFirstSchemeCommand = 37100;
  static constexpr uint32_t kLastSchemeCommand = 37199;
  static constexpr const char* kUpperBarName = "UpperEventBar";
  static constexpr const char* kLowerBarName = "LowerEventBar";

  VVisualBar();
  VVisualBar(uint32_t colour, int32_t vertical, int32_t thickness);

  // Colour, orientation and thickness; forgets the context.
  void SetOrientation(uint32_t colour, int32_t vertical, int32_t thickness);
  // Binds the bar to the context (null for none): its markers, label and time are rebuilt, and
  // the clock its root follows takes in the time the context covers (its trial's recorded time,
  // else the span of its events) in place of the previous context's.
  void SetEventContext(VEventContext* context);
  VEventContext* GetEventContext() const { return context_; }
  VEventContext* GetHeldEventContext() const override { return context_; }
  // The context's name, with " (" trial ")" when it lies under a trial; empty without context.
  std::string GetLabelText() const;
  // The name of the context's trial when a lane beside this one shows a context of another
  // trial (the lanes' letters alone do not tell them apart); empty otherwise.
  std::string GetTrialToTell();
  // The cycle at the root's current time and its colour; false without a context.
  bool GetCurrentCycle(VRange& range, uint32_t& colour);
  // The times of the bar's events, in the order of its markers.
  void CollectEventTimes(std::vector<double>& times) const;
  // The x span of cycle i over the bar; empty when the cycle or the time range has none.
  plat::Rect CycleBlock(int32_t i);
  int32_t GetThickness() const { return thickness_; }
  // The window the label button is made in (the view's window); the button is made at the next
  // draw. A null handle destroys the button.
  void SetButtonParent(plat::Handle window);
  plat::Handle GetLabelButton() const { return button_; }
  int32_t GetClickedCycle() const { return clicked_cycle_; }
  const VRange& GetTimeRange() const { return time_range_; }

  // --- overrides
  int Update(int code, VHint* hint) override;
  VVisual* CreateNew() const override { return new VVisualBar; }
  const std::string& GetClassCode() const override;
  VVisual* HitTest(int32_t x, int32_t y) override;
  void DeselectAll() override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  void AttachData(VData* data) override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  void Invalidate(int32_t kind) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect GetDirtyRect(plat::gfx::DeviceContext& dc, const plat::Rect& rect) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;
  void Measure(plat::gfx::DeviceContext& dc) override;

 protected:
  ~VVisualBar() override;

 private:
  void ReleaseContext();
  // The first cycle whose block holds the point; -1 when none.
  int32_t CycleAt(int32_t x, int32_t y);
  bool IsSynchronised() const;
  uint32_t ButtonCommand() const;
  // The label button: made in the button parent when it is not there yet, its text the label's
  // first letter, placed left of the bar.
  void UpdateLabelButton(const plat::Rect& bar, const std::string& letter);
  void DestroyLabelButton();
  // Adds an event of the kind at the root's current time, undoably; false when nothing was.
  bool AddEventAtCurrentTime(uint32_t kind);

  int32_t thickness_ = 1;
  std::string label_;
  VEventContext* context_ = nullptr;
  VRange time_range_;
  int32_t clicked_cycle_ = -1;
  plat::Handle button_parent_ = plat::kNullHandle;
  plat::Handle button_ = plat::kNullHandle;
};
