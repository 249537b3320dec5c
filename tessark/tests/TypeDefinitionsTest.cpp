// The type definitions of a hierarchy, read from the sections of a definition file.
#include <gtest/gtest.h>

#include <string>

#include "tessark/VTessarkBase.h"
#include "tessark/VTessarkDDV.h"
#include "tessark/VTessarkFile.h"
#include "tessark/VTessarkForcePlate.h"
#include "tessark/VTessarkNode.h"
#include "tessark/tests/TessarkFixture.h"

namespace {

class TypeDefinitions : public TessarkFixture {
 protected:
  std::string Definitions(std::string_view text) { return Write("defs.tni", text); }
};

TEST_F(TypeDefinitions, Read_FalseForASectionWithoutAnyOfItsKeys) {
  const std::string file = Definitions("[NODE 1]\nTYPE=Patient\n[NODE 2]\nOTHER=1\n");
  VTessarkNode present;
  EXPECT_TRUE(present.Read("NODE 1", file));
  VTessarkNode foreign_keys;
  EXPECT_FALSE(foreign_keys.Read("NODE 2", file));
  VTessarkNode missing;
  EXPECT_FALSE(missing.Read("NODE 3", file));
  VTessarkNode no_file;
  EXPECT_FALSE(no_file.Read("NODE 1", home().file("none.tni")));
}

TEST_F(TypeDefinitions, Type_SplitsNameAndShortName) {
  struct Case {
    const char* type;
    const char* name;
    const char* short_name;
  } cases[] = {
      {"Session;SES", "Session", "SES"},
      {"Session", "Session", "Session"},
      {";X", "", "X"},
      {"A;B;C", "A", "B;C"},
  };
  for (const Case& c : cases) {
    VTessarkNode node;
    node.SetType(c.type);
    EXPECT_EQ(node.GetType(), c.name) << c.type;
    EXPECT_EQ(node.GetShortName(), c.short_name) << c.type;
  }
}

TEST_F(TypeDefinitions, NodeKeys_DefaultsAndDependentValues) {
  const std::string file = Definitions(
      "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nIMAGEINDEX=3\nINFORMATION=a;b;c\n"
      "CREATE SES FILE=True\n"
      "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nHASFOLDER=false\nCREATE SES FILE=TRUE\n"
      "INFO_HDR_STR=A;B\nSORTBY=DATEASCENDING\nNODE LOCK ON=true\nUSEPROTOCOL=yes\n"
      "FONTPROPERTY=BI\n"
      "[NODE 3]\nSTEREOTYPE=TRIAL\nSORTBY=DATE\nMINIMUM SIZE REF NUMBER=7\n");
  VTessarkNode patient;
  ASSERT_TRUE(patient.Read("NODE 1", file));
  EXPECT_EQ(patient.GetImageIndex(), 3);
  EXPECT_EQ(patient.GetInformationHeader(), "a;b;c");
  EXPECT_EQ(patient.GetSortDefault(), VTessarkNode::kSortByName);
  EXPECT_TRUE(patient.HasFolder());
  EXPECT_FALSE(patient.CreatesSesFile()) << "kept only for sessions";
  EXPECT_EQ(patient.GetNumberWidth(), 0);

  VTessarkNode session;
  ASSERT_TRUE(session.Read("NODE 2", file));
  EXPECT_EQ(session.GetImageIndex(), VTessarkBase::kMissingImageIndex);
  EXPECT_FALSE(session.HasFolder());
  EXPECT_TRUE(session.CreatesSesFile());
  EXPECT_EQ(session.GetInformationHeader(), "A;B");
  EXPECT_EQ(session.GetSortDefault(), VTessarkNode::kSortByDateAscending);
  EXPECT_TRUE(session.IsLockable());
  EXPECT_FALSE(session.UsesProtocol()) << "only True or False count";
  EXPECT_TRUE(session.IsBold());
  EXPECT_TRUE(session.IsItalic());
  EXPECT_FALSE(session.IsUnderlined());

  VTessarkNode trial;
  ASSERT_TRUE(trial.Read("NODE 3", file));
  EXPECT_EQ(trial.GetSortDefault(), VTessarkNode::kSortByDate);
  EXPECT_EQ(trial.GetNumberWidth(), 2);
}

TEST_F(TypeDefinitions, NumberWidth_OutsideZeroToFiveFallsBack) {
  struct Case {
    const char* stereotype;
    const char* width;  // null: no key
    int32_t expected;
  } cases[] = {
      {"SESSION", nullptr, 0}, {"TRIAL", nullptr, 2}, {"SESSION", "7", 0}, {"TRIAL", "7", 2},
      {"TRIAL", "0", 0},       {"SESSION", "3", 3},   {"SESSION", "5", 5}, {"SESSION", "-1", 0},
  };
  for (const Case& c : cases) {
    std::string text = std::string("[NODE 1]\nSTEREOTYPE=") + c.stereotype + "\n";
    if (c.width) text += std::string("MINIMUM SIZE REF NUMBER=") + c.width + "\n";
    VTessarkNode node;
    ASSERT_TRUE(node.Read("NODE 1", Definitions(text)));
    EXPECT_EQ(node.GetNumberWidth(), c.expected)
        << c.stereotype << " " << (c.width ? c.width : "-");
  }
}

TEST_F(TypeDefinitions, ChildNodes_WalksRunsOfDigits) {
  VTessarkNode node;
  node.SetChildNodes(" 2, 3;x10,");
  EXPECT_EQ(node.ChildTypes(), (std::vector<int32_t>{2, 3, 10}));
  size_t cursor = 0;
  EXPECT_EQ(node.NextChildType(cursor), 2);
  node.SetChildNodes("");
  cursor = 0;
  EXPECT_EQ(node.NextChildType(cursor), -1);
}

TEST_F(TypeDefinitions, Values_AreCutAt259Characters) {
  const std::string long_text(300, 'd');
  VTessarkNode node;
  ASSERT_TRUE(node.Read("NODE 1", Definitions("[NODE 1]\nDESCRIPTION=" + long_text + "\n")));
  EXPECT_EQ(node.GetDescription(), long_text.substr(0, 259));
}

TEST_F(TypeDefinitions, FileStatus_FromTheNumberBeforeTheExtension) {
  const std::string file =
      Definitions("[FILE 1]\nTYPE=c3d\nIMAGEINDEX=4\nSTATUSDESC= Raw, Processed ,Final\n");
  VTessarkFile c3d;
  ASSERT_TRUE(c3d.Read("FILE 1", file));
  EXPECT_EQ(c3d.GetPositionIndex(), 4) << "defaults to the image index";
  EXPECT_EQ(c3d.GetStatusNames(), (std::vector<std::string>{"Raw", "Processed", "Final"}));
  EXPECT_EQ(c3d.GetStatusName(0), "");
  EXPECT_EQ(c3d.GetStatusName(4), "");
  struct Case {
    const char* path;
    int32_t number;
    const char* name;
  } cases[] = {
      {"C:\\d\\Walk1.3.c3d", 3, "Final"},
      {"/d/Walk1.2.C3D", 2, "Processed"},
      {"Walk1.c3d", 0, ""},
      {"Walk1.9.c3d", 0, ""},
      {"Walk1.2x.c3d", 2, "Processed"},
      {"Walk1.x.c3d", 0, ""},
      {"Walk1.2.avi", 0, ""},
      {"a.1\\Walk1.c3d", 0, ""},
  };
  for (const Case& c : cases) {
    const VTessarkFile::Status status = c3d.GetFileStatus(c.path);
    EXPECT_EQ(status.number, c.number) << c.path;
    EXPECT_EQ(status.name, c.name) << c.path;
  }
}

TEST_F(TypeDefinitions, DiscreteData_AttributesAreTheOtherKeysWithValues) {
  const std::string file = Definitions(
      "[Discrete Data 1]\nSTEREOTYPE=HEIGHT\nTYPE=Height\nVALUES=\nUNITS=cm\nPARENT=SUBJECT\n"
      "DESCRIPTION=Body height\n"
      "[Discrete Data 2]\nSTEREOTYPE=NOTES\nVALUES= Left ;Right;  Both ;\n"
      "[Discrete Data 3]\nSTEREOTYPE=SIDE\nVALUES=;a;b\n");
  VTessarkDDV height;
  ASSERT_TRUE(height.Read("Discrete Data 1", file));
  EXPECT_EQ(height.GetAttributes(), (std::vector<std::string>{"TYPE = Height", "UNITS = cm"}));
  EXPECT_EQ(height.GetAttribute("UNITS"), "cm");
  EXPECT_EQ(height.GetAttribute("UNIT"), "");
  EXPECT_EQ(height.GetAttribute(""), "TYPE;UNITS;");
  EXPECT_EQ(height.GetParent(), "SUBJECT");
  EXPECT_TRUE(height.GetValues().empty());
  EXPECT_FALSE(height.IsMultiLine());

  VTessarkDDV notes;
  ASSERT_TRUE(notes.Read("Discrete Data 2", file));
  EXPECT_EQ(notes.GetValues(), (std::vector<std::string>{"Left", "Right", "Both"}));
  EXPECT_TRUE(notes.IsMultiLine());

  VTessarkDDV side;
  ASSERT_TRUE(side.Read("Discrete Data 3", file));
  EXPECT_EQ(side.GetValues(), (std::vector<std::string>{";a;b"}));
}

TEST_F(TypeDefinitions, DiscreteData_SectionListOfANodeFile) {
  const std::string node_file = Write(
      "Ann.Patient 1.tnf", "[Node Information]\n[SUBJECT_INFO]\n[SUBJECT Left]\n[Body sizes]\n");
  const std::string file = Definitions(
      "[Discrete Data 1]\nSTEREOTYPE=SUBJECT\nDESCRIPTION=Body\n"
      "[Discrete Data 2]\nSTEREOTYPE=GAIT\nDESCRIPTION=Walking\n"
      "[Discrete Data 3]\nSTEREOTYPE=SUBJECT\n");
  VTessarkDDV body;
  ASSERT_TRUE(body.Read("Discrete Data 1", file));
  EXPECT_EQ(body.GetSectionList(node_file), "Body_INFO;Body Left;Body sizes;");
  VTessarkDDV gait;
  ASSERT_TRUE(gait.Read("Discrete Data 2", file));
  EXPECT_EQ(gait.GetSectionList(node_file), "Walking;");
  VTessarkDDV plain;
  ASSERT_TRUE(plain.Read("Discrete Data 3", file));
  EXPECT_EQ(plain.GetSectionList(node_file), "SUBJECT_INFO;SUBJECT Left;");
}

TEST_F(TypeDefinitions, ForcePlate_TranslatesCodesAndStoredTexts) {
  const std::string file = Definitions(
      "[Force Plate 1]\nSTEREOTYPE=FP1\nAUTOMATICSTRING=Auto\nINVALIDSTRING=Invalid\n"
      "LEFTVALIDSTRING=Left\nRIGHTVALIDSTRING=Right\n");
  VTessarkForcePlate plate;
  ASSERT_TRUE(plate.Read("Force Plate 1", file));
  struct Case {
    const char* code;
    const char* stored;
  } cases[] = {
      {"TSK_FPI", "Invalid"}, {"TSK_FPL", "Left"}, {"TSK_FPR", "Right"}, {"TSK_FPA", "Auto"}};
  for (const Case& c : cases) {
    EXPECT_EQ(plate.Translate(c.code, true), c.stored);
    EXPECT_EQ(plate.Translate(c.stored, false), c.code);
  }
  EXPECT_EQ(plate.Translate("Other", true), "Other");
  EXPECT_EQ(plate.Translate("Other", false), "Other");
  VTessarkDDV plain;
  EXPECT_EQ(plain.Translate("TSK_FPI", true), "TSK_FPI");

  VTessarkForcePlate empty;
  EXPECT_EQ(empty.Translate("", false), "") << "an empty text is no state";
}

TEST_F(TypeDefinitions, TakeToken_TakesTheTextBeforeASeparator) {
  struct Case {
    const char* text;
    const char* separators;
    const char* token;
    const char* rest;
  } cases[] = {
      {"abc, def", ",", "abc", "def"}, {"abc  ;  def ; x", ";", "abc", "def ; x"},
      {"abc", ",", "abc", ""},         {",abc", ",", ",abc", ""},
      {"a b", " ,", "a", "b"},         {"", ",", "", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(TakeToken(text, c.separators), c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

}  // namespace
