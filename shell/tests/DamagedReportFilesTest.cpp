// Damaged copies of a saved report's files (the data file and the layout file), opened through
// the application as File Open opens them: cut short, with bytes flipped, with counts and lengths
// made huge or negative, empty, and a file of another kind under the report's names. Each either
// opens or is refused with a message and leaves no report open; none crashes or reserves what its
// file cannot fill.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataSource.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DTestWriter.h"
#include "foundation/VException.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "foundation/VStreamServices.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/tests/LargestAllocation.h"
#include "platform/prompt/Provider.h"
#include "platform/testkit/DamagedCopies.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/VirtualTime.h"
#include "prefstore/VPreferences.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/ReportAppFixture.h"
#include "views/VViewStreamServices.h"

namespace {

namespace fs = std::filesystem;
using plat::gfx::testing::LargestAllocation;
using plat::testkit::DamagedCopy;

// Far more than the small report below needs, far less than a length field can ask for.
constexpr size_t kSmallReportAllocation = size_t{64} << 20;

// A trial of two markers over four frames with one analogue channel.
std::string SweptTrial() {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddInts("POINT", "USED", {2});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", {"LASI", "RASI"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("ANALOG", "USED", {0});
  for (int f = 0; f < 4; ++f) {
    const float x = 10.0f * static_cast<float>(f);
    w.AddFrame({{x, 0, 900, 0}, {x, 250, 900, 0}});
  }
  return w.Write();
}

std::string BytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class DamagedReportFilesTest : public ReportAppFixture {
 protected:
  // A report holding a trial, saved in the folder and closed; its files by name.
  std::vector<std::string> SaveReport(const std::string& folder) {
    fs::create_directories(folder);
    VPreferences::Instance().report_root_directory = folder;
    prompts().expect_dialog(VDlgDirectory::kTemplateId).answer(plat::dlg::kIdOk);
    app_->on_file_new();
    plat::ui::pump_pending();
    VValdrinViewerDoc* report = ActiveReport();
    EXPECT_NE(report, nullptr);
    if (!report) return {};
    const std::string trial = home().write_file("trials/Walk01.c3d", SweptTrial());
    EXPECT_NE(ImportTrialAt(trial), nullptr);
    EXPECT_TRUE(report->do_file_save());
    report->OnCloseDocument();
    plat::ui::pump_pending();
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
        files.push_back(entry.path().string());
    }
    return files;
  }
};

// Opens the report after each copy was written over one of its files: it opens, or it is refused
// with a message and leaves no report open.
void OpenEach(VValdrinAuthorApp& app, const std::string& folder, const std::string& file,
              const std::vector<DamagedCopy>& copies, plat::testkit::DecliningAnswers& declining) {
  const std::string good = BytesOf(file);
  for (const DamagedCopy& copy : copies) {
    SCOPED_TRACE(fs::path(file).filename().string() + ": " + copy.name);
    WriteBytes(file, copy.bytes);
    std::optional<LargestAllocation> watch;
    if (LargestAllocation::available()) watch.emplace();
    const int messages = declining.messages;
    auto* opened = app.open_document_file(folder);
    plat::ui::pump_pending();
    if (watch) {
      EXPECT_LT(watch->bytes(), kSmallReportAllocation);
    }
    VValdrinViewerDoc* active = GetActiveFrameResource().GetActiveDocument();
    if (opened) {
      ASSERT_NE(active, nullptr);
      active->OnCloseDocument();
      plat::ui::pump_pending();
    } else {
      EXPECT_EQ(active, nullptr);
      EXPECT_GT(declining.messages, messages) << "a refused report says why";
    }
  }
  WriteBytes(file, good);
}

