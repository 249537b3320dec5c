#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VSampleRecords.h"
#include "datamodel/tests/RecordRoundTrip.h"
#include "datamodel/tests/TreeDoubles.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/IProgressDisplay.h"
#include "foundation/VObjectByteCounter.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VReadAheadFile.h"
#include "foundation/VStreamError.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/testkit/OneProcessor.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnit.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

class TimeVectorsTest : public valuetest::ValueTest {
 protected:
  static std::unique_ptr<VType> V(double x, double y, double z, VUnit* unit = nullptr) {
    return std::make_unique<VVector>(x, y, z, unit);
  }

  // Frames 0..200 over 2 s.
  static void Sample(VDataTimeSeries& series) {
    const VDouble period(2.0, U("s"));
    const VDouble frames(200);
    series.SetProperty("TimePeriod", "", &period);
    series.SetProperty("FrameRange", "", &frames);
  }
};

// The series read back from its record with the byte at `flag` (a sample's presence flag) made
// neither true nor false: the read fails with the stream's unknown-format error.
VRef<VDataTimeVectors> ReadWithDamagedFlag(std::string bytes, size_t flag) {
  bytes[flag] = 'X';
  std::istringstream in(bytes);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  VRef<VDataTimeVectors> copy = MakeRef<VDataTimeVectors>();
  try {
    copy->Read(stream);
    ADD_FAILURE() << "read a damaged sample";
  } catch (const VStreamError& e) {
    EXPECT_EQ(e.GetStringId(), resources::ids::kStreamUnknownFormat);
  }
  return copy;
}

TEST_F(TimeVectorsTest, Interpolation_BridgesAMissingFrame) {
  VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
  Sample(*series);
  series->SetValueAt(10, V(4, 0, 1), nullptr);
  series->SetValueAt(12, V(10, 0, 1), nullptr);
  EXPECT_EQ(&series->GetValueAt(11), &VTypeRegistry::Instance().GetNoValue());

  const VType& value = series->InterpolatedValueAtTime(0.1025, false);
  ASSERT_TRUE(value.IsSet());
  EXPECT_DOUBLE_EQ(value.AsVVector().GetVector().x, 4.75);
  EXPECT_DOUBLE_EQ(value.AsVVector().GetVector().z, 1.0);
  // Nothing set below frame 10: no value.
  EXPECT_FALSE(series->InterpolatedValueAtTime(0.055, false).IsSet());
}

TEST_F(TimeVectorsTest, SetValueAt_KeepsTheBoundsOfTheVectors) {
  VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
  series->SetValueAt(0, V(1, 2, 3, U("m")), nullptr);
  series->SetValueAt(1, V(-1, 5, 0, U("m")), nullptr);
  series->SetValueAt(2, std::make_unique<VDouble>(1.0), nullptr);  // not a vector: missing
  VVector minimum, maximum;
  ASSERT_TRUE(series->GetMinMax(minimum, maximum));
  EXPECT_EQ(minimum.GetVector(), C3Vector(-1, 2, 0));
  EXPECT_EQ(maximum.GetVector(), C3Vector(1, 5, 3));
  EXPECT_EQ(series->GetValueAt(0).GetUnit(), U("m"));
  EXPECT_FALSE(series->GetValueAt(2).IsSet());
  EXPECT_EQ(series->GetValueCount(), 3);
}

TEST_F(TimeVectorsTest, Record_RoundTripsGapsDeviationsMassAndTheFrameUnit) {
  VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
  series->SetName("LASI");
  Sample(*series);
  series->SetValueAt(0, V(0.1, 0.2, 0.3, U("m")), nullptr);
  series->SetValueAt(3, V(1, 2, 3, U("m")), V(0.5, 0.5, 0.25, U("m")));
  series->SetMarkerMass(VDouble(0.25, U("kg")));

  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    series->Write(stream);
    stream.Flush();
  }
  std::istringstream in(out.str());
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  VRef<VDataTimeVectors> copy = MakeRef<VDataTimeVectors>();
  copy->Read(stream);

  ASSERT_EQ(copy->GetValueCount(), 4);
  EXPECT_FALSE(copy->GetValueAt(1).IsSet());
  EXPECT_FLOAT_EQ(static_cast<float>(copy->GetValueAt(0).AsVVector().GetVector().y), 0.2f);
  EXPECT_EQ(copy->GetValueAt(3).AsVVector().GetVector(), C3Vector(1, 2, 3));
  ASSERT_TRUE(copy->HasDeviation());
  EXPECT_EQ(copy->GetDeviationAt(3).AsVVector().GetVector(), C3Vector(0.5, 0.5, 0.25));
  EXPECT_FALSE(copy->GetDeviationAt(0).IsSet());
  EXPECT_DOUBLE_EQ(copy->GetMass().GetValue(), 0.25);
  EXPECT_EQ(copy->GetMass().GetUnit(), U("kg"));
  ASSERT_NE(copy->GetOwnTimeUnit(), nullptr);
  EXPECT_DOUBLE_EQ(copy->GetOwnTimeUnit()->GetScale(), 100.0);
  EXPECT_EQ(copy->GetValueAt(3).GetUnit(), U("m"));
}

