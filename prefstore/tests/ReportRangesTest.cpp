/*
 * Checks how the variable ranges and normalisation schemes travel inside a report, by writing them
 * to memory and reading them back. SetUp supplies the two text files the lists come from, and
 * WriteRecord returns a whole stream, head included. The tests cut off those first six bytes, and
 * ReadRecord puts a head of its own in front, which lets a test choose the build number. Whether
 * the store's lists are empty at that moment decides what a read changes, so tests call EmptyLists
 * or leave the lists filled on purpose.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "prefstore/tests/PrefsFixture.h"
#include "units/VUnit.h"

namespace {

class ReportRangesTest : public PrefsFixture {
 protected:
  void SetUp() override {
    PrefsFixture::SetUp();
    // The first line covers the subject measurement: the "$" is expected to become the flag and
    // leave the name "Height", and 2500.00 mm to be held as 2.5. The second has neither a "$" nor
    // empty description fields.
    WriteProgramFile("VariableRanges.txt",
                     "$Height;;1000.00;;2500.00;;mm;;;;;;;;\r\n"
                     "KneeAngles;;-15.00;;70.00;;deg;;Flexion;;Flex/Ext;;Knee;;\r\n");
    // The last line has no fields and names the current scheme.
    WriteProgramFile("NormalisationInfo.txt",
                     "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\n"
                     "Step;;1;;2;;255;;65280;;7;;Gait Cycle;;\r\nGait Cycle");
  }

  std::string WriteRecord() {
    std::ostringstream out;
    {
      // The inner scope ends the stream before the text is taken from the string stream beneath
      // it.
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      prefs().WriteReportRanges(stream);
      stream.Flush();
    }
    return out.str();
  }
  // Reads a file written by `build`: its head, then the body.
  void ReadRecord(uint16_t build, const std::string& body) {
    std::string file;
    // The build goes in low byte first: 65151 is 0xFE7F and gives 7F FE. Four zero bytes then fill
    // the head up to six.
    file.push_back(static_cast<char>(build & 0xFF));
    file.push_back(static_cast<char>(build >> 8));
    file.append(4, '\0');
    file += body;
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    prefs().ReadReportRanges(stream);
  }
  // Empties the lists as a program without text files would have them.
  void EmptyLists() {
    // The current scheme's name is not touched, so tests that care about it set it themselves.
    prefs().GetVariableRanges().clear();
    prefs().GetNormSchemes().clear();
  }
};

TEST_F(ReportRangesTest, Record_RoundTripsIntoEmptyLists) {
  // Differs from the "Gait Cycle" of the text file, and the "Other" set before reading differs
  // from both, so the final "Step" can only come from the record.
  prefs().default_norm_scheme = "Step";
  const std::string file = WriteRecord();
  ASSERT_GT(file.size(), 6u);
  EXPECT_EQ(static_cast<uint8_t>(file[6]), 0x02);  // after the stream's six-byte head

  EmptyLists();
  prefs().default_norm_scheme = "Other";
  ReadRecord(65151, file.substr(6));
  VPreferences& p = prefs();
  ASSERT_EQ(p.GetVariableRanges().size(), 2u);
  const SVarRange& height = *p.GetVariableRanges()[0];
  EXPECT_EQ(height.name, "Height");
  EXPECT_EQ(height.subject_measurement, 1);
  EXPECT_DOUBLE_EQ(height.range.maximum, 2.5);
  EXPECT_EQ(height.range.unit->GetSymbol(), "mm");
  const SVarRange& knee = *p.GetVariableRanges()[1];
  EXPECT_EQ(knee.subject_measurement, 0);
  EXPECT_EQ(knee.component_description, "Flexion");
  EXPECT_EQ(knee.pos_neg, "Flex/Ext");
  EXPECT_EQ(knee.default_graph_title, "Knee");
  ASSERT_EQ(p.GetNormSchemes().size(), 2u);
  const SNormInfo step{"Step", 1, 2, 255, 65280, 7, "Gait Cycle"};
  EXPECT_EQ(*p.GetNormScheme(1), step);
  EXPECT_EQ(p.default_norm_scheme, "Step");
  EXPECT_EQ(p.GetCurrentNormScheme(), step);
}

TEST_F(ReportRangesTest, Record_KeepsTheProgramsListsButTakesTheCurrentName) {
  const std::string file = WriteRecord();
  // One range stays against the record's two: replacing the list would give 2 and appending would
  // give 3, so a size of 1 shows that it was kept.
  prefs().GetVariableRanges().pop_back();
  prefs().default_norm_scheme = "Step";  // the record names "Gait Cycle"
  ReadRecord(65151, file.substr(6));
  EXPECT_EQ(prefs().GetVariableRanges().size(), 1u);
  EXPECT_EQ(prefs().GetNormSchemes().size(), 2u);
  EXPECT_EQ(prefs().default_norm_scheme, "Gait Cycle");
  EXPECT_EQ(prefs().GetCurrentNormScheme().name, "Gait Cycle");
}

TEST_F(ReportRangesTest, OlderReports_HoldNoRecordOrAnEarlierVersion) {
  EmptyLists();
  // Build 140: nothing is read, even bytes that look like a record.
  ReadRecord(140, std::string("\x02", 1));
  // A lone version byte with nothing after it would fail as a truncated record if it were read, so
  // passing shows that the build is tested first.
  EXPECT_TRUE(prefs().GetVariableRanges().empty());

  // Version 1: the same fields without the measurement flag.
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    // The byte is the version and the int the number of ranges. After the strings and the limits,
    // the int 0 counts the schemes and the current name ends the record.
    stream.WriteByte(1).WriteInt(1);
    stream.WriteString("Title").WriteString("Comp").WriteString("Name").WriteString("Up/Down");
    SRange::Between(0.0, 1.0, VUnitManager::Instance().FindUnit("m")).Write(stream);
    stream.WriteInt(0).WriteString("Gait Cycle");
    stream.Flush();
  }
  ReadRecord(65151, out.str().substr(6));
  ASSERT_EQ(prefs().GetVariableRanges().size(), 1u);
  EXPECT_EQ(prefs().GetVariableRanges()[0]->name, "Name");
  EXPECT_EQ(prefs().GetVariableRanges()[0]->subject_measurement, 0);
}

TEST_F(ReportRangesTest, BadRecords_FailWithTheirMessageAndChangeNothing) {
  // Taken before the lists are emptied, so that the record has contents to lose.
  const std::string good = WriteRecord().substr(6);
  EmptyLists();
  // The explicit lengths matter: without one, "\x00" would make an empty string. The last case
  // loses only its final three bytes, so it fails late, and the empty lists checked below show
  // that nothing was stored on the way.
  const struct {
    std::string body;
    const char* message;
  } cases[] = {
      {std::string("\x03", 1), "Unknown version number 3 found!"},
      {std::string("\x00", 1), "Unknown version number 0 found!"},
      {std::string("\x02\xff\xff\xff\xff", 5), "Streaming error - unknown format!"},
      {good.substr(0, good.size() - 3), "Streaming error - unknown format!"},
  };
  for (const auto& c : cases) {
    try {
      ReadRecord(65151, c.body);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const VStreamError& error) {
      EXPECT_EQ(error.GetText(), c.message);
    }
    EXPECT_TRUE(prefs().GetVariableRanges().empty()) << c.message;
    EXPECT_TRUE(prefs().GetNormSchemes().empty()) << c.message;
  }
}

}  // namespace
