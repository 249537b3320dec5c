// Reports whose names hold characters beyond letters and digits (blanks, letters beyond ASCII,
// per cent signs, brackets, quotes, dots) open as any other: found beside the viewer, named on
// its command line, and reached through a link from a report beside them.

#include <filesystem>
#include <string>
#include <vector>

#include "viewer/VViewerReportDoc.h"
#include "viewer/tests/ViewerTest.h"

namespace viewer::test {
namespace {

namespace fs = std::filesystem;

class ViewerReportNamesTest : public ViewerTest {};

TEST_F(ViewerReportNamesTest, AwkwardNamesOpenBesideTheViewerFromTheCommandLineAndThroughLinks) {
  const char* const names[] = {"Gang Übung 1", "50% left %s %d", "a #3 (b) [c] {d}",
                               "a;b&c'd\"e",   "v1.2.3 x.vrf.y", "-dash"};
  for (const char* text : names) {
    const std::string name(text);
    SCOPED_TRACE(name);
    // The only report beside the viewer, packed.
    fs::remove_all(program_folder());
    fs::create_directories(program_folder());
    write_packed(program_folder(), name, "Packed " + name);
    start_viewer();
    std::vector<VViewerReportDoc*> reports = open_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->GetReportName(), name);
    EXPECT_EQ(first_trial(*reports[0]), "Packed " + name);

    // Its layout file named on the command line; from there a link to a report beside it.
    const std::string sessions = home().path() + "/Sessions " + name;
    write_pair(sessions + "/" + name, name, "Pair " + name);
    write_pair(sessions + "/Next " + name, "Next " + name, "Next");
    stop_viewer();
    start_viewer(sessions + "/" + name + "/" + name + ".vrf");
    reports = open_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->GetReportFolder(), sessions + "/" + name);
    EXPECT_EQ(first_trial(*reports[0]), "Pair " + name);
    reports[0]->OpenLinkedReport("\\..\\Next " + name + "\\Next " + name + ".dat");
    reports = open_reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(first_trial(*reports[1]), "Next");
    stop_viewer();
  }
}

}  // namespace
}  // namespace viewer::test
