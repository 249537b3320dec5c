// Archives, zip archives, protocols, session files and host programs, driven through the
// control's own commands, dispatch members and dialogs on a database the test makes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/dlg/DialogDriver.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Provider.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/sys/Process.h"
#include "platform/testkit/DamagedCopies.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/zip/ZipArchive.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VDlgArchive.h"
#include "tessark/VDlgBrowseDB.h"
#include "tessark/VDlgProtocol.h"
#include "tessark/VTessarkProtocol.h"
#include "tessark/VZipStream.h"
#include "tessark/tests/ArchiveFixture.h"

namespace {

namespace ctl = plat::ctl;
namespace fs = std::filesystem;
namespace ids = resources::control_ids;
using plat::com::Variant;
constexpr const char* kArchiveDefinitions =
    "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\nNODE LOCK ON=True\n"
    "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\nCREATE SES FILE=True\n"
    "USEPROTOCOL=True\n"
    "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nINFORMATION=CALIBRATION\n"
    "LAUNCH=TestHost\n"
    "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nHASFOLDER=False\n"
    "[Discrete Data 1]\nSTEREOTYPE=TRIAL_INFO\n"
    "[Discrete Data 2]\nSTEREOTYPE=CALIBRATION\nPARENT=TRIAL_INFO\n"
    "[Discrete Data 3]\nSTEREOTYPE=GAIT\nPARENT=TRIAL_INFO\nDESCRIPTION=Gait pattern\n"
    "VALUES=Normal ; Crouch\n"
    "[FILE 1]\nTYPE=c3d\nDESCRIPTION=Motion\nIMAGEINDEX=2\nPOSITIONINDEX=1\n"
    "STATUSDESC=Raw,Processed\n"
    "[FILE 2]\nTYPE=avi\nDESCRIPTION=Movie\nIMAGEINDEX=3\nPOSITIONINDEX=2\n";

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Binary(size_t size, int seed) {
  std::string out;
  for (size_t i = 0; i < size; ++i)
    out += static_cast<char>((i * 131 + static_cast<size_t>(seed)) % 256);
  return out;
}

class Archives : public ArchiveFixture {
 protected:
  void SetUp() override {
    ArchiveFixture::SetUp();
    Write("db/Gait.tni", kArchiveDefinitions);
    WriteHierarchy();
    Write("db/Ann/Gait1/Gait1.Session 1.tnf",
          "[Node Information]\r\nPARENT=Patient 1\r\n[SESSION_INFO]\r\nOperator=Eve\r\n"
          "Lab=North\r\n");
    Write("db/Ann/Gait1/Walk1.Trial 1.tnf",
          "[Node Information]\r\nPARENT=Session 1\r\n[TRIAL_INFO]\r\nCALIBRATION=cal1\r\n"
          "CreationDateAndTime=2026,1,2,3,4,5\r\nSpeed=1.2\r\n");
    Write("db/Ann/Gait1/Walk1.c3d", Binary(70000, 1));
    Write("db/Ann/Gait1/Walk1.AVI", "movie");
    Write("db/Ann/Gait1/cal1.cal", Binary(600, 2));
    Write("db/Ann/Gait1/cal1.txt", "calibration notes");
    Write("db/Ann/Gait1/Extra/raw.bin", Binary(900, 3));
  }
  void TearDown() override {
    VTessarkCtrl::ArchiveCopyHookForTests() = nullptr;
    VDlgNewDB::SetTemplatesFolder({});
    ArchiveFixture::TearDown();
  }

