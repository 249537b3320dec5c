/*
 * Writes small trials with C3DTestWriter, reads them through C3DRecorder and checks the callbacks
 * it noted as Call entries, each with a name, numbers and texts. Reading has a fixed order:
 * ReadHeader, then ReadParameterSection, which makes the definition callbacks, then
 * ReadDataSection, which makes the frame callbacks. ReadBytes runs the three for tests that need
 * no access in between. Expected ids count up from 100 in the order of the definitions, so a
 * definition added to a trial shifts the ids that come after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "fileio/c3d/C3DNumberFormat.h"
#include "fileio/c3d/VC3DMemoryInput.h"
#include "fileio/c3d/VC3DParameterSection.h"
#include "fileio/c3d/VFileC3D.h"
#include "fileio/tests/C3DRecorder.h"
#include "fileio/tests/C3DTestWriter.h"

using c3dtest::C3DRecorder;
using c3dtest::C3DTestWriter;
using c3dtest::Call;
using c3dtest::PointSample;

namespace {

// A trial of two markers and two analogue channels sampled twice per frame, three frames.
C3DTestWriter SmallTrial(int32_t processor, bool float_data, int16_t analog_used = 2) {
  C3DTestWriter w;
  w.processor = processor;
  w.floatData = float_data;
  // The coordinates in the frames below are multiples of 0.5, so integer storage keeps them
  // exactly (1.5 is stored as 3, -8.5 as -17) and one set of expected numbers serves both
  // storages.
  w.scale = 0.5f;
  w.firstFrame = 10;
  w.analogSamplesPerFrame = 2;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddInts("POINT", "USED", {2});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", {"LASI", "RASI"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("ANALOG", "USED", {analog_used});
  w.AddInts("ANALOG", "RATE", {100});
  w.AddStrings("ANALOG", "LABELS", {"EMG1", "EMG2"});
  w.AddFloats("ANALOG", "SCALE", {0.5f, 2.0f});
  w.AddFloats("ANALOG", "GEN_SCALE", {2.0f});
  w.AddInts("ANALOG", "OFFSET", {10, -4});
  w.AddStrings("ANALOG", "UNITS", {"V", "mV"});
  for (int f = 0; f < 3; ++f) {
    const float base = 100.0f * static_cast<float>(f);
    // The fourth value packs two things: for 0x1F05 the high byte gives the cameras and the low
    // byte 5 the residual, 5 x 0.5 = 2.5. A value of -1 marks the sample invalid, here the second
    // marker in the middle frame. The analogue values run channel by channel within a sample: both
    // channels of the first sample, then both of the second.
    w.AddFrame({{base + 1.5f, -2.0f, 3.0f, 0x1F05},
                {base, 4.0f, -8.5f, f == 1 ? int16_t(-1) : int16_t(0)}},
               {20.0f + f, 6.0f, -30.0f, 0.0f});
  }
  return w;
}

// If the header is refused, all_frames keeps the caller's value, so a test should start it at the
// opposite of what it expects. The result of the parameter section is not looked at, and the data
// section is read either way.
std::unique_ptr<C3DRecorder> ReadBytes(const std::string& bytes, bool* all_frames = nullptr) {
  auto recorder = std::make_unique<C3DRecorder>();
  VC3DMemoryInput input(bytes);
  if (recorder->ReadHeader(input)) {
    recorder->ReadParameterSection(input);
    const bool complete = recorder->ReadDataSection(input);
    if (all_frames != nullptr) *all_frames = complete;
  }
  return recorder;
}

TEST(VFileC3D, EveryProcessorAndStorageGivesTheSameFrames) {
  for (int32_t processor = 1; processor <= 3; ++processor) {
    for (bool float_data : {false, true}) {
      SCOPED_TRACE(testing::Message() << "processor " << processor << " float " << float_data);
      bool complete = false;
      auto owner = ReadBytes(SmallTrial(processor, float_data).Write(), &complete);
      C3DRecorder& r = *owner;
      ASSERT_TRUE(r.IsHeaderValid());
      EXPECT_TRUE(complete);
      EXPECT_EQ(r.GetProcessor(), processor);
      EXPECT_EQ(r.IsFloatFormat(), float_data);
      EXPECT_FLOAT_EQ(r.GetFrameRate(), 50.0f);
      EXPECT_FLOAT_EQ(r.GetAnalogRate(), 100.0f);
      EXPECT_EQ(c3d::GetFileProcessor(), 0);

      const auto markers = r.Named("MarkerFrame");
      // Frame 11's second marker is invalid (fourth word -1): five samples of six.
      ASSERT_EQ(markers.size(), 5u);
      // Marker id, frame number, x, y, z, camera mask and residual. The mask leaves out bit 0x10,
      // so the stored 0x1F comes out as 0x0F.
      const std::vector<double> first{100, 10, 1.5, -2.0, 3.0, 0x0F, 2.5};
      EXPECT_EQ(markers[0].numbers, first);
      EXPECT_EQ(markers[1].numbers, (std::vector<double>{101, 10, 0, 4.0, -8.5, 0, 0}));
      // The order is by frame and then by marker. Index 2 is frame 11's first marker; its second
      // makes no call, so index 3 already belongs to frame 12.
      EXPECT_EQ(markers[2].numbers[1], 11);
      EXPECT_EQ(markers[4].numbers, (std::vector<double>{101, 12, 200, 4.0, -8.5, 0, 0}));

      // (v - offset) x SCALE x GEN_SCALE, samples numbered 2 x frame + sample.
      const auto analog = r.Named("AnalogFrame");
      // 3 frames x 2 samples x 2 channels. The invalid marker in frame 11 takes no analogue
      // samples away.
      ASSERT_EQ(analog.size(), 12u);
      EXPECT_EQ(analog[0].numbers, (std::vector<double>{102, 20, (20 - 10) * 1.0}));
      EXPECT_EQ(analog[1].numbers, (std::vector<double>{103, 20, (6 + 4) * 4.0}));
      EXPECT_EQ(analog[2].numbers, (std::vector<double>{102, 21, (-30 - 10) * 1.0}));
      EXPECT_EQ(analog[3].numbers, (std::vector<double>{103, 21, (0 + 4) * 4.0}));
      EXPECT_EQ(analog[8].numbers[2], (22 - 10) * 1.0);
    }
  }
}

// In a float file the fourth value is the sample's word as a number; some exporters write the
// bytes 00 7F 00 7F (1.7e38) there on every valid sample. The word is the value's low 16 bits,
// zero for a float that large: the sample is valid, without camera bits or residual.
TEST(VFileC3D, FourthValuesBeyondTheIntegerRangeKeepTheirLowWord) {
  C3DTestWriter w = SmallTrial(1, true);
  std::string bytes = w.Write();
  // These bytes are in the order of processor 1, which SmallTrial is asked for above; on another
  // processor they would be a different number. A float this large has just 24 significant bits,
  // all far above the lowest sixteen, so its low word is zero.
  const char large[4] = {0x00, 0x7F, 0x00, 0x7F};
  // Frame 10's two points: x, y, z and the fourth value, four bytes each.
  for (const size_t point : {0u, 1u}) bytes.replace(w.DataStart() + 16 * point + 12, 4, large, 4);
  auto owner = ReadBytes(bytes);
  const auto markers = owner->Named("MarkerFrame");
  ASSERT_EQ(markers.size(), 5u) << "only frame 11's sample marked -1 is invalid";
  // Replacing the fourth value also removes the mask 0x0F and residual 2.5 this marker has in the
  // unchanged trial.
  EXPECT_EQ(markers[0].numbers, (std::vector<double>{100, 10, 1.5, -2.0, 3.0, 0, 0}));
  EXPECT_EQ(markers[1].numbers, (std::vector<double>{101, 10, 0, 4.0, -8.5, 0, 0}));
}

// The word of a fourth value is the low 16 bits of its whole part, read as two's complement,
// on both sides of the 16-bit range; what is not a number marks the sample invalid.
TEST(VFileC3D, SampleWordIsTheLowWordOfTheWholePart) {
  // A slow but plain reference for SampleWord. For -70000.5 the whole part is -70000; adding 2 x
  // 65536 gives 61072, which read as a signed word is -4464. In the same way 65535 becomes -1 and
  // 65536 becomes 0. The 64-bit step is wide enough for the largest value tried, 1e9.
  const auto low_word = [](double value) {
    const auto whole = static_cast<int64_t>(std::trunc(value));
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(whole) & 0xFFFF));
  };
  for (const float fourth :
       {-70000.5f, -32769.0f, -32768.5f, -32768.0f, -32767.0f, -300.25f, -1.0f, -0.5f, -0.0f, 0.0f,
        0.75f, 255.0f, 32767.5f, 32768.0f, 65535.0f, 65536.0f, 1e9f}) {
    EXPECT_EQ(VFileC3D::SampleWord(fourth), low_word(fourth)) << fourth;
  }
  // These two cannot go through low_word, since C++ leaves the conversion of NaN or infinity to an
  // integer undefined. A negative word is what marks a sample invalid, so its exact value does not
  // matter.
  EXPECT_LT(VFileC3D::SampleWord(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_LT(VFileC3D::SampleWord(std::numeric_limits<float>::infinity()), 0);
}

TEST(VFileC3D, CallbackOrderWithinAFrame) {
  auto owner = ReadBytes(SmallTrial(1, false).Write());
  C3DRecorder& r = *owner;
  std::vector<std::string> names;
  for (const Call& call : r.calls) {
    // Runs of the same callback are folded into one name, which leaves the order of the kinds:
    // definitions first, then in each frame the markers before the analogue samples.
    if (names.empty() || names.back() != call.name) names.push_back(call.name);
  }
  const std::vector<std::string> expected{"Marker",      "AnalogChannel", "MarkerFrame",
                                          "AnalogFrame", "MarkerFrame",   "AnalogFrame",
                                          "MarkerFrame", "AnalogFrame"};
  EXPECT_EQ(names, expected);
  // Header, thirteen records, three frames.
  EXPECT_EQ(r.progressCalls, 1 + 13 + 3);
}

TEST(VFileC3D, HeaderKeysAndRefusals) {
  const std::string good = SmallTrial(1, false).Write();
  struct Case {
    const char* what;
    size_t at;
    char value;
    bool valid;
  };
  // Word 150 lies at byte 2 x 149 = 298. Parameter block 90 would start at 89 x 512 = 45568, past
  // the end of this small file. The processor byte is the fourth byte of the parameter section,
  // yet a bad one is already refused by ReadHeader.
  const Case cases[] = {
      {"word 150 zero", 2 * 149, 0, true},       {"first key byte", 1, 0x51, false},
      {"parameter block 0", 0, 0, false},        {"parameter block past the end", 0, 90, false},
      {"processor byte X", 512 + 3, 'X', false},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    bytes[c.at] = c.value;
    // The case holds one byte, but word 150 is zero only when both of its bytes are.
    if (c.at == 2 * 149) bytes[c.at + 1] = 0;
    C3DRecorder r;
    VC3DMemoryInput input(bytes);
    EXPECT_EQ(r.ReadHeader(input), c.valid) << c.what;
    EXPECT_EQ(r.progressCalls, 1) << c.what;
    // A refused header leaves both start positions at 0, and the later steps then fail by
    // themselves without a callback, so a caller who goes on regardless gets no half-read trial.
    // Progress is still reported once for the refused header.
    if (!c.valid) {
      EXPECT_EQ(r.GetParameterStart(), 0) << c.what;
      EXPECT_EQ(r.GetDataStart(), 0) << c.what;
      EXPECT_NE(r.ReadParameterSection(input), 0) << c.what;
      EXPECT_FALSE(r.ReadDataSection(input)) << c.what;
      EXPECT_TRUE(r.calls.empty()) << c.what;
    }
  }
  C3DRecorder r;
  // 300 bytes end inside the 512-byte header block, so even an otherwise good header is refused.
  VC3DMemoryInput short_file(good.substr(0, 300));
  EXPECT_FALSE(r.ReadHeader(short_file));
}

TEST(VFileC3D, FileWithoutHeaderEventKeyIsReadOnEveryProcessor) {
  for (int32_t processor = 1; processor <= 3; ++processor) {
    C3DTestWriter w = SmallTrial(processor, true);
    // Without this key the processor has to be known from elsewhere in the file. Float data make a
    // wrong choice visible, as the number format differs between processors and not just the byte
    // order.
    w.word150 = 0;
    auto owner = ReadBytes(w.Write());
    C3DRecorder& r = *owner;
    EXPECT_TRUE(r.IsHeaderValid()) << processor;
    EXPECT_EQ(r.Named("MarkerFrame").size(), 5u) << processor;
  }
}

TEST(VFileC3D, ScaleZeroGivesIntegerDataAtTheOrigin) {
  C3DTestWriter w = SmallTrial(1, false);
  std::string bytes = w.Write();
  // Bytes 12 to 15 hold the scale. A negative scale stands for float data, so zero counts as
  // integer data, and the stored integers times 0 put the coordinates at the origin.
  bytes.replace(12, 4, std::string(4, '\0'));
  auto owner = ReadBytes(bytes);
  C3DRecorder& r = *owner;
  EXPECT_FALSE(r.IsFloatFormat());
  for (const Call& call : r.Named("MarkerFrame")) {
    EXPECT_EQ(call.numbers[2], 0.0);
    EXPECT_EQ(call.numbers[4], 0.0);
  }
}

TEST(VFileC3D, AnalogueFormatScaleAndOffsetRules) {
  struct Case {
    const char* what;
    bool unsigned_format;
    bool gen_scale;
    bool scale;
    bool labels;
    int16_t stored;
    int16_t offset;
    double expected;
  };
  // GEN_SCALE is 3.0 where present, so the full factor is 0.5 x 3.0 = 1.5. Unsigned format applies
  // to the offset as well as the sample: -1 and -2 become 65535 and 65534, a difference of 1. A
  // missing GEN_SCALE counts as 1, but a missing SCALE makes the whole factor 1, GEN_SCALE
  // included: 8 stays 8 and does not become 24. Without LABELS the channel is still reported.
  const Case cases[] = {
      {"signed by default", false, true, true, true, -1, 0, -1 * 0.5 * 3.0},
      {"unsigned when stated", true, true, true, true, -1, 0, 65535 * 0.5 * 3.0},
      {"unsigned offset", true, true, true, true, -1, -2, (65535.0 - 65534.0) * 1.5},
      {"signed offset", false, true, true, true, 5, -2, 7 * 1.5},
      {"no GEN_SCALE", false, false, true, true, 8, 0, 8 * 0.5},
      {"no SCALE", false, true, false, true, 8, 0, 8.0},
      {"no LABELS", false, true, true, false, 8, 0, 8 * 1.5},
  };
  for (const Case& c : cases) {
    C3DTestWriter w;
    w.AddGroup("ANALOG");
    w.AddInts("ANALOG", "USED", {1});
    if (c.labels) w.AddStrings("ANALOG", "LABELS", {"CH1"});
    if (c.unsigned_format) w.AddStrings("ANALOG", "FORMAT", {"UNSIGNED"});
    if (c.scale) w.AddFloats("ANALOG", "SCALE", {0.5f});
    if (c.gen_scale) w.AddFloats("ANALOG", "GEN_SCALE", {3.0f});
    w.AddInts("ANALOG", "OFFSET", {c.offset});
    // No points and one analogue value, so exactly one AnalogFrame call is expected per case.
    w.AddFrame({}, {static_cast<float>(c.stored)});
    auto owner = ReadBytes(w.Write());
    C3DRecorder& r = *owner;
    const auto analog = r.Named("AnalogFrame");
    ASSERT_EQ(analog.size(), 1u) << c.what;
    EXPECT_DOUBLE_EQ(analog[0].numbers[2], c.expected) << c.what;
  }
}

TEST(VFileC3D, ShortFloatFileHoldsAnalogueWords) {
  C3DTestWriter w = SmallTrial(2, true);
  // The points stay floats while the analogue samples take two bytes. A frame then has 2 x 16 + 4
  // x 2 = 40 bytes in place of 48, and three frames have 120 in place of 144.
  w.analogAsWords = true;
  bool complete = false;
  auto owner = ReadBytes(w.Write(), &complete);
  C3DRecorder& r = *owner;
  EXPECT_TRUE(complete);
  EXPECT_EQ(r.Named("MarkerFrame")[0].numbers[2], 1.5);
  const auto analog = r.Named("AnalogFrame");
  ASSERT_EQ(analog.size(), 12u);
  // The same physical values as in a file with float samples: (20 - 10) x 1 and (6 + 4) x 4.
  // Reading the words as floats would give other numbers and misplace the frames that follow.
  EXPECT_EQ(analog[0].numbers[2], 10.0);
  EXPECT_EQ(analog[1].numbers[2], 40.0);
}

TEST(VFileC3D, TruncatedFileStopsAtTheLastWholeFrame) {
  const std::string bytes = SmallTrial(1, false).Write();
  // Starts as true so that the check below proves the reader set it to false. A frame is 2 x 8 + 4
  // x 2 = 24 bytes here, so cutting 10 leaves 14 bytes of the third one.
  bool complete = true;
  // Cut into the third frame.
  auto owner = ReadBytes(bytes.substr(0, bytes.size() - 10), &complete);
  C3DRecorder& r = *owner;
  EXPECT_FALSE(complete);
  const auto markers = r.Named("MarkerFrame");
  ASSERT_FALSE(markers.empty());
  // The first marker of frame 12 is still whole in the file, but a frame is reported as a unit:
  // none of its points or samples come out. Two frames of 2 x 2 analogue samples make the 8 below.
  EXPECT_EQ(markers.back().numbers[1], 11);
  EXPECT_EQ(r.Named("AnalogFrame").size(), 8u);
}

TEST(VFileC3D, FrameRangeFromTrialFields) {
  struct Case {
    std::vector<int16_t> start, end;
    uint32_t first, last;
  };
  // A field is two unsigned words, low word first: {-25536, 0} is 65536 - 25536 = 40000, and {1,
  // 1} is 1 + 65536 = 65537. The pair replaces the header's range 10 to 12 only when the start is
  // below the end; equal fields, as in the last case, fall back to the header too.
  const Case cases[] = {
      {{-25536, 0}, {-15536, 0}, 40000, 50000},  // words 40000 and 50000
      {{1, 1}, {2, 0}, 10, 12},                  // start 65537 not below end 2
      {{5, 0}, {5, 0}, 10, 12},
  };
  for (const Case& c : cases) {
    C3DTestWriter w = SmallTrial(1, false);
    w.AddGroup("TRIAL");
    w.AddInts("TRIAL", "ACTUAL_START_FIELD", c.start);
    w.AddInts("TRIAL", "ACTUAL_END_FIELD", c.end);
    C3DRecorder r;
    VC3DMemoryInput input(w.Write());
    // The range depends on both steps: the header gives the fallback and the TRIAL group may
    // replace it. The data section is not read, so the far larger ranges need no matching frames.
    ASSERT_TRUE(r.ReadHeader(input));
    ASSERT_EQ(r.ReadParameterSection(input), 0);
    EXPECT_EQ(r.GetFirstFrame(), c.first);
    EXPECT_EQ(r.GetLastFrame(), c.last);
  }
}

TEST(VFileC3D, NoFramesWhenFirstIsAfterLast) {
  C3DTestWriter w = SmallTrial(1, false);
  std::string bytes = w.Write();
  bytes[6] = 20;  // first frame 20, last frame 12
  bool complete = false;
  auto owner = ReadBytes(bytes, &complete);
  C3DRecorder& r = *owner;
  // An empty range is a complete read, not a failure: no frame was expected, so none is missing.
  EXPECT_TRUE(complete);
  EXPECT_TRUE(r.Named("MarkerFrame").empty());
  EXPECT_TRUE(r.Named("AnalogFrame").empty());
}

TEST(VFileC3D, PointsBeyondThePointTableMakeNoCallback) {
  C3DTestWriter w = SmallTrial(1, false);
  // POINT:USED says 2; claim 5 points stored per frame over the same bytes.
  w.headerPointCount = 5;
  auto owner = ReadBytes(w.Write());
  C3DRecorder& r = *owner;
  // Point ids 100 and 101 are the two entries of the point table. The other three stored points
  // count towards the size of a frame but have no entry, so they must be passed over and not
  // looked up.
  for (const Call& call : r.Named("MarkerFrame")) EXPECT_LE(call.numbers[0], 101);
}

TEST(VFileC3D, LayoutsThatDoNotFitTheFileReadNoFrames) {
  struct Case {
    const char* what;
    int16_t analog_used;
    uint16_t samples_per_frame;
    int32_t data_block;  // header word 9; -1000 leaves it as written
  };
  // A count of -1 is the unsigned word 65535. 30000 channels x 60000 samples are 1.8e9 values, or
  // 3.6e9 bytes per frame as words, more than a signed 32-bit number holds, so the size must be
  // checked without wrapping.
  const Case cases[] = {
      {"65535 channels", -1, 2, -1000},
      {"channels x samples beyond the file", 30000, 60000, -1000},
      {"data block 0", 2, 2, 0},
      {"data block -5", 2, 2, -5},
      {"data block past the end", 2, 2, 4000},
  };
  for (const Case& c : cases) {
    C3DTestWriter w = SmallTrial(1, false, c.analog_used);
    w.analogSamplesPerFrame = c.samples_per_frame;
    std::string bytes = w.Write();
    if (c.data_block != -1000) {
      // Header word 9 lies at bytes 16 and 17, low byte first on processor 1. Block -5 is stored
      // as 65531, and block 4000 would start at 3999 x 512 = 2047488.
      const auto word = static_cast<uint16_t>(c.data_block);
      bytes[16] = static_cast<char>(word & 0xFF);
      bytes[17] = static_cast<char>(word >> 8);
    }
    bool complete = true;
    auto owner = ReadBytes(bytes, &complete);
    // The header itself is accepted, and the layout fails later, when the frames are read. A valid
    // header therefore does not promise that there are frames to read.
    EXPECT_TRUE(owner->IsHeaderValid()) << c.what;
    EXPECT_TRUE(owner->Named("MarkerFrame").empty()) << c.what;
    EXPECT_FALSE(complete) << c.what;
  }
}

TEST(VFileC3D, EventsAndContexts) {
  C3DTestWriter w;
  w.AddGroup("EVENT_CONTEXT");
  w.AddGroup("EVENT");
  // Four contexts are stated, but the third repeats Left and the fourth has no label, so two are
  // made. The arrays are still matched by position: icon and colour of Right stand at index 1.
  w.AddInts("EVENT_CONTEXT", "USED", {4});
  w.AddStrings("EVENT_CONTEXT", "LABELS", {"Left", "Right", "Left", ""});
  w.AddStrings("EVENT_CONTEXT", "DESCRIPTIONS", {"left side", "right side"});
  w.AddInts("EVENT_CONTEXT", "ICON_IDS", {3, -2, 0, 0});
  w.AddInts("EVENT_CONTEXT", "COLOURS", {255, 0, 0, 0x1FF, 128, 2}, {3, 2});
  w.AddInts("EVENT", "USED", {2});
  w.AddStrings("EVENT", "LABELS", {"Foot Strike", "Foot Off"});
  w.AddStrings("EVENT", "CONTEXTS", {"Left", "General"});
  w.AddStrings("EVENT", "SUBJECTS", {"Pat"});
  w.AddBytes("EVENT", "GENERIC_FLAGS", {1, 0});
  // The first dimension is the pair of minutes and seconds, the second the event: 1 x 60 + 2.5 =
  // 62.5 seconds for the first event and 0.75 for the second.
  w.AddFloats("EVENT", "TIMES", {1.0f, 2.5f, 0.0f, 0.75f}, {2, 2});
  auto owner = ReadBytes(w.Write());
  C3DRecorder& r = *owner;

  std::vector<std::string> sequence;
  for (const Call& call : r.calls) sequence.push_back(call.name);
  const std::vector<std::string> expected{
      "EventContext", "EventContextDetail", "EventContext", "EventContextDetail",
      "Event",        "EventTime",          "EventContext", "EventContextDetail",
      "Event",        "EventTime"};
  ASSERT_EQ(sequence, expected);
  EXPECT_EQ(r.calls[0].texts, (std::vector<std::string>{"Left", "left side"}));
  EXPECT_EQ(r.calls[0].numbers[0], 3);
  EXPECT_EQ(r.calls[1].numbers[1], 255);
  EXPECT_EQ(r.calls[2].numbers[0], 0);  // a negative icon is 0
  // The three colour parts are packed with the first one lowest. The stored 0x1FF exceeds a byte
  // and counts as 0xFF, so it cannot spill into the part above it.
  EXPECT_EQ(r.calls[3].numbers[1], 0xFF + 128 * 256 + 2 * 65536);
  EXPECT_EQ(r.calls[4].texts, (std::vector<std::string>{"Foot Strike", "Left", "Pat", ""}));
  EXPECT_EQ(r.calls[4].numbers[1], 1);
  EXPECT_EQ(r.calls[5].numbers[1], 62.5);
  // An unknown context is made first, with no description, icon or colour.
  EXPECT_EQ(r.calls[6].texts, (std::vector<std::string>{"General", ""}));
  EXPECT_EQ(r.calls[7].numbers[1], 0);
  EXPECT_EQ(r.calls[8].numbers[1], 0);
  EXPECT_EQ(r.calls[9].numbers[1], 0.75);
}

TEST(VFileC3D, PointKindsAndTheirFrames) {
  for (bool keep_power : {false, true}) {
    C3DTestWriter w;
    w.floatData = true;
    w.AddGroup("POINT");
    w.AddInts("POINT", "USED", {8});
    // The suffixes .F, .M and .P with the entry LKnee in REACTIONS join the first three points
    // into one reaction: force, moment and point of application. The other points are matched by
    // their whole labels.
    w.AddStrings("POINT", "LABELS",
                 {"LKnee.F", "LKnee.M", "LKnee.P", "LHipAngles", "LPower", "Mass", "LGRF", "RASI"});
    // NotStored has no point. It still gets its Angle definition and takes an id, which is why the
    // power further down has id 103: Scalar 100, Angle 101 and 102, Power 103.
    w.AddStrings("POINT", "ANGLES", {"LHipAngles", "NotStored"});
    w.AddStrings("POINT", "SCALARS", {"Mass"});
    w.AddStrings("POINT", "POWERS", {"LPower"});
    w.AddStrings("POINT", "FORCES", {"LGRF", "RASI"});
    w.AddStrings("POINT", "MOMENTS", {"RASI"});  // a later list wins
    w.AddStrings("POINT", "REACTIONS", {"LKnee"});
    w.AddStrings("POINT", "DESCRIPTIONS", {"", "", "", "", "", "", "", "pelvis"});
    auto frame = [](int16_t moment_residual) {
      return std::vector<PointSample>{{1, 2, 3, 0},    {4, 5, 6, moment_residual},
                                      {7, 8, 9, 0},    {10, 11, 12, 0},
                                      {13, 14, 15, 0}, {16, 17, 70, 0},
                                      {19, 20, 21, 0}, {22, 23, 24, 0}};
    };
    w.AddFrame(frame(0));
    w.AddFrame(frame(-1));  // LKnee.M invalid: no reaction this frame
    C3DRecorder r;
    r.SetKeepPowerComponents(keep_power);
    VC3DMemoryInput input(w.Write());
    ASSERT_TRUE(r.ReadHeader(input));
    ASSERT_EQ(r.ReadParameterSection(input), 0);
    r.ReadDataSection(input);

    std::vector<std::string> definitions;
    for (const Call& call : r.calls) {
      if (call.name.find("Frame") == std::string::npos) definitions.push_back(call.name);
    }
    EXPECT_EQ(definitions, (std::vector<std::string>{"Scalar", "Angle", "Angle", "Power", "Force",
                                                     "Force", "Moment", "Reaction"}));
    const auto& points = r.GetPoints();
    EXPECT_EQ(points[0].kind, VFileC3D::kPointReactionForce);
    EXPECT_EQ(points[2].kind, VFileC3D::kPointReactionPoint);
    EXPECT_EQ(points[7].kind, VFileC3D::kPointMoment);
    // Each of the eight points is claimed by one of the lists, and a claimed point is no longer
    // defined as a marker.
    EXPECT_TRUE(r.Named("Marker").empty());

    const auto reactions = r.Named("ReactionFrame");
    ASSERT_EQ(reactions.size(), 1u);
    // The reaction's id and frame, then force 1 2 3, moment 4 5 6 and point 7 8 9. A reaction
    // needs its three parts valid, so the second frame, with an invalid moment, makes no call.
    EXPECT_EQ(reactions[0].numbers,
              (std::vector<double>{double(points[0].id), 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(r.Named("AngleFrame").size(), 2u);
    // A scalar is carried in the third coordinate: Mass is stored as 16, 17, 70 and its value is
    // 70.
    EXPECT_EQ(r.Named("ScalarFrame")[0].numbers[2], 70);
    // These two are LGRF in both frames. RASI also had a Force definition, but its frames go out
    // as moments.
    EXPECT_EQ(r.Named("ForceFrame").size(), 2u);
    EXPECT_EQ(r.Named("MomentFrame").size(), 2u);
    if (keep_power) {
      EXPECT_EQ(r.Named("PowerFrame")[0].numbers, (std::vector<double>{103, 1, 13, 14, 15}));
      EXPECT_TRUE(r.Named("PowerMagnitudeFrame").empty());
    } else {
      // Without the components the reader passes on the third coordinate, 15. It is not the length
      // of the vector, which would be about 24.3.
      EXPECT_EQ(r.Named("PowerMagnitudeFrame")[0].numbers, (std::vector<double>{103, 1, 15}));
      EXPECT_TRUE(r.Named("PowerFrame").empty());
    }
  }
}

// A trial of markers only takes the reader's shortest route; a reader that then reads a trial
// with another kind among its markers reports that point by its own kind again.
TEST(VFileC3D, OneReaderReadsMarkersOnlyThenMixedPoints) {
  auto trial = [](bool with_scalar) {
    C3DTestWriter w;
    w.floatData = true;
    // The residual takes the size of the scale and not its sign, so a low byte of 3 gives 0.75 and
    // not -0.75.
    w.scale = -0.25f;
    w.AddGroup("POINT");
    w.AddInts("POINT", "USED", {3});
    w.AddStrings("POINT", "LABELS", {"LASI", "Mass", "RASI"});
    if (with_scalar) w.AddStrings("POINT", "SCALARS", {"Mass"});
    // The low byte 0xFF is the largest residual, 255 x 0.25 = 63.75, and the high byte 0x7F loses
    // bit 0x10 to become 0x6F. Mass is invalid in this frame, so it makes no call as a marker or
    // as a scalar.
    w.AddFrame({{1, 2, 3, 0x0203}, {4, 5, 6, -1}, {7, 8, 9, 0x7FFF}});
    w.AddFrame({{1, 2, 3, 0}, {4, 5, 60, 0x0100}, {7, 8, 9, 0x0001}});
    return w.Write();
  };
  C3DRecorder r;
  for (bool with_scalar : {false, true, false}) {
    SCOPED_TRACE(testing::Message() << "scalar " << with_scalar);
    // The recorder is used for three files in a row, so old calls have to go or Named would count
    // them again. The last round goes back to markers only, which shows whether the kind of Mass
    // is reset.
    r.calls.clear();
    VC3DMemoryInput input(trial(with_scalar));
    ASSERT_TRUE(r.ReadHeader(input));
    ASSERT_EQ(r.ReadParameterSection(input), 0);
    ASSERT_TRUE(r.ReadDataSection(input));
    const auto markers = r.Named("MarkerFrame");
    // Ids are taken from the point table because they differ between the rounds: with the SCALARS
    // list, Mass is defined ahead of the markers.
    const auto& points = r.GetPoints();
    // Camera mask (word >> 8) & 0xEF, residual |low byte x scale|.
    std::vector<std::vector<double>> expected{
        {double(points[0].id), 1, 1, 2, 3, 0x02, 0.75},
        {double(points[2].id), 1, 7, 8, 9, 0x6F, 63.75},
        {double(points[0].id), 2, 1, 2, 3, 0, 0},
        {double(points[2].id), 2, 7, 8, 9, 0, 0.25},
    };
    if (!with_scalar) {
      // As a marker, Mass is valid in frame 2 alone. Its call stands between those of the two
      // other markers, so it goes to index 3, after two calls of frame 1 and one of frame 2.
      expected.insert(expected.begin() + 3, {double(points[1].id), 2, 4, 5, 60, 0x01, 0});
    }
    ASSERT_EQ(markers.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(markers[i].numbers, expected[i]);
    const auto scalars = r.Named("ScalarFrame");
    if (with_scalar) {
      ASSERT_EQ(scalars.size(), 1u);
      EXPECT_EQ(scalars[0].numbers, (std::vector<double>{double(points[1].id), 2, 60}));
    } else {
      EXPECT_TRUE(scalars.empty());
    }
  }
}

TEST(VFileC3D, LabelsContinueInLabels2) {
  for (bool with_labels2 : {true, false}) {
    C3DTestWriter w;
    w.AddGroup("POINT");
    w.AddInts("POINT", "USED", {300});
    std::vector<std::string> first, second;
    // A dimension is stored in one byte, so a single parameter holds at most 255 labels. The other
    // 45 go to LABELS2, and point 255 has to take its first entry.
    for (int i = 0; i < 255; ++i) first.push_back("M" + std::to_string(i));
    for (int i = 255; i < 300; ++i) second.push_back("M" + std::to_string(i));
    w.AddStrings("POINT", "LABELS", first);
    if (with_labels2) w.AddStrings("POINT", "LABELS2", second);
    w.AddStrings("POINT", "DESCRIPTIONS", {"first"});
    auto owner = ReadBytes(w.Write());
    C3DRecorder& r = *owner;
    const auto markers = r.Named("Marker");
    ASSERT_EQ(markers.size(), 300u);
    EXPECT_EQ(markers[0].texts[2], "first");
    EXPECT_EQ(markers[254].texts[0], "M254");
    // Without LABELS2 the points beyond the list are still defined, with an empty label, so the
    // number of markers follows USED and not the labels.
    EXPECT_EQ(markers[299].texts[0], with_labels2 ? "M299" : "");
  }
}

TEST(VFileC3D, SubjectsAndAnalysis) {
  C3DTestWriter w;
  w.AddGroup("POINT");
  w.AddGroup("SUBJECTS");
  w.AddGroup("ANALYSIS");
  w.AddInts("POINT", "USED", {0});
  w.AddStrings("SUBJECTS", "NAMES", {"Pat", "Sam"});
  w.AddStrings("SUBJECTS", "LABEL_PREFIXES", {"Pat:", "Sam:"});
  w.AddInts("SUBJECTS", "USES_PREFIXES", {1});
  w.AddStrings("SUBJECTS", "MARKER_SETS", {"PlugInGait"});
  w.AddInts("SUBJECTS", "IS_STATIC", {1});
  w.AddInts("ANALYSIS", "USED", {2});
  w.AddStrings("ANALYSIS", "NAMES", {"Cadence", "Speed"});
  w.AddFloats("ANALYSIS", "VALUES", {1.5f, 1.25f});
  w.AddStrings("ANALYSIS", "UNITS", {"steps/s", "m/s"});
  auto owner = ReadBytes(w.Write());
  C3DRecorder& r = *owner;
  const auto subjects = r.Named("Subject");
  ASSERT_EQ(subjects.size(), 2u);
  // A list with fewer entries than there are subjects gives empty texts for the rest; the value of
  // the first subject is not repeated for the second.
  EXPECT_EQ(subjects[1].texts, (std::vector<std::string>{"Sam", "Sam:", "", "", "", ""}));
  EXPECT_EQ(subjects[0].texts[2], "PlugInGait");
  EXPECT_TRUE(r.UsesPrefixes());
  EXPECT_TRUE(r.IsStatic());
  const auto data = r.Named("AnalysisData");
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[1].texts[0], "m/s");
  EXPECT_EQ(data[1].numbers[1], 1.25);

  C3DRecorder refusing;
  refusing.refuseAnalysis = true;
  VC3DMemoryInput input(w.Write());
  refusing.ReadHeader(input);
  refusing.ReadParameterSection(input);
  // The recorder's answer to AnalysisValue decides whether AnalysisData follows. Refusing drops
  // the data of that entry, yet the next entry is still offered, hence two calls.
  EXPECT_EQ(refusing.Named("AnalysisValue").size(), 2u);
  EXPECT_TRUE(refusing.Named("AnalysisData").empty());
}

// Capture programs on Windows write their texts in Windows-1252. Every text the reader hands on
// (labels, descriptions, units, event labels and contexts, subjects, analysis entries, channels,
// plates and movies) is that text in UTF-8; a label the file names twice (POINT:LABELS and
// POINT:ANGLES, a subject's prefix) still meets itself.
TEST(VFileC3D, TextsOfTheFileAreReadFromWindows1252) {
  C3DTestWriter w;
  w.floatData = true;
  for (const char* group :
       {"POINT", "ANALOG", "FORCE_PLATFORM", "SUBJECTS", "EVENT_CONTEXT", "EVENT", "ANALYSIS"}) {
    w.AddGroup(group);
  }
  w.AddStrings("SUBJECTS", "NAMES", {"Zo\xEB"});
  w.AddStrings("SUBJECTS", "LABEL_PREFIXES", {"Zo\xEB:"});
  w.AddInts("SUBJECTS", "USES_PREFIXES", {1});
  w.AddStrings("SUBJECTS", "MARKER_SETS", {"Jamb\xE9"});
  w.AddStrings("SUBJECTS", "DISPLAY_SETS", {"Vue \x96 face"});
  w.AddStrings("SUBJECTS", "MODELS", {"Mod\xE8le"});
  w.AddStrings("SUBJECTS", "MODEL_PARAMS", {"Param\xE8tres"});
  w.AddInts("POINT", "USED", {3});
  w.AddFloats("POINT", "RATE", {50.0f});
  // A label is split into two literals where a letter from a to f follows an escape, since \xE9e
  // would be read as one longer hexadecimal number.
  w.AddStrings("POINT", "LABELS",
               {"Zo\xEB:Genou\xE9", "Zo\xEB:Hanch\xE9",
                "Zo\xEB:Pouss\xE9"
                "e"});
  w.AddStrings("POINT", "DESCRIPTIONS", {"genou \x96 lat\xE9ral"});
  w.AddStrings("POINT", "UNITS", {"\xB5m"});
  // 0x80 is the euro sign and 0x96 a dash in Windows-1252, while Latin-1 has control characters
  // there. Texts with these bytes show which of the two tables is used.
  w.AddStrings("POINT", "FORCE_UNITS", {"\x80N"});
  w.AddStrings("POINT", "ANGLES", {"Zo\xEB:Hanch\xE9"});
  w.AddStrings("POINT", "FORCES",
               {"Zo\xEB:Pouss\xE9"
                "e"});
  w.AddFloats("POINT", "MOVIE_DELAY", {0.5f});
  w.AddStrings("POINT", "MOVIE_ID", {"Cam\xE9ra"});
  w.AddInts("ANALOG", "USED", {7});
  w.AddFloats("ANALOG", "RATE", {50.0f});
  w.AddStrings("ANALOG", "LABELS", {"Fessier \xE9", "Fx", "Fy", "Fz", "Mx", "My", "Mz"});
  w.AddStrings("ANALOG", "UNITS",
               {"\xB5V", "N\xB7", "N\xB7", "N\xB7", "N\xB7m", "N\xB7m", "N\xB7m"});
  w.AddStrings("ANALOG", "DESCRIPTIONS", {"fessier \x96 droit"});
  w.AddInts("FORCE_PLATFORM", "USED", {1});
  w.AddInts("FORCE_PLATFORM", "TYPE", {2});
  // Channels count from 1: the plate takes 2 to 7, the six after Fessier. They are reported
  // through the ForcePlate, so a single AnalogChannel remains among the expected calls.
  w.AddInts("FORCE_PLATFORM", "CHANNEL", {2, 3, 4, 5, 6, 7}, {6, 1});
  w.AddInts("EVENT_CONTEXT", "USED", {1});
  w.AddStrings("EVENT_CONTEXT", "LABELS", {"C\xF4t\xE9 gauche"});
  w.AddStrings("EVENT_CONTEXT", "DESCRIPTIONS", {"pied \xE0 plat"});
  w.AddInts("EVENT", "USED", {2});
  w.AddStrings("EVENT", "LABELS", {"Contact \x96 talon", "Lev\xE9"});
  w.AddStrings("EVENT", "CONTEXTS", {"C\xF4t\xE9 gauche", "G\xE9n\xE9ral"});
  w.AddStrings("EVENT", "SUBJECTS", {"Zo\xEB"});
  w.AddStrings("EVENT", "DESCRIPTIONS", {"premi\xE8re"});
  w.AddFloats("EVENT", "TIMES", {0.0f, 0.5f, 0.0f, 1.0f}, {2, 2});
  w.AddInts("ANALYSIS", "USED", {1});
  w.AddStrings("ANALYSIS", "NAMES",
               {"Foul\xE9"
                "e"});
  w.AddStrings("ANALYSIS", "SUBJECTS", {"Zo\xEB"});
  w.AddStrings("ANALYSIS", "CONTEXTS", {"C\xF4t\xE9 gauche"});
  w.AddStrings("ANALYSIS", "DESCRIPTIONS",
               {"longueur \x96 foul\xE9"
                "e"});
  w.AddFloats("ANALYSIS", "VALUES", {1.25f});
  w.AddStrings("ANALYSIS", "UNITS", {"\xB5m"});
  w.AddFrame({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}, {1, 2, 3, 4, 5, 6, 7});
  auto owner = ReadBytes(w.Write());
  C3DRecorder& r = *owner;

  struct Case {
    const char* callback;
    std::vector<std::string> texts;
  };
  // Listed in the order in which the reader makes the definitions and compared by position, so a
  // new definition callback needs its own row here. The expected texts are plain literals, so this
  // source has to stay saved as UTF-8. The plate's three units come from its force channels, its
  // moment channels and POINT:UNITS.
  const Case cases[] = {
      {"EventContext", {"Côté gauche", "pied à plat"}},
      {"Event", {"Contact – talon", "Côté gauche", "Zoë", "première"}},
      {"EventContext", {"Général", ""}},
      {"Event", {"Levé", "Général", "", ""}},
      {"Subject", {"Zoë", "Zoë:", "Jambé", "Vue – face", "Modèle", "Paramètres"}},
      {"Angle", {"Zoë:Hanché", ""}},
      {"Force", {"Zoë:Poussée", "€N", ""}},
      {"Marker", {"Zoë:Genoué", "µm", "genou – latéral"}},
      {"ForcePlate", {"N·", "N·m", "µm"}},
      {"AnalogChannel", {"Fessier é", "µV", "fessier – droit"}},
      {"AnalysisValue", {"Foulée", "Zoë", "Côté gauche", "longueur – foulée"}},
      {"AnalysisData", {"µm"}},
  };
  std::vector<Call> definitions;
  for (const Call& call : r.calls) {
    if (call.name.find("Frame") == std::string::npos && call.name != "EventTime" &&
        call.name != "EventContextDetail")
      definitions.push_back(call);
  }
  // This has to stop the test on a mismatch, since the loop below indexes definitions by the rows
  // of cases.
  ASSERT_EQ(definitions.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(definitions[i].name, cases[i].callback) << i;
    EXPECT_EQ(definitions[i].texts, cases[i].texts) << cases[i].callback;
  }
  EXPECT_EQ(r.GetMovieIds(), (std::vector<std::string>{"Caméra"}));
  // The angle and the force are the points of their labels, and have their frames.
  EXPECT_EQ(r.GetPoints()[1].kind, VFileC3D::kPointAngle);
  EXPECT_EQ(r.GetPoints()[2].kind, VFileC3D::kPointForce);
  EXPECT_EQ(r.Named("AngleFrame").size(), 1u);
  EXPECT_EQ(r.Named("ForceFrame").size(), 1u);
}

// A file written as UTF-8 by a program off Windows keeps its texts as they are; one whose bytes
// do not all read as UTF-8 is taken as Windows-1252 whole.
TEST(VFileC3D, TextsWrittenAsUtf8StayAsTheyAre) {
  C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddInts("POINT", "USED", {3});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", {"Genou\xC3\xA9", "Hanche \xE2\x80\x93 G", "M\xC3\xA9\xE9"});
  w.AddFrame({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}, {});
  auto owner = ReadBytes(w.Write());
  std::vector<std::string> labels;
  for (const Call& call : owner->Named("Marker")) labels.push_back(call.texts.at(0));
  // The choice is made per text and not per file. The third label starts with a valid pair C3 A9,
  // but the single E9 behind it is not UTF-8, so its three bytes each become a character, while
  // the labels beside it stay as they are.
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Genou\u00E9", "Hanche \u2013 G", "M\u00C3\u00A9\u00E9"}));
}

TEST(VFileC3D, UnreadableParameterSectionInterpretsNothing) {
  std::string bytes = SmallTrial(1, false).Write();
  // The records start 4 bytes into the section, and the second byte of a record is its id. Zero
  // names neither a group nor a parameter, so the whole section is refused.
  bytes[512 + 4 + 1] = 0;  // the first record's id
  C3DRecorder r;
  VC3DMemoryInput input(bytes);
  ASSERT_TRUE(r.ReadHeader(input));
  EXPECT_EQ(r.ReadParameterSection(input), VC3DParameterSection::kBadRecord);
  EXPECT_TRUE(r.calls.empty());
  // The header holds first frame 10, but the range is set as part of interpreting the parameters,
  // so it stays 0 after a refused section.
  EXPECT_EQ(r.GetFirstFrame(), 0u);
  EXPECT_EQ(r.GetLastFrame(), 0u);
  // The frames hold points that have no table entry: nothing is reported.
  r.ReadDataSection(input);
  EXPECT_TRUE(r.calls.empty());
}

TEST(VFileC3D, LabelPrefixAndBaseName) {
  struct Case {
    const char* label;
    const char* prefix;
    const char* base;
  };
  // The prefix runs up to and including the first colon; the base name runs from there to the last
  // dot. So x:y:z.w.v gives x: and y:z.w. In a.b:c the last dot stands before the colon and cannot
  // end the base name, so the label comes back whole, prefix included.
  const Case cases[] = {
      {"Pat:LKnee.F", "Pat:", "LKnee"}, {"Pat:LASI", "Pat:", "LASI"},
      {"LKnee.M", "", "LKnee"},         {"RASI", "", "RASI"},
      {"a.b:c", "a.b:", "a.b:c"},       {"x:y:z.w.v", "x:", "y:z.w"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(C3DLabelPrefix(c.label), c.prefix) << c.label;
    EXPECT_EQ(C3DLabelBaseName(c.label), c.base) << c.label;
  }
}

}  // namespace
