#pragma once
// The fixture of the event and gait-cycle tests: a report with one trial and its Events folder,
// the preferences over an empty program folder (so the one scheme is "Gait Cycle", foot contact
// to foot contact), and helpers that add contexts and events.

#include <initializer_list>
#include <string>
#include <utility>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "platform/testkit/TempDir.h"
#include "prefstore/VPreferences.h"

namespace eventtest {

struct Event {
  uint32_t kind;
  double time;
};

inline constexpr uint32_t FC = VDataEventInstant::kFootContact;
inline constexpr uint32_t FO = VDataEventInstant::kFootOff;
inline constexpr uint32_t GE = VDataEventInstant::kGeneral;

class EventContextTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    VDataClassRegistry::Instance();
    VPreferences::SetProgramFolder(program_.path());
    source_.SetRootName("Report");
    VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", element_type::kFile);
    source_.AddChildNode(trial.get());
    trial_ = trial.get();
    VRef<VTreeNode> events = MakeRef<VTreeNode>(element_type::kEvents);
    trial_->AddChild(events.get(), true);
    events_ = events.get();
  }
  void TearDown() override {
    source_.GetRoot()->DeleteContents();
    VPreferences::SetProgramFolder({});
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }

  // A context in the trial's Events folder with the events, named "<kind name> <n>".
  VEventContext* AddContext(const std::string& name, std::initializer_list<Event> events) {
    VRef<VEventContext> context = MakeRef<VEventContext>(name);
    events_->AddChild(context.get(), true);
    for (const Event& e : events) AddEvent(*context, e.kind, e.time);
    return context.get();
  }
  static VDataEventInstant* AddEvent(VEventContext& context, uint32_t kind, double time) {
    const std::string name = "Event " + std::to_string(context.GetDataCount() + 1);
    VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>(name, kind, time);
    context.AddData(event.get());
    return event.get();
  }
  // A scheme of the preferences, added to the list.
  static void AddScheme(const std::string& name, int32_t start, int32_t end,
                        const std::string& next) {
    auto scheme = std::make_unique<SNormInfo>();
    scheme->name = name;
    scheme->start_event = start;
    scheme->end_event = end;
    scheme->left_colour = 0x11;
    scheme->right_colour = 0x22;
    scheme->default_colour = 0x33;
    scheme->next_cycle = next;
    VPreferences::Instance().GetNormSchemes().push_back(std::move(scheme));
  }
  static std::pair<double, double> Range(const VRange& range) {
    if (!range.IsSet()) return {-1, -1};
    return {range.GetMinimum(), range.GetMaximum()};
  }

  plat::testkit::TempDir program_{"korvath-program"};
  VDataSource source_;
  VTreeNode* trial_ = nullptr;
  VTreeNode* events_ = nullptr;
};

}  // namespace eventtest