TEST_F(TimeVectorsTest, Record_ReadsALongSeriesWholeThroughTheFileBufferAndWithProgress) {
  // Thousands of samples, some missing, with deviations: more bytes than the stream buffers at
  // once, so that runs of samples end where the buffer is refilled.
  constexpr int kFrames = 9000;
  VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
  series->SetName("RASI");
  Sample(*series);
  const auto point = [](int f) { return C3Vector(1.0 * f, -0.5 * f, 900.0 + f % 13); };
  const auto spread = [](int f) { return C3Vector(0.25, 0.5, 1.0 * (f % 11)); };
  for (int f = 0; f < kFrames; ++f) {
    if (f % 7 == 3) continue;
    const C3Vector p = point(f), d = spread(f);
    series->SetValueAt(f, V(p.x, p.y, p.z, U("m")),
                       f % 5 == 0 ? V(d.x, d.y, d.z, U("m")) : nullptr);
  }
  const std::string file = home().file("long.bin");
  const auto write = [&](uint32_t byte_total) {
    std::ofstream out(file, std::ios::binary);
    VObjectStreamerIOStream stream(out, nullptr, nullptr, byte_total, "");
    series->Write(stream);
    stream.Flush();
  };
  write(0);
  write(static_cast<uint32_t>(std::filesystem::file_size(file)));

  struct Progress : IProgressDisplay {
    void BeginProgress(const std::string&) override {}
    void SetProgress(uint32_t percent) override { last = percent; }
    void SetProgressText(const std::string&) override {}
    void EndProgress() override {}
    uint32_t last = 0;
  } progress;
  for (IProgressDisplay* shown :
       {static_cast<IProgressDisplay*>(nullptr), static_cast<IProgressDisplay*>(&progress)}) {
    SCOPED_TRACE(shown ? "with progress" : "without progress");
    std::ifstream in(file, std::ios::binary);
    VRef<VDataTimeVectors> copy = MakeRef<VDataTimeVectors>();
    {
      VObjectStreamerIOStream stream(in, nullptr, shown, "");
      copy->Read(stream);
    }
    ASSERT_EQ(copy->GetValueCount(), kFrames);
    ASSERT_TRUE(copy->HasDeviation());
    int wrong = 0;
    for (int f = 0; f < kFrames; ++f) {
      const VType& value = copy->GetValueAt(f);
      const VType& deviation = copy->GetDeviationAt(f);
      const bool present = f % 7 != 3;
      const bool deviates = present && f % 5 == 0;
      if (value.IsSet() != present || deviation.IsSet() != deviates) {
        ++wrong;
        continue;
      }
      if (present && value.AsVVector().GetVector() != point(f)) ++wrong;
      if (deviates && deviation.AsVVector().GetVector() != spread(f)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_DOUBLE_EQ(copy->GetMass().GetValue(), series->GetMass().GetValue());
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(std::filesystem::file_size(file)))
        << "the read stops at the record's end";
  }
  EXPECT_EQ(progress.last, 100u);
}

// The records of a run of samples taken both ways (the widest registers where the processor has
// them, and one by one) give the same samples, bit for bit, as the records say: present and
// missing mixed in every pattern, components that are not numbers, and a damaged flag in and
// around stretches, where both stop on it with the samples before it written.
TEST(SampleRecordsTest, BothWaysTakeEachRecordAsItIsAndStopAtADamagedFlag) {
  struct Case {
    const char* what;
    size_t count;
    bool (*present)(size_t);
    size_t damaged;  // the sample whose flag is damaged; `count` for none
  };
  const Case cases[] = {
      {"all present", 1000, [](size_t) { return true; }, 1000},
      {"all missing", 1000, [](size_t) { return false; }, 1000},
      {"one missing in each stretch", 480, [](size_t k) { return k % 16 != 7; }, 480},
      {"stretches of either, out of step", 700, [](size_t k) { return k / 23 % 2 == 0; }, 700},
      {"fewer than a stretch", 9, [](size_t k) { return k != 3; }, 9},
      {"damaged first flag", 64, [](size_t) { return true; }, 0},
      {"damaged last flag of a stretch", 64, [](size_t) { return true; }, 31},
      {"damaged flag amid missing", 64, [](size_t) { return false; }, 40},
      {"damaged flag in the tail", 70, [](size_t) { return true; }, 66},
  };
  const float nan_bits = std::bit_cast<float>(0x7fc01234u);
  const auto components = [&](size_t k) -> std::array<float, 3> {
    return {static_cast<float>(k) * 0.25f, k % 5 == 0 ? nan_bits : -static_cast<float>(k),
            k % 3 == 0 ? -0.0f : 1e-40f * static_cast<float>(k)};
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (size_t k = 0; k < c.count; ++k) {
      const bool present = c.present(k);
      bytes += k == c.damaged ? 'X' : present ? 'T' : 'F';
      if (present) {
        const std::array<float, 3> xyz = components(k);
        bytes.append(reinterpret_cast<const char*>(xyz.data()), 12);
      }
    }
    const size_t used = bytes.size();
    bytes.resize(c.count * sample_records::kMostBytes, 'F');
    for (const bool widest : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (widest ? " (widest)" : " (one by one)"));
      std::vector<sample_records::Sample> out(c.count, {1.0f, 2.0f, 3.0f});
      const char* at = bytes.data();
      const size_t taken = sample_records::Take(at, out.data(), c.count, widest);
      const size_t expected = std::min(c.damaged, c.count);
      ASSERT_EQ(taken, expected);
      // Where the records end, or on the damaged flag.
      size_t end = 0;
      for (size_t k = 0; k < expected; ++k) end += c.present(k) ? 13 : 1;
      EXPECT_EQ(static_cast<size_t>(at - bytes.data()), c.damaged < c.count ? end : used);
      // Passing over the records without taking them stops at the same place.
      const char* passed = bytes.data();
      EXPECT_EQ(sample_records::Measure(passed, c.count, widest), expected);
      EXPECT_EQ(passed, at);
      int wrong = 0;
      for (size_t k = 0; k < expected; ++k) {
        for (size_t i = 0; i < 3; ++i) {
          const uint32_t got = std::bit_cast<uint32_t>(out[k][i]);
          if (c.present(k))
            wrong += got != std::bit_cast<uint32_t>(components(k)[i]);
          else
            wrong += !std::isnan(out[k][i]);
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Samples and deviations read back to the last bit whatever their pattern of present and missing,
// through the byte stream a report is opened through: stretches all present or all missing, one
// missing amid present ones and the reverse, alternating, fewer than a stretch, and records ending
// at the ends of the stream's blocks (the series follow one another, of lengths that shift them,
// in a file of many blocks). The samples are looked at only once the file has gone. A flag other
// than 'T' or 'F' inside a long stretch of present or of missing samples still fails the read, and
// the samples before it stay as read.
TEST_F(TimeVectorsTest, Record_SamplesOfEveryPatternReadBackToTheLastBit) {
  struct Pattern {
    const char* what;
    bool (*present)(int);
    int frames;
  };
  const Pattern patterns[] = {
      {"all present", [](int) { return true; }, 1000},
      {"all missing", [](int) { return false; }, 1000},
      {"one missing amid present", [](int f) { return f != 37; }, 200},
      {"one present amid missing", [](int f) { return f == 37; }, 200},
      {"alternating", [](int f) { return f % 2 == 0; }, 300},
      {"stretches of either", [](int f) { return f / 23 % 2 == 0; }, 3000},
      {"fewer than a stretch", [](int f) { return f != 3; }, 7},
  };
  // Components of many bit patterns: fractions, tiny and large numbers, negative zero.
  const auto point = [](int r, int f) -> std::array<float, 3> {
    return {static_cast<float>(r) * 1000.0f + static_cast<float>(f) * 0.1f,
            -static_cast<float>(f) * 1e-30f, f % 3 == 0 ? -0.0f : 1e7f + static_cast<float>(f)};
  };
  constexpr int kRounds = 80;
  const std::string file = home().file("patterns.bin");
  // Every third series also holds deviations: its components halved.
  const auto has_deviations = [](int r, const Pattern& p) { return (r + p.frames) % 3 == 0; };
  {
    std::ofstream out(file, std::ios::binary);
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    for (int r = 0; r < kRounds; ++r) {
      for (const Pattern& p : patterns) {
        VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
        const int frames = p.frames + r;
        for (int f = 0; f < frames; ++f) {
          const std::array<float, 3> c = point(r, f);
          std::unique_ptr<VType> spread;
          if (has_deviations(r, p)) spread = V(c[0] / 2, c[1] / 2, c[2] / 2, U("m"));
          if (p.present(f))
            series->SetValueAt(f, V(c[0], c[1], c[2], U("m")), std::move(spread));
          else
            series->SetValueAt(f, std::make_unique<VVector>(), std::move(spread));
        }
        series->Write(stream);
      }
    }
    stream.Flush();
  }
  ASSERT_GT(std::filesystem::file_size(file),
            VReadAheadFile::kReadAheadFrom + 2 * VReadAheadFile::kBlockBytes);
  const auto bits = [](double component) {
    return std::bit_cast<uint32_t>(static_cast<float>(component));
  };
  // Read with a thread reading ahead (a series may then take its samples from the file's bytes
  // at its first use) and on one processor (each block read in turn, the samples taken at once),
  // every series first and the samples looked at only after the file has gone.
  for (const bool one_processor : {false, true}) {
    SCOPED_TRACE(one_processor ? "on one processor" : "read ahead");
    std::vector<VRef<VDataTimeVectors>> copies;
    {
      std::unique_ptr<plat::testkit::OneProcessor> pinned;
      if (one_processor) pinned = std::make_unique<plat::testkit::OneProcessor>();
      VReadAheadFile blocks(file);
      EXPECT_EQ(blocks.reads_ahead(), !one_processor);
      std::istream in(&blocks);
      VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
      for (int r = 0; r < kRounds; ++r) {
        for (size_t k = 0; k < std::size(patterns); ++k) {
          copies.push_back(MakeRef<VDataTimeVectors>());
          copies.back()->Read(stream);
        }
      }
    }
    size_t next = 0;
    for (int r = 0; r < kRounds; ++r) {
      for (const Pattern& p : patterns) {
        const VDataTimeVectors& copy = *copies[next++];
        const int frames = p.frames + r;
        ASSERT_EQ(copy.GetValueCount(), frames) << p.what << " " << r;
        ASSERT_EQ(copy.HasDeviation(), has_deviations(r, p)) << p.what << " " << r;
        int wrong = 0;
        for (int f = 0; f < frames; ++f) {
          const VType& value = copy.GetValueAt(f);
          const std::array<float, 3> c = point(r, f);
          if (value.IsSet() != p.present(f)) {
            ++wrong;
          } else if (value.IsSet()) {
            const C3Vector v = value.AsVVector().GetVector();
            wrong += bits(v.x) != std::bit_cast<uint32_t>(c[0]) ||
                     bits(v.y) != std::bit_cast<uint32_t>(c[1]) ||
                     bits(v.z) != std::bit_cast<uint32_t>(c[2]);
          }
          if (has_deviations(r, p)) {
            const VType& spread = copy.GetDeviationAt(f);
            wrong += !spread.IsSet() || spread.AsVVector().GetVector().x != c[0] / 2;
          }
        }
        EXPECT_EQ(wrong, 0) << p.what << " " << r;
      }
    }
  }

  // A damaged flag at frame 500 of a series all present, and of one all missing.
  for (const bool present : {true, false}) {
    VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
    for (int f = 0; f < 1000; ++f) {
      if (present)
        series->SetValueAt(f, V(f, 1, 2, U("m")), nullptr);
      else
        series->SetValueAt(f, std::make_unique<VVector>(), nullptr);
    }
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      series->Write(stream);
      stream.Flush();
    }
    std::string bytes = out.str();
    size_t flag = 0;
    if (present) {
      const float components[3] = {500.0f, 1.0f, 2.0f};
      flag = bytes.find("T" + std::string(reinterpret_cast<const char*>(components), 12));
    } else {
      flag = bytes.find(std::string(1000, 'F'));
      if (flag != std::string::npos) flag += 500;
    }
    ASSERT_NE(flag, std::string::npos);
    VRef<VDataTimeVectors> copy = ReadWithDamagedFlag(bytes, flag);
    EXPECT_EQ(copy->GetValueAt(499).IsSet(), present);
    if (present) {
      EXPECT_DOUBLE_EQ(copy->GetValueAt(499).AsVVector().GetVector().x, 499.0);
    }
    for (int f = 500; f < 1000; ++f) EXPECT_FALSE(copy->GetValueAt(f).IsSet()) << f;
  }
}

// A series read from a report's file takes its samples from the file's bytes at its first use,
// also after the file has gone: whatever is done first with it (nothing, a sample set or cleared,
// a curve combined in, every sample cleared, an interpolation), the series ends as one read from
// the same record at once, and its record is written again byte for byte.
TEST_F(TimeVectorsTest, Record_ASeriesReadFromAFileIsTheSameWhateverIsDoneFirst) {
  struct Step {
    const char* what;
    void (*apply)(VDataTimeVectors&);
  };
  const Step steps[] = {
      {"nothing", [](VDataTimeVectors&) {}},
      {"a sample set", [](VDataTimeVectors& s) { s.SetValueAt(3, V(7, 8, 9, U("m")), nullptr); }},
      {"a sample cleared",
       [](VDataTimeVectors& s) { s.SetValueAt(4, std::make_unique<VVector>(), nullptr); }},
      {"a sample stored past the end",
       [](VDataTimeVectors& s) { s.StoreSample(500, VVector(1, 2, 3, U("m"))); }},
      {"a curve combined in (where deviations are held)",
       [](VDataTimeVectors& s) {
         if (!s.HasDeviation()) return;
         s.SetPopulation(2);
         s.AccumulateAt(6, VVector(1, 1, 1, U("m")), 1, nullptr, true);
       }},
      {"every sample cleared", [](VDataTimeVectors& s) { s.ClearValues(); }},
      {"an interpolation",
       [](VDataTimeVectors& s) { EXPECT_TRUE(s.InterpolatedValueAtTime(0.105, false).IsSet()); }},
  };
  // Series of 200 frames, some samples missing, every other one with deviations.
  const auto make = [](int k) {
    VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
    Sample(*series);
    series->SetName("M" + std::to_string(k));
    for (int f = 0; f < 200; ++f) {
      std::unique_ptr<VType> spread;
      if (k % 2 == 1) spread = V(0.5, 0.25, f, U("m"));
      if ((f + k) % 17 == 0)
        series->SetValueAt(f, std::make_unique<VVector>(), std::move(spread));
      else
        series->SetValueAt(f, V(k, f * 0.5, -f, U("m")), std::move(spread));
    }
    return series;
  };
  const auto record = [](VDataTimeVectors& series) { return recordtest::WriteRecord(series); };
  // A file of many series, large enough to be read ahead in blocks.
  constexpr int kSeries = 1200;
  const std::string file = home().file("series.bin");
  std::vector<std::string> records;
  {
    std::ofstream out(file, std::ios::binary);
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    for (int k = 0; k < kSeries; ++k) {
      VRef<VDataTimeVectors> series = make(k);
      records.push_back(record(*series));
      series->Write(stream);
    }
    stream.Flush();
  }
  ASSERT_GT(std::filesystem::file_size(file), VReadAheadFile::kReadAheadFrom);
  std::vector<VRef<VDataTimeVectors>> read;
  {
    VReadAheadFile blocks(file);
    std::istream in(&blocks);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    for (int k = 0; k < kSeries; ++k) {
      read.push_back(MakeRef<VDataTimeVectors>());
      read.back()->Read(stream);
    }
  }
  for (int k = 0; k < kSeries; ++k) {
    const Step& step = steps[static_cast<size_t>(k) % std::size(steps)];
    SCOPED_TRACE(std::string(step.what) + ", series " + std::to_string(k));
    // The same record read at once, from memory.
    std::istringstream in(records[static_cast<size_t>(k)]);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    VRef<VDataTimeVectors> at_once = MakeRef<VDataTimeVectors>();
    at_once->Read(stream);
    step.apply(*read[static_cast<size_t>(k)]);
    step.apply(*at_once);
    const std::string written = record(*read[static_cast<size_t>(k)]);
    EXPECT_TRUE(written == record(*at_once));
    if (std::string(step.what) == "nothing") {
      EXPECT_TRUE(written == records[static_cast<size_t>(k)]);
    }
  }
}

// A save counts the bytes of its records before it writes them (VObjectByteCounter): the count
// of a series is the size of its record, whatever its samples' pattern and number, a sample whose
// x is not a number is missing whatever its other components, and one whose x is a number is
// present whatever they are.
TEST_F(TimeVectorsTest, Record_TheByteCountIsTheRecordsSizeForEveryPatternAndLength) {
  const struct {
    const char* what;
    std::array<float, 3> (*sample)(int);
  } patterns[] = {
      {"all present",
       [](int f) {
         return std::array<float, 3>{float(f), 1.0f, 2.0f};
       }},
      {"all missing",
       [](int) {
         return std::array<float, 3>{NAN, NAN, NAN};
       }},
      {"every third missing",
       [](int f) {
         return std::array<float, 3>{f % 3 == 0 ? NAN : float(f), 0.0f, 0.0f};
       }},
      {"only y or z not a number",
       [](int f) {
         return std::array<float, 3>{float(f), f % 2 ? NAN : 1.0f, f % 5 ? 2.0f : NAN};
       }},
      {"stretches of either",
       [](int f) {
         return std::array<float, 3>{f / 7 % 2 ? NAN : -float(f), 1e30f, -0.0f};
       }},
  };
  for (const auto& p : patterns) {
    for (const int frames : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 100, 1001}) {
      VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
      for (int f = 0; f < frames; ++f) {
        const std::array<float, 3> c = p.sample(f);
        series->SetValueAt(f, V(c[0], c[1], c[2], U("m")), nullptr);
      }
      const std::string record =
          tree_doubles::WriteRecord([&](VObjectStreamer& s) { series->Write(s); });
      VObjectByteCounter counter(nullptr);
      series->Write(counter);
      EXPECT_EQ(counter.GetByteCount(), record.size()) << p.what << ", " << frames << " frames";
    }
  }
}

TEST_F(TimeVectorsTest, Record_ASampleFlagOtherThanTrueOrFalseFails) {
  VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
  for (int f = 0; f < 40; ++f) series->SetValueAt(f, V(f, 0, 0, U("m")), nullptr);
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    series->Write(stream);
    stream.Flush();
  }
  std::string bytes = out.str();
  // The flag of the sample at frame 20: 'T' and its three components as floats.
  const float components[3] = {20.0f, 0.0f, 0.0f};
  const std::string sample = "T" + std::string(reinterpret_cast<const char*>(components), 12);
  const size_t flag = bytes.find(sample);
  ASSERT_NE(flag, std::string::npos);
  VRef<VDataTimeVectors> copy = ReadWithDamagedFlag(bytes, flag);
  // What was read before the damage stays; nothing past it is made up.
  EXPECT_DOUBLE_EQ(copy->GetValueAt(19).AsVVector().GetVector().x, 19.0);
  for (int f = 20; f < 40; ++f) EXPECT_FALSE(copy->GetValueAt(f).IsSet()) << f;
}

// A report's series keep their samples side by side in shared blocks: many series take few
// blocks, each series keeps its own samples whatever the others do, and a block goes with the
// last series in it.
TEST_F(TimeVectorsTest, Samples_ManySeriesShareBlocksThatGoWithTheirLastSeries) {
  const size_t before = VSampleBlocks::GetBlockCount();
  constexpr int kSeries = 2000;
  constexpr int kFrames = 10;
  const auto point = [](int s, int f) { return C3Vector(s, f, -s * f); };
  std::vector<VRef<VDataTimeVectors>> all;
  for (int s = 0; s < kSeries; ++s) {
    all.push_back(MakeRef<VDataTimeVectors>());
    for (int f = 0; f < kFrames; ++f) {
      const C3Vector p = point(s, f);
      all.back()->SetValueAt(f, V(p.x, p.y, p.z), s % 3 == 0 ? V(1, 2, 3) : nullptr);
    }
  }
  EXPECT_LT(VSampleBlocks::GetBlockCount() - before, 50u) << "far fewer blocks than series";

  // Every 400th series stays; the others go.
  std::vector<VRef<VDataTimeVectors>> kept;
  for (int s = 0; s < kSeries; s += 400) kept.push_back(all[static_cast<size_t>(s)]);
  all.clear();
  EXPECT_LE(VSampleBlocks::GetBlockCount(), before + kept.size() + 1);
  for (size_t k = 0; k < kept.size(); ++k) {
    const int s = static_cast<int>(k) * 400;
    EXPECT_EQ(kept[k]->HasDeviation(), s % 3 == 0) << s;
    for (int f = 0; f < kFrames; ++f) {
      ASSERT_TRUE(kept[k]->GetValueAt(f).IsSet()) << s << " " << f;
      EXPECT_EQ(kept[k]->GetValueAt(f).AsVVector().GetVector(), point(s, f)) << s << " " << f;
      if (s % 3 == 0) {
        EXPECT_EQ(kept[k]->GetDeviationAt(f).AsVVector().GetVector(), C3Vector(1, 2, 3));
      }
    }
  }
  kept.clear();
  EXPECT_LE(VSampleBlocks::GetBlockCount(), before + 1) << "only the block in use stays";

  // A large array is allocated alone.
  const size_t blocks = VSampleBlocks::GetBlockCount();
  void* large = VSampleBlocks::Allocate(VSampleBlocks::kLargestShared + 1);
  EXPECT_EQ(VSampleBlocks::GetBlockCount(), blocks);
  VSampleBlocks::Free(large, VSampleBlocks::kLargestShared + 1);
}

// Series read one report after another: the blocks a report's samples took wait for the next
// read, which maps no new memory, and each read gives the samples written.
TEST_F(TimeVectorsTest, Samples_BlocksOfAReportGoneServeTheNextRead) {
  constexpr int kSeries = 3000;
  constexpr int kFrames = 10;
  const auto point = [](int s, int f) {
    return C3Vector(static_cast<double>(s), static_cast<double>(f), 0.5 * s - f);
  };
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    for (int s = 0; s < kSeries; ++s) {
      VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
      Sample(*series);
      for (int f = 0; f < kFrames; ++f) {
        const C3Vector p = point(s, f);
        series->SetValueAt(f, V(p.x, p.y, p.z), nullptr);
      }
      series->Write(stream);
    }
    stream.Flush();
  }
  const std::string file = out.str();
  const auto read_all = [&file, &point] {
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    std::vector<VRef<VDataTimeVectors>> read;
    for (int s = 0; s < kSeries; ++s) {
      read.push_back(MakeRef<VDataTimeVectors>());
      read.back()->Read(stream);
    }
    for (int s = 0; s < kSeries; s += 97) {
      for (int f = 0; f < kFrames; ++f)
        EXPECT_EQ(read[static_cast<size_t>(s)]->GetValueAt(f).AsVVector().GetVector(), point(s, f));
    }
    return read;
  };

  const size_t held_before = VSampleBlocks::GetBlockCount();
  std::vector<VRef<VDataTimeVectors>> first = read_all();
  const size_t report_blocks = VSampleBlocks::GetBlockCount() - held_before;
  EXPECT_GE(report_blocks, 3u) << "the report fills several blocks";
  first.clear();
  EXPECT_GE(VSampleBlocks::GetKeptBlockCount(), report_blocks - 1) << "kept for the next read";
  // A read may start further into the block being taken from than the one before, and take one
  // block more; after a second read the pool holds enough for any next one.
  read_all().clear();
  const size_t mapped = VSampleBlocks::GetMappedBlockCount();
  for (int again = 0; again < 3; ++again) {
    read_all().clear();
    EXPECT_EQ(VSampleBlocks::GetMappedBlockCount(), mapped) << "a later read maps nothing new";
  }
}

// The pool keeps at most its bound of blocks done with and gives the rest back at once; the
// blocks it keeps go back on request. Under the address sanitizer a freed array is unreadable.
TEST_F(TimeVectorsTest, Samples_PoolKeepsAtMostItsBound) {
  constexpr size_t kArray = VSampleBlocks::kLargestShared;
  constexpr size_t kMostKept = VSampleBlocks::kMostKeptBytes / VSampleBlocks::kBlockBytes;
  const size_t arrays = (VSampleBlocks::kMostKeptBytes + 8 * VSampleBlocks::kBlockBytes) / kArray;
  std::vector<void*> taken;
  for (size_t k = 0; k < arrays; ++k) {
    taken.push_back(VSampleBlocks::Allocate(kArray));
    std::memset(taken.back(), static_cast<int>(k), kArray);
  }
  EXPECT_GT(VSampleBlocks::GetBlockCount(), kMostKept);
  for (size_t k = 0; k < arrays; ++k) {
    ASSERT_EQ(static_cast<unsigned char*>(taken[k])[kArray - 1], static_cast<unsigned char>(k));
  }
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_FALSE(__asan_address_is_poisoned(taken.front()));
#endif
  for (void* array : taken) VSampleBlocks::Free(array, kArray);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(taken.back())) << "a freed array cannot be read";
#endif
  EXPECT_LE(VSampleBlocks::GetKeptBlockCount(), kMostKept);
  EXPECT_EQ(VSampleBlocks::GetMappedBlockCount(),
            VSampleBlocks::GetBlockCount() + VSampleBlocks::GetKeptBlockCount());
  VSampleBlocks::ReleaseKeptBlocks();
  EXPECT_EQ(VSampleBlocks::GetKeptBlockCount(), 0u);
  EXPECT_EQ(VSampleBlocks::GetMappedBlockCount(), VSampleBlocks::GetBlockCount());
}

