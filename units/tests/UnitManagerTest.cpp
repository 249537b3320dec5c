#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/testkit/Fixture.h"
#include "units/VUnit.h"
#include "units/VUnitAtomic.h"
#include "units/VUnitCompound.h"
#include "units/VUnitManager.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

class UnitManagerTest : public plat::testkit::Fixture {
 protected:
  void TearDown() override {
    VUnitManager::Release();
    Fixture::TearDown();
  }
  VUnitManager& manager() { return VUnitManager::Instance(); }
  VUnit* Find(std::string_view text) { return manager().FindUnit(text); }

  // The unit records of `units` as the object stream writes them into a file.
  // The object stream reaches units through the manager, which start-up creates.
  std::string WriteUnits(const std::vector<const VUnit*>& units) {
    manager();
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      for (const VUnit* unit : units) stream.WriteUnit(unit);
      stream.Flush();
    }
    return out.str();
  }
  std::vector<VUnit*> ReadUnits(const std::string& file, size_t count) {
    manager();
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    std::vector<VUnit*> units;
    for (size_t i = 0; i < count; ++i) {
      VUnit* unit = nullptr;
      stream.ReadUnit(unit);
      units.push_back(unit);
    }
    return units;
  }
};

TEST_F(UnitManagerTest, Table_HoldsTheStandardAndReferenceUnitsInOrder) {
  const std::vector<VUnit*> standard = manager().GetStandardUnits();
  ASSERT_EQ(standard.size(), 83u);
  EXPECT_EQ(standard.front()->GetSymbol(), "#");
  EXPECT_EQ(standard.front()->GetName(), "Unknown Unit");
  EXPECT_EQ(standard.back()->GetSymbol(), "F/F(max)");
  EXPECT_EQ(standard[25]->GetName(), "") << "hW has no name";

  std::vector<std::string> reference;
  for (VUnit* unit : manager().GetReferenceUnits()) reference.push_back(unit->GetSymbol());
  EXPECT_EQ(reference,
            (std::vector<std::string>{"m", "kg", "yrs", "s", "rad", "W", "m/s", "m/s²", "rad/s",
                                      "rad/s²", "N", "J", "Hz", "%", "Nm", "C", "V"}));
  EXPECT_EQ(manager().GetPercentUnit(), Find("%"));
  EXPECT_EQ(manager().FindReferenceUnit("Force"), Find("N"));
  EXPECT_EQ(manager().FindReferenceUnit("force"), nullptr);
  EXPECT_EQ(manager().FindReferenceUnit("Moment Arm"), nullptr);

  auto* per_kg = dynamic_cast<VUnitCompound*>(Find("Nm/kg"));
  ASSERT_NE(per_kg, nullptr);
  EXPECT_EQ(per_kg->GetDenominator().size(), 3u);
  EXPECT_EQ(per_kg->GetDenominator().back(), Find("kg"));
}

TEST_F(UnitManagerTest, FindUnit_NamesIgnoreCaseSymbolsAreExact) {
  struct Case {
    const char* text;
    const char* symbol;  // "?" for the default unit
  };
  const Case cases[] = {
      {"mm", "mm"},
      {"MILLIMETRES", "mm"},
      {"Millimetres", "mm"},
      {"MM", "?"},
      {"nt", "N"},
      {"ntx", "N"},
      {"nt.m", "Nm"},
      {"nt m", "Nm"},
      {"Nt", "?"},
      {"Nt.m", "?"},
      {"hertz", "Hz"},
      {"1/s", "1/s"},
      {"", "?"},
      {"m/s²", "m/s²"},
      {"furlong", "?"},
      {"Newtonmetre", "Nm"},
      {"kg", "kg"},
      {"?", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.text)->GetSymbol(), c.symbol) << c.text;
  EXPECT_EQ(Find("furlong"), VUnitManager::GetDefaultUnit());
}

