// MKR marker-set files: both versions of the text, the display sets they hold, and the damaged
// files that fail with a message naming their line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/mkr/CMKRFile.h"
#include "platform/testkit/Fixture.h"

namespace {

// Each test writes its text into the fixture's home folder and reads it through CMKRFile. Message
// boxes must be queued with prompts() before the read that shows them.
class MKRFileTest : public plat::testkit::Fixture {
 protected:
  // The file read from the text; the read's result in `read`.
  std::unique_ptr<CMKRFile> ReadText(const std::string& text, bool& read,
                                     const std::string& name = "Walk.mkr") {
    // The name matters beyond the path: labels that stand before any set header go into a set
    // named after the file, so Walk.mkr gives the set "Walk".
    auto file = std::make_unique<CMKRFile>(home().write_file(name, text));
    read = file->Read();
    return file;
  }

  static std::vector<std::string> Names(const CMKRFile& file) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < file.GetDisplaySetCount(); ++i)
      names.push_back(file.GetDisplaySetName(i));
    return names;
  }

  static std::vector<std::string> SegmentLabels(const CMKRDisplaySet& set,
                                                const std::string& segment) {
    std::vector<std::string> labels;
    // An unknown segment gives an empty list, the same as a segment without labels, so a
    // comparison with a filled list also proves that the segment exists.
    if (const CMKRSegment* found = set.FindSegment(segment)) found->GetLabels(labels);
    return labels;
  }
};

TEST_F(MKRFileTest, VersionTwoReadsSetsLabelsSegmentsAndLinks) {
  bool read = false;
  // The text mixes CRLF and LF endings, padded names and lower-case references on purpose. A name
  // alone or followed by words defines a label, "name = ..." a segment, and a comma list a link
  // between things already defined. The bracketed header starts a second set with labels of its
  // own.
  auto file = ReadText(
      "!MKR#2\r\n"
      "LASI  left front of the pelvis\r\n"
      "RASI right front\r\n"
      "LPSI\r\n"
      "RPSI\r\n"
      "\r\n"
      "   Pelvis = LASI, rasi , LPSI, RPSI\r\n"
      "Front = LASI, RASI\r\n"
      "LASI, RASI\r\n"
      "Pelvis, Front\r\n"
      "RASI renamed description\r\n"
      "[  Bones  ]\n"
      "A\n"
      "B\n"
      "Short = A, , B\n",
      read);
  ASSERT_TRUE(read);
  EXPECT_EQ(Names(*file), (std::vector<std::string>{"Walk", "Bones"}));

  const CMKRDisplaySet& walk = *file->GetDisplaySet(0);
  std::vector<std::string> labels;
  walk.GetLabelNames(labels);
  EXPECT_EQ(labels, (std::vector<std::string>{"LASI", "RASI", "LPSI", "RPSI"}))
      << "a label defined again keeps its place";
  EXPECT_EQ(walk.FindLabel("lasi")->description, "left front of the pelvis");
  EXPECT_EQ(walk.FindLabel("RASI")->description, "renamed description");
  // The segment was written with "rasi" but lists "RASI": it reports the label's defined spelling,
  // not the one used in the reference.
  EXPECT_EQ(SegmentLabels(walk, "pelvis"),
            (std::vector<std::string>{"LASI", "RASI", "LPSI", "RPSI"}));
  // Both links are comma lists; the names in them decide the kind. "LASI, RASI" names labels and
  // becomes a label link, "Pelvis, Front" names segments and becomes a segment link.
  ASSERT_EQ(walk.GetLabelLinkList().size(), 1u);
  ASSERT_EQ(walk.GetSegmentLinks().size(), 1u);
  EXPECT_EQ(walk.GetSegmentLinks()[0]->GetSegments()[1]->GetName(), "Front");

  const CMKRDisplaySet& bones = *file->FindDisplaySet("BONES");
  EXPECT_EQ(SegmentLabels(bones, "Short"), (std::vector<std::string>{"A"}))
      << "the labels after an empty field are ignored";
}

TEST_F(MKRFileTest, ABodyStartingWithASetHeaderHasOnlyItsNamedSets) {
  bool read = false;
  // No set named "Walk" appears because nothing precedes the first header, and "[empty]" is
  // dropped because nothing follows it.
  auto file = ReadText("!MKR#2\n[one]\nA\n[two]\nB\n[empty]\n", read);
  ASSERT_TRUE(read);
  EXPECT_EQ(Names(*file), (std::vector<std::string>{"one", "two"}));
}

