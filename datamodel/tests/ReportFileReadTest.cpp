// A report's data file opened as the programs open it (read ahead in blocks, on a thread of its
// own for a large file): the report read is the one saved, byte for byte when written again, as
// through a plain file stream; a file cut short at or between the blocks fails as it does there.

#include <gtest/gtest.h>

#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataMultipleValue.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeDoubles.h"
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
#include "resources/strings/DatamodelStrings.h"

namespace {

constexpr size_t kBlock = VReadAheadFile::kBlockBytes;
// Where the reader's second read (of 256 KiB) ends, and a place a block further on.
constexpr size_t kSecondEnd = static_cast<size_t>(VReadAheadFile::OffsetOfRead(2));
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

// A folder's records name their classes one after another; each object is made of the class its
// own record names, also where a name has the length of the one before it (VDataTimeVectors,
// VDataTimeDoubles) or only its first letters. A name no class answers fails the open with the
// name, also right after records of a known class.
TEST_F(ReportFileReadTest, EachRecordMakesTheClassItNames) {
  VDataSource report;
  report.SetRootName("Report");
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", element_type::kFile);
  report.GetRoot()->AddChild(trial.get(), true);
  const auto vectors = [] {
    VRef<VDataTimeVectors> data = MakeRef<VDataTimeVectors>();
    data->AppendValue(std::make_unique<VVector>(1.0, 2.0, 3.0, U("mm")), nullptr);
    return VRef<VData>(data.get());
  };
  const auto doubles = [] {
    VRef<VDataTimeDoubles> data = MakeRef<VDataTimeDoubles>();
    data->AppendValue(std::make_unique<VDouble>(4.0, U("V")), nullptr);
    return VRef<VData>(data.get());
  };
  const auto values = [] {
    VRef<VDataMultipleValue> data = MakeRef<VDataMultipleValue>();
    data->AppendValue(std::make_unique<VDouble>(5.0, U("m")), nullptr);
    return VRef<VData>(data.get());
  };
  const std::vector<VRef<VData>> stored = {vectors(), vectors(), doubles(), vectors(),
                                           values(),  values(),  doubles(), doubles()};
  for (size_t i = 0; i < stored.size(); ++i) {
    stored[i]->SetName("D" + std::to_string(i));
    trial->AddData(stored[i].get());
  }
  const std::string saved = Saved(report);

  VDataSource read;
  {
    VReadAheadFile file(folder_.write_file("report.dat", saved));
    std::istream in(&file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    read.Read(stream);
  }
  ASSERT_EQ(read.GetRoot()->GetChildCount(), 1);
  VTreeNode* folder = read.GetRoot()->GetChild(0);
  ASSERT_EQ(folder->GetDataCount(), static_cast<int32_t>(stored.size()));
  for (size_t i = 0; i < stored.size(); ++i) {
    VData* data = folder->GetData(static_cast<int32_t>(i));
    EXPECT_EQ(typeid(*data), typeid(*stored[i])) << i;
    EXPECT_EQ(data->GetName(false), "D" + std::to_string(i));
  }
  EXPECT_TRUE(Saved(read) == saved);

  // The fourth record's class name, after two records of the same class and one of another.
  for (const char* damage : {"VDataTimeVectorZ", "VDataTimeDouble\xe9"}) {
    std::string damaged = saved;
    size_t at = 0;
    for (int n = 0; n < 3; ++n) at = damaged.find("VDataTimeVectors", at) + 1;
    ASSERT_NE(at, std::string::npos + 1);
    damaged.replace(at - 1, 16, damage);
    VDataSource failed;
    VReadAheadFile file(folder_.write_file("damaged.dat", damaged));
    std::istream in(&file);
    try {
      VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
      failed.Read(stream);
      ADD_FAILURE() << damage << " read";
    } catch (const VStreamError& error) {
      EXPECT_EQ(error.GetStringId(), resources::ids::kTreeCannotCreateClass);
      const std::string name = damage[15] == 'Z' ? damage : "VDataTimeDouble\xc3\xa9";
      EXPECT_NE(error.GetText().find(name), std::string::npos) << error.GetText();
    }
  }
}

}  // namespace