TEST_F(UnitManagerTest, GuessUnit_TakesTheFirstKeywordFoundAnywhere) {
  struct Case {
    const char* variable;
    const char* symbol;  // null: no guess
  };
  const Case cases[] = {
      {"Knee Flexion Angle", "rad"},
      {"hip power", "kW"},
      {"Ground Reaction Force", "N"},
      {"walking speed", "m/s"},
      {"Body Mass", "kg"},
      {"stride time", "s"},
      {"Calibrated", "Hz"},
      {"Protocol", "rad"},
      {"Ankle Moment", "Nm"},
      {"cadence", "Hz"},
      {"xyz", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    VUnit* unit = manager().GuessUnit(c.variable);
    if (!c.symbol) {
      EXPECT_EQ(unit, nullptr) << c.variable;
    } else {
      ASSERT_NE(unit, nullptr) << c.variable;
      EXPECT_EQ(unit->GetSymbol(), c.symbol) << c.variable;
    }
  }
}

TEST_F(UnitManagerTest, Rates_ShowOneStridePerSecond) {
  EXPECT_DOUBLE_EQ(Find("strides/min")->FromBase(1), 60);
  EXPECT_DOUBLE_EQ(Find("strides/s")->FromBase(1), 1);
  EXPECT_DOUBLE_EQ(Find("steps/min")->FromBase(1), 120);
  EXPECT_DOUBLE_EQ(Find("steps/s")->FromBase(1), 2);
  EXPECT_DOUBLE_EQ(Find("1/min")->FromBase(1), 60);
}

TEST_F(UnitManagerTest, UnitRecord_StandardUnitsTravelAsTheirSymbol) {
  EXPECT_EQ(WriteUnits({Find("s")}).substr(6), Bytes({1, 'T', 1, 0, 's', 'F'}));
  EXPECT_EQ(WriteUnits({nullptr}).substr(6), Bytes({1, 'F'}));
  EXPECT_EQ(WriteUnits({Find("m/s²")}).substr(6), Bytes({1, 'T', 4, 0, 'm', '/', 's', 0xB2, 'F'}));

  std::istringstream in(WriteUnits({nullptr}));
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  EXPECT_EQ(manager().ReadUnit(stream, true), nullptr);
}

TEST_F(UnitManagerTest, UnitRecord_ObjectStreamRefusesARecordWithoutUnit) {
  const std::string file = WriteUnits({nullptr});
  try {
    ReadUnits(file, 1);
    FAIL();
  } catch (const VStreamError& e) {
    EXPECT_EQ(e.GetStringId(), 52400u);
  }
}

TEST_F(UnitManagerTest, UnitRecord_OtherVersionsFail) {
  std::istringstream in(WriteUnits({}) + Bytes({2, 'T', 1, 0, 's', 'F'}));
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  try {
    manager().ReadUnit(stream, true);
    FAIL();
  } catch (const VStreamError& e) {
    EXPECT_EQ(e.GetText(), "Unknown version number 2 found!");
  }
}

TEST_F(UnitManagerTest, UnitRecord_ReadingTheSameRecordAgainKeepsOneUnit) {
  VUnit* frames = manager().MakeCustomUnit("Time", "frames", "fr", 100, 2.5, false, nullptr);
  ASSERT_NE(frames, nullptr);
  std::unique_ptr<VUnit> owned(frames);
  VUnit* generic = Find("N")->Multiply(*Find("kg"));
  const std::string file = WriteUnits({frames, generic, frames, generic});
  const std::vector<VUnit*> first = ReadUnits(file, 4);
  const std::vector<VUnit*> again = ReadUnits(file, 4);
  ASSERT_NE(first[0], nullptr);
  EXPECT_NE(first[0], frames) << "the record's unit is the manager's, not the one written";
  EXPECT_TRUE(manager().Owns(first[0]));
  EXPECT_TRUE(manager().Owns(first[1]));
  EXPECT_EQ(first[0]->GetName(), "frames");
  EXPECT_EQ(first[0]->GetScale(), 100);
  EXPECT_EQ(first[0]->GetOffset(), 2.5);
  for (size_t i : {0, 1}) {
    EXPECT_EQ(first[i + 2], first[i]) << i;
    EXPECT_EQ(again[i], first[i]) << i;
  }
  // Another offset is another unit; a unit read without keep is the caller's.
  VUnit* shifted = manager().MakeCustomUnit("Time", "frames", "fr", 100, 3.0, false, nullptr);
  std::unique_ptr<VUnit> owned_shifted(shifted);
  EXPECT_NE(ReadUnits(WriteUnits({shifted}), 1)[0], first[0]);
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  std::unique_ptr<VUnit> unkept(manager().ReadUnit(stream, false));
  EXPECT_NE(unkept.get(), first[0]);
  EXPECT_FALSE(manager().Owns(unkept.get()));
}

TEST_F(UnitManagerTest, UnitRecord_AKeptUnitRedefinedSinceNoLongerAnswersItsRecord) {
  // A replaced series' unit is redefined in place; the record it was kept for then reads as a
  // unit of the record's own definition again.
  VUnit* frames = manager().MakeCustomUnit("Time", "frames", "fr", 100, 2.5, false, nullptr);
  std::unique_ptr<VUnit> owned(frames);
  const std::string file = WriteUnits({frames});
  VUnit* first = ReadUnits(file, 1)[0];
  ASSERT_EQ(ReadUnits(file, 1)[0], first);
  ASSERT_EQ(manager().MakeCustomUnit("Time", "samples", "sa", 50, 0, false, first), first);

  VUnit* again = ReadUnits(file, 1)[0];
  ASSERT_NE(again, first);
  EXPECT_EQ(again->GetName(), "frames");
  EXPECT_EQ(again->GetSymbol(), "fr");
  EXPECT_EQ(again->GetScale(), 100);
  EXPECT_EQ(again->GetOffset(), 2.5);
  EXPECT_EQ(ReadUnits(file, 1)[0], again);

  // Read without keep, the unit is a new one for the caller, and says so.
  for (const bool keep : {false, true}) {
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    bool made = !keep;
    VUnit* read = manager().ReadUnit(stream, keep, made);
    std::unique_ptr<VUnit> caller_owned(made ? read : nullptr);
    EXPECT_EQ(made, !keep);
    EXPECT_EQ(manager().Owns(read), keep);
    EXPECT_EQ(read->GetName(), "frames");
  }
}

// Records read for holders of their own unit: equal custom records one after another give one
// counted unit, which no one else keeps alive; it is offered again only while it lives and is
// still defined as the record says.
TEST_F(UnitManagerTest, ReadSharedUnit_GivesEqualRecordsOneCountedUnitWhileItLives) {
  std::unique_ptr<VUnit> frames(
      manager().MakeCustomUnit("Time", "frames", "fr", 100, 2.5, false, nullptr));
  std::unique_ptr<VUnit> slower(
      manager().MakeCustomUnit("Time", "frames", "fr", 50, 2.5, false, nullptr));
  const std::string file =
      WriteUnits({frames.get(), frames.get(), slower.get(), frames.get(), Find("mm"), nullptr});
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  std::vector<VUnitHold> read;
  for (int i = 0; i < 6; ++i) read.push_back(manager().ReadSharedUnit(stream));

  ASSERT_NE(read[0].get(), nullptr);
  EXPECT_TRUE(read[0].get()->IsCounted());
  EXPECT_FALSE(manager().Owns(read[0].get()));
  EXPECT_EQ(read[1].get(), read[0].get()) << "the same record right after shares the unit";
  EXPECT_NE(read[2].get(), read[0].get());
  EXPECT_DOUBLE_EQ(read[2].get()->GetScale(), 50);
  EXPECT_NE(read[3].get(), read[0].get()) << "only the last unit read is offered";
  EXPECT_DOUBLE_EQ(read[3].get()->GetScale(), 100);
  EXPECT_DOUBLE_EQ(read[3].get()->GetOffset(), 2.5);
  EXPECT_EQ(read[4].get(), Find("mm"));
  EXPECT_FALSE(read[4].get()->IsCounted());
  EXPECT_EQ(read[5].get(), nullptr);

  // The last holders let go: the unit goes, and the next equal record makes a new one.
  const size_t live = VUnit::CountLive();
  read[3] = VUnitHold();
  EXPECT_EQ(VUnit::CountLive(), live - 1);
  const std::string again = WriteUnits({frames.get(), frames.get()});
  {
    std::istringstream in_again(again);
    VObjectStreamerIOStream stream_again(in_again, nullptr, nullptr, "");
    VUnitHold first = manager().ReadSharedUnit(stream_again);
    ASSERT_NE(first.get(), nullptr);
    EXPECT_DOUBLE_EQ(first.get()->GetScale(), 100);
    // Redefined in place, it no longer stands for the record.
    manager().MakeCustomUnit("Time", "frames", "fr", 25, 2.5, false, first.get());
    VUnitHold second = manager().ReadSharedUnit(stream_again);
    EXPECT_NE(second.get(), first.get());
    EXPECT_DOUBLE_EQ(second.get()->GetScale(), 100);
  }
  read.clear();
  EXPECT_EQ(VUnit::CountLive(), live - 3);
}

// In a file a record is followed by more data, and records repeat: a record read where the
// stream holds plenty after it, and read again right after an equal one, gives what it gives
// read alone at the end of a file.
TEST_F(UnitManagerTest, UnitRecord_RecordsAmongMoreDataReadAsAlone) {
  std::unique_ptr<VUnit> frames(
      manager().MakeCustomUnit("Time", "frames", "fr", 100, 2.5, false, nullptr));
  std::unique_ptr<VUnit> dollar(
      manager().MakeCustomUnit("Time", "$frames", "$fr", 60, 0, false, nullptr));
  std::unique_ptr<VUnit> long_named(
      manager().MakeCustomUnit("Time", std::string(70, 'n'), "ln", 30, 0, false, nullptr));
  std::unique_ptr<VUnit> accented(
      manager().MakeCustomUnit("Time", "Zeitschrïtte", "zs", 40, 0, false, nullptr));
  const std::vector<const VUnit*> cases = {
      Find("s"),    Find("mm"), Find("m/s²"),     Find("?"),      frames.get(),
      dollar.get(), Find("Nm"), long_named.get(), accented.get(), Find("m")->Multiply(*Find("kg"))};
  const std::string more_data(100, 'F');
  for (const VUnit* unit : cases) {
    const std::string record = WriteUnits({unit});
    VUnit* alone = ReadUnits(record, 1)[0];
    const std::string file = WriteUnits({unit, unit, Find("mm"), unit}) + more_data;
    const std::vector<VUnit*> read = ReadUnits(file, 4);
    for (size_t i : {0, 1, 3}) {
      EXPECT_EQ(read[i], alone) << unit->GetName() << " " << i;
      EXPECT_EQ(read[i]->GetName(), unit->GetName());
      EXPECT_EQ(read[i]->GetSymbol(), unit->GetSymbol());
      EXPECT_DOUBLE_EQ(read[i]->GetScale(), unit->GetScale());
    }
    EXPECT_EQ(read[2], Find("mm"));
  }
  // A record without a unit among others.
  std::istringstream in(WriteUnits({Find("mm"), nullptr, Find("mm"), nullptr}) + more_data);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(manager().ReadUnit(stream, true), Find("mm"));
    EXPECT_EQ(manager().ReadUnit(stream, true), nullptr);
  }
}

