/*
 * Checks how hyperlinks and text fields are stored in an object stream and read back. Some tests
 * write an object, read it again and compare the fields; others spell out a record byte by byte,
 * so that older and broken records can be read too. The fixture opens the streams, keeps the error
 * text of a failed read and has the view services in scope, through which the stream turns a tag
 * into an object. What a record holds depends on its version bytes and sometimes on the build
 * number in the file head. The last tests need no stream.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataDDV.h"
#include "datamodel/VDouble.h"
#include "datamodel/VRef.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "foundation/IStreamPersistent.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamServices.h"
#include "platform/res/ResourceModule.h"
#include "views/VHyperBase.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VTextField.h"
#include "views/VViewStreamServices.h"

namespace {

// Bytes of a stream as a reader sees them: little-endian values, strings with a 16-bit length.
class Bytes {
 public:
  Bytes& u8(uint8_t v) { return raw(&v, 1); }
  // The bytes are copied as they lie in memory, so the order is little-endian as long as the host
  // is; 640 gives 80 02.
  Bytes& u16(uint16_t v) { return raw(&v, 2); }
  Bytes& u32(uint32_t v) { return raw(&v, 4); }
  Bytes& flag(bool v) { return u8(v ? 'T' : 'F'); }
  // The length counts bytes without a terminator, so "cap" gives 03 00 and three letters. The cast
  // keeps 16 bits, which is enough up to 65535 bytes.
  Bytes& str(const std::string& s) {
    u16(static_cast<uint16_t>(s.size()));
    return raw(s.data(), s.size());
  }
  Bytes& buffer(const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    return raw(s.data(), s.size());
  }
  // A file whose head names the writer's build.
  static Bytes File(uint16_t build) { return Bytes().u16(build).u32(0); }
  const std::string& data() const { return data_; }

 private:
  Bytes& raw(const void* p, size_t n) {
    data_.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string data_;
};

class HyperlinkRecordTest : public valuetest::ValueTest {
 protected:
  std::string Write(VHyperBase& object) {
    std::ostringstream out;
    {
      // The stream has a block of its own, so it is flushed and gone before the text is taken out
      // of the string stream.
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      stream.WriteObject(object);
      stream.Flush();
    }
    return out.str();
  }
  // The object read from a file; null with the error text set when the read fails.
  std::unique_ptr<VHyperBase> Read(const std::string& bytes) {
    error_.clear();
    std::istringstream in(bytes);
    try {
      VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
      std::unique_ptr<IStreamPersistent> object;
      stream.ReadObject(object);
      return std::unique_ptr<VHyperBase>(dynamic_cast<VHyperBase*>(object.release()));
    } catch (const std::exception& e) {
      // Keeping the text instead of letting the exception out lets one test go through several bad
      // records, and the asserts print it when a good record fails.
      error_ = e.what();
    }
    return nullptr;
  }
  // An object of another kind gives null too, but with error_ empty, since the read itself went
  // well.
  template <class T>
  std::unique_ptr<T> ReadAs(const std::string& bytes) {
    std::unique_ptr<VHyperBase> object = Read(bytes);
    T* typed = dynamic_cast<T*>(object.get());
    if (typed == nullptr) return nullptr;
    object.release();
    return std::unique_ptr<T>(typed);
  }

  // The object stream makes hyperlinks and text fields by tag, as in the program.
  VViewStreamServices services_;
  // Members are built in the order of declaration and destroyed in reverse, so the scope starts
  // after services_ exists and ends before it goes. The two must not be swapped.
  ScopedStreamServices scope_{services_};
  std::string error_;
};

// Where the tests below show a default, the value here differs from it, so a field lost on the way
// is noticed. Export to Word and restoring the time are true by default and therefore false here;
// the three sizes differ from one another, so that a mix-up shows too.
void FillLink(VHyperlink& link) {
  link.SetId(7);
  link.SetDescription("Graph Pane:\r\n* Data:LKneeAngles\r\n");
  link.SetViewKindMask(2 | 8);
  link.SetAnchorText("Knee angles");
  link.SetGraphExportSize({640, 480});
  link.SetCaption("Figure 1");
  link.SetEraseOnExport(true);
  link.SetPageBreakBefore(true);
  link.SetExportToWord(false);
  link.SetSizePerGraph(true);
  link.SetExportLocation("<<GRAPHS>>");
  link.SetRestoreTime(false);
  link.SetWorkspaceExportSize({800, 600});
  link.SetMovieExportSize({320, 240});
  // The zero among the bytes would cut the snapshot short if it were handled as a C string instead
  // of by length.
  link.SetSnapshot({0x01, 0x02, 0x00, 0xFF});
}

void ExpectSameLink(const VHyperlink& read, const VHyperlink& written) {
  EXPECT_EQ(read.GetId(), written.GetId());
  EXPECT_EQ(read.GetDescription(), written.GetDescription());
  EXPECT_EQ(read.GetViewKindMask(), written.GetViewKindMask());
  EXPECT_EQ(read.GetAnchorText(), written.GetAnchorText());
  EXPECT_EQ(read.GetGraphExportSize(), written.GetGraphExportSize());
  EXPECT_EQ(read.GetCaption(), written.GetCaption());
  EXPECT_EQ(read.GetEraseOnExport(), written.GetEraseOnExport());
  EXPECT_EQ(read.GetPageBreakBefore(), written.GetPageBreakBefore());
  EXPECT_EQ(read.GetExportToWord(), written.GetExportToWord());
  EXPECT_EQ(read.GetSizePerGraph(), written.GetSizePerGraph());
  EXPECT_EQ(read.GetExportLocation(), written.GetExportLocation());
  EXPECT_EQ(read.GetRestoreTime(), written.GetRestoreTime());
  EXPECT_EQ(read.GetWorkspaceExportSize(), written.GetWorkspaceExportSize());
  EXPECT_EQ(read.GetMovieExportSize(), written.GetMovieExportSize());
  ASSERT_NE(read.GetSnapshot(), nullptr);
  EXPECT_EQ(*read.GetSnapshot(), *written.GetSnapshot());
}

// Writer and reader are checked against each other here, so a layout that is wrong in the same way
// on both sides would pass. The next test pins the bytes for the paned link.
TEST_F(HyperlinkRecordTest, LinksAndTextFieldsComeBackAsTheyWereWritten) {
  VHyperlinkSinglePane single;
  FillLink(single);
  single.SetReportPath("\\..\\Other Report");
  auto single_read = ReadAs<VHyperlinkSinglePane>(Write(single));
  ASSERT_NE(single_read, nullptr) << error_;
  ExpectSameLink(*single_read, single);
  EXPECT_EQ(single_read->GetReportPath(), "\\..\\Other Report");

  VHyperlinkPanedWnd paned;
  FillLink(paned);
  paned.SetRefreshFlag();
  auto paned_read = ReadAs<VHyperlinkPanedWnd>(Write(paned));
  ASSERT_NE(paned_read, nullptr) << error_;
  ExpectSameLink(*paned_read, paned);
  EXPECT_TRUE(paned_read->GetRefreshFlag());

  VTextField field(nullptr, "$/1 1/Parameters/Cadence");
  field.SetId(12);
  field.SetShowUnit(false);
  field.SetEraseOnExport(true);
  field.SetExportToWord(false);
  field.SetExportLocation("<<CADENCE>>");
  auto field_read = ReadAs<VTextField>(Write(field));
  ASSERT_NE(field_read, nullptr) << error_;
  EXPECT_EQ(field_read->GetId(), 12u);
  EXPECT_EQ(field_read->GetDataName(), "$/1 1/Parameters/Cadence");
  EXPECT_FALSE(field_read->IsValueOnly());
  EXPECT_FALSE(field_read->GetShowUnit());
  EXPECT_EQ(field_read->GetOwnData(), nullptr);
  EXPECT_TRUE(field_read->GetEraseOnExport());
  EXPECT_FALSE(field_read->GetExportToWord());
  EXPECT_EQ(field_read->GetExportLocation(), "<<CADENCE>>");
}

// Two version bytes follow the tag: 2 for the body of the class and 10 for the part common to the
// links. Then come the common fields, the snapshot with its 32-bit length and, last, the paned
// link's refresh flag. Changing this order without a new version number would make saved records
// unreadable.
TEST_F(HyperlinkRecordTest, WrittenRecordsHaveTheNewestVersionsInFieldOrder) {
  VHyperlinkPanedWnd paned;
  FillLink(paned);
  const std::string expected = Bytes::File(65151)
                                   .str("HYPPAN")
                                   .u8(2)
                                   .u8(10)
                                   .u32(7)
                                   .str("Graph Pane:\r\n* Data:LKneeAngles\r\n")
                                   .u32(10)
                                   .str("Knee angles")
                                   .u32(640)
                                   .u32(480)
                                   .str("Figure 1")
                                   .flag(true)
                                   .flag(true)
                                   .flag(false)
                                   .flag(true)
                                   .str("<<GRAPHS>>")
                                   .flag(false)
                                   .u32(800)
                                   .u32(600)
                                   .u32(320)
                                   .u32(240)
                                   .buffer(std::string("\x01\x02\x00\xFF", 4))
                                   .flag(false)
                                   .data();
  // The first six bytes, a 16-bit build and a 32-bit zero, are cut from both sides, so the build
  // number given above is not compared.
  EXPECT_EQ(Write(paned).substr(6), expected.substr(6));
}

// A single-pane body of version 2 around a common record.
std::string SinglePaneFile(uint16_t build, const Bytes& common) {
  // The common part goes between the body's version byte and the body's own fields, an empty
  // snapshot and the path. If the reader takes a byte too many or too few from the common part,
  // these last fields no longer fit.
  return Bytes::File(build).str("HYPGRA").u8(2).data() + common.data() +
         Bytes().buffer("").str("report").data();
}

TEST_F(HyperlinkRecordTest, OlderLinkRecordsTakeDefaultsForWhatTheyLack) {
  // Version 9 from a newer build: the workspace size but no movie size.
  auto v9 = ReadAs<VHyperlinkSinglePane>(SinglePaneFile(152, Bytes()
                                                                 .u8(9)
                                                                 .u32(3)
                                                                 .str("desc")
                                                                 .u32(2)
                                                                 .str("anchor")
                                                                 .u32(1)
                                                                 .u32(2)
                                                                 .str("cap")
                                                                 .flag(false)
                                                                 .flag(false)
                                                                 .flag(true)
                                                                 .flag(false)
                                                                 .str("loc")
                                                                 .flag(true)
                                                                 .u32(11)
                                                                 .u32(12)));
  ASSERT_NE(v9, nullptr) << error_;
  EXPECT_EQ(v9->GetViewKindMask(), 2u);
  EXPECT_EQ(v9->GetAnchorText(), "anchor");
  EXPECT_EQ(v9->GetWorkspaceExportSize(), (VExportSize{11, 12}));
  EXPECT_EQ(v9->GetMovieExportSize(), (VExportSize{0, 0}));
  // The path comes out right if the reader stopped just after the workspace size and took no bytes
  // for the movie size that this version lacks.
  EXPECT_EQ(v9->GetReportPath(), "report");

  // Version 7 from build 151: neither mask nor anchor, and the restore-time flag is read.
  auto v7 = ReadAs<VHyperlinkSinglePane>(SinglePaneFile(151, Bytes()
                                                                 .u8(7)
                                                                 .u32(4)
                                                                 .str("desc")
                                                                 .u32(5)
                                                                 .u32(6)
                                                                 .str("cap")
                                                                 .flag(true)
                                                                 .flag(false)
                                                                 .flag(true)
                                                                 .flag(true)
                                                                 .str("loc")
                                                                 .flag(false)));
  // With build 151 the number after the description is the graph width. Taken for a mask, the 5
  // would end up there and the fields after it would shift.
  ASSERT_NE(v7, nullptr) << error_;
  EXPECT_EQ(v7->GetId(), 4u);
  EXPECT_EQ(v7->GetViewKindMask(), 0u);
  EXPECT_EQ(v7->GetAnchorText(), "");
  EXPECT_EQ(v7->GetGraphExportSize(), (VExportSize{5, 6}));
  EXPECT_TRUE(v7->GetSizePerGraph());
  EXPECT_EQ(v7->GetExportLocation(), "loc");
  EXPECT_FALSE(v7->GetRestoreTime());

  // Version 7 from a newer build: mask and anchor, but restore time only from version 8.
  auto v7new = ReadAs<VHyperlinkSinglePane>(SinglePaneFile(152, Bytes()
                                                                    .u8(7)
                                                                    .u32(4)
                                                                    .str("desc")
                                                                    .u32(1)
                                                                    .str("a")
                                                                    .u32(5)
                                                                    .u32(6)
                                                                    .str("cap")
                                                                    .flag(true)
                                                                    .flag(false)
                                                                    .flag(true)
                                                                    .flag(true)
                                                                    .str("loc")));
  // The version is 7 as before, but build 152 has a mask and an anchor between the description and
  // the size, and no flag after the location. The version byte alone cannot tell the two layouts
  // apart.
  ASSERT_NE(v7new, nullptr) << error_;
  EXPECT_EQ(v7new->GetViewKindMask(), 1u);
  EXPECT_TRUE(v7new->GetRestoreTime());

  // Version 2: only the id and the description; every export option at its default.
  auto v2 = ReadAs<VHyperlinkSinglePane>(SinglePaneFile(152, Bytes().u8(2).u32(9).str("d")));
  ASSERT_NE(v2, nullptr) << error_;
  EXPECT_EQ(v2->GetId(), 9u);
  EXPECT_EQ(v2->GetDescription(), "d");
  EXPECT_EQ(v2->GetGraphExportSize(), (VExportSize{0, 0}));
  // These two are on when the record says nothing, while the two below are off, so the defaults
  // are not simply zero.
  EXPECT_TRUE(v2->GetExportToWord());
  EXPECT_TRUE(v2->GetRestoreTime());
  EXPECT_FALSE(v2->GetEraseOnExport());
  EXPECT_FALSE(v2->GetPageBreakBefore());
}

TEST_F(HyperlinkRecordTest, FirstBodyVersionsHaveNoPathAndNoRefreshFlag) {
  // A version 1 common part is five bytes, the version and a 32-bit id; even the description is
  // missing. Both classes read the same bytes.
  const std::string common = Bytes().u8(1).u32(5).data();
  auto single = ReadAs<VHyperlinkSinglePane>(Bytes::File(65151).str("HYPGRA").u8(1).data() +
                                             common + Bytes().buffer("ab").data());
  ASSERT_NE(single, nullptr) << error_;
  EXPECT_EQ(single->GetReportPath(), "");
  EXPECT_EQ(single->GetSnapshot()->size(), 2u);
  auto paned = ReadAs<VHyperlinkPanedWnd>(Bytes::File(65151).str("HYPPAN").u8(1).data() + common +
                                          Bytes().buffer("").data());
  ASSERT_NE(paned, nullptr) << error_;
  EXPECT_FALSE(paned->GetRefreshFlag());
}

// Version numbers start at 1, so 0 is refused, and so is the number after the newest: 3 for the
// single-pane body, 11 for the common part and 6 for text fields.
TEST_F(HyperlinkRecordTest, UnknownVersionsAndTagsFailTheRead) {
  struct Case {
    std::string bytes;
    std::string error;
  };
  const std::string common = Bytes().u8(10).u32(1).data();
  // The version cases stop right after the bad byte, so the version has to be checked before a
  // further field is read. The cases with two version bytes start with a good body version 2,
  // which lets the read get as far as the common part.
  const Case cases[] = {
      {Bytes::File(65151).str("HYPGRA").u8(3).data(), "Unknown version number 3 found!"},
      {Bytes::File(65151).str("HYPPAN").u8(0).data(), "Unknown version number 0 found!"},
      {Bytes::File(65151).str("HYPGRA").u8(2).u8(11).data(), "Unknown version number 11 found!"},
      {Bytes::File(65151).str("HYPGRA").u8(2).u8(0).data(), "Unknown version number 0 found!"},
      {Bytes::File(65151).str("TEXFIE").u8(6).data(), "Unknown version number 6 found!"},
      {Bytes::File(65151).str("TEXFIE").u8(0).data(), "Unknown version number 0 found!"},
      {Bytes::File(65151).str("HYPERL").u8(2).data(), "Streaming error - unknown format!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.bytes), nullptr);
    EXPECT_EQ(error_, c.error);
  }
}

TEST_F(HyperlinkRecordTest, OlderTextFieldsKeepTheFieldsDefaults) {
  // Version 3 holds id, data name, description and two flags, the first for value-only and the
  // second for the unit. Both are set against their defaults, which the version 1 record below
  // shows.
  auto v3 = ReadAs<VTextField>(Bytes::File(65151)
                                   .str("TEXFIE")
                                   .u8(3)
                                   .u32(4)
                                   .str("$/1 1/x")
                                   .str("")
                                   .flag(true)
                                   .flag(false)
                                   .data());
  ASSERT_NE(v3, nullptr) << error_;
  EXPECT_TRUE(v3->IsValueOnly());
  EXPECT_FALSE(v3->GetShowUnit());
  // The record ends before the export options, so these three values come from the field itself.
  EXPECT_TRUE(v3->GetExportToWord());
  EXPECT_FALSE(v3->GetEraseOnExport());
  EXPECT_EQ(v3->GetExportLocation(), "");

  auto v1 =
      ReadAs<VTextField>(Bytes::File(65151).str("TEXFIE").u8(1).u32(4).str("n").str("d").data());
  ASSERT_NE(v1, nullptr) << error_;
  EXPECT_FALSE(v1->IsValueOnly());
  EXPECT_TRUE(v1->GetShowUnit());
  EXPECT_EQ(v1->GetDescription(), "d");
}

TEST_F(HyperlinkRecordTest, TextFieldKeepsItsOwnDataManagementValue) {
  VRef<VDataDDV> own = MakeRef<VDataDDV>();
  own->SetName("Cadence");
  own->AppendValue(std::make_unique<VDouble>(1.5), nullptr);
  std::ostringstream own_record;
  {
    VObjectStreamerIOStream stream(own_record, nullptr, nullptr, 0, "");
    // The value writes itself into a stream of its own, which puts a file head in front. That head
    // is cut off below, because the field's file already has one at its start.
    own->Write(stream);
    stream.Flush();
  }
  // The third flag is true because the value's record comes right after it; two more flags and an
  // empty string close the version 5 record.
  const std::string file = Bytes::File(65151)
                               .str("TEXFIE")
                               .u8(5)
                               .u32(3)
                               .str("Cadence")
                               .str("")
                               .flag(true)
                               .flag(false)
                               .flag(true)
                               .data() +
                           own_record.str().substr(valuetest::kFileHead) +
                           Bytes().flag(false).flag(true).str("").data();
  auto field = ReadAs<VTextField>(file);
  ASSERT_NE(field, nullptr) << error_;
  ASSERT_NE(field->GetOwnData(), nullptr);
  EXPECT_EQ(field->GetDataObject(), field->GetOwnData());
  // True asks for the placeholder, the name in angle brackets; false asks for the value, here 1.5
  // shown with two decimals.
  EXPECT_EQ(field->GetValueText(true), "<Cadence>");
  EXPECT_EQ(field->GetValueText(false), "1.50");

  // Written and read again, the own data comes back; a record without it drops it.
  auto again = ReadAs<VTextField>(Write(*field));
  ASSERT_NE(again, nullptr) << error_;
  ASSERT_NE(again->GetOwnData(), nullptr);
  EXPECT_EQ(again->GetValueText(false), "1.50");
  EXPECT_EQ(again->GetOwnData()->GetName(false), "Cadence");

  VTextField on_report_data(nullptr, "$/1 1/Missing");
  // Neither a document nor own data stands behind this field, so both texts are empty, and the
  // placeholder has no brackets either.
  EXPECT_EQ(on_report_data.GetValueText(true), "");
  EXPECT_EQ(on_report_data.GetValueText(false), "");
  EXPECT_EQ(on_report_data.Describe(), "Text Field");
}

TEST(ViewStreamServices, StoredViewNamesGiveTheSourceViewClasses) {
  const VViewStreamServices services;
  EXPECT_EQ(services.GetViewClassByName("VViewText"), "VViewText");
  // Two stored names lead to the same class, so the answer can differ from the name asked for. A
  // name without a class gives nullopt, not an empty string.
  EXPECT_EQ(services.GetViewClassByName("VViewTextAuthor"), "VViewText");
  EXPECT_EQ(services.GetViewClassByName("VViewTimebar"), std::nullopt);
  EXPECT_EQ(services.GetViewClassByName("Unknown"), std::nullopt);
  EXPECT_NE(services.CreateHyperBaseFromTag("TEXFIE"), nullptr);
  // Asked directly, an unknown tag gives null; in a stream it makes the read fail.
  EXPECT_EQ(services.CreateHyperBaseFromTag("NOTAG1"), nullptr);
}

TEST(HyperBaseTags, EachTagMakesAnEmptyObjectOfItsKind) {
  struct Case {
    const char* tag;
    int32_t kind;
    uint32_t format;
  };
  // An object has to report the tag it was made from, since the tag in a record decides which
  // class is made on reading.
  const Case cases[] = {{"HYPGRA", 1, 52918}, {"HYPPAN", 2, 52917}, {"TEXFIE", 3, 52927}};
  for (const Case& c : cases) {
    std::unique_ptr<VHyperBase> object = CreateHyperBaseFromTag(c.tag);
    ASSERT_NE(object, nullptr) << c.tag;
    EXPECT_EQ(object->GetKind(), c.kind);
    EXPECT_EQ(object->GetTag(), c.tag);
    EXPECT_EQ(object->GetTypeName(), c.tag);
    EXPECT_EQ(object->GetFormatStringId(), c.format);
    EXPECT_EQ(object->GetId(), 0u);
    EXPECT_EQ(object->GetDocument(), nullptr);
    EXPECT_EQ(object->GetAnchorText(), "");
  }
  // The tag must match exactly: an empty one, lower case, a letter too many and another word all
  // give null.
  for (const char* other : {"", "hypgra", "HYPGRAX", "TEXT"}) {
    EXPECT_EQ(CreateHyperBaseFromTag(other), nullptr) << other;
  }
  auto link = CreateHyperBaseFromTag("HYPGRA");
  auto* single = dynamic_cast<VHyperlink*>(link.get());
  ASSERT_NE(single, nullptr);
  // Valid and anchored are separate states. A link made from its tag counts as valid though it has
  // no place in a text, and a name offered to it is refused.
  EXPECT_TRUE(single->IsValid());
  EXPECT_FALSE(single->IsAnchored());
  EXPECT_FALSE(single->CheckName("again"));
}

}  // namespace
