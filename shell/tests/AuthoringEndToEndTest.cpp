// The authoring program as one whole: a report made through File New in a folder the person
// picks, a C3D trial imported into it, its data shown in a pane through VisualiseData and a
// second pane beside it, the report's properties and links set, saved, closed and opened again
// through the application: the same pane tree with the same views, the same properties record
// and the same links come back, and a single-pane link is followed in the reopened report and
// Go Back brings the layout from before it back.
//
// The HTML view (kind 16) is not part of the program yet, so the test brings a stand-in of its
// own class for that kind, which keeps the path of the data it shows as its content.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDataRTF.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamServices.h"
#include "platform/fw/Application.h"
#include "platform/fw/View.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VHyperlinkSource.h"
#include "views/VPanedWnd.h"
#include "views/VSplitPaneView.h"
#include "views/VViewStreamServices.h"
#include "views/VViewText.h"
#include "views/VVisualTarget.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;

// A view of the HTML kind that shows the path of the data dropped on it.
class StandInHtmlView : public plat::fw::View,
                        public VVisualTarget,
                        public VHyperlinkSource,
                        public IStreamView,
                        private IViewStreaming {
 public:
  static const plat::fw::RuntimeClass kClass;
  const plat::fw::RuntimeClass& runtime_class() const override { return kClass; }

  StandInHtmlView() : VVisualTarget(kKindHtml), VHyperlinkSource(52017) {}

  plat::fw::Wnd* GetWnd() override { return this; }
  bool CanAcceptDrop(VDataBarElement*, int32_t kind) override {
    return kind == kKindHtml && !IsLocked();
  }
  void DropData(VDataBarElement* data) override { shown = data ? data->GetPath(true, 0) : ""; }
  VHyperlink* CreateHyperlink() override { return nullptr; }
  void LoadViewContent(VObjectStreamer& stream) override { stream.ReadString(shown); }
  void SaveViewContent(VObjectStreamer& stream) override { stream.WriteString(shown); }

  std::string GetRuntimeClassName() const override { return kClass.name(); }
  std::string GetWindowTitle() const override {
    return has_window() ? plat::ui::window_text(handle()) : std::string();
  }
  void SetWindowTitle(const std::string& title) override {
    if (has_window()) plat::ui::set_window_text(handle(), title);
  }
  bool IsVisualTarget() const override { return true; }
  bool IsViewLocked() const override { return IsLocked(); }
  IViewStreaming* GetStreaming() override { return this; }

  std::string shown;

 private:
  void Read(VObjectStreamer& stream) override { LoadViewContent(stream); }
  void Write(VObjectStreamer& stream) override { SaveViewContent(stream); }
};

const plat::fw::RuntimeClass StandInHtmlView::kClass{"VStandInHtmlView", &plat::fw::View::kClass,
                                                     &plat::fw::make_object<StandInHtmlView>};

// The view classes and hyperlink kinds as the program's main installs them, and the stand-in's
// stored class name beside them.
class StandInStreamServices : public VViewStreamServices {
 public:
  std::optional<std::string> GetViewClassByName(const std::string& name) const override {
    if (name == StandInHtmlView::kClass.name()) return name;
    return VViewStreamServices::GetViewClassByName(name);
  }
};

// One pane's views as "class:title:content" texts, tab by tab.
std::vector<std::string> DescribePanes(VPanedWnd& window) {
  std::vector<std::string> out;
  std::vector<VSplitPaneBase*> panes;
  if (window.GetRoot() != nullptr) window.GetRoot()->CollectPanes(panes);
  for (VSplitPaneBase* pane : panes) {
    std::string text;
    for (const STabItem& tab : static_cast<VSplitPaneView*>(pane)->GetTabs()) {
      auto* stored = dynamic_cast<IStreamView*>(tab.view);
      text += "[" + std::string(tab.view->runtime_class().name());
      if (stored != nullptr) text += ":" + stored->GetWindowTitle();
      if (auto* html = dynamic_cast<StandInHtmlView*>(tab.view)) text += ":" + html->shown;
      text += "]";
    }
    out.push_back(text);
  }
  return out;
}

