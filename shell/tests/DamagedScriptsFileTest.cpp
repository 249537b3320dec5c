// Damaged copies of the script buttons' file ("ValdrinScripts.vsc"), read as the authoring
// program reads it when it starts: the program starts with the buttons the file still gives, or
// with none and a message; none crashes it or takes memory beyond the file's share.

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "foundation/IStreamPersistent.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamServices.h"
#include "platform/gfx/tests/LargestAllocation.h"
#include "platform/prompt/Provider.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/DamagedCopies.h"
#include "shell/VMainFrame.h"
#include "shell/tests/ScriptLinkStandIn.h"
#include "shell/tests/ShellTest.h"

namespace shell::test {
namespace {

class DamagedScriptsFileTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    link_scope_ = std::make_unique<ScopedStreamServices>(link_services_);
  }
  void TearDown() override {
    ShellTest::TearDown();
    link_scope_.reset();
  }
  std::string path() const { return program_folder() + "/ValdrinScripts.vsc"; }
  void write(const std::string& bytes) const {
    std::ofstream file(path(), std::ios::binary | std::ios::trunc);
    file << bytes;
  }

  LinkServices link_services_;
  std::unique_ptr<ScopedStreamServices> link_scope_;
};

TEST_F(DamagedScriptsFileTest, DamagedCopiesOfTheScriptsFile) {
  // Two buttons with their titles and links, as the program writes them.
  {
    std::ofstream file(path(), std::ios::binary);
    VObjectStreamerIOStream stream(file, nullptr, nullptr, 0, std::string());
    stream.WriteByte(1);
    for (const auto& [index, title] : {std::pair{0u, "Walk"}, std::pair{3u, "Run \xc3\xa9"}}) {
      FakeLink link;
      link.target = std::string("trials/") + title + ".htm";
      stream.WriteBool(1).WriteUInt(index).WriteString(title);
      stream.WriteObject(link);
    }
    stream.WriteBool(0);
    stream.Flush();
  }
  std::string good;
  {
    std::ifstream file(path(), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(good.size(), 20u);
  // Ten script buttons (a picture of 32 by 32 each).
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 320, 32);
  start_app();
  ASSERT_NE(app_->GetMainFrame()->GetScriptLink(3), nullptr);
  EXPECT_EQ(app_->GetMainFrame()->GetScriptTitle(3), "Run \xc3\xa9");
  stop_app();
  const plat::testkit::DamageOptions options = {
      .flips = 8, .cuts = 3, .field_bytes = 24, .field_step = 4};
  plat::testkit::DecliningAnswers declining;
  plat::prompt::ScopedProvider scope(declining);
  for (const auto& copy : plat::testkit::damaged_copies(good, options)) {
    SCOPED_TRACE(copy.name);
    write(copy.bytes);
    std::optional<plat::gfx::testing::LargestAllocation> watch;
    if (plat::gfx::testing::LargestAllocation::available()) watch.emplace();
    start_app();
    if (watch) {
      EXPECT_LT(watch->bytes(), size_t{64} << 20);
    }
    watch.reset();
    stop_app();
  }
}

}  // namespace
}  // namespace shell::test