// Records follow one another in a file's own order object after object, until the order
// changes: a record read after another than the one it followed before, and more kinds of
// record than the few kept, give what each gives read alone.
TEST_F(UnitManagerTest, UnitRecord_RecordsInChangingOrderReadAsAlone) {
  std::unique_ptr<VUnit> frames(
      manager().MakeCustomUnit("Time", "frames", "fr", 100, 2.5, false, nullptr));
  const std::vector<const VUnit*> kinds = {Find("mm"), Find("s"),   frames.get(),
                                           Find("?"),  Find("deg"), nullptr};
  // Read through the manager, which answers null for a record without a unit.
  const auto read_units = [this](const std::string& file, size_t count) {
    std::istringstream in(file + std::string(100, 'F'));
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    std::vector<VUnit*> units;
    for (size_t i = 0; i < count; ++i) units.push_back(manager().ReadUnit(stream, true));
    return units;
  };
  std::vector<VUnit*> alone;
  for (const VUnit* unit : kinds) alone.push_back(read_units(WriteUnits({unit}), 1)[0]);
  ASSERT_EQ(alone[1], Find("s"));
  ASSERT_NE(alone[4], Find("?"));
  const std::vector<std::vector<size_t>> orders = {
      {0, 1, 2, 0, 3, 0, 1, 2, 0, 3},        // a series' records: one record, two followers
      {0, 3, 0, 1, 2, 0, 1, 2, 0, 3},        // the same records in another order
      {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5},  // more kinds than are kept
      {5, 4, 3, 2, 1, 0, 0, 0, 4, 4, 1}};
  for (const std::vector<size_t>& order : orders) {
    std::vector<const VUnit*> units;
    for (size_t kind : order) units.push_back(kinds[kind]);
    const std::vector<VUnit*> read = read_units(WriteUnits(units), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(read[i], alone[order[i]]) << "record " << i << " of kind " << order[i];
    }
  }
}