StandInHtmlView* FindHtmlView(VValdrinViewerDoc& document, const std::string& title) {
  for (plat::fw::View* view : document.views()) {
    auto* html = dynamic_cast<StandInHtmlView*>(view);
    if (html != nullptr && html->GetWindowTitle() == title) return html;
  }
  return nullptr;
}

class AuthoringEndToEndTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The view classes and hyperlink kinds, as the program's main installs them.
    view_scope_ = std::make_unique<ScopedStreamServices>(view_services_);
    VVisualTarget::SetViewClassForKind(VVisualTarget::kKindHtml, &StandInHtmlView::kClass);
    start_app();
  }
  void TearDown() override {
    ShellTest::TearDown();
    VVisualTarget::SetViewClassForKind(VVisualTarget::kKindHtml, nullptr);
    view_scope_.reset();
  }

  VValdrinViewerDoc* ActiveReport() { return GetActiveFrameResource().GetActiveDocument(); }

  StandInStreamServices view_services_;
  std::unique_ptr<ScopedStreamServices> view_scope_;
};

TEST_F(AuthoringEndToEndTest, ReportKeepsPanesPropertiesAndLinksAcrossSaveAndReopen) {
  const std::string folder = home().path() + "/reports/Walk";
  fs::create_directories(folder);

  // File New: the person picks the report's folder and names the report.
  expect_folder_dialog(folder, "New Report", true);
  ASSERT_TRUE(choose(plat::fw::cmd::kFileNew));
  plat::ui::pump_pending();
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetReportFolder(), folder);
  VPanedWndFrame* frame = report->GetFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->GetPaneWindow(), nullptr);
  // A new report frame shows one pane with the rich-text view.
  EXPECT_EQ(frame->GetPaneWindow()->GetLayoutDescription(), "1:");
  ASSERT_EQ(report->views().size(), 1u);
  EXPECT_NE(dynamic_cast<VViewText*>(report->views().front()), nullptr);

  // A trial from a C3D file.
  VTreeNode* trial = import_trial(SampleC3D());
  ASSERT_NE(trial, nullptr);
  ASSERT_GT(trial->GetChildCount(), 0);
  VTreeNode* first_folder = trial->GetChild(0);

  // The trial shown in a new pane of the HTML kind, titled by the person.
  ASSERT_TRUE(frame->VisualiseData(trial, VVisualTarget::kKindHtml));
  StandInHtmlView* knee = FindHtmlView(*report, "");
  ASSERT_NE(knee, nullptr);
  knee->SetWindowTitle("Knee");
  EXPECT_EQ(knee->shown, trial->GetPath(true, 0));
  // An unlocked view of the kind takes the next data itself; a locked one leaves it to a new
  // view in a new pane beside it.
  knee->SetLocked(true);
  ASSERT_TRUE(frame->VisualiseData(first_folder, VVisualTarget::kKindHtml));
  StandInHtmlView* hip = FindHtmlView(*report, "");
  ASSERT_NE(hip, nullptr);
  hip->SetWindowTitle("Hip");
  knee->SetLocked(false);
  EXPECT_EQ(frame->GetPaneWindow()->GetPanes().size(), 3u);
  EXPECT_EQ(frame->FindPaneByViewClass(StandInHtmlView::kClass) != nullptr, true);

  // The report's properties and a single-pane link of the knee pane.
  report->GetExportSettings().header_text = "Gait laboratory";
  report->GetExportSettings().movie_scale = 75;
  C3Matrix placement;
  placement.SetIdentity();
  placement[3] = C3Vector(0.1, 0.2, 0.3);
  report->SetMeshTransform("femur.obj", "Femur", placement);
  report->SetSubjectModelFile(trial, 1, "subject.qsk");
  auto link = std::make_unique<VHyperlinkSinglePane>(report, knee, false, "", false);
  link->SetAnchorText("Knee angles");
  const uint32_t link_id = report->GetHyperlinkRegister()->AddToText(std::move(link), true);
  // The report's text marks the link, so the save keeps it without asking.
  report->GetReportTextData()->AddReference(link_id);

  const std::string description = frame->GetPaneWindow()->GetLayoutDescription();
  const std::vector<std::string> panes = DescribePanes(*frame->GetPaneWindow());
  ASSERT_EQ(panes.size(), 3u);
  const std::string trial_path = trial->GetPath(true, 0);

  // File Save and File Close chosen from the main frame's File menu.
  ASSERT_TRUE(choose(plat::fw::cmd::kFileSave));
  EXPECT_TRUE(fs::exists(folder + "/Walk.vrf"));
  EXPECT_TRUE(fs::exists(folder + "/Walk.dat"));
  EXPECT_EQ(report->GetModified(), 0);
  ASSERT_TRUE(choose(plat::fw::cmd::kFileClose));
  plat::ui::pump_pending();
  EXPECT_EQ(ActiveReport(), nullptr);

  // Reopened through File Open: the person picks the report's folder.
  expect_folder_dialog(folder, "Open Report", false);
  ASSERT_TRUE(choose(plat::fw::cmd::kFileOpen));
  plat::ui::pump_pending();
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  frame = report->GetFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetPaneWindow()->GetLayoutDescription(), description);
  EXPECT_EQ(DescribePanes(*frame->GetPaneWindow()), panes);
  // Every view of the report is shown in a pane: none is left over from the frame's start.
  for (plat::fw::View* view : report->views()) {
    EXPECT_TRUE(frame->GetPaneWindow()->ContainsView(view));
  }

  EXPECT_EQ(report->GetExportSettings().header_text, "Gait laboratory");
  EXPECT_EQ(report->GetExportSettings().movie_scale, 75u);
  C3Matrix read_placement;
  ASSERT_TRUE(report->GetMeshTransform("femur.obj", "Femur", read_placement));
  EXPECT_DOUBLE_EQ(read_placement[3].y, 0.2);
  auto* read_trial = dynamic_cast<VTreeNode*>(report->FindData(trial_path));
  ASSERT_NE(read_trial, nullptr);
  std::string model;
  ASSERT_TRUE(report->GetSubjectModelFile(read_trial, 1, model));
  EXPECT_EQ(model, "subject.qsk");
  std::string none;
  EXPECT_TRUE(report->GetSubjectModelFile(read_trial, 0, none));
  EXPECT_EQ(none, "");

  auto* read_link =
      dynamic_cast<VHyperlinkSinglePane*>(report->GetHyperlinkRegister()->FindById(link_id));
  ASSERT_NE(read_link, nullptr);
  EXPECT_EQ(read_link->GetAnchorText(), "Knee angles");

  // The knee pane now shows other data; following the link shows the trial in it again, and
  // Go Back brings the layout from before the link was followed.
  StandInHtmlView* read_knee = FindHtmlView(*report, "Knee");
  ASSERT_NE(read_knee, nullptr);
  read_knee->shown = "elsewhere";
  report->GetHyperlinkRegister()->FollowById(link_id);
  plat::ui::pump_pending();
  read_knee = FindHtmlView(*report, "Knee");
  ASSERT_NE(read_knee, nullptr);
  EXPECT_EQ(read_knee->shown, trial_path);
  EXPECT_EQ(frame->GetPaneWindow()->GetPanes().size(), 3u);

  ASSERT_TRUE(choose(VHyperlinkRegister::kGoBackCommand));
  plat::ui::pump_pending();
  read_knee = FindHtmlView(*report, "Knee");
  ASSERT_NE(read_knee, nullptr);
  EXPECT_EQ(read_knee->shown, "elsewhere");
  EXPECT_EQ(frame->GetPaneWindow()->GetLayoutDescription(), description);
}

}  // namespace
}  // namespace shell::test
