// Percent markers read from a report find their sources again by the paths they stored; a source
// that is gone is named in the read's warnings.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/VObjectStreamerIOStream.h"
#include "subjectmodel/VDataDualPercentMarker.h"
#include "subjectmodel/VDataPercentMarker.h"
#include "subjectmodel/tests/ModelTreeSupport.h"

namespace {

// Adds ReadBack to the model tree fixture, so that each test can compare a marker built in memory
// with one rebuilt from its written record in the same folder.
class PercentMarkerSourcesTest : public model_tree::ModelTreeTest {
 protected:
  // The marker's record read into a new marker of the same class in the same folder; the read's
  // warnings in `messages`.
  template <class Marker>
  VRef<Marker> ReadBack(Marker& marker, std::string& messages, VData* remove_first = nullptr) {
    // The record goes through a string in memory. The writer is flushed and leaves its scope
    // before the text is taken from the stream.
    std::ostringstream out;
    {
      VObjectStreamerIOStream writer(out, nullptr, nullptr, 0, "");
      marker.Write(writer);
      writer.Flush();
    }
    // Holds a reference across the removal, since the folder gives up its own. With the default
    // null nothing is held or removed.
    VRef<VData> keep(remove_first);
    // The removal has to fall between writing and reading: the record already stores the source's
    // path, and the lookup during the read then fails.
    if (remove_first) trajectories_->RemoveElement(remove_first);
    VRef<Marker> read = MakeRef<Marker>();
    // The new marker is in the folder before it reads, because the stored paths are looked up in
    // the tree around it.
    trajectories_->AddData(read.get());
    std::istringstream in(out.str());
    VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
    read->Read(reader);
    messages = reader.GetMessageText();
    return read;
  }
};

TEST_F(PercentMarkerSourcesTest, AReadMarkerBindsItsSourcesOrNamesTheOneThatIsGone) {
  VDataTimeVectors* a = AddTrajectory(*trajectories_, "LASI", {{0, 0, 0}, {1, 0, 0}});
  VDataTimeVectors* b = AddTrajectory(*trajectories_, "RASI", {{10, 0, 0}, {11, 0, 0}});
  VDataTimeVectors* c = AddTrajectory(*trajectories_, "LPSI", {{0, 5, 0}, {1, 5, 0}});
  VRef<VDataPercentMarker> marker = MakeRef<VDataPercentMarker>();
  marker->SetName("Mid");
  trajectories_->AddData(marker.get());
  marker->SetSources(a, b);
  // Percentages are in tenths of a percent, so 500 is the midpoint between A and B.
  marker->SetPercentage(500);

  std::string messages;
  VRef<VDataPercentMarker> read = ReadBack(*marker, messages);
  EXPECT_EQ(read->GetSourceA(), a);
  EXPECT_EQ(read->GetSourceB(), b);
  EXPECT_EQ(messages, "");
  // Frame 1 has A at x = 1 and B at x = 11, so halfway is 1 + 0.5 * 10 = 6. This shows that the
  // percentage was read back along with the sources.
  EXPECT_DOUBLE_EQ(read->GetValueAt(1).AsVVector().GetVector().x, 6.0);

  VRef<VDataDualPercentMarker> dual = MakeRef<VDataDualPercentMarker>();
  trajectories_->AddData(dual.get());
  dual->SetSources(a, b);
  dual->SetSecondSources(a, c);
  // RASI leaves the report: the marker read after it has no B and says which node it missed.
  VRef<VDataDualPercentMarker> read_dual = ReadBack(*dual, messages, b);
  // One missing path does not stop the others: A is bound although B is not found.
  EXPECT_EQ(read_dual->GetSourceA(), a);
  EXPECT_EQ(read_dual->GetSourceB(), nullptr);
  EXPECT_NE(messages.find("Could not find the node named"), std::string::npos) << messages;
  EXPECT_NE(messages.find("RASI"), std::string::npos) << messages;
  EXPECT_FALSE(read_dual->HasValue()) << "a marker without its source has no values";
}

TEST_F(PercentMarkerSourcesTest, ANewMarkerJoinsItsFolderTheDataBarAndKeepsItsSourcesAlive) {
  VDataTimeVectors* a = AddTrajectory(*trajectories_, "LASI", {{0, 0, 0}, {1, 0, 0}});
  VDataTimeVectors* b = AddTrajectory(*trajectories_, "RASI", {{10, 0, 0}, {11, 0, 0}});
  VDataTimeVectors* c = AddTrajectory(*trajectories_, "LPSI", {{0, 5, 0}, {1, 5, 0}});
  // The count before creation doubles as the index at which the new marker is expected, as data is
  // appended to the folder.
  const int32_t before = trajectories_->GetDataCount();
  VDataPercentMarker* marker = VDataPercentMarker::Create(*trajectories_, a, b, "Mid", 250);
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(trajectories_->GetDataCount(), before + 1);
  EXPECT_EQ(trajectories_->GetData(before), marker);
  EXPECT_EQ(marker->GetName(false), "Mid");
  EXPECT_EQ(marker->GetParent(), trajectories_.get());
  EXPECT_EQ(a->GetParent(), trajectories_.get()) << "a source's folder stays its own";
  ASSERT_FALSE(services_->announced.empty());
  EXPECT_EQ(services_->announced.back(), trajectories_.get());
  // 250 is a quarter of the way: 1 + 0.25 * 10 = 3.5 in frame 1.
  EXPECT_DOUBLE_EQ(marker->GetValueAt(1).AsVVector().GetVector().x, 3.5);

  // B leaves its folder: the marker still computes from it.
  trajectories_->RemoveElement(b);
  // Comparing with b is valid after the removal because the marker holds its own reference to the
  // source.
  EXPECT_EQ(marker->GetSourceB(), b);
  EXPECT_DOUBLE_EQ(marker->GetValueAt(0).AsVVector().GetVector().x, 2.5);

  const size_t announced = services_->announced.size();
  // With 0 the first pair yields A itself, (1, 0, 0) in frame 1. With 1000 the whole step from A
  // to C, (0, 5, 0), is added, which gives y = 5.
  VDataDualPercentMarker* dual =
      VDataDualPercentMarker::Create(*trajectories_, a, c, a, c, "Shifted", 0, 1000);
  ASSERT_NE(dual, nullptr);
  EXPECT_EQ(dual->GetSecondPercentage(), 1000);
  EXPECT_DOUBLE_EQ(dual->GetValueAt(1).AsVVector().GetVector().y, 5.0);
  // Creating the dual marker announces its folder exactly once.
  EXPECT_EQ(services_->announced.size(), announced + 1);
}

}  // namespace