  // A click on the item's name selects it, as a person selects it.
  void Select(Item item) {
    if (const auto at = plat::testkit::TreeItemPoint(ctrl().GetWindow(), item))
      Input().click(ctrl().GetWindow(), *at);
  }
  // Restore of Ann's Gait1 from its shortcut menu, with the question about files newer than the
  // archive (Walk1.c3d among them) answered when one is expected, and none expected otherwise.
  void RestoreGait1(std::optional<int> answer) {
    if (answer) {
      prompts().expect_message_box(ids::kRestoreNewerFiles).with_text("Walk1.c3d").answer(*answer);
    }
    Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
  }
  // A zip archive is imported from the shortcut menu of any node: the first patient's here.
  void ImportZip() { Choose(Open({"Ann"}), VTessarkCtrl::kCmdImportZip); }
  std::vector<Variant> Events(int32_t id) {
    std::vector<Variant> out;
    for (const RecordingSink::Event& event : sink_->events) {
      if (event.id == id) out.insert(out.end(), event.args.begin(), event.args.end());
    }
    return out;
  }
};

// ---------------------------------------------------------------------------------------------
// Export to Zip and Import from Zip

TEST_F(Archives, ATrialGoesToAZipThatUnpacksElsewhereByteForByte) {
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  EXPECT_TRUE(MenuOn(walk1).can_choose(VTessarkCtrl::kCmdExportZip));
  const std::string archive = home().file("out/walk1.zip");
  fs::create_directories(home().file("out"));
  prompts().expect_file_save().pick_file(archive);
  prompts()
      .expect_dialog(CSaveArchiveDlg::kTemplateId)
      .set_field("583", "For review")
      .answer(plat::prompt::kDialogOk);
  Choose(walk1, VTessarkCtrl::kCmdExportZip);

  // Entries in the sorted order of the paths; the movie is left out, the calibration named by
  // the trial's data comes with every extension.
  plat::zip::ZipReader reader;
  ASSERT_TRUE(reader.open(archive));
  EXPECT_EQ(reader.global_comment(), "<Gait>For review");
  Strings names;
  for (bool more = reader.first_entry(); more; more = reader.next_entry())
    names.push_back(reader.entry_info()->name);
  reader.close();
  EXPECT_EQ(names, (Strings{"Gait\\Ann\\Ann.Patient 1.tnf", "Gait\\Ann\\Gait1\\Gait1.Session 1.tnf",
                            "Gait\\Ann\\Gait1\\Walk1.Trial 1.tnf", "Gait\\Ann\\Gait1\\Walk1.c3d",
                            "Gait\\Ann\\Gait1\\cal1.cal", "Gait\\Ann\\Gait1\\cal1.txt",
                            "Gait\\Gait.tnf", "Gait\\Gait.tni"}));

  // Unpacked elsewhere, the archive opens as the current hierarchy.
  const char* const kCompared[] = {"Ann/Gait1/Walk1.c3d", "Ann/Gait1/cal1.cal",
                                   "Ann/Gait1/Walk1.Trial 1.tnf", "Gait.tni"};
  std::map<std::string, std::string> exported;
  for (const char* file : kCompared) exported[file] = ReadBytes(folder_ + file);
  const std::string elsewhere = home().file("restored");
  fs::create_directories(elsewhere);
  prompts().expect_file_open().pick_file(archive);
  prompts().expect_folder().pick_folder(elsewhere);
  prompts().expect_message_box().with_caption("Archive Comment").with_text("For review");
  ImportZip();
  for (const char* file : kCompared)
    EXPECT_EQ(ReadBytes(elsewhere + "/Gait/" + file), exported[file]) << file;
  EXPECT_FALSE(Exists(elsewhere + "/Gait/Ann/Gait1/Walk1.AVI"));
  EXPECT_EQ(VTessarkPreferences::Get().CurrentPath(), elsewhere + "/Gait/Gait.tnf");
  EXPECT_EQ(Texts(ctl::tvi::kRoot), (Strings{"", "Ann"}));
}

// A trial whose files have names of every kind (blanks, a colon, letters beyond ASCII, signs, a
// file with nothing in it, a large one that does not pack) goes into the archive whole, and the
// archive unpacked over an older copy of the hierarchy (older, longer files, one of them
// read-only) gives back every file byte for byte.
TEST_F(Archives, OddNamesEmptyAndLargeFilesComeBackByteForByteOverAnOlderCopy) {
  std::string large(3 << 20, '\0');
  uint32_t state = 12345;
  for (char& c : large) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  const std::map<std::string, std::string> kept = {
      {"Ann/Gait1/Walk1.c3d", Binary(70000, 1)},
      {"Ann/Gait1/Walk1.notes 10:30.txt", "at half past ten"},
      {"Ann/Gait1/Walk1.G\xC3\xA5ng \xC3\xBC.txt", "letters beyond ASCII"},
      {"Ann/Gait1/Walk1.#1 & (a) [b] 50% $HOME 'q'.txt", "signs"},
      {"Ann/Gait1/Walk1.empty.dat", ""},
      {"Ann/Gait1/Walk1.large.bin", large},
      {"Ann/Gait1/cal 1.cal", Binary(600, 4)},
      {"Ann/Gait1/cal 1.txt", ""},
  };
  for (const auto& [file, bytes] : kept) Write("db/" + file, bytes);
  Write("db/Ann/Gait1/Walk1.Trial 1.tnf",
        "[Node Information]\r\nPARENT=Session 1\r\n[TRIAL_INFO]\r\nCALIBRATION=cal 1\r\n");
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  const std::string archive = home().file("walk1.zip");
  prompts().expect_file_save().pick_file(archive);
  prompts().expect_dialog(CSaveArchiveDlg::kTemplateId).answer(plat::prompt::kDialogOk);
  Choose(walk1, VTessarkCtrl::kCmdExportZip);
  std::map<std::string, std::string> exported = kept;
  for (const char* file : {"Ann/Gait1/Walk1.Trial 1.tnf", "Ann/Gait1/Gait1.Session 1.tnf",
                           "Ann/Ann.Patient 1.tnf", "Gait.tni", "Gait.tnf"})
    exported[file] = ReadBytes(folder_ + file);

  // An older copy of the hierarchy where the archive is unpacked: every file there is longer
  // than the archive's, and one cannot be written.
  const std::string elsewhere = home().file("restored");
  for (const auto& [file, bytes] : exported) {
    const std::string path = elsewhere + "/Gait/" + file;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes << std::string(5000, 'o');
  }
  fs::permissions(elsewhere + "/Gait/Ann/Gait1/Walk1.c3d", fs::perms::owner_read);
  prompts().expect_file_open().pick_file(archive);
  prompts().expect_folder().pick_folder(elsewhere);
  prompts().expect_message_box(ids::kArchiveFolderExists).answer(plat::prompt::kAnswerYes);
  ImportZip();
  Strings expected;
  for (const auto& [file, bytes] : exported) {
    expected.push_back(file);
    EXPECT_EQ(ReadBytes(elsewhere + "/Gait/" + file), bytes) << file;
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Files(elsewhere + "/Gait"), expected);
}

TEST_F(Archives, ExportIsOnlyForTrialsAndCancelWritesNothing) {
  Open();
  const plat::menu::MenuSnapshot session = MenuOn(Open({"Ann", "Gait1"}));
  ASSERT_NE(session.find(VTessarkCtrl::kCmdExportZip), nullptr);
  EXPECT_FALSE(session.can_choose(VTessarkCtrl::kCmdExportZip)) << "greyed for a session";

  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  prompts().expect_file_save().cancel();
  Choose(walk1, VTessarkCtrl::kCmdExportZip);
  prompts().expect_file_save().pick_file(home().file("no/such/folder/x.zip"));
  prompts().expect_dialog(CSaveArchiveDlg::kTemplateId).answer(plat::prompt::kDialogOk);
  prompts().expect_message_box().with_text("Cannot open").with_icon(plat::prompt::kIconError);
  Choose(walk1, VTessarkCtrl::kCmdExportZip);
}

// A trial exported again over its archive on a disk that fills during the export: the person is
// told, and the archive there before stays as it was.
TEST_F(Archives, AnExportThatCannotBeWrittenKeepsTheArchiveItWasToReplace) {
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  const std::string archive = home().file("walk1.zip");
  prompts().expect_file_save().pick_file(archive);
  prompts().expect_dialog(CSaveArchiveDlg::kTemplateId).answer(plat::prompt::kDialogOk);
  Choose(walk1, VTessarkCtrl::kCmdExportZip);
  const std::string before = ReadBytes(archive);
  ASSERT_FALSE(before.empty());

  Write("db/Ann/Gait1/Walk1.c3d", std::string(200000, 'x') + Binary(70000, 5));
  prompts().expect_file_save().pick_file(archive);
  prompts().expect_message_box().with_text("already exists").answer(plat::prompt::kAnswerYes);
  prompts().expect_dialog(CSaveArchiveDlg::kTemplateId).answer(plat::prompt::kDialogOk);
  prompts().expect_message_box().with_icon(plat::prompt::kIconWarning);
  {
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Choose(walk1, VTessarkCtrl::kCmdExportZip);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
  }
  EXPECT_TRUE(prompts().verify());
  EXPECT_TRUE(ReadBytes(archive) == before) << "the earlier archive is kept";
  for (const auto& entry : fs::directory_iterator(fs::path(archive).parent_path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "walk1.zip" || name.find("walk1") == std::string::npos)
        << "no half archive is left: " << name;
  }
}

// A zip archive made by hand, as another program or an attacker could make it.
std::string MakeZip(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& entries,
                    const std::string& comment) {
  plat::zip::ZipWriter writer;
  EXPECT_TRUE(writer.create(path));
  for (const auto& [name, bytes] : entries) {
    EXPECT_TRUE(writer.open_entry(name));
    writer.write(bytes.data(), bytes.size());
  }
  EXPECT_TRUE(writer.close(comment));
  return path;
}

// Every central directory record of the archive declares `size` uncompressed bytes.
void DeclareSizes(const std::string& path, uint32_t size) {
  std::string bytes = Bytes(path);
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
       at = bytes.find("PK\x01\x02", at + 4)) {
    for (int i = 0; i < 4; ++i)
      bytes[at + 24 + static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(Archives, HostileArchivesUnpackNothingAndSayWhy) {
  Open();
  const std::string before = VTessarkPreferences::Get().CurrentPath();
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string comment;
    uint32_t message;
    std::function<void(const std::string& archive, const std::string& destination)> prepare;
  };
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 300; ++i) many.push_back({"Gait\\big" + std::to_string(i) + ".bin", "x"});
  const std::vector<Case> cases = {
      {"climbs out",
       {{"Gait\\Gait.tnf", "root"}, {"Gait\\..\\..\\evil.txt", "x"}},
       "<Gait>",
       ids::kZipEntryOutside,
       {}},
      {"climbs out with slashes",
       {{"Gait/../../evil.txt", "x"}},
       "<Gait>",
       ids::kZipEntryOutside,
       {}},
      {"starts at the top", {{"\\evil.txt", "x"}}, "<Gait>", ids::kZipEntryOutside, {}},
      {"absolute", {{"/tmp/evil.txt", "x"}}, "<Gait>", ids::kZipEntryOutside, {}},
      {"names a drive", {{"C:\\evil.txt", "x"}}, "<Gait>", ids::kZipEntryOutside, {}},
      {"folder climbs out", {{"Gait\\Gait.tnf", "root"}}, "<..>", ids::kZipFolderInvalid, {}},
      {"folder holds a path",
       {{"Gait\\Gait.tnf", "root"}},
       "<a/../../b>",
       ids::kZipFolderInvalid,
       {}},
      {"no folder at all", {{"Gait\\Gait.tnf", "root"}}, "", ids::kZipFolderInvalid, {}},
      {"declares more than the disk holds", many, "<Gait>", ids::kZipEntryTooLarge,
       [](const std::string& archive, const std::string&) { DeclareSizes(archive, 0xFFFFFFF0u); }},
      {"damaged bytes",
       {{"Gait\\Gait.tnf", std::string(4000, 'r')}},
       "<Gait>",
       ids::kZipEntryDamaged,
       [](const std::string& archive, const std::string&) {
         std::string bytes = Bytes(archive);
         const size_t data = bytes.find("Gait.tnf") + 8 + 20 + 4;  // past the name and extra
         bytes[data] = static_cast<char>(bytes[data] ^ 0x5A);
         bytes[data + 1] = static_cast<char>(bytes[data + 1] ^ 0x5A);
         std::ofstream(archive, std::ios::binary) << bytes;
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = home().file("attack" + std::to_string(++n));
    const std::string destination = base + "/inside/deeper";
    fs::create_directories(destination);
    const std::string archive = MakeZip(base + "/a.zip", c.entries, c.comment);
    if (c.prepare) c.prepare(archive, destination);
    prompts().expect_file_open().pick_file(archive);
    prompts().expect_folder().pick_folder(destination);
    prompts().expect_message_box(c.message).with_icon(plat::prompt::kIconError);
    ImportZip();
    EXPECT_FALSE(Exists(base + "/inside/evil.txt"));
    EXPECT_FALSE(Exists(base + "/evil.txt"));
    EXPECT_FALSE(Exists("/tmp/evil.txt"));
    EXPECT_EQ(Files(destination), Strings{}) << "nothing is left unpacked";
    EXPECT_EQ(VTessarkPreferences::Get().CurrentPath(), before);
  }
}

// Picks the archive and the folder it is asked for, and declines every other question.
class UnpackingAnswers : public plat::prompt::Provider {
 public:
  int message_box(const plat::prompt::MessageBoxRequest& request) override {
    if (overwrite && request.buttons == plat::prompt::kYesNo) return plat::prompt::kAnswerYes;
    return plat::prompt::declining_answer(request.buttons);
  }
  plat::prompt::FileAnswer choose_file(const plat::prompt::FileRequest&) override {
    plat::prompt::FileAnswer answer;
    answer.confirmed = true;
    answer.paths = {archive};
    return answer;
  }
  std::optional<std::string> choose_folder(const plat::prompt::FolderRequest&) override {
    return destination;
  }
  // The shortcut menu: Import From > Zip, which the menu must offer.
  uint32_t track_popup_menu(const plat::prompt::PopupMenuRequest& request) override {
    ++menus;
    const uint32_t zip = VTessarkCtrl::kCmdImportZip;
    return request.menu.can_choose(zip) ? zip : 0;
  }
  int menus = 0;
  std::string archive;
  std::string destination;
  bool overwrite = false;  // Yes to writing into a folder that is there
};

// Damaged copies of an exported trial's archive (cut short, bytes flipped, the first records'
// counts and sizes made huge or negative): each unpacks whole, every file as it was exported, and
// opens as the current database, or is refused, leaves the current database as it was and no
// half unpacked hierarchy; a folder that was there before keeps what it held.
TEST_F(Archives, DamagedCopiesOfAnExportedTrialUnpackWholeOrNotAtAll) {
  Open();
  const std::string archive = home().file("out/walk1.zip");
  fs::create_directories(home().file("out"));
  prompts().expect_file_save().pick_file(archive);
  prompts().expect_dialog(CSaveArchiveDlg::kTemplateId).answer(plat::prompt::kDialogOk);
  Choose(Open({"Ann", "Gait1", "Walk1"}), VTessarkCtrl::kCmdExportZip);
  const std::string good = Bytes(archive);
  ASSERT_FALSE(good.empty());
  const char* const kCompared[] = {"Ann/Gait1/Walk1.c3d", "Ann/Gait1/cal1.cal",
                                   "Ann/Gait1/Walk1.Trial 1.tnf", "Gait.tni"};
  std::map<std::string, std::string> exported;
  for (const char* file : kCompared) exported[file] = ReadBytes(folder_ + file);

  UnpackingAnswers answers;
  plat::prompt::ScopedProvider scope(answers);
  plat::testkit::DamageOptions options;
  options.flips = 24;
  options.field_bytes = 64;  // the first entry's record
  std::vector<plat::testkit::DamagedCopy> copies = plat::testkit::damaged_copies(good, options);
  // The directory record of the last entry unreadable; the second entry's own record naming
  // another packing than its directory record does.
  std::string directory = good;
  directory[directory.rfind("PK\x01\x02") + 3] = '\x03';
  copies.push_back({"last directory record damaged", directory});
  std::string local = good;
  const size_t second = local.find("PK\x03\x04", 4);
  ASSERT_NE(second, std::string::npos);
  local[second + 8] = 0;  // the method: stored instead of deflated
  copies.push_back({"second entry's record damaged", local});
  int n = 0;
  int unpacked = 0;
  int refused = 0;
  for (const plat::testkit::DamagedCopy& copy : copies) {
    SCOPED_TRACE(copy.name);
    const std::string before = VTessarkPreferences::Get().CurrentPath();
    answers.archive = home().write_file("damaged/copy.zip", copy.bytes);
    answers.destination = home().file("unpacked" + std::to_string(++n));
    fs::create_directories(answers.destination);
    // Every other one unpacks into the hierarchy's folder as it is there already.
    answers.overwrite = n % 2 == 0;
    if (answers.overwrite) Write("unpacked" + std::to_string(n) + "/Gait/notes.txt", "kept");
    const int menus = answers.menus;
    const Item any = Open({"Ann"});
    ASSERT_NE(any, 0u);
    Input().click(ctrl().GetWindow(), plat::testkit::TreeItemPoint(ctrl().GetWindow(), any).value(),
                  plat::ui::MouseButton::Right);
    ASSERT_EQ(answers.menus, menus + 1) << "the right click opens the shortcut menu";
    if (VTessarkPreferences::Get().CurrentPath() == answers.destination + "/Gait/Gait.tnf") {
      ++unpacked;
      EXPECT_EQ(Files(answers.destination).size(), answers.overwrite ? 9u : 8u)
          << "every entry is unpacked";
      for (const char* file : kCompared) {
        EXPECT_TRUE(ReadBytes(answers.destination + "/Gait/" + file) == exported[file])
            << file
            << " differs; unpacked: " << ::testing::PrintToString(Files(answers.destination));
      }
    } else {
      ++refused;
      EXPECT_EQ(VTessarkPreferences::Get().CurrentPath(), before);
      if (answers.overwrite) {
        EXPECT_EQ(ReadBytes(answers.destination + "/Gait/notes.txt"), "kept");
      } else {
        EXPECT_EQ(Files(answers.destination), Strings{}) << "nothing is left half unpacked";
      }
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(unpacked, 0) << "copies damaged only in their comment or times still unpack";
}

TEST_F(Archives, AnUnpackedFolderIsNeverFollowedThroughALink) {
  Open();
  const std::string destination = home().file("dest");
  const std::string outside = home().file("outside");
  fs::create_directories(destination + "/Gait");
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, destination + "/Gait/Ann");
  const std::string archive =
      MakeZip(home().file("a.zip"), {{"Gait\\Ann\\planted.txt", "x"}}, "<Gait>");
  prompts().expect_file_open().pick_file(archive);
  prompts().expect_folder().pick_folder(destination);
  prompts().expect_message_box(ids::kArchiveFolderExists).answer(plat::prompt::kAnswerYes);
  prompts().expect_message_box(ids::kZipEntryNotWritten);
  ImportZip();
  EXPECT_EQ(Files(outside), Strings{});
}

// A file already at an entry's name that is a second name of a file elsewhere, or a link to one:
// the entry takes the name's place and the file elsewhere keeps its bytes.
TEST_F(Archives, AnUnpackedFileNeverWritesIntoAFileAlreadyThere) {
  Open();
  const std::string destination = home().file("dest");
  fs::create_directories(destination + "/Gait/Ann");
  const std::string outside = home().file("outside.txt");
  std::ofstream(outside, std::ios::binary) << "lab records";
  fs::create_hard_link(outside, destination + "/Gait/Ann/notes.txt");
  fs::create_symlink(outside, destination + "/Gait/Ann/linked.txt");
  const std::string archive = MakeZip(home().file("a.zip"),
                                      {{"Gait\\Gait.tnf", ReadBytes(folder_ + "Gait.tnf")},
                                       {"Gait\\Gait.tni", ReadBytes(folder_ + "Gait.tni")},
                                       {"Gait\\Ann\\notes.txt", "from the archive"},
                                       {"Gait\\Ann\\linked.txt", "also archived"}},
                                      "<Gait>");
  prompts().expect_file_open().pick_file(archive);
  prompts().expect_folder().pick_folder(destination);
  prompts().expect_message_box(ids::kArchiveFolderExists).answer(plat::prompt::kAnswerYes);
  ImportZip();
  EXPECT_EQ(ReadBytes(outside), "lab records");
  EXPECT_EQ(ReadBytes(destination + "/Gait/Ann/notes.txt"), "from the archive");
  EXPECT_EQ(fs::hard_link_count(destination + "/Gait/Ann/notes.txt"), 1u);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(destination + "/Gait/Ann/linked.txt")));
  EXPECT_EQ(ReadBytes(destination + "/Gait/Ann/linked.txt"), "also archived");
  EXPECT_EQ(Files(destination + "/Gait/Ann"), (Strings{"linked.txt", "notes.txt"}));
}

TEST_F(Archives, ImportAsksBeforeWritingIntoAnExistingFolder) {
  Open();
  const std::string destination = home().file("dest");
  fs::create_directories(destination + "/Gait");
  const std::string archive = MakeZip(home().file("a.zip"), {{"Gait\\Gait.tnf", "x"}}, "Gait");
  prompts().expect_file_open().pick_file(archive);
  prompts().expect_folder().pick_folder(destination);
  // A comment without ">": the folder is all but its first character.
  prompts()
      .expect_message_box(ids::kArchiveFolderExists)
      .with_text(destination + "/ait/")
      .answer(plat::prompt::kAnswerNo);
  fs::create_directories(destination + "/ait");
  ImportZip();
  EXPECT_FALSE(Exists(destination + "/ait/Gait.tnf"));
}

TEST_F(Archives, StreamsCarryEntriesAcrossTheirBuffers) {
  const std::string path = home().file("s.zip");
  const std::string big = Binary(5000, 7);
  {
    VZIPStream out;
    out.open(path);
    out.open_entry("one");
    out << big;
    out.open_entry("two");
    out << "short";
    out.close("<x>");
    EXPECT_TRUE(out.good());
    VZIPStream again;
    again.open(home().file("missing/s.zip"));
    EXPECT_TRUE(again.bad());
  }
  VUNZIPStream in;
  in.open(path);
  ASSERT_TRUE(in.good());
  EXPECT_EQ(in.global_comment(), "<x>");
  ASSERT_TRUE(in.locate_entry("TWO"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "short");
  EXPECT_TRUE(in.close_entry());
  ASSERT_TRUE(in.first_entry());
  std::string first((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(first, big);
  EXPECT_TRUE(in.close_entry());
}

// ---------------------------------------------------------------------------------------------
// Archive and Restore From Archive

TEST_F(Archives, ArchiveCopiesChecksThenCleansAndRestoreBringsTheFilesBack) {
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  // The tree has learnt the session's children, which its node file does not hold yet.
  ctrl().ExpandItem(gait1);
  Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(static_cast<int32_t>(Id(gait1)))});
  const std::string store = home().file("store");
  fs::create_directories(store);
  const Strings original = Files(folder_ + "Ann/Gait1");
  // The destination is chosen in a chooser whose title says what it asks for.
  prompts().expect_dialog(VDlgArchive::kDialogId).answer(VDlgArchive::kBrowse);
  prompts()
      .expect_folder()
      .with_caption("Specify destination folder for Archive")
      .with_text("Specify destination folder for Archive:")
      .pick_folder(store);
  prompts()
      .expect_dialog(VDlgArchive::kDialogId)
      .set_field("529", "0")
      .drive([](plat::dlg::DialogDriver& archive) {
        // Taken back: without the subnodes the data files go.
        EXPECT_TRUE(archive.click(530));
        EXPECT_EQ(archive.check_state(530), 1);
      })
      .answer(plat::prompt::kDialogOk);
  Call(VTessarkCtrl::kDispArchive);

  EXPECT_EQ(Files(store + "/Gait1"), original) << "the copy is whole";
  // The copy's node file holds what the tree knew of the session's children.
  EXPECT_EQ(Key(store + "/Gait1/Gait1.Session 1.tnf", "Node Information", "HASCHILD"), "TRUE");
  EXPECT_EQ(Key(store + "/Gait1/Gait1.Session 1.tnf", "Child Count", "TRIAL"), "2");
  // The node's own folder keeps its node files only, marked; the sub-folder is gone.
  EXPECT_EQ(Files(folder_ + "Ann/Gait1"), (Strings{"Gait1.Session 1.tnf", "Summary.Report 1.tnf",
                                                   "Walk1.Trial 1.tnf", "Walk2.Trial 2.tnf"}));
  EXPECT_EQ(Key(folder_ + "Ann/Gait1/Walk1.Trial 1.tnf", "Node Information", "ARCHIVE"), "*");
  EXPECT_EQ(Key(folder_ + "Ann/Gait1/Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), store);
  EXPECT_EQ(VTessarkPreferences::Profile().get_int("Archive Settings", "Delete Subtree", 0), 1);

  // The archived node offers Restore alone.
  const Item archived = Open({"Ann", "Gait1"});
  const plat::menu::MenuSnapshot menu = MenuOn(archived);
  EXPECT_TRUE(menu.can_choose(VTessarkCtrl::kCmdRestore));
  ASSERT_NE(menu.find(VTessarkCtrl::kCmdDelete), nullptr);
  EXPECT_FALSE(menu.can_choose(VTessarkCtrl::kCmdDelete));
  EXPECT_NE(menu.find(VTessarkCtrl::kCmdGenerateSes), nullptr) << "a session writes SES files";
  Choose(archived, VTessarkCtrl::kCmdRestore);
  EXPECT_EQ(Files(folder_ + "Ann/Gait1"), original);
  EXPECT_EQ(ReadBytes(folder_ + "Ann/Gait1/Walk1.c3d"), Binary(70000, 1));
  EXPECT_EQ(Key(folder_ + "Ann/Gait1/Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), "");
}

// Files of every kind in an archived session (names with a colon, letters beyond ASCII, signs,
// wildcards or a line break, a hidden file, one without a full stop, an empty one, a large one, a
// sub-folder's) go to the archive and come back from it byte for byte; the node files, which
// the archive marks, are left to the test above.
TEST_F(Archives, FilesOfEveryKindGoToTheArchiveAndComeBackByteForByte) {
  std::string large(3 << 20, '\0');
  uint32_t state = 99;
  for (char& c : large) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  const std::map<std::string, std::string> extra = {
      {"Walk1.notes 10:30.txt", "colon"},
      {"G\xC3\xA5ng \xC3\xBC.txt", "letters"},
      {".hidden", "hidden"},
      {"README", "no full stop"},
      {"empty.dat", ""},
      {"large.bin", large},
      {"sub dir/deeper/x.bin", "deep"},
      {"star*q?.txt", "wildcards"},
      {"[a] {b} $c 'd\".txt", "signs"},
      {"line\nbreak.txt", "line break"},
  };
  for (const auto& [file, bytes] : extra) Write("db/Ann/Gait1/" + file, bytes);
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait1);
  std::map<std::string, std::string> original;
  for (const std::string& file : Files(folder_ + "Ann/Gait1")) {
    if (!file.ends_with(".tnf")) original[file] = ReadBytes(folder_ + "Ann/Gait1/" + file);
  }
  const std::string store = ArchiveToStore(gait1, false, true);
  for (const auto& [file, bytes] : original) {
    EXPECT_EQ(ReadBytes(store + "/Gait1/" + file), bytes) << "archived " << file;
    EXPECT_FALSE(Exists(folder_ + "Ann/Gait1/" + file)) << file;
  }
  Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
  for (const auto& [file, bytes] : original)
    EXPECT_EQ(ReadBytes(folder_ + "Ann/Gait1/" + file), bytes) << "restored " << file;
}

// Archive takes the node the person selected, whatever node is active; a node it cannot take is
// named in the refusal.
TEST_F(Archives, ArchiveTakesTheSelectedNodeAndNamesOneItRefuses) {
  Open();
  const Item ann = Open({"Ann"});
  const Item gait1 = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait1);
  Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(static_cast<int32_t>(Id(ann)))});
  Select(gait1);
  prompts()
      .expect_dialog(VDlgArchive::kDialogId)
      .drive([](plat::dlg::DialogDriver& archive) {
        EXPECT_NE(archive.get("528").value_or("").find("Gait1"), std::string::npos)
            << archive.get("528").value_or("");
      })
      .cancel();
  Call(VTessarkCtrl::kDispArchive);

  Select(Open({"Ann", "Gait1", "Walk1"}));
  prompts().expect_message_box(ids::kArchiveFolderlessNode).with_text("Trial \"Walk1\"");
  Call(VTessarkCtrl::kDispArchive);
  EXPECT_EQ(Key(folder_ + "Ann/Ann.Patient 1.tnf", "Node Information", "ARCHIVE"), "");
}

TEST_F(Archives, ACopyThatDoesNotMatchTheOriginalsRemovesNothing) {
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(static_cast<int32_t>(Id(gait1)))});
  const std::string store = home().file("store");
  fs::create_directories(store);
  const Strings original = Files(folder_ + "Ann/Gait1");
  // The disk damages one byte of the copy.
  VTessarkCtrl::ArchiveCopyHookForTests() = [](const std::string& copy) {
    std::fstream file(copy + "/Walk1.c3d", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(1000);
    file.put('!');
  };
  prompts()
      .expect_dialog(VDlgArchive::kDialogId)
      .set_field("526", store)
      .answer(plat::prompt::kDialogOk);
  prompts().expect_message_box(ids::kArchiveVerifyFailed).with_text("Walk1.c3d");
  Call(VTessarkCtrl::kDispArchive);
  EXPECT_EQ(Files(folder_ + "Ann/Gait1"), original);
  EXPECT_EQ(ReadBytes(folder_ + "Ann/Gait1/Walk1.c3d"), Binary(70000, 1));
  EXPECT_EQ(Key(folder_ + "Ann/Gait1/Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), "");
}

// Two patients' sessions of one name archived to one folder: the second does not write over the
// first's copy, which may be all that is left of it, unless the person says so. On "No" nothing
// of either changes, and the first comes back from its archive as it was archived.
TEST_F(Archives, AnArchiveOfTheSameNameThereIsNotWrittenOverUnasked) {
  Write("db/Bob/Gait1/Gait1.Session 1.tnf", "[Node Information]\r\nPARENT=Patient 2\r\n");
  Write("db/Bob/Gait1/Walk1.Trial 1.tnf", "[Node Information]\r\nPARENT=Session 1\r\n");
  Write("db/Bob/Gait1/Walk1.c3d", Binary(70000, 5));
  Open();
  const std::string store = ArchiveToStore(Open({"Ann", "Gait1"}), false, true);
  ASSERT_FALSE(Exists(folder_ + "Ann/Gait1/Walk1.c3d")) << "Ann's session is archived";
  const Strings annArchived = Files(store + "/Gait1");
  // Bob's session to the same folder, the question about the folder there answered.
  const auto archive_bob = [&](int answer) {
    Call(VTessarkCtrl::kDispSetActiveNode,
         {Variant::from_int(static_cast<int32_t>(Id(Open({"Bob", "Gait1"}))))});
    AnswerArchiveDialog(store, false, true);
    prompts()
        .expect_message_box(ids::kArchiveFolderExists)
        .with_text(store + "/Gait1")
        .answer(answer);
    Call(VTessarkCtrl::kDispArchive);
    EXPECT_TRUE(prompts().verify());
  };

  archive_bob(plat::prompt::kAnswerNo);
  EXPECT_EQ(Files(store + "/Gait1"), annArchived);
  EXPECT_TRUE(Bytes(store + "/Gait1/Walk1.c3d") == Binary(70000, 1)) << "Ann's archived capture";
  EXPECT_TRUE(Bytes(folder_ + "Bob/Gait1/Walk1.c3d") == Binary(70000, 5)) << "Bob's capture";
  EXPECT_EQ(Key(folder_ + "Bob/Gait1/Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), "");
  Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
  EXPECT_TRUE(Bytes(folder_ + "Ann/Gait1/Walk1.c3d") == Binary(70000, 1));

  // On "Yes" the archive is made there, as the person wants.
  archive_bob(plat::prompt::kAnswerYes);
  EXPECT_TRUE(Bytes(store + "/Gait1/Walk1.c3d") == Binary(70000, 5));
  EXPECT_FALSE(Exists(folder_ + "Bob/Gait1/Walk1.c3d")) << "Bob's session is archived";
}

// An archive that cannot be written (a file of the session's name where its folder would go, a
// disk that fills in the middle of a capture's copy) is said, removes nothing and marks nothing:
// the session stays in the tree with its files, and no half copy is left in the archive folder.
TEST_F(Archives, AnArchiveThatCannotBeWrittenIsSaidAndRemovesNothing) {
  Open();
  const std::string store = home().file("store");
  const Strings original = Files(folder_ + "Ann/Gait1");
  ctrl().ExpandItem(Open({"Ann", "Gait1"}));
  const Strings nodes = Texts(Open({"Ann", "Gait1"}));
  ASSERT_FALSE(nodes.empty());
  struct Round {
    const char* what;
    bool fileInTheWay;  // else the disk takes no more than a few kilobytes
    std::string message;
  };
  const Round rounds[] = {
      {"a file in the way", true, plat::res::load_string(ids::kNameInUse)},
      {"a full disk", false, std::strerror(EFBIG)},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    fs::remove_all(store);
    fs::create_directories(store);
    if (round.fileInTheWay) Write("store/Gait1", "someone's notes");
    const Item gait1 = Open({"Ann", "Gait1"});
    ASSERT_NE(gait1, 0u);
    Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(static_cast<int32_t>(Id(gait1)))});
    AnswerArchiveDialog(store, false, true);
    prompts().expect_message_box().with_text(round.message);
    {
      // The disk's room, as the copy meets it: writes past a few kilobytes fail.
      struct rlimit old {};
      ::getrlimit(RLIMIT_FSIZE, &old);
      const auto previous = std::signal(SIGXFSZ, SIG_IGN);
      if (!round.fileInTheWay) {
        struct rlimit small = old;
        small.rlim_cur = 8192;
        ::setrlimit(RLIMIT_FSIZE, &small);
      }
      Call(VTessarkCtrl::kDispArchive);
      ::setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(Files(folder_ + "Ann/Gait1"), original);
    EXPECT_EQ(ReadBytes(folder_ + "Ann/Gait1/Walk1.c3d"), Binary(70000, 1));
    EXPECT_EQ(Key(folder_ + "Ann/Gait1/Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), "");
    const Item kept = Open({"Ann", "Gait1"});
    ctrl().ExpandItem(kept);
    EXPECT_EQ(Texts(kept), nodes) << "the session keeps its nodes";
    if (round.fileInTheWay) {
      EXPECT_EQ(ReadBytes(store + "/Gait1"), "someone's notes");
    } else {
      EXPECT_FALSE(Exists(store + "/Gait1")) << "no half copy is left";
    }
  }
}

// The disk fills once the archive is copied and checked, before the node is marked archived: the
// data stay, since a node that lost them without its mark could not be restored.
TEST_F(Archives, AMarkThatCannotBeWrittenIsSaidAndRemovesNothing) {
  Open();
  const std::string store = home().file("store");
  fs::create_directories(store);
  const Strings original = Files(folder_ + "Ann/Gait1");
  const Item gait1 = Open({"Ann", "Gait1"});
  Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(static_cast<int32_t>(Id(gait1)))});
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  VTessarkCtrl::ArchiveCopyHookForTests() = [&old](const std::string&) {
    struct rlimit full = old;
    full.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &full);
  };
  AnswerArchiveDialog(store, false, true);
  prompts().expect_message_box().with_text(std::strerror(EFBIG));
  Call(VTessarkCtrl::kDispArchive);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(Files(folder_ + "Ann/Gait1"), original);
  EXPECT_TRUE(ReadBytes(folder_ + "Ann/Gait1/Walk1.c3d") == Binary(70000, 1)) << "the trial's data";
  EXPECT_EQ(Key(folder_ + "Ann/Gait1/Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), "");
  EXPECT_TRUE(ctrl().NodeOfItem(Open({"Ann", "Gait1"}))->archive.empty());
}

// A restore that the disk stops half-way (a capture too large for the room left) is said, and
// leaves the session marked archived: the database opened again still offers Restore, which then
// brings every file back.
TEST_F(Archives, ARestoreStoppedHalfWayLeavesTheNodeToBeRestoredAgain) {
  Open();
  const Strings original = Files(folder_ + "Ann/Gait1");
  const std::string store = ArchiveToStore(Open({"Ann", "Gait1"}), false, true);
  ASSERT_FALSE(Exists(folder_ + "Ann/Gait1/Walk1.c3d"));
  prompts().expect_message_box(ids::kRestoreFailed);
  {
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 8192;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
  }
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(Key(folder_ + "Ann/Gait1/Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), store);

  Close();
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  ASSERT_TRUE(MenuOn(gait1).can_choose(VTessarkCtrl::kCmdRestore));
  Choose(gait1, VTessarkCtrl::kCmdRestore);
  EXPECT_EQ(Files(folder_ + "Ann/Gait1"), original);
  EXPECT_TRUE(ReadBytes(folder_ + "Ann/Gait1/Walk1.c3d") == Binary(70000, 1));
  EXPECT_EQ(Key(folder_ + "Ann/Gait1/Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), "");
}

TEST_F(Archives, KeepingSubnodesAndDataLeavesEveryNodeFileMarked) {
  Write("db/Ann/notes.txt", "about Ann");
  Open();
  const std::string store = ArchiveToStore(Open({"Ann"}), true, true);
  EXPECT_EQ(Files(folder_ + "Ann"),
            (Strings{"Ann.Patient 1.tnf", "Gait1/Gait1.Session 1.tnf", "Gait1/Summary.Report 1.tnf",
                     "Gait1/Walk1.Trial 1.tnf", "Gait1/Walk2.Trial 2.tnf"}));
  EXPECT_TRUE(fs::is_directory(folder_ + "Ann/Gait1/Extra")) << "every folder stays";
  EXPECT_EQ(Key(folder_ + "Ann/Gait1/Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), "*");
  EXPECT_EQ(Key(folder_ + "Ann/Ann.Patient 1.tnf", "Node Information", "ARCHIVE"), store);

  // Restoring a node below the archived root copies only that node's folder.
  const Item gait1 = Open({"Ann", "Gait1"});
  ASSERT_NE(gait1, 0u);
  Choose(gait1, VTessarkCtrl::kCmdRestore);
  EXPECT_EQ(ReadBytes(folder_ + "Ann/Gait1/Extra/raw.bin"), Binary(900, 3));
  EXPECT_EQ(ReadBytes(folder_ + "Ann/Gait1/Walk1.c3d"), Binary(70000, 1));
  EXPECT_FALSE(Exists(folder_ + "Ann/notes.txt"));
}

TEST_F(Archives, FolderlessNodesAreNeitherArchivedNorRestored) {
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(static_cast<int32_t>(Id(walk1)))});
  prompts().expect_message_box(ids::kArchiveFolderlessNode).with_text("\"Walk1\"");
  Call(VTessarkCtrl::kDispArchive);
  prompts().expect_message_box(ids::kRestoreFolderless);
  ctrl().RestoreFromArchive(ctrl().NodeOfItem(walk1), walk1);
}

TEST_F(Archives, RestoreAsksForTheArchiveWhenItMoved) {
  Write("db/Ann/Gait1/Gait1.Session 1.tnf",
        "[Node Information]\r\nPARENT=Patient 1\r\nARCHIVE=" + home().file("gone") + "\r\n");
  Write("moved/Gait1/Gait1.Session 1.tnf", "[Node Information]\r\nPARENT=Patient 1\r\n");
  Write("moved/Gait1/back.c3d", "back");
  Open();
  fs::create_directories(home().file("nowhere"));
  // The chooser's title says what it asks for.
  prompts()
      .expect_folder()
      .with_caption("Please Specify Root Folder of Archive")
      .with_text("Please Specify Root Folder of Archive")
      .pick_folder(home().file("nowhere"));
  prompts().expect_folder().pick_folder(home().file("moved"));
  Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
  EXPECT_EQ(ReadBytes(folder_ + "Ann/Gait1/back.c3d"), "back");
}

// A session whose capture is a link to a file elsewhere is archived: the archive holds the link
// as a link, the check of the copy takes it for one, the data's removal takes the link away and
// leaves the file it leads to, and the restore brings the link back.
TEST_F(Archives, ACaptureLinkGoesToTheArchiveAndComesBackAsALink) {
  const std::string walk1 = folder_ + "Ann/Gait1/Walk1.c3d";
  const std::string outside = Write("captures/Walk1.c3d", Binary(5000, 7));
  fs::remove(walk1);
  fs::create_symlink(outside, walk1);
  Open();
  const std::string store = ArchiveToStore(Open({"Ann", "Gait1"}), true, true);
  ASSERT_TRUE(fs::is_symlink(store + "/Gait1/Walk1.c3d")) << "the archive was made";
  EXPECT_EQ(fs::read_symlink(store + "/Gait1/Walk1.c3d"), outside);
  EXPECT_FALSE(fs::exists(fs::symlink_status(walk1))) << "the data files were removed";
  EXPECT_EQ(Bytes(outside), Binary(5000, 7));

  Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRestore);
  ASSERT_TRUE(fs::is_symlink(walk1));
  EXPECT_EQ(fs::read_symlink(walk1), outside);
  EXPECT_EQ(Bytes(outside), Binary(5000, 7));
  EXPECT_EQ(Key(folder_ + "Ann/Gait1/Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), "");
}

// An archive that holds a capture as a link, restored where the person has since put a real
// capture of that name: a newer one is not replaced by the link without their word, and is kept
// on "No"; an older one that differs, or one that holds what the link's file holds, is replaced
// by the link as the archive left it.
TEST_F(Archives, ARealCaptureSavedSinceALinkWasArchivedIsNotReplacedUnasked) {
  struct Case {
    const char* what;
    std::string bytes;          // the real capture's bytes
    bool older;                 // written before the archive was made
    std::optional<int> answer;  // the question's answer; none: no question
    bool linkBack;              // the archive's link is restored in its place
  };
  const std::string linked = Binary(5000, 7);
  const Case cases[] = {
      {"a newer capture kept", "new capture", false, plat::prompt::kAnswerNo, false},
      {"a newer capture replaced", "new capture", false, plat::prompt::kAnswerYes, true},
      {"an older capture", "old capture", true, std::nullopt, true},
      {"the linked file's own bytes", linked, false, std::nullopt, true},
  };
  const std::string walk1 = folder_ + "Ann/Gait1/Walk1.c3d";
  const std::string outside = Write("captures/Walk1.c3d", linked);
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home().file("store"));
    fs::remove(walk1);
    fs::create_symlink(outside, walk1);
    const std::string store = ArchiveToStore(Open({"Ann", "Gait1"}), true, true);
    ASSERT_TRUE(fs::is_symlink(store + "/Gait1/Walk1.c3d")) << "the archive holds the link";
    ASSERT_FALSE(fs::exists(fs::symlink_status(walk1)));
    Write("db/Ann/Gait1/Walk1.c3d", c.bytes);
    if (c.older) {
      fs::last_write_time(
          walk1, fs::last_write_time(store + "/Gait1/Gait1.Session 1.tnf") - std::chrono::hours(1));
    }
    RestoreGait1(c.answer);
    EXPECT_EQ(fs::is_symlink(walk1), c.linkBack);
    if (c.linkBack) {
      EXPECT_EQ(fs::read_symlink(walk1), outside);
    } else {
      EXPECT_EQ(Bytes(walk1), c.bytes) << "the person's capture is kept";
    }
    EXPECT_EQ(Bytes(outside), linked) << "nothing is written through the link";
  }
}

// A trial's capture that is a link to a file elsewhere (a shared capture store) is taken for the
// file it leads to: the restore asks before the archive's copy takes the place of a newer one,
// keeps a link whose file holds what the archive holds, and never writes through a link.
TEST_F(Archives, RestoreTakesACaptureLinkForTheFileItLeadsTo) {
  struct Case {
    const char* what;
    std::optional<std::string> linked;  // the linked file's bytes; none: the link leads nowhere
    bool older;                         // the linked file was last written before the archive
    std::optional<int> answer;          // the question's answer; none: no question
    bool linkStays;
  };
  const std::string archived = Binary(70000, 1);
  const Case cases[] = {
      {"a newer capture kept", "newer capture", false, plat::prompt::kAnswerNo, true},
      {"a newer capture replaced", "newer capture", false, plat::prompt::kAnswerYes, false},
      {"the archive's own bytes", archived, false, std::nullopt, true},
      {"an older capture", "older capture", true, std::nullopt, false},
      {"a link leading nowhere", std::nullopt, false, plat::prompt::kAnswerNo, true},
  };
  Open();
  const std::string walk1 = folder_ + "Ann/Gait1/Walk1.c3d";
  const std::string outside = home().file("captures/Walk1.c3d");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home().file("store"));
    fs::remove(walk1);
    Write("db/Ann/Gait1/Walk1.c3d", archived);
    const std::string store = ArchiveToStore(Open({"Ann", "Gait1"}), true, false);
    ASSERT_EQ(Bytes(store + "/Gait1/Walk1.c3d"), archived);
    fs::remove(walk1);
    fs::remove(outside);
    if (c.linked) {
      Write("captures/Walk1.c3d", *c.linked);
      if (c.older) {
        fs::last_write_time(
            outside, fs::last_write_time(store + "/Gait1/Walk1.c3d") - std::chrono::hours(1));
      }
    }
    fs::create_symlink(outside, walk1);
    RestoreGait1(c.answer);
    EXPECT_EQ(fs::is_symlink(walk1), c.linkStays);
    if (!c.linkStays) {
      EXPECT_EQ(Bytes(walk1), archived) << "the archive's copy is the trial's";
    }
    if (c.linked) {
      EXPECT_EQ(Bytes(outside), *c.linked) << "nothing is written through the link";
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
    }
    EXPECT_EQ(Key(folder_ + "Ann/Gait1/Gait1.Session 1.tnf", "Node Information", "ARCHIVE"), "")
        << "the session is restored";
  }
}

// ---------------------------------------------------------------------------------------------
// Opening a node in its host program

class HostPrograms : public Archives {
 protected:
  void SetUp() override {
    Archives::SetUp();
    fs::create_directories(home().file("bin"));
    fs::create_directories(home().file("other"));
  }
  // A host program that writes its arguments, one a line, to a file.
  std::string RecordingHost(const std::string& name) {
    const std::string path = home().file("bin/" + name);
    Write("bin/" + name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                             home().file("bin/arguments.txt") + ".tmp\"\nmv \"" +
                             home().file("bin/arguments.txt") + ".tmp\" \"" +
                             home().file("bin/arguments.txt") + "\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  Strings RecordedArguments() {
    const std::string record = home().file("bin/arguments.txt");
    for (int i = 0; i < 500 && !Exists(record); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Strings out;
    std::istringstream in(ReadBytes(record));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // A program that runs until it is stopped: a copy of sleep(1) under another path.
  plat::sys::Process StartIdle(const std::string& path) {
    fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
    plat::sys::Process process = plat::sys::Process::start(path, {"30"});
    EXPECT_TRUE(process.started());
    return process;
  }
  static void Stop(plat::sys::Process& process) {
    process.terminate();
    process.wait(5000);
  }
};

TEST_F(HostPrograms, ANodeStartsTheRegisteredHostWithItsPathAsOneArgument) {
  // A process of the same file name that is not the registered program is no host.
  plat::sys::Process impostor = StartIdle(home().file("other/host"));
  const std::string host = RecordingHost("host");
  Open();
  ctrl().SetHostApp("TestHost", host);
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  Call(VTessarkCtrl::kDispOpenNode, {Variant::from_int(static_cast<int32_t>(Id(walk1)))});
  EXPECT_EQ(RecordedArguments(), Strings{folder_ + "Ann/Gait1/Walk1.Trial 1.tnf"});
  EXPECT_EQ(Key(root_file_, "DATABASE", "OPEN NODE"), "") << "nothing is asked of the impostor";
  Stop(impostor);
}

TEST_F(HostPrograms, ARunningHostIsAskedThroughTheRootFileWithItsKey) {
  plat::sys::Process running = StartIdle(home().file("bin/host"));
  Open();
  ctrl().SetHostApp("TestHost", home().file("bin/host"));
  VTessarkPreferences::Profile().write_string("Open Node Keys", std::to_string(running.id()),
                                              "0123456789abcdef0123456789abcdef");
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  Call(VTessarkCtrl::kDispOpenNode, {Variant::from_int(static_cast<int32_t>(Id(walk1)))});
  EXPECT_EQ(Key(root_file_, "DATABASE", "OPEN NODE"), "$\\Ann\\Gait1\\Walk1.Trial 1.tnf");
  EXPECT_EQ(Key(root_file_, "DATABASE", "OPEN NODE KEY"), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(Key(root_file_, "DATABASE", "PROCESS ID"), std::to_string(running.id()));
  Stop(running);
}

TEST_F(HostPrograms, OnlyRegisteredExecutableHostsAreStarted) {
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  const Variant id = Variant::from_int(static_cast<int32_t>(Id(walk1)));
  // No program registered for the type's host: nothing happens.
  Call(VTessarkCtrl::kDispOpenNode, {id});
  // A registered text that is no program, or not a full path, is refused with a message.
  const std::string text = Write("bin/notes.txt", "not a program");
  for (const std::string& program : {text, std::string("sh"), std::string("host; touch x")}) {
    ctrl().SetHostApp("TestHost", program);
    prompts().expect_message_box(ids::kHostNotStarted);
    Call(VTessarkCtrl::kDispOpenNode, {id});
  }
  // A report has no host at all.
  Call(VTessarkCtrl::kDispOpenNode,
       {Variant::from_int(static_cast<int32_t>(Id(Open({"Ann", "Gait1", "Summary"}))))});
}

// ---------------------------------------------------------------------------------------------
// Protocols

class Protocols : public Archives {
 protected:
  void SetUp() override {
    Archives::SetUp();
    module_ = home().file("module") + "/";
    fs::create_directories(module_);
    VDlgNewDB::SetTemplatesFolder(module_);
  }
  // A new session for Ann runs the protocol of the file: picked, named after it, its first step
  // chosen. The session's id.
  Variant StartRun(const std::string& protocol) {
    Write("module/Gait Study.csv", protocol);
    Open();
    const Item ann = Open({"Ann"});
    Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(static_cast<int32_t>(Id(ann)))});
    prompts()
        .expect_dialog(VDlgSelectProtocol::kDialogId)
        .set_field("561", "Gait Study")
        .answer(plat::prompt::kDialogOk);
    prompts()
        .expect_dialog(VDlgProtocolSelection::kDialogId)
        .answer(VDlgProtocolSelection::kChooseStep);
    const Variant session =
        Call(VTessarkCtrl::kDispCreateNode,
             {Variant::from_int(static_cast<int32_t>(Id(ann))), Variant::from_text("SESSION"),
              Variant::from_text(""), Variant::from_bool(true)});
    EXPECT_NE(session.to_int().value_or(0), 0);
    plat::ui::pump_pending();
    return session;
  }
  // What the capture software does with the step's event: it makes the trial of the name the
  // event gives in the session, active, and records its capture there. The trial's node file.
  std::string CaptureStep(const Variant& session, const std::string& bytes) {
    const std::vector<Variant> event = Events(VTessarkCtrl::kEventProtocolNodeCreated);
    EXPECT_GE(event.size(), 3u);
    if (event.size() < 3) return {};
    const std::string name = event.back().to_text().value_or("");
    sink_->events.clear();
    const Variant trial = Call(
        VTessarkCtrl::kDispCreateNode,
        {session, Variant::from_text("TRIAL"), Variant::from_text(name), Variant::from_bool(true)});
    SItemInfo* node = ctrl().ResolveNodeId(static_cast<uint32_t>(trial.to_int().value_or(0)));
    EXPECT_NE(node, nullptr);
    if (node == nullptr) return {};
    Write("db/Ann/Gait Study/" + name + ".c3d", bytes);
    return node->FilePath();
  }
  // The capture software reports the step done; the person proceeds (OK, with the value and the
  // description when given) or repeats the step (Cancel), then picks the step offered next.
  void ConfirmStep(int answer, const char* value, const char* description) {
    auto& proceed = prompts().expect_dialog(VDlgProceedProtocol::kDialogId);
    if (value != nullptr) proceed.set_field("576", value);
    if (description != nullptr) proceed.set_field("516", description);
    proceed.answer(answer);
    prompts()
        .expect_dialog(VDlgProtocolSelection::kDialogId)
        .answer(VDlgProtocolSelection::kChooseStep);
    Call(VTessarkCtrl::kDispAdvanceProtocol);
    plat::ui::pump_pending();
  }
  std::string module_;
};

TEST_F(Archives, ParseStepTakesColumnsInTurn) {
  Open();
  const VHierarchyDatabase& database = db();
  struct Case {
    const char* values;
    const char* type;
    int32_t repetitions;
    const char* name;
    const char* description;
  };
  const std::string header = "STEREOTYPE,REPETITIONS,NAME,OTHER,DESCRIPTION";
  const Case cases[] = {
      {"TRIAL,3,Walk,x,Slow walk", "Trial", 3, "Walk", "Slow walk"},
      {"TRIAL,2", "Trial", 2, "", ""},                                // fewer values
      {"trial,4x,Run,x,Fast,extra,more", "Trial", 4, "Run", "Fast"},  // extra values
      {"NOSUCH,1,Odd", "Unknown", 1, "Odd", ""},                      // default type, still a step
      {"TRIAL,,Rest,x,y", "Trial", 0, "", ""},  // an empty value takes the rest of the line
      {"TRIAL,99999999999999999999,Long", "Trial", STessarkProtocolEntry::kMaxRepetitions, "Long",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    const STessarkProtocolEntry step = ParseStep(header, c.values, database);
    EXPECT_EQ(step.nodeTypeName, c.type);
    EXPECT_EQ(step.repetitions, c.repetitions);
    EXPECT_EQ(step.name, c.name);
    EXPECT_EQ(step.description, c.description);
    EXPECT_EQ(step.stepsDone, 0);
  }
  EXPECT_EQ(ParseStep(header, "TRIAL,,Rest,x,y", database).repetitions, 0);

  std::vector<STessarkProtocolEntry> steps;
  std::string bad;
  std::istringstream good("STEREOTYPE,REPETITIONS,NAME\r\nTRIAL,2,Walk\r\n\r\nTRIAL,1,Run\r\n");
  EXPECT_TRUE(ReadProtocol(good, database, steps, bad));
  EXPECT_EQ(steps.size(), 2u);
  std::istringstream zero("STEREOTYPE,REPETITIONS,NAME\nTRIAL,2,Walk\nTRIAL,0,Never\n");
  EXPECT_FALSE(ReadProtocol(zero, database, steps, bad));
  EXPECT_EQ(bad, "TRIAL,0,Never");
  EXPECT_TRUE(steps.empty());
}

TEST_F(Protocols, ANewSessionRunsItsProtocolThroughEveryStep) {
  Write("module/Gait Study.csv",
        "STEREOTYPE,REPETITIONS,NAME,DESCRIPTION,TRIALTYPE,CLASSIFICATION,WEBLINK\r\n"
        "TRIAL,2,Walk,Walk at ease,Walking,GAIT,http://example.invalid/walk\r\n"
        "TRIAL,1,Run,,Running,,\r\n");
  Write("module/Other.csv", "NAME\r\nx\r\n");
  Open();
  const Item ann = Open({"Ann"});
  Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(static_cast<int32_t>(Id(ann)))});
  // Node creation picks the protocol, names the node after it and offers the first step.
  prompts()
      .expect_dialog(VDlgSelectProtocol::kDialogId)
      .set_field("561", "Gait Study")
      .answer(plat::prompt::kDialogOk);
  prompts()
      .expect_dialog(VDlgProtocolSelection::kDialogId)
      .answer(VDlgProtocolSelection::kChooseStep);
  const Variant created =
      Call(VTessarkCtrl::kDispCreateNode,
           {Variant::from_int(static_cast<int32_t>(Id(ann))), Variant::from_text("SESSION"),
            Variant::from_text(""), Variant::from_bool(true)});
  ASSERT_NE(created.to_int().value_or(0), 0);
  EXPECT_TRUE(Exists(folder_ + "Ann/Gait Study"));
  EXPECT_EQ(ctrl().GetProtocolNode(), static_cast<uint32_t>(created.to_int().value_or(0)));
  plat::ui::pump_pending();
  std::vector<Variant> event = Events(VTessarkCtrl::kEventProtocolNodeCreated);
  ASSERT_EQ(event.size(), 3u);
  EXPECT_EQ(event[0].to_text().value_or(""), "TRIAL");
  EXPECT_EQ(event[1].to_text().value_or(""), "Walking");
  EXPECT_EQ(ctrl().GetCurrentStep(), 0);

  // Each completion counts; the step's count reached, the next one is current; after the last,
  // the first again. The list of steps follows each completion: the person picks the next step
  // there, or leaves the protocol.
  enum class Then { kChoose, kTryToLeave, kLeave };
  const auto advance = [&](const char* shown, bool with_value, Then then = Then::kChoose) {
    auto& proceed = prompts().expect_dialog(VDlgProceedProtocol::kDialogId);
    if (with_value) proceed.set_field("576", "Crouch");
    proceed.answer(plat::prompt::kDialogOk);
    if (then != Then::kChoose) {
      prompts()
          .expect_dialog(VDlgProtocolSelection::kDialogId)
          .answer(VDlgProtocolSelection::kExitProtocol);
    }
    if (then == Then::kTryToLeave) {
      // Leaving with steps still open asks first; No keeps the list.
      prompts().expect_message_box(ids::kProtocolNotCompleted).answer(plat::prompt::kAnswerNo);
    }
    if (then != Then::kLeave) {
      prompts()
          .expect_dialog(VDlgProtocolSelection::kDialogId)
          .answer(VDlgProtocolSelection::kChooseStep);
    }
    Call(VTessarkCtrl::kDispAdvanceProtocol);
    plat::ui::pump_pending();
    const auto& records = prompts().transcript();
    bool seen = false;
    for (const auto& record : records) {
      for (const auto& [field, value] : record.dialog_fields)
        seen = seen || (field == "573" && value == shown);
    }
    EXPECT_TRUE(seen) << shown;
  };
  advance("Walk (1 / 2)", true);
  EXPECT_EQ(ctrl().GetCurrentStep(), 0);
  EXPECT_EQ(ctrl().GetDiscreteData(0, "GAIT", "", "").ToText(), "Crouch");
  advance("Walk (2 / 2)", false, Then::kTryToLeave);
  EXPECT_EQ(ctrl().GetCurrentStep(), 1);
  advance("Run (1 / 1)", false);
  EXPECT_EQ(ctrl().GetCurrentStep(), 0) << "after the last step the first is current again";
  // A step met again moves on at its next completion.
  advance("Walk (3 / 2)", false);
  EXPECT_EQ(ctrl().GetCurrentStep(), 1);

  // Every step done: the protocol is left without a warning.
  advance("Run (2 / 1)", false, Then::kLeave);
  EXPECT_EQ(ctrl().GetCurrentStep(), -1);
  Call(VTessarkCtrl::kDispAdvanceProtocol);  // no step: nothing is asked
}

// The capture software makes each step's trial from the step's event and reports the step done:
// the classification chosen and the description typed when the step is confirmed are the
// trial's, in its node file and in the session file the capture software reads, also where the
// definitions hold none for a description.
TEST_F(Protocols, AConfirmedStepLeavesItsDescriptionAndClassificationOnItsTrial) {
  const Variant session = StartRun(
      "STEREOTYPE,REPETITIONS,NAME,DESCRIPTION,TRIALTYPE,CLASSIFICATION,WEBLINK\r\n"
      "TRIAL,2,Walk,Walk at ease,Walking,GAIT,\r\n");
  struct Step {
    const char* gait;
    const char* description;
  };
  const Step steps[] = {{"Crouch", "stumbled once"}, {"Normal", "Walk at ease"}};
  std::vector<std::string> trials;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.description);
    trials.push_back(CaptureStep(session, "c3d"));
    ConfirmStep(plat::prompt::kDialogOk, step.gait, step.description);
  }
  ASSERT_EQ(trials.size(), 2u);
  EXPECT_NE(trials[0], trials[1]);
  SItemInfo* made = ctrl().ResolveNodeId(static_cast<uint32_t>(session.to_int().value_or(0)));
  ASSERT_NE(made, nullptr);
  Choose(made->treeItem, VTessarkCtrl::kCmdGenerateSes);
  const std::string ses = folder_ + "Ann/Gait Study/Gait Study.SES";
  for (size_t i = 0; i < trials.size(); ++i) {
    SCOPED_TRACE(trials[i]);
    EXPECT_EQ(Key(trials[i], "TRIAL_INFO", "GAIT"), steps[i].gait);
    EXPECT_EQ(Key(trials[i], "TRIAL_INFO", "DESCRIPTION"), steps[i].description);
    const std::string name = VHierarchyDatabase::GetNodeNamePart(trials[i]);
    EXPECT_EQ(Key(ses, "Trials", "T" + std::to_string(i + 1)), name);
    EXPECT_EQ(Key(ses, name, "DESCRIPTION"), steps[i].description);
  }
}

// The person opens an earlier trial of the session while a step is captured: the value and the
// description confirmed for the step are the step's trial's, and the earlier trial keeps its own.
TEST_F(Protocols, AStepConfirmedWhileAnEarlierTrialIsOpenLabelsTheStepsTrial) {
  const Variant session = StartRun(
      "STEREOTYPE,REPETITIONS,NAME,DESCRIPTION,TRIALTYPE,CLASSIFICATION,WEBLINK\r\n"
      "TRIAL,2,Walk,Walk at ease,Walking,GAIT\r\n");
  const std::string first = CaptureStep(session, "first walk");
  ConfirmStep(plat::prompt::kDialogOk, "Crouch", "tired");
  const std::string second = CaptureStep(session, "second walk");
  const std::string earlier_name = VHierarchyDatabase::GetNodeNamePart(first);
  const Item earlier = Open({"Ann", "Gait Study", earlier_name.c_str()});
  ASSERT_NE(earlier, 0u);
  Input().click(ctrl().GetWindow(),
                plat::testkit::TreeItemPoint(ctrl().GetWindow(), earlier).value());
  Input().key(plat::ui::vk::kReturn);
  ASSERT_EQ(ctrl().GetActiveItem(), earlier);
  ConfirmStep(plat::prompt::kDialogOk, "Normal", "rested");
  EXPECT_EQ(Key(first, "TRIAL_INFO", "GAIT"), "Crouch");
  EXPECT_EQ(Key(first, "TRIAL_INFO", "DESCRIPTION"), "tired");
  EXPECT_EQ(Key(second, "TRIAL_INFO", "GAIT"), "Normal");
  EXPECT_EQ(Key(second, "TRIAL_INFO", "DESCRIPTION"), "rested");
}

// A protocol that comes back to a step of an earlier step's name (walks before and after the
// runs): each step's trial is a trial of its own with its own capture, where a repeated step
// (Repeat Last Step) is captured again into the trial it repeats.
TEST_F(Protocols, EveryStepsCaptureIsATrialOfItsOwnAndARepeatReplacesOnlyItsOwn) {
  const Variant session = StartRun(
      "STEREOTYPE,REPETITIONS,NAME,DESCRIPTION,TRIALTYPE\r\n"
      "TRIAL,2,Walk,Walk at ease,Walking\r\n"
      "TRIAL,1,Run,Run at ease,Running\r\n"
      "TRIAL,1,Walk,Walk again,Walking\r\n");
  struct Capture {
    const char* bytes;
    int answer;  // OK: proceed; Cancel: repeat the step
  };
  const Capture captures[] = {{"first walk", plat::prompt::kDialogOk},
                              {"second walk, stumbled", plat::prompt::kDialogCancel},
                              {"second walk again", plat::prompt::kDialogOk},
                              {"run", plat::prompt::kDialogOk},
                              {"walk after the runs", plat::prompt::kDialogOk}};
  std::map<std::string, std::string> kept;
  for (const Capture& capture : captures) {
    SCOPED_TRACE(capture.bytes);
    const std::string trial = CaptureStep(session, capture.bytes);
    kept[VHierarchyDatabase::GetNodeNamePart(trial)] = capture.bytes;
    ConfirmStep(capture.answer, nullptr, nullptr);
  }
  EXPECT_EQ(kept.size(), 4u) << "four steps, four trials";
  for (const auto& [name, bytes] : kept)
    EXPECT_EQ(ReadBytes(folder_ + "Ann/Gait Study/" + name + ".c3d"), bytes) << name;
  std::map<std::string, std::string> expected = {{"Walk01", "first walk"},
                                                 {"Walk02", "second walk again"},
                                                 {"Run01", "run"},
                                                 {"Walk03", "walk after the runs"}};
  EXPECT_EQ(kept, expected);
}

// The database opened again during a run (Open Database, as any reload of the hierarchy) makes
// its node types anew: the step offered next still names its trial by the step's type.
TEST_F(Protocols, TheStepAfterTheDatabaseIsOpenedAgainNamesItsTrialByItsType) {
  const Variant session =
      StartRun("STEREOTYPE,REPETITIONS,NAME,TRIALTYPE\r\nTRIAL,2,Walk,Walking\r\n");
  EXPECT_EQ(VHierarchyDatabase::GetNodeNamePart(CaptureStep(session, "first walk")), "Walk01");
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(VDlgBrowseDB::kBrowse);
  prompts().expect_file_open().pick_file(root_file_);
  prompts().expect_dialog(VDlgBrowseDB::kDialogId).answer(plat::prompt::kDialogOk);
  Choose(Open({"Bob"}), VTessarkCtrl::kCmdOpenDatabase);
  ConfirmStep(plat::prompt::kDialogOk, nullptr, nullptr);
  const std::vector<Variant> event = Events(VTessarkCtrl::kEventProtocolNodeCreated);
  ASSERT_EQ(event.size(), 3u);
  EXPECT_EQ(event[0].to_text().value_or(""), "TRIAL");
  EXPECT_EQ(event[1].to_text().value_or(""), "Walking");
  EXPECT_EQ(event[2].to_text().value_or(""), "Walk02");
}

// A host that does not take the step's event makes no node for it: the person is told which step
// was not made, and the run ends rather than waiting for a node that never comes.
TEST_F(Protocols, AStepNoProgramTakesIsSaidAndEndsTheRun) {
  Write("module/Gait Study.csv",
        "STEREOTYPE,REPETITIONS,NAME,DESCRIPTION,TRIALTYPE,CLASSIFICATION,WEBLINK\r\n"
        "TRIAL,2,Walk,Walk at ease,Walking,,\r\n");
  Open();
  sink_->refused = {VTessarkCtrl::kEventProtocolNodeCreated};
  const Item ann = Open({"Ann"});
  Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(static_cast<int32_t>(Id(ann)))});
  prompts()
      .expect_dialog(VDlgSelectProtocol::kDialogId)
      .set_field("561", "Gait Study")
      .answer(plat::prompt::kDialogOk);
  prompts()
      .expect_dialog(VDlgProtocolSelection::kDialogId)
      .answer(VDlgProtocolSelection::kChooseStep);
  prompts().expect_message_box(ids::kProtocolStepNotTaken).with_text("\"Walk\"");
  Call(VTessarkCtrl::kDispCreateNode,
       {Variant::from_int(static_cast<int32_t>(Id(ann))), Variant::from_text("SESSION"),
        Variant::from_text(""), Variant::from_bool(true)});
  plat::ui::pump_pending();
  EXPECT_EQ(ctrl().GetCurrentStep(), -1);
  Call(VTessarkCtrl::kDispAdvanceProtocol);  // no step: nothing is asked
}

TEST_F(Protocols, AProtocolWithAStepOfNoRepetitionsDoesNotStart) {
  Write("module/Broken.csv", "STEREOTYPE,REPETITIONS,NAME\r\nTRIAL,0,Never\r\n");
  Open();
  const Item ann = Open({"Ann"});
  Call(VTessarkCtrl::kDispSetActiveNode, {Variant::from_int(static_cast<int32_t>(Id(ann)))});
  prompts()
      .expect_dialog(VDlgSelectProtocol::kDialogId)
      .set_field("561", "Broken")
      .answer(plat::prompt::kDialogOk);
  prompts().expect_message_box(ids::kProtocolBadCount).with_text("TRIAL,0,Never");
  const Variant created =
      Call(VTessarkCtrl::kDispCreateNode,
           {Variant::from_int(static_cast<int32_t>(Id(ann))), Variant::from_text("SESSION"),
            Variant::from_text("Plain"), Variant::from_bool(false)});
  EXPECT_NE(created.to_int().value_or(0), 0) << "the node is made and named as usual";
  EXPECT_EQ(ctrl().GetCurrentStep(), -1);
  EXPECT_TRUE(Exists(folder_ + "Ann/Plain"));
}

// ---------------------------------------------------------------------------------------------
// Actions on a node's data files

TEST_F(Archives, FileActionsOpenGiveAStatusAndTrashTheNodesFiles) {
  Write("db/Ann/Gait1/Walk1.2.c3d", "processed");
  Write("db/Ann/Gait1/Walk1.1.avi", "camera 1");
  Write("db/Ann/Gait1/Walk1.2.avi", "camera 2");
  // Files are deleted from a Delete File submenu, which a node's menu offers when its type names
  // data sections.
  std::string definitions = kArchiveDefinitions;
  definitions.replace(definitions.find("LAUNCH=TestHost\n"), 16,
                      "LAUNCH=TestHost\nDATA=TRIAL_INFO\n");
  Write("db/Gait.tni", definitions);
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  const std::string base = folder_ + "Ann/Gait1/Walk1";

  // The menu offers the files by type and status, and the statuses of the c3d type.
  const plat::menu::MenuSnapshot menu = MenuOn(walk1);
  const auto entries = [&](const char* popup) {
    Strings texts;
    if (const plat::menu::MenuSnapshotItem* item = menu.find_text(popup)) {
      EXPECT_TRUE(item->is_popup()) << popup;
      for (const plat::menu::MenuSnapshotItem& entry : item->children) texts.push_back(entry.text);
    }
    return texts;
  };
  EXPECT_EQ(entries("Open"), (Strings{"Motion", "Processed", "Movie"}));
  EXPECT_EQ(entries("Set Status"), (Strings{"Raw", "Processed"}));
  EXPECT_EQ(entries("Delete File"), (Strings{"Motion", "Processed", "Movie"}));

  // Open: the host is asked to open the file of the entry.
  sink_->events.clear();
  Choose(walk1, VTessarkCtrl::kCmdOpenFileBase + 2);
  std::vector<Variant> opened = Events(VTessarkCtrl::kEventEditFile);
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2].to_text().value_or(""), base + ".2.c3d");

  // Set Status Raw copies the main file; an existing status file is replaced only on Yes.
  Choose(walk1, VTessarkCtrl::kCmdStatusBase + 0);
  EXPECT_EQ(ReadBytes(base + ".1.c3d"), ReadBytes(base + ".c3d"));
  Write("db/Ann/Gait1/Walk1.1.c3d", "older");
  prompts()
      .expect_message_box(ids::kConfirmReplaceStatus)
      .with_text("Raw")
      .answer(plat::prompt::kAnswerNo);
  Choose(walk1, VTessarkCtrl::kCmdStatusBase + 0);
  EXPECT_EQ(ReadBytes(base + ".1.c3d"), "older");

  // Delete File on the movie offers every camera's file at once; they go to the trash.
  prompts()
      .expect_message_box()
      .with_text("Walk1.1.avi")
      .with_text("Walk1.2.avi")
      .answer(plat::prompt::kAnswerYes);
  Choose(walk1, VTessarkCtrl::kCmdDeleteFileBase + 4);  // .c3d, .1.c3d, .2.c3d, then the movie
  EXPECT_FALSE(Exists(base + ".1.avi"));
  EXPECT_FALSE(Exists(base + ".2.avi"));
  EXPECT_TRUE(Exists(base + ".c3d"));

  // A node locked by another user opens nothing.
  db().WriteNodeKey(ctrl().NodeOfItem(Open({"Ann"})), "LOCK_INFO", "CURR_USER",
                    std::string_view("someone else"));
  sink_->events.clear();
  // The files gone from the session's folder had the control read its level again.
  Choose(Open({"Ann", "Gait1", "Walk1"}), VTessarkCtrl::kCmdOpenFileBase + 1);
  EXPECT_TRUE(Events(VTessarkCtrl::kEventEditFile).empty());
}

TEST_F(Protocols, TheDialogsShowProgressAndOfferOnlyWhatTheyList) {
  Open();
  STessarkProtocolEntry walk;
  walk.name = "Walk";
  walk.repetitions = 2;
  walk.stepsDone = 2;
  walk.nodeTypeName = db().FindNodeType("TRIAL")->GetType();
  std::vector<STessarkProtocolEntry> steps{walk};
  VDlgProtocolSelection selection(steps, -1, plat::kNullHandle);
  EXPECT_EQ(selection.Rows(), Strings{"0\tWalk\tTrial\t2 / 2"}) << "a done step shows image 0";
  EXPECT_EQ(selection.StepDisplay(-1), "<No Selection>");
  EXPECT_EQ(selection.StepDisplay(0), "Walk (3 of 2)");

  VDlgSelectProtocol select(plat::kNullHandle);
  select.paths = {module_ + "Gait.csv"};
  // OK with no row selected gives no name; the list offers only the protocols found.
  prompts()
      .expect_dialog(VDlgSelectProtocol::kDialogId)
      .drive([](plat::dlg::DialogDriver& list) {
        EXPECT_EQ(list.item_count(561), 1);
        EXPECT_FALSE(list.select_text(561, "../../x"));
      })
      .answer(plat::prompt::kDialogOk);
  EXPECT_EQ(select.DoModal(), plat::prompt::kDialogOk);
  EXPECT_EQ(select.chosenName, "");

  VDlgProceedProtocol proceed(plat::kNullHandle);
  prompts()
      .expect_dialog(VDlgProceedProtocol::kDialogId)
      .drive([](plat::dlg::DialogDriver& step) { EXPECT_FALSE(step.is_enabled(576)); })
      .answer(plat::prompt::kDialogOk);
  EXPECT_EQ(proceed.DoModal(), plat::prompt::kDialogOk);
  EXPECT_EQ(proceed.chosenValue, "") << "without a definition there is no value";
}

// ---------------------------------------------------------------------------------------------
// Session files

TEST_F(Archives, ASessionFileSumsUpTheSessionAndItsTrials) {
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  Choose(gait1, VTessarkCtrl::kCmdGenerateSes);
  const std::string ses = folder_ + "Ann/Gait1/Gait1.SES";
  ASSERT_TRUE(Exists(ses));
  EXPECT_EQ(ReadBytes(ses).substr(0, 8), "!SES#1\r\n");
  EXPECT_EQ(Key(ses, "Session", "Operator"), "Eve");
  EXPECT_EQ(Key(ses, "Session", "NextTrial"), "3");
  EXPECT_EQ(Key(ses, "Trials", "T1"), "Walk1");
  EXPECT_EQ(Key(ses, "Trials", "T2"), "Walk2");
  EXPECT_EQ(Key(ses, "Trials", "T3"), "") << "the report is no trial";
  EXPECT_EQ(Key(ses, "Walk1", "Created"), "2026,1,2,3,4,5");
  EXPECT_EQ(Key(ses, "Walk1", "Speed"), "1.2");

  // Once there, it is replaced only on Yes.
  std::ofstream(ses, std::ios::binary) << "kept";
  prompts().expect_message_box(ids::kSesFileExists).answer(plat::prompt::kAnswerNo);
  Choose(gait1, VTessarkCtrl::kCmdGenerateSes);
  EXPECT_EQ(ReadBytes(ses), "kept");
  // Yes on a disk that fills before the new file is whole: the person is told, and the file
  // there stays as it was.
  {
    prompts().expect_message_box(ids::kSesFileExists).answer(plat::prompt::kAnswerYes);
    prompts().expect_message_box().with_icon(plat::prompt::kIconWarning);
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Choose(gait1, VTessarkCtrl::kCmdGenerateSes);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
  }
  EXPECT_EQ(ReadBytes(ses), "kept");
  EXPECT_FALSE(Exists(ses + ".new")) << "nothing half made is left";
  // Only a session has one: a patient's menu does not offer it.
  EXPECT_EQ(MenuOn(Open({"Ann"})).find(VTessarkCtrl::kCmdGenerateSes), nullptr);
  EXPECT_FALSE(Exists(folder_ + "Ann/Ann.SES"));
}

}  // namespace