// Records of many lengths, each beside one that differs from it in one byte alone (the last
// letter of the name, which lies at every place of a word as the name grows): neither is taken
// for the other.
TEST_F(UnitManagerTest, UnitRecord_RecordsDifferingInTheirLastByteStayApart) {
  for (size_t length = 1; length <= 20; ++length) {
    std::unique_ptr<VUnit> a(manager().MakeCustomUnit("Time", std::string(length, 'n') + "a", "u",
                                                      100, 0, false, nullptr));
    std::unique_ptr<VUnit> b(manager().MakeCustomUnit("Time", std::string(length, 'n') + "b", "u",
                                                      100, 0, false, nullptr));
    const std::vector<VUnit*> read = ReadUnits(
        WriteUnits({a.get(), b.get(), a.get(), b.get(), b.get(), a.get()}) + std::string(100, 'F'),
        6);
    const std::string names[] = {"a", "b", "a", "b", "b", "a"};
    for (size_t i = 0; i < read.size(); ++i) {
      ASSERT_NE(read[i], nullptr);
      EXPECT_EQ(read[i]->GetName(), std::string(length, 'n') + names[i]) << length << " " << i;
    }
  }
}

// The same records repeated among more data, while the units they gave are redefined or go.
TEST_F(UnitManagerTest, UnitRecord_RepeatedRecordsFollowRedefinedAndDeletedUnits) {
  const std::string more_data(100, 'F');
  std::unique_ptr<VUnit> frames(
      manager().MakeCustomUnit("Time", "frames", "fr", 100, 2.5, false, nullptr));
  const std::string file = WriteUnits({frames.get(), frames.get()}) + more_data;

  // A kept unit redefined in place no longer answers its record.
  VUnit* kept = ReadUnits(file, 2)[1];
  ASSERT_EQ(manager().MakeCustomUnit("Time", "samples", "sa", 50, 0, false, kept), kept);
  VUnit* again = ReadUnits(file, 1)[0];
  EXPECT_NE(again, kept);
  EXPECT_EQ(again->GetName(), "frames");
  EXPECT_DOUBLE_EQ(again->GetScale(), 100);

  // A standard unit redefined in place answers by its new symbol, not its old one.
  VUnit* mm = Find("mm");
  const std::string mm_file = WriteUnits({mm, mm}) + more_data;
  ASSERT_EQ(ReadUnits(mm_file, 2)[1], mm);
  manager().MakeCustomUnit("Length", "hands", "hh", 9.84, 0, true, mm);
  EXPECT_NE(ReadUnits(mm_file, 1)[0], mm);
  EXPECT_EQ(ReadUnits(WriteUnits({mm}) + more_data, 1)[0], mm);

  // A shared unit that went is never offered again, even when a new unit takes its place in
  // memory; one redefined in place is not offered either.
  const size_t live = VUnit::CountLive();
  const void* gone = nullptr;
  {
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    VUnitHold first = manager().ReadSharedUnit(stream);
    ASSERT_EQ(manager().ReadSharedUnit(stream).get(), first.get());
    gone = first.get();
  }
  EXPECT_EQ(VUnit::CountLive(), live);
  std::unique_ptr<VUnit> in_its_place(
      manager().MakeCustomUnit("Time", "other", "ot", 7, 0, false, nullptr));
  EXPECT_EQ(static_cast<const void*>(in_its_place.get()), gone);
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  VUnitHold first = manager().ReadSharedUnit(stream);
  ASSERT_NE(first.get(), nullptr);
  EXPECT_NE(first.get(), in_its_place.get());
  EXPECT_EQ(first.get()->GetName(), "frames");
  EXPECT_DOUBLE_EQ(first.get()->GetScale(), 100);
  manager().MakeCustomUnit("Time", "frames", "fr", 25, 2.5, false, first.get());
  VUnitHold second = manager().ReadSharedUnit(stream);
  EXPECT_NE(second.get(), first.get());
  EXPECT_DOUBLE_EQ(second.get()->GetScale(), 100);
}

