#pragma once
// The sweep tests' fixture: the data bar tests' running program, with a report that holds a pane
// of each kind and a walking trial, a picture and a movie imported into it, made again whenever
// a command the sweep chose took away what the sweep works on.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "apps/tests/MenuSweep.h"
#include "apps/tests/SweepSupport.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataBarElement.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/View.h"
#include "platform/testkit/LibraryServer.h"
#include "platform/testkit/MovieClip.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHtmlView.h"
#include "views/VViewText.h"
#include "views/VViewVideo.h"
#include "views/VVisualTarget.h"
#include "workspace/VViewWorkspace.h"

namespace sweep::test {

class SweepFixture : public databar::test::DataBarFixture {
 protected:
  std::string report_folder() const { return home().path() + "/reports/Gait1"; }

  // A report with a pane of each kind (its text pane, a graph, a workspace, an HTML and a movie
  // pane), the walking trial imported into it and one of its markers shown in the graph and the
  // workspace.
  bool OpenReportWithTrial() {
    if (OpenReportWithGraph(report_folder()) == nullptr) {
      return false;
    }
    VPanedWndFrame* frame = ActiveReport()->GetFrame();
    for (const plat::fw::RuntimeClass* kind :
         {&VViewText::kClass, VVisualTarget::GetViewClassByKind(VVisualTarget::kKindWorkspace),
          VVisualTarget::GetViewClassByKind(VVisualTarget::kKindHtml),
          VVisualTarget::GetViewClassByKind(VVisualTarget::kKindMovie)}) {
      if (kind == nullptr) return false;
      plat::fw::View* made = frame->CreateView(*kind);
      if (made == nullptr || !frame->AddView(made)) return false;
      ShowUpwards(made->handle());
    }
    VTreeNode* trial = ImportSample();
    if (trial == nullptr) return false;
    trial_path_ = trial->GetPath(false, 0);
    AddFoldersOfEachKind(*trial);
    plat::ui::pump_pending();
    if (VDataTimeSeries* marker = FindSeries(trial, "")) {
      for (plat::fw::Wnd* pane : {PaneOf<VViewGraph>(), PaneOf<VViewWorkspace>()}) {
        if (auto* target = dynamic_cast<VVisualTarget*>(pane)) target->DropData(marker);
      }
    }
    // A picture in the HTML pane and a movie in the movie pane, imported as a person imports
    // them.
    auto* author = dynamic_cast<VValdrinAuthorApp*>(app_.get());
    const std::string picture = home().path() + "/Foot.jpg";
    const std::string movie = home().path() + "/Walk.avi";
    std::error_code ignored;
    std::filesystem::copy_file(plat::testkit::test_data_path("pictures/two-colours.jpg"), picture,
                               std::filesystem::copy_options::overwrite_existing, ignored);
    if (!std::filesystem::exists(movie) && !plat::testkit::write_movie_clip(movie, {}))
      return false;
    for (const auto& [file, pane] :
         {std::pair{picture, PaneOf<VHtmlView>()}, std::pair{movie, PaneOf<VViewVideo>()}}) {
      VTreeNode* folder = author->GetFileManager()->ImportFile(file, {}, false);
      auto* target = dynamic_cast<VVisualTarget*>(pane);
      if (folder == nullptr || target == nullptr) return false;
      plat::ui::pump_pending();
      for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
        if (target->CanAcceptDrop(folder->GetData(i), target->GetViewKind())) {
          target->DropData(folder->GetData(i));
          break;
        }
      }
    }
    plat::ui::pump_pending();
    return true;
  }

