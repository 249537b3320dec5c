// The streams that serve other purposes than plain saving and opening (the byte counter, the
// clipboard, link-information and dependency streams) and the stream's stored file names.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "foundation/IStreamViewCollector.h"
#include "foundation/VObjectByteCounter.h"
#include "foundation/VObjectStreamerChangeDependencies.h"
#include "foundation/VObjectStreamerClipboard.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VObjectStreamerLinkInfo.h"
#include "foundation/VStreamError.h"
#include "foundation/tests/StreamTestDoubles.h"
#include "platform/files/FileSystem.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TempDir.h"

namespace streamtest {
namespace {

// Stand-ins for elements of a report's data tree; the streams only compare them.
struct FakeElements {
  // Hands out the address of a slot as an element pointer. Different indexes give different
  // pointers, which is enough for comparing; nothing may dereference them, the index must stay
  // below 8 and the object must outlive its pointers.
  VDataBarElement* operator[](size_t i) { return reinterpret_cast<VDataBarElement*>(&slots[i]); }
  int slots[8] = {};
};

// Takes over each view it is handed and keeps the title at the same index, so views[i] and
// titles[i] belong together and the views live as long as the collector.
class Collector : public IStreamViewCollector {
 public:
  void CollectView(std::unique_ptr<IStreamView> view, const std::string& title) override {
    views.push_back(std::move(view));
    titles.push_back(title);
  }
  // An index past the end throws through at(), but the cast is unchecked: it holds only because
  // the views collected in these tests are FakeView objects.
  FakeView* View(size_t i) { return static_cast<FakeView*>(views.at(i).get()); }

  std::vector<std::unique_ptr<IStreamView>> views;
  std::vector<std::string> titles;
};

class SnapshotStreamTest : public plat::testkit::Fixture {
 protected:
  // scoped_ is built from services_ and so is declared after it; members are destroyed in reverse
  // order, which means services_ and document_ are still alive when scoped_ goes.
  SnapshotStreamTest() : scoped_(services_) { services_.document = &document_; }

  // A snapshot of views as a hyperlink keeps it: each view's class name, title and record.
  static std::string Snapshot(std::vector<FakeView> views) {
    // The views come in by value because WriteView is given a view that may be modified; the
    // records follow one another behind a single file head.
    return WriteFile([&](VObjectStreamer& s) {
      for (FakeView& view : views) s.WriteView(view);
    });
  }
  static FakeView View(const std::string& cls, const std::string& title,
                       const std::string& content) {
    FakeView view(cls, title);
    view.content = content;
    return view;
  }

  // Reads `count` view records through the clipboard stream; the failure id, 0 on success.
  uint32_t ReadClipboard(const std::string& snapshot, int count, IStreamDriver* driver) {
    // The stream is made inside the try, so a damaged head is reported by the same id as a damaged
    // record. The driver may be null, which stands for reading without a collector.
    std::istringstream in(snapshot);
    try {
      VObjectStreamerClipboard stream(in, &document_, nullptr, "");
      stream.SetDriverContext(driver);
      for (int i = 0; i < count; ++i) {
        // The pointer starts at a view that is not part of the snapshot, so a ReadView that stored
        // its own result, or null, would be noticed after the call.
        IStreamView* out = &document_placeholder_;
        stream.ReadView(out);
        EXPECT_EQ(out, &document_placeholder_) << "the clipboard stream does not place views";
      }
      // Taken only when all reads succeeded and while the stream still exists; after a failure
      // kinds_ keeps its earlier value.
      kinds_ = stream.GetViewKinds();
    } catch (const VStreamError& e) {
      return e.GetStringId();
    }
    return 0;
  }

