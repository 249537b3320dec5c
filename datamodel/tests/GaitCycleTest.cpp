/*
 * Drives an event context through its life: events go in, a normalisation scheme cuts them into
 * cycles, and lookups by index or time read the result. Two bit masks, one for hidden and one for
 * excluded cycles, decide which cycles a lookup may return. Later tests hang force plates under
 * the same trial, so that a refresh rewrites the exclusion mask from the measured loads. Masks are
 * therefore set after the events are in place, because a refresh after an edit may nominate
 * afresh.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDouble.h"
#include "datamodel/VHintDouble.h"
#include "datamodel/VInterface.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorTriple.h"
#include "datamodel/tests/EventContextSupport.h"
#include "datamodel/tests/NodeFileImporterDouble.h"
#include "datamodel/tests/TreeDoubles.h"
#include "resources/strings/DatamodelStrings.h"

namespace gait_cycle_test {

using namespace eventtest;

namespace {

using GaitCycleTest = EventContextTest;

// Each contact closes one cycle and opens the next, so three contacts give two cycles and the time
// 1.2 belongs to both ranges.
TEST_F(GaitCycleTest, FootContacts_MakeGaitCyclesFromContactToContact) {
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.2}, {FC, 2.4}});
  ASSERT_EQ(left->GetCycleCount(), 2);
  EXPECT_EQ(left->GetCycleName(0), "Gait Cycle 1");
  EXPECT_EQ(left->GetCycleName(1), "Gait Cycle 2");
  EXPECT_EQ(Range(left->GetCycleRange(0, false)), std::make_pair(0.0, 1.2));
  EXPECT_EQ(Range(left->GetCycleRange(1, false)), std::make_pair(1.2, 2.4));
  // The side colour of the default scheme, which the context takes from its first cycle.
  EXPECT_EQ(left->GetCycleColour(0), 192u);
  EXPECT_EQ(left->GetColour(), 192u);
  EXPECT_EQ(Range(left->GetCyclesSpan()), std::make_pair(0.0, 2.4));
  // An index past the last cycle gives the range -1 to -1, or the first cycle's range when the
  // flag is true. A negative index throws instead.
  EXPECT_EQ(Range(left->GetCycleRange(2, false)), std::make_pair(-1.0, -1.0));
  EXPECT_EQ(Range(left->GetCycleRange(2, true)), std::make_pair(0.0, 1.2));
  EXPECT_THROW(left->GetCycleRange(-1, false), std::invalid_argument);
}

TEST_F(GaitCycleTest, SchemeFromContactToFootOff_CutsStancePhases) {
  // The scheme names itself as its successor, so each cycle is cut by the same rule. The stretch
  // from the foot off at 0.6 to the contact at 1.2 lies in no cycle.
  AddScheme("Stance", 1, 2, "Stance");
  VEventContext* right = AddContext("Right", {{FC, 0.0}, {FO, 0.6}, {FC, 1.2}, {FO, 1.8}});
  ASSERT_TRUE(right->SelectNormScheme("Stance"));
  ASSERT_EQ(right->GetCycleCount(), 2);
  EXPECT_EQ(Range(right->GetCycleRange(0, false)), std::make_pair(0.0, 0.6));
  EXPECT_EQ(Range(right->GetCycleRange(1, false)), std::make_pair(1.2, 1.8));
  EXPECT_EQ(right->GetCycleName(1), "Stance 2");
  EXPECT_EQ(right->GetCycleColour(0), 0x22u);
}

TEST_F(GaitCycleTest, SchemeHandsOverToItsNextScheme_CycleByCycle) {
  AddScheme("Odd", 1, 1, "Even");
  AddScheme("Even", 1, 1, "Odd");
  VEventContext* context = AddContext("General", {{FC, 0.0}, {FC, 1.0}, {FC, 2.0}, {FC, 3.0}});
  ASSERT_TRUE(context->SelectNormScheme("Odd"));
  ASSERT_EQ(context->GetCycleCount(), 3);
  // The number in a name is the cycle's position in the context, not a count per scheme: the only
  // cycle cut by "Even" is called "Even 2".
  EXPECT_EQ(context->GetCycleName(0), "Odd 1");
  EXPECT_EQ(context->GetCycleName(1), "Even 2");
  EXPECT_EQ(context->GetCycleName(2), "Odd 3");
  EXPECT_EQ(Range(context->GetCycleRange(2, false)), std::make_pair(2.0, 3.0));
}

TEST_F(GaitCycleTest, Rebuild_KeepsUserNamesAndDropsSurplusCyclesOnlyWhenPruning) {
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.0}, {FC, 2.0}});
  left->SetCycleName(0, "First step");
  // Adding an event rebuilds the cycles without an explicit call. The new contact at 3.0 adds a
  // third cycle with a generated name, while the name set by hand stays on cycle 0.
  AddEvent(*left, FC, 3.0);
  ASSERT_EQ(left->GetCycleCount(), 3);
  EXPECT_EQ(left->GetCycleName(0), "First step");
  EXPECT_EQ(left->GetCycleName(2), "Gait Cycle 3");

  // Without create and prune the records beyond the events keep their old positions.
  left->GetCycle(2, false)->start_index = 7;
  // Cycle 2 still has its contacts at 2.0 and 3.0, so this rebuild works out its start again and
  // the planted 7 goes back to 2, the position of the opening contact.
  left->BuildCycles(false, false, false);
  EXPECT_EQ(left->GetCycle(2, false)->start_index, 2);

  // Selecting a scheme, even the default one, generates the names again, so "First step" is lost
  // here although a plain rebuild kept it.
  left->SelectNormScheme("Gait Cycle");
  EXPECT_EQ(left->GetCycleName(0), "Gait Cycle 1");
}

TEST_F(GaitCycleTest, FindCycleAtTime_PrefersTheIncludedCycleHoldingTheTime) {
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.2}, {FC, 2.4}, {FC, 3.6}});
  struct Case {
    double time;
    uint32_t hidden;
    int32_t number;
  } cases[] = {
      {0.5, 0, 0},     {1.2, 0, 1},  // on a boundary: the later cycle
      {-1.0, 0, 0},    {9.0, 0, 2},  // before the first and after the last
      {1.5, 0b010, 0},               // a hidden cycle: the nearest included one before
      {0.5, 0b001, 1},               // none before: the first included one after
  };
  for (const Case& c : cases) {
    // The first argument is the hidden mask, the second the excluded one, and bit n stands for
    // cycle n. With 0b010 cycle 1 (1.2 to 2.4) is out, so the time 1.5 falls back to cycle 0.
    left->SetMasks(c.hidden, c.hidden);
    // Starts at a value no case expects, so a lookup that left the number untouched would fail.
    int32_t number = -1;
    ASSERT_NE(left->FindCycleAtTime(c.time, &number, VEventContext::kHiddenMask), nullptr);
    EXPECT_EQ(number, c.number) << c.time << " hidden " << c.hidden;
  }
  left->SetMasks(0b111, 0b111);
  int32_t number = -1;
  EXPECT_EQ(left->FindCycleAtTime(0.5, &number, VEventContext::kHiddenMask), nullptr);
  // With no cycle left to return the number is still 0, which is also a valid index. Only the null
  // pointer tells the two situations apart.
  EXPECT_EQ(number, 0);
  EXPECT_EQ(left->GetCycleColourAtTime(0.5), VEventContext::kNoCycleColour);
  EXPECT_EQ(left->GetCycleNameAtTime(0.5), "");

  left->SetMasks(0, 0);
  // Ordinals count from one, unlike the indices above. The time 9.0 lies past the end at 3.6 and
  // gets the last cycle's ordinal.
  EXPECT_EQ(left->GetCycleOrdinalAtTime(0.5), 1);
  EXPECT_EQ(left->GetCycleOrdinalAtTime(1.3), 2);
  EXPECT_EQ(left->GetCycleOrdinalAtTime(9.0), 3);
  EXPECT_EQ(left->GetCycleNameAtTime(2.5), "Gait Cycle 3");
}

TEST_F(GaitCycleTest, NewContext_StartsWithCyclesOneToFifteenExcluded) {
  VEventContext* left = AddContext("Left", {});
  EXPECT_EQ(left->GetHiddenMask(), 0u);
  // 0xFFFE has bits 1 to 15 set. Bit 0 and the bits from 16 up are clear, which is why cycle 16
  // counts as included again.
  EXPECT_EQ(left->GetExcludedMask(), 0xFFFEu);
  EXPECT_TRUE(left->IsCycleIncluded(0, VEventContext::kExcludedMask));
  EXPECT_FALSE(left->IsCycleIncluded(15, VEventContext::kExcludedMask));
  EXPECT_TRUE(left->IsCycleIncluded(16, VEventContext::kExcludedMask));
}

TEST_F(GaitCycleTest, ToggleCycleMask_KeepsHiddenCyclesExcluded) {
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.0}, {FC, 2.0}});
  // Clears the starting exclusion of cycles 1 to 15, which would otherwise show up in the exact
  // mask comparisons below.
  left->SetMasks(0, 0);
  left->ToggleCycleMask(1, VEventContext::kHiddenMask, false);
  // Hiding sets the cycle's bit in both masks. The rule is that a hidden cycle is also excluded,
  // so taking back the exclusion has to clear the hidden bit as well.
  EXPECT_EQ(left->GetHiddenMask(), 0b10u);
  EXPECT_EQ(left->GetExcludedMask(), 0b10u);
  EXPECT_EQ(left->GetCycleColour(1), VEventContext::kHiddenCycleColour);
  // Including a hidden cycle shows it again.
  left->ToggleCycleMask(1, VEventContext::kExcludedMask, false);
  EXPECT_EQ(left->GetHiddenMask(), 0u);
  EXPECT_EQ(left->GetExcludedMask(), 0u);
  // Excluding does not hide.
  left->ToggleCycleMask(0, VEventContext::kExcludedMask, false);
  EXPECT_EQ(left->GetHiddenMask(), 0u);
  EXPECT_EQ(left->GetExcludedMask(), 0b1u);
}

// Shifting a 32-bit value by 32 or more is undefined in C++ and on common processors wraps round,
// so cycle 32 would land on the bit of cycle 0. Cycles without a bit ignore the toggle and count
// as included.
TEST_F(GaitCycleTest, CyclesBeyondTheThirtySecond_NeverChangeAnotherCyclesMask) {
  VEventContext* left = AddContext("Left", {});
  // 41 contacts one second apart make 40 cycles, and cycle n runs from n to n + 1 seconds.
  for (int i = 0; i <= 40; ++i) AddEvent(*left, FC, i * 1.0);
  ASSERT_EQ(left->GetCycleCount(), 40);
  left->SetMasks(0, 0);
  left->ToggleCycleMask(32, VEventContext::kHiddenMask, false);
  left->ToggleCycleMask(33, VEventContext::kExcludedMask, false);
  EXPECT_EQ(left->GetHiddenMask(), 0u);
  EXPECT_EQ(left->GetExcludedMask(), 0u);
  EXPECT_TRUE(left->IsCycleIncluded(32, VEventContext::kHiddenMask));
  EXPECT_EQ(left->GetCycleColour(32), left->GetCycleColour(0));

  // The same check the other way round: hiding cycle 0 must not hide cycle 32, which the lookup at
  // 32.5 still has to find.
  left->ToggleCycleMask(0, VEventContext::kHiddenMask, false);
  EXPECT_FALSE(left->IsCycleIncluded(0, VEventContext::kHiddenMask));
  EXPECT_TRUE(left->IsCycleIncluded(32, VEventContext::kHiddenMask));
  int32_t number = -1;
  left->FindCycleAtTime(32.5, &number, VEventContext::kHiddenMask);
  EXPECT_EQ(number, 32);
}

TEST_F(GaitCycleTest, MovedEvent_KeepsATenthOfASecondFromItsNeighbours) {
  // The contacts at 1.0 and 3.0 confine the middle one to 1.1 to 2.9. The foot off comes last so
  // that indices 0 to 2 are the contacts.
  VEventContext* left = AddContext("Left", {{FC, 1.0}, {FC, 2.0}, {FC, 3.0}, {FO, 2.5}});
  VDataEventInstant* middle = dynamic_cast<VDataEventInstant*>(left->GetData(1));
  VDataEventInstant* first = dynamic_cast<VDataEventInstant*>(left->GetData(0));
  struct Case {
    VDataEventInstant* event;
    double wanted;
    double expected;
  } cases[] = {
      {middle, 1.05, 1.1},
      {middle, 2.97, 2.9},
      {middle, 2.5, 2.5},
      {first, 0.02, 0.1},
  };
  // The cases share their events, so each starts from the times the one before left. The first
  // contact has no earlier neighbour and is held a tenth above zero: 0.02 becomes 0.1.
  for (const Case& c : cases) {
    c.event->SetValueAt(0, std::make_unique<VDouble>(c.wanted, U("s")), nullptr);
    EXPECT_NEAR(c.event->GetTime(), c.expected, 1e-12) << c.wanted;
  }
  // Another kind does not hold the event back; a value of another type is ignored.
  middle->SetValueAt(0, std::make_unique<VDouble>(2.45, U("s")), nullptr);
  // 2.45 is only 0.05 away from the foot off at 2.5 and is still accepted unchanged.
  EXPECT_NEAR(middle->GetTime(), 2.45, 1e-12);
  middle->SetValueAt(0, std::make_unique<VRange>(0.0, 1.0, U("s")), nullptr);
  EXPECT_NEAR(middle->GetTime(), 2.45, 1e-12);
  EXPECT_FALSE(middle->HasDeviation());
}

// Records what an observer hears.
class Listener : public VObservationNode {
 public:
  int Update(int code, VHint* hint) override {
    codes.push_back(code);
    // A hint of another type, or a null one, makes the cast give null, and moved_to keeps its last
    // value, -1 at the start.
    if (auto* moved = dynamic_cast<VHintDouble*>(hint)) moved_to = moved->GetValue().GetValue();
    return 0;
  }
  std::vector<int> codes;
  double moved_to = -1;
};

TEST_F(GaitCycleTest, MovedEvent_TellsItsObserversAndItsContext) {
  VEventContext* left = AddContext("Left", {{FC, 1.0}, {FC, 2.0}});
  VDataEventInstant* event = dynamic_cast<VDataEventInstant*>(left->GetData(1));
  Listener on_event;
  Listener on_context;
  on_event.Observe(event);
  on_context.Observe(left);
  event->SetValueAt(0, std::make_unique<VDouble>(1.5, U("s")), nullptr);
  // Comparing the whole vector also proves that exactly one notification arrived. The wanted 1.5
  // is well clear of the contact at 1.0, so it is reported unclamped.
  EXPECT_EQ(on_event.codes, std::vector<int>{VEventContext::kCodeEventMoved});
  EXPECT_DOUBLE_EQ(on_event.moved_to, 1.5);
  EXPECT_EQ(on_context.codes, std::vector<int>{VEventContext::kCodeEventsChanged});
  // The listeners are locals of this test, so they detach while both they and the observed objects
  // still exist.
  on_event.StopObserving(event);
  on_context.StopObserving(left);
}

TEST_F(GaitCycleTest, MapTimeToPartner_MapsThePhaseOfTheCorrespondingCycle) {
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.0}, {FC, 2.0}});
  VEventContext* right = AddContext("Right", {{FC, 0.5}, {FC, 2.5}});
  EXPECT_DOUBLE_EQ(left->MapTimeToPartner(0.25, false), 0.25);  // no partner yet
  left->SetPartner(right);
  // The partner has a single cycle: every time maps through it.
  EXPECT_DOUBLE_EQ(left->MapTimeToPartner(0.25, false), 1.0);
  // The phase within the own cycle is applied to the partner's 0.5 to 2.5. 0.25 is a quarter
  // through cycle 0, giving 0.5 + 0.25 * 2 = 1.0. 3.0 is phase 2 of the last cycle, giving 0.5 + 2
  // * 2 = 4.5.
  EXPECT_DOUBLE_EQ(left->MapTimeToPartner(1.5, false), 1.5);
  EXPECT_DOUBLE_EQ(left->MapTimeToPartner(3.0, false), 4.5);  // extrapolated
  // The flag reverses the direction: 1.5 is halfway through the partner's only cycle, hence
  // halfway through this context's cycle 0.
  EXPECT_DOUBLE_EQ(left->MapTimeToPartner(1.5, true), 0.5);

  // A partner that goes leaves no stale pointer behind.
  events_->RemoveChild(right);
  EXPECT_EQ(left->GetPartner(), nullptr);
}

TEST_F(GaitCycleTest, PhaseEvents_AreFoundInsideTheRangeOnTheCycleScale) {
  VEventContext* left = AddContext("Left", {{FC, 1.0}, {FO, 1.6}, {FC, 2.0}, {GE, 1.2}});
  const VRange cycle = left->GetCycleRange(0, false);
  EXPECT_DOUBLE_EQ(left->FindPhaseEvent(cycle, FO).GetValue(), 1.6);
  EXPECT_DOUBLE_EQ(left->FindPhaseEvent(cycle, -1).GetValue(), 1.2);  // kind 0 comes first
  EXPECT_FALSE(left->FindPhaseEvent(VRange(3.0, 4.0, U("s")), -1).IsSet());
  // The start of a range counts as inside it, so the contact that opens the cycle is found.
  EXPECT_DOUBLE_EQ(left->FindEventInRange(FC, cycle).GetValue(), 1.0);
  // Two of a kind in the cycle, the later one first in the folder (as a file may list them, or
  // as the person added them): the earlier one is the cycle's.
  VEventContext* right =
      AddContext("Right", {{FO, 1.95}, {FC, 1.5}, {FC, 0.4}, {FO, 1.1}, {FO, 1.1}});
  // The range is the left context's cycle, 1.0 to 2.0, applied to the right one. Both 1.95 and 1.1
  // lie inside and the earlier wins, its duplicate making no difference. The contact at 0.4 is
  // earlier than 1.5 but outside.
  EXPECT_DOUBLE_EQ(right->FindEventInRange(FO, cycle).GetValue(), 1.1);
  EXPECT_DOUBLE_EQ(right->FindEventInRange(FC, cycle).GetValue(), 1.5);
  EXPECT_FALSE(right->FindEventInRange(GE, cycle).IsSet());

  // Percent is the share of the cycle, (1.6 - 1.0) / (2.0 - 1.0) * 100 = 60, while seconds give
  // the offset from its start.
  EXPECT_DOUBLE_EQ(VEventContext::ToCycleValue(1.6, U("%"), cycle).GetValue(), 60.0);
  EXPECT_NEAR(VEventContext::ToCycleValue(1.6, U("s"), cycle).GetValue(), 0.6, 1e-12);
}

TEST_F(GaitCycleTest, MissingScheme_AsksBeforeFallingBackToTheDefault) {
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.0}});
  // The answer has to be queued before the call, because the question is asked while the scheme is
  // being selected.
  prompts()
      .expect_message_box(resources::ids::kNormSchemeNotFound)
      .with_text("\"Stride\" not found")
      .answer(plat::prompt::kAnswerNo);
  EXPECT_FALSE(left->SelectNormScheme("Stride"));
  EXPECT_EQ(left->GetSchemeName(), "");

  prompts()
      .expect_message_box(resources::ids::kNormSchemeNotFound)
      .answer(plat::prompt::kAnswerYes);
  // Success does not mean that the requested scheme was found: after a yes the context uses the
  // default, so the name has to be read back.
  EXPECT_TRUE(left->SelectNormScheme("Stride"));
  EXPECT_EQ(left->GetSchemeName(), "Gait Cycle");
  EXPECT_FALSE(left->SelectNormScheme(""));
}

// A plate at 100 Hz over 2.5 s loaded with 200 N from `from` to `to` seconds.
VRef<VDataTimeForcePlate> LoadedPlate(double from, double to) {
  VUnit* m = VUnitManager::Instance().FindUnit("m");
  VRef<VDataTimeForcePlate> plate =
      MakeRef<VDataTimeForcePlate>(250, VVector(0.6, 0.4, 0.0, m), VVector(0.0, 0.4, 0.0, m),
                                   VVector(0.0, 0.0, 0.0, m), VVector(0.6, 0.0, 0.0, m));
  // 250 frames over 2.5 s make one frame a hundredth of a second, which is why the loop multiplies
  // seconds by 100.
  const VDouble period(2.5, VUnitManager::Instance().FindUnit("s"));
  const VDouble frames(250);
  plate->SetProperty("TimePeriod", "", &period);
  plate->SetProperty("FrameRange", "", &frames);
  for (int32_t f = 0; f < 250; ++f) {
    // The interval is half open: a load from 1.2 to 1.75 fills frames 120 to 174.
    const double fz = f >= from * 100 && f < to * 100 ? 200.0 : 0.0;
    // A frame holds force, moment and a point, in that order. The point (0.3, 0.2) is the centre
    // of the 0.6 by 0.4 m plate.
    plate->SetValueAt(f,
                      std::make_unique<VVectorTriple>(
                          VVector(0.0, 0.0, fz, VUnitManager::Instance().FindUnit("N")),
                          VVector(0.0, 0.0, 0.0, VUnitManager::Instance().FindUnit("Nm")),
                          VVector(0.3, 0.2, 0.0, m)),
                      nullptr);
  }
  plate->SetZeroWindow(0, 0);
  return plate;
}

using nodefiletest::NodeFileImporter;

// Gives the same preset answer to each query and records the query as one string, so that a test
// can check what was asked. An empty optional stands for no answer.
class Control : public IDataManagementControl {
 public:
  std::optional<std::string> GetDiscreteDataFromPath(const std::string& node_file,
                                                     const std::string& section,
                                                     const std::string& field) override {
    asked.push_back(node_file + " " + section + " " + field);
    return answer;
  }
  std::optional<std::string> answer;
  std::vector<std::string> asked;
};

TEST_F(GaitCycleTest, Nomination_IncludesCyclesWhoseStanceAPlateCovers) {
  // Loaded frames carry 200 and the others 0, so a threshold of 20 separates them clearly.
  VPreferences::Instance().force_plate_threshold = 20;
  VRef<VTreeNode> plates = MakeRef<VTreeNode>(element_type::kForcePlates);
  trial_->AddChild(plates.get(), true);
  // Stances 0.0-0.6 and 1.2-1.8 (to the foot off); the second plate covers the second stance.
  plates->AddData(LoadedPlate(2.0, 2.3).get());
  // The temporary reference ends with this statement, so the plate lives on only through the
  // folder's own hold on it.
  plates->AddData(LoadedPlate(1.2, 1.75).get());

  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FO, 0.6}, {FC, 1.2}, {FO, 1.8}, {FC, 2.4}});
  left->RefreshContents();
  // The first plate is loaded from 2.0 to 2.3, after the foot off at 1.8, and so covers no stance.
  // Only cycle 1 is included, and the starting exclusion of cycles 1 to 15 has been replaced too.
  EXPECT_EQ(left->GetExcludedMask(), 0b01u);

  // The data-management control assigns the plates of a trial whose node file is known.
  trial_->SetFileInterface(std::make_unique<NodeFileImporter>());
  Control control;
  // Declared after the control it refers to, so it is destroyed first.
  ScopedDataManagementControl scope(control);
  struct Case {
    std::optional<std::string> answer;
    uint32_t excluded;
  } cases[] = {
      {"TSK_FPA", 0b01}, {"TSK_FPL", 0b01}, {"TSK_FPR", 0b11}, {"NONE", 0b11}, {std::nullopt, 0b01},
  };
  // For this left context the first two answers accept the plate under cycle 1. The next two
  // reject it, which excludes both cycles. No answer leaves the decision to the load alone, as
  // before the control was set.
  for (const Case& c : cases) {
    control.answer = c.answer;
    left->RefreshContents();
    EXPECT_EQ(left->GetExcludedMask(), c.excluded) << c.answer.value_or("no answer");
  }
  ASSERT_FALSE(control.asked.empty());
  // The first query is about the plate added second, so the fields count from one and the plate
  // without a matching stance was not asked about before it.
  EXPECT_EQ(control.asked.front(), "walk01.1.tnf TRIAL_INFO FP2");

  // A plate that was not stepped on in time leaves a cycle excluded.
  left->ToggleCycleMask(0, VEventContext::kExcludedMask, false);
  // The toggle would have included cycle 0, but no plate covers its stance from 0.0 to 0.6, so the
  // mask stays as it was.
  EXPECT_EQ(left->GetExcludedMask(), 0b01u);

  // With the preference off nothing is nominated.
  VPreferences::Instance().sync_nomination_with_fp = 0;
  left->RefreshContents();
  // Switched off, a refresh does not keep the old mask: it includes all the cycles again.
  EXPECT_EQ(left->GetExcludedMask(), 0u);
}

// A report holds one nomination: reading a context whose cycles were never built keeps the
// stored masks, where the first query would otherwise nominate again from the plates.
TEST_F(GaitCycleTest, Nomination_AReadContextKeepsTheStoredMasks) {
  VPreferences::Instance().force_plate_threshold = 20;
  VRef<VTreeNode> plates = MakeRef<VTreeNode>(element_type::kForcePlates);
  trial_->AddChild(plates.get(), true);
  plates->AddData(LoadedPlate(0.0, 0.55).get());
  // The two plates cover both stances, so a new nomination would give the mask 0. That makes it
  // distinguishable from the stored 0b10.
  plates->AddData(LoadedPlate(1.2, 1.75).get());

  // Kept apart from the trial, so that nothing nominates it: its cycles are cleared before the
  // record is written, as in a report saved before anything asked for them.
  VRef<VEventContext> made = MakeRef<VEventContext>("Left");
  for (const Event& e :
       {Event{FC, 0.0}, Event{FO, 0.6}, Event{FC, 1.2}, Event{FO, 1.8}, Event{FC, 2.4}})
    AddEvent(*made, e.kind, e.time);
  made->SetMasks(0, 0b10);
  // Clearing the cycles leaves the masks alone, so the record carries 0b10 with no cycles built.
  made->ClearCycles();
  const std::string bytes = tree_doubles::WriteRecord([&](VObjectStreamer& s) { made->Write(s); });

  VRef<VEventContext> read = MakeRef<VEventContext>();
  // Attached before reading, so that the trial's plates are within reach when the cycles are first
  // built.
  events_->AddChild(read.get(), true);
  tree_doubles::ReadRecord(bytes, [&](VObjectStreamer& s) { read->Read(s); });
  // This first query builds the cycles, so it must come before the mask check. Otherwise nothing
  // would yet have had the chance to nominate.
  EXPECT_EQ(read->GetCycleCount(), 2);
  EXPECT_EQ(read->GetExcludedMask(), 0b10u) << "the plates would nominate both cycles";
  EXPECT_EQ(read->GetCycleRange(1, false).GetMinimum(), 1.2);

  // An edit of the events nominates again.
  read->RefreshContents();
  EXPECT_EQ(read->GetExcludedMask(), 0u);
}

TEST_F(GaitCycleTest, Nomination_WithoutForcePlatesFolderChangesNothing) {
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.0}, {FC, 2.0}});
  left->SetMasks(0, 0b10);
  // With no plates to judge by, the call leaves the mask set by hand alone instead of excluding
  // both cycles.
  left->NominateCyclesFromForcePlates(true);
  EXPECT_EQ(left->GetExcludedMask(), 0b10u);
}

}  // namespace

}  // namespace gait_cycle_test
