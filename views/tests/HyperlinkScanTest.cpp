/*
 * Lays out link snapshots byte by byte and checks what hyperlinks read back from them. An Image
 * supplies the bytes, SetSnapshot hands them to a link, and only then do the collecting calls or
 * Describe look through them. Collecting by prefix keeps repeats, while collecting by ending and
 * the trial list in the description name each thing once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/res/ResourceModule.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkSinglePane.h"

namespace {

// Snapshot bytes: stored strings (a 16-bit length, then the bytes) among other bytes.
class Image {
 public:
  Image& str(const std::string& s) {
    // Low byte first: a text of 259 bytes (0x0103) is stored as 03 01 and then its characters.
    bytes_.push_back(static_cast<uint8_t>(s.size() & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(s.size() >> 8));
    return raw(s);
  }
  Image& raw(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  // A copy, so the bytes outlive the temporary Image at the end of a chain of calls.
  std::vector<uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<std::string> Strings(const std::vector<uint8_t>& snapshot, const std::string& prefix) {
  VHyperlinkSinglePane link;
  link.SetSnapshot(snapshot);
  std::vector<std::string> found;
  link.CollectStrings(found, prefix);
  return found;
}

TEST(HyperlinkScan, CollectStringsTakesStoredStringsThatStartWithThePrefix) {
  const std::string long_text = "$/" + std::string(257, 'x');  // 259 bytes: still taken
  const std::string too_long = "$/" + std::string(258, 'y');   // 260 bytes: skipped
  const std::vector<uint8_t> snapshot = Image()
                                            .raw("$/")  // in the first two bytes: ignored
                                            .str("$/1 2/Angles/LKnee")
                                            .raw("junk")
                                            .str("$/1 2/Angles/LKnee")
                                            .str("other")
                                            .str(long_text)
                                            .str(too_long)
                                            .bytes();
  // Matches come in snapshot order with the repeat kept; "other" lacks the prefix.
  const std::vector<std::string> expected = {"$/1 2/Angles/LKnee", "$/1 2/Angles/LKnee", long_text};
  EXPECT_EQ(Strings(snapshot, "$/"), expected);

  // A length that runs past the end is not taken.
  std::vector<uint8_t> cut = Image().raw("ab").str("$/1 2/x").bytes();
  // The length still says 7 but only 6 characters are left, so the string would end one byte past
  // the snapshot.
  cut.pop_back();
  EXPECT_TRUE(Strings(cut, "$/").empty());
  EXPECT_TRUE(Strings({}, "$/").empty());
  VHyperlinkPanedWnd without_snapshot;
  std::vector<std::string> none;
  without_snapshot.CollectStrings(none, "$/");
  EXPECT_TRUE(none.empty());
}

TEST(HyperlinkScan, ReferencedMeshFilesAreListedOnceEach) {
  const std::vector<uint8_t> snapshot = Image()
                                            .str("Workspace")
                                            .str("C:\\meshes\\pelvis.obj")
                                            .raw("\x01\x02")
                                            .str("femur.obj")
                                            .str("C:\\meshes\\pelvis.obj")
                                            .raw(".obj")  // no stored string ends here
                                            .str("femur.obj")
                                            .str("notes.objx")
                                            .bytes();
  VHyperlinkSinglePane link;
  link.SetSnapshot(snapshot);
  // Names already in the caller's list count as seen: femur.obj is not added again, and the pelvis
  // file, stored twice, is appended once.
  std::vector<std::string> names = {"femur.obj"};
  link.CollectReferencedNames(names, ".obj");
  const std::vector<std::string> expected = {"femur.obj", "C:\\meshes\\pelvis.obj"};
  EXPECT_EQ(names, expected);
}

TEST(HyperlinkScan, DescribeListsEachTrialOnceAndMissingOnesAsNotPresent) {
  VHyperlinkSinglePane link;
  link.SetId(4);
  link.SetDescription("Graph Pane:\r\nContains 2 traces\r\n");
  // Two keys under "1 2" make one line. "$/nokey" has no second slash and "$/noblank/x" no blank
  // in its middle part, so neither gives a trial.
  link.SetSnapshot(Image()
                       .raw("hd")
                       .str("$/1 2/Angles/LKnee")
                       .str("$/1 2/Angles/RKnee")
                       .str("$/1 3/Angles/LHip")
                       .str("$/nokey")
                       .str("$/noblank/x")
                       .bytes());
  // No report: every trial the snapshot names is missing.
  const std::string trial = plat::res::load_string(1);
  // The number shown is the one after the blank, 2 from "1 2"; the word before it comes from
  // string resource 1.
  const std::string expected =
      "Single pane link, ID = 4\r\nGraph Pane:\r\nContains 2 traces\r\n"
      "\r\n\r\nData Files Used:\r\n* " +
      trial + " 2 (Not Present)\r\n* " + trial + " 3 (Not Present)\r\n";
  EXPECT_EQ(link.Describe(), expected);
}

TEST(HyperlinkScan, DescribeDropsTheFirstLineOfADescriptionThatNamesAnId) {
  VHyperlinkPanedWnd link;
  link.SetId(11);
  link.SetDescription("Global hyperlink, ID = 3\r\nText Pane:\r\n");
  EXPECT_EQ(link.Describe(), "Global hyperlink, ID = 11\r\nText Pane:\r\n");
  // Without a line break the whole text is that first line, so nothing is left under the heading.
  link.SetDescription("ID = 3 without a line break");
  EXPECT_EQ(link.Describe(), "Global hyperlink, ID = 11\r\n");
}

}  // namespace