  FakeServices services_;
  FakeDocument document_;
  ScopedStreamServices scoped_;
  FakeView document_placeholder_{"VViewText", "placeholder"};
  uint32_t kinds_ = 0;
};

// ------------------------------------------------------------------ byte counter

TEST(ByteCounterTest, CountsBeyondWhatTheHeadHoldsWithoutWrapping) {
  // The sum does not fit 32 bits: 5 * 2^30 + 6 is 5368709126, above the limit of 4294967295.
  // GetByteCount gives it in full, while GetCount stops at the limit instead of wrapping round to
  // 1073741830.
  VObjectByteCounter counter(nullptr);
  const char block[1] = {0};
  // The counter never reads the bytes it counts.
  counter.WriteBytes(block, size_t{5} << 30);
  EXPECT_EQ(counter.GetByteCount(), (uint64_t{5} << 30) + 6);
  EXPECT_EQ(counter.GetCount(), UINT32_MAX) << "the head's total is the largest it holds";
}

TEST(ByteCounterTest, ReadsDoNothing) {
  VObjectByteCounter counter(nullptr);
  std::string text = "kept";
  int32_t flag = 7;
  double value = 2.5;
  std::vector<uint8_t> buffer = {1};
  IStreamView* view = nullptr;
  // Every target holds a value of its own beforehand, so a read that cleared or resized it would
  // show. The null view must be accepted as well, since nothing is to be read through it.
  counter.ReadString(text).ReadDouble(value).ReadBuffer(buffer).ReadView(view);
  counter.ReadBool(flag);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(buffer.size(), 1u);
  // A record read as one run is left alone the same way.
  counter.Read(value, text, VObjectStreamer::Flag{flag});
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(value, 2.5);
  // The count is still the 6 bytes of the head: reads add nothing to it.
  EXPECT_EQ(counter.GetCount(), 6u);
  EXPECT_TRUE(counter.IsDocumentStream());
  EXPECT_FALSE(counter.IsClipboard());
}

// ------------------------------------------------------------------ clipboard

TEST_F(SnapshotStreamTest, Clipboard_HandsEachViewToTheCollectorWithoutPlacingIt) {
  // The second view is stored under a class name and a title that differ from what the reader
  // delivers, so the lookup of the class and the renaming of the title are both covered by one
  // snapshot.
  const std::string snapshot = Snapshot({View("VViewGraph", "Kinematics", "traces"),
                                         View("VViewTextAuthor", "Valdrin Report", "notes")});
  Collector collector;
  ASSERT_EQ(ReadClipboard(snapshot, 2, &collector), 0u);

  ASSERT_EQ(collector.views.size(), 2u);
  EXPECT_EQ(collector.View(0)->GetRuntimeClassName(), "VViewGraph");
  EXPECT_EQ(collector.View(0)->content, "traces");
  EXPECT_EQ(collector.titles[0], "Kinematics");
  EXPECT_EQ(collector.View(1)->GetRuntimeClassName(), "VViewText") << "class looked up by name";
  EXPECT_EQ(collector.View(1)->content, "notes");
  EXPECT_EQ(collector.titles[1], "Text Editor");
  // The value equals the graph's kind alone, so the text view that was read too adds nothing to
  // the kinds.
  EXPECT_EQ(kinds_, VObjectStreamer::kViewGraph);
  EXPECT_EQ(document_.created, 0) << "no view is made in the report";
  EXPECT_EQ(services_.objects_destroyed, 0) << "the collector owns them";

  // A stream that has read just the head already answers what kind of stream it is; no record is
  // needed for that.
  std::istringstream in(snapshot);
  VObjectStreamerClipboard stream(in, &document_, nullptr, "");
  EXPECT_TRUE(stream.IsClipboard());
  EXPECT_FALSE(stream.IsDocumentStream());
  EXPECT_FALSE(stream.IsLinkInfo());
  EXPECT_EQ(stream.GetOptions(), 0);
}

TEST_F(SnapshotStreamTest, Clipboard_WithoutACollectorDestroysTheViewsRead) {
  ASSERT_EQ(ReadClipboard(Snapshot({View("VViewGraph", "Kinematics", "traces")}), 1, nullptr), 0u);
  // One object made and one destroyed: with nobody to take the view over, the stream itself has to
  // release it after its record is read.
  EXPECT_EQ(services_.objects_made, 1);
  EXPECT_EQ(services_.objects_destroyed, 1);
}

TEST_F(SnapshotStreamTest, Clipboard_DestroysTheViewWhoseRecordFails) {
  std::string snapshot = Snapshot({View("VViewGraph", "Kinematics", "traces")});
  // The view's content is a 2-byte count and the 6 letters of "traces"; the cut leaves 4 of them.
  // Class name and title are still whole, so the object is made first and fails only while reading
  // its own record.
  snapshot.resize(snapshot.size() - 2);
  Collector collector;
  EXPECT_EQ(ReadClipboard(snapshot, 1, &collector), 52400u);
  EXPECT_TRUE(collector.views.empty());
  EXPECT_EQ(services_.objects_made, 1);
  EXPECT_EQ(services_.objects_destroyed, 1);
}

TEST_F(SnapshotStreamTest, SnapshotReaders_FailWhereNoViewObjectCanBeMade) {
  struct Case {
    const char* what;
    bool main_frame;
    bool report;
    const char* cls;
    bool can_make;
  };
  const Case cases[] = {{"no main frame", false, true, "VViewGraph", true},
                        {"no active report", true, false, "VViewGraph", true},
                        {"unknown view class", true, true, "VViewNoSuch", true},
                        {"the class makes no object", true, true, "VViewGraph", false}};
  for (const Case& c : cases) {
    // All three services are set anew in every round, so that one case does not inherit the
    // failure of the case before it.
    services_.main_frame = c.main_frame;
    services_.document = c.report ? &document_ : nullptr;
    services_.can_make_objects = c.can_make;
    const std::string snapshot = Snapshot({View(c.cls, "Kinematics", "$/1 1/3 1/LKnee")});
    Collector collector;
    EXPECT_EQ(ReadClipboard(snapshot, 1, &collector), 52400u) << c.what;
    EXPECT_TRUE(collector.views.empty()) << c.what;

    // The same snapshot goes through the link reader too: it also needs an object to read the
    // view's record with, and so must fail under the same conditions.
    std::istringstream in(snapshot);
    VObjectStreamerLinkInfo links(in, &document_, nullptr, "");
    IStreamView* out = nullptr;
    try {
      links.ReadView(out);
      ADD_FAILURE() << c.what << ": the link stream read on";
    } catch (const VStreamError& e) {
      EXPECT_EQ(e.GetStringId(), 52400u) << c.what;
    }
  }
  // Covers both readers over all the cases: the failure has to come before any object counts as
  // made.
  EXPECT_EQ(services_.objects_made, 0);
}

// ------------------------------------------------------------------ link information

TEST_F(SnapshotStreamTest, LinkInfo_RecordsEachTrialOnceInTheOrderMet) {
  FakeElements e;
  // Trials 0 and 1; knees 2 and 3 lie in trial 0, hip 4 in trial 1; the report's text 5 lies in
  // no trial.
  document_.elements = {{"$/1 1/3 1/LKnee", e[2]},
                        {"$/1 1/3 1/RKnee", e[3]},
                        {"$/1 2/3 1/LHip", e[4]},
                        {"$/33 1/Notes", e[5]},
                        {"$/1 2/", e[1]}};
  document_.trials = {{e[2], e[0]}, {e[3], e[0]}, {e[4], e[1]}};
  const std::string snapshot = WriteFile([&](VObjectStreamer& s) {
    FakeView graph = View("VViewGraph", "Kinematics", "$/1 2/3 1/LHip");
    s.WriteView(graph);
    s.WriteString("$/1 1/3 1/LKnee").WriteString("$/9 9/3 1/Gone").WriteString("Report/Walk 1/");
    s.WriteString("$/1 1/3 1/RKnee").WriteString("$/33 1/Notes").WriteString("$/1 2/");
  });

  std::istringstream in(snapshot);
  VObjectStreamerLinkInfo stream(in, &document_, nullptr, "");
  IStreamView* out = nullptr;
  stream.ReadView(out);
  EXPECT_EQ(out, nullptr);
  std::string text;
  for (int i = 0; i < 6; ++i) stream.ReadString(text);
  EXPECT_EQ(text, "$/1 2/") << "texts read as usual";

  // Follows the order of reading. The hip inside the view gives trial 1, the left knee trial 0.
  // The unknown reference and the plain path give nothing, and the right knee repeats trial 0. The
  // notes have no trial and stand for themselves, and the last text is trial 1 itself, already
  // recorded.
  const std::vector<VDataBarElement*> expected = {e[1], e[0], e[5]};
  EXPECT_EQ(stream.GetLinkedElements(), expected);
  EXPECT_EQ(services_.objects_made, 1);
  EXPECT_EQ(services_.objects_destroyed, 1) << "the view object is not kept";
  EXPECT_EQ(document_.created, 0);
  EXPECT_TRUE(stream.IsLinkInfo());
  EXPECT_FALSE(stream.IsDocumentStream());
  EXPECT_FALSE(stream.IsClipboard());
}

TEST_F(SnapshotStreamTest, LinkInfo_RecordsNothingWithoutADocument) {
  FakeElements e;
  document_.elements = {{"$/1 1/3 1/LKnee", e[2]}};
  const std::string file = WriteFile([](VObjectStreamer& s) { s.WriteString("$/1 1/3 1/LKnee"); });
  std::istringstream in(file);
  VObjectStreamerLinkInfo stream(in, nullptr, nullptr, "");
  std::string text;
  stream.ReadString(text);
  // Both ways in are tried, the text read and the direct call; without a document neither can turn
  // the reference into an element.
  stream.AddLinkReference("$/1 1/3 1/LKnee");
  EXPECT_TRUE(stream.GetLinkedElements().empty());
}

// ------------------------------------------------------------------ dependencies

class DependencyStreamTest : public plat::testkit::Fixture {
 protected:
  // The references of a layout, written through the dependency writer; the file it made.
  std::string WriteLayout(int32_t whole_path, std::vector<std::string>* found) {
    std::ostringstream out;
    {
      // With whole_path 0 the writer collects trial prefixes such as "$/1 1/", with 1 the complete
      // references. The list belongs to the stream, so it is copied out before the block ends.
      VObjectStreamerChangeDependencies stream(out, nullptr, whole_path);
      Layout(stream);
      // Brings the bytes still held by the writer into the string stream; without it the text
      // returned below could lack the end of the layout.
      stream.Flush();
      *found = stream.GetFoundPrefixes();
      EXPECT_EQ(stream.GetBuildNumber(), 65151);
    }
    return out.str();
  }

