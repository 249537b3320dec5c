#pragma once
// One gait event: a time (a VDouble in seconds) and an event kind, held by an event context
// (VEventContext). Moving an event keeps it 0.1 s from its neighbours of the same kind and tells
// the context and the event's observers.
//
// Record (version 1): version byte, the single-value record, the kind (u32).
//
// User-interface thread only.

#include <cstdint>

#include "datamodel/VDataSingleValue.h"

class VEventContext;

class VDataEventInstant : public VDataSingleValue {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  // Event kinds.
  static constexpr uint32_t kGeneral = 0;
  static constexpr uint32_t kFootContact = 1;
  static constexpr uint32_t kFootOff = 2;

  // The view kind of time bars.
  static constexpr uint32_t kTimeBarView = 4;
  // Show the event(s) in a time bar.
  static constexpr uint32_t kCommandShowEvent = 32847;

  VDataEventInstant() = default;
  VDataEventInstant(const std::string& name, uint32_t kind, double time);

  uint32_t GetKind() const { return kind_; }
  void SetKind(uint32_t kind) { kind_ = kind; }
  // The event's time in seconds; not-a-number without a value.
  double GetTime() const;
  // The string id of the kind's name and the marker bitmap's id; 0 outside the known kinds.
  static uint32_t KindNameId(uint32_t kind);
  static uint32_t KindBitmapId(uint32_t kind);

  // The event's ordinal among the events of its kind in its context; 0 without one.
  int32_t GetIndexInContext() const;
  // The event has no commands of its own.
  bool HandleCommand(uint32_t) { return false; }

  // The parent folder when it is a context.
  VEventContext* GetEventContext() const override;
  void BuildContextMenu(plat::menu::Menu& menu) override;
  // In a time bar (view kind 4) an event of a context shows as its kind's marker.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  // Only a VDouble is taken; it is kept apart from the neighbours of the same kind, stored
  // without deviation, and the context and the event's observers are told.
  void SetValueAt(int32_t index, std::unique_ptr<VType> value,
                  std::unique_ptr<VType> deviation) override;
  void AppendValue(std::unique_ptr<VType> value, std::unique_ptr<VType> deviation) override;

  std::string GetClassName() const override { return "VDataEventInstant"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataEventInstant() override = default;

 private:
  uint32_t kind_ = kGeneral;
};
