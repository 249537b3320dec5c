/*
 * Builds a small workbook package from string constants, writes it into a temporary folder and
 * drives XlsxWorkbook through opening, reading, writing and saving. Results are checked by opening
 * the saved file again or by comparing its parts with the constants. The constants depend on one
 * another through text indexes, style indexes, relationship ids and cell references, so a change
 * to one has to be carried through the others and the expected values. The last test feeds damaged
 * files to the reader and limits both the errors it may raise and the memory it may request.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/gfx/tests/LargestAllocation.h"
#include "platform/office/AutomationError.h"
#include "platform/office/Package.h"
#include "platform/office/XlsxWorkbook.h"
#include "platform/testkit/DamagedCopies.h"
#include "platform/testkit/OfficeSuite.h"
#include "platform/testkit/TempDir.h"

namespace plat::office {
namespace {

// A small template as a spreadsheet program writes it: a layout sheet with keys, a style, a
// formula and texts from the shared table, a data sheet, and a calculation chain.
const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>)";

// The way into the package: the officeDocument relationship leads to the workbook part, with a
// target relative to the package root.
const char* kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// The order of the sheet elements gives the sheet numbers, Layout 1 and Data 2, and each r:id is
// resolved through kWorkbookRels. calcPr has no fullCalcOnLoad here, so the write test can tell
// that saving added it.
const char* kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Layout" sheetId="1" r:id="rId1"/><sheet name="Data" sheetId="2" r:id="rId2"/></sheets><calcPr calcId="191029"/></workbook>)";

// Targets are relative to xl/, the folder of the workbook part. rId5 is the entry that must go
// when the calculation chain is dropped.
const char* kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>)";

// Cells refer to cellXfs by position, from 0. Format 1 is bold with number format 2, two decimals,
// which is why a 60 written to B2 is shown as 60.00.
const char* kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="2" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" applyNumberFormat="1"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";

// Cells with t="s" hold an index into this list: 0 is VAL, 1 NUM_ELEM, 2 NAME_DATA, 3 TOTAL, 4
// NUM_ELEMENTS and 5 Time. Entry 3 is split into two runs to test joining, and entry 4 begins with
// entry 1 to test that a search compares whole texts.
const char* kSharedStrings =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="6" uniqueCount="6"><si><t>VAL</t></si><si><t>NUM_ELEM</t></si><si><t>NAME_DATA</t></si><si><r><t>TO</t></r><r><rPr><b/></rPr><t>TAL</t></r></si><si><t>NUM_ELEMENTS</t></si><si><t>Time</t></si></sst>)";

// Kept apart from the sheet so that a test can look for exactly this row after saving. The stored
// result 102 is B2 * 2 with the template's B2 of 51.
const char* kLayoutRow4 =
    R"(<row r="4" spans="1:2"><c r="A4" t="s"><v>3</v></c><c r="B4" s="1"><f>B2*2</f><v>102</v></c></row>)";

// There is no A1 cell, which gives the reader an empty cell inside the used area, and B3 keeps its
// text inline while the other texts come from the shared table.
std::string layout_sheet() {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:B5"/><sheetData><row r="1" spans="1:2"><c r="B1" t="s"><v>0</v></c></row><row r="2" spans="1:2"><c r="A2" t="s"><v>1</v></c><c r="B2" s="1"><v>51</v></c></row><row r="3" spans="1:2"><c r="A3" t="s"><v>2</v></c><c r="B3" t="inlineStr"><is><t>Data</t></is></c></row>)") +
         kLayoutRow4 +
         R"(<row r="5" spans="1:2"><c r="A5" t="s"><v>4</v></c><c r="B5"><v>7</v></c></row></sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";
}

// A3 holds the text of shared formula 0 for A3:A4, and A4 only refers to it by number. B1 has a
// formula with a text result and B3 a logical value without a formula, so B3 must keep its value
// when formula results are removed.
const char* kDataSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:B3"/><sheetData><row r="1"><c r="A1" t="s"><v>5</v></c><c r="B1" t="str"><f>"Kn"&amp;"ee"</f><v>Knee</v></c></row><row r="3"><c r="A3"><f t="shared" ref="A3:A4" si="0">B3+1</f><v>1</v></c><c r="B3" t="b"><v>1</v></c></row><row r="4"><c r="A4"><f t="shared" si="0"/><v>1</v></c></row></sheetData></worksheet>)";

// Lists cells that hold formulas, with i naming the sheet: B4 on sheet 1, B1 and A3 on sheet 2.
// Overwriting the formula in B4 makes its entry wrong.
const char* kCalcChain =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="B4" i="1"/><c r="B1" i="2"/><c r="A3" i="2"/></calcChain>)";

// Builds a new package at each call, so a test may change or remove a part without touching the
// others. The order of the put calls matters, since the write test compares part positions with
// those of the saved file.
Package template_package() {
  Package package;
  package.put("[Content_Types].xml", kContentTypes);
  package.put("_rels/.rels", kRootRels);
  package.put("xl/workbook.xml", kWorkbook);
  package.put("xl/_rels/workbook.xml.rels", kWorkbookRels);
  package.put("xl/styles.xml", kStyles);
  package.put("xl/sharedStrings.xml", kSharedStrings);
  package.put("xl/worksheets/sheet1.xml", layout_sheet());
  package.put("xl/worksheets/sheet2.xml", kDataSheet);
  package.put("xl/calcChain.xml", kCalcChain);
  return package;
}

// GoogleTest makes a new fixture object for each test, so every test starts from its own folder
// with a freshly written template.xlsx in it.
class XlsxWorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    template_path_ = dir_.file("template.xlsx");
    template_package().write(template_path_);
  }
  std::string part(const std::string& path, const std::string& name) {
    Package package = Package::read(path);
    const std::string* data = package.find(name);
    // Copies the data out, because the pointer leads into a package that ends with this function.
    // A missing part gives a marker text, so a comparison fails with a readable message instead of
    // a null dereference.
    return data ? *data : std::string("<missing>");
  }
  // Counts the entries directly in the folder. Comparing the count before and after a save shows
  // whether a temporary file was left.
  size_t files_in_folder() const {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      ++count;
    return count;
  }

  testkit::TempDir dir_{"office-test"};
  std::string template_path_;
};

TEST_F(XlsxWorkbookTest, ReadsSheetsAndCellsOfEveryKind) {
  auto book = XlsxWorkbook::open(template_path_);
  ASSERT_EQ(book->sheet_count(), 2);
  EXPECT_EQ(book->sheet(0), nullptr);
  EXPECT_EQ(book->sheet(3), nullptr);
  Worksheet& layout = *book->sheet(1);
  Worksheet& data = *book->sheet(2);
  EXPECT_EQ(layout.name(), "Layout");
  EXPECT_EQ(data.name(), "Data");

  EXPECT_EQ(to_text(layout.cell(1, 2)), "VAL");    // shared text
  EXPECT_EQ(to_text(layout.cell(3, 2)), "Data");   // inline text
  EXPECT_EQ(to_text(layout.cell(4, 1)), "TOTAL");  // rich shared text, runs joined
  EXPECT_EQ(to_int32(layout.cell(2, 2)), 51);      // styled number
  EXPECT_EQ(to_double(layout.cell(4, 2)), 102.0);  // a formula's last result
  EXPECT_EQ(to_text(data.cell(1, 2)), "Knee");     // a formula's text result
  EXPECT_EQ(to_text(data.cell(3, 2)), "TRUE");     // logical
  // A1 is missing inside the used area and (9, 9) lies outside it; both read as empty. Only a
  // position that no sheet can have, such as row 0, throws.
  EXPECT_TRUE(is_empty(layout.cell(1, 1)));
  EXPECT_TRUE(is_empty(layout.cell(9, 9)));
  EXPECT_THROW(layout.cell(0, 1), AutomationError);
}

TEST_F(XlsxWorkbookTest, FindsKeysByTheirWholeText) {
  auto book = XlsxWorkbook::open(template_path_);
  Worksheet& layout = *book->sheet(1);
  // A5 holds NUM_ELEMENTS, which contains the key, yet only A2 equals it. The partial and the
  // lower-case search further down find nothing for the same reason.
  EXPECT_EQ(layout.find("NUM_ELEM", SearchOrder::ByColumns), (CellRef{2, 1}));
  EXPECT_EQ(layout.find("NUM_ELEMENTS", SearchOrder::ByColumns), (CellRef{5, 1}));
  EXPECT_EQ(layout.find("VAL", SearchOrder::ByRows), (CellRef{1, 2}));
  EXPECT_EQ(layout.find("NUM", SearchOrder::ByColumns), std::nullopt);
  EXPECT_EQ(layout.find("num_elem", SearchOrder::ByColumns), std::nullopt);
  EXPECT_EQ(layout.find("51", SearchOrder::ByRows), (CellRef{2, 2}));  // numbers by their text
}

TEST_F(XlsxWorkbookTest, WritesValuesAndKeepsEverythingElseAsItWas) {
  auto book = XlsxWorkbook::open(template_path_);
  Worksheet& layout = *book->sheet(1);
  layout.set_cell(2, 2, int32_t{60});                           // styled cell
  // The leading space, the markup characters and the control character each need their own
  // treatment to survive in XML; the text is read back below.
  layout.set_cell(3, 3, std::string(" Knee <L> & \"R\"\x01"));  // new cell in an existing row
  layout.set_cell(9, 4, 2.5);                                   // new row past the end
  layout.set_cell(7, 1, Variant());                             // clearing nothing adds nothing
  std::string saved = dir_.file("out.xlsx");
  book->save_as(saved);

  // Parts without a written cell or a formula survive byte for byte, in the same order.
  Package before = template_package();
  Package after = Package::read(saved);
  // Must stop the test on a difference, because the loop indexes both lists by the same position.
  ASSERT_EQ(after.parts().size(), before.parts().size());
  for (size_t i = 0; i < before.parts().size(); ++i) {
    const auto& name = before.parts()[i].name;
    EXPECT_EQ(after.parts()[i].name, name);
    // The three parts that may change: both sheets hold formulas whose stored results are removed,
    // and the workbook part gets the flag for recalculation.
    if (name != "xl/worksheets/sheet1.xml" && name != "xl/worksheets/sheet2.xml" &&
        name != "xl/workbook.xml") {
      EXPECT_EQ(after.parts()[i].data, before.parts()[i].data) << name;
    }
  }
  // Every sheet's formulas lose the results computed from the template's values, and nothing
  // else: a spreadsheet program computes them again from the values written.
  std::string data = kDataSheet;
  // Each search text starts with the result to remove, and the longer ones add what follows it,
  // because the value 1 occurs in A3, B3 and A4. Only the part up to the end of "</v>" is cut: 8
  // characters for the value 1, so the text after it stays.
  for (const char* result :
       {"<v>Knee</v>", "<v>1</v></c><c r=\"B3\"", "<v>1</v></c></row></sheetData>"})
    data.replace(data.find(result), std::string(result).find("</v>") + 4, "");
  EXPECT_EQ(*after.find("xl/worksheets/sheet2.xml"), data);
  // The written sheet keeps its untouched rows' text, the formula and the page set-up.
  std::string sheet = *after.find("xl/worksheets/sheet1.xml");
  std::string row4 = kLayoutRow4;
  // 10 is the length of the stored result with its tags; the formula in front of it has to remain.
  row4.erase(row4.find("<v>102</v>"), 10);
  EXPECT_NE(sheet.find(row4), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<pageMargins left=\"0.7\""), std::string::npos);
  // The new value keeps s="1", so the cell stays bold with two decimals.
  EXPECT_NE(sheet.find("<c r=\"B2\" s=\"1\"><v>60</v></c>"), std::string::npos);
  // Writing C3 and D9 widens the used area from A1:B5 to A1:D9.
  EXPECT_NE(sheet.find("<dimension ref=\"A1:D9\"/>"), std::string::npos);
  EXPECT_EQ(sheet.find("<row r=\"7\""), std::string::npos);
  // Formulas are recalculated when the file is opened; the chain stays, no formula was lost.
  EXPECT_NE(after.find("xl/workbook.xml")->find("<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"),
            std::string::npos);
  // No formula was overwritten, so each entry of the chain still names a formula cell.
  EXPECT_NE(after.find("xl/calcChain.xml"), nullptr);

  auto again = XlsxWorkbook::open(saved);
  Worksheet& read = *again->sheet(1);
  EXPECT_EQ(to_int32(read.cell(2, 2)), 60);
  // U+0001 may not appear in XML 1.0, so it is stored as the escape _x0001_, and reading returns
  // that escape as plain text.
  EXPECT_EQ(to_text(read.cell(3, 3)), " Knee <L> & \"R\"_x0001_");
  EXPECT_EQ(to_double(read.cell(9, 4)), 2.5);
  EXPECT_EQ(to_text(read.cell(4, 1)), "TOTAL");
  EXPECT_TRUE(is_empty(read.cell(4, 2)));  // computed when a spreadsheet program opens it
  // The template itself is untouched.
  EXPECT_EQ(part(template_path_, "xl/worksheets/sheet1.xml"), layout_sheet());
}

TEST_F(XlsxWorkbookTest, WritingOverAFormulaDropsTheCalculationChain) {
  auto book = XlsxWorkbook::open(template_path_);
  // B4 holds the formula B2*2 and is listed in the calculation chain, so writing here makes the
  // chain out of date.
  book->sheet(1)->set_cell(4, 2, std::string("n/a"));
  std::string saved = dir_.file("out.xlsx");
  book->save_as(saved);
  Package after = Package::read(saved);
  EXPECT_EQ(after.find("xl/calcChain.xml"), nullptr);
  // The relationship and the content type entry have to go with the part; either one left behind
  // would name a part that does not exist.
  EXPECT_EQ(after.find("xl/_rels/workbook.xml.rels")->find("calcChain"), std::string::npos);
  EXPECT_EQ(after.find("[Content_Types].xml")->find("calcChain"), std::string::npos);
  // Guards against cutting too much: the entry of another part must survive the removal.
  EXPECT_NE(after.find("[Content_Types].xml")->find("/xl/styles.xml"), std::string::npos);
  auto again = XlsxWorkbook::open(saved);
  EXPECT_EQ(to_text(again->sheet(1)->cell(4, 2)), "n/a");
  EXPECT_EQ(part(saved, "xl/worksheets/sheet1.xml").find("B2*2"), std::string::npos);
}

TEST_F(XlsxWorkbookTest, RefusesToBreakAFormulaSharedByOtherCells) {
  auto book = XlsxWorkbook::open(template_path_);
  Worksheet& data = *book->sheet(2);
  // A3 carries the text of the shared formula, so overwriting it would leave A4 referring to a
  // formula that is gone.
  EXPECT_THROW(data.set_cell(3, 1, 5.0), AutomationError);
  data.set_cell(4, 1, 5.0);  // a cell that only uses the shared formula can be written
  EXPECT_EQ(to_double(data.cell(4, 1)), 5.0);
}

TEST_F(XlsxWorkbookTest, SavingNeverReplacesAFileUnlessAskedAndLeavesNoTemporaryFile) {
  auto book = XlsxWorkbook::open(template_path_);
  book->sheet(1)->set_cell(2, 2, 1.0);
  std::string existing = dir_.write_file("report.xlsx", "keep me");
  // Counted once report.xlsx exists, so any rise afterwards comes from a file that a save left
  // behind.
  size_t files = files_in_folder();
  try {
    book->save_as(existing);
    // FAIL also ends the test here, so the checks below run only after the expected exception.
    FAIL() << "saved over an existing file";
  } catch (const AutomationError& error) {
    EXPECT_NE(std::string(error.what()).find("already exists"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find(existing), std::string::npos);
  }
  std::ifstream in(existing);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
  EXPECT_EQ(files_in_folder(), files);

  // Replacing has to be asked for explicitly. The folder must again hold the same number of files,
  // since the new workbook takes the place of the old one.
  book->save_as(existing, Package::Replace::Existing);
  EXPECT_EQ(to_double(XlsxWorkbook::open(existing)->sheet(1)->cell(2, 2)), 1.0);
  EXPECT_EQ(files_in_folder(), files);
  struct stat status {};
  ASSERT_EQ(::stat(existing.c_str(), &status), 0);
  // 0044 covers the read bits for group and others. A file made by mkstemp has mode 0600, and a
  // save that only renamed such a file would fail this check.
  EXPECT_NE(status.st_mode & 0044, 0u);  // not left private like a temporary file

  // Missing folders are not created; the save fails.
  EXPECT_THROW(book->save_as(dir_.file("no/such/folder/out.xlsx")), AutomationError);
}

TEST_F(XlsxWorkbookTest, DamagedWorkbooksFailWithTheirCause) {
  // Both helpers start from a good template and change one part, so each failure can be traced to
  // that part.
  auto with = [](const char* name, std::string data) {
    Package package = template_package();
    package.put(name, std::move(data));
    return package;
  };
  auto without = [](const char* name) {
    Package package = template_package();
    package.remove(name);
    return package;
  };
  // cause is a piece of the expected message, not the whole of it. label also becomes the file
  // name, so it has to be usable as one.
  struct Case {
    const char* label;
    Package package;
    const char* cause;
  };
  // The shared text case leaves a table with a single entry, where only index 0 is valid, while
  // the layout sheet asks for indexes up to 4.
  std::vector<Case> cases = {
      {"no workbook", without("xl/workbook.xml"), "holds no workbook"},
      {"no sheet part", without("xl/worksheets/sheet2.xml"), "sheet \"Data\" is missing"},
      {"cut sheet", with("xl/worksheets/sheet1.xml", layout_sheet().substr(0, 300)), "damaged"},
      {"bad shared index", with("xl/sharedStrings.xml", "<sst><si><t>x</t></si></sst>"),
       "shared text"},
      {"bad entity",
       with("xl/worksheets/sheet2.xml",
            "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>&bogus;"
            "</v></c></row></sheetData></worksheet>"),
       "entity"},
      {"rows out of order",
       with("xl/worksheets/sheet2.xml",
            "<worksheet><sheetData><row r=\"2\"/><row r=\"1\"/></sheetData>"
            "</worksheet>"),
       "out of order"},
  };
  for (auto& c : cases) {
    std::string path = dir_.file(std::string(c.label) + ".xlsx");
    c.package.write(path);
    try {
      // Nothing is read from the book here: opening alone must find the damage, also when it sits
      // in the second sheet.
      XlsxWorkbook::open(path);
      ADD_FAILURE() << c.label << ": opened";
    } catch (const AutomationError& error) {
      std::string what = error.what();
      // The message has to name the file as well as the cause, so that a user with several
      // workbooks knows which one failed.
      EXPECT_NE(what.find(path), std::string::npos) << c.label << ": " << what;
      EXPECT_NE(what.find(c.cause), std::string::npos) << c.label << ": " << what;
    }
  }
  std::string text = dir_.write_file("text.xlsx", "just some text");
  EXPECT_THROW(XlsxWorkbook::open(text), AutomationError);
  std::string whole = dir_.file("whole.xlsx");
  template_package().write(whole);
  std::ifstream in(whole, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  // A zip archive keeps its central directory at the end, so the first half of the file has none.
  std::string cut = dir_.write_file("cut.xlsx", bytes.substr(0, bytes.size() / 2));
  EXPECT_THROW(XlsxWorkbook::open(cut), AutomationError);
  EXPECT_THROW(XlsxWorkbook::open(dir_.file("missing.xlsx")), AutomationError);
}

TEST_F(XlsxWorkbookTest, WritesIntoSheetsWithPrefixedNamesAndEmptyCellData) {
  Package package = template_package();
  package.put("xl/worksheets/sheet2.xml",
              "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<x:sheetData/></x:worksheet>");
  std::string path = dir_.file("prefixed.xlsx");
  package.write(path);
  auto book = XlsxWorkbook::open(path);
  // The sheet's cell data is a single empty tag, so the write has to turn it into an opening and a
  // closing tag around the new row.
  book->sheet(2)->set_cell(2, 3, std::string("Knee"));
  std::string saved = dir_.file("prefixed-out.xlsx");
  book->save_as(saved);
  // The new row, cell and text elements take the sheet's x: prefix, without which they would be
  // outside the spreadsheet namespace. Row 2, column 3 becomes C2, the text is stored inline
  // rather than in the shared table, and no dimension element is added to a sheet that had none.
  EXPECT_EQ(part(saved, "xl/worksheets/sheet2.xml"),
            "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<x:sheetData><x:row r=\"2\"><x:c r=\"C2\" t=\"inlineStr\"><x:is><x:t>Knee</x:t>"
            "</x:is></x:c></x:row></x:sheetData></x:worksheet>");
  EXPECT_EQ(to_text(XlsxWorkbook::open(saved)->sheet(2)->cell(2, 3)), "Knee");
}

TEST_F(XlsxWorkbookTest, AWorkbookMadeFromATemplateIsSavedAsAWorkbook) {
  Package package = template_package();
  std::string types = kContentTypes;
  // 14 is the length of "sheet.main+xml". The replacement declares the main part a template, as an
  // .xltx file does.
  types.replace(types.find("sheet.main+xml"), 14, "template.main+xml");
  package.put("[Content_Types].xml", types);
  std::string path = dir_.file("report.xltx");
  package.write(path);
  std::string saved = dir_.file("report.xlsx");
  XlsxWorkbook::open(path)->save_as(saved);
  // Comparing the whole part shows that saving turned only the main type back into that of a
  // workbook.
  EXPECT_EQ(part(saved, "[Content_Types].xml"), kContentTypes);
}

// A spreadsheet program reads what was written: written cells keep the template's number
// format, and the template's formulas show results computed from the values written, also in a
// program that keeps a workbook's stored results. Runs only where LibreOffice is installed.
TEST_F(XlsxWorkbookTest, LibreOfficeShowsTheWrittenValuesAndComputesTheFormulas) {
  if (!testkit::office_suite_installed()) GTEST_SKIP() << "LibreOffice is not installed";
  auto book = XlsxWorkbook::open(template_path_);
  book->sheet(1)->set_cell(2, 2, int32_t{60});
  book->sheet(1)->set_cell(6, 1, std::string("Cadence"));
  // Replaces the logical value in B3, on which the shared formula in A3 depends.
  book->sheet(2)->set_cell(3, 2, 41.5);
  std::string saved = dir_.file("lo.xlsx");
  book->save_as(saved);
  std::map<std::string, std::string> sheets = testkit::workbook_as_shown(saved);
  const std::string& layout = sheets["Layout"];
  EXPECT_NE(layout.find("NUM_ELEM,60.00\n"), std::string::npos) << layout;
  // 2 * 60 with the number format of B4. A program showing the template's stored result would give
  // 102.00.
  EXPECT_NE(layout.find("TOTAL,120.00\n"), std::string::npos) << layout;
  EXPECT_NE(layout.find("Cadence"), std::string::npos) << layout;
  // The data sheet's shared formula over the written cell, and its text formula.
  const std::string& data = sheets["Data"];
  EXPECT_NE(data.find("Time,Knee\n"), std::string::npos) << data;
  // A3 is B3 + 1, so 41.5 gives 42.5; the template's stored result was 1.
  EXPECT_NE(data.find("42.5,41.5\n"), std::string::npos) << data;
}

// Damaged copies of a template, made by the sweep of the test kit: of the whole file (its zip
// records) and of the parts the workbook reads. Each either opens or fails with the workbook's own
// error; none crashes, and none makes the reader reserve memory its file cannot fill.
TEST_F(XlsxWorkbookTest, DamagedCopiesOpenOrFailWithTheWorkbooksError) {
  std::ifstream in(template_path_, std::ios::binary);
  const std::string good(std::istreambuf_iterator<char>(in), {});
  std::vector<testkit::DamagedCopy> copies = testkit::damaged_copies(good);
  // The records of each part, local and central: their sizes and name lengths set huge.
  struct Record {
    const char* signature;
    std::vector<size_t> fields;  // compressed and uncompressed size, name length
  };
  for (const Record& record :
       {Record{"PK\x03\x04", {18, 22, 26}}, Record{"PK\x01\x02", {20, 24, 28}}}) {
    for (size_t at = good.find(record.signature); at != std::string::npos;
         at = good.find(record.signature, at + 4)) {
      for (size_t field : record.fields) {
        // Leaves out fields that would run past the end of the file, since the replacement must
        // not change its length.
        if (at + field + 4 > good.size()) continue;
        std::string bytes = good;
        // Zip numbers are little-endian, so these bytes read as 0x3FFFFFFF, one less than a
        // gigabyte. The name length has only two bytes, so there the write also covers the
        // extra-field length behind it.
        bytes.replace(at + field, 4, std::string("\xff\xff\xff\x3f", 4));
        copies.push_back({"record at " + std::to_string(at) + " field " + std::to_string(field),
                          std::move(bytes)});
      }
    }
  }
  // Every part declaring a gigabyte in both its records, as a hostile file would.
  std::string declaring = good;
  // Only the uncompressed sizes are changed, and to the same value in both records, so comparing
  // the two records would not reveal the false size.
  for (const Record& record : {Record{"PK\x03\x04", {22}}, Record{"PK\x01\x02", {24}}}) {
    for (size_t at = declaring.find(record.signature); at != std::string::npos;
         at = declaring.find(record.signature, at + 4)) {
      // Four bytes replace four bytes, so the offsets stored in the archive stay right and only
      // the sizes are false.
      declaring.replace(at + record.fields.front(), 4, std::string("\xff\xff\xff\x3f", 4));
    }
  }
  copies.push_back({"every part declaring a gigabyte", declaring});
  // Most copies may either open or fail, but this one has to be refused.
  EXPECT_THROW(XlsxWorkbook::open(dir_.write_file("declaring.xlsx", declaring)), AutomationError);
  for (const char* part : {"xl/workbook.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
                           "xl/_rels/workbook.xml.rels"}) {
    const std::string text = *template_package().find(part);
    testkit::DamageOptions options;
    options.flips = 24;
    options.field_bytes = 0;
    for (testkit::DamagedCopy& copy : testkit::damaged_copies(text, options)) {
      // The damaged text is packed into a new archive with correct records, so the damage gets as
      // far as the XML readers instead of being caught while unpacking.
      Package package = template_package();
      package.put(part, copy.bytes);
      const std::string path = dir_.file("part.xlsx");
      // Every copy uses the same path, so the previous file is removed before the next is written.
      std::filesystem::remove(path);
      package.write(path);
      std::ifstream written(path, std::ios::binary);
      // Stored as the bytes of a whole file, so one loop below can handle damage to the archive
      // and damage to a part alike.
      copies.push_back({std::string(part) + " " + copy.name,
                        std::string(std::istreambuf_iterator<char>(written), {})});
    }
  }
  for (const testkit::DamagedCopy& copy : copies) {
    const std::string path = dir_.write_file("damaged.xlsx", copy.bytes);
    // Optional, because the watch works only where it is available; elsewhere the memory check is
    // left out. It is made after the file is written, and anew for each copy, so that it covers
    // one opening and search.
    std::optional<gfx::testing::LargestAllocation> watch;
    if (gfx::testing::LargestAllocation::available()) watch.emplace();
    try {
      std::unique_ptr<XlsxWorkbook> book = XlsxWorkbook::open(path);
      // Searching every sheet goes on from opening to the cells themselves, where damage could
      // still show.
      for (int32_t i = 1; i <= book->sheet_count(); ++i) {
        Worksheet* sheet = book->sheet(i);
        ASSERT_NE(sheet, nullptr) << copy.name;
        (void)sheet->find("VAL", SearchOrder::ByRows);
      }
    } catch (const AutomationError& error) {
      // Only AutomationError is caught. Any other exception leaves the test body and fails the
      // test.
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << copy.name;
    }
    if (watch) {
      // Allows 8 times the file size plus 2 MiB for fixed needs. A file of 3000 bytes may thus
      // request just under 2121152 bytes at once, far below the gigabyte that the altered records
      // declare.
      EXPECT_LT(watch->bytes(), 8u * copy.bytes.size() + (2u << 20)) << copy.name;
    }
  }
}

}  // namespace
}  // namespace plat::office
