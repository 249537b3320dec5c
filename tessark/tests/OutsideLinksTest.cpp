// Links that lead out of the database: a node file that is a symbolic link to a file elsewhere
// becomes a file of the database's own the first time the control writes it, and the file it
// led to stays as it was; a patient folder that is a link to a folder elsewhere is read but never
// written. A database reached through a linked folder is written as any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/store/IniFile.h"
#include "resources/control/ControlStrings.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace fs = std::filesystem;
using V = VTessarkVariant;

constexpr const char* kNotesDefinitions =
    "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\nDATA=PATIENT_INFO\n"
    "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\nCREATE SES FILE=True\n"
    "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nFILEIDENTIFIERS=1\n"
    "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nHASFOLDER=False\n"
    "[FILE 1]\nTYPE=c3d\nIMAGEINDEX=2\nPOSITIONINDEX=1\n"
    "[Discrete Data 1]\nSTEREOTYPE=PATIENT_INFO\n"
    "[Discrete Data 2]\nSTEREOTYPE=NOTES\nPARENT=PATIENT_INFO\n";

class OutsideLinks : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    WriteHierarchy();
    Write("db/Gait.tni", kNotesDefinitions);
    outside_ = home().file("elsewhere") + "/";
  }

  // Every file below the folder with its bytes.
  static std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
        files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path().string());
    return files;
  }
  // Opens the control and every level below the patient.
  Item OpenPatient(const char* name) {
    Open();
    const Item patient = Child(plat::ctl::tvi::kRoot, name);
    if (patient == 0) return 0;
    ctrl().ExpandItem(patient);
    for (Item session : Children(patient)) ctrl().ExpandItem(session);
    return patient;
  }
  plat::HResult SetNotes(Item item, const char* text) {
    return ctrl().SetDiscreteData(Id(item), "PATIENT_INFO", "", "NOTES", V::Text(text));
  }
  static std::string Key(const std::string& file, const char* section, const char* key) {
    return plat::store::IniFile(file).get_string(section, key, "");
  }

  std::string outside_;
};

TEST_F(OutsideLinks, ALinkedNodeFileIsReplacedByAFileOfItsOwnAndWhatItLedToStaysAsItWas) {
  const std::string linked = Write("elsewhere/Ann.tnf",
                                   "[Node Information]\r\nTYPE=Patient\r\n"
                                   "[PATIENT_INFO]\r\nNOTES=first visit\r\n");
  const std::string node_file = folder_ + "Ann/Ann.Patient 1.tnf";
  fs::remove(node_file);
  fs::create_symlink(linked, node_file);
  const auto before = Files(outside_);

  const Item ann = OpenPatient("Ann");
  ASSERT_NE(ann, 0u);
  EXPECT_EQ(ctrl().GetDiscreteData(Id(ann), "PATIENT_INFO", "", "NOTES").text, "first visit")
      << "the node reads what its link leads to";
  EXPECT_EQ(SetNotes(ann, "second visit"), plat::kOk);
  Close();

  EXPECT_EQ(Files(outside_), before);
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(node_file)));
  EXPECT_EQ(Key(node_file, "Node Information", "TYPE"), "Patient") << "what the link led to";
  EXPECT_EQ(Key(node_file, "PATIENT_INFO", "NOTES"), "second visit");
  EXPECT_EQ(Key(node_file, "Node Information", "HASCHILD"), "TRUE") << "what the close learnt";
}

TEST_F(OutsideLinks, ALinkedPatientFolderIsReadButNeverWritten) {
  Write("elsewhere/Cy/Cy.Patient 3.tnf", "[Node Information]\r\nTYPE=Patient\r\n");
  Write("elsewhere/Cy/Run/Run.Session 9.tnf", "[Node Information]\r\nPARENT=Patient 3\r\n");
  Write("elsewhere/Cy/Run/Jog.Trial 9.tnf", "[Node Information]\r\nPARENT=Session 9\r\n");
  Write("elsewhere/Cy/Run/Loose.c3d", "c3d");
  fs::create_directory_symlink(outside_ + "Cy", folder_ + "Cy");
  const auto before = Files(outside_);

  const Item cy = OpenPatient("Cy");
  ASSERT_NE(cy, 0u);
  const Item run = Child(cy, "Run");
  ASSERT_NE(run, 0u);
  EXPECT_NE(Child(run, "Jog"), 0u) << "the linked folder is read";
  EXPECT_EQ(SetNotes(cy, "seen"), plat::kFalse) << "a value cannot be written there";
  // Marking (a lock in each node file), a session file and importing the loose capture would
  // each write there.
  Choose(run, VTessarkCtrl::kCmdMark);
  Choose(run, VTessarkCtrl::kCmdGenerateSes);
  prompts()
      .expect_message_box(resources::control_ids::kAutoImportFailed)
      .answer(plat::prompt::kAnswerOk);
  Choose(run, VTessarkCtrl::kCmdAutoImport);
  // Archiving the patient would empty its folder there: it is refused before anything is asked.
  ASSERT_TRUE(ctrl().SetActiveItem(cy, false));
  prompts().expect_message_box(resources::control_ids::kAccessDenied);
  // The host's Archive, through the control's dispatch face.
  std::vector<plat::com::Variant> none;
  EXPECT_EQ(
      ctrl().invoke(VTessarkCtrl::kDispArchive, plat::com::dispatch_flags::kMethod, none, nullptr),
      plat::kOk);
  Close();

  EXPECT_EQ(Files(outside_), before);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder_ + "Cy")));
}

TEST_F(OutsideLinks, ADatabaseReachedThroughALinkedFolderIsWrittenAsAnyOther) {
  const std::string linked_root = home().file("linked-db");
  fs::create_directory_symlink(home().file("db"), linked_root);
  VTessarkPreferences::Get().SetCurrentPath(linked_root + "/Gait.tnf");

  const Item ann = OpenPatient("Ann");
  ASSERT_NE(ann, 0u);
  EXPECT_EQ(SetNotes(ann, "seen"), plat::kOk);
  Close();

  EXPECT_EQ(Key(folder_ + "Ann/Ann.Patient 1.tnf", "PATIENT_INFO", "NOTES"), "seen");
  EXPECT_EQ(Key(folder_ + "Ann/Ann.Patient 1.tnf", "Node Information", "HASCHILD"), "TRUE");
}

}  // namespace
