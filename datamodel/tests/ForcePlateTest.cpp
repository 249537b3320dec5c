/*
 * Checks a force plate's time series: contact detection, offset removal, centre of pressure, frame
 * storage, records, the context menu and the assignment to a body side. The fixture turns a plain
 * list of forces into a plate at 100 Hz, so frame f lies at f / 100 s, and reads contacts and
 * forces back as plain numbers for comparison. Results also depend on state outside the plate: the
 * preferences singleton, the services object and the class registry. The fixture resets or
 * releases these around each test, and a test that needs another setting has to make it before the
 * call that reads it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDouble.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VZeroValue.h"
#include "datamodel/tests/TreeDoubles.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/testkit/TempDir.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"

namespace {

// Coordinates written as plain numbers, whole or not.
struct Xyz {
  // The zero defaults let an empty brace list stand for a null vector, as in Triple({}, {}), and
  // keep the type an aggregate, so that tests can write {0, 0, 100}.
  double x = 0.0, y = 0.0, z = 0.0;
  // Implicit on purpose: Triple hands an Xyz straight to the VVector constructor, which takes a
  // C3Vector.
  operator C3Vector() const { return C3Vector(x, y, z); }
};
C3Vector Vec(double x, double y, double z) { return C3Vector(x, y, z); }

// Stands for a frame without value in lists of forces. NaN equals nothing, itself included, so it
// has to be tested with std::isnan, and an expected number compared with it fails.
constexpr double kNoForce = NAN;

class ForcePlateTest : public valuetest::ValueTest {
 protected:
  // The preferences are one object for the whole process, so a threshold or flag changed by one
  // test would carry over to the next. The expected contacts count on 20 N and on frames being
  // kept.
  void SetUp() override {
    ValueTest::SetUp();
    VPreferences& preferences = VPreferences::Instance();
    preferences.force_plate_threshold = 20;
    preferences.save_active_fp = 0;
  }
  // Drops the registry that ReadPlate and the folder test reach through Instance(), before the
  // base fixture takes its own state down.
  void TearDown() override {
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }

  // A 0.6 m by 0.4 m plate lying at z = 0, its centre at (0.3, 0.2, 0).
  static VRef<VDataTimeForcePlate> EmptyPlate(int32_t frames) {
    VUnit* m = U("m");
    // The corners run counter-clockwise seen from above, which gives the normal (0, 0, 1) that the
    // centre of pressure test expects. Corner 2 is the origin. The frame count passed here stores
    // no values: GetValueCount stays 0 until a frame is set.
    return MakeRef<VDataTimeForcePlate>(frames, VVector(0.6, 0.4, 0.0, m),
                                        VVector(0.0, 0.4, 0.0, m), VVector(0.0, 0.0, 0.0, m),
                                        VVector(0.6, 0.0, 0.0, m));
  }

  // The parts are read back by index: 0 is the force, 1 the moment, 2 the point about which the
  // moment is taken. The default point is the plate's centre, so a test that measures its moment
  // from elsewhere has to pass the point.
  static std::unique_ptr<VVectorTriple> Triple(const Xyz& force, const Xyz& moment,
                                               const Xyz& point = {0.3, 0.2, 0.0}) {
    return std::make_unique<VVectorTriple>(VVector(force, U("N")), VVector(moment, U("Nm")),
                                           VVector(point, U("m")));
  }

  // Frames at 100 Hz, frame f holding the force forces[f] (none: no value) and a moment of
  // (1, 2, 3) Nm.
  static VRef<VDataTimeForcePlate> PlateOf(const std::vector<std::optional<Xyz>>& forces) {
    const int32_t frames = static_cast<int32_t>(forces.size());
    VRef<VDataTimeForcePlate> plate = EmptyPlate(frames);
    // The period and the frame count together fix the rate: 60 frames give 0.6 s, thus 0.01 s a
    // frame. Dividing by 100.0 keeps the fraction, which an integer division would drop.
    const VDouble period(frames / 100.0, U("s"));
    const VDouble frame_count(frames);
    plate->SetProperty("TimePeriod", "", &period);
    plate->SetProperty("FrameRange", "", &frame_count);
    for (int32_t f = 0; f < frames; ++f) {
      const std::optional<Xyz>& force = forces[static_cast<size_t>(f)];
      // A frame without force is still stored, as an empty triple, so that the frames after it
      // keep their index and therefore their time.
      if (force)
        plate->SetValueAt(f, Triple(*force, {1, 2, 3}), nullptr);
      else
        plate->SetValueAt(f, std::make_unique<VVectorTriple>(), nullptr);
    }
    return plate;
  }
  // As PlateOf, frame f holding the vertical force fz[f] (NaN: no value).
  static VRef<VDataTimeForcePlate> Plate(const std::vector<double>& fz) {
    std::vector<std::optional<Xyz>> forces;
    for (const double z : fz) {
      if (std::isnan(z))
        forces.emplace_back();
      else
        forces.emplace_back(Xyz{0.0, 0.0, z});
    }
    return PlateOf(forces);
  }

  // `before` quiet frames, `loaded` frames of 200 N, then `after` quiet frames (5 N).
  static std::vector<double> Step(int before, int loaded, int after) {
    // 5 N lies below the default threshold of 20 N and 200 N well above it. Step(10, 40, 50) loads
    // frames 10 to 49, which is a contact from 0.10 s to 0.50 s.
    std::vector<double> fz(static_cast<size_t>(before), 5.0);
    fz.insert(fz.end(), static_cast<size_t>(loaded), 200.0);
    fz.insert(fz.end(), static_cast<size_t>(after), 5.0);
    return fz;
  }

  // Gives each contact as a (start, end) pair. The end is the time of the first frame past the
  // load, not of the last loaded one: frames 10 to 21 give 0.10 and 0.22.
  static std::vector<std::pair<double, double>> Contacts(const VDataTimeForcePlate& plate) {
    std::vector<std::pair<double, double>> out;
    for (const VRange& c : plate.GetContacts()) out.emplace_back(c.GetMinimum(), c.GetMaximum());
    return out;
  }

  // A frame without value comes back as NaN, so an EXPECT_DOUBLE_EQ on it fails instead of
  // comparing with a leftover number.
  static double Fz(const VDataTimeForcePlate& plate, int32_t frame) {
    const VType& value = plate.GetValueAt(frame);
    return value.IsSet() ? value.AsVVectorTriple().GetAt(0).z : kNoForce;
  }

  static std::string WritePlate(VDataTimeForcePlate& plate) {
    return tree_doubles::WriteRecord([&](VObjectStreamer& s) { plate.Write(s); });
  }
  // Creates the copy by its class name, not with EmptyPlate, so the corners, frames and bounds
  // found in it can come only from the record.
  static VRef<VDataTimeForcePlate> ReadPlate(const std::string& bytes) {
    VRef<VDataTimeForcePlate> copy = DynamicRefCast<VDataTimeForcePlate>(
        VDataClassRegistry::Instance().CreateData("VDataTimeForcePlate"));
    EXPECT_TRUE(copy);
    tree_doubles::ReadRecord(bytes, [&](VObjectStreamer& s) { copy->Read(s); });
    return copy;
  }

  // Has to be declared before scoped_services, which is built from it. Members are destroyed in
  // reverse order, so the services also outlive the scope that refers to them. Tests change its
  // `viewer` and `active` members to alter the surroundings of the plate.
  tree_doubles::TestServices services;
  ScopedDataModelServices scoped_services{services};
};

// --- contacts

TEST_F(ForcePlateTest, DetectContacts_CountsOnlyLoadsLongerThanATenthOfASecond) {
  const struct {
    int loaded_frames;
    std::vector<std::pair<double, double>> contacts;
  } cases[] = {
      {8, {}},               // 0.08 s
      {12, {{0.10, 0.22}}},  // 0.12 s
      {40, {{0.10, 0.50}}},
  };
  for (const auto& c : cases) {
    VRef<VDataTimeForcePlate> plate = Plate(Step(10, c.loaded_frames, 50));
    // Setting the window also runs the contact detection, which is why DetectContacts is not
    // called here. The window 0..0 has no width, so the forces keep their values.
    plate->SetZeroWindow(0, 0);
    const auto found = Contacts(*plate);
    ASSERT_EQ(found.size(), c.contacts.size()) << c.loaded_frames;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_NEAR(found[i].first, c.contacts[i].first, 1e-9);
      EXPECT_NEAR(found[i].second, c.contacts[i].second, 1e-9);
    }
  }
}

TEST_F(ForcePlateTest, DetectContacts_ThresholdIsInclusiveAndAGapEndsAContact) {
  // 25 frames, of which 5 to 24 are loaded. The gap at 17 leaves frames 5 to 16, or 0.12 s, as the
  // only run long enough, and the 19.9 N frames added below end the second run just under the
  // threshold.
  std::vector<double> fz = Step(5, 20, 0);
  fz[5] = 20.0;       // exactly the threshold: counts
  fz[17] = kNoForce;  // a frame without value ends the contact
  fz.insert(fz.end(), 15, 19.9);
  VRef<VDataTimeForcePlate> plate = Plate(fz);
  plate->DetectContacts();
  const auto found = Contacts(*plate);
  ASSERT_EQ(found.size(), 1u) << "frames 18..24 last only 0.07 s";
  EXPECT_NEAR(found[0].first, 0.05, 1e-9);
  EXPECT_NEAR(found[0].second, 0.17, 1e-9);
  EXPECT_EQ(plate->GetContacts()[0].GetUnit(), U("s"));

  // The frames still hold 200 N, so only a threshold read again by this second call can make the
  // contact found above disappear.
  VPreferences::Instance().force_plate_threshold = 1000;
  plate->DetectContacts();
  EXPECT_TRUE(plate->GetContacts().empty()) << "the threshold is read each time";
}

// A force a float's step below the threshold does not reach it; one at it or a step above does.
TEST_F(ForcePlateTest, DetectContacts_AForceAStepBelowTheThresholdDoesNotCount) {
  struct Case {
    int32_t threshold;
    float force;
    size_t contacts;
  };
  // std::nextafter gives the neighbouring float, about 0.000002 below 20 and 0.00006 below 1000. A
  // detection that rounds or allows a tolerance would fail the first or the fourth case.
  const Case cases[] = {
      {20, std::nextafter(20.0f, 0.0f), 0},
      {20, 20.0f, 1},
      {20, std::nextafter(20.0f, 100.0f), 1},
      {1000, std::nextafter(1000.0f, 0.0f), 0},
      {1000, 1000.0f, 1},
  };
  for (const Case& c : cases) {
    VPreferences::Instance().force_plate_threshold = c.threshold;
    std::vector<double> fz = Step(5, 20, 5);
    // Replaces the load and leaves the quiet frames alone; 200.0 is held exactly, so comparing
    // with == is sound. The 20 loaded frames last 0.2 s, so the force alone decides, never the
    // duration.
    for (double& f : fz)
      if (f == 200.0) f = c.force;
    VRef<VDataTimeForcePlate> plate = Plate(fz);
    plate->DetectContacts();
    EXPECT_EQ(plate->GetContacts().size(), c.contacts) << c.threshold << " " << c.force;
  }
}

// Whatever its size and direction, a force counts when its magnitude, worked out here from the
// stored floats, reaches the threshold: forces whose squares a float cannot hold or tell apart
// from nothing, forces that are not a number, and forces whose squares summed in floats fall on
// the other side of the threshold's square than the exact sum.
TEST_F(ForcePlateTest, DetectContacts_DecidesByTheMagnitudeOfTheStoredForce) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  using Floats = std::array<float, 3>;
  // The product of two floats needs at most 48 bits, so it is exact in the wider type. Nor does it
  // overflow there: 3e38 squared is about 9e76, far beyond what a float can hold.
  const auto exact_square = [](const Floats& f) {
    return static_cast<long double>(f[0]) * f[0] + static_cast<long double>(f[1]) * f[1] +
           static_cast<long double>(f[2]) * f[2];
  };
  // Near 20 N, forces whose squares summed in floats, in order, fall on the wrong side of 400.
  const Floats reaching{14.0000029f, 13.8000002f, 3.68237925f};
  const Floats short_of{14.0f, 13.8000002f, 3.6823895f};
  for (const Floats& f : {reaching, short_of}) {
    // Volatile makes each partial sum go through a stored float, so it is rounded there and not
    // carried on in a wider register.
    volatile float summed = f[0] * f[0];
    summed = summed + f[1] * f[1];
    summed = summed + f[2] * f[2];
    // Proves that the two chosen forces do what the test needs. Their exact sums miss 400 by only
    // a few millionths, `reaching` from above and `short_of` from below, and the float sum must
    // land on the opposite side.
    ASSERT_NE(summed >= 400.0f, exact_square(f) >= 400.0L) << f[0];
  }

  // 1e20 squared overflows a float to infinity and 1e-30 squared vanishes to zero, while (12, 16,
  // 0) has a magnitude of exactly 20: 144 + 256 = 400.
  const Floats cases[] = {
      {0.0f, 0.0f, 1e20f},
      {3e38f, -3e38f, 3e38f},
      {kInf, 0.0f, 0.0f},
      {0.0f, -kInf, 0.0f},
      {std::nanf(""), 0.0f, 0.0f},
      {0.0f, 0.0f, std::nanf("")},
      {1e-30f, 1e-30f, 1e-30f},
      {12.0f, 16.0f, 0.0f},
      {-12.0f, 0.0f, 16.0f},
      {0.0f, 0.0f, 20.0001f},
      {0.0f, 0.0f, 19.9999f},
      {0.0f, 0.0f, 20.001f},
      {0.0f, 0.0f, 19.999f},
      reaching,
      short_of,
  };
  for (const Floats& f : cases) {
    std::vector<std::optional<Xyz>> forces(5, Xyz{0.0, 0.0, 5.0});
    forces.insert(forces.end(), 20, Xyz{f[0], f[1], f[2]});
    forces.insert(forces.end(), 5, Xyz{0.0, 0.0, 5.0});
    VRef<VDataTimeForcePlate> plate = PlateOf(forces);
    plate->DetectContacts();
    // A NaN component makes the root NaN, and a comparison with NaN is false, so no contact is
    // expected. An infinite component passes the threshold.
    const bool reaches = std::sqrt(exact_square(f)) >= 20.0L;
    EXPECT_EQ(plate->GetContacts().size(), reaches ? 1u : 0u) << f[0] << " " << f[1] << " " << f[2];
  }
}

TEST_F(ForcePlateTest, DetectContacts_ALoadToTheEndClosesAtTheEndFrame) {
  // Frames 30 to 49 are loaded and no quiet frame follows to close the contact. Its end is
  // therefore the frame count, 50, giving 0.50 s, and not the last frame at 0.49 s.
  VRef<VDataTimeForcePlate> plate = Plate(Step(30, 20, 0));
  plate->DetectContacts();
  const auto found = Contacts(*plate);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].first, 0.30, 1e-9);
  EXPECT_NEAR(found[0].second, 0.50, 1e-9);
}

TEST_F(ForcePlateTest, HasContactIn_WantsMoreThanNinetyPercentOfTheRange) {
  VRef<VDataTimeForcePlate> plate = Plate(Step(10, 40, 50));  // contact 0.1 .. 0.5
  plate->DetectContacts();
  // What counts is the share of the asked range that the contact covers, not the share of the
  // contact. 0.15 to 0.40 is covered in full, 0.08 to 0.50 by 95 %, and 0.0 to 1.0 by only 40 %,
  // although it holds the whole contact.
  const struct {
    double from, to;
    bool contact;
  } cases[] = {
      {0.10, 0.50, true},  {0.15, 0.40, true}, {0.08, 0.50, true},  // 0.40 of 0.42
      {0.05, 0.50, false},                                          // 0.40 of 0.45: 88.9 %
      {0.60, 0.80, false}, {0.0, 1.0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plate->HasContactIn(VRange(c.from, c.to, U("s"))), c.contact) << c.from << c.to;
  EXPECT_FALSE(plate->HasContactIn(VRange())) << "a range without value";
}

TEST_F(ForcePlateTest, SaveActiveFP_KeepsAndWritesOnlyTheContactFrames) {
  VPreferences::Instance().save_active_fp = 1;
  VRef<VDataTimeForcePlate> plate = Plate(Step(20, 15, 25));
  // The preference has to be on by now, because the frames outside the contacts are cleared as the
  // contacts are found. Loaded are frames 20 to 34, or 0.15 s.
  plate->SetZeroWindow(0, 0);
  ASSERT_EQ(plate->GetContacts().size(), 1u);
  EXPECT_FALSE(plate->GetValueAt(19).IsSet()) << "outside contact: cleared";
  EXPECT_FALSE(plate->GetValueAt(35).IsSet());
  EXPECT_DOUBLE_EQ(Fz(*plate, 20), 200.0);
  // GetWriteRange narrows the range it is given in place, from 0..60 to 20..35. The end is
  // exclusive: frame 34 is the last one written.
  int32_t first = 0, last = plate->GetValueCount();
  plate->GetWriteRange(first, last);
  EXPECT_EQ(first, 20);
  EXPECT_EQ(last, 35);

  VRef<VDataTimeForcePlate> copy = ReadPlate(WritePlate(*plate));
  // The copy has all 60 frames although only 15 were in the write range, so the loaded frames keep
  // their index and their time.
  ASSERT_EQ(copy->GetValueCount(), 60);
  for (int32_t f = 0; f < 60; ++f) {
    if (f >= 20 && f < 35)
      EXPECT_DOUBLE_EQ(Fz(*copy, f), 200.0) << f;
    else
      EXPECT_FALSE(copy->GetValueAt(f).IsSet()) << f;
  }
  ASSERT_EQ(copy->GetContacts().size(), 1u) << "found again on reading";
  EXPECT_NEAR(copy->GetContacts()[0].GetMinimum(), 0.20, 1e-9);

  // Switched off, every frame stays and is written.
  VPreferences::Instance().save_active_fp = 0;
  // Needs a new plate, since clearing is final: the first one has lost its quiet frames and
  // switching the preference off does not bring them back.
  VRef<VDataTimeForcePlate> full = Plate(Step(20, 15, 25));
  full->DetectContacts();
  first = 0;
  last = 60;
  full->GetWriteRange(first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 60);
  EXPECT_DOUBLE_EQ(Fz(*full, 5), 5.0);
}

TEST_F(ForcePlateTest, SaveActiveFP_LeavesAveragedPlatesWhole) {
  VPreferences::Instance().save_active_fp = 1;
  VRef<VDataTimeForcePlate> plate = Plate(Step(20, 15, 25));
  // One frame with a deviation is enough to make the plate count as averaged. Its contact is still
  // found, but the quiet frames stay.
  plate->SetValueAt(0, Triple({0, 0, 5}, {0, 0, 0}), Triple({0, 0, 1}, {0, 0, 0}));
  plate->DetectContacts();
  ASSERT_EQ(plate->GetContacts().size(), 1u);
  EXPECT_DOUBLE_EQ(Fz(*plate, 0), 5.0);
  EXPECT_DOUBLE_EQ(Fz(*plate, 59), 5.0);
}

TEST_F(ForcePlateTest, Viewer_FindsNoContactsAndWritesEveryFrame) {
  // The flag has to be set before SetZeroWindow runs the detection. The load of 0.15 s would
  // otherwise be a contact, and the preference below would then clear the frames around it.
  services.viewer = true;
  VPreferences::Instance().save_active_fp = 1;
  VRef<VDataTimeForcePlate> plate = Plate(Step(20, 15, 25));
  plate->SetZeroWindow(0, 0);
  EXPECT_TRUE(plate->GetContacts().empty());
  EXPECT_FALSE(plate->HasContactIn(VRange(0.2, 0.35, U("s"))));
  EXPECT_DOUBLE_EQ(Fz(*plate, 5), 5.0) << "nothing cleared";
  int32_t first = 0, last = 60;
  plate->GetWriteRange(first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 60);
}

// --- offset

TEST_F(ForcePlateTest, RemoveOffset_SubtractsTheWindowMeanOnce) {
  // Frames 0..4 without value; the window counts from frame 5, the first with a value.
  std::vector<double> fz(100, 10.0);
  for (int f = 0; f < 5; ++f) fz[static_cast<size_t>(f)] = kNoForce;
  for (int f = 5; f < 8; ++f) fz[static_cast<size_t>(f)] = 40.0;
  for (int f = 50; f < 70; ++f) fz[static_cast<size_t>(f)] = 510.0;
  VRef<VDataTimeForcePlate> plate = Plate(fz);
  plate->SetZeroWindow(9, 0);  // start is the smaller: window 0..0 relative, empty
  EXPECT_FALSE(plate->IsZeroed());
  EXPECT_EQ(plate->GetZeroWindowStart(), 0u);

  // The ends count from frame 5 and both belong to the window: 3 and 9 give frames 8 to 14, all of
  // 10 N. The mean of 10 turns 40 into 30 and 510 into 500. Counted from frame 0, the window would
  // take in the 40 N frames and give another mean.
  plate->SetZeroWindow(3, 9);  // frames 8..14
  EXPECT_TRUE(plate->IsZeroed());
  EXPECT_DOUBLE_EQ(Fz(*plate, 8), 0.0);
  EXPECT_DOUBLE_EQ(Fz(*plate, 5), 30.0);
  EXPECT_DOUBLE_EQ(Fz(*plate, 60), 500.0);
  EXPECT_FALSE(plate->GetValueAt(2).IsSet());
  // The mean is taken in single precision (sum times 1/k).
  const C3Vector moment = plate->GetValueAt(60).AsVVectorTriple().GetAt(1).GetVector();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(moment[k], 0.0, 1e-6) << "the moment's offset goes too";
  // Frames 5 to 7 still hold 30 N, above the threshold, but for only 0.03 s, so the load at frames
  // 50 to 69 is the one contact.
  ASSERT_EQ(plate->GetContacts().size(), 1u) << "contacts found after the offset is gone";

  plate->RemoveOffset();
  EXPECT_DOUBLE_EQ(Fz(*plate, 60), 500.0) << "done once";
}

TEST_F(ForcePlateTest, RemoveOffset_WindowsThatCannotBeUsed) {
  const struct {
    uint32_t a, b;
    bool zeroed;
  } cases[] = {
      {0, 0, false},      // no width
      {200, 300, false},  // past the frames
      {40, 45, true},     // window of frames without value: nothing to subtract, still done
  };
  for (const auto& c : cases) {
    std::vector<double> fz(50, 10.0);
    // Frame 0 has a value, so windows count from 0 here, and 40..45 falls wholly within the
    // emptied frames 30 to 49.
    for (size_t f = 30; f < 50; ++f) fz[f] = kNoForce;
    VRef<VDataTimeForcePlate> plate = Plate(fz);
    plate->SetZeroWindow(c.a, c.b);
    EXPECT_EQ(plate->IsZeroed(), c.zeroed) << c.a;
    EXPECT_DOUBLE_EQ(Fz(*plate, 0), 10.0) << c.a;
  }
}

// The offset taken off as runs of frames are stored gives the frames, bit for bit, that removing
// it after the last run gives: the window completed by the first run, by a later one, never
// (a trial shorter than its window), or of no width, with frames held from 3 on.
TEST_F(ForcePlateTest, RemoveOffset_WhileStoringGivesWhatRemovingAfterwardsGives) {
  // Windows count from frame 3, the first one held. In the second case 2..9 means frames 5 to 12,
  // and the runs store 3 to 6, 7 to 10 and 11 to 14, so the third completes it.
  const struct {
    uint32_t a, b;
    std::vector<size_t> runs;
  } cases[] = {
      {1, 10, {64, 64, 30}},  // completed by the first run
      {2, 9, {4, 4, 4, 50}},  // by the third
      {5, 5, {20, 20}},       // of no width
      {0, 80, {20, 20}},      // never: past the frames
      {3, 40, {40}},          // reaching the last frame held: left to the end
      {0, 39, {40}},          // ending on the last frame but one
  };
  VUnit* n = U("N");
  VUnit* nm = U("Nm");
  VUnit* m = U("m");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ".." << c.b << ", " << c.runs.size() << " runs");
    VRef<VDataTimeForcePlate> streamed = EmptyPlate(0);
    VRef<VDataTimeForcePlate> after = EmptyPlate(0);
    // Announces the window before the first run arrives. The other plate is not told and takes its
    // offset off only in SetZeroWindow, which makes it the reference.
    streamed->RemoveOffsetWhileStoring(c.a, c.b);
    int32_t first = 3;
    for (size_t run : c.runs) {
      // Numbers no float holds exactly, loaded from frame 20 to 30 above the threshold.
      std::vector<float> parts(6 * run);
      for (size_t i = 0; i < run; ++i) {
        const double f = static_cast<double>(first) + static_cast<double>(i);
        const double load = f >= 20 && f < 30 ? 300.0 : 0.0;
        // StoreFrames takes six floats a frame, the force's x, y and z and then the moment's. Each
        // component drifts differently, so a swapped index or a mean over the wrong frames shows
        // up.
        const double values[6] = {
            0.1 * f + 1.0 / 3.0, -0.7 + f / 7.0, load + 2.0 / 3.0 + 0.01 * f, f / 9.0,
            -0.2 * f + 0.1,      1.0 / 7.0};
        for (size_t k = 0; k < 6; ++k) parts[6 * i + k] = static_cast<float>(values[k]);
      }
      for (VDataTimeForcePlate* plate : {streamed.get(), after.get()})
        plate->StoreFrames(first, parts.data(), n, nm, run, Vec(0.3, 0.2, 0.0), m);
      first += static_cast<int32_t>(run);
    }
    // Both plates get the same window, as the streamed one would refuse another once its offset is
    // off. For that plate this call must not subtract the mean a second time.
    streamed->SetZeroWindow(c.a, c.b);
    after->SetZeroWindow(c.a, c.b);
    EXPECT_EQ(streamed->IsZeroed(), after->IsZeroed());
    ASSERT_EQ(streamed->GetValueCount(), after->GetValueCount());
    EXPECT_EQ(streamed->GetContacts().size(), after->GetContacts().size());
    for (int32_t i = 0; i < after->GetValueCount(); ++i) {
      const VType& got = streamed->GetValueAt(i);
      const VType& want = after->GetValueAt(i);
      ASSERT_EQ(got.IsSet(), want.IsSet()) << i;
      if (!want.IsSet()) continue;
      const VVectorTriple x = got.AsVVectorTriple();
      const VVectorTriple y = want.AsVVectorTriple();
      // Only force and moment carry an offset; the point is one for the whole plate. Bytes are
      // compared because a tolerance would hide sums taken in another order, and == would let 0.0
      // pass for -0.0.
      for (int part = 0; part < 2; ++part) {
        const C3Vector u = x.GetAt(part).GetVector();
        const C3Vector v = y.GetAt(part).GetVector();
        EXPECT_EQ(std::memcmp(&u, &v, sizeof u), 0) << "frame " << i << " part " << part;
      }
    }
  }
}

// Any other change to the frames before the offset came off leaves its removal to the end; once
// it came off, such a change, or another window, is a fault said at once rather than frames
// quietly wrong.
TEST_F(ForcePlateTest, RemoveOffset_WhileStoringRefusesChangesAfterItTookTheOffsetOff) {
  VUnit* n = U("N");
  VUnit* nm = U("Nm");
  VUnit* m = U("m");
  const std::vector<float> parts(6 * 10, 5.0f);
  {
    VRef<VDataTimeForcePlate> plate = EmptyPlate(0);
    plate->RemoveOffsetWhileStoring(0, 20);
    plate->StoreFrames(0, parts.data(), n, nm, 10, Vec(0, 0, 0), m);
    // The window needs frames 0 to 20 and only ten are stored, so nothing has been subtracted and
    // a single frame is still accepted. SetZeroWindow then does the whole removal: the mean is (20
    // * 5 + 9) / 21, about 5.19, which leaves about 3.81 N here.
    plate->StoreFrame(10, Vec(0, 0, 9), n, Vec(0, 0, 0), nm, Vec(0, 0, 0), m);
    plate->StoreFrames(11, parts.data(), n, nm, 10, Vec(0, 0, 0), m);
    plate->SetZeroWindow(0, 20);
    EXPECT_TRUE(plate->IsZeroed());
    EXPECT_NEAR(Fz(*plate, 10), 9.0 - (5.0 * 20 + 9.0) / 21.0, 1e-5) << "the whole window";
  }
  for (int change = 0; change < 4; ++change) {
    SCOPED_TRACE(change);
    VRef<VDataTimeForcePlate> plate = EmptyPlate(0);
    plate->RemoveOffsetWhileStoring(0, 5);
    // Ten frames cover the window 0..5, so the offset is already off when the change is tried. The
    // plate is built anew for each change, so that no refusal can affect the next one.
    plate->StoreFrames(0, parts.data(), n, nm, 10, Vec(0, 0, 0), m);
    switch (change) {
      case 0:
        EXPECT_THROW(plate->StoreFrame(3, Vec(0, 0, 1), n, Vec(0, 0, 0), nm, Vec(0, 0, 0), m),
                     std::logic_error);
        break;
      case 1:
        EXPECT_THROW(plate->ScaleMoments(1000.0, U("Nmm")), std::logic_error);
        break;
      case 2:
        // Frames 2 to 4 are already held. A run that continues after the last frame is the normal
        // way of storing and is accepted.
        EXPECT_THROW(plate->StoreFrames(2, parts.data(), n, nm, 3, Vec(0, 0, 0), m),
                     std::logic_error);
        break;
      case 3:
        EXPECT_THROW(plate->SetZeroWindow(0, 6), std::logic_error);
        break;
    }
  }
}

// --- centre of pressure

TEST_F(ForcePlateTest, CentreOfPressure_FromForceAndMoment) {
  VRef<VDataTimeForcePlate> plate = EmptyPlate(0);
  // A 100 N vertical load at (0.35, 0.3) with the moment taken about the plate's corner.
  const Xyz force{0, 0, 100};
  // The moment is the lever arm crossed with the force: (0.35, 0.3, 0) x (0, 0, 100) = (30, -35,
  // 0). Going back, x is -My / Fz = 0.35 and y is Mx / Fz = 0.3.
  const Xyz about_corner{0.3 * 100, -0.35 * 100, 0};
  const VVector& cop = plate->ComputeCentreOfPressure(*Triple(force, about_corner, {0, 0, 0}));
  ASSERT_TRUE(cop.IsSet());
  EXPECT_NEAR(cop.x, 0.35, 1e-12);
  EXPECT_NEAR(cop.y, 0.3, 1e-12);
  EXPECT_NEAR(cop.z, 0.0, 1e-12);
  EXPECT_EQ(plate->GetNormal().GetVector(), Vec(0, 0, 1));
  EXPECT_EQ(plate->GetCentre().GetVector(), Vec(0.3, 0.2, 0.0));

  // The same load with the moment about the centre.
  const VVector& again = plate->ComputeCentreOfPressure(*Triple(force, {10, -5, 0}));
  EXPECT_NEAR(again.x, 0.35, 1e-12);
  EXPECT_NEAR(again.y, 0.3, 1e-12);
}

TEST_F(ForcePlateTest, CentreOfPressure_WithoutNormalForceIsThePlateCentre) {
  VRef<VDataTimeForcePlate> plate = EmptyPlate(0);
  const C3Vector centre(0.3, 0.2, 0.0);
  // The position comes from dividing by the force along the normal, which is zero in these cases.
  // The result is then exactly the centre, whatever the moment, and never infinite or NaN.
  const struct {
    const char* what;
    Xyz force;
    Xyz moment;
  } cases[] = {
      {"no force", {0, 0, 0}, {40, -20, 3}},
      {"a force along the surface", {50, 20, 0}, {40, -20, 3}},
      {"a force along the surface, no moment", {50, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const VVector& cop = plate->ComputeCentreOfPressure(*Triple(c.force, c.moment));
    ASSERT_TRUE(cop.IsSet()) << c.what;
    EXPECT_EQ(cop.GetVector(), centre) << c.what;
  }
}

TEST_F(ForcePlateTest, CentreOfPressure_HasNoValueWithoutAPlateOutline) {
  VRef<VDataTimeForcePlate> unplaced = MakeRef<VDataTimeForcePlate>();
  EXPECT_FALSE(unplaced->ComputeCentreOfPressure(*Triple({0, 0, 100}, {1, 1, 0})).IsSet());

  // Four corners on one point: a centre but no surface.
  VUnit* m = U("m");
  const VVector p(0.1, 0.1, 0.0, m);
  // Every edge has zero length, so no normal can be formed and the load has no component along
  // one. The result falls back to the centre, which is the common corner.
  VRef<VDataTimeForcePlate> collapsed = MakeRef<VDataTimeForcePlate>(0, p, p, p, p);
  const VVector& cop = collapsed->ComputeCentreOfPressure(*Triple({0, 0, 100}, {1, 1, 0}));
  ASSERT_TRUE(cop.IsSet());
  EXPECT_EQ(cop.GetVector(), p.GetVector());
  EXPECT_FALSE(collapsed->GetNormal().IsSet());
}

// --- geometry and storage

TEST_F(ForcePlateTest, Corners_BoundsAndContainment) {
  VRef<VDataTimeForcePlate> plate = EmptyPlate(0);
  // An index outside 0..3 falls back to corner 0 and does not wrap round, as 7 would otherwise
  // give corner 3. Comparing addresses shows that it is the same object.
  EXPECT_EQ(&plate->GetCorner(7), &plate->GetCorner(0));
  EXPECT_EQ(&plate->GetCorner(-1), &plate->GetCorner(0));
  EXPECT_EQ(plate->GetCorner(2).GetVector(), Vec(0, 0, 0));
  EXPECT_DOUBLE_EQ(plate->GetMaximumX(), 0.6);
  EXPECT_DOUBLE_EQ(plate->GetMaximumY(), 0.4);
  // The edges belong to the plate: this point is corner 0 itself.
  EXPECT_TRUE(plate->ContainsPoint(0.6, 0.4));
  EXPECT_TRUE(plate->ContainsPoint(0.0, 0.2));
  EXPECT_FALSE(plate->ContainsPoint(0.61, 0.2));
  EXPECT_FALSE(plate->ContainsPoint(0.3, -0.01));

  VRef<VDataTimeForcePlate> unplaced = MakeRef<VDataTimeForcePlate>();
  EXPECT_FALSE(unplaced->GetCorner(0).IsSet());
  EXPECT_DOUBLE_EQ(unplaced->GetMaximumX(), 0.0);
}

TEST_F(ForcePlateTest, Storage_FloatFramesWithOneSharedPoint) {
  VRef<VDataTimeForcePlate> plate = EmptyPlate(4);
  EXPECT_EQ(plate->GetValueCount(), 0);
  EXPECT_FALSE(plate->GetValueAt(3).IsSet());
  EXPECT_EQ(plate->GetUnit(), VUnitManager::GetDefaultUnit());

  // Setting frame 1 first leaves frame 0 as a gap without value and makes the count 2, so the
  // value appended next becomes frame 2.
  plate->SetValueAt(1, Triple({1.5, 2, 700.25}, {4, 5, 6}, {0.1, 0.2, 0.0}), nullptr);
  plate->AppendValue(Triple({0, 0, 10}, {0, 0, 0}, {0.5, 0.5, 0.0}), nullptr);
  plate->SetValueAt(3, std::make_unique<VDouble>(5.0), nullptr);  // not a triple: no value
  EXPECT_EQ(plate->GetValueCount(), 4);
  EXPECT_FALSE(plate->GetValueAt(0).IsSet());
  EXPECT_FALSE(plate->GetValueAt(3).IsSet());
  // Reading a value past the end gives one that is not set. Asking for a deviation past the end,
  // or writing to a negative frame, throws, as checked below.
  EXPECT_FALSE(plate->GetValueAt(99).IsSet());

  const VVectorTriple first = plate->GetValueAt(1).AsVVectorTriple();
  EXPECT_EQ(first.GetAt(0).GetVector(), Vec(1.5, 2, 700.25));
  EXPECT_EQ(first.GetAt(0).GetUnit(), U("N"));
  EXPECT_EQ(first.GetAt(1).GetUnit(), U("Nm"));
  EXPECT_EQ(first.GetAt(2).GetVector(), Vec(0.5, 0.5, 0.0)) << "the last point given";

  // Floats: a force keeps single precision only.
  plate->SetValueAt(0, Triple({0.1, 0, 0}, {0, 0, 0}), nullptr);
  EXPECT_EQ(plate->GetValueAt(0).AsVVectorTriple().GetAt(0).x,
            static_cast<double>(static_cast<float>(0.1)));

  // Moves the single point that all frames share, so frame 2 now reports the centre instead of the
  // (0.5, 0.5, 0) it was stored with.
  plate->SetPointToCentre();
  EXPECT_EQ(plate->GetValueAt(2).AsVVectorTriple().GetAt(2).GetVector(), Vec(0.3, 0.2, 0));
  EXPECT_FALSE(plate->HasDeviation());
  EXPECT_FALSE(plate->GetDeviationAt(1).IsSet());
  EXPECT_THROW(plate->GetDeviationAt(4), std::invalid_argument);
  EXPECT_THROW(plate->SetValueAt(-1, Triple({}, {}), nullptr), std::invalid_argument);
}

TEST_F(ForcePlateTest, Deviations_AreKeptPerFrameAndHiddenByTheIgnoreFlag) {
  VRef<VDataTimeForcePlate> plate = EmptyPlate(0);
  plate->AppendValue(Triple({0, 0, 100}, {1, 1, 1}), Triple({0, 0, 7}, {0.5, 0, 0}, {0, 0, 0}));
  // An empty triple as deviation leaves this frame without one, while the plate as a whole still
  // has deviations because of frame 0.
  plate->AppendValue(Triple({0, 0, 90}, {1, 1, 1}), std::make_unique<VVectorTriple>());
  ASSERT_TRUE(plate->HasDeviation());
  EXPECT_EQ(plate->GetDeviationAt(0).AsVVectorTriple().GetAt(0).GetVector(), Vec(0, 0, 7));
  EXPECT_FALSE(plate->GetDeviationAt(1).IsSet());
  // The value and the deviation each have their own result.
  const VType& value = plate->GetValueAt(0);
  const VType& deviation = plate->GetDeviationAt(0);
  // Both getters return references. If they shared one result object, fetching the deviation would
  // overwrite the value that the caller still holds.
  EXPECT_NE(&value, &deviation);

  plate->SetIgnoreStdev(1);
  // With the flag set, the shared zero value itself is returned, hence the comparison of
  // addresses.
  EXPECT_EQ(&plate->GetDeviationAt(0), &VTypeRegistry::Instance().GetZeroValue());
}

// --- records

TEST_F(ForcePlateTest, Record_RoundTripsFramesDeviationsCornersAndWindow) {
  VRef<VDataTimeForcePlate> plate = Plate(Step(10, 20, 10));
  plate->SetName("FP1");
  plate->SetValueAt(3, std::make_unique<VVectorTriple>(), nullptr);
  plate->SetValueAt(12, Triple({0, 0, 200}, {1, 2, 3}), Triple({1, 2, 3}, {0.5, 0.25, 0}));
  // Takes the offset off before writing, so the record holds forces already reduced. The copy must
  // also read back that this is done, along with the window it was done for.
  plate->SetZeroWindow(0, 4);
  // Deviations are kept in the file while the flag hides them.
  plate->SetIgnoreStdev(1);

  VRef<VDataTimeForcePlate> copy = ReadPlate(WritePlate(*plate));
  EXPECT_EQ(copy->GetDisplayName(), "FP1");
  ASSERT_EQ(copy->GetValueCount(), 40);
  EXPECT_TRUE(copy->IsZeroed());
  EXPECT_EQ(copy->GetZeroWindowStart(), 0u);
  EXPECT_EQ(copy->GetZeroWindowEnd(), 4u);
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(copy->GetCorner(i).GetVector(), plate->GetCorner(i).GetVector()) << i;
  EXPECT_DOUBLE_EQ(copy->GetMaximumX(), 0.6) << "bounds computed on reading";
  for (int32_t f = 0; f < 40; ++f) {
    const VType& original = plate->GetValueAt(f);
    const VVectorTriple a = original.AsVVectorTriple();
    const VType& read = copy->GetValueAt(f);
    ASSERT_EQ(read.IsSet(), original.IsSet()) << f;
    if (!read.IsSet()) continue;
    const VVectorTriple b = read.AsVVectorTriple();
    // Force and moment are floats already; the point travels as floats too.
    for (int k = 0; k < 3; ++k) {
      // The cast changes nothing for force and moment, but the point is held in double precision:
      // 0.3 comes back as the nearest float, about 0.30000001.
      const C3Vector& expected = a.GetAt(k).GetVector();
      EXPECT_EQ(b.GetAt(k).GetVector(),
                Vec(static_cast<float>(expected.x), static_cast<float>(expected.y),
                    static_cast<float>(expected.z)))
          << f << " " << k;
      EXPECT_EQ(b.GetAt(k).GetUnit(), a.GetAt(k).GetUnit()) << f << " " << k;
    }
  }
  EXPECT_EQ(Contacts(*copy), Contacts(*plate));
  EXPECT_EQ(copy->GetIgnoreStdev(), 1);
  // The flag is part of the record, so the copy hides its deviations too until it is switched off
  // here.
  copy->SetIgnoreStdev(0);
  ASSERT_TRUE(copy->HasDeviation());
  EXPECT_EQ(copy->GetDeviationAt(12).AsVVectorTriple().GetAt(1).GetVector(), Vec(0.5, 0.25, 0));
  EXPECT_FALSE(copy->GetDeviationAt(13).IsSet());
  // 40 frames over a period of 0.4 s make 100 frames a second.
  EXPECT_NEAR(copy->GetTimeUnit()->GetScale(), 100.0, 1e-9);
}

TEST_F(ForcePlateTest, Record_OfAPlateWithoutValues) {
  VRef<VDataTimeForcePlate> plate = EmptyPlate(5);
  // Setting the last frame without a value stretches the count to 5, so the record has frames to
  // count but no force, moment or point to store.
  plate->SetValueAt(4, std::make_unique<VVectorTriple>(), nullptr);
  VRef<VDataTimeForcePlate> copy = ReadPlate(WritePlate(*plate));
  EXPECT_EQ(copy->GetValueCount(), 5);
  for (int32_t f = 0; f < 5; ++f) EXPECT_FALSE(copy->GetValueAt(f).IsSet());
  EXPECT_EQ(copy->GetCorner(3).GetVector(), Vec(0.6, 0, 0));
}

TEST_F(ForcePlateTest, Record_RejectsOtherVersions) {
  VRef<VDataTimeForcePlate> plate = EmptyPlate(1);
  std::string bytes = WritePlate(*plate);
  // Changes a single byte of an otherwise valid record, so the exception can come only from that
  // byte.
  bytes[valuetest::kFileHead] = 2;
  EXPECT_THROW(ReadPlate(bytes), std::exception);
}

TEST_F(ForcePlateTest, Registry_ReadsAPlateBackFromItsFolderInAFile) {
  VRef<VTreeNode> folder = MakeRef<VTreeNode>();
  VRef<VDataTimeForcePlate> plate = Plate(Step(10, 20, 10));
  plate->SetName("FP2");
  folder->AddData(plate.get());
  plat::testkit::TempDir dir;
  const std::string path = dir.file("Plates.dat");
  {
    std::ofstream file(path, std::ios::binary);
    VObjectStreamerIOStream stream(file, nullptr, nullptr, 0, "");
    folder->Write(stream);
    // The stream is flushed into the file, and the end of the block then closes it. Both have to
    // happen before the file is opened for reading below.
    stream.Flush();
  }
  VDataClassRegistry::Instance();
  VRef<VTreeNode> copy = MakeRef<VTreeNode>();
  {
    std::ifstream file(path, std::ios::binary);
    VObjectStreamerIOStream stream(file, nullptr, nullptr, "", 0, 1);
    copy->Read(stream);
  }
  // The folder hands back its data by a general type. The cast also checks that the record was
  // rebuilt as a force plate, since any other class would give null.
  auto* read = dynamic_cast<VDataTimeForcePlate*>(copy->FindData("FP2", false, false));
  ASSERT_NE(read, nullptr);
  EXPECT_DOUBLE_EQ(Fz(*read, 15), 200.0);
  // DetectContacts was never called on the plate that was written, so this contact was found while
  // reading.
  EXPECT_EQ(read->GetContacts().size(), 1u);
}

// --- menu

TEST_F(ForcePlateTest, ContextMenu_OffersShowObjectAndComponentsWithAnOpenReport) {
  VRef<VDataTimeForcePlate> plate = Plate(Step(2, 2, 2));
  plat::menu::Menu closed;
  plate->BuildContextMenu(closed);
  EXPECT_EQ(closed.count(), 0) << "no open report";

  VDataSource source;
  // An active source is what counts as an open report: the same plate gave an empty menu without
  // it.
  services.active = &source;
  plat::menu::Menu menu;
  plate->BuildContextMenu(menu);
  ASSERT_GE(menu.position_of(VDataTimeVectorTriple::kCommandShowObject), 0);
  EXPECT_EQ(menu.text(VDataTimeVectorTriple::kCommandShowObject, plat::menu::kByCommand),
            "Show Object");
  EXPECT_EQ(menu.default_item(), VDataTimeVectorTriple::kCommandShowObject);
  EXPECT_EQ(menu.count(), 2) << "Show Object and the components pop-up";

  // Three frames are asked for but none is set, so the menu stays empty although a report is open.
  VRef<VDataTimeForcePlate> empty = EmptyPlate(3);
  plat::menu::Menu none;
  empty->BuildContextMenu(none);
  EXPECT_EQ(none.count(), 0) << "no frame with a value";
}

// --- assignments

class FakeControl : public IDataManagementControl {
 public:
  // Answers by field name alone and gives nullopt for a field that is not listed. File and section
  // do not affect the answer but are logged, so that a test can check them.
  std::optional<std::string> GetDiscreteDataFromPath(const std::string& node_file,
                                                     const std::string& section,
                                                     const std::string& field) override {
    asked.push_back(node_file + "|" + section + "|" + field);
    const auto found = fields.find(field);
    if (found == fields.end()) return std::nullopt;
    return found->second;
  }
  std::map<std::string, std::string> fields;
  // One entry per request, in order, written as file|section|field. It also shows when no request
  // was made.
  std::vector<std::string> asked;
};

// The moments' unit check of an import reads the stored frames: it counts and rescales what the
// plate's values say, to the last bit, frames without value and frames before the first held left
// as they are.
TEST_F(ForcePlateTest, ForcePointsAndScaledMomentsAreThoseOfThePlatesValues) {
  // Both plates get the same frames. `plate` then goes through CountForcePoints and ScaleMoments,
  // while `by_values` does the same work one value at a time and supplies the expected results.
  VRef<VDataTimeForcePlate> plate = EmptyPlate(0);
  VRef<VDataTimeForcePlate> by_values = EmptyPlate(0);
  // Frames from 3 on (none held before), some without value, forces about the threshold, force
  // points inside and outside the plate, on its edge, and moments that no float holds exactly.
  for (int32_t f = 3; f < 40; ++f) {
    for (VDataTimeForcePlate* p : {plate.get(), by_values.get()}) {
      if (f % 7 == 0) {
        p->SetValueAt(f, std::make_unique<VVectorTriple>(), nullptr);
        continue;
      }
      // Every fifth frame sits exactly on the limit of 20 N. The others rise from 19.3 N at frame
      // 3, just below it, to 22.4 N at frame 4 and beyond.
      const double fz = f % 5 == 0 ? 20.0 : 10.0 + 3.1 * f;
      // The moment grows with the force, so the force point depends on the frame alone: x = 0.6 -
      // 0.021 f and y = 0.013 f - 0.05. Frame 4 lies inside at (0.516, 0.002), frame 29 outside at
      // x = -0.009.
      p->SetValueAt(f,
                    Triple({0.1 * f, -0.3, fz},
                           {fz * (0.013 * f - 0.25), fz * (0.021 * f - 0.3), 1.0 / 3.0 + f}),
                    nullptr);
    }
  }
  // The count as the plate's values give it.
  int32_t inside = 0;
  int32_t outside = 0;
  for (int32_t i = 0; i < by_values->GetValueCount(); ++i) {
    const VType& value = by_values->GetValueAt(i);
    if (!value.IsSet()) continue;
    const VVectorTriple sample = value.AsVVectorTriple();
    // A force of exactly 20 N is left out here, whereas contact detection counts a force that
    // equals its threshold.
    if (sample.GetAt(0).GetVector().z <= 20.0) continue;
    const VVector point = sample.GetForcePoint();
    (by_values->ContainsPoint(point.GetVector().x, point.GetVector().y) ? inside : outside)++;
  }
  // Without points on both sides, a count that never tells them apart could still match.
  ASSERT_GT(inside, 0);
  ASSERT_GT(outside, 0);
  // Starts from -1, which no count can give, so a result that CountForcePoints fails to write is
  // noticed.
  int32_t counted_inside = -1;
  int32_t counted_outside = -1;
  plate->CountForcePoints(20.0, counted_inside, counted_outside);
  EXPECT_EQ(counted_inside, inside);
  EXPECT_EQ(counted_outside, outside);

  // Rescaled: each value's moment times the factor, set again in the new unit.
  const double factor = U("Nmm")->ToBase(1.0) / U("Nm")->ToBase(1.0);
  for (int32_t i = 0; i < by_values->GetValueCount(); ++i) {
    const VType& value = by_values->GetValueAt(i);
    if (!value.IsSet()) continue;
    auto rescaled = std::make_unique<VVectorTriple>(value.AsVVectorTriple());
    // Refers into the triple that the next statement overwrites. This works because the new vector
    // is built completely from the old components before it is assigned.
    const C3Vector& moment = rescaled->GetAt(1).GetVector();
    rescaled->GetAt(1) = VVector(moment.x * factor, moment.y * factor, moment.z * factor, U("Nmm"));
    by_values->SetValueAt(i, std::move(rescaled), nullptr);
  }
  plate->ScaleMoments(factor, U("Nmm"));
  ASSERT_EQ(plate->GetValueCount(), by_values->GetValueCount());
  for (int32_t i = 0; i < plate->GetValueCount(); ++i) {
    SCOPED_TRACE(i);
    const VType& got = plate->GetValueAt(i);
    const VType& want = by_values->GetValueAt(i);
    ASSERT_EQ(got.IsSet(), want.IsSet());
    if (!want.IsSet()) continue;
    const VVectorTriple a = got.AsVVectorTriple();
    const VVectorTriple b = want.AsVVectorTriple();
    // Includes the point, which rescaling the moments has to leave untouched, unit and all.
    for (int part = 0; part < 3; ++part) {
      EXPECT_EQ(a.GetAt(part).GetUnit(), b.GetAt(part).GetUnit());
      for (int c = 0; c < 3; ++c) {
        const double x = a.GetAt(part).GetVector()[c];
        const double y = b.GetAt(part).GetVector()[c];
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << part << " " << c << ": " << x << " " << y;
      }
    }
  }
}

TEST_F(ForcePlateTest, Assignment_FollowsTheTrialsNodeFile) {
  // Without a control there is nothing to ask, and a plate then counts as assigned to any side.
  EXPECT_TRUE(VDataTimeForcePlate::IsAssignedToContext(1, "trial.tnf", "Right")) << "no control";
  FakeControl control;
  ScopedDataManagementControl scoped(control);
  control.fields = {{"FP1", "TSK_FPA"}, {"FP2", "TSK_FPL"}, {"FP3", "TSK_FPR"}, {"FP4", "none"}};
  // TSK_FPA assigns a plate to both sides, TSK_FPL to the left, TSK_FPR to the right, and "none"
  // to neither. Plate 5 has no field at all and counts as assigned. The side is matched with its
  // case, so "left" fails where "Left" succeeds.
  const struct {
    int32_t plate;
    const char* context;
    bool assigned;
  } cases[] = {
      {1, "Left", true},   {1, "Right", true}, {2, "Left", true},
      {2, "Right", false}, {3, "Left", false}, {3, "Right", true},
      {4, "Left", false},  {5, "Right", true}, {2, "left", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VDataTimeForcePlate::IsAssignedToContext(c.plate, "trial.tnf", c.context), c.assigned)
        << c.plate << " " << c.context;
  // The plate number becomes part of the field name: plate 1 asks for FP1.
  EXPECT_EQ(control.asked.front(), "trial.tnf|TRIAL_INFO|FP1");

  control.asked.clear();
  // With a node file, plate 2 is not assigned to the right, so this answer can come only from the
  // empty path. The control must not even be asked.
  EXPECT_TRUE(VDataTimeForcePlate::IsAssignedToContext(2, "", "Right")) << "no node file";
  EXPECT_TRUE(control.asked.empty());
}

}  // namespace