// Arrays above the shared size come from regions of their own: each keeps its own bytes, room let
// go is taken again by an array it fits, and once the arrays are gone at most the kept bound of
// regions stays mapped; those go back on request. Under the address sanitizer a freed array is
// unreadable.
TEST_F(TimeVectorsTest, Samples_LargeArraysComeFromRegionsThatGoBackWithThem) {
  VSampleBlocks::ReleaseKeptBlocks();
  const size_t before = VSampleBlocks::GetLargeMappedBytes();
  const size_t blocks = VSampleBlocks::GetBlockCount();
  constexpr size_t kArray = size_t{3} << 20;
  constexpr size_t kArrays = 12;
  std::vector<void*> taken;
  for (size_t k = 0; k < kArrays; ++k) {
    taken.push_back(VSampleBlocks::Allocate(kArray));
    std::memset(taken.back(), static_cast<int>(k), kArray);
  }
  EXPECT_EQ(VSampleBlocks::GetBlockCount(), blocks) << "no shared block holds them";
  EXPECT_GE(VSampleBlocks::GetLargeMappedBytes() - before, kArrays * kArray);
  // The room of an array let go, amid others, serves the next array it fits: letting go of one
  // and taking one again, over and over, maps nothing more.
  const size_t mapped = VSampleBlocks::GetLargeMappedBytes();
  size_t size = kArray;
  for (int round = 0; round < 100; ++round) {
    VSampleBlocks::Free(taken[5], size);
#if defined(__SANITIZE_ADDRESS__)
    if (round == 0) {
      EXPECT_TRUE(__asan_address_is_poisoned(taken[5])) << "a freed array is unreadable";
    }
#endif
    size = round % 2 == 0 ? kArray - 100 : kArray;
    taken[5] = VSampleBlocks::Allocate(size);
  }
  EXPECT_EQ(VSampleBlocks::GetLargeMappedBytes(), mapped);
  std::memset(taken[5], 5, size);
  for (size_t k = 0; k < kArrays; ++k) {
    const auto* bytes = static_cast<const unsigned char*>(taken[k]);
    ASSERT_EQ(bytes[0], static_cast<unsigned char>(k)) << k;
    ASSERT_EQ(bytes[kArray - 101], static_cast<unsigned char>(k)) << k;
  }
  for (size_t k = 0; k < kArrays; ++k) VSampleBlocks::Free(taken[k], k == 5 ? size : kArray);

  // More than the kept bound in arrays of a region each (only their ends are touched).
  constexpr size_t kLarge = size_t{32} << 20;
  const size_t large = VSampleBlocks::kMostKeptRegionBytes / kLarge + 3;
  std::vector<unsigned char*> held;
  for (size_t k = 0; k < large; ++k) {
    held.push_back(static_cast<unsigned char*>(VSampleBlocks::Allocate(kLarge)));
    held.back()[0] = held.back()[kLarge - 1] = static_cast<unsigned char>(k);
  }
  for (size_t k = 0; k < large; ++k) {
    ASSERT_EQ(held[k][0], static_cast<unsigned char>(k));
    ASSERT_EQ(held[k][kLarge - 1], static_cast<unsigned char>(k));
  }
  EXPECT_GE(VSampleBlocks::GetLargeMappedBytes(), before + large * kLarge);
  for (unsigned char* array : held) VSampleBlocks::Free(array, kLarge);
  EXPECT_LE(VSampleBlocks::GetLargeMappedBytes(), before + VSampleBlocks::kMostKeptRegionBytes);
  VSampleBlocks::ReleaseKeptBlocks();
  EXPECT_EQ(VSampleBlocks::GetLargeMappedBytes(), before);
}

