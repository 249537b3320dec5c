// The graph visualiser: the graph commands of the data bar and of the 3-D visuals' measuring
// menus. Each command either gives the selected data a derived-data function and shows it in a
// graph view, or runs other commands in turn.
#include <memory>

#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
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
#include "derived/VDataFunctionRef.h"
#include "derived/VDataFunctionWolteringFilter.h"
#include "platform/ui/Paint.h"
#include "prefstore/VPreferences.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "views/VReportServices.h"
#include "views/VVisualTarget.h"
#include "views/VVisualiseData.h"

namespace {

using Selection = VVisualiseData::Selection;
using FunctionRef = VDataFunctionRef<VDataFunctionBase>;

// Without a main window this does nothing, so the commands that call it between traces still run.
void UpdateMainWindow() {
  if (const plat::Handle main = VReportServices::Get().GetMainWindow()) {
    plat::ui::update_window(main);
  }
}

// Hands the element to the active frame for a graph view as it stands; a derived-data function has
// to be set on the data beforehand, as ShowWith does.
void Show(VDataBarElement* element) {
  VReportServices::Get().VisualiseInActiveFrame(element, VVisualTarget::kKindGraph);
}

// Shows the data with the function. A trace takes over the reference the data holds without
// counting it, so the count is raised for the trace first; when no trace took the function the
// data hands it back and that count is let go again. The caller's hold lets an unused function
// go, and a function shared by several series ends counted once per trace.
void ShowWith(VData* data, const FunctionRef& function) {
  // DataAt gives null for an element that is not data, so a command on an unsuitable element ends
  // here without showing anything.
  if (data == nullptr || !function) return;
  VDataFunctionBase* shared = function.get();
  shared->AddUse();
  data->SetFunction(shared);
  Show(data);
  // Comparing pointers tells the two outcomes apart: only a function still attached to the data is
  // taken back, so a count that a trace has taken over is not released twice.
  if (data->GetFunction() == shared) {
    data->TakeFunction();
    VDataFunctionBase::Release(shared);
  }
}

template <typename T, typename... Args>
FunctionRef Make(Args&&... args) {
  // The result is the caller's own hold. As a temporary in a ShowWith argument it lives until that
  // call returns, so the function is still valid when ShowWith compares and releases it.
  return FunctionRef(std::unique_ptr<VDataFunctionBase>(new T(std::forward<Args>(args)...)));
}

// Null stands both for an index past the end and for an element that is not a VData, so callers
// need no separate range check.
VData* DataAt(const Selection& selection, size_t index) {
  return index < selection.size() ? dynamic_cast<VData*>(selection[index]) : nullptr;
}

// The first command of the range, 33368, has no case of its own and gets XYZ from the default.
int32_t EulerOrder(uint32_t command) {
  switch (command) {
    case 33369:
      return VDataFunctionCalcEuler::kXZY;
    case 33370:
      return VDataFunctionCalcEuler::kYZX;
    case 33371:
      return VDataFunctionCalcEuler::kYXZ;
    case 33372:
      return VDataFunctionCalcEuler::kZXY;
    case 33373:
      return VDataFunctionCalcEuler::kZYX;
    default:
      return VDataFunctionCalcEuler::kXYZ;
  }
}

// The second selected element carries the traces and the first goes into the function as its
// argument, so the order of selection matters. Angles 1 to 3 each get a function of their own.
void ShowEulerAngles(const Selection& selection, int32_t order) {
  for (int32_t angle = 1; angle <= 3; ++angle) {
    ShowWith(DataAt(selection, 1),
             Make<VDataFunctionCalcEuler>(DataAt(selection, 0), order, angle));
    UpdateMainWindow();
  }
}

// Builds the concrete type directly instead of through Make, because SetPlane must be called
// before the pointer is narrowed to the base class. The plane given here replaces the kSpace
// passed to the constructor.
FunctionRef AngleFunction(VData* a, VData* b, VData* c, VData* d, VData* e, int32_t plane) {
  auto function =
      std::make_unique<VDataFunctionCalcAngle>(a, b, c, d, e, VDataFunctionCalcAngle::kSpace);
  function->SetPlane(plane);
  return FunctionRef(std::unique_ptr<VDataFunctionBase>(std::move(function)));
}

// The function every series of the command shares, made before the first series; none for the
// commands whose function is made per series.
FunctionRef SharedFunction(uint32_t command) {
  // The two ranges map to components 1 to 3 and 4 to 6: command 32884 gives 2, command 32881 gives
  // 5.
  if (command >= 32883 && command <= 32885) {
    return Make<VDataFunctionGetComponent>(command - 32883 + 1);
  }
  if (command >= 32880 && command <= 32882) {
    return Make<VDataFunctionGetComponent>(command - 32880 + 4);
  }
  // Stays at -1 unless the command lies in one of the three filter ranges, which is how the other
  // commands leave with an empty reference.
  int32_t derivative = -1;
  uint32_t first = 0;
  if (command >= 33105 && command <= 33108) {
    derivative = 0;
    first = 33105;
  } else if (command >= 33097 && command <= 33100) {
    derivative = 1;
    first = 33097;
  } else if (command >= 33101 && command <= 33104) {
    derivative = 2;
    first = 33101;
  }
  if (derivative < 0) return FunctionRef();
  const VPreferences& preferences = VPreferences::Instance();
  const int32_t mode = preferences.use_gcv_filter != 0 ? 2 : 3;
  // Each range holds four commands: the first three pick components 1 to 3, the fourth passes 0.
  // Command 33099 has first 33097 and step 2, so derivative 1 of component 3; 33100 has step 3 and
  // passes component 0.
  const uint32_t step = command - first;
  const int32_t component = step < 3 ? static_cast<int32_t>(step) + 1 : 0;
  return Make<VDataFunctionWolteringFilter>(3, mode, derivative, component,
                                            preferences.mse_parameter * 0.001);
}

// Never returns an empty reference: a command without a case gets the identity function. The force
// commands run against their numbers, 33345 passing 0 and 33344 passing 1.
FunctionRef SeriesFunction(uint32_t command) {
  switch (command) {
    case 33031:
      return Make<VDataFunctionEnvelope>();
    case 33340:
    case 33341:
    case 33342:
      return Make<VDataFunctionMuscleLength>(static_cast<int32_t>(command - 33340));
    case 33345:
      return Make<VDataFunctionMuscleForce>(0);
    case 33344:
      return Make<VDataFunctionMuscleForce>(1);
    case 33346:
      return Make<VDataFunctionMuscleVelocity>(0);
    case 33347:
      return Make<VDataFunctionMuscleVelocity>(1);
    default:
      return Make<VDataFunctionIdentity>();
  }
}

// Picks the treatment by the type of the element, and the order of the tests counts: a time series
// is dealt with first, then other data with a non-zero sub-kind, then a muscle model, and what
// remains is shown without a function.
void FunctionLoop(VVisualiseDataGraph& graphs, uint32_t command, const Selection& selection) {
  FunctionRef function = SharedFunction(command);
  const bool muscle_command = command >= VVisualiseDataGraph::kMomentFirst;
  for (VDataBarElement* element : selection) {
    if (auto* series = dynamic_cast<VDataTimeSeries*>(element)) {
      if (!muscle_command) {
        // Made at the first time series and kept for the rest of the loop, so later elements share
        // it; ShowWith raises the count for each trace.
        if (!function) function = SeriesFunction(command);
        ShowWith(series, function);
        continue;
      }
      // Moments and moment arms: the command names a joint the muscle spans and its axis.
      const bool arm = command >= VVisualiseDataGraph::kMomentArmFirst;
      const uint32_t base =
          arm ? VVisualiseDataGraph::kMomentArmFirst : VVisualiseDataGraph::kMomentFirst;
      // Seven commands belong to a joint, so the quotient is the joint and the remainder the axis.
      // Command 60216 is 16 past the moment-arm base 60200: joint 2, axis 2.
      const auto joint_index = static_cast<int32_t>((command - base) / 7);
      const auto axis = static_cast<int32_t>(command - base - 7 * ((command - base) / 7));
      auto* muscle = dynamic_cast<VDataMuscle*>(series);
      VDataJoint* joint = muscle != nullptr ? muscle->GetJoint(joint_index) : nullptr;
      // An element that is no muscle, a missing joint or an axis the joint lacks is skipped
      // quietly. The command for a whole joint relies on this, since it tries six axes whatever
      // the joint has.
      if (joint == nullptr || axis >= joint->GetDegreesOfFreedom()) continue;
      ShowWith(series, arm ? Make<VDataFunctionMuscleMomentArm>(joint, axis)
                           : Make<VDataFunctionMuscleMoment>(joint, axis));
      continue;
    }
    auto* data = dynamic_cast<VData*>(element);
    if (data != nullptr && data->GetSubKind() != 0) {
      // Real-time data takes the shared function when there is one.
      if (function) {
        ShowWith(data, function);
      } else {
        Show(data);
      }
      continue;
    }
    if (dynamic_cast<VDataMuscleModel*>(element) != nullptr && !function &&
        command == VVisualiseDataGraph::kShowAllCurves) {
      // Each curve command runs over the whole selection, so the loop returns afterwards; going on
      // would repeat the curves for a second model. The nested commands differ from kShowAllCurves
      // and therefore do not come back here.
      for (uint32_t curve = 33322; curve <= 33325; ++curve) graphs.Visualise(curve, selection);
      return;
    }
    Show(element);
  }
}

}  // namespace

