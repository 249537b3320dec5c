// A report holding a mesh: its save copies the mesh's file into the report folder, as it does the
// report's movies, pictures and texts, so that both programs open the report once the file it was
// imported from has gone. A report whose mesh file is gone from its folder as well opens in both
// without the mesh, naming the file, stays among the recent files, and shows the mesh again once
// the file is back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VInterface.h"
#include "datamodel/VTreeNode.h"
#include "platform/fw/Application.h"
#include "platform/fw/View.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "prefstore/VPreferences.h"
#include "scene3d/VVisualS3dKinds.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/VVisualTarget.h"
#include "workspace/VViewWorkspace.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCube =
    "o cube\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

class ReportMeshFileTest : public shell::test::BothProgramsFixture {
 protected:
  // The report's folder that keeps a mesh file, or null.
  static VTreeNode* MeshFolder(VValdrinViewerDoc* report) {
    VTreeNode* root = report != nullptr ? report->GetRoot() : nullptr;
    for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
      VTreeNode* folder = root->GetChild(i);
      VInterface* importer = folder->GetFileInterface();
      if (importer != nullptr && importer->GetTypeTag() == "MESH") return folder;
    }
    return nullptr;
  }
  // The meshes that folder holds, and whether the report shows a workspace pane; -1 meshes when
  // it has no such folder.
  static std::pair<int32_t, bool> Meshes(VValdrinViewerDoc* report) {
    VTreeNode* folder = MeshFolder(report);
    bool workspace = false;
    for (plat::fw::View* view :
         report != nullptr ? report->views() : std::vector<plat::fw::View*>())
      workspace = workspace || dynamic_cast<VViewWorkspace*>(view) != nullptr;
    return {folder != nullptr ? folder->GetDataCount() : -1, workspace};
  }
  // The viewer started on the report: what its report holds.
  std::pair<int32_t, bool> MeshesInViewer(const std::string& folder) {
    RemoveOpenReportFolder(folder);
    StartViewer(folder);
    const auto meshes = Meshes(ActiveReport());
    StopProgram();
    RemoveOpenReportFolder(folder);
    return meshes;
  }
  // The mesh objects of the report's workspace pane: "name colour drawn|awaiting" each.
  static std::vector<std::string> MeshObjects(VValdrinViewerDoc* report) {
    std::vector<std::string> shown;
    for (plat::fw::View* view :
         report != nullptr ? report->views() : std::vector<plat::fw::View*>()) {
      auto* workspace = dynamic_cast<VViewWorkspace*>(view);
      if (workspace == nullptr) continue;
      ShowUpwards(workspace->handle());
      plat::ui::update_window(workspace->handle());
      std::vector<VVisualS3dMesh*> meshes;
      shell::test::CollectVisuals(workspace->GetRoot(), meshes);
      for (VVisualS3dMesh* mesh : meshes) {
        shown.push_back(
            mesh->GetName() + " " + std::to_string(mesh->GetColour()) +
            (mesh->GetMeshData() != nullptr && mesh->IsShown() ? " drawn" : " awaiting"));
      }
    }
    return shown;
  }
  std::vector<std::string> MeshObjectsInViewer(const std::string& folder) {
    RemoveOpenReportFolder(folder);
    StartViewer(folder);
    std::vector<std::string> shown = MeshObjects(ActiveReport());
    StopProgram();
    RemoveOpenReportFolder(folder);
    return shown;
  }
};