// Threads take arrays side by side and let go of each other's: every array keeps its own
// samples, and once the threads have ended no block is held for them.
TEST_F(TimeVectorsTest, Samples_ArraysOfManyThreads) {
  constexpr int kThreads = 4;
  constexpr int kArrays = 3000;
  using Samples = std::vector<std::array<float, 3>, VSampleAllocator<std::array<float, 3>>>;
  const size_t held_before = VSampleBlocks::GetBlockCount();
  std::vector<std::vector<Samples>> made(kThreads);
  const auto fill = [&made](int t) {
    for (int k = 0; k < kArrays; ++k) {
      Samples& samples = made[static_cast<size_t>(t)].emplace_back(static_cast<size_t>(1 + k % 40));
      for (size_t f = 0; f < samples.size(); ++f) {
        samples[f] = {static_cast<float>(t), static_cast<float>(k), static_cast<float>(f)};
      }
    }
  };
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(fill, t);
    for (std::thread& thread : threads) thread.join();
  }
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kArrays; ++k) {
      const Samples& samples = made[static_cast<size_t>(t)][static_cast<size_t>(k)];
      ASSERT_EQ(samples.size(), static_cast<size_t>(1 + k % 40));
      const std::array<float, 3> last = {static_cast<float>(t), static_cast<float>(k),
                                         static_cast<float>(samples.size() - 1)};
      ASSERT_EQ(samples.back(), last) << t << " " << k;
    }
  }
  // Each thread lets go of the arrays another one made.
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&made, t] { made[static_cast<size_t>((t + 1) % kThreads)].clear(); });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(VSampleBlocks::GetBlockCount(), held_before);
}

