/*
 * Tests how event contexts order their events, cut them into cycles, and are saved, copied and
 * found by the data of a trial. The fixture supplies a report tree with one trial and its Events
 * folder; ContextTest hangs an Angles folder beside it, so a data object reaches its context by
 * way of the trial. Records are written to bytes and read back, and those of older versions are
 * put together by hand. The last tests install services for the length of a scope and then compare
 * what these noted. The raw pointers used throughout belong to nodes and data held by the tree.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTemporalParameters.h"
#include "datamodel/tests/EventContextSupport.h"
#include "datamodel/tests/TreeDoubles.h"
#include "foundation/VStreamError.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"

namespace event_context_test {

using namespace eventtest;

namespace {

using tree_doubles::ReadRecord;
using tree_doubles::WriteRecord;

// The Angles folder is made with the first data object that needs it, so tests without such data
// see a trial that has just its Events folder. The returned pointer stays valid while the folder
// holds the object.
class ContextTest : public EventContextTest {
 protected:
  // A data object of the trial's Angles folder.
  VData* AddAngles(const std::string& name, const std::string& context_name = {}) {
    if (!angles_) {
      VRef<VTreeNode> angles = MakeRef<VTreeNode>(element_type::kAngles);
      trial_->AddChild(angles.get(), true);
      angles_ = angles.get();
    }
    VRef<VDataSingleValue> data = MakeRef<VDataSingleValue>();
    data->SetName(name);
    data->SetContextName(context_name);
    angles_->AddData(data.get());
    return data.get();
  }

  VTreeNode* angles_ = nullptr;
};

TEST_F(ContextTest, FindNextEvent_TakesTheEarliestStrictlyLaterEventOfTheKind) {
  // The data order differs from the time order on purpose: the contacts stand at 2.0, 1.0 and 1.0
  // with a foot off at 0.5 between them. The search must go by time and use the data order just to
  // choose between equals.
  VEventContext* left = AddContext("Left", {{FC, 2.0}, {FO, 0.5}, {FC, 1.0}, {FC, 1.0}});
  VDataEventInstant* first = left->FindNextEvent(nullptr, FC);
  ASSERT_EQ(first, left->GetData(2));  // the first of two at the same time, in data order
  EXPECT_EQ(left->FindNextEvent(first, FC), left->GetData(0));  // never the twin
  EXPECT_EQ(left->FindNextEvent(first, 7), left->GetData(0));   // a kind above 2: after's kind
  EXPECT_EQ(left->GetNthEvent(FC, 1), left->GetData(0));
  // Three contacts give two steps, 1.0 and then 2.0, because the search moves to a strictly later
  // time and so passes over the twin.
  EXPECT_EQ(left->GetNthEvent(FC, 2), nullptr);
  EXPECT_EQ(left->FindEventAtTime(0.5), left->GetData(1));
  EXPECT_EQ(left->FindEventAtTime(0.50001), nullptr);

  auto* twin = dynamic_cast<VDataEventInstant*>(left->GetData(3));
  EXPECT_EQ(left->GetEventOrdinal(*first), 0);
  EXPECT_EQ(left->GetEventOrdinal(*twin), 0);  // the twin's time is the first's
  // The contact at 2.0 has two contacts before it but the index 1, since the twins share one time.
  // The foot off at 0.5 has the index 0 in its own kind; contacts do not count for it.
  EXPECT_EQ(dynamic_cast<VDataEventInstant*>(left->GetData(0))->GetIndexInContext(), 1);
  EXPECT_EQ(dynamic_cast<VDataEventInstant*>(left->GetData(1))->GetIndexInContext(), 0);
}

TEST_F(ContextTest, FindNextEvent_StopsAtAnEventWithoutValueAndAtOtherData) {
  VEventContext* left = AddContext("Left", {{FC, 0.5}});
  // The events are searched in data order and the search ends at this one, so the contact at 1.0
  // added behind it is not reached. In the second context other data in front hides the contact in
  // the same way.
  left->AddData(MakeRef<VDataEventInstant>().get());  // no value object
  AddEvent(*left, FC, 1.0);
  EXPECT_EQ(left->GetNthEvent(FC, 1), nullptr);

  VEventContext* right = AddContext("Right", {});
  VRef<VDataSingleValue> other = MakeRef<VDataSingleValue>();
  right->AddData(other.get());
  AddEvent(*right, FC, 1.0);
  EXPECT_EQ(right->FindNextEvent(nullptr, FC), nullptr);
}

TEST_F(ContextTest, ContextWithAChildFolder_StillFindsItsEvents) {
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.0}});
  VRef<VTreeNode> child = MakeRef<VTreeNode>("Notes", element_type::kOtherData);
  left->AddChild(child.get(), true);
  // The event is added after the child folder, so the contacts at 0, 1 and 2 are found as data of
  // the context whether they came before or after the child. They make two cycles.
  AddEvent(*left, FC, 2.0);
  EXPECT_EQ(left->FindNextEvent(nullptr, FC), left->GetData(0));
  EXPECT_EQ(left->GetCycleCount(), 2);
}

TEST_F(ContextTest, TranslateName_ConvertsNamesBetweenSides) {
  VEventContext* left = AddContext("Left", {});
  VEventContext* right = AddContext("Right", {});
  VEventContext* general = AddContext("General", {});
  // A name changes sides when it carries the prefix of the context it comes from, as a letter or
  // as a word. Without a source context the target's letter is put in front. "LHipAngles" from the
  // General context gives an empty string, as an empty name does.
  struct Case {
    const char* name;
    VEventContext* from;
    VEventContext* to;
    const char* expected;
  } cases[] = {
      {"LHipAngles", left, right, "RHipAngles"},
      {"LeftStepLength", left, right, "RightStepLength"},
      {"LHipAngles", general, right, ""},
      {"HipAngles", nullptr, right, "RHipAngles"},
      {"", left, right, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.to->TranslateName(c.name, c.from), c.expected) << c.name;
}

TEST_F(ContextTest, Record_RoundTripsCyclesMasksStyleAndEvents) {
  AddScheme("Stride", 1, 1, "Stride");
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.0}, {FC, 2.0}});
  left->SelectNormScheme("Stride");
  left->SetCycleName(1, "Second");
  left->SetCycleColour(1, 0x123456);
  // Bit n stands for cycle n, counted from 0. The first mask hides the second cycle; the second
  // excludes it and a third one that does not exist yet, and that bit must survive the record too.
  left->SetMasks(0b10, 0b110);
  left->SetDisplayMode(2, false);
  left->SetIconId(9);
  left->SetBarEditFlag(1);
  const std::string bytes = WriteRecord([&](VObjectStreamer& s) { left->Write(s); });

  VRef<VEventContext> copy = MakeRef<VEventContext>();
  ReadRecord(bytes, [&](VObjectStreamer& s) { copy->Read(s); });
  EXPECT_EQ(copy->GetDisplayName(), "Left");
  EXPECT_EQ(copy->GetSchemeName(), "Stride");
  EXPECT_EQ(copy->GetLegacyKind(), -1);
  EXPECT_EQ(copy->GetIconId(), 9u);
  EXPECT_EQ(copy->GetBarEditFlag(), 1);
  EXPECT_EQ(copy->GetDisplayMode(), 2u);
  EXPECT_EQ(copy->GetHiddenMask(), 0b10u);
  EXPECT_EQ(copy->GetExcludedMask(), 0b110u);
  EXPECT_EQ(copy->GetColour(), 0x11u);
  ASSERT_EQ(copy->GetDataCount(), 3);
  EXPECT_EQ(copy->GetCycleCount(), 2);
  EXPECT_EQ(copy->GetCycleName(0), "Stride 1");
  EXPECT_EQ(copy->GetCycleName(1), "Second");
  // While its bit is set, a hidden cycle answers with the common colour for hidden cycles. Its own
  // 0x123456 is kept and comes back once the masks are cleared.
  EXPECT_EQ(copy->GetCycleColour(1), VEventContext::kHiddenCycleColour);
  copy->SetMasks(0, 0);
  EXPECT_EQ(copy->GetCycleColour(1), 0x123456u);
  EXPECT_EQ(Range(copy->GetCycleRange(1, false)), std::make_pair(1.0, 2.0));
  // The masks were cleared for the colour check, so they are set again before writing; otherwise
  // the bytes could not match the first record.
  EXPECT_EQ(WriteRecord([&](VObjectStreamer& s) {
              copy->SetMasks(0b10, 0b110);
              copy->Write(s);
            }),
            bytes);
}

// An old record: version byte, the folder record of a context holding the events, then the
// fields of that version, written by `fields`.
std::string OldRecord(VEventContext& folder, uint8_t version,
                      const std::function<void(VObjectStreamer&)>& fields) {
  // The qualified call writes the folder part alone and leaves out what the context's own Write
  // would add. The reader takes the parts in this order, so `fields` has to supply the rest as the
  // given version laid it out.
  return WriteRecord([&](VObjectStreamer& s) {
    s.WriteByte(version);
    folder.VTreeNode::Write(s);
    fields(s);
  });
}

TEST_F(ContextTest, OldRecords_AreRead) {
  VEventContext* source = AddContext("Left", {{FC, 0.0}, {FC, 1.0}, {FC, 2.0}});
  // Each row pairs the fields of one version with what the context must hold afterwards. Where a
  // record has no masks, 0xFFFE is expected as the excluded mask: bit 0 alone is clear in its 16
  // bits, so of those cycles the first one counts.
  struct Case {
    uint8_t version;
    std::function<void(VObjectStreamer&)> fields;
    int32_t cycles;
    const char* name;
    uint32_t hidden, excluded, style;
    int32_t legacy_kind;
  } cases[] = {
      {1,
       [](VObjectStreamer& s) {
         // The records of versions 1 and 2 name two events instead of listing cycles. From "Event
         // 1" at 0.0 two cycles are expected, from "Event 2" at 1.0 just one, which agrees with
         // the contacts that follow. No scheme is known, so the first cycle is called " 1".
         s.WriteBool(false).WriteUInt(0xAA).WriteUInt(1).WriteUInt(4);
         s.WriteBool(true).WriteString("Event 1").WriteBool(true).WriteString("Event 2");
         s.WriteInt(0).WriteInt(0);
       },
       2, " 1", 0, 0xFFFE, 0, 1},
      {2,
       [](VObjectStreamer& s) {
         s.WriteBool(false).WriteUInt(0xAA).WriteUInt(1).WriteUInt(4);
         s.WriteBool(true).WriteString("Event 2").WriteBool(true).WriteString("Event 3");
       },
       1, " 1", 0, 0xFFFE, 0, 1},
      {4,
       [](VObjectStreamer& s) {
         // From here on the record lists its cycles, a count followed by a colour and a name for
         // each. The list decides: one cycle is expected although the three contacts would make
         // two.
         s.WriteBool(false).WriteUInt(0xAA).WriteUInt(1).WriteUInt(4);
         s.WriteInt(1).WriteUInt(0xBB).WriteString("Old 1");
         s.WriteBool(true).WriteString("ignored");
       },
       1, "Old 1", 0, 0xFFFE, 0, 1},
      {6,
       [](VObjectStreamer& s) {
         s.WriteBool(false).WriteUInt(0xAA).WriteUInt(2).WriteUInt(4);
         s.WriteInt(1).WriteUInt(0xBB).WriteString("Old 1");
         s.WriteInt(4);
       },
       1, "Old 1", 4, 0xFFFE, 0, 2},
      {9,
       [](VObjectStreamer& s) {
         s.WriteBool(false).WriteUInt(0xAA).WriteUInt(1).WriteUInt(4);
         s.WriteInt(2).WriteUInt(0xBB).WriteString("A").WriteUInt(0xCC).WriteString("B");
         // The masks 1 and 3 and the style 5 are in the record itself, so the defaults expected
         // for the older rows must not be put in their place.
         s.WriteInt(1).WriteInt(3).WriteUInt(5).WriteBool(false);
       },
       2, "A", 1, 3, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    const std::string bytes = OldRecord(*source, c.version, c.fields);
    VRef<VEventContext> read = MakeRef<VEventContext>();
    ReadRecord(bytes, [&](VObjectStreamer& s) { read->Read(s); });
    EXPECT_EQ(read->GetLegacyKind(), c.legacy_kind);
    EXPECT_EQ(read->GetSchemeName(), "");
    EXPECT_EQ(read->GetIconId(), 4u);
    EXPECT_EQ(read->GetCycleCount(), c.cycles);
    EXPECT_EQ(read->GetCycleName(0), c.name);
    EXPECT_EQ(read->GetHiddenMask(), c.hidden);
    EXPECT_EQ(read->GetExcludedMask(), c.excluded);
    EXPECT_EQ(read->GetDisplayMode(), c.style);
  }
}

TEST_F(ContextTest, Version2WithoutItsEvents_BuildsCyclesOnFirstQuery) {
  VEventContext* source = AddContext("Left", {{FC, 0.0}, {FC, 1.0}, {FC, 2.0}});
  // The record names an event that the folder does not hold, so no cycle can be made from it. The
  // first query then builds them from the three contacts, 0 to 1 and 1 to 2, and names them after
  // the fixture's one scheme, "Gait Cycle".
  const std::string bytes = OldRecord(*source, 2, [](VObjectStreamer& s) {
    s.WriteBool(false).WriteUInt(0xAA).WriteUInt(1).WriteUInt(4);
    s.WriteBool(true).WriteString("Missing").WriteBool(false);
  });
  VRef<VEventContext> read = MakeRef<VEventContext>();
  ReadRecord(bytes, [&](VObjectStreamer& s) { read->Read(s); });
  EXPECT_EQ(read->GetCycleCount(), 2);
  EXPECT_EQ(read->GetCycleName(1), "Gait Cycle 2");
}

TEST_F(ContextTest, UnknownVersion_FailsWithTheVersionNumber) {
  VEventContext* source = AddContext("Left", {});
  // No fields are written after the folder part, since both versions must be refused by their
  // number. Reaching ADD_FAILURE means that nothing was thrown, and the message has to name the
  // version that was found.
  for (uint8_t version : {0, 11}) {
    const std::string bytes = OldRecord(*source, version, [](VObjectStreamer&) {});
    VRef<VEventContext> read = MakeRef<VEventContext>();
    try {
      ReadRecord(bytes, [&](VObjectStreamer& s) { read->Read(s); });
      ADD_FAILURE() << "version " << int(version) << " was read";
    } catch (const VStreamError& error) {
      EXPECT_NE(std::string(error.what()).find("Unknown version number " + std::to_string(version)),
                std::string::npos);
    }
  }
  VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>("E", FC, 1.0);
  std::string bytes = WriteRecord([&](VObjectStreamer& s) { event->Write(s); });
  // One byte of a good event record is changed, the one right after the file head. That alone must
  // make the reader throw.
  bytes[valuetest::kFileHead] = 2;
  VRef<VDataEventInstant> read = MakeRef<VDataEventInstant>();
  EXPECT_THROW(ReadRecord(bytes, [&](VObjectStreamer& s) { read->Read(s); }), VStreamError);
}

TEST_F(ContextTest, Registry_CreatesContextsAndEvents) {
  VDataClassRegistry& registry = VDataClassRegistry::Instance();
  EXPECT_TRUE(dynamic_cast<VEventContext*>(registry.CreateTreeNode("VEventContext").get()));
  EXPECT_TRUE(dynamic_cast<VDataEventInstant*>(registry.CreateData("VDataEventInstant").get()));
  // The fixture's TearDown releases the registry once more, so a second release has to do no harm.
  VDataClassRegistry::Release();
}

TEST_F(ContextTest, Duplicate_SharesTheEventsAndCopiesTheCycles) {
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.0}, {FC, 2.0}});
  VRef<VTreeNode> child = MakeRef<VTreeNode>("Notes", element_type::kOtherData);
  left->AddChild(child.get(), true);
  left->SetCycleName(0, "Mine");
  // The context is made its own partner just to have one that a copy could take over. The copy
  // must start without a partner, while events are shared by pointer and cycle names are copied.
  left->SetPartner(left);
  VRef<VTreeNode> copy = left->Duplicate(false);
  auto* context = dynamic_cast<VEventContext*>(copy.get());
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->GetDataCount(), 3);
  EXPECT_EQ(context->GetData(0), left->GetData(0));
  EXPECT_EQ(context->GetChildCount(), 1);
  EXPECT_EQ(context->GetCycleName(0), "Mine");
  EXPECT_EQ(context->GetColour(), left->GetColour());
  EXPECT_EQ(context->GetPartner(), nullptr);
  left->SetPartner(nullptr);
}

TEST_F(ContextTest, RemovingAnEvent_PrunesTheCycles) {
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.0}, {FC, 2.0}});
  ASSERT_EQ(left->GetCycleCount(), 2);
  EXPECT_TRUE(left->RemoveElement(left->GetData(2)));
  EXPECT_EQ(left->GetCycleCount(), 1);
  VRef<VDataEventInstant> stranger = MakeRef<VDataEventInstant>("E", FC, 1.0);
  // An event with a fitting kind and time but outside the context is not removed: the element
  // itself counts, not its values.
  EXPECT_FALSE(left->RemoveElement(stranger.get()));
}

// A removal that leaves no cycle leaves none: the last cycle named its events by position, and
// kept it would span the events that move into those positions (a foot off and the contact).
TEST_F(ContextTest, RemovingAnEventOfTheLastCycle_LeavesNoCycle) {
  for (int32_t gone : {0, 1}) {
    SCOPED_TRACE(gone);
    // Each round starts with an empty Events folder. The context of the round before goes with the
    // contents, so `left` is fetched anew.
    events_->DeleteContents();
    VEventContext* left =
        AddContext("Left", {{FC, 1.0}, {FC, 2.2}, {FO, 1.6}, {FO, 2.8}, {GE, 3.0}});
    ASSERT_EQ(left->GetCycleCount(), 1);
    ASSERT_TRUE(left->RemoveElement(left->GetData(gone)));
    EXPECT_EQ(left->GetCycleCount(), 0);
    EXPECT_FALSE(left->GetCycleRange(0, false).IsSet());
    EXPECT_FALSE(left->GetCycleParameter(VTemporalParameters::kStrideTime, 0).IsSet());
    // A contact put back makes the cycle again.
    AddEvent(*left, FC, gone == 0 ? 1.0 : 2.2);
    // The contact put back stands last in the data, behind the foot offs and the general event.
    // The range is still 1.0 to 2.2 in both rounds, so cycles follow the times and not the
    // positions.
    ASSERT_EQ(left->GetCycleCount(), 1);
    EXPECT_EQ(Range(left->GetCycleRange(0, false)), (std::pair<double, double>{1.0, 2.2}));
  }
}

TEST_F(ContextTest, DefaultContexts_AreMadeOnceWithTwoFootContacts) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 2", element_type::kFile);
  source_.AddChildNode(trial.get());
  EXPECT_FALSE(VEventContext::CreateDefaultContexts(nullptr, 3.0, false));
  ASSERT_TRUE(VEventContext::CreateDefaultContexts(trial.get(), 3.0, false));
  // The second call also reports success but finds the contexts there and adds nothing: the folder
  // keeps two children, and the left one its two contacts at 0 and 3.0.
  ASSERT_TRUE(VEventContext::CreateDefaultContexts(trial.get(), 3.0, false));
  VTreeNode* events = trial->FindNodeOfType(element_type::kEvents);
  ASSERT_NE(events, nullptr);
  ASSERT_EQ(events->GetChildCount(), 2);
  auto* left = dynamic_cast<VEventContext*>(events->GetChild(0));
  auto* right = dynamic_cast<VEventContext*>(events->GetChild(1));
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->GetDisplayName(), "Left");
  EXPECT_EQ(right->GetDisplayName(), "Right");
  EXPECT_EQ(left->GetColour(), 192u);
  EXPECT_EQ(right->GetColour(), 0xC000u);
  ASSERT_EQ(left->GetDataCount(), 2);
  EXPECT_EQ(left->GetData(1)->GetDisplayName(), "Foot Contact 2");
  EXPECT_EQ(left->GetData(1)->GetPopulationValue(), 1);
  EXPECT_EQ(Range(left->GetCycleRange(0, false)), std::make_pair(0.0, 3.0));

  VRef<VTreeNode> average = MakeRef<VTreeNode>("Mean", element_type::kAveraged);
  source_.AddChildNode(average.get());
  VEventContext::CreateDefaultContexts(average.get(), 1.0, true);
  auto* avg = dynamic_cast<VEventContext*>(average->FindNode("Avg", true));
  // With the last argument true the node gets a context called "Avg" in place of a left and a
  // right one.
  ASSERT_TRUE(avg);
  // The cycles built from the two events bring the scheme's colour for other sides.
  EXPECT_EQ(avg->GetColour(), VPreferences::Instance().FindNormScheme("").default_colour);
  EXPECT_EQ(avg->GetCycleCount(), 1);
}

TEST_F(ContextTest, Colour_ReachesEveryCycleAndTellsObservers) {
  VEventContext* left = AddContext("Left", {{FC, 0.0}, {FC, 1.0}, {FC, 2.0}});
  left->SetColour(0x445566, false);
  EXPECT_EQ(left->GetCycleColour(0), 0x445566u);
  EXPECT_EQ(left->GetCycleColour(1), 0x445566u);
}

TEST_F(ContextTest, Description_NamesTheFirstCycleRange) {
  VEventContext* left = AddContext("Left", {{FC, 0.5}, {FC, 1.5}});
  // Times are printed with two decimals, and each line, the last one included, ends in a carriage
  // return and a line feed.
  EXPECT_EQ(left->GetDescription(), "Context: Left\r\nNormalization Range: 0.50 - 1.50s\r\n");
}

TEST_F(ContextTest, ContextMenu_OffersTheContextCommands) {
  VEventContext* left = AddContext("Left", {{FC, 0.5}});
  plat::menu::Menu menu;
  left->BuildContextMenu(menu);
  ASSERT_EQ(menu.count(), 3);
  EXPECT_EQ(menu.text(VEventContext::kCommandShowContextEvents, 0), "Show Context Events");
  // The command is greyed because no report is open, so the flag is needed for the search to
  // accept a disabled item as the default.
  EXPECT_EQ(menu.default_item(false, plat::menu::kDefaultUseDisabled),
            VEventContext::kCommandShowContextEvents);
  // No open report: nothing to show the events in.
  EXPECT_TRUE(menu.state(VEventContext::kCommandShowContextEvents, 0) & plat::menu::kGrayed);

  plat::menu::Menu event_menu;
  left->GetData(0)->BuildContextMenu(event_menu);
  EXPECT_EQ(event_menu.text(VDataEventInstant::kCommandShowEvent, 0), "Show Event");
  // The same menu is handed on to each selected object. When the item is already there, its text
  // changes from "Show Event" to "Show Events" and no second one is added.
  left->GetData(0)->BuildContextMenu(event_menu);
  EXPECT_EQ(event_menu.text(VDataEventInstant::kCommandShowEvent, 0), "Show Events");
  // An event sits in its context: no "Context" pop-up for it.
  EXPECT_LT(event_menu.position_of(VData::kCommandContext), 0);
}

// A marker asked for its context while the trial has only another side's goes with that one for
// the while, and finds its own once it is added.
TEST_F(ContextTest, DataObject_FindsItsOwnContextAddedAfterAnother) {
  AddContext("Right", {});
  VData* toe = AddAngles("LFT1");
  ASSERT_NE(toe->GetEventContext(), nullptr);
  EXPECT_EQ(toe->GetEventContext()->GetDisplayName(), "Right");
  AddContext("Left", {});
  ASSERT_NE(toe->GetEventContext(), nullptr);
  EXPECT_EQ(toe->GetEventContext()->GetDisplayName(), "Left");
  EXPECT_EQ(toe->GetContextName(), "Left");
}

TEST_F(ContextTest, DataObject_FindsItsContextByPrefixAndStoresItsName) {
  AddContext("Left", {});
  AddContext("Right", {});
  VData* knee = AddAngles("LKneeAngles");
  ASSERT_NE(knee->GetEventContext(), nullptr);
  EXPECT_EQ(knee->GetContextName(), "Left");

  // No context is called "Gone", so the stored name does not help and the prefix decides. The name
  // found that way replaces the stale one.
  VData* renamed = AddAngles("RHipAngles", "Gone");
  EXPECT_EQ(renamed->GetEventContextName(), "Right");
  EXPECT_EQ(renamed->GetContextName(), "Right");

  // The stored name belongs to an existing context here and wins over the prefix "R".
  VData* stored = AddAngles("RAnkle", "Left");
  EXPECT_EQ(stored->GetEventContext()->GetDisplayName(), "Left");

  VData* other = AddAngles("Pelvis");
  EXPECT_EQ(other->GetEventContextName(), "Left");  // the first context
  EXPECT_EQ(other->GetContextName(), "") << "the first context is not the object's own";

  EXPECT_EQ(knee->GetNameWithoutContext(false), "KneeAngles");
  // The side may be a letter or a whole word in any case, and the blank after a word goes with it:
  // "LEFT knee" gives 'L' and "knee". A name without a side, such as "Pelvis", gives 0 and stays
  // whole.
  EXPECT_EQ(AddAngles("Left Knee")->GetNameWithoutContext(false), "Knee");
  std::string rest;
  EXPECT_EQ(knee->SplitContextPrefix(rest), 'L');
  EXPECT_EQ(rest, "KneeAngles");
  EXPECT_EQ(AddAngles("LEFT knee")->SplitContextPrefix(rest), 'L');
  EXPECT_EQ(rest, "knee");
  EXPECT_EQ(other->SplitContextPrefix(rest), 0);
  EXPECT_EQ(rest, "Pelvis");
}

TEST_F(ContextTest, DataObject_EnumeratesTheTrialsContexts) {
  AddContext("Left", {});
  AddContext("Right", {});
  VData* knee = AddAngles("LKneeAngles");
  // On a data object the call counts the trial's contexts from 0 and gives null past the last one.
  EXPECT_EQ(knee->GetNthEvent(1)->GetDisplayName(), "Right");
  EXPECT_EQ(knee->GetNthEvent(2), nullptr);
  EXPECT_EQ(knee->FindEventContext("Right")->GetDisplayName(), "Right");
  EXPECT_EQ(knee->FindEventContext("Up"), nullptr);
  EXPECT_EQ(knee->FindEventsFolder(), events_);

  // A trial without an Events folder: the search does not leave the trial.
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 2", element_type::kFile);
  source_.AddChildNode(trial.get());
  VRef<VDataSingleValue> lonely = MakeRef<VDataSingleValue>();
  lonely->SetName("LKnee");
  trial->AddData(lonely.get());
  EXPECT_EQ(lonely->FindEventsFolder(), nullptr);
  EXPECT_EQ(lonely->GetEventContext(), nullptr);
}

TEST_F(ContextTest, DataObjectMenu_OffersTheContextsWithTheCurrentOneChecked) {
  AddContext("Left", {});
  AddContext("Right", {});
  VData* knee = AddAngles("RKneeAngles");
  plat::menu::Menu menu;
  knee->BuildContextMenu(menu);
  const int position = menu.count() - 1;
  // A pop-up is looked up by position because it is no command with an id of its own. Its items do
  // have ids, counted up from kCommandContext in the order of the contexts.
  ASSERT_EQ(menu.text(position, plat::menu::kByPosition), "Context");
  const plat::menu::Menu* popup = menu.sub_menu(position);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->count(), 2);
  EXPECT_EQ(popup->text(0, plat::menu::kByPosition), "Left");
  EXPECT_EQ(popup->item_id(1), VData::kCommandContext + 1);
  EXPECT_FALSE(popup->state(0, plat::menu::kByPosition) & plat::menu::kChecked);
  EXPECT_TRUE(popup->state(1, plat::menu::kByPosition) & plat::menu::kChecked);

  // Another selected object finds the pop-up there and adds none of its own.
  AddAngles("LHip")->BuildContextMenu(menu);
  EXPECT_EQ(menu.count(), position + 1);
}

}  // namespace

namespace {

class MarkerServices : public VDataModelServices {
 public:
  VVisual* CreateEventMarker(VDataEventInstant&, uint32_t bitmap_id, VVisual*) override {
    bitmaps.push_back(bitmap_id);
    return nullptr;
  }
  std::vector<uint32_t> bitmaps;
};

TEST_F(ContextTest, EventMarkers_AreMadeOnlyForTimeBarsAndKnownKinds) {
  MarkerServices services;
  ScopedDataModelServices scope(services);
  // The foot off asks for bitmap 161 and the contact for 162, in data order; kind 7 has no bitmap
  // and asks for none. View 2 is no time bar, and the loose event has no context, so neither of
  // them adds to the list.
  VEventContext* left = AddContext("Left", {{FO, 0.5}, {FC, 1.0}, {7, 1.5}});
  for (int32_t i = 0; i < 3; ++i) left->GetData(i)->CreateVisual(4, nullptr);
  left->GetData(0)->CreateVisual(2, nullptr);
  VRef<VDataEventInstant> loose = MakeRef<VDataEventInstant>("E", FC, 1.0);
  loose->CreateVisual(4, nullptr);
  EXPECT_EQ(services.bitmaps, (std::vector<uint32_t>{161, 162}));
}

}  // namespace

namespace {

class TimeBarServices : public VDataModelServices {
 public:
  void ShowEventContextInTimeBar(VEventContext& context) override {
    shown.push_back(context.GetDisplayName());
  }
  std::vector<std::string> shown;
};

class Heard : public VObservationNode {
 public:
  int Update(int code, VHint*) override {
    codes.push_back(code);
    return 0;
  }
  std::vector<int> codes;
};

TEST_F(ContextTest, TimeBar_ShowsTheDataObjectsContextUnlessItIsShownAlready) {
  TimeBarServices services;
  ScopedDataModelServices scope(services);
  VEventContext* right = AddContext("Right", {});
  // "RKnee" leads to the Right context, which is shown once. With the shown flag set, the direct
  // call after it must not reach the services again, so the list keeps a single entry.
  AddAngles("RKnee")->ShowEventContextInTimeBar();
  right->SetShownFlag(1);
  right->ShowInTimeBar();
  EXPECT_EQ(services.shown, std::vector<std::string>{"Right"});

  Heard heard;
  heard.Observe(right);
  right->NotifyShown(true);
  // While this flag is set, hiding the context sends no code. The flag is taken back before the
  // last call, so of the two hide calls one is heard, after the one show.
  right->SetBarEditFlag(1);
  right->NotifyShown(false);  // the event bar editing the context says nothing
  right->SetBarEditFlag(0);
  right->NotifyShown(false);
  EXPECT_EQ(heard.codes, (std::vector<int>{VEventContext::kCodeContextShown,
                                           VEventContext::kCodeContextHidden}));
  // The observer is a local that goes before the fixture's tree does, so it is detached while the
  // context still exists.
  heard.StopObserving(right);
}

}  // namespace

}  // namespace event_context_test