// Commands that stand for several others call this method again with the same selection. The
// measuring commands also test the number of selected elements, and a number that does not fit
// falls through to FunctionLoop: kShowAngles with three time series shows them with the identity
// function.
void VVisualiseDataGraph::Visualise(uint32_t command, const Selection& selection) {
  const size_t n = selection.size();
  const auto run = [&](std::initializer_list<uint32_t> commands, bool update) {
    for (uint32_t each : commands) {
      Visualise(each, selection);
      if (update) UpdateMainWindow();
    }
  };
  switch (command) {
    case 32879:
      // The same three components as 32890 and 32892, but without updating the main window after
      // each one.
      return run({32883, 32884, 32885}, false);
    case 32886:
      return run({32880, 32881, 32882}, false);
    case 32890:
    case 32892:
      return run({32883, 32884, 32885}, true);
    case 32891:
      return run({32880, 32881, 32882}, true);
    case kMassCentreAll:
      return run({33332, 33333, 33334}, true);
    case kAddToGraph:
      for (VDataBarElement* element : selection) Show(element);
      return;
    default:
      break;
  }
  if (command >= kMomentFirst && command <= kMuscleLast) {
    const uint32_t base = command >= kMomentArmFirst ? kMomentArmFirst : kMomentFirst;
    // Remainder 6 is the command for all axes of a joint and must be expanded before FunctionLoop
    // would read it as axis 6. Command 59413 is 13 past 59400, so it runs 59407 to 59412: joint 1,
    // axes 0 to 5.
    if ((command - base) % 7 == 6) {
      const uint32_t first = command - 6;
      for (uint32_t each = first; each < first + 6; ++each) Visualise(each, selection);
      return;
    }
  }
  if (command == kShowAngles && n == 2) {
    return ShowEulerAngles(selection, VDataFunctionCalcEuler::kYXZ);
  }
  if (command == kShowAngles && (n == 4 || n == 6)) {
    // The first element carries the trace and the following ones define the angle: three of them
    // when four are selected, five when six are, with null filling the last two places in the
    // shorter form.
    ShowWith(
        DataAt(selection, 0),
        AngleFunction(DataAt(selection, 1), DataAt(selection, 2), DataAt(selection, 3),
                      n == 6 ? DataAt(selection, 4) : nullptr,
                      n == 6 ? DataAt(selection, 5) : nullptr, VDataFunctionCalcAngle::kSpace));
    return;
  }
  if (command >= kEulerFirst && command <= kEulerLast && n == 2) {
    return ShowEulerAngles(selection, EulerOrder(command));
  }
  if (command == kDistanceBetween && n == 2) {
    ShowWith(DataAt(selection, 0), Make<VDataFunctionDifference>(DataAt(selection, 1), 0, 0));
    return;
  }
  if (command == kProjectedAngles && (n == 3 || n == 4)) {
    // Three markers: the angle at the middle one; four: between the lines of the first to the
    // second and of the fourth to the third.
    const size_t first = n == 3 ? 0 : 1;
    // With three markers the middle one is both shown and part of the angle; with four the first
    // is only shown and elements 1 to 3 go into the function.
    VData* shown = n == 3 ? DataAt(selection, 1) : DataAt(selection, 0);
    for (int32_t plane = 0; plane < 3; ++plane) {
      ShowWith(shown, AngleFunction(DataAt(selection, first), DataAt(selection, first + 1),
                                    DataAt(selection, first + 2), nullptr, nullptr, plane));
    }
    return;
  }
  if (command == kDistanceFromOrigin && n == 1) {
    ShowWith(DataAt(selection, 0), Make<VDataFunctionMagnitude>());
    return;
  }
  if (command == kAngleBetween && n == 3) {
    ShowWith(DataAt(selection, 1),
             AngleFunction(DataAt(selection, 0), DataAt(selection, 1), DataAt(selection, 2),
                           nullptr, nullptr, VDataFunctionCalcAngle::kSpace));
    return;
  }
  if (command == kMoment && n >= 2) {
    // Three traces on the first element, one per option; elements after the second are not used.
    for (int32_t option = 0; option < 3; ++option) {
      ShowWith(DataAt(selection, 0), Make<VDataFunctionMarkerMoment>(DataAt(selection, 1), option));
    }
    return;
  }
  if (command >= kMassCentreX && command <= kMassCentreX + 2 && n >= 1) {
    std::vector<VData*> others;
    // Collects the elements after the first, last one first: of four selected, indices 3, 2, 1.
    // The index is unsigned, so the loop must stop at 1, and the test for n >= 1 above keeps n - 1
    // from wrapping. A single element gives an empty list.
    for (size_t i = n - 1; i >= 1; --i) {
      if (VData* data = DataAt(selection, i)) others.push_back(data);
    }
    ShowWith(DataAt(selection, 0), Make<VDataFunctionMassCentre>(others, command - kMassCentreX));
    return;
  }
  FunctionLoop(*this, command, selection);
}