  // Beside what the trial's file brings: an Events folder with two event contexts and their
  // events, an averaged folder, an Analysis folder, and a subject's folder with a Calculated
  // folder, a model's skeleton with a segment, and a muscle set.
  void AddFoldersOfEachKind(VTreeNode& trial) {
    namespace et = element_type;
    const auto add = [](VTreeNode& parent, uint32_t type, const std::string& name) {
      VRef<VTreeNode> folder = MakeRef<VTreeNode>(type);
      folder->SetName(name);
      parent.AddChild(folder.get(), true);
      return folder.get();
    };
    VTreeNode* events = add(trial, et::kEvents, "Events");
    for (const char* side : {"Left", "Right"}) {
      VRef<VEventContext> context = MakeRef<VEventContext>(side);
      events->AddChild(context.get(), true);
      int n = 0;
      for (const auto& [kind, time] : {std::pair{VDataEventInstant::kFootContact, 0.5},
                                       std::pair{VDataEventInstant::kFootOff, 1.1},
                                       std::pair{VDataEventInstant::kFootContact, 1.5}}) {
        VRef<VDataEventInstant> event =
            MakeRef<VDataEventInstant>("Event " + std::to_string(++n), kind, time);
        context->AddData(event.get());
      }
    }
    VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>("Averaged");
    trial.AddChild(averaged.get(), true);
    add(trial, et::kAnalysis, "Analysis");
    // A subject's model and calculated values live in the subject's folder.
    VTreeNode* subject = add(trial, et::kSubjectData, "Walker");
    VTreeNode* calculated = add(*subject, et::kCalculated, "Calculated");
    add(*calculated, et::kScalars, "Scalars");
    VTreeNode* skeleton = add(*subject, et::kSkeleton, "Skeleton");
    add(*skeleton, et::kSegment, "Pelvis");
    add(*subject, et::kMuscleSet, "Muscles");
    Bar()->UpdateSource(ActiveReport(), nullptr, true);
    plat::ui::pump_pending();
  }

  // The report's data tree, opened again with the trial when a command took it away.
  VTreeNode* Root() {
    VValdrinViewerDoc* report = ActiveReport();
    return report != nullptr ? report->GetRoot() : nullptr;
  }
  // The element at the path; when a command took it away, the report is closed unsaved and
  // opened again with the trial imported afresh.
  VDataBarElement* Find(const std::string& path) {
    if (VDataBarElement* found = FindElement(Root(), path)) return found;
    for (VValdrinViewerDoc* report = ActiveReport(); report != nullptr; report = ActiveReport()) {
      report->set_modified(false);
      app_->close_all_documents();
      plat::ui::pump_pending();
      if (ActiveReport() == report) return nullptr;
    }
    if (!OpenReportWithTrial()) return nullptr;
    return FindElement(Root(), path);
  }

  // The active report's first pane of the class; null when it has none.
  template <typename Pane>
  plat::fw::Wnd* PaneOf() {
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr) return nullptr;
    for (plat::fw::View* view : report->views()) {
      if (auto* pane = dynamic_cast<Pane*>(view)) return pane;
    }
    return nullptr;
  }

  // What every sweep ends with: no resource asked of a module that lacks it (but those `known`
  // names), no dialog run without a template (but those `elsewhere` gives one), no finding.
  void ExpectSweptClean(const MenuSweep& sweep, const MissedLookups& missed,
                        const std::map<std::string, std::string>& known = {},
                        const std::set<uint32_t>& elsewhere = {}) {
    for (const std::string& lookup : missed.seen()) {
      if (known.count(lookup) == 0) ADD_FAILURE() << "not in the resources: " << lookup;
    }
    for (uint32_t id : provider_.dialogs_without_template()) {
      if (elsewhere.count(id) == 0) ADD_FAILURE() << "dialog " << id << " has no template";
    }
    std::string all;
    for (const std::string& line : sweep.findings()) all += line + "\n";
    EXPECT_TRUE(sweep.findings().empty())
        << sweep.findings().size() << " findings over " << sweep.menus() << " menus, "
        << sweep.chosen() << " items chosen:\n"
        << all;
  }

  SweepProvider provider_;
  std::string trial_path_;

  // The control registered as the installation registers it, through its library's own export,
  // and a copy of the sample database in the home folder (`database_`).
  void RegisterControl() {
    // The installation registers the control's library through its own export.
    ASSERT_EQ(plat::testkit::register_library_server(TESSARK_LIBRARY_PATH), "");
    database_ = home().path() + "/GaitLab";
    std::filesystem::copy(plat::testkit::test_data_path("tessark/GaitLab"), database_,
                          std::filesystem::copy_options::recursive);
  }
  std::string database_;
};

}  // namespace sweep::test