  // Mixes references written alone, inside a view's record and through WriteChars with texts that
  // only resemble them. The byte between the first two shows that other values keep their place.
  // ReadLayout repeats this order by hand, so the two have to be changed together.
  static void Layout(VObjectStreamer& s) {
    FakeView graph("VViewGraph", "Kinematics");
    graph.content = "$/1 2/3 1/LHip";
    s.WriteString("$/1 1/3 1/LKneeAngles").WriteByte(7).WriteString("$/1 1/3 1/RKneeAngles");
    s.WriteView(graph);
    s.WriteChars("$/1 1/3 1/LKnee");
    s.WriteString("$x/1 1/").WriteString("$//3 1/").WriteString("Report/Walk 1/").WriteString("");
  }

  // Reads every text of the layout through a dependency reader with the given lists.
  static std::vector<std::string> ReadLayout(const std::string& file,
                                             std::vector<std::string> found,
                                             std::vector<std::string> replacements) {
    std::istringstream in(file);
    VObjectStreamerChangeDependencies stream(in, nullptr, 0);
    // The lists are paired by index and must be in place before the first read, because each text
    // is re-pointed as it is read.
    stream.GetFoundPrefixes() = std::move(found);
    stream.GetReplacementPrefixes() = std::move(replacements);
    std::vector<std::string> texts(2);
    uint8_t byte = 0;
    stream.ReadString(texts[0]).ReadByte(byte).ReadString(texts[1]);
    EXPECT_EQ(byte, 7);
    std::string cls, title, content, last;
    // A view's record is three texts, class name, title and content. The first two are read only
    // to get past them, so the content lands at index 2 and the five texts after it at 3 to 7.
    stream.ReadString(cls).ReadString(title).ReadString(content);
    texts.push_back(content);
    for (int i = 0; i < 5; ++i) {
      stream.ReadString(last);
      texts.push_back(last);
    }
    EXPECT_EQ(stream.GetBuildNumber(), 65151);
    return texts;
  }
};

TEST_F(DependencyStreamTest, Writing_CollectsEachTrialPrefixOnceAndWritesAsTheFileStream) {
  std::vector<std::string> found;
  const std::string file = WriteLayout(0, &found);
  EXPECT_EQ(found, (std::vector<std::string>{"$/1 1/", "$/1 2/"}));
  EXPECT_EQ(file, WriteFile(Layout));

  // The same list is passed again and is replaced, not extended. Whole references tell the two
  // knees apart, where the prefix mode had one entry for both, and here "$//3 1/" counts as a
  // reference while "$x/1 1/" does not.
  WriteLayout(1, &found);
  EXPECT_EQ(found, (std::vector<std::string>{"$/1 1/3 1/LKneeAngles", "$/1 1/3 1/RKneeAngles",
                                             "$/1 2/3 1/LHip", "$/1 1/3 1/LKnee", "$//3 1/"}));

  // The prefix runs up to and including the second slash: "$/1 1/3 1/LKnee" gives "$/1 1/".
  // Without that slash, or without "$/" in front, the answer is empty.
  EXPECT_EQ(VObjectStreamerChangeDependencies::TrialPrefixOf("$/1 1/3 1/LKnee"), "$/1 1/");
  EXPECT_EQ(VObjectStreamerChangeDependencies::TrialPrefixOf("$/1 1"), "");
  EXPECT_EQ(VObjectStreamerChangeDependencies::TrialPrefixOf("$x/1 1/"), "");
}

TEST_F(DependencyStreamTest, Reading_RepointsReferencesOfTheFoundTrialsOnly) {
  std::vector<std::string> found;
  const std::string file = WriteLayout(0, &found);
  const std::vector<std::string> plain = {"$/1 1/3 1/LKneeAngles",
                                          "$/1 1/3 1/RKneeAngles",
                                          "$/1 2/3 1/LHip",
                                          "$/1 1/3 1/LKnee",
                                          "$x/1 1/",
                                          "$//3 1/",
                                          "Report/Walk 1/",
                                          ""};
  EXPECT_EQ(ReadLayout(file, {}, {}), plain);

  // Trial 1 1 re-pointed at trial 1 3; trial 1 2 stays.
  EXPECT_EQ(
      ReadLayout(file, {"$/1 1/"}, {"$/1 3/"}),
      (std::vector<std::string>{"$/1 3/3 1/LKneeAngles", "$/1 3/3 1/RKneeAngles", "$/1 2/3 1/LHip",
                                "$/1 3/3 1/LKnee", "$x/1 1/", "$//3 1/", "Report/Walk 1/", ""}));
  // A found prefix without a replacement changes nothing.
  EXPECT_EQ(ReadLayout(file, {"$/1 1/"}, {}), plain);
}

TEST_F(DependencyStreamTest, Reading_SwapsTwoTrialsInOnePass) {
  std::vector<std::string> found;
  const std::string file = WriteLayout(0, &found);
  // Each text may be replaced once at most. If the second pair were applied to the result of the
  // first, "$/1 1/" would become "$/1 2/" and then "$/1 1/" again, and nothing would seem to
  // change.
  const std::vector<std::string> texts =
      ReadLayout(file, {"$/1 1/", "$/1 2/"}, {"$/1 2/", "$/1 1/"});
  EXPECT_EQ(texts[0], "$/1 2/3 1/LKneeAngles");
  EXPECT_EQ(texts[2], "$/1 1/3 1/LHip");
}

TEST_F(DependencyStreamTest, Reading_AWholeReferenceRepointsThatObjectAlone) {
  std::vector<std::string> found;
  const std::string file = WriteLayout(0, &found);
  // The entry ends in a name and not in a slash, so it has to match the whole text; matched as a
  // prefix it would turn "LKneeAngles" into "RKneeAngles" under trial 1 2.
  const std::vector<std::string> texts = ReadLayout(file, {"$/1 1/3 1/LKnee"}, {"$/1 2/3 1/RKnee"});
  EXPECT_EQ(texts[3], "$/1 2/3 1/RKnee");
  EXPECT_EQ(texts[0], "$/1 1/3 1/LKneeAngles") << "another object whose name begins alike";
}

// A short reference read inside a run of fields is re-pointed as one read alone, also where
// the run lies whole in the stream's buffer.
TEST_F(DependencyStreamTest, Reading_RepointsTextsReadInARun) {
  const std::string file = WriteFile([](VObjectStreamer& s) {
    s.WriteInt(3).WriteString("$/1 1/3 1/LHip").WriteBool(1).WriteString("$/1 2/");
    // Only there to lie behind the run: with 100 more bytes following, the run's fields do not end
    // at the end of the data.
    s.WriteString(std::string(100, '-'));
  });
  std::istringstream in(file);
  VObjectStreamerChangeDependencies stream(in, nullptr, 0);
  stream.GetFoundPrefixes() = {"$/1 1/", "$/1 2/"};
  stream.GetReplacementPrefixes() = {"$/1 3/", "$/1 4/"};
  int32_t count = 0;
  std::string reference, trial;
  bool on = false;
  stream.Read(count, reference, on, trial);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(reference, "$/1 3/3 1/LHip");
  EXPECT_TRUE(on);
  EXPECT_EQ(trial, "$/1 4/");
}

// ------------------------------------------------------------------ stored file names

class StoredPathTest : public plat::testkit::Fixture {
 protected:
  // The report lives in reports/Walk, with files in that folder, in a subfolder and one level
  // above it. Writing folder.avi/x makes folder.avi a directory, whose name looks like a movie.
  StoredPathTest() {
    document_.folder = root_.file("reports/Walk");
    root_.write_file("reports/Walk/movie.avi", "m");
    root_.write_file("reports/Walk/Sub/Clip.AVI", "c");
    root_.write_file("reports/beside.avi", "b");
    root_.write_file("reports/up.avi", "u");
    root_.write_file("reports/Walk/moved.avi", "v");
    root_.write_file("reports/Walk/folder.avi/x", "not a file");
  }