TEST_F(TimeVectorsTest, MarkerMass_OfZeroCountsAsNone) {
  VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
  series->SetMarkerMass(VDouble(0.0, U("kg")));
  EXPECT_FALSE(series->GetMass().IsSet());
}

TEST_F(TimeVectorsTest, AccumulateAt_CombinesEachComponent) {
  VRef<VDataTimeVectors> average = MakeRef<VDataTimeVectors>();
  average->AccumulateAt(0, VVector(10, 0, 2), 1, nullptr, true);
  average->SetPopulation(1);
  average->AccumulateAt(0, VVector(20, 0, 4), 1, nullptr, true);
  EXPECT_EQ(average->GetValueAt(0).AsVVector().GetVector(), C3Vector(15, 0, 3));
  average->SetPopulation(2);
  average->AccumulateAt(0, VVector(20, 0, 4), 1, nullptr, false);
  EXPECT_EQ(average->GetValueAt(0).AsVVector().GetVector(), C3Vector(10, 0, 2));
  EXPECT_EQ(average->GetDeviationAt(0).AsVVector().GetVector(), C3Vector(0, 0, 0));
}

// An average point that cannot take a sample in or out becomes missing instead of keeping a
// mean that still counts the curve taken out (or never counted the one put in).
TEST_F(TimeVectorsTest, AccumulateAt_MakesAPointItCannotCombineMissing) {
  struct Case {
    const char* what;
    bool stored;    // the average holds a sample at the point
    bool incoming;  // the sample combined is set
    bool add;
  };
  const Case cases[] = {
      {"taking out a sample without value", true, false, false},
      {"putting in a sample without value", true, false, true},
      {"putting in over a missing point", false, true, true},
      {"taking out of a missing point", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VRef<VDataTimeVectors> average = MakeRef<VDataTimeVectors>();
    if (c.stored)
      average->SetValueAt(0, V(15, 0, 3), V(5, 0, 1));
    else
      average->SetValueAt(0, std::make_unique<VVector>(), std::make_unique<VVector>());
    average->SetPopulation(2);
    const VVector incoming = c.incoming ? VVector(20, 0, 4) : VVector();
    average->AccumulateAt(0, incoming, 1, nullptr, c.add);
    EXPECT_FALSE(average->GetValueAt(0).IsSet());
    EXPECT_FALSE(average->GetDeviationAt(0).IsSet());
    EXPECT_EQ(average->GetValueCount(), 1);
  }
}

}  // namespace

