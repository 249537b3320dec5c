#include "derived/VDataFunctionFactory.h"

#include <array>
#include <string>

#include "derived/VDataFunction.h"
#include "derived/VDataFunctionCalcAngle.h"
#include "derived/VDataFunctionCalcEuler.h"
#include "derived/VDataFunctionDifference.h"
#include "derived/VDataFunctionEnvelope.h"
#include "derived/VDataFunctionGetComponent.h"
#include "derived/VDataFunctionIdentity.h"
#include "derived/VDataFunctionMagnitude.h"
#include "derived/VDataFunctionMarkerMoment.h"
#include "derived/VDataFunctionMassCentre.h"
#include "derived/VDataFunctionMuscleForce.h"
#include "derived/VDataFunctionMuscleLength.h"
#include "derived/VDataFunctionMuscleMoment.h"
#include "derived/VDataFunctionMuscleMomentArm.h"
#include "derived/VDataFunctionMuscleVelocity.h"
#include "derived/VDataFunctionSingleValue.h"
#include "derived/VDataFunctionWithDifferential.h"
#include "derived/VDataFunctionWolteringFilter.h"
#include "foundation/VObjectStreamer.h"
#include "resources/strings/FoundationStrings.h"

namespace {

using Maker = std::unique_ptr<VDataFunction> (*)();

struct Kind {
  std::string_view code;
  // Null for a kind whose functions are not part of this build yet: its code is known, but a
  // record of it cannot be read.
  Maker make;
};

template <typename T>
std::unique_ptr<VDataFunction> Make() {
  return std::make_unique<T>();
}

// In the order the codes are compared. The factory instances use these parameters:
// "DC" component 0; "DW" half order 3, mode 2, derivative 0, component 0, mode value 20.0;
// "EU" no reference, order 0, component 1; "AN" no inputs, plane 3; "DF" no second node,
// components 0 and 0; "DD" half order 3, mode 2, highest derivative 0, mode value 20.0;
// "ML" kind 0; "MF" and "MV" not normalised; "MA" and "MM" no joint, axis 0; "CM" no segments,
// output 3; "RM" no force plate, component 0.
constexpr std::array<Kind, 17> kKinds = {{
    {"DI", &Make<VDataFunctionIdentity>},
    {"DC", &Make<VDataFunctionGetComponent>},
    {"DE", &Make<VDataFunctionEnvelope>},
    {"DW", &Make<VDataFunctionWolteringFilter>},
    {"EU", &Make<VDataFunctionCalcEuler>},
    {"AN", &Make<VDataFunctionCalcAngle>},
    {"DF", &Make<VDataFunctionDifference>},
    {"DD", &Make<VDataFunctionWithDifferential>},
    {"ML", &Make<VDataFunctionMuscleLength>},
    {"MF", &Make<VDataFunctionMuscleForce>},
    {"MA", &Make<VDataFunctionMuscleMomentArm>},
    {"MM", &Make<VDataFunctionMuscleMoment>},
    {"CM", &Make<VDataFunctionMassCentre>},
    {"DM", &Make<VDataFunctionMagnitude>},
    {"RM", &Make<VDataFunctionMarkerMoment>},
    {"SV", &Make<VDataFunctionSingleValue>},
    {"MV", &Make<VDataFunctionMuscleVelocity>},
}};

const Kind* FindKind(std::string_view code) {
  for (const Kind& kind : kKinds) {
    if (kind.code == code) return &kind;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<VDataFunction> CreateDataFunctionFromCode(std::string_view code) {
  const Kind* kind = FindKind(code);
  if (!kind || !kind->make) return nullptr;
  return kind->make();
}

bool IsDataFunctionCode(std::string_view code) { return FindKind(code) != nullptr; }

void WriteDataFunctionRecord(VObjectStreamer& stream, const VDataFunction& function) {
  std::string code;
  stream.WriteString(function.GetTypeCode(code));
  function.Save(stream);
}

std::unique_ptr<VDataFunction> ReadDataFunctionRecord(VObjectStreamer& stream) {
  std::string code;
  stream.ReadString(code);
  std::unique_ptr<VDataFunction> function = CreateDataFunctionFromCode(code);
  if (!function) stream.Fail(resources::ids::kFileInvalid);
  function->Load(stream);
  return function;
}
