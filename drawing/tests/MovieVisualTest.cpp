// The movie pane's visual: which movie node it names in its record, the older record it still
// reads, and what it does with a path that names no movie.

#include <gtest/gtest.h>

#include <sstream>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualMovie.h"
#include "drawing/VVisualRegistry.h"
#include "drawing/tests/VisualTestSupport.h"
#include "foundation/ResourcePath.h"

namespace {

class MovieLookup : public VDataModelServices {
 public:
  explicit MovieLookup(VDataSource& source) : source_(source) {}
  VDataBarElement* FindApplicationData(const std::string& path) override {
    return source_.FindData(path);
  }

 private:
  VDataSource& source_;
};

class MovieVisualTest : public drawingtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    VDataModelServices::Install(&services_);
    source_.SetRootName("Report");
    trial_ = MakeRef<VTreeNode>(1);
    trial_->SetName("Walk01");
    source_.GetRoot()->AddChild(trial_.get(), true);
    movie_ = MakeRef<VDataMovie>("/clips/Walk01.avi", 0.75);
    movie_->SetName("Walk01.avi");
    trial_->AddData(movie_.get());
  }
  void TearDown() override {
    movie_ = nullptr;
    source_.GetRoot()->DeleteContents();
    trial_ = nullptr;
    VDataModelServices::Install(nullptr);
    DrawingTest::TearDown();
  }

  // Reads a record into a new visual; the stream's messages come back in `messages`.
  VVisualMovie* Read(const std::string& file, std::string* messages = nullptr) {
    auto* visual = new VVisualMovie;
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    visual->Load(stream);
    if (messages) *messages = stream.GetMessageText();
    return visual;
  }
  // A record as a version-1 writer made it: the path followed by a double.
  static std::string Version1Record(const std::string& path) {
    auto* plain = new VVisualMovie;
    const std::string file = WriteFile([&](VObjectStreamer& s) {
      s.WriteByte(1);
      plain->VVisual::Save(s);
      s.WriteBool(true);
      s.WriteString(path);
      s.WriteDouble(12.5);
    });
    plain->Release();
    return file;
  }

  VDataSource source_;
  MovieLookup services_{source_};
  VRef<VTreeNode> trial_;
  VRef<VDataMovie> movie_;
};

TEST_F(MovieVisualTest, NamesItsMovieAndReadsItBack) {
  auto* visual = new VVisualMovie(movie_.get());
  visual->SetName("Side camera");
  EXPECT_EQ(visual->GetClassCode(), "MVI");
  EXPECT_DOUBLE_EQ(visual->GetStartTime(), 0.75);
  EXPECT_EQ(visual->GetFileName(), "/clips/Walk01.avi");
  VVisual* copy = visual->CreateNew();
  EXPECT_EQ(static_cast<VVisualMovie*>(copy)->GetMovie(), movie_.get());
  copy->Release();

  const std::string file = WriteFile([&](VObjectStreamer& s) { visual->Save(s); });
  std::string messages;
  VVisualMovie* read = Read(file, &messages);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(read->GetMovie(), movie_.get());
  EXPECT_EQ(read->GetName(), "Side camera");
  EXPECT_EQ(WriteFile([&](VObjectStreamer& s) { read->Save(s); }), file);
  read->Release();
  visual->Release();

  // Without a movie: nothing after the flag, and nothing found on reading.
  auto* empty = new VVisualMovie;
  const std::string bare = WriteFile([&](VObjectStreamer& s) { empty->Save(s); });
  EXPECT_EQ(empty->GetStartTime(), 0.0);
  EXPECT_EQ(empty->GetFileName(), "");
  VVisualMovie* read_empty = Read(bare);
  EXPECT_EQ(read_empty->GetMovie(), nullptr);
  read_empty->Release();
  empty->Release();
}

