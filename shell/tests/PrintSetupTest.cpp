// Print Setup on the authoring program's File menu: the person chooses a printer the system
// knows, a paper size and the orientation; OK keeps the choices for printing, Cancel keeps the
// earlier ones, and the next set-up opens on what was kept.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/ui/MessageQueue.h"
#include "resources/PrintSetupResources.h"
#include "shell/VDlgPrintSetup.h"
#include "shell/VMainFrame.h"
#include "shell/tests/ShellTest.h"

namespace shell::test {
namespace {

namespace ids = resources::ids;

// The default printer as the print spooler's environment names it (empty: none), put back
// afterwards.
class ScopedDefaultPrinter {
 public:
  explicit ScopedDefaultPrinter(const char* name) {
    if (const char* old = std::getenv("PRINTER")) old_ = old;
    ::setenv("PRINTER", name, 1);
  }
  ~ScopedDefaultPrinter() {
    if (old_)
      ::setenv("PRINTER", old_->c_str(), 1);
    else
      ::unsetenv("PRINTER");
  }

 private:
  std::optional<std::string> old_;
};

class PrintSetupTest : public ShellTest {
 protected:
  bool run_print_setup() {
    const bool done = choose(VValdrinApp::kCmdPrintSetup);
    plat::ui::pump_pending();
    return done;
  }
};

TEST_F(PrintSetupTest, OkKeepsTheChoicesAndCancelKeepsTheEarlierOnes) {
  ScopedDefaultPrinter printer("Lab Printer");
  start_app();
  EXPECT_EQ(app_->GetPrintSettings(), VPrintSettings{});

  prompts()
      .expect_dialog(VDlgPrintSetup::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(ids::kPrintSetupPrinterList), "Lab Printer");
        EXPECT_EQ(dialog.text(ids::kPrintSetupPaperList), "A4");
        EXPECT_EQ(dialog.check_state(ids::kPrintSetupPortrait), 1);
        EXPECT_EQ(dialog.item_count(ids::kPrintSetupPaperList), 5);
        EXPECT_TRUE(dialog.select_text(ids::kPrintSetupPaperList, "Letter"));
        EXPECT_TRUE(dialog.set_check(ids::kPrintSetupLandscape, true));
      })
      .answer(plat::dlg::kIdOk);
  EXPECT_TRUE(run_print_setup());
  const VPrintSettings chosen{"Lab Printer", VPrintSettings::kPaperLetter, true};
  EXPECT_EQ(app_->GetPrintSettings(), chosen);

  // The next set-up shows what was kept; a cancelled change is not kept.
  prompts()
      .expect_dialog(VDlgPrintSetup::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(ids::kPrintSetupPaperList), "Letter");
        EXPECT_EQ(dialog.check_state(ids::kPrintSetupLandscape), 1);
        EXPECT_TRUE(dialog.select_text(ids::kPrintSetupPaperList, "A3"));
      })
      .answer(plat::dlg::kIdCancel);
  EXPECT_TRUE(run_print_setup());
  EXPECT_EQ(app_->GetPrintSettings(), chosen);
}

TEST_F(PrintSetupTest, PrintersComeFromTheSpoolerDefaultFirstEachOnce) {
  const std::string printcap = home().write_file("printcap",
                                                 "# written by the spooler\n"
                                                 "Office|Office laser:rm=server:rp=office:\n"
                                                 "Lab Printer:rm=server:rp=lab:\n"
                                                 "\tcontinued:entry\n"
                                                 "Plotter\n");
  {
    ScopedDefaultPrinter printer("Lab Printer");
    EXPECT_EQ(VDlgPrintSetup::SystemPrinters(printcap),
              (std::vector<std::string>{"Lab Printer", "Office", "Plotter"}));
  }
  ScopedDefaultPrinter none("");
  if (std::getenv("LPDEST") == nullptr) {
    EXPECT_TRUE(VDlgPrintSetup::SystemPrinters(home().file("none")).empty());
  }
}

}  // namespace
}  // namespace shell::test
