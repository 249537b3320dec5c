/*
 * Runs the registry store, its key handles and the file replacement beneath it against real files.
 * Most registry tests change values through one Registry and then read them through another on the
 * same folder, so the answer has to come from the disk and not from the first store's memory.
 * Competing writers are forked children, threads or a WaitingProgram, and an InterruptedWriteSeam
 * cuts a write short. A forked child reports through its exit status, because an expectation that
 * failed there would not reach the parent's test run; the parent therefore waits for it before
 * checking files.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/files/FileStatus.h"
#include "platform/files/FolderListing.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FolderLock.h"
#include "platform/store/Registry.h"
#include "platform/store/RegistryKey.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/WaitingProgram.h"

namespace plat::store {
namespace {

using Names = std::vector<std::string>;
constexpr std::string_view kKey = "Software\\Vendor\\Program\\Settings";

class RegistryTest : public testkit::Fixture {
 protected:
  std::string folder() const { return home().file("registry"); }
  // Reads the file unchanged, so that two snapshots can be compared byte for byte. A file that
  // cannot be opened gives an empty string, not an error.
  std::string bytes(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(RegistryTest, TypedValuesSurviveARestartOfTheStore) {
  // Each type comes with an empty or zero case beside a full one. The text holds quotes,
  // backslashes, line breaks and a control character, which a line-based file has to escape. The
  // empty string in the middle of the first list would cut the list short if an empty entry were
  // taken for its end.
  const RegValue values[] = {
      RegValue::string("C:\\Data\\Trials \"quoted\"\r\n\ttab \x01 Grüße"),
      RegValue::string(""),
      RegValue::number(0xFFFFFFFFu),
      RegValue::number(0),
      RegValue::binary({0x00, 0xFF, 0x10, 0x0A}),
      RegValue::binary({}),
      RegValue::multi_string({"first", "", "with,comma \"q\""}),
      RegValue::multi_string({}),
  };
  {
    // The scope ends the first store before the folder is opened again, as a restart would.
    Registry reg(folder());
    for (size_t i = 0; i < std::size(values); ++i) {
      ASSERT_TRUE(reg.set_value(Hive::CurrentUser, kKey, "v" + std::to_string(i), values[i]));
    }
    // An empty name stands for the key's default value.
    ASSERT_TRUE(reg.set_value(Hive::CurrentUser, kKey, "", RegValue::string("default")));
    // This key has no values, so the file must record the key itself for it to survive.
    ASSERT_TRUE(reg.create_key(Hive::LocalMachine, "Software\\Empty\\Key"));
  }
  Registry reopened(folder());
  for (size_t i = 0; i < std::size(values); ++i) {
    // Comparing the result without dereferencing it makes a missing value a plain failure,
    // reported with its index.
    EXPECT_EQ(reopened.get_value(Hive::CurrentUser, kKey, "v" + std::to_string(i)), values[i]) << i;
  }
  EXPECT_EQ(reopened.get_value(Hive::CurrentUser, kKey, "")->text(), "default");
  EXPECT_TRUE(reopened.key_exists(Hive::LocalMachine, "Software\\Empty\\Key"));
  // The same path was made under LocalMachine, so finding it here would mean that the hives run
  // together.
  EXPECT_FALSE(reopened.key_exists(Hive::CurrentUser, "Software\\Empty"));
  EXPECT_FALSE(reopened.get_value(Hive::ClassesRoot, kKey, "v0"));
  // The registry is the user's own.
  struct stat st {};
  ASSERT_EQ(::stat(folder().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: the folder and the file are open
  // to their owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((folder() + "/user.reg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(std::filesystem::exists(folder() + "/machine.reg"));
}

TEST_F(RegistryTest, NamesKeepTheirCaseAndAreFoundIgnoringIt) {
  Registry reg(folder());
  // The first call fixes the spelling of Software, Vendor, Beta and Zeta. The second reuses the
  // first two keys and adds only alpha; the third finds Beta and Zeta again and replaces 1 with 3,
  // without making a second key or value.
  ASSERT_TRUE(
      reg.set_value(Hive::CurrentUser, "Software\\Vendor\\Beta", "Zeta", RegValue::number(1)));
  ASSERT_TRUE(
      reg.set_value(Hive::CurrentUser, "SOFTWARE\\vendor\\alpha", "Alpha", RegValue::number(2)));
  ASSERT_TRUE(
      reg.set_value(Hive::CurrentUser, "software\\VENDOR\\BETA", "zeta", RegValue::number(3)));
  ASSERT_TRUE(reg.create_key(Hive::CurrentUser, "Software\\Vendor\\gamma"));
  ASSERT_TRUE(
      reg.set_value(Hive::CurrentUser, "Software\\Vendor\\Beta", "Mid", RegValue::number(4)));

  EXPECT_EQ(reg.subkey_names(Hive::CurrentUser, ""), (Names{"Software"}));
  // Subkeys come sorted without regard to case. Sorting by bytes would put Beta before alpha,
  // since 'B' is 66 and 'a' is 97.
  EXPECT_EQ(reg.subkey_names(Hive::CurrentUser, "software\\vendor"),
            (Names{"alpha", "Beta", "gamma"}));
  // Values keep the order in which they were made, unlike subkeys: Zeta stays ahead of Mid.
  EXPECT_EQ(reg.value_names(Hive::CurrentUser, "Software\\Vendor\\beta"), (Names{"Zeta", "Mid"}));
  EXPECT_EQ(reg.get_value(Hive::CurrentUser, "Software\\Vendor\\Beta", "ZETA")->number(), 3u);
  // Empty components of a path count for nothing.
  EXPECT_TRUE(reg.key_exists(Hive::CurrentUser, "\\Software\\\\Vendor\\"));
  // Names with line breaks could not be stored.
  EXPECT_FALSE(reg.create_key(Hive::CurrentUser, "Software\\bad\nname"));
}

TEST_F(RegistryTest, KeysAndValuesAreDeleted) {
  Registry reg(folder());
  ASSERT_TRUE(reg.set_value(Hive::CurrentUser, "A\\B\\C", "x", RegValue::number(1)));
  ASSERT_TRUE(reg.set_value(Hive::CurrentUser, "A\\B", "y", RegValue::number(2)));
  EXPECT_FALSE(reg.delete_key(Hive::CurrentUser, "A\\B"));  // has a subkey
  // With its only subkey gone, A\B could now be deleted, but it must not vanish by itself.
  EXPECT_TRUE(reg.delete_key(Hive::CurrentUser, "a\\b\\c"));
  EXPECT_TRUE(reg.delete_value(Hive::CurrentUser, "A\\B", "Y"));
  // Y and y are one name, so the second deletion finds nothing and says so.
  EXPECT_FALSE(reg.delete_value(Hive::CurrentUser, "A\\B", "y"));
  // A key outlives its last value.
  EXPECT_TRUE(reg.key_exists(Hive::CurrentUser, "A\\B"));
  // Writing the value brings back the missing C on the way to D, which gives delete_tree several
  // levels to remove.
  ASSERT_TRUE(reg.set_value(Hive::CurrentUser, "A\\B\\C\\D", "z", RegValue::number(3)));
  EXPECT_TRUE(reg.delete_tree(Hive::CurrentUser, "A"));
  EXPECT_FALSE(reg.key_exists(Hive::CurrentUser, "A"));
  EXPECT_FALSE(reg.delete_tree(Hive::CurrentUser, "A"));
  // The empty path is the root of the hive, which cannot be deleted.
  EXPECT_FALSE(reg.delete_key(Hive::CurrentUser, ""));
  Registry reopened(folder());
  EXPECT_TRUE(reopened.subkey_names(Hive::CurrentUser, "").empty());
}

TEST_F(RegistryTest, AnInterruptedWriteLeavesTheLastGoodFile) {
  Registry reg(folder());
  ASSERT_TRUE(reg.set_value(Hive::CurrentUser, kKey, "Thickness", RegValue::number(2)));
  // Taken after a successful write, this is the content that the failed one must leave in place.
  const std::string good = bytes(reg.hive_file(Hive::CurrentUser));
  {
    // The seam lives only in this scope, so the write at the end of the test goes through
    // undisturbed.
    InterruptedWriteSeam seam(20);
    EXPECT_FALSE(reg.set_value(Hive::CurrentUser, kKey, "Thickness", RegValue::number(5)));
    // Shows that the write failed because it was interrupted and not for some other reason.
    EXPECT_TRUE(seam.fired());
  }
  EXPECT_EQ(bytes(reg.hive_file(Hive::CurrentUser)), good);
  // Neither this store nor a restarted one sees the change that was not written.
  EXPECT_EQ(reg.get_value(Hive::CurrentUser, kKey, "Thickness")->number(), 2u);
  EXPECT_EQ(Registry(folder()).get_value(Hive::CurrentUser, kKey, "Thickness")->number(), 2u);
  // The crash's partial temporary stays aside and is never read; the next write succeeds.
  EXPECT_EQ(files::list_names(folder() + "/.user.reg.*").size(), 1u);
  ASSERT_TRUE(reg.set_value(Hive::CurrentUser, kKey, "Thickness", RegValue::number(7)));
  EXPECT_EQ(Registry(folder()).get_value(Hive::CurrentUser, kKey, "Thickness")->number(), 7u);
}

TEST_F(RegistryTest, ChangesOfAnotherProcessAreTakenInAndNoneIsLost) {
  Registry reg(folder());
  ASSERT_TRUE(reg.set_value(Hive::CurrentUser, kKey, "start", RegValue::number(1)));
  // The first value is on disk before the fork, so both processes start from the same file and
  // then add names that cannot collide.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child opens a store of its own and leaves through _exit, which skips the exit handlers and
  // destructors it inherited. Returning instead would run the rest of the test a second time.
  if (child == 0) {
    Registry other(folder());
    bool ok = true;
    // The call stands to the left of && so that it is made even after a failure; with ok first,
    // one failed write would skip all later ones.
    for (int i = 0; i < 40; ++i)
      ok = other.set_value(Hive::CurrentUser, kKey, "child" + std::to_string(i),
                           RegValue::number(i)) &&
           ok;
    ::_exit(ok ? 0 : 1);
  }
  bool ok = true;
  for (int i = 0; i < 40; ++i)
    ok =
        reg.set_value(Hive::CurrentUser, kKey, "parent" + std::to_string(i), RegValue::number(i)) &&
        ok;
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(ok);
  // 1 start value, 40 from the child and 40 from the parent make 81. A store that wrote back just
  // what it remembered would drop the other's values.
  EXPECT_EQ(reg.value_names(Hive::CurrentUser, kKey).size(), 81u);
  EXPECT_EQ(Registry(folder()).value_names(Hive::CurrentUser, kKey).size(), 81u);
}

TEST_F(RegistryTest, ThreadsWithTheirOwnStoresLoseNoChange) {
  // Two stores in one process must also keep out of each other's way. A lock owned by the process
  // as a whole, as fcntl record locks are, would not separate them.
  Registry a(folder());
  Registry b(folder());
  auto writer = [this](Registry& reg, std::string prefix) {
    for (int i = 0; i < 30; ++i)
      reg.set_value(Hive::CurrentUser, kKey, prefix + std::to_string(i), RegValue::number(i));
  };
  // std::thread copies its arguments, so std::ref is needed to hand over the store itself.
  std::thread ta(writer, std::ref(a), "a");
  std::thread tb(writer, std::ref(b), "b");
  ta.join();
  tb.join();
  // 30 values from each thread; reading through one store shows that it also takes in what the
  // other wrote.
  EXPECT_EQ(a.value_names(Hive::CurrentUser, kKey).size(), 60u);
}

TEST_F(RegistryTest, ABatchWritesOnceAtItsEnd) {
  Registry reg(folder());
  // Opened before anything is written, so it can see the batch's values only by reading the file
  // later.
  Registry other(folder());
  {
    Registry::Batch batch(reg);
    for (int i = 0; i < 10; ++i)
      reg.set_value(Hive::CurrentUser, kKey, "v" + std::to_string(i), RegValue::number(i));
    EXPECT_EQ(reg.get_value(Hive::CurrentUser, kKey, "v9")->number(), 9u);
    // No earlier write has made the file, so its absence proves that the ten changes are still
    // held in memory, although the line above already reads them back.
    EXPECT_FALSE(std::filesystem::exists(reg.hive_file(Hive::CurrentUser)));
    EXPECT_TRUE(batch.commit());
  }
  EXPECT_EQ(other.value_names(Hive::CurrentUser, kKey).size(), 10u);
}

// A change a person made inside an open batch reaches the disk when written at once; what the
// batch changes after goes with its end.
TEST_F(RegistryTest, AChangeWrittenAtOnceInsideABatchIsOnTheDiskBeforeTheBatchEnds) {
  Registry reg(folder());
  {
    Registry::Batch batch(reg);
    reg.set_value(Hive::CurrentUser, kKey, "Added", RegValue::string("Lab"));
    EXPECT_TRUE(reg.write_now());
    // A new store sees only the disk, while reg would also show changes still waiting in the
    // batch.
    EXPECT_EQ(Registry(folder()).get_value(Hive::CurrentUser, kKey, "Added")->text(), "Lab");
    // Writing at once does not end the batch, so this change waits again.
    reg.set_value(Hive::CurrentUser, kKey, "Later", RegValue::number(2));
    EXPECT_FALSE(Registry(folder()).get_value(Hive::CurrentUser, kKey, "Later"));
  }
  // Nobody called commit(): leaving the scope ended the batch, and that alone wrote the change.
  EXPECT_EQ(Registry(folder()).get_value(Hive::CurrentUser, kKey, "Later")->number(), 2u);
}

// Another program keeps a settings batch open while its dialog waits for a person: this one
// reads and writes meanwhile, and once the batch ends both programs' changes stand, the batch's
// made on top of what this one wrote.
TEST_F(RegistryTest, ABatchOpenAcrossAnotherProgramsDialogHoldsNobodyUp) {
  Registry reg(folder());
  ASSERT_TRUE(reg.set_value(Hive::CurrentUser, kKey, "Width", RegValue::number(1)));
  ASSERT_TRUE(reg.set_value(Hive::CurrentUser, kKey, "Old", RegValue::number(1)));
  testkit::WaitingProgram other(
      [this](const std::function<bool()>& dialog) {
        Registry theirs(folder());
        Registry::Batch batch(theirs);
        // This change and the deletion below are made before the dialog and Answer after it, so
        // the batch has changes on both sides of the wait.
        bool ok = theirs.set_value(Hive::CurrentUser, kKey, "Width", RegValue::number(2));
        ok = theirs.delete_value(Hive::CurrentUser, kKey, "Old") && ok;
        dialog();
        ok = theirs.set_value(Hive::CurrentUser, kKey, "Answer", RegValue::string("Open")) && ok;
        return batch.commit() && ok;
      },
      std::chrono::seconds(10));
  ASSERT_TRUE(other.waiting());
  // Succeeds while the other batch is open, so an open batch cannot be holding the folder's lock.
  EXPECT_TRUE(reg.set_value(Hive::CurrentUser, kKey, "Height", RegValue::number(7)));
  {
    Registry::Batch batch(reg);
    reg.set_value(Hive::CurrentUser, kKey, "Left", RegValue::number(3));
    EXPECT_TRUE(batch.commit());
  }
  // The other program's changes are not on the disk before its batch ends.
  EXPECT_EQ(reg.get_value(Hive::CurrentUser, kKey, "Width")->number(), 1u);
  EXPECT_TRUE(other.running()) << "the dialog is still up";
  EXPECT_EQ(other.answer(), 0);
  // The other batch is applied to the file as it now stands, with Width, Old, Height and Left.
  // Width changes in place, Old goes and Answer is added at the end. Writing back the state from
  // before the dialog would have lost Height and Left.
  EXPECT_EQ(reg.value_names(Hive::CurrentUser, kKey), (Names{"Width", "Height", "Left", "Answer"}));
  EXPECT_EQ(reg.get_value(Hive::CurrentUser, kKey, "Width")->number(), 2u);
  EXPECT_EQ(Registry(folder()).get_value(Hive::CurrentUser, kKey, "Height")->number(), 7u);
}

// A program that keeps the folder's lock (one stopped in a debugger, say) holds a write up only
// for the store's bound: the change is kept, read back, and written with the next write once the
// lock is free; the file meanwhile stays as it was.
TEST_F(RegistryTest, AWriteWaitsForTheFolderLockOnlySoLongAndKeepsItsChange) {
  // The short bound lets the writes that must fail give up soon.
  Registry reg(folder(), std::chrono::milliseconds(100));
  ASSERT_TRUE(reg.set_value(Hive::CurrentUser, kKey, "Width", RegValue::number(1)));
  const std::string written = bytes(reg.hive_file(Hive::CurrentUser));
  testkit::WaitingProgram other([this](const std::function<bool()>& wait) {
    // The lock is held for as long as the lambda waits and is released when it returns.
    const FolderLock lock(folder());
    return lock.locked() && wait();
  });
  ASSERT_TRUE(other.waiting());
  // False means that the change did not reach the disk; the store still keeps it, as the reads
  // below show.
  EXPECT_FALSE(reg.set_value(Hive::CurrentUser, kKey, "Width", RegValue::number(2)));
  {
    Registry::Batch batch(reg);
    reg.set_value(Hive::CurrentUser, kKey, "Height", RegValue::number(3));
    EXPECT_FALSE(batch.commit());
  }
  EXPECT_EQ(reg.get_value(Hive::CurrentUser, kKey, "Width")->number(), 2u);
  EXPECT_EQ(reg.get_value(Hive::CurrentUser, kKey, "Height")->number(), 3u);
  EXPECT_EQ(bytes(reg.hive_file(Hive::CurrentUser)), written);
  EXPECT_EQ(other.answer(), 0);
  // The lock is free again, so this write carries the held-back Width and Height along with Depth.
  EXPECT_TRUE(reg.set_value(Hive::CurrentUser, kKey, "Depth", RegValue::number(4)));
  Registry after(folder());
  EXPECT_EQ(after.value_names(Hive::CurrentUser, kKey), (Names{"Width", "Height", "Depth"}));
  EXPECT_EQ(after.get_value(Hive::CurrentUser, kKey, "Width")->number(), 2u);
}

TEST_F(RegistryTest, AHandEditedFileIsReadAroundItsFaults) {
  std::filesystem::create_directories(folder());
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the store reads it. Among the faults, the quote in the Unclosed line closes only after
  // the equals sign, so none is left to part name from value, and the Sub header lacks its closing
  // bracket.
  std::ofstream(folder() + "/user.reg") << "; edited by hand\r\n"
                                        << "[Software\\Vendor]\r\n"
                                        << "\"Good\"=dword:0000002a\r\n"
                                        << "\"BadNumber\"=dword:zz\r\n"
                                        << "\"Unclosed=\"x\r\n"
                                        << "garbage line\r\n"
                                        << "\"Text\"=\"caf\xc3\xa9\"\r\n"
                                        << "[Software\\Vendor\\Sub\r\n"
                                        << "\"Lost\"=dword:00000001\r\n"
                                        << "[Software\\Other]\r\n"
                                        << "@=hex:01,02\r\n";
  Registry reg(folder());
  // The exact list also shows that Lost, which follows the broken header, was not added to the
  // section before it. Reading resumes at the next good header.
  EXPECT_EQ(reg.value_names(Hive::CurrentUser, "Software\\Vendor"), (Names{"Good", "Text"}));
  // The digits are hexadecimal: 2a is 2 * 16 + 10 = 42.
  EXPECT_EQ(reg.get_value(Hive::CurrentUser, "Software\\Vendor", "good")->number(), 42u);
  EXPECT_EQ(reg.get_value(Hive::CurrentUser, "Software\\Vendor", "Text")->text(), "café");
  EXPECT_EQ(reg.get_value(Hive::CurrentUser, "Software\\Other", "")->bytes(),
            (std::vector<uint8_t>{1, 2}));
  EXPECT_FALSE(reg.key_exists(Hive::CurrentUser, "Software\\Vendor\\Sub"));
}

TEST_F(RegistryTest, TheCurrentRegistryFollowsTheEnvironment) {
  Registry& reg = Registry::current();
  EXPECT_EQ(reg.folder(), home().path() + "/.config/korvath/registry");
  ASSERT_TRUE(reg.set_value(Hive::CurrentUser, kKey, "x", RegValue::number(1)));
  EXPECT_TRUE(std::filesystem::exists(home().path() + "/.config/korvath/registry/user.reg"));
  // With the environment unchanged, a second call returns the same object, not a new store.
  EXPECT_EQ(&Registry::current(), &reg);
}

TEST(AtomicFile, ReplacesKeepingPermissionsAndLinks) {
  testkit::TempDir dir;
  const std::string target = dir.write_file("data.ini", "old");
  // Set explicitly, so that the mode to be kept does not depend on the umask.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("data.ini", dir.file("link.ini").c_str()), 0);
  // Renaming a new file over the link's own path would replace the link, so the link has to be
  // followed to data.ini first.
  ASSERT_TRUE(replace_file_contents(dir.file("link.ini"), "new"));
  std::ifstream in(target);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "new");
  struct stat st {};
  // lstat looks at the link itself, whereas the stat below follows it to the file.
  ASSERT_EQ(::lstat(dir.file("link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(replace_file_contents(dir.file("missing/x.ini"), "x"));
  EXPECT_FALSE(replace_file_contents(dir.path(), "x"));
  // Neither the successful replacement nor the two refused ones may leave a hidden temporary
  // behind.
  EXPECT_EQ(files::list_names(dir.file("*"), files::kAttrHidden).size(), 0u);
}

// A program that dies in the middle of a run of rewrites leaves each file whole: with its new
// content where the rename was made, else its old content, and no temporary in sight.
TEST(AtomicFile, ARunOfRewritesCutShortLeavesEveryFileWhole) {
  testkit::TempDir dir;
  constexpr int kFiles = 40;
  for (int i = 0; i < kFiles; ++i) dir.write_file("n" + std::to_string(i) + ".tnf", "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = true;
    for (int i = 0; i < kFiles / 2; ++i)
      ok = replace_file_contents(dir.file("n" + std::to_string(i) + ".tnf"), "new") && ok;
    // Each pass makes a new seam, so every file in this half has its own write interrupted. Here a
    // failed replacement is the right result, hence the negation.
    for (int i = kFiles / 2; i < kFiles; ++i) {
      // Interrupted one way or another: the seam stops a write halfway through.
      InterruptedWriteSeam seam(1);
      ok = !replace_file_contents(dir.file("n" + std::to_string(i) + ".tnf"), "new") && ok;
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int i = 0; i < kFiles; ++i) {
    std::ifstream in(dir.file("n" + std::to_string(i) + ".tnf"));
    std::string content;
    std::getline(in, content);
    // With 40 files, n0 to n19 hold the new text and n20 to n39 the old.
    EXPECT_EQ(content, i < kFiles / 2 ? "new" : "old") << i;
  }
  // The interrupted writes' partial temporaries are hidden files; every other name is a node's.
  EXPECT_EQ(files::list_names(dir.file("*.tnf")).size(), static_cast<size_t>(kFiles));
}

}  // namespace
}  // namespace plat::store

namespace plat::store {
namespace {

TEST_F(RegistryTest, KeysAreOpenedCreatedAndWalked) {
  Registry reg(folder());
  // Opening never makes a key; only the create call below does.
  EXPECT_FALSE(RegistryKey::open(reg, Hive::ClassesRoot, "CLSID"));
  const auto clsid = RegistryKey::create(reg, Hive::ClassesRoot, "CLSID");
  ASSERT_TRUE(clsid);
  // One call makes both levels of the path.
  const auto server = clsid->create_subkey("{0001}\\InprocServer32");
  ASSERT_TRUE(server);
  EXPECT_EQ(server->path(), "CLSID\\{0001}\\InprocServer32");
  ASSERT_TRUE(server->set_value("", RegValue::string("libtessark.so")));
  ASSERT_TRUE(server->set_value("Count", RegValue::number(3)));

  const auto reopened = RegistryKey::open(reg, Hive::ClassesRoot, "clsid\\{0001}");
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->subkey_names(), (Names{"InprocServer32"}));
  const auto inproc = reopened->open_subkey("inprocserver32");
  ASSERT_TRUE(inproc);
  EXPECT_EQ(inproc->string_value(""), "libtessark.so");
  EXPECT_EQ(inproc->number_value("count"), 3u);
  // Count holds a number, and asking for it as a string gives nothing rather than "3".
  EXPECT_EQ(inproc->string_value("Count"), std::nullopt);
  EXPECT_EQ(inproc->value_names(), (Names{"", "Count"}));
  EXPECT_TRUE(inproc->delete_value("Count"));

  // Refused because InprocServer32 is still below it; delete_subtree takes both.
  EXPECT_FALSE(clsid->delete_subkey("{0001}"));
  EXPECT_TRUE(clsid->delete_subtree("{0001}"));
  // The handle outlives its key and reports that the key is gone.
  EXPECT_FALSE(inproc->exists());
  EXPECT_TRUE(clsid->subkey_names().empty());
}

}  // namespace
}  // namespace plat::store
