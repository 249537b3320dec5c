/*
 * Exercises the series of vector triples and the force plate series that shares its record:
 * bounds, current and older records, damaged records, and the context menu. Frames are built with
 * Load or Triple and pass as bytes through tree_doubles::WriteRecord and ReadRecord. Handmade
 * records keep the order the readers need: version bytes, the base series from SeriesPart, the
 * frame range, the units, the frames, and for a plate PlateTail. The fixture sets two preferences
 * before each test and releases the class registry afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDataTimeVectorTriple.h"
#include "datamodel/VDouble.h"
#include "datamodel/tests/TreeDoubles.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VObjectByteCounter.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamError.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnit.h"

namespace {

// Coordinates written as plain numbers, whole or not.
struct Xyz {
  double x = 0.0, y = 0.0, z = 0.0;
  // The conversion is implicit, so an Xyz can be handed on where a C3Vector is taken, as Triple
  // does when it builds its vectors.
  operator C3Vector() const { return C3Vector(x, y, z); }
};
C3Vector Vec(double x, double y, double z) { return C3Vector(x, y, z); }

// A series whose record carries only the frame count and the sampling, as a triple series
// writes its base.
class CountOnlySeries : public VDataTimeSeries {
 public:
  // Opens up the base's SetStored, which SeriesPart calls once the frames are appended.
  void StoreNothing() { SetStored(false); }
  // States a count without appending that many frames, which makes a part with some two thousand
  // million frames possible.
  void StateCount(int32_t count) { SetCount(count); }

 protected:
  // With a protected destructor a series cannot be a local variable of a test; it lives through a
  // VRef.
  ~CountOnlySeries() override = default;
};

class VectorTripleTest : public valuetest::ValueTest {
 protected:
  // The preferences are fixed here so that results do not depend on their defaults. They go after
  // the base set-up, and the base tear-down deletes the instance, so a change made in one test
  // does not reach the next.
  void SetUp() override {
    ValueTest::SetUp();
    VPreferences::Instance().force_plate_threshold = 20;
    VPreferences::Instance().save_active_fp = 0;
  }
  // The class registry goes first, while the units and preferences that the base releases are
  // still there.
  void TearDown() override {
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }

  // Pairs each vector with a unit of its own; the caller gets the ownership and usually passes it
  // on to SetValueAt or AppendValue.
  static std::unique_ptr<VVectorTriple> Triple(const Xyz& v0, const char* u0, const Xyz& v1,
                                               const char* u1, const Xyz& v2, const char* u2) {
    return std::make_unique<VVectorTriple>(VVector(v0, U(u0)), VVector(v1, U(u1)),
                                           VVector(v2, U(u2)));
  }
  // The point is the single component with a length unit, which makes it the one that bounds
  // follow. The moment is the same in all loads, so tests tell frames apart by the force along z
  // and by the point.
  static std::unique_ptr<VVectorTriple> Load(double fz, const Xyz& point) {
    return Triple({0, 0, fz}, "N", {1, 2, 3}, "Nm", point, "m");
  }

  // Reads into a new instance from CreateInstance, so whatever the copy holds came out of the
  // record and not from the original.
  template <typename Series>
  static VRef<Series> RoundTrip(Series& series) {
    const std::string bytes =
        tree_doubles::WriteRecord([&](VObjectStreamer& s) { series.Write(s); });
    VRef<Series> copy = DynamicRefCast<Series>(series.CreateInstance());
    tree_doubles::ReadRecord(bytes, [&](VObjectStreamer& s) { copy->Read(s); });
    return copy;
  }

  // The series part of an older record: `frames` frames at 100 Hz, with deviations when asked.
  static VRef<CountOnlySeries> SeriesPart(int32_t frames, bool deviations) {
    VRef<CountOnlySeries> series = MakeRef<CountOnlySeries>();
    // The period follows from the count: 4 frames take 0.04 s, which is 100 Hz.
    const VDouble period(frames / 100.0, U("s"));
    const VDouble frame_count(frames);
    series->SetProperty("TimePeriod", "", &period);
    series->SetProperty("FrameRange", "", &frame_count);
    // The values themselves are zeros that are never stored; they give the part its count. Whether
    // deviations are appended matters, as the part is what tells a reader that deviation blocks
    // follow the value blocks.
    for (int32_t f = 0; f < frames; ++f)
      series->AppendValue(std::make_unique<VDouble>(0.0),
                          deviations ? std::make_unique<VDouble>(0.0) : nullptr);
    // From here on Write leaves the frames out, and the enclosing record supplies them in its own
    // layout.
    series->StoreNothing();
    return series;
  }

  // Twelve bytes in single precision, which is why checks on numbers such as 0.3 compare with a
  // value cast to float.
  static void Floats(VObjectStreamer& s, const Xyz& v) {
    s.WriteFloat(static_cast<float>(v.x));
    s.WriteFloat(static_cast<float>(v.y));
    s.WriteFloat(static_cast<float>(v.z));
  }

  // Runs a handwritten record through a new plate. The callback has to write the whole plate
  // record, from the plate's version byte to its tail, and a read error reaches the caller.
  static VRef<VDataTimeForcePlate> ReadPlate(const std::function<void(VObjectStreamer&)>& write) {
    const std::string bytes = tree_doubles::WriteRecord(write);
    VRef<VDataTimeForcePlate> plate = MakeRef<VDataTimeForcePlate>();
    tree_doubles::ReadRecord(bytes, [&](VObjectStreamer& s) { plate->Read(s); });
    return plate;
  }

  // Units are stored once per record and not per frame, in the order of the components: force,
  // moment, point.
  static void WriteUnits(VObjectStreamer& s) {
    VUnitManager& units = VUnitManager::Instance();
    units.WriteUnit(U("N"), s);
    units.WriteUnit(U("Nm"), s);
    units.WriteUnit(U("m"), s);
  }

  // The plate's own fields after the triple record.
  static void PlateTail(VObjectStreamer& s) {
    // Comes back as IsZeroed.
    s.WriteBool(1);
    const double corners[4][2] = {{0.6, 0.4}, {0, 0.4}, {0, 0}, {0.6, 0}};
    // The record holds the corners in the order 2, 1, 3, 0. The indices matter: written from 0 to
    // 3, corners would change places on reading.
    for (int corner : {2, 1, 3, 0}) {
      const VVector v(corners[corner][0], corners[corner][1], 0.0, U("m"));
      // A corner is a full value record with version, unit, status and doubles, unlike the bare
      // floats of the frames.
      v.Write(s);
    }
    s.WriteUInt(0);
    // Comes back from GetZeroWindowEnd.
    s.WriteUInt(9);
  }
};

TEST_F(VectorTripleTest, Bounds_FollowTheFirstLengthComponent) {
  VRef<VDataTimeVectorTriple> series = MakeRef<VDataTimeVectorTriple>();
  series->SetValueAt(0, Load(100, {1, 2, 0}), nullptr);
  series->SetValueAt(1, Load(100, {-1, 5, 0}), Load(1, {0.5, 0.5, 3}));
  // An unset frame raises the count to 3 but adds nothing to the bounds.
  series->SetValueAt(2, std::make_unique<VVectorTriple>(), nullptr);
  // Components 0 and 1 are in N and Nm, so the first with a length unit is 2.
  EXPECT_EQ(series->GetLengthComponent(), 2);
  const VBoundingBox& bounds = series->GetBounds();
  ASSERT_TRUE(bounds.IsSet());
  EXPECT_EQ(bounds.GetUnit(), U("m"));
  // The deviation's point (0.5,0.5,3) counts as a point in its own right and is not added to the
  // value: it gives the lowest y, 0.5, and the highest z, 3, while -1 and 5 come from the value of
  // frame 1.
  EXPECT_EQ(bounds.Minimum(), Vec(-1, 0.5, 0)) << "the deviation's point widens it";
  EXPECT_EQ(bounds.Maximum(), Vec(1, 5, 3));
  EXPECT_EQ(series->GetValueCount(), 3);
  EXPECT_EQ(series->GetValueAt(1).AsVVectorTriple().GetAt(2).GetVector(), Vec(-1, 5, 0));

  // Forces and moments only: no length, no bounds.
  VRef<VDataTimeVectorTriple> loads = MakeRef<VDataTimeVectorTriple>();
  // All three components have units, but none is a length, so the search ends with -1.
  loads->SetValueAt(0, Triple({1, 0, 0}, "N", {0, 1, 0}, "Nm", {0, 0, 1}, "N"), nullptr);
  loads->SetValueAt(1, Triple({2, 0, 0}, "N", {0, 2, 0}, "Nm", {0, 0, 2}, "N"), nullptr);
  EXPECT_EQ(loads->GetLengthComponent(), -1);
  EXPECT_FALSE(loads->GetBounds().IsSet());

  // Neither interpolates: a triple series gives nothing at a cycle percent.
  EXPECT_FALSE(series->InterpolatedValueAtTime(0.5, false).IsSet());
}

TEST_F(VectorTripleTest, Record_RoundTripsEveryFramesPointAndDeviations) {
  VRef<VDataTimeVectorTriple> series = MakeRef<VDataTimeVectorTriple>();
  series->SetName("GRF");
  // Frame 1 is stored before frame 0, so the series also has to cope with frames that do not
  // arrive in order.
  series->SetValueAt(1, Load(100, {1, 2, 0}), Load(3, {0, 0, 0}));
  series->SetValueAt(0, std::make_unique<VVectorTriple>(), std::make_unique<VVectorTriple>());
  series->SetValueAt(2, std::make_unique<VVectorTriple>(), std::make_unique<VVectorTriple>());
  // 50.5 has an exact float form, so it can be compared for equality after the round trip.
  series->SetValueAt(3, Load(50.5, {-1, 5, 0}), Load(4, {0, 0, 0}));

  VRef<VDataTimeVectorTriple> copy = RoundTrip(*series);
  EXPECT_EQ(copy->GetDisplayName(), "GRF");
  ASSERT_EQ(copy->GetValueCount(), 4);
  EXPECT_FALSE(copy->GetValueAt(0).IsSet());
  EXPECT_FALSE(copy->GetValueAt(2).IsSet());
  const VVectorTriple third = copy->GetValueAt(3).AsVVectorTriple();
  EXPECT_EQ(third.GetAt(0).GetVector(), Vec(0, 0, 50.5));
  EXPECT_EQ(third.GetAt(1).GetUnit(), U("Nm"));
  EXPECT_EQ(third.GetAt(2).GetVector(), Vec(-1, 5, 0)) << "every frame keeps its point";
  EXPECT_EQ(copy->GetValueAt(1).AsVVectorTriple().GetAt(2).GetVector(), Vec(1, 2, 0));
  ASSERT_TRUE(copy->HasDeviation());
  EXPECT_EQ(copy->GetDeviationAt(3).AsVVectorTriple().GetAt(0).GetVector(), Vec(0, 0, 4));
  EXPECT_FALSE(copy->GetDeviationAt(2).IsSet());
  EXPECT_EQ(copy->GetLengthComponent(), 2);
  EXPECT_EQ(copy->GetBounds().Maximum(), series->GetBounds().Maximum());

  // Frames stored after the last deviation given are saved without one.
  series->SetValueAt(5, Load(60, {0, 0, 0}), nullptr);
  // Storing at 5 skips frame 4, yet the count becomes 6. The deviations given earlier stay with
  // their frames, and the added frame gets none.
  VRef<VDataTimeVectorTriple> longer = RoundTrip(*series);
  ASSERT_EQ(longer->GetValueCount(), 6);
  EXPECT_DOUBLE_EQ(longer->GetValueAt(5).AsVVectorTriple().GetAt(0).z, 60.0);
  EXPECT_FALSE(longer->GetDeviationAt(5).IsSet());
  EXPECT_TRUE(longer->GetDeviationAt(3).IsSet());

  // A series without any set value still has a length: index 2 makes 3 frames, and the record has
  // to bring that count back.
  VRef<VDataTimeVectorTriple> empty = MakeRef<VDataTimeVectorTriple>();
  empty->SetValueAt(2, std::make_unique<VVectorTriple>(), nullptr);
  VRef<VDataTimeVectorTriple> empty_copy = RoundTrip(*empty);
  EXPECT_EQ(empty_copy->GetValueCount(), 3);
  EXPECT_FALSE(empty_copy->GetValueAt(2).IsSet());
}

TEST_F(VectorTripleTest, Record_PlateWritesItsPointOnce) {
  // One more frame costs its set flag and six floats on a plate, nine floats elsewhere.
  const auto frame_cost = [](auto make) {
    size_t sizes[2] = {};
    // Two records that differ by one frame are subtracted, so head, units and other fixed parts
    // cancel out. The point in the first frame is in both and cancels out as well.
    for (int32_t frames : {10, 11}) {
      auto series = make();
      for (int32_t f = 0; f < frames; ++f) series->AppendValue(Load(100, {0.3, 0.2, 0}), nullptr);
      sizes[frames - 10] =
          tree_doubles::WriteRecord([&](VObjectStreamer& s) { series->Write(s); }).size();
    }
    return sizes[1] - sizes[0];
  };
  // The plate's frame costs 25 bytes and the plain triple's 37; the 12 between them are the point.
  EXPECT_EQ(frame_cost([] { return MakeRef<VDataTimeForcePlate>(); }), 1u + 6 * 4);
  EXPECT_EQ(frame_cost([] { return MakeRef<VDataTimeVectorTriple>(); }), 1u + 9 * 4);
}

// A plate's frames are its triple record's, byte for byte, however many there are: each frame's
// set flag and float force and moment, the shared point in the first frame written only, each
// deviation block after its value block. Counting, reading and writing again agree with them.
TEST_F(VectorTripleTest, Record_PlateFramesAreTheTripleRecordsBytes) {
  constexpr int32_t kFrames = 1300;
  const auto force = [](int32_t f) { return Xyz{f * 0.1, -f * 0.37, 700 + f / 3.0}; };
  const auto moment = [](int32_t f) { return Xyz{f / 7.0, 2.5, -f * 1e-3}; };
  const auto spread = [](int32_t f) { return Xyz{1.0 / (f + 3), 0.25, f * 0.011}; };
  // Frame 0 has neither value nor deviation, so the record starts at frame 1, where both are set
  // and can carry their points. Later gaps fall on multiples of 17 for values and of 5 for
  // deviations; frame 85 lacks both.
  const auto value_set = [](int32_t f) { return f != 0 && f % 17 != 0; };
  const auto spread_set = [](int32_t f) { return f % 5 != 0; };
  // Numbers without an exact float form, so the check further down can tell a point read back as
  // floats from the doubles given here.
  const Xyz point{0.301, 0.2003, 0};
  const Xyz spread_point{0.01, 0.02, 0};
  VRef<VDataTimeForcePlate> plate = MakeRef<VDataTimeForcePlate>();
  for (int32_t f = 0; f < kFrames; ++f) {
    plate->SetValueAt(f,
                      value_set(f) ? Triple(force(f), "N", moment(f), "Nm", point, "m")
                                   : std::make_unique<VVectorTriple>(),
                      spread_set(f) ? Triple(spread(f), "N", spread(f), "Nm", spread_point, "m")
                                    : std::make_unique<VVectorTriple>());
  }

  // The frames from the first with a value, then the plate's own fields.
  size_t corrupted_flag = 0;
  const std::string frames =
      tree_doubles::WriteRecord([&](VObjectStreamer& s) {
        // Counts along with the writes: 1 byte for a flag, 24 for force and moment, 12 for a
        // point. The stream does not have to be asked for its position.
        size_t written = 0;
        const auto block = [&](bool set, const Xyz& a, const Xyz& b, const Xyz* with) {
          s.WriteBool(set ? 1 : 0);
          written += 1;
          // A block that is not set ends after its flag; a reader expecting floats here would lose
          // its place for the rest of the record.
          if (!set) return;
          Floats(s, a);
          Floats(s, b);
          written += 24;
          if (with) {
            Floats(s, *with);
            written += 12;
          }
        };
        for (int32_t f = 1; f < kFrames; ++f) {
          block(value_set(f), force(f), moment(f), f == 1 ? &point : nullptr);
          // Taken between the two blocks, this is the offset of frame 600's deviation flag. As 600
          // is a multiple of 5, that flag is 'F'.
          if (f == 600) corrupted_flag = written;
          block(spread_set(f), spread(f), spread(f), f == 1 ? &spread_point : nullptr);
        }
        // The plate was never zeroed, so its own fields are a false flag, its corners and two
        // zeros.
        s.WriteBool(0);
        for (int corner : {2, 1, 3, 0}) plate->GetCorner(corner).Write(s);
        s.WriteUInt(0);
        s.WriteUInt(0);
      }).substr(valuetest::kFileHead);
  const std::string record =
      tree_doubles::WriteRecord([&](VObjectStreamer& s) { plate->Write(s); });
  ASSERT_GT(record.size(), frames.size());
  // The expected bytes end the record, so their start is found from the back and the length of the
  // versions, series part and units need not be known.
  const size_t frames_at = record.size() - frames.size();
  EXPECT_TRUE(record.compare(frames_at, frames.size(), frames) == 0);

  // The same Write runs against a stream that counts. Its total has to match the record with the
  // file head included.
  VObjectByteCounter counter(nullptr);
  plate->Write(counter);
  EXPECT_EQ(counter.GetByteCount(), record.size());

  VRef<VDataTimeForcePlate> copy = MakeRef<VDataTimeForcePlate>();
  tree_doubles::ReadRecord(record, [&](VObjectStreamer& s) { copy->Read(s); });
  ASSERT_EQ(copy->GetValueCount(), kFrames);
  ASSERT_TRUE(copy->HasDeviation());
  for (int32_t f = 0; f < kFrames; ++f) {
    ASSERT_EQ(copy->GetValueAt(f).IsSet(), value_set(f)) << f;
    if (value_set(f)) {
      const VVectorTriple got = copy->GetValueAt(f).AsVVectorTriple();
      const VVectorTriple want = plate->GetValueAt(f).AsVVectorTriple();
      ASSERT_EQ(got.GetAt(0).GetVector(), want.GetAt(0).GetVector()) << f;
      ASSERT_EQ(got.GetAt(1).GetVector(), want.GetAt(1).GetVector()) << f;
      EXPECT_EQ(got.GetAt(1).GetUnit(), U("Nm"));
      // The point is stored as floats.
      EXPECT_EQ(got.GetAt(2).GetVector(),
                Vec(static_cast<float>(point.x), static_cast<float>(point.y), 0.0));
    }
    // Values and deviations are unset independently of each other: frame 17 has a deviation but no
    // value, frame 5 a value but no deviation.
    ASSERT_EQ(copy->GetDeviationAt(f).IsSet(), spread_set(f)) << f;
    if (spread_set(f)) {
      EXPECT_EQ(copy->GetDeviationAt(f).AsVVectorTriple().GetAt(0).GetVector(),
                plate->GetDeviationAt(f).AsVVectorTriple().GetAt(0).GetVector());
    }
  }
  // Writing the copy gives the identical record, so repeated saving does not let the numbers
  // drift.
  EXPECT_EQ(tree_doubles::WriteRecord([&](VObjectStreamer& s) { copy->Write(s); }), record);

  // A flag that is neither 'T' nor 'F' halfway through fails the read.
  std::string damaged = record;
  // Makes sure the offset points at a flag; changing a byte inside a float would not be noticed by
  // the reader.
  ASSERT_EQ(damaged[frames_at + corrupted_flag], 'F');
  damaged[frames_at + corrupted_flag] = 'X';
  VRef<VDataTimeForcePlate> failed = MakeRef<VDataTimeForcePlate>();
  EXPECT_THROW(tree_doubles::ReadRecord(damaged, [&](VObjectStreamer& s) { failed->Read(s); }),
               VStreamError);
}

TEST_F(VectorTripleTest, Record_ReadsVersionOneWithAPointInEveryFrame) {
  VRef<CountOnlySeries> part = SeriesPart(4, false);
  VRef<VDataTimeForcePlate> plate = ReadPlate([&](VObjectStreamer& s) {
    s.WriteByte(1);  // plate
    s.WriteByte(1);  // triple
    part->Write(s);
    s.WriteBool(1);
    s.WriteInt(1);  // first; version 1 runs to the frame count
    WriteUnits(s);
    s.WriteInt(2);
    for (int f = 1; f < 4; ++f) {
      s.WriteBool(f != 2);
      // An unset frame is its flag alone, 1 byte against 37 for a full one in this version.
      if (f == 2) continue;
      Floats(s, {0, 0, 100.0 * f});
      Floats(s, {1, 2, 3});
      // The points differ, 0.1, 0.2 and 0.3, to show which of them the plate ends up with.
      Floats(s, {0.1 * f, 0, 0});
    }
    PlateTail(s);
  });
  // The count of 4 comes from the series part. Frame 0 is not in the record, which starts at 1,
  // and is therefore unset.
  ASSERT_EQ(plate->GetValueCount(), 4);
  EXPECT_FALSE(plate->GetValueAt(0).IsSet());
  EXPECT_FALSE(plate->GetValueAt(2).IsSet());
  const VVectorTriple last = plate->GetValueAt(3).AsVVectorTriple();
  EXPECT_EQ(last.GetAt(0).GetVector(), Vec(0, 0, 300));
  EXPECT_EQ(last.GetAt(0).GetUnit(), U("N"));
  EXPECT_FLOAT_EQ(static_cast<float>(last.GetAt(2).x), 0.3f) << "the last point read";
  EXPECT_TRUE(plate->IsZeroed());
  EXPECT_EQ(plate->GetZeroWindowEnd(), 9u);
  EXPECT_DOUBLE_EQ(plate->GetMaximumX(), 0.6);
  EXPECT_FALSE(plate->HasDeviation());
}

TEST_F(VectorTripleTest, Record_ReadsVersionTwoWithDeviationsAfterEachFrame) {
  VRef<CountOnlySeries> part = SeriesPart(3, true);
  VRef<VDataTimeForcePlate> plate = ReadPlate([&](VObjectStreamer& s) {
    s.WriteByte(1);
    s.WriteByte(2);
    part->Write(s);
    s.WriteBool(1);
    // As in version 1 there is a first frame but no last one; the frames run to the count of 3.
    s.WriteInt(0);
    WriteUnits(s);
    s.WriteInt(2);
    for (int f = 0; f < 3; ++f) {
      s.WriteBool(1);
      Floats(s, {0, 0, 10.0 * f});
      Floats(s, {0, 0, 0});
      Floats(s, {0, 0, 0});
      // The deviation block has a flag of its own, so frame 1 keeps its value while its deviation
      // is left out.
      s.WriteBool(f != 1);
      if (f == 1) continue;
      // The deviation's force is 1 + f, which gives 3 for frame 2 and cannot be mistaken for the
      // value's 20.
      Floats(s, {0, 0, 1.0 + f});
      Floats(s, {0.5, 0, 0});
      Floats(s, {0, 0, 0});
    }
    PlateTail(s);
  });
  ASSERT_EQ(plate->GetValueCount(), 3);
  ASSERT_TRUE(plate->HasDeviation());
  EXPECT_DOUBLE_EQ(plate->GetValueAt(2).AsVVectorTriple().GetAt(0).z, 20.0);
  EXPECT_DOUBLE_EQ(plate->GetDeviationAt(2).AsVVectorTriple().GetAt(0).z, 3.0);
  EXPECT_FALSE(plate->GetDeviationAt(1).IsSet());
  EXPECT_DOUBLE_EQ(plate->GetDeviationAt(0).AsVVectorTriple().GetAt(1).x, 0.5);
}

TEST_F(VectorTripleTest, Record_RejectsUnknownVersionsAndFramesPastTheCount) {
  VRef<CountOnlySeries> part = SeriesPart(3, false);
  const auto record = [&](uint8_t version, int32_t first, int32_t last) {
    return tree_doubles::WriteRecord([&](VObjectStreamer& s) {
      s.WriteByte(version);
      part->Write(s);
      s.WriteBool(1);
      s.WriteInt(first);
      s.WriteInt(last);
      WriteUnits(s);
      s.WriteInt(2);
    });
  };
  // Versions 0 and 4 lie just outside 1 to 3. The others have a known version but a bad range: a
  // first frame below 0, a last before the first, and a last of 4 where the part counts 3. The
  // last is exclusive, so 3 itself would be in range.
  const struct {
    uint8_t version;
    int32_t first, last;
  } cases[] = {{0, 0, 3}, {4, 0, 3}, {3, -1, 3}, {3, 2, 1}, {3, 0, 4}};
  for (const auto& c : cases) {
    VRef<VDataTimeVectorTriple> series = MakeRef<VDataTimeVectorTriple>();
    const std::string bytes = record(c.version, c.first, c.last);
    EXPECT_THROW(tree_doubles::ReadRecord(bytes, [&](VObjectStreamer& s) { series->Read(s); }),
                 VStreamError)
        << int(c.version) << " " << c.first << " " << c.last;
  }
}

// Plate records of each frame layout (a point in every frame before version 3, in the first only
// from then on), with and without deviations, carrying frames from `first` on. Whole, they read
// every frame (those before `first` without value); damaged in their frames they fail with
// "Streaming error - unknown format!": a flag that is neither 'T' nor 'F' in the first frame, in
// the middle of a run of frames, at a run's end or in the last frame, in a value or a deviation
// block, and a record that ends before its last frame.
TEST_F(VectorTripleTest, Record_PlateFramesDamagedOrCutShortFail) {
  constexpr int32_t kFrames = 700;
  // Values are missing at 3, 10, 17 and so on, deviations at 1, 6, 11. The layouts start where the
  // blocks they carry are set; otherwise a version 3 record would have no place for its point.
  const auto value_set = [](int32_t f) { return f % 7 != 3; };
  const auto spread_set = [](int32_t f) { return f % 5 != 1; };
  // The point moves with the frame, so the one a plate keeps tells which frame it was taken from.
  const auto point_of = [](int32_t f) { return Xyz{0.001 * f, 0.5, 0}; };
  struct Layout {
    uint8_t version;
    bool deviations;
    int32_t first;
  };
  // The record, where its frames begin, and where each frame's value and deviation flags lie
  // from there.
  struct Written {
    std::string bytes;
    size_t frames_at = 0;
    std::vector<size_t> value_flags;
    std::vector<size_t> spread_flags;
  };
  const auto write = [&](const Layout& layout) {
    Written w;
    const bool every_point = layout.version < 3;
    // Version 1 has no deviation blocks, whatever the layout asks for.
    const bool deviations = layout.version >= 2 && layout.deviations;
    const std::string frames = tree_doubles::WriteRecord([&](VObjectStreamer& s) {
      size_t written = 0;
      const auto block = [&](bool set, double fz, const Xyz* point) {
        s.WriteBool(set ? 1 : 0);
        written += 1;
        if (!set) return;
        Floats(s, {0, 0, fz});
        Floats(s, {1, 2, 3});
        written += 24;
        if (!point) return;
        Floats(s, *point);
        written += 12;
      };
      for (int32_t f = layout.first; f < kFrames; ++f) {
        const Xyz point = point_of(f);
        // Before version 3 each set block has a point; from version 3 on just the blocks of the
        // first carried frame do.
        const Xyz* carried = every_point || f == layout.first ? &point : nullptr;
        // Offsets are noted before the block is written, so they point at the flag itself. They
        // count from the first carried frame and not from frame 0.
        w.value_flags.push_back(written);
        block(value_set(f), 10.0 * f, carried);
        if (!deviations) continue;
        w.spread_flags.push_back(written);
        block(spread_set(f), 0.5 * f, carried);
      }
    });
    // The frames and the tail are made by WriteRecord and so start with a file head of their own,
    // which has to be cut off before they are put into the outer record.
    const size_t head = valuetest::kFileHead;
    const std::string tail = tree_doubles::WriteRecord(PlateTail);
    VRef<CountOnlySeries> part = SeriesPart(kFrames, layout.deviations);
    w.bytes = tree_doubles::WriteRecord([&](VObjectStreamer& s) {
      s.WriteByte(1);
      s.WriteByte(layout.version);
      part->Write(s);
      s.WriteBool(1);
      s.WriteInt(layout.first);
      // The last frame is a field of version 3. In an older record these four bytes would be taken
      // for the start of the units.
      if (layout.version >= 3) s.WriteInt(kFrames);
      WriteUnits(s);
      s.WriteInt(2);
      s.WriteBytes(frames.data() + head, frames.size() - head);
      s.WriteBytes(tail.data() + head, tail.size() - head);
    });
    // Worked out from the back, by taking off the tail and the frames.
    w.frames_at = w.bytes.size() - (tail.size() - head) - (frames.size() - head);
    return w;
  };
  // True for the unknown-format error alone. A read that succeeds or a stream error with another
  // text gives false, and other exceptions are passed on and fail the test.
  const auto fails = [](const std::string& bytes) {
    VRef<VDataTimeForcePlate> plate = MakeRef<VDataTimeForcePlate>();
    try {
      tree_doubles::ReadRecord(bytes, [&](VObjectStreamer& s) { plate->Read(s); });
    } catch (const VStreamError& error) {
      return error.GetStringId() == resources::ids::kStreamUnknownFormat;
    }
    return false;
  };

  const Layout layouts[] = {
      {1, false, 0}, {1, false, 6}, {2, true, 5}, {3, false, 0}, {3, false, 5}, {3, true, 260},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(testing::Message() << "version " << int(layout.version) << " first "
                                    << layout.first << (layout.deviations ? " deviations" : ""));
    const Written w = write(layout);
    VRef<VDataTimeForcePlate> plate = MakeRef<VDataTimeForcePlate>();
    // The undamaged record has to read first; otherwise the failures below would say nothing about
    // the damage.
    tree_doubles::ReadRecord(w.bytes, [&](VObjectStreamer& s) { plate->Read(s); });
    ASSERT_EQ(plate->GetValueCount(), kFrames);
    const bool deviations = layout.version >= 2 && layout.deviations;
    EXPECT_EQ(plate->HasDeviation(), deviations);
    int32_t last_set = -1;
    for (int32_t f = 0; f < kFrames; ++f) {
      // Frames before the first carried one are unset even where value_set would have them set.
      const bool set = f >= layout.first && value_set(f);
      ASSERT_EQ(plate->GetValueAt(f).IsSet(), set) << f;
      if (set) {
        last_set = f;
        EXPECT_EQ(plate->GetValueAt(f).AsVVectorTriple().GetAt(0).GetVector(),
                  Vec(0, 0, static_cast<float>(10.0 * f)))
            << f;
      }
      if (!deviations) continue;
      const bool spread = f >= layout.first && spread_set(f);
      ASSERT_EQ(plate->GetDeviationAt(f).IsSet(), spread) << f;
      if (spread) {
        EXPECT_EQ(plate->GetDeviationAt(f).AsVVectorTriple().GetAt(0).GetVector(),
                  Vec(0, 0, static_cast<float>(0.5 * f)))
            << f;
      }
    }
    // With a point in every frame the last one read stays: frame 699, so x is 0.699. From version
    // 3 it is the first carried frame's, so x is 0.005 for a start at 5.
    const Xyz point = point_of(layout.version < 3 ? last_set : layout.first);
    EXPECT_EQ(plate->GetValueAt(last_set).AsVVectorTriple().GetAt(2).GetVector(),
              Vec(static_cast<float>(point.x), static_cast<float>(point.y), 0));

    const size_t count = w.value_flags.size();
    // These are positions among the carried frames: with a first frame of 5, position 100 is frame
    // 105. Positions 255 to 257 lie on both sides of 256, and count - 1 is the last frame.
    for (const size_t frame :
         {size_t{0}, size_t{1}, size_t{100}, size_t{255}, size_t{256}, size_t{257}, count - 1}) {
      if (frame >= count) continue;
      std::string damaged = w.bytes;
      damaged[w.frames_at + w.value_flags[frame]] = 'X';
      EXPECT_TRUE(fails(damaged)) << "value flag of frame " << frame;
      if (w.spread_flags.empty()) continue;
      // Starts again from the intact bytes, so that the deviation flag is the single damage and
      // the value flag cannot be what fails.
      damaged = w.bytes;
      damaged[w.frames_at + w.spread_flags[frame]] = 'x';
      EXPECT_TRUE(fails(damaged)) << "deviation flag of frame " << frame;
    }
    // The cuts fall after the first flag, whose floats are then missing, right before the flag of
    // a middle frame, and after the last frame's flag. Frame 699 is set, so there too a 'T'
    // promises floats that do not come.
    for (const size_t kept : {size_t{1}, w.value_flags[count / 2], w.value_flags[count - 1] + 1}) {
      EXPECT_TRUE(fails(w.bytes.substr(0, w.frames_at + kept))) << "cut after " << kept;
    }
  }
}

// A plate record carrying its frames from a first frame far into a long count reads them without
// room for the frames before, which are without value (as the frames past the count); a frame set
// before them afterwards is kept with them, and the plate writes all of them again.
TEST_F(VectorTripleTest, Record_PlateKeepsNoRoomForFramesBeforeTheFirstCarried) {
  // The count is 2147483632, near the top of a 32-bit int, and the record carries the last three
  // frames. Room for all of them would be far too much to allocate, and sums of frame numbers come
  // close to overflowing.
  constexpr int32_t kCount = 0x7FFFFFF0;
  constexpr int32_t kFirst = kCount - 3;
  VRef<CountOnlySeries> part = SeriesPart(1, false);
  // Done after SeriesPart has appended its single frame, so the part states the long count without
  // holding the frames.
  part->StateCount(kCount);
  VRef<VDataTimeForcePlate> plate = ReadPlate([&](VObjectStreamer& s) {
    s.WriteByte(1);
    s.WriteByte(3);
    part->Write(s);
    s.WriteBool(1);
    s.WriteInt(kFirst);
    s.WriteInt(kCount);
    WriteUnits(s);
    s.WriteInt(2);
    for (int32_t f = kFirst; f < kCount; ++f) {
      s.WriteBool(f != kFirst + 1);
      if (f == kFirst + 1) continue;
      Floats(s, {0, 0, 100.0 + (f - kFirst)});
      Floats(s, {1, 2, 3});
      // The point goes with the first carried frame; the third frame must get the same one
      // although its block lacks it.
      if (f == kFirst) Floats(s, {0.25, 0.5, 0});
    }
    PlateTail(s);
  });
  ASSERT_EQ(plate->GetValueCount(), kCount);
  // Gives the force along z, or -1 for an unset frame. No frame here has a force of -1, so the two
  // cannot be confused.
  const auto fz = [&](int32_t f) {
    const VType& value = plate->GetValueAt(f);
    return value.IsSet() ? value.AsVVectorTriple().GetAt(0).z : -1.0;
  };
  EXPECT_EQ(fz(0), -1.0);
  EXPECT_EQ(fz(kFirst - 1), -1.0);
  EXPECT_EQ(fz(kFirst), 100.0);
  EXPECT_EQ(fz(kFirst + 1), -1.0);
  EXPECT_EQ(fz(kFirst + 2), 102.0);
  EXPECT_EQ(plate->GetValueAt(kFirst + 2).AsVVectorTriple().GetAt(2).GetVector(),
            Vec(0.25, 0.5, 0));
  // Frames within the count can be asked for their deviation and give an unset value; the count
  // itself is the first index that throws.
  EXPECT_FALSE(plate->GetDeviationAt(kFirst - 7).IsSet());
  EXPECT_THROW(plate->GetDeviationAt(kCount), std::invalid_argument);

  // Stored two frames ahead of the first one held, which leaves a gap at kFirst - 1. The gap has
  // to read as unset, and the frames already there must keep their numbers.
  plate->SetValueAt(kFirst - 2, Load(50, {0.25, 0.5, 0}), nullptr);
  EXPECT_EQ(fz(kFirst - 2), 50.0);
  EXPECT_EQ(fz(kFirst - 1), -1.0);
  EXPECT_EQ(fz(kFirst), 100.0);
  EXPECT_EQ(fz(kFirst + 2), 102.0);
  EXPECT_EQ(fz(kFirst - 3), -1.0);

  VRef<VDataTimeForcePlate> copy = RoundTrip(*plate);
  ASSERT_EQ(copy->GetValueCount(), kCount);
  // Looks at six frames, from one before the earliest set frame to the end; walking through the
  // whole count would take too long.
  for (int32_t f = kFirst - 3; f < kCount; ++f) {
    EXPECT_EQ(copy->GetValueAt(f).IsSet(), plate->GetValueAt(f).IsSet()) << f;
    if (plate->GetValueAt(f).IsSet()) {
      EXPECT_EQ(fz(f), copy->GetValueAt(f).AsVVectorTriple().GetAt(0).z) << f;
    }
  }
}

TEST_F(VectorTripleTest, ContextMenu_ShowObjectIsGreyWithoutAReport) {
  tree_doubles::TestServices services;
  // Declared after the services, so it is destroyed before them and does not outlive what it
  // refers to.
  ScopedDataModelServices scoped(services);
  VRef<VDataTimeVectorTriple> series = MakeRef<VDataTimeVectorTriple>();
  series->SetValueAt(0, Load(100, {1, 2, 0}), nullptr);

  plat::menu::Menu menu;
  series->BuildContextMenu(menu);
  const uint32_t show = VDataTimeVectorTriple::kCommandShowObject;
  ASSERT_GE(menu.position_of(show), 0);
  // Nothing has been put into services.active yet, so the item is there but cannot be chosen.
  EXPECT_NE(menu.state(show, plat::menu::kByCommand) & plat::menu::kGrayed, 0u);
  EXPECT_GT(menu.count(), 1) << "the multiple-value items follow";

  // A menu already holding the item for another selected object says "Show Objects".
  VDataSource source;
  services.active = &source;
  plat::menu::Menu shared;
  // Stands for what another selected object has already added: the series has to find the item by
  // its command and change its text instead of adding a second one.
  shared.append(plat::menu::kString, show, "Show Object");
  series->BuildContextMenu(shared);
  EXPECT_EQ(shared.text(show, plat::menu::kByCommand), "Show Objects");
  EXPECT_EQ(shared.state(show, plat::menu::kByCommand) & plat::menu::kGrayed, 0u);

  VRef<VDataTimeVectorTriple> loads = MakeRef<VDataTimeVectorTriple>();
  // Without a length component there is nothing to show, so the item is left out altogether and
  // not just greyed; position_of then gives a negative number.
  loads->SetValueAt(0, Triple({1, 0, 0}, "N", {0, 1, 0}, "Nm", {0, 0, 1}, "N"), nullptr);
  plat::menu::Menu no_show;
  loads->BuildContextMenu(no_show);
  EXPECT_LT(no_show.position_of(show), 0);
}

}  // namespace