  std::string Resolve(const std::string& stored, bool warn) {
    // Resolving needs the document and no stored data, so an empty writer serves and no file has
    // to be prepared.
    std::ostringstream out;
    VObjectStreamerIOStream stream(out, &document_, nullptr, 0, "");
    return stream.ResolvePath(stored, warn);
  }

  plat::testkit::TempDir root_;
  FakeDocument document_;
};

TEST_F(StoredPathTest, MakeRelativePath_StoresTheReportsAnswerWithBackslashes) {
  std::ostringstream out;
  VObjectStreamerIOStream with_report(out, &document_, nullptr, 0, "");
  // A file below the report folder is stored relative to it and with backslashes; a whole path
  // elsewhere keeps its own slashes.
  EXPECT_EQ(with_report.MakeRelativePath(document_.folder + "/Sub/Clip.AVI"), "Sub\\Clip.AVI");
  EXPECT_EQ(with_report.MakeRelativePath("/data/trials/walk.c3d"), "/data/trials/walk.c3d");

  VObjectByteCounter without_report(nullptr);
  EXPECT_EQ(without_report.MakeRelativePath("/data/trials/walk.c3d"), "/data/trials/walk.c3d");
  // Relative names get backslashes even when there is no report to measure them against.
  EXPECT_EQ(without_report.MakeRelativePath("../movie.avi"), "..\\movie.avi");
  EXPECT_EQ(without_report.MakeRelativePath("C:\\data\\walk.c3d"), "C:\\data\\walk.c3d");
  // Without a report, a name that is already a whole path is found where it is.
  EXPECT_EQ(without_report.ResolvePath(document_.folder + "/movie.avi", true),
            document_.folder + "/movie.avi");
}

TEST_F(StoredPathTest, ResolvePath_FindsTheFileFromTheReportFolder) {
  const std::string walk = document_.folder;
  struct Case {
    const char* stored;
    std::string found;
  };
  const Case cases[] = {
      {"movie.avi", walk + "/movie.avi"},
      {"MOVIE.avi", walk + "/movie.avi"},           // letter case of another system
      {"sub\\clip.avi", walk + "/Sub/Clip.AVI"},    // stored separators
      {"..\\beside.avi", walk + "/../beside.avi"},  // a file beside the report
      {"up.avi", walk + "/../up.avi"},              // one folder up
      {"..\\moved.avi", walk + "/moved.avi"},       // moved into the report folder
  };
  // The result carries the spelling found on disk, "MOVIE.avi" giving "movie.avi", and is not
  // shortened: a file one level up comes back with "/../" still in the path.
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.stored, true), c.found) << c.stored;
}

TEST_F(StoredPathTest, ResolvePath_MissingFilesKeepTheirNameAndWarnWhenAsked) {
  struct Case {
    const char* stored;
    const char* result;
  };
  const Case cases[] = {{"gone.avi", "gone.avi"},
                        {"..\\gone.avi", "gone.avi"},
                        {"..\\clips\\gone.avi", "clips/gone.avi"},
                        {"folder.avi", "folder.avi"}};  // a folder is no file
  for (const Case& c : cases) {
    // One box is expected per case and belongs to the first call; the second call passes false and
    // must return the same name without raising another. Its text shows the name as returned,
    // without the leading "..\" and with forward slashes.
    prompts()
        .expect_message_box(52081)
        .with_text(std::string("Could not locate the following file:\n") + c.result +
                   "\nParts of report may not work!")
        .with_icon(plat::prompt::kIconWarning)
        .with_buttons(plat::prompt::kOk);
    EXPECT_EQ(Resolve(c.stored, true), c.result) << c.stored;
    EXPECT_EQ(Resolve(c.stored, false), c.result) << c.stored << " (no warning)";
  }
}

}  // namespace
}  // namespace streamtest
