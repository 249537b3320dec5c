#pragma once
// The data object of one muscle of a subject model (element type 44): its colouring by
// activation, its points on the origin and insertion segments, its parameters and the data
// objects it refers to (origin and insertion segments, EMG channel, wrap objects in path order,
// muscle model). The muscle path itself is computed by the muscle machinery, not stored.
//
// References are kept as the paths of the record until the model code binds them.
//
// Record (version 1): version byte, the time-series record, blend and normalise flags, low and
// high colour (u32), colour range minimum and maximum and threshold (f64), origin and insertion
// points (VVector value records), diameter (u32), maximum force, maximum velocity, optimal fibre
// length, pennation angle and tendon slack length (f64), the references to the origin segment,
// insertion segment and EMG channel, the wrap-object count (u32) and references, the reference
// to the muscle model. A reference is a present flag and the "$" path.
//
// User-interface thread only.

#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VVector.h"
#include "subjectmodel/VModelLink.h"
#include "subjectmodel/VMuscleParameters.h"

class VDataMuscleModel;

class VDataMuscle : public VDataTimeSeries {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  // The muscle's definition as its record holds it.
  struct SDefinition {
    bool blend = false;
    bool normalise = false;
    uint32_t low_colour = 0x000000FF;
    uint32_t high_colour = 0x0000FF00;
    double colour_minimum = 0.0;
    double colour_maximum = 100.0;
    double threshold = 50.0;
    VVector origin_point;
    VVector insertion_point;
    uint32_t diameter = 10;
    double maximum_force = 0.0;
    double maximum_velocity = 0.0;
    double optimal_fibre_length = 0.0;
    double pennation_angle = 0.0;
    double tendon_slack_length = 0.0;
    std::optional<std::string> origin_segment;
    std::optional<std::string> insertion_segment;
    std::optional<std::string> emg_channel;
    std::vector<std::optional<std::string>> wrap_objects;
    std::optional<std::string> muscle_model;
  };

  explicit VDataMuscle(bool real_time = false);

  SDefinition& GetDefinition() { return definition_; }
  const SDefinition& GetDefinition() const { return definition_; }
  bool IsNew() const { return new_; }

  // The definition's parameters in the order the muscle models take them: maximum force,
  // optimal fibre length, tendon slack length, pennation angle, maximum velocity.
  VMuscleParameters GetParameters() const;
  // The muscle-model node whose model gives the muscle's force; null when none is bound. The
  // muscle depends on it: its replacement by another model node is followed, its going clears
  // the binding.
  VDataMuscleModel* GetMuscleModel() const;
  void SetMuscleModel(VDataMuscleModel* model);
  int Update(int code, VHint* hint) override;

  int32_t GetValueCount() const override { return 1; }
  int32_t GetSubKind() const override { return real_time_ ? 1 : 0; }
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}

  std::string GetClassName() const override { return "VDataMuscle"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataMuscle() override;

 private:
  SDefinition definition_;
  VModelLink muscle_model_;
  bool real_time_ = false;
  bool new_ = true;
};
