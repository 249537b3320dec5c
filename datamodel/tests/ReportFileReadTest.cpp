// A report's data file opened as the programs open it (read ahead in blocks, on a thread of its
// own for a large file): the report read is the one saved, byte for byte when written again, as
// through a plain file stream; a file cut short at or between the blocks fails as it does there.

#include <gtest/gtest.h>

#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <string>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VReadAheadFile.h"
#include "foundation/VStreamError.h"
#include "platform/testkit/TempDir.h"

namespace {

constexpr size_t kBlock = VReadAheadFile::kBlockBytes;
// Where the thread's second and third reads (of 256 KiB and 1 MiB) end.
constexpr size_t kSecondEnd = (size_t{64} << 10) + kBlock;
constexpr size_t kThirdEnd = kSecondEnd + VReadAheadFile::kAheadBlockBytes;

class ReportFileReadTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    VDataClassRegistry::Instance();
  }
  void TearDown() override {
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }

  // Trials of 100 marker series of 10 samples in millimetres, with a sample missing here and
  // there and names beyond ASCII now and then.
  static std::unique_ptr<VDataSource> MakeReport(int series) {
    auto report = std::make_unique<VDataSource>();
    report->SetRootName("Report");
    VRef<VTreeNode> trial;
    for (int d = 0; d < series; ++d) {
      if (d % 100 == 0) {
        const std::string number = std::to_string(d / 100 + 1);
        trial = MakeRef<VTreeNode>("Walk " + number, element_type::kFile);
        trial->SetKey("1 " + number);
        report->GetRoot()->AddChild(trial.get(), true);
      }
      VRef<VDataTimeVectors> marker = MakeRef<VDataTimeVectors>();
      const std::string stem = d % 37 == 0 ? std::string("Kn\xc3\xb6") + "chel " : "M";
      marker->SetName(stem + std::to_string(d));
      const VDouble period(0.1, U("s"));
      const VDouble count(10);
      marker->SetProperty("TimePeriod", "", &period);
      marker->SetProperty("FrameRange", "", &count);
      for (int f = 0; f < 10; ++f) {
        auto value = std::make_unique<VVector>(0.1 * d, 0.2 * f, 900.0, U("mm"));
        if ((d + f) % 13 == 0) value->SetStatus(0);
        marker->AppendValue(std::move(value), nullptr);
      }
      trial->AddData(marker.get());
    }
    return report;
  }

  static std::string Saved(VDataSource& report) {
    std::ostringstream out;
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    report.Write(stream);
    stream.Flush();
    return out.str();
  }

  // The report in the file read through `in`, written again; or the failure's string id.
  static std::string ReadAndWriteAgain(std::istream& in, uint32_t& failure) {
    failure = 0;
    VDataSource report;
    try {
      VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
      report.Read(stream);
    } catch (const VStreamError& error) {
      failure = error.GetStringId();
      return {};
    }
    return Saved(report);
  }

  plat::testkit::TempDir folder_{"report-read"};
};

TEST_F(ReportFileReadTest, AReportReadsAsSavedAndFailsWhereAFileStreamFails) {
  const std::string saved = Saved(*MakeReport(9000));
  ASSERT_GT(saved.size(), kThirdEnd + VReadAheadFile::kAheadBlockBytes)
      << "the file spans the thread's blocks";
  const size_t cuts[] = {saved.size(),     saved.size() - 1, kSecondEnd, kThirdEnd, kThirdEnd + 1,
                         kThirdEnd + 7777, 2 * kBlock,       kBlock + 3, 0};
  for (const size_t size : cuts) {
    const std::string path = folder_.write_file("report.dat", saved.substr(0, size));
    uint32_t read_ahead_failure = 0;
    std::string read_ahead;
    {
      VReadAheadFile file(path);
      std::istream in(&file);
      read_ahead = ReadAndWriteAgain(in, read_ahead_failure);
    }
    std::ifstream plain(path, std::ios::binary);
    uint32_t plain_failure = 0;
    const std::string through_file_stream = ReadAndWriteAgain(plain, plain_failure);
    EXPECT_EQ(read_ahead_failure, plain_failure) << size;
    EXPECT_TRUE(read_ahead == through_file_stream) << size;
    if (size == saved.size()) {
      EXPECT_EQ(read_ahead_failure, 0u);
      EXPECT_TRUE(read_ahead == saved) << "the whole report writes the same bytes again";
    } else {
      EXPECT_NE(read_ahead_failure, 0u) << size << ": a report cut short is never read whole";
    }
  }
}

}  // namespace