// A line of 199 characters is read whole; a longer one refuses the file, naming the line (the
// header is line 1) and showing its start: the rest of the file would be lost, and a report
// cannot keep a line of any length.
TEST_F(MKRFileTest, ALineLongerThan199CharactersRefusesTheFileNamingIt) {
  // "LASI " takes 5 characters, so 194 more make exactly 199; the line ending is not counted, as
  // the CRLF after it in the text below shows.
  const std::string longest = "LASI " + std::string(194, 'x');
  ASSERT_EQ(longest.size(), CMKRFile::kLongestLine);
  bool read = false;
  auto file = ReadText("!MKR#2\r\n" + longest + "\r\nRASI\r\nLASI, RASI\r\n", read);
  ASSERT_TRUE(read);
  const CMKRDisplaySet& set = *file->GetDisplaySet(0);
  EXPECT_EQ(set.FindLabel("LASI")->description, std::string(194, 'x'));
  EXPECT_EQ(set.GetLabelLinkList().size(), 1u) << "the lines after the longest are read";

  const std::string megabyte = "LASI " + std::string(1 << 20, 'x');
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"!MKR#2\nRASI\n" + longest + "x\nLASI, RASI\n", " 3: LASI " + std::string(35, 'x') + "..."},
      {"!MKR#2\r\nRASI\r\n" + megabyte + "\r\n", " 3: LASI xxx"},
      {"!MKR#2\nRASI\n" + megabyte, " 3: LASI xxx"},
      {"!MKR#2 " + std::string(300, ' ') + "\nLASI\n", " 1: !MKR#2"},
      {"!MKR#1\n2\nLASI\n" + megabyte + "\n0\n", " 4: LASI xxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    prompts().expect_message_box().with_text("MKR line is longer than 199 characters:\n" +
                                             c.message);
    read = true;
    file = ReadText(c.text, read);
    EXPECT_FALSE(read);
    // The label RASI on the line before is dropped too: a set that is still being read when the
    // failure comes is not kept.
    EXPECT_EQ(file->GetDisplaySetCount(), 0);
    EXPECT_TRUE(prompts().verify());
  }
}