TEST_F(ReportMeshFileTest, TheMeshTravelsWithItsReportAndAMissingOneIsNamed) {
  const std::string folder = home().path() + "/reports/Bones";
  fs::create_directories(home().path() + "/meshes");
  const std::string original = home().write_file("meshes/cube.obj", kCube);
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(ImportTrialAt(original), nullptr);
  VTreeNode* mesh = MeshFolder(report);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetDataCount(), 1);
  // Shown in a workspace pane.
  ASSERT_TRUE(report->GetFrame()->VisualiseData(mesh->GetData(0), VVisualTarget::kKindWorkspace));
  plat::ui::pump_pending();
  const std::pair<int32_t, bool> shown{1, true};
  ASSERT_EQ(Meshes(report), shown);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  EXPECT_TRUE(fs::exists(folder + "/cube.obj"));
  const std::vector<std::string>& listed = report->GetReportFileList();
  EXPECT_NE(std::find(listed.begin(), listed.end(), "cube.obj"), listed.end());
  StopProgram();
  RemoveOpenReportFolder(folder);

  // The file it was imported from goes: both programs show the mesh from the report's folder,
  // and the report's list of files names it there, not in the program's mesh folder.
  fs::remove(original);
  StartAuthoring();
  VPreferences::Instance().mesh_directory = home().path() + "/meshes";
  report = OpenReport(folder);
  EXPECT_EQ(Meshes(report), shown);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  EXPECT_EQ(std::count_if(report->GetReportFileList().begin(), report->GetReportFileList().end(),
                          [](const std::string& file) { return file.ends_with("cube.obj"); }),
            1);
  StopProgram();
  EXPECT_EQ(MeshesInViewer(folder), shown);

  // Gone from the report's folder too: the report opens from the recent files without the mesh,
  // naming its file, and stays in the list; saved so, it still names the file.
  const std::string away = home().path() + "/cube.obj";
  fs::rename(folder + "/cube.obj", away);
  const std::pair<int32_t, bool> without{0, true};
  StartAuthoring();
  const std::vector<std::string> recent = app_->recent_files();
  ASSERT_FALSE(recent.empty());
  prompts().expect_message_box().with_text("Could not locate the following file:\ncube.obj");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileMruFirst));
  EXPECT_TRUE(prompts().verify());
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Meshes(report), without) << "the mesh's folder and the pane stay";
  EXPECT_EQ(app_->recent_files(), recent);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  prompts().expect_message_box().with_text("Could not locate the following file:\ncube.obj");
  EXPECT_EQ(MeshesInViewer(folder), without);
  EXPECT_TRUE(prompts().verify());

  // Back in place, the mesh shows again in both.
  fs::rename(away, folder + "/cube.obj");
  RemoveOpenReportFolder(folder);
  StartAuthoring();
  EXPECT_EQ(Meshes(OpenReport(folder)), shown);
  StopProgram();
  EXPECT_EQ(MeshesInViewer(folder), shown);
}

// A mesh shown in a report's workspace pane whose file has gone from the report's folder, or
// cannot be read, when the report is opened: the pane keeps the mesh's object, awaiting its file,
// through a save, in both programs; once the file is back the mesh is drawn again, with its
// colour.
TEST_F(ReportMeshFileTest, AMeshWhoseFileIsGoneAwaitsItThroughASaveInBothPrograms) {
  const std::string folder = home().path() + "/reports/Bones";
  fs::create_directories(home().path() + "/meshes");
  const std::string original = home().write_file("meshes/cube.obj", kCube);
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(ImportTrialAt(original), nullptr);
  VTreeNode* mesh = MeshFolder(report);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetDataCount(), 1);
  ASSERT_TRUE(report->GetFrame()->VisualiseData(mesh->GetData(0), VVisualTarget::kKindWorkspace));
  plat::ui::pump_pending();
  const std::vector<std::string> drawn = MeshObjects(report);
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_TRUE(drawn[0].ends_with(" drawn")) << drawn[0];
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);

  // The file gone from the report's folder: the report opens naming it, its pane keeps the mesh's
  // object awaiting the file, and so after a save.
  const std::string away = home().path() + "/cube.obj";
  fs::rename(folder + "/cube.obj", away);
  std::vector<std::string> awaiting = drawn;
  awaiting[0].replace(awaiting[0].size() - 5, 5, "awaiting");
  StartAuthoring();
  prompts().expect_message_box().with_text("Could not locate the following file:\ncube.obj");
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(MeshObjects(report), awaiting);
  EXPECT_TRUE(prompts().verify());
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  prompts().expect_message_box().with_text("Could not locate the following file:\ncube.obj");
  EXPECT_EQ(MeshObjectsInViewer(folder), awaiting);
  EXPECT_TRUE(prompts().verify());

  // Back in place: both programs draw it again.
  fs::rename(away, folder + "/cube.obj");
  StartAuthoring();
  EXPECT_EQ(MeshObjects(OpenReport(folder)), drawn) << "korvath";
  StopProgram();
  EXPECT_EQ(MeshObjectsInViewer(folder), drawn) << "valdrinviewer";

  // A file that cannot be read is awaited as a missing one, through a save.
  fs::rename(folder + "/cube.obj", away);
  home().write_file("reports/Bones/cube.obj", "v 0 0\nf 1 2 9\n");
  StartAuthoring();
  // The mesh's log in the error report.
  prompts().expect_dialog(149).answer(plat::prompt::kDialogOk);
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(MeshObjects(report), awaiting) << "damaged";
  EXPECT_TRUE(prompts().verify());
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);
  fs::remove(folder + "/cube.obj");
  fs::rename(away, folder + "/cube.obj");
  StartAuthoring();
  EXPECT_EQ(MeshObjects(OpenReport(folder)), drawn) << "mended";
}

}  // namespace
