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

// The stream's state a report was saved with changes no connection when the report is read: no
// address is asked for, nothing connects, and a stream that runs or waits here stays so.
TEST_F(AppDataRecordTest, AReportsStoredStreamStateChangesNoConnection) {
  struct Case {
    const char* name;
    bool connected_here;
    bool paused_here;
    std::string stored;
  };
  const Case cases[] = {
      {"stored connected, none here", false, false, "TF"},
      {"stored unconnected, streaming here", true, false, "FF"},
      {"stored streaming, paused here", true, true, "TF"},
      {"stored paused, streaming here", true, false, "TT"},
  };
  record_.SetRealTimeAddress("10.0.0.5");
  for (const Case& c : cases) {
    if (c.connected_here) {
      VRTManagerCGStream* live = record_.GetRealTimeManager();
      if (live == nullptr || !live->IsConnected()) {
        record_.OnRealTimeConnect();
        record_.GetRealTimeManager()->SetConnected(true);
      }
      // Connect pauses a running stream and resumes a paused one.
      if (record_.GetRealTimeManager()->IsPaused() != c.paused_here) record_.OnRealTimeConnect();
    }
    EXPECT_EQ(read(Image(65151, "\x02" + c.stored + std::string("\x01\x03\x7E", 3))), "") << c.name;
    EXPECT_EQ(record_.address_dialogs, 0) << c.name;
    VRTManagerCGStream* live = record_.GetRealTimeManager();
    if (!c.connected_here) {
      EXPECT_TRUE(live == nullptr || !live->IsConnectionRequested()) << c.name;
      continue;
    }
    EXPECT_TRUE(live->IsConnected()) << c.name;
    EXPECT_EQ(live->IsPaused(), c.paused_here) << c.name;
  }
}

}  // namespace
}  // namespace shell::test