#include "datamodel/VTreeNode.h"
#include "platform/prompt/Requests.h"

namespace {

TEST_F(TimeVectorsTest, RecentreOn_AsksAndMakesTheOthersRelative) {
  VRef<VTreeNode> folder = MakeRef<VTreeNode>();
  VRef<VDataTimeVectors> centre = MakeRef<VDataTimeVectors>();
  centre->SetName("CentreO");
  centre->SetValueAt(0, V(10, 20, 30, U("mm")), nullptr);
  centre->SetValueAt(1, V(11, 20, 30, U("mm")), nullptr);
  VRef<VDataTimeVectors> other = MakeRef<VDataTimeVectors>();
  other->SetName("Toe");
  other->SetValueAt(0, V(15, 20, 30, U("mm")), nullptr);
  other->SetValueAt(2, V(1, 1, 1, U("mm")), nullptr);
  folder->AddData(centre.get());
  folder->AddData(other.get());

  prompts()
      .expect_message_box()
      .with_text("on trajectory CentreO?")
      .answer(plat::prompt::kAnswerNo);
  EXPECT_FALSE(centre->RecentreOn());
  EXPECT_NEAR(centre->GetValueAt(0).AsVVector().GetVector().x, 10, 1e-6);

  prompts().expect_message_box().with_text("recenter").answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(centre->RecentreOn());
  EXPECT_EQ(centre->GetValueAt(0).AsVVector().GetVector(), C3Vector(0, 0, 0));
  EXPECT_EQ(centre->GetValueAt(1).AsVVector().GetVector(), C3Vector(0, 0, 0));
  EXPECT_NEAR(other->GetValueAt(0).AsVVector().GetVector().x, 5, 1e-6);
  EXPECT_NEAR(other->GetValueAt(0).AsVVector().GetVector().y, 0.0, 1e-6);
  EXPECT_NEAR(other->GetValueAt(2).AsVVector().GetVector().x, 1, 1e-6) << "no centre there";
}

TEST_F(TimeVectorsTest, RecentreOn_LeavesAnglesAlone) {
  VRef<VDataTimeVectors> angles = MakeRef<VDataTimeVectors>();
  angles->SetValueAt(0, V(1, 2, 3, U("deg")), nullptr);
  EXPECT_FALSE(angles->RecentreOn());
}

int PopupAt(const plat::menu::Menu& menu, const std::string& title) {
  for (int i = 0; i < menu.count(); ++i) {
    if (menu.sub_menu(i) != nullptr && menu.item_at(i)->text == title) return i;
  }
  return -1;
}

// A marker's menu in the data bar shows it in a graph (its components) or in the workspace
// (the default); an angle has no object to show, and without an open report neither applies.
TEST_F(TimeVectorsTest, ContextMenu_OffersComponentsAndShowObjectWhileAReportIsOpen) {
  using namespace plat::menu;
  tree_doubles::TestServices services;
  ScopedDataModelServices scoped(services);
  VDataSource source;
  VRef<VDataTimeVectors> marker = MakeRef<VDataTimeVectors>();
  marker->SetName("LASI");
  Sample(*marker);
  marker->SetValueAt(0, V(0.1, 0.2, 0.3, U("m")), nullptr);
  VRef<VDataTimeVectors> angle = MakeRef<VDataTimeVectors>();
  angle->SetName("LKneeAngles");
  Sample(*angle);
  angle->SetValueAt(0, V(10, 20, 30, U("deg")), nullptr);

  Menu closed;
  marker->BuildContextMenu(closed);
  EXPECT_EQ(closed.position_of(32790), -1) << "no report to show it in";
  EXPECT_EQ(PopupAt(closed, "Components"), -1);

  services.active = &source;
  Menu menu;
  marker->BuildContextMenu(menu);
  EXPECT_EQ(menu.text(32790, kByCommand), "Show Object");
  EXPECT_EQ(menu.default_item(false, 0), 32790u);
  EXPECT_FALSE(menu.state(32790, kByCommand) & kGrayed);
  const int components = PopupAt(menu, "Components");
  ASSERT_GE(components, 0);
  const Menu* popup = menu.sub_menu(components);
  ASSERT_NE(popup, nullptr);
  EXPECT_GE(popup->position_of(32883), 0) << "the first component";
  EXPECT_GE(popup->position_of(32885), 0) << "the third component";
  EXPECT_GE(popup->position_of(32879), 0) << "all components at once";

  Menu angles;
  angle->BuildContextMenu(angles);
  EXPECT_EQ(angles.position_of(32790), -1);
  EXPECT_GE(PopupAt(angles, "Components"), 0);
  services.active = nullptr;
}

// The filtered derivatives: a position series without deviations offers positions, velocities
// and accelerations, an angle series their angular kinds; an averaged position (with deviations)
// offers none.
TEST_F(TimeVectorsTest, ContextMenu_OffersTheFilteredPopupOfItsKind) {
  using namespace plat::menu;
  tree_doubles::TestServices services;
  ScopedDataModelServices scoped(services);
  VDataSource source;
  services.active = &source;
  const auto filtered = [](VDataTimeVectors& series) -> std::vector<std::string> {
    Menu menu;
    series.BuildContextMenu(menu);
    const int at = PopupAt(menu, "Filtered");
    std::vector<std::string> kinds;
    if (at < 0) return kinds;
    const Menu* popup = menu.sub_menu(at);
    for (int i = 0; i < popup->count(); ++i) kinds.push_back(popup->item_at(i)->text);
    return kinds;
  };
  VRef<VDataTimeVectors> marker = MakeRef<VDataTimeVectors>();
  Sample(*marker);
  marker->SetValueAt(0, V(0.1, 0.2, 0.3, U("m")), nullptr);
  EXPECT_EQ(filtered(*marker),
            (std::vector<std::string>{"Positions", "Velocities", "Accelerations"}));
  VRef<VDataTimeVectors> angle = MakeRef<VDataTimeVectors>();
  Sample(*angle);
  angle->SetValueAt(0, V(10, 20, 30, U("deg")), nullptr);
  EXPECT_EQ(filtered(*angle),
            (std::vector<std::string>{"Angles", "Angular Velocities", "Angular Accelerations"}));
  VRef<VDataTimeVectors> averaged = MakeRef<VDataTimeVectors>();
  Sample(*averaged);
  averaged->SetValueAt(0, V(0.1, 0.2, 0.3, U("m")), V(0.01, 0.01, 0.01, U("m")));
  EXPECT_TRUE(filtered(*averaged).empty());
  services.active = nullptr;
}

}  // namespace