TEST_F(UnitManagerTest, CustomTimeUnit_RoundTripsAndConverts) {
  VUnit* frames = manager().MakeCustomUnit("Time", "frames", "fr", 100, 2.5, true, nullptr);
  ASSERT_NE(frames, nullptr);
  EXPECT_TRUE(frames->IsTime());
  EXPECT_EQ(frames->GetLarger(), nullptr);
  EXPECT_DOUBLE_EQ(frames->FromBase(3.0), 50);

  const std::string file = WriteUnits({frames});
  EXPECT_EQ(file.substr(6, 8), Bytes({1, 'T', 2, 0, 'f', 'r', 'T', 4}));
  VUnit* read = ReadUnits(file, 1)[0];
  EXPECT_NE(read, frames) << "a new custom unit";
  EXPECT_TRUE(manager().Owns(read));
  EXPECT_EQ(read->GetName(), "frames");
  EXPECT_EQ(read->GetSymbol(), "fr");
  EXPECT_EQ(read->GetQuantityName(), "Time");
  EXPECT_DOUBLE_EQ(read->FromBase(3.0), 50);
  EXPECT_DOUBLE_EQ(read->ToBase(50), 3.0);
  EXPECT_EQ(WriteUnits({read}), file) << "written again it travels in full";

  // A custom unit named like a standard one still travels in full.
  VUnit* shifted = manager().MakeCustomUnit("Time", "seconds", "s", 1, 0.75, true, nullptr);
  VUnit* shifted_read = ReadUnits(WriteUnits({shifted}), 1)[0];
  EXPECT_NE(shifted_read, Find("s"));
  EXPECT_DOUBLE_EQ(shifted_read->GetOffset(), 0.75);
}