TEST_F(DamagedReportFilesTest, DamagedCopiesOpenOrAreRefusedWithNothingLeftOpen) {
  const std::string folder = home().path() + "/reports/Walk";
  const std::vector<std::string> files = SaveReport(folder);
  ASSERT_EQ(files.size(), 2u);
  ASSERT_NE(app_->open_document_file(folder), nullptr) << "the good report opens";
  plat::ui::pump_pending();
  ActiveReport()->OnCloseDocument();
  plat::ui::pump_pending();

  plat::testkit::DecliningAnswers declining;
  plat::prompt::ScopedProvider scope(declining);
  for (const std::string& file : files) {
    const std::string good = BytesOf(file);
    plat::testkit::DamageOptions options;
    options.flips = 8;
    options.cuts = 6;
    options.field_bytes = 0;
    std::vector<DamagedCopy> copies = plat::testkit::damaged_copies(good, options);
    copies.push_back({"a trial's file", SweptTrial()});
    OpenEach(*app_, folder, file, copies, declining);
  }
}

// A folder whose element type is far beyond any known one (as a damaged data file or mapping
// file gives) opens in the data bar without a picture (its picture's number, twice the type,
// overflowed before).
TEST_F(DamagedReportFilesTest, AFolderOfAnUnknownTypeOpensInTheDataBar) {
  const std::string folder = home().path() + "/reports/Walk";
  ASSERT_EQ(SaveReport(folder).size(), 2u);
  ASSERT_NE(app_->open_document_file(folder), nullptr);
  plat::ui::pump_pending();
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  VRef<VTreeNode> odd = MakeRef<VTreeNode>("Odd", 0x4600000Eu);
  report->GetRoot()->AddChild(odd.get(), true);
  ASSERT_TRUE(report->do_file_save());
  report->OnCloseDocument();
  plat::ui::pump_pending();

  ASSERT_NE(app_->open_document_file(folder), nullptr);
  plat::ui::pump_pending();
  ASSERT_NE(ActiveReport(), nullptr);
  VTreeNode* read = ActiveReport()->GetRoot()->FindNode("Odd", true);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetElementType(), 0x4600000Eu);
}

// The data file's records read by the report's reader as the open reads them, every byte of it
// made part of a huge or negative count in turn: the reader refuses with its format error or
// reads a tree, and reserves nothing its file cannot fill.
TEST_F(DamagedReportFilesTest, EveryCountOfTheDataFileMadeHugeReadsOrFails) {
  const std::string folder = home().path() + "/reports/Walk";
  const std::vector<std::string> files = SaveReport(folder);
  ASSERT_EQ(files.size(), 2u);
  const std::string data = files[0].ends_with(".dat") ? files[0] : files[1];
  const std::string good = BytesOf(data);
  plat::testkit::DamageOptions options;
  options.flips = 200;
  options.field_bytes = good.size();
  options.field_step = 1;
  {
    std::istringstream bytes(good);
    VObjectStreamerIOStream stream(bytes, nullptr, nullptr, {});
    VDataSource report;
    report.Read(stream);
    ASSERT_NE(report.GetRoot()->FindNode("Walk01.c3d", true), nullptr) << "the good file reads";
  }
  plat::testkit::DecliningAnswers declining;
  plat::prompt::ScopedProvider scope(declining);
  int read = 0;
  for (const DamagedCopy& copy : plat::testkit::damaged_copies(good, options)) {
    SCOPED_TRACE(copy.name);
    std::istringstream bytes(copy.bytes);
    std::optional<LargestAllocation> watch;
    if (LargestAllocation::available()) watch.emplace();
    try {
      VObjectStreamerIOStream stream(bytes, nullptr, nullptr, {});
      VDataSource report;
      report.Read(stream);
      ++read;
    } catch (const VStreamError&) {
    } catch (const VException&) {
    } catch (const std::exception& error) {
      ADD_FAILURE() << "thrown past the reader: " << error.what();
    }
    if (watch) {
      EXPECT_LT(watch->bytes(), kSmallReportAllocation);
    }
  }
  EXPECT_GT(read, 0) << "copies damaged only in their numbers still read";
}

}  // namespace
