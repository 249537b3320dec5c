/*
 * Runs the whole Excel export on real files: a small template workbook is put together part by
 * part, written to the test's home folder, filled from two data trees and read back. The layout
 * sheet steers where things go: it names the data and normative sheets and gives the rows, and the
 * names on row 2 of those sheets choose the columns. Both tests share this template and the
 * request, and the failure test changes them step by step. Results are checked as cell values and,
 * where the template must survive unchanged, as the raw text of the parts.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "office/VExcelExport.h"
#include "office/VExcelFileExport.h"
#include "platform/office/Package.h"
#include "platform/office/XlsxWorkbook.h"
#include "platform/testkit/Fixture.h"
#include "prefstore/VPreferences.h"
#include "units/VUnitManager.h"

namespace {

using plat::office::Package;
using plat::office::XlsxWorkbook;

// Shared by the worksheets and the workbook part. The r prefix has to be declared because the
// workbook's sheet list uses r:id.
const char* kNamespaces =
    R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

std::string Sheet(const std::string& rows) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet ") +
         kNamespaces + "><sheetData>" + rows + "</sheetData></worksheet>";
}

// The text is stored in the cell itself, so the package needs no shared strings part. It is not
// escaped, so it must not contain XML markup characters. Without a style the s attribute is left
// out.
std::string Text(const char* cell, const char* text, const char* style = nullptr) {
  return std::string("<c r=\"") + cell + "\"" + (style ? std::string(" s=\"") + style + "\"" : "") +
         " t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

std::string Number(const char* cell, int value) {
  return std::string("<c r=\"") + cell + "\"><v>" + std::to_string(value) + "</v></c>";
}

// The gait report's template: the layout keys under "VAL" on the first sheet with a styled
// formula that reads the cadence back, the temporal parameters named along row 2 of the data
// sheet, the normative cadence on the normal sheet.
Package TemplatePackage() {
  // Each key is in column A with its value in column C, under C1's "VAL". Row 9 has no key: it
  // holds a formula on the cell where the cadence will land, with a stored result of 0 and style
  // 1, to show what the export does to formulas and formats.
  std::string layout =
      "<row r=\"1\">" + Text("C1", "VAL") + "</row>" + "<row r=\"2\">" + Text("A2", "NAME_DATA") +
      Text("C2", "Data") + "</row>" + "<row r=\"3\">" + Text("A3", "NAME_NORMAL") +
      Text("C3", "Normal") + "</row>" + "<row r=\"4\">" + Text("A4", "NUM_ELEM") + Number("C4", 1) +
      "</row>" + "<row r=\"5\">" + Text("A5", "CONTEXT_ROW") + Number("C5", 3) + "</row>" +
      "<row r=\"6\">" + Text("A6", "FIRST_DATA_ROW") + Number("C6", 5) + "</row>" +
      "<row r=\"7\">" + Text("A7", "UNIT_ROW") + Number("C7", 4) + "</row>" + "<row r=\"8\">" +
      Text("A8", "DATA_NAME_ROW") + Number("C8", 2) + "</row>" + "<row r=\"9\">" +
      Text("A9", "Steps per second") + "<c r=\"C9\" s=\"1\"><f>Data!A5/60</f><v>0</v></c></row>";
  // The names fill columns 1 to 3 without a gap, so Walking Speed gets column 2. The title on row
  // 1 carries style 1, which the export must keep.
  std::string data = "<row r=\"1\">" + Text("A1", "Temporal parameters", "1") + "</row>" +
                     "<row r=\"2\">" + Text("A2", "Cadence") + Text("B2", "Walking Speed") +
                     Text("C2", "Step Length") + "</row>";
  // The name stands over the second of two columns: the lower bound goes to the column before it
  // and the upper bound under the name itself.
  std::string normal = "<row r=\"2\">" + Text("A2", "Lower") + Text("B2", "Cadence") + "</row>";

  // A sheet is reached in two steps: its r:id in the workbook part is looked up in the workbook's
  // relationships, which give the part's path. A sheet added here therefore needs an entry in
  // both, a content type and its own part. Layout must stay first, since the keys are looked for
  // on the first sheet.
  Package package;
  package.put("[Content_Types].xml",
              R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet3.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)");
  package.put("_rels/.rels",
              R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
  package.put(
      "xl/workbook.xml",
      std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook )") +
          kNamespaces +
          R"(><sheets><sheet name="Layout" sheetId="1" r:id="rId1"/><sheet name="Data" sheetId="2" r:id="rId2"/><sheet name="Normal" sheetId="3" r:id="rId3"/></sheets></workbook>)");
  package.put("xl/_rels/workbook.xml.rels",
              R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet3.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)");
  package.put("xl/styles.xml",
              R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="2" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs></styleSheet>)");
  package.put("xl/worksheets/sheet1.xml", Sheet(layout));
  package.put("xl/worksheets/sheet2.xml", Sheet(data));
  package.put("xl/worksheets/sheet3.xml", Sheet(normal));
  return package;
}

// Gives each test its own template file, a trial tree with single values and a tree with the
// normative cadence. The output file does not exist at the start.
class ExcelFileExportTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VUnitManager::Instance();
    request_.template_path = home().file("ValdrinGaitReport.xltx");
    request_.output_path = home().file("walk.xlsx");
    TemplatePackage().write(request_.template_path);

    trial_ = MakeRef<VTreeNode>("walk.c3d", 1);
    Add("Cadence", 112.0);
    Add("Walking Speed", 1.25);
    Add("Step Length", 0.64);
    Add("Foot Off", 0.61);  // not in the template: not written
    VRef<VDataSingleValue> normal = MakeRef<VDataSingleValue>();
    normal->SetName("Cadence");
    // Here the second value is the spread around the first, so the export writes 100 - 5 = 95 and
    // 100 + 5 = 105.
    normal->SetValueAt(0, std::make_unique<VDouble>(100.0), std::make_unique<VDouble>(5.0));
    normals_ = MakeRef<VTreeNode>("Normal", 1);
    normals_->AddData(normal.get());
  }
  // The trees are let go before the shared instances are released, so the fixture holds no node by
  // then. The base class comes last, mirroring SetUp.
  void TearDown() override {
    trial_ = nullptr;
    normals_ = nullptr;
    VTypeRegistry::Release();
    VPreferences::DeleteInstance();
    VUnitManager::Release();
    Fixture::TearDown();
  }

  void Add(const char* name, double value) {
    VRef<VDataSingleValue> data = MakeRef<VDataSingleValue>();
    data->SetName(name);
    data->SetValueAt(0, std::make_unique<VDouble>(value), nullptr);
    trial_->AddData(data.get());
  }

  // Run calls the function with the exporter it has prepared, and both trees write into that one
  // target. On false, the error holds the text the tests compare.
  bool Export(std::string& error) {
    return request_.Run(
        [this](VExcelExport& target) {
          trial_->ExportToExcel(target);
          normals_->ExportToExcel(target);
        },
        error);
  }

  // Keeps its settings between calls, so a change such as replace_existing holds for the later
  // exports of the same test.
  VExcelFileExport request_;
  VRef<VTreeNode> trial_;
  VRef<VTreeNode> normals_;
};

TEST_F(ExcelFileExportTest, WritesTheTemporalParametersIntoACopyOfTheTemplate) {
  std::string error;
  ASSERT_TRUE(Export(error)) << error;

  auto book = XlsxWorkbook::open(request_.output_path);
  plat::office::Worksheet& data = *VExcelExport::GetWorksheet(*book, "Data");
  plat::office::Worksheet& normal = *VExcelExport::GetWorksheet(*book, "Normal");
  // Row 5 comes from FIRST_DATA_ROW and the column from the position of the name on row 2: Step
  // Length is third, so its value is in column 3.
  EXPECT_EQ(plat::office::to_double(data.cell(5, 1)), 112.0);
  EXPECT_EQ(plat::office::to_double(data.cell(5, 2)), 1.25);
  EXPECT_EQ(plat::office::to_double(data.cell(5, 3)), 0.64);
  // Column 4 is the first one after the named columns; a value without a name in the template must
  // not be appended there.
  EXPECT_TRUE(plat::office::is_empty(data.cell(5, 4)));
  EXPECT_EQ(plat::office::to_double(normal.cell(5, 1)), 95.0);
  EXPECT_EQ(plat::office::to_double(normal.cell(5, 2)), 105.0);

  // The layout sheet, the styles and the styled title are as the template had them, but for the
  // formula's stored result, dropped so that the formula is computed when the workbook is opened.
  Package before = TemplatePackage();
  Package after = Package::read(request_.output_path);
  for (const char* part : {"xl/worksheets/sheet1.xml", "xl/styles.xml", "[Content_Types].xml"}) {
    std::string expected = *before.find(part);
    // Cuts the 8 characters of the stored result and keeps the 4 of the closing formula tag before
    // it. Each cut removes the match, so the loop ends.
    for (size_t at; (at = expected.find("</f><v>0</v>")) != std::string::npos;)
      expected.erase(at + 4, 8);
    EXPECT_EQ(*after.find(part), expected) << part;
  }
  // The data sheet has new cells and cannot be compared as a whole, so only its title cell is
  // looked for, style included.
  EXPECT_NE(after.find("xl/worksheets/sheet2.xml")->find(Text("A1", "Temporal parameters", "1")),
            std::string::npos);
  // Goes with the dropped result: this setting makes the spreadsheet program compute the formulas
  // when it loads the workbook.
  EXPECT_NE(after.find("xl/workbook.xml")->find("<calcPr fullCalcOnLoad=\"1\"/>"),
            std::string::npos);
  // The export must write to the output file alone; the template on disk still has its data sheet
  // without values.
  EXPECT_EQ(*Package::read(request_.template_path).find("xl/worksheets/sheet2.xml"),
            *before.find("xl/worksheets/sheet2.xml"));
}

TEST_F(ExcelFileExportTest, AFailureGivesOneTextAndLeavesNoFile) {
  auto output_exists = [this] { return std::filesystem::exists(request_.output_path); };
  std::string error;

  // A damaged template.
  home().write_file("ValdrinGaitReport.xltx", "PK\x03\x04 not really a workbook");
  EXPECT_FALSE(Export(error));
  // Compares only the start of the text, up to the line break, because the cause that follows is
  // not fixed here.
  EXPECT_EQ(error.rfind("Could not open Excel template: " + request_.template_path + "\n", 0), 0u)
      << error;
  EXPECT_FALSE(output_exists());

  // A template whose data sheet is not there.
  Package package = TemplatePackage();
  std::string layout = *package.find("xl/worksheets/sheet1.xml");
  // Only the value of NAME_DATA matches with its tags, 11 characters long; the formula's "Data!"
  // stays. The layout now asks for a sheet the workbook does not have.
  layout.replace(layout.find("<t>Data</t>"), 11, "<t>Results</t>");
  package.put("xl/worksheets/sheet1.xml", layout);
  std::filesystem::remove(request_.template_path);
  package.write(request_.template_path);
  EXPECT_FALSE(Export(error));
  EXPECT_EQ(error, "Sheet not found in template!\nSheet name: Results");
  EXPECT_FALSE(output_exists());

  // A template without a layout key: the key is named, matched whole.
  package = TemplatePackage();
  layout = *package.find("xl/worksheets/sheet1.xml");
  // The new key still begins with UNIT_ROW, so a lookup that accepted partial matches would find
  // it and the export would not fail.
  layout.replace(layout.find("<t>UNIT_ROW</t>"), 15, "<t>UNIT_ROWS</t>");
  package.put("xl/worksheets/sheet1.xml", layout);
  std::filesystem::remove(request_.template_path);
  package.write(request_.template_path);
  EXPECT_FALSE(Export(error));
  EXPECT_EQ(error, "Can't find parameter in Excel template!\n(UNIT_ROW,VAL)");
  EXPECT_FALSE(output_exists());

  // An existing file is kept unless the user agreed to replace it.
  std::filesystem::remove(request_.template_path);
  // With a good template back in place, the older file at the output path is the only thing left
  // that can stop the export.
  TemplatePackage().write(request_.template_path);
  home().write_file("walk.xlsx", "an older export");
  EXPECT_FALSE(Export(error));
  EXPECT_NE(error.find("already exists"), std::string::npos) << error;
  request_.replace_existing = true;
  EXPECT_TRUE(Export(error)) << error;
  // Sheets count from 1 here, so 2 is the data sheet. Finding the cadence there proves that the
  // older content was replaced.
  EXPECT_EQ(plat::office::to_double(XlsxWorkbook::open(request_.output_path)->sheet(2)->cell(5, 1)),
            112.0);
}

}  // namespace