TEST_F(UnitManagerTest, FindUnit_AnswersAgainAfterAStandardUnitIsRedefined) {
  // Answers are remembered per text; redefining a standard unit in place must not leave a stale
  // one behind, either for its old symbol or for its new one.
  VUnit* seconds = Find("s");
  EXPECT_EQ(Find("frames"), VUnitManager::GetDefaultUnit());
  ASSERT_EQ(
      manager().MakeCustomUnit(seconds->GetQuantityName(), "frames", "fr", 100, 0, false, seconds),
      seconds);
  EXPECT_EQ(Find("frames"), seconds);
  EXPECT_EQ(Find("fr"), seconds);
  EXPECT_NE(Find("s"), seconds);
}

TEST_F(UnitManagerTest, CustomUnits_DeletedUnitsGiveTheirPlaceToTheNext) {
  // Units come from a pool of their own; one deleted leaves its block for the next of its size.
  auto make = [&] {
    return std::unique_ptr<VUnit>(
        manager().MakeCustomUnit("Time", "t", "t", 10, 0, false, nullptr));
  };
  std::unique_ptr<VUnit> first = make();
  ASSERT_NE(first, nullptr);
  const void* place = first.get();
  first.reset();
  std::unique_ptr<VUnit> second = make();
  EXPECT_EQ(static_cast<const void*>(second.get()), place);
  std::vector<std::unique_ptr<VUnit>> many;
  for (int i = 0; i < 5000; ++i) many.push_back(make());
  for (const auto& unit : many) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(unit.get()) % alignof(std::max_align_t), 0u);
    EXPECT_DOUBLE_EQ(unit->ToBase(10.0), 1.0);
  }
}

TEST_F(UnitManagerTest, MakeCustomUnit_KeepsOnlyWhenAskedAndRewritesAnExistingUnit) {
  std::unique_ptr<VUnit> own(manager().MakeCustomUnit("Time", "t", "t", 10, 0, false, nullptr));
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(manager().Owns(own.get())) << "the caller owns an unkept unit";

  VUnit* again = manager().MakeCustomUnit("Time", "frames", "fr", 50, 1, false, own.get());
  EXPECT_EQ(again, own.get());
  EXPECT_EQ(own->GetSymbol(), "fr");
  EXPECT_DOUBLE_EQ(own->GetOffset(), 1);

  VUnit* percent = manager().MakeCustomUnit("Normalized", "cycle", "%c", 1, 0, true, nullptr);
  ASSERT_NE(percent, nullptr);
  EXPECT_NE(dynamic_cast<VUnitGaitcycle*>(percent), nullptr);
  EXPECT_EQ(manager().MakeCustomUnit("Length", "l", "l", 1, 0, true, nullptr), nullptr);
  EXPECT_EQ(manager().MakeCustomUnit("Nothing", "l", "l", 1, 0, true, nullptr), nullptr);
}