TEST_F(MovieVisualTest, AVersion1RecordDropsItsExtraNumber) {
  VVisualMovie* read = Read(Version1Record(movie_->GetPath(true, 0)));
  EXPECT_EQ(read->GetMovie(), movie_.get());
  read->Release();
}

// A record written before the report was read again names the movie by its folder and the file
// name the report keeps: the movie of that file in that folder is found; a file that no movie of
// the folder shows finds nothing.
TEST_F(MovieVisualTest, AKeptFileNameFindsTheMovieInItsFolder) {
  std::istringstream record(Version1Record(""));
  const std::string file =
      VObjectStreamerIOStream(record, nullptr, nullptr, "", 0, 1).ResolvePath("Side.avi", false);
  auto side = MakeRef<VDataMovie>(file, 0.0);
  side->SetName("Side camera");
  trial_->AddData(side.get());
  const std::string folder = trial_->GetPath(true, 0);
  ASSERT_FALSE(folder.empty());
  const std::string separator = folder.back() == '/' ? "" : "/";
  VVisualMovie* read = Read(Version1Record(folder + separator + "Side.avi"));
  EXPECT_EQ(read->GetMovie(), side.get());
  read->Release();
  std::string messages;
  read = Read(Version1Record(folder + separator + "Front.avi"), &messages);
  EXPECT_EQ(read->GetMovie(), nullptr);
  EXPECT_NE(messages, "");
  read->Release();
  trial_->RemoveElement(side.get());
}

TEST_F(MovieVisualTest, APathToNoMovieLeavesItEmptyWithAMessage) {
  for (const std::string& path : {trial_->GetPath(true, 0), std::string("$Report\\Gone.avi")}) {
    std::string messages;
    VVisualMovie* read = Read(Version1Record(path), &messages);
    EXPECT_EQ(read->GetMovie(), nullptr);
    EXPECT_EQ(messages, "Could not find the node named \"" + ExpandResourcePath(path) +
                            "\" in the data tree!");
    read->Release();
  }
}

// A movie the report lacks when the record is read (its file could not be imported again, a
// template's placeholder is empty) is named again by the visual's record, so that the pane finds
// it once the report holds it.
TEST_F(MovieVisualTest, AMovieTheReportLacksIsNamedAgainAndFoundOnceThere) {
  const std::string path = movie_->GetPath(true, 0);
  const std::string record = Version1Record(path);
  trial_->RemoveElement(movie_.get());
  std::string messages;
  VVisualMovie* read = Read(record, &messages);
  EXPECT_EQ(read->GetMovie(), nullptr);
  EXPECT_EQ(read->GetAwaitedPath(), path);
  EXPECT_EQ(read->GetFileName(), "");
  EXPECT_NE(messages, "");
  const std::string kept = WriteFile([&](VObjectStreamer& s) { read->Save(s); });
  read->Release();

  trial_->AddData(movie_.get());
  read = Read(kept, &messages);
  EXPECT_EQ(read->GetMovie(), movie_.get());
  EXPECT_EQ(read->GetAwaitedPath(), "");
  EXPECT_EQ(messages, "");
  read->Release();
}

TEST_F(MovieVisualTest, UnknownVersionsFailAndAMovieGoingLeavesTheVisual) {
  for (int version : {0, 3}) {
    const std::string file = WriteFile([&](VObjectStreamer& s) { s.WriteByte(version); });
    EXPECT_EQ(ReadError(file,
                        [](VObjectStreamer& s) {
                          auto* visual = new VVisualMovie;
                          try {
                            visual->Load(s);
                          } catch (...) {
                            visual->Release();
                            throw;
                          }
                          visual->Release();
                        }),
              "Unknown version number " + std::to_string(version) + " found!");
  }
  auto* visual = new VVisualMovie(movie_.get());
  trial_->RemoveElement(movie_.get());
  movie_ = nullptr;
  EXPECT_EQ(visual->GetMovie(), nullptr);
  EXPECT_EQ(visual->GetFileName(), "");
  visual->Release();
}

}  // namespace
