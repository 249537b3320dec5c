// The application data record of the report layout file: what the authoring program writes, the
// versions it reads, and the real-time connection following the report.

#include <sstream>
#include <string>

#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "realtime/VRTManagerCGStream.h"
#include "shell/tests/ShellTest.h"

namespace shell::test {
namespace {

// An application that counts the address dialogs it shows.
class RecordApp : public VValdrinAuthorApp {
 public:
  int address_dialogs = 0;
  void OnRealTimeAddress() override { ++address_dialogs; }
};

// A stream image: the head of a file of the build, then the record's bytes.
std::string Image(uint16_t build, const std::string& body) {
  std::string bytes;
  bytes += static_cast<char>(build & 0xFF);
  bytes += static_cast<char>(build >> 8);
  bytes += std::string("\0\0\0\0", 4);
  return bytes + body;
}

class AppDataRecordTest : public ShellTest {
 protected:
  // Reads the record from the image; the text of a refused record, or empty.
  std::string read(const std::string& image) {
    std::istringstream input(image);
    VObjectStreamerIOStream stream(input, nullptr, nullptr, std::string(), 0, 1);
    try {
      record_.Read(stream);
      // Whatever follows the record is still in place.
      uint8_t next = 0;
      stream.ReadByte(next);
      EXPECT_EQ(next, 0x7E);
    } catch (const VStreamError& error) {
      return error.GetText();
    }
    return {};
  }

  RecordApp record_;
};

TEST_F(AppDataRecordTest, WritesTheBaseBlockTheAuthoringVersionAndTheFileManagerBlock) {
  std::ostringstream output;
  {
    VObjectStreamerIOStream stream(output, nullptr, nullptr, 0, std::string());
    record_.Write(stream);
    stream.Flush();
  }
  EXPECT_EQ(output.str().substr(6), std::string("\x02"
                                                "FF\x01\x03",
                                                5));

  // A connected, paused stream is stored as such.
  record_.OnRealTimeConnect();
  record_.GetRealTimeManager()->SetConnected(true);
  record_.GetRealTimeManager()->PauseStream();
  std::ostringstream connected;
  {
    VObjectStreamerIOStream stream(connected, nullptr, nullptr, 0, std::string());
    record_.Write(stream);
    stream.Flush();
  }
  EXPECT_EQ(connected.str().substr(6), std::string("\x02"
                                                   "TT\x01\x03",
                                                   5));
}

TEST_F(AppDataRecordTest, ReadsEveryVersionItKnowsAndRefusesTheOthers) {
  struct Case {
    const char* name;
    uint16_t build;
    std::string body;
    std::string error;
  };
  const std::string fm2_block =
      std::string("\x02\x02\0\0\0", 5) + std::string("\x02\0ab", 4) + std::string("\x01\0c", 3);
  const Case cases[] = {
      {"current", 65151,
       std::string("\x02"
                   "FF\x01\x03\x7E",
                   6),
       ""},
      {"base version 1 has no paused flag", 65151,
       std::string("\x01"
                   "F\x01\x03\x7E",
                   5),
       ""},
      {"before build 90 no base block", 89, std::string("\x01\x03\x7E", 3), ""},
      {"file manager block 1", 65151,
       std::string("\x02"
                   "FF\x01\x01\x7E",
                   6),
       ""},
      {"file manager block 2 drops its strings", 65151,
       std::string("\x02"
                   "FF\x01",
                   4) +
           fm2_block + "\x7E",
       ""},
      {"base version 3", 65151,
       std::string("\x03"
                   "FF\x01\x03",
                   5),
       "Unknown version number 3 found!"},
      {"base version 0", 65151,
       std::string("\x00"
                   "FF\x01\x03",
                   5),
       "Unknown version number 0 found!"},
      {"authoring version 2", 65151,
       std::string("\x02"
                   "FF\x02\x03",
                   5),
       "Unknown version number 2 found!"},
      {"file manager block 4", 65151,
       std::string("\x02"
                   "FF\x01\x04",
                   5),
       "Unknown version number 4 found!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(Image(c.build, c.body)), c.error) << c.name;
  }
  EXPECT_EQ(record_.address_dialogs, 0);
}

TEST_F(AppDataRecordTest, AReportStoredAsConnectedShowsTheAddressDialogAndConnects) {
  record_.SetRealTimeAddress("10.0.0.5");
  EXPECT_EQ(read(Image(65151, std::string("\x02"
                                          "TF\x01\x03\x7E",
                                          6))),
            "");
  EXPECT_EQ(record_.address_dialogs, 1);
  ASSERT_NE(record_.GetRealTimeManager(), nullptr);
  EXPECT_TRUE(record_.GetRealTimeManager()->IsConnectionRequested());
  EXPECT_EQ(record_.GetRealTimeManager()->GetAddress(), "10.0.0.5");
}

TEST_F(AppDataRecordTest, AStreamStoredAsRunningIsResumedWhenPausedHere) {
  record_.OnRealTimeConnect();
  record_.GetRealTimeManager()->SetConnected(true);
  record_.GetRealTimeManager()->PauseStream();
  EXPECT_EQ(read(Image(65151, std::string("\x02"
                                          "TF\x01\x03\x7E",
                                          6))),
            "");
  EXPECT_EQ(record_.address_dialogs, 0);
  EXPECT_TRUE(record_.GetRealTimeManager()->IsConnected());
  EXPECT_FALSE(record_.GetRealTimeManager()->IsPaused());
}

}  // namespace
}  // namespace shell::test