TEST_F(MKRFileTest, DamagedFilesFailWithTheirLineAndKeepTheSetsBeforeIt) {
  struct Case {
    std::string body;
    std::string message;  // a part of the one message box; empty: none is shown
    size_t sets_kept;
  };
  const Case cases[] = {
      {"[ ]\nA\n", "MKR line contained an invalid marker set name:\n 2: [ ]", 0},
      {"A\n = A\n", "MKR line contained an invalid segment name:\n 3:  = A", 0},
      {"A\nSeg = A, Z\n", "MKR line contained an unrecognized marker label:\n 3: Seg = A, Z", 0},
      {"A\nSeg = , A\n", "At least one marker label is required in this MKR segment definition", 0},
      {"A\nB\nA, B, Q\n", "unrecognized marker label:\n 4: A, B, Q", 0},
      {"A\nA,\n", "At least two marker labels are required in this MKR link line:\n 3: A,", 0},
      {"A\nS = A\nT = A\nS, T, U\n", "unrecognized segment name:\n 5: S, T, U", 0},
      {"A\nS = A\nS, \n", "At least two segment names are required", 0},
      {"A\nLASI left, front\n", "This MKR line could not be recognized:\n 3: LASI left, front", 0},
      {"[first]\nA\n[second]\nB\nA, B\n", "could not be recognized:\n 6: A, B", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    prompts().expect_message_box().with_text(c.message);
    bool read = true;
    auto file = ReadText("!MKR#2\n" + c.body, read);
    EXPECT_FALSE(read);
    EXPECT_EQ(file->GetDisplaySetCount(), static_cast<int32_t>(c.sets_kept));
    // Checked inside the loop so that a box that never appeared is charged to its own case.
    EXPECT_TRUE(prompts().verify());
  }
}

TEST_F(MKRFileTest, AWrongHeaderFailsWithItsStatusAndNoMessage) {
  struct Case {
    std::string text;
    int32_t status;
  };
  // The header compares with case, and a missing number differs from an unsupported one. Version 3
  // fails the read while the status stays at no error, so a caller must test the result of Read
  // and not the status alone.
  const Case cases[] = {
      {"", CQuelmFile::kStatusBadStream},
      {"!mkr#2\nA\n", CQuelmFile::kStatusWrongType},
      {"!MKR#\nA\n", CQuelmFile::kStatusUnknownVersion},
      {"!MKR# 3\nA\n", CQuelmFile::kStatusNoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool read = true;
    auto file = ReadText(c.text, read);
    EXPECT_FALSE(read);
    EXPECT_EQ(file->GetStatus(), c.status);
    EXPECT_EQ(file->GetDisplaySetCount(), 0);
  }
  CMKRFile missing(home().file("gone.mkr"));
  EXPECT_FALSE(missing.Read());
  EXPECT_EQ(missing.GetStatusText(), "Bad data stream - missing data?");
}

TEST_F(MKRFileTest, VersionOneReportsBadLinksLineByLineAndKeepsReading) {
  // Both boxes come from the one line "LASI, ZZZ": ZZZ is unknown, and without it a single label
  // remains. Unlike version 2, the message gives the line's text without its number.
  prompts().expect_message_box().with_text("unrecognized marker label:\nLASI, ZZZ");
  prompts().expect_message_box().with_text("At least two marker labels are required");
  bool read = false;
  // Version 1 states a count before the labels and another before the links. Text after the number
  // is ignored, as in "3 labels", and a comma or a space may part a label from its description.
  auto file = ReadText("!MKR#1\n3 labels\nLASI,left\nRASI right\nLPSI\n2\nLASI, ZZZ\nRASI , LPSI\n",
                       read, "Old.mkr");
  ASSERT_TRUE(read);
  ASSERT_EQ(file->GetDisplaySetCount(), 1);
  const CMKRDisplaySet& set = *file->GetDisplaySet(0);
  EXPECT_EQ(set.GetName(), "Old");
  EXPECT_EQ(set.FindLabel("LASI")->description, "left");
  EXPECT_EQ(set.FindLabel("RASI")->description, "right");
  ASSERT_EQ(set.GetLabelLinkList().size(), 2u) << "a one-label link is kept";
  EXPECT_EQ(set.GetLabelLinkList()[0]->GetCount(), 1u);
  EXPECT_EQ(set.GetLabelLinkList()[1]->GetCount(), 2u);
}

TEST_F(MKRFileTest, PairsListEverySegmentThenEveryLinkAndCopiesAreDeep) {
  CMKRDisplaySet set("Set");
  for (const char* name : {"A", "B", "C", "D"}) {
    auto entry = std::make_unique<CMKRLabelEntry>();
    entry->name = name;
    set.AddLabel(std::move(entry));
  }
  auto segment = std::make_unique<CMKRSegment>();
  segment->SetName("S");
  // The labels must be in the set before this, because the segment refers to the set's entries and
  // does not own copies.
  for (const char* name : {"A", "B", "C"}) segment->Add(set.FindLabel(name));
  set.AddSegment(std::move(segment));
  auto link = std::make_unique<CMKRLabelLink>();
  link->Add(set.FindLabel("C"));
  link->Add(set.FindLabel("D"));
  set.AddLabelLink(std::move(link));

  CMKRDisplaySet copy(set);
  // Emptying the source first makes the checks below fail if the copy still leaned on the source's
  // labels.
  set.Clear();
  std::vector<std::string> labels;
  std::vector<std::string> descriptions;
  std::vector<uint32_t> pairs;
  copy.GetAllLinks(labels, descriptions, pairs);
  // A pair holds the first label's index in its low 16 bits and the second's in its high 16 bits.
  // Segment S gives each pairing of its labels: A-B is 0x10000, A-C is 0x20000 and B-C is 0x20001.
  // The link C-D follows as 0x30002.
  EXPECT_EQ(pairs, (std::vector<uint32_t>{0x10000u, 0x20000u, 0x20001u, 0x30002u}));
  copy.GetLabelLinks(labels, descriptions, pairs);
  // The earlier segment pairs are gone, so the call replaces what the vector held.
  EXPECT_EQ(pairs, (std::vector<uint32_t>{0x30002u}));
  // Compares addresses, not names: equal names would also pass with entries of another set.
  EXPECT_EQ(copy.FindSegment("s")->GetEntries()[0], copy.FindLabel("A"))
      << "the copy's segment refers to the copy's labels";

  // A version 1 file written from the pairs reads back with the same links.
  CMKRFile written(home().file("Written.mkr"));
  // The mode check needs a known mask: 0666 without the bits of 022 is 0644. The mask belongs to
  // the whole process, so the old one is put back after the write.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(written.WriteVersion1({"A", "B"}, {"first", ""}, {0x10000u, 0x50000u}));
  ::umask(mask);
  // Made as the person's other files are, not private to the program's temporary name.
  EXPECT_EQ(std::filesystem::status(written.GetPath()).permissions(), std::filesystem::perms(0644));
  std::vector<uint32_t> read_pairs;
  ASSERT_TRUE(CMKRFile(written.GetPath()).ReadLinkArrays(labels, descriptions, read_pairs));
  EXPECT_EQ(labels, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(descriptions, (std::vector<std::string>{"first", ""}));
  // 0x50000 joins labels 0 and 5, and the file has only labels 0 and 1.
  EXPECT_EQ(read_pairs, (std::vector<uint32_t>{0x10000u})) << "a pair naming no label is skipped";
}

TEST_F(MKRFileTest, VersionOneFileCountsOnlyTheLinksItWritesAndReadsBackIntoArrays) {
  CMKRFile written(home().file("Pairs.mkr"));
  // The second pair names no label: neither written nor counted.
  ASSERT_TRUE(written.WriteVersion1({"LASI", "RASI", "SACR"}, {"left", "", "back"},
                                    {0x10000u, 0x70001u, 0x20001u}));
  // Binary mode keeps the CRLF endings visible to the comparison.
  std::ifstream in(written.GetPath(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A label with an empty description is written without the tab, and the link count is 2 although
  // three pairs were passed.
  EXPECT_EQ(text,
            "!MKR#1\r\n3\r\nLASI\tleft\r\nRASI\r\nSACR\tback\r\n2\r\nLASI, RASI\r\n"
            "RASI, SACR\r\n");

  // The body starts at the label count, since ReadVersion1Arrays takes a stream already past the
  // "!MKR#1" header.
  std::istringstream body(
      "3\nLASI,left\nRASI right side\nSACR\n3\nLASI, RASI\nRASI ZZZ\n"
      "sacr,lasi\n");
  std::vector<std::string> labels;
  std::vector<std::string> descriptions;
  std::vector<uint32_t> pairs;
  ASSERT_TRUE(CMKRFile::ReadVersion1Arrays(body, labels, descriptions, pairs));
  EXPECT_EQ(labels, (std::vector<std::string>{"LASI", "RASI", "SACR"}));
  EXPECT_EQ(descriptions, (std::vector<std::string>{"left", "right side", ""}));
  // Order within a link is kept: "sacr,lasi" puts index 2 in the low half and 0 in the high half,
  // giving 0x00002 and not 0x20000.
  EXPECT_EQ(pairs, (std::vector<uint32_t>{0x10000u, 0x00002u}))
      << "a link naming no label is left out; names match ignoring case";
}

TEST_F(MKRFileTest, DisplaySetFileHasTheTemplateThenThePrefixedSegmentsAndLinks) {
  bool read = false;
  auto file = ReadText(
      "!MKR#2\n[Lower]\nLASI\nRASI\nLKNE\nPelvis = LASI, RASI\nThigh = LKNE, LASI\n"
      "LASI, LKNE\nPelvis, Thigh\n",
      read);
  ASSERT_TRUE(read);
  // Leading blanks, an empty line and bare LF endings are there to show what the output does with
  // them: blanks go, the empty line stays without a prefix, and endings become CRLF.
  const std::string templ = home().write_file("Template.dsc", "!DSC#1\n  LASI\tleft\n\nRASI\n");
  const std::string output = home().file("Out.dsc");
  ASSERT_TRUE(file->WriteDisplaySetFile(output, templ, "lower", "Pat:"));
  std::ifstream in(output, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The prefix goes before every name, including those inside segment and link lists. Label lines
  // come from the template alone, so LKNE has none although Thigh uses it.
  EXPECT_EQ(text,
            "!DSC#1\r\nPat:LASI\tleft\r\n\r\nPat:RASI\r\n\r\n\r\n"
            "Pat:Pelvis = Pat:LASI, Pat:RASI\r\nPat:Thigh = Pat:LKNE, Pat:LASI\r\n\r\n"
            "Pat:LASI, Pat:LKNE\r\n\r\nPat:Pelvis, Pat:Thigh\r\n\r\n");

  // No such set, or no template: false, and no file is made.
  const std::string none = home().file("None.dsc");
  EXPECT_FALSE(file->WriteDisplaySetFile(none, templ, "Upper", ""));
  EXPECT_FALSE(file->WriteDisplaySetFile(none, home().file("Missing.dsc"), "Lower", ""));
  // Both failed calls shared this path, so one look covers them.
  EXPECT_FALSE(std::ifstream(none).good());
}

}  // namespace
