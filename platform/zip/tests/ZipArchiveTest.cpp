/*
 * Tests the zip writer and reader against each other on real files in a temporary directory. Most
 * cases build an archive through the fixture's MakeArchive and then walk, locate or read it;
 * others damage the file's bytes, stop reading early or offer paths that cannot be opened. ReadAll
 * turns a failed read into a marker string, so a test can tell damage from content.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testkit/TempDir.h"
#include "platform/zip/ZipArchive.h"

namespace plat::zip {
namespace {

// The 100-byte buffer forces repeated reads: an entry of 300000 bytes takes at least 3000 of them.
// On a failure the bytes gathered so far are dropped for the marker.
std::string ReadAll(ZipReader& reader) {
  std::string out;
  char buffer[100];
  int64_t got = 0;
  while ((got = reader.read(buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<size_t>(got));
  return got < 0 ? "<damaged>" : out;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Store(const std::string& path, const std::string& bytes) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a reader opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// GoogleTest builds a new fixture object for each test, so the fixed name a.zip is resolved
// through that test's own dir_.
class ZipArchiveTest : public ::testing::Test {
 protected:
  std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries,
                          const std::string& comment = "<Gait>notes") {
    const std::string path = dir_.file("a.zip");
    ZipWriter writer;
    EXPECT_TRUE(writer.create(path));
    EXPECT_FALSE(writer.create(path)) << "one archive at a time";
    for (const auto& [name, bytes] : entries) {
      EXPECT_TRUE(writer.open_entry(name));
      EXPECT_TRUE(writer.write(bytes.data(), bytes.size()));
    }
    EXPECT_TRUE(writer.close(comment));
    return path;
  }
  plat::testkit::TempDir dir_;
};

TEST_F(ZipArchiveTest, WritesEntriesAndCommentThatReadBackWithSizesAndChecksums) {
  const std::string big(300000, 'x');
  const std::string path = MakeArchive(
      {{"Gait\\Gait.tnf", "[DATABASE]\r\n"}, {"Gait\\t.c3d", big}, {"Gait\\empty.txt", ""}});
  ZipReader reader;
  ASSERT_TRUE(reader.open(path));
  EXPECT_EQ(reader.global_comment(), "<Gait>notes");
  EXPECT_EQ(reader.global_comment(3), "<Ga");
  EXPECT_EQ(reader.entry_count(), 3u);
  ASSERT_TRUE(reader.first_entry());
  std::vector<std::string> names;
  // first_entry() already stands on an entry, so the body runs before next_entry() moves on; a
  // plain while loop would skip the first one.
  do {
    const std::optional<EntryInfo> info = reader.entry_info();
    ASSERT_TRUE(info);
    names.push_back(info->name);
    ASSERT_TRUE(reader.open_entry());
    const std::string bytes = ReadAll(reader);
    EXPECT_EQ(bytes.size(), info->size);
    EXPECT_EQ(crc32(0, bytes.data(), bytes.size()), info->crc);
    EXPECT_EQ(info->method, 8);
    EXPECT_TRUE(reader.close_entry());
  } while (reader.next_entry());
  EXPECT_FALSE(reader.damaged());
  // The directory lists entries in the order they were written, and the backslashes come back
  // unchanged.
  EXPECT_EQ(names, (std::vector<std::string>{"Gait\\Gait.tnf", "Gait\\t.c3d", "Gait\\empty.txt"}));
}

TEST_F(ZipArchiveTest, LocatesEntriesWithOrWithoutCase) {
  const std::string path = MakeArchive({{"Gait\\Walk1.C3D", "one"}, {"Gait\\b", "two"}});
  ZipReader reader;
  ASSERT_TRUE(reader.open(path));
  EXPECT_FALSE(reader.locate("gait\\walk1.c3d", false));
  ASSERT_TRUE(reader.locate("gait\\walk1.c3d", true));
  ASSERT_TRUE(reader.open_entry());
  EXPECT_EQ(ReadAll(reader), "one");
  EXPECT_TRUE(reader.close_entry());
  EXPECT_FALSE(reader.locate("Gait\\missing", true));
}

TEST_F(ZipArchiveTest, DamagedBytesFailTheEntryInsteadOfPassingAsData) {
  // Stored incompressible-ish bytes so a flipped byte lands in the data, not the directory.
  std::string data;
  for (int i = 0; i < 5000; ++i) data += static_cast<char>((i * 7919) % 251);
  const std::string path = MakeArchive({{"x.bin", data}}, "");
  std::string bytes = Bytes(path);
  // The fixed part of a local file header takes 30 bytes and the name "x.bin" 5; with the other
  // two terms the offset is 255.
  const size_t middle = 30 + 5 + 20 + 200;  // inside the first entry's compressed data
  // XOR with a nonzero value changes the byte whatever it was before.
  bytes[middle] = static_cast<char>(bytes[middle] ^ 0x55);
  Store(path, bytes);
  ZipReader reader;
  ASSERT_TRUE(reader.open(path));
  ASSERT_TRUE(reader.first_entry());
  ASSERT_TRUE(reader.open_entry());
  const std::string read = ReadAll(reader);
  const bool closed = reader.close_entry();
  // Damage may surface while inflating or only when the checksum is tested at the close, so either
  // outcome is accepted.
  EXPECT_TRUE(read == "<damaged>" || !closed) << "a damaged entry must not pass as whole";
}

TEST_F(ZipArchiveTest, AnEntryClosedBeforeItsEndIsNotWhole) {
  const std::string path = MakeArchive({{"x.txt", "0123456789"}});
  ZipReader reader;
  ASSERT_TRUE(reader.open(path));
  ASSERT_TRUE(reader.first_entry());
  ASSERT_TRUE(reader.open_entry());
  char two[2];
  // Two of ten declared bytes are read, without an error, so it is the count comparison in
  // close_entry() that refuses.
  EXPECT_EQ(reader.read(two, 2), 2);
  EXPECT_FALSE(reader.close_entry());
}

TEST_F(ZipArchiveTest, RefusesFilesThatAreNoArchives) {
  const std::string path = dir_.write_file("not.zip", "plain text, no archive");
  ZipReader reader;
  EXPECT_FALSE(reader.open(path));
  EXPECT_FALSE(reader.open(dir_.file("missing.zip")));
  ZipWriter writer;
  EXPECT_FALSE(writer.create(dir_.file("no/such/folder/a.zip")));
  // The failed create() left the handle null, so there is no archive to start an entry in.
  EXPECT_FALSE(writer.open_entry("x"));
}

}  // namespace
}  // namespace plat::zip