TEST_F(UnitManagerTest, EveryUnitWrittenReadsBack) {
  std::vector<const VUnit*> units;
  for (VUnit* unit : manager().GetStandardUnits()) units.push_back(unit);
  units.push_back(VUnitManager::GetDefaultUnit());
  units.push_back(manager().MakeCustomUnit("Time", "frames", "fr", 120, 0.5, true, nullptr));
  units.push_back(manager().MakeCustomUnit("Normalized", "stance", "%st", 1, 0, true, nullptr));
  VUnit* area = Find("m")->Multiply(*Find("m"));
  VUnit* per_mass = Find("m")->Divide(*Find("kg"));
  VUnit* inverse_area = Find("Hz")->Divide(*area);
  VUnit* force_squared = Find("N")->Multiply(*Find("N"));
  for (VUnit* generic : {area, per_mass, inverse_area, force_squared}) {
    ASSERT_NE(dynamic_cast<VUnitCompoundGeneric*>(generic), nullptr);
    units.push_back(generic);
  }

  const std::vector<VUnit*> read = ReadUnits(WriteUnits(units), units.size());
  for (size_t i = 0; i < 84; ++i) EXPECT_EQ(read[i], units[i]) << units[i]->GetSymbol();
  for (size_t i = 84; i < 86; ++i) {
    EXPECT_EQ(read[i]->GetSymbol(), units[i]->GetSymbol());
    EXPECT_EQ(read[i]->GetQuantityName(), units[i]->GetQuantityName());
    EXPECT_DOUBLE_EQ(read[i]->GetOffset(), units[i]->GetOffset());
  }
  // Generic units come back as the same kept unit of their quantities.
  for (size_t i = 86; i < units.size(); ++i) EXPECT_EQ(read[i], units[i]) << i;
}

TEST_F(UnitManagerTest, GenericRecords_ReadIntoAFreshManager) {
  VUnit* area = Find("mm")->Multiply(*Find("mm"));
  const std::string file = WriteUnits({area});
  EXPECT_NE(file.find("m*m"), std::string::npos) << "the composition is stored";
  VUnitManager::Release();

  VUnit* read = ReadUnits(file, 1)[0];
  auto* generic = dynamic_cast<VUnitCompoundGeneric*>(read);
  ASSERT_NE(generic, nullptr);
  EXPECT_TRUE(VUnitCompound::SameQuantities(generic->GetNumerator(), {Find("m"), Find("m")}));
  EXPECT_TRUE(generic->GetDenominator().empty());
  EXPECT_EQ(Find("m")->Multiply(*Find("cm")), read);
}

TEST_F(UnitManagerTest, OldRecords_OfGenericAndRewrittenUnitsStillOpen) {
  // A generic unit stored with an empty symbol and quantity: the report opens, without a unit.
  const std::string generic = WriteUnits({}) + Bytes({1, 'T', 0, 0, 'T', 0, 0, 0, 0}) +
                              std::string(8, '\0') + std::string(8, '\0');
  EXPECT_EQ(ReadUnits(generic, 1)[0], VUnitManager::GetDefaultUnit());

  // A custom unit of a quantity whose units cannot be copied reads back as the reference unit
  // of that quantity, which keeps the values' meaning.
  manager();
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    stream.WriteByte(1).WriteBool(1);
    stream.WriteString("kp").WriteBool(1);
    stream.WriteString("Force").WriteString("kilopond").WriteDouble(0.102).WriteDouble(0);
    stream.Flush();
  }
  EXPECT_EQ(ReadUnits(out.str(), 1)[0], Find("N"));

  // A standard unit rewritten in place is still found by its new symbol.
  VUnit* mm = Find("mm");
  manager().MakeCustomUnit("Length", "hands", "hh", 9.84, 0, true, mm);
  EXPECT_EQ(ReadUnits(WriteUnits({mm}), 1)[0], mm);
}

}  // namespace
