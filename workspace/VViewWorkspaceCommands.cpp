// The workspace view's commands on its ordered selection: values asked for first (marker
// diameter, width, mass, percentages), measurements shown as graphs (components, distances,
// angles, moments), constructions (sticks, planes, virtual points), colour, the force-plate
// scale, the synchronisation of trials and the subject model's muscles and wrap objects.
//
// The selection is the view's list in the order the user picked; pairs and triples slide along
// its markers one at a time, so four markers A, B, C, D give the distances A-B, B-C, C-D and the
// angles A-B-C, B-C-D.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "modeldialogs/VDlgVirtualMarkerSettings.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Requests.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Paint.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DisplaySetStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/VVisualS3d.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dMassCentre.h"
#include "subjectmodel/VDataDualPercentMarker.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataPercentMarker.h"
#include "subjectmodel/VDataWrapObject.h"
#include "views/IReportDocument.h"
#include "views/VReportServices.h"
#include "views/VValdrinTimeManager.h"
#include "views/VVisualiseData.h"
#include "workspace/VViewWorkspace.h"

namespace {

namespace ids = resources::ids;

std::string Text(uint32_t id) { return plat::res::load_string(id); }

// A whole number typed into a value dialog, within the bounds; nullopt otherwise.
std::optional<int32_t> ParseWhole(const std::string& text, int32_t low, int32_t high) {
  // strtol skips leading blanks and takes a sign. Together with the checks below, "12" and "12 "
  // give 12, while "12.5" and "12mm" are refused as a whole rather than read as 12.
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // An end pointer that has not moved means no digit was read, as with empty text or "abc";
  // without this test both would count as 0.
  if (end == text.c_str()) return std::nullopt;
  while (*end == ' ') ++end;
  // The bounds are tested on the long, before it is narrowed. A number too big for strtol comes
  // back as its largest value, which the upper bound of 2000 used in this file also refuses.
  if (*end != '\0' || value < low || value > high) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Walks the tree depth first, a parent before its children, and goes on below a match, so nested
// visuals of the kind are found too. Matches are appended: whatever `out` already holds stays.
template <typename T>
void CollectVisualsOfKind(VVisual* visual, std::vector<T*>& out) {
  if (!visual) return;
  if (auto* found = dynamic_cast<T*>(visual)) out.push_back(found);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i)
    CollectVisualsOfKind(visual->ChildAt(i), out);
}

// The same walk, kept to visuals whose own selected flag is set; an unselected parent does not
// hide its selected children. The result is in tree order, not in the order of picking that
// selection_ keeps, so use it only where the order does not matter.
template <typename T>
void CollectSelected(VVisual* visual, std::vector<T*>& out) {
  if (!visual) return;
  if (auto* found = dynamic_cast<T*>(visual); found && visual->GetSelected()) out.push_back(found);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectSelected(visual->ChildAt(i), out);
}

VTreeNode* TrialOf(VEventContext& context) {
  return context.FindAncestorOfType(element_type::kFile);
}

std::string TrialAndContext(VEventContext& context) {
  VTreeNode* trial = TrialOf(context);
  // snprintf cuts a longer text at 511 characters and still terminates it. A context without a
  // trial gives an empty trial name, as in " (context)".
  char line[512];
  std::snprintf(line, sizeof line, "%s (%s)", trial ? trial->GetName(false).c_str() : "",
                context.GetName(false).c_str());
  return line;
}

// A context counts as synchronised when it has a partner itself or when its path stands on either
// side of one of the clock's pairs. The pairs hold paths, not pointers, hence the comparison by
// text.
bool IsSynchronised(const VValdrinTimeManager& clock, VEventContext& context) {
  if (context.GetPartner()) return true;
  const std::string path = context.GetPath(false, 0);
  for (const SSync& sync : clock.GetSyncPairs()) {
    if (sync.context_path == path || sync.partner_path == path) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- the value dialogs

std::optional<bool> VViewWorkspace::OnDialogCommand(uint32_t id) {
  // This one visual only supplies the value first shown in the marker diameter, width and mass
  // dialogs. The answer goes to the whole tree or to every selected marker. It may be null, and
  // the casts below then give null as well.
  auto* selected = dynamic_cast<VVisualS3d*>(root_->FindSelected());
  switch (id) {
    case ids::kWorkspaceSetMarkerDiameter:
    case ids::kWorkspaceSetWidth: {
      // The preference is the fallback when the selected visual is not of a fitting kind. It is
      // shown unscaled, while a visual's own size is multiplied by 1000: a diameter of 0.014 shows
      // as 14.
      double shown = VPreferences::Instance().marker_diameter;
      if (id == ids::kWorkspaceSetMarkerDiameter) {
        if (auto* marker = dynamic_cast<VVisualS3dMarker*>(selected))
          shown = marker->GetDiameter() * 1000;
      } else if (auto* stick = dynamic_cast<VVisualS3dStick*>(selected)) {
        shown = stick->GetAbsoluteThickness() * 1000;
      } else if (auto* triad = dynamic_cast<VVisualS3dTriad*>(selected)) {
        shown = triad->GetWidth() * 1000;
      }
      VDlgEnterText dialog;
      dialog.m_caption = Text(id);
      // Rounds instead of cutting off, so a product such as 13.9999 caused by floating point shows
      // as 14 and not 13.
      dialog.m_text = std::to_string(static_cast<int32_t>(std::lround(shown)));
      // False says that the command belongs here but changed nothing; nullopt is kept for ids this
      // function does not know. The two must not be mixed up, as the caller tells them apart.
      if (dialog.DoModal() != 1) return false;
      // A marker diameter must be 5 to 2000 and a width 1 to 2000, in the unit shown. Other input
      // ends the command without a message and without a change.
      const int32_t low = id == ids::kWorkspaceSetMarkerDiameter ? 5 : 1;
      const std::optional<int32_t> value = ParseWhole(dialog.m_text, low, 2000);
      if (!value) return false;
      root_->OnCommand(id, *value);
      RedrawOverlays();
      return true;
    }
    case ids::kWorkspaceSetMass: {
      auto* marker = dynamic_cast<VVisualS3dMarker*>(selected);
      if (!marker) return false;
      // The dialog starts at 0 unless the marker's data is a time series whose mass has been set.
      VDouble mass(0.0);
      if (auto* series = dynamic_cast<VDataTimeVectors*>(marker->GetData());
          series && series->GetMass().IsSet())
        mass = series->GetMass();
      VDlgEnterText dialog;
      dialog.m_caption = Text(id);
      dialog.m_prompt = Text(ids::kWorkspaceSetMassPrompt);
      dialog.m_text = mass.AsVString(false).GetText();
      if (dialog.DoModal() != 1) return false;
      VString typed(dialog.m_text);
      mass.Parse(typed);
      // The value does not fit a command's integer: each selected marker takes it directly.
      std::vector<VVisualS3dMarker*> markers;
      CollectSelected(root_, markers);
      for (VVisualS3dMarker* each : markers) each->SetMass(mass);
      // The markers already hold the new mass, so the command goes through the tree with 0 in
      // place of a value.
      root_->OnCommand(id, 0);
      return true;
    }
    case ids::kWorkspaceSetPercent: {
      int16_t first = VDataPercentMarker::kDefaultPercentage;
      int16_t second = VDataPercentMarker::kDefaultPercentage;
      bool dual = false;
      // Each percentage marker overwrites the values of the one before, so the last one picked
      // decides what the dialog shows. A dual marker at 300 and 700 followed by a single one at
      // 500 shows 500 and asks for one percentage.
      for (VVisualS3d* visual : selection_) {
        auto* marker = dynamic_cast<VVisualS3dMarker*>(visual);
        if (!marker) continue;
        if (auto* two = dynamic_cast<VDataDualPercentMarker*>(marker->GetData())) {
          first = two->GetPercentage();
          second = two->GetSecondPercentage();
          dual = true;
        } else if (auto* one = dynamic_cast<VDataPercentMarker*>(marker->GetData())) {
          first = one->GetPercentage();
          dual = false;
        }
      }
      // A name can be given only when exactly one visual is selected and it is a marker. Otherwise
      // the dialog shows a general name, and the name it returns is dropped.
      auto* only =
          selection_.size() == 1 ? dynamic_cast<VVisualS3dMarker*>(selection_[0]) : nullptr;
      const std::string name = only ? only->GetName() : Text(ids::kWorkspaceMarkersName);
      const std::optional<SVirtualMarkerAnswer> answer =
          AskVirtualMarkerSettings(name, first, second, dual, handle());
      if (!answer) return false;
      if (only) only->SetName(answer->name);
      // Both percentages travel in the command's one integer, the first in the low 16 bits and the
      // second in the high 16. Going through uint16_t keeps a negative first value out of the
      // upper half: -1 and 2 pack to 0x0002FFFF, whereas a directly widened -1 would set all the
      // upper bits and bury the 2.
      const uint32_t packed =
          static_cast<uint16_t>(answer->percent1) |
          (static_cast<uint32_t>(static_cast<uint16_t>(answer->percent2)) << 16);
      root_->OnCommand(id, static_cast<int32_t>(packed));
      RedrawOverlays();
      return true;
    }
    default:
      return std::nullopt;
  }
}

// ---------------------------------------------------------------- the selection

std::vector<VVisualS3dMarker*> VViewWorkspace::SelectedMarkers() const {
  // Keeps the order of picking, on which the sliding pairs and triples and the virtual point
  // depend. Other kinds of visual are left out, so two markers with a stick picked between them
  // still count as neighbours.
  std::vector<VVisualS3dMarker*> markers;
  for (VVisualS3d* visual : selection_) {
    if (auto* marker = dynamic_cast<VVisualS3dMarker*>(visual)) markers.push_back(marker);
  }
  return markers;
}

// The measurement goes to the graph visualiser, which gives the data its derived-data function
// and shows it in the report's graph pane.
void VViewWorkspace::PlotMeasurement(uint32_t command, const std::vector<VData*>& data) {
  // The callers pass GetData() unchecked, and this is where a null is caught. One null drops the
  // whole measurement, because the position of each entry in the list carries meaning.
  if (data.empty() || std::find(data.begin(), data.end(), nullptr) != data.end()) return;
  VVisualiseData::Selection selection(data.begin(), data.end());
  VVisualiseDataGraph().Visualise(command, selection);
}

// The return value says whether the id is one of these commands, even if the selection gave it
// nothing to do. `handled` is separate: it arrives with the caller's value, and some cases leave
// it as it was.
bool VViewWorkspace::OnSelectionCommand(uint32_t id, bool& handled) {
  const std::vector<VVisualS3dMarker*> markers = SelectedMarkers();
  std::vector<VVisualS3d*> centres;
  for (VVisualS3d* visual : selection_) {
    if (visual->IsSimpleMassCentreKind()) centres.push_back(visual);
  }
  // A visual without data gives an empty list, which PlotMeasurement ignores, so the cases below
  // need no test of their own.
  auto data_of = [](VVisualS3d* visual) {
    std::vector<VData*> list;
    if (visual->GetData()) list.push_back(visual->GetData());
    return list;
  };
  switch (id) {
    case ids::kWorkspaceShowComponents: {
      std::vector<VVisualS3d*> sources(markers.begin(), markers.end());
      sources.insert(sources.end(), centres.begin(), centres.end());
      for (VVisualS3d* source : sources) {
        // Three consecutive command ids, one per component, are plotted for each source: two
        // markers and one mass centre make nine calls, the markers' first.
        for (uint32_t component = 32883; component <= 32885; ++component) {
          PlotMeasurement(component, data_of(source));
          // Lets the report frame carry out its pending painting after each plot instead of once
          // at the end.
          UpdateReportFrame();
        }
      }
      handled = true;
      return true;
    }
    case ids::kWorkspacePlotMassCentreAll:
    case ids::kWorkspacePlotMassCentreX:
    case ids::kWorkspacePlotMassCentreY:
    case ids::kWorkspacePlotMassCentreZ:
      // 33334 is also a wrap object's "Show Wrap Constraint", which its visual served.
      if (!handled) handled = PlotMassCentres(id);
      return true;
    case ids::kWorkspaceShowMassCentreOfSet:
    case ids::kWorkspaceShowMassCentreOfSegments:
      ShowMassCentre(id);
      handled = true;
      return true;
    case ids::kWorkspaceDistanceFromOrigin:
      for (VVisualS3dMarker* marker : markers) PlotMeasurement(id, data_of(marker));
      for (VVisualS3d* centre : centres) PlotMeasurement(id, data_of(centre));
      handled = true;
      return true;
    case ids::kWorkspaceDistanceBetween:
      // The bound is written as i + 1 < size() because size() is unsigned: size() - 1 would wrap
      // to a huge number with no markers picked. The triples below use i + 2 for the same reason,
      // and with two markers they plot nothing.
      for (size_t i = 0; i + 1 < markers.size(); ++i)
        PlotMeasurement(id, {markers[i]->GetData(), markers[i + 1]->GetData()});
      handled = true;
      return true;
    case ids::kWorkspaceAngleBetween:
    case ids::kWorkspaceProjectedAngles:
      for (size_t i = 0; i + 2 < markers.size(); ++i) {
        PlotMeasurement(
            id, {markers[i]->GetData(), markers[i + 1]->GetData(), markers[i + 2]->GetData()});
      }
      handled = true;
      return true;
    case ids::kWorkspaceMoment: {
      VVisualS3d* plate = nullptr;
      for (VVisualS3d* visual : selection_) {
        // Only the first plate in picking order counts. The moment needs that plate and the first
        // marker; further markers and plates are ignored.
        if (!plate && visual->IsForcePlateKind()) plate = visual;
      }
      if (!markers.empty() && plate)
        PlotMeasurement(id, {markers.front()->GetData(), plate->GetData()});
      handled = true;
      return true;
    }
    case ids::kWorkspaceShowAngles:
    case ids::kShowAnglesXYZ:
    case ids::kShowAnglesXZY:
    case ids::kShowAnglesYZX:
    case ids::kShowAnglesYXZ:
    case ids::kShowAnglesZXY:
    case ids::kShowAnglesZYX:
      PlotSegmentAngles(id);
      // "Show Angles" serves segments and sticks alike, so both are tried and each does nothing
      // when its kind is not suitably selected. The commands with a fixed Euler order apply to
      // segments only.
      if (id == ids::kWorkspaceShowAngles) PlotStickAngles(id);
      handled = true;
      return true;
    case ids::kWorkspaceStickProjectedAngles:
      PlotStickAngles(id);
      handled = true;
      return true;
    case ids::kWorkspaceCreateStick:
      // Joins neighbours in picking order: markers A, B and C give the sticks A-B and B-C, with no
      // stick from C back to A.
      for (size_t i = 0; i + 1 < markers.size(); ++i) markers[i]->CreateStick(*markers[i + 1]);
      handled = true;
      return true;
    case ids::kWorkspaceCreatePlane:
      CreatePlane();
      handled = true;
      return true;
    case ids::kWorkspaceCreateVirtualPoint:
      CreateVirtualPoint();
      handled = true;
      return true;
    case ids::kWorkspaceInformation:
      ShowPropertyTip();
      handled = true;
      return true;
    case ids::kWorkspaceColour:
    case ids::kWorkspaceDisplaySetColour:
      // Colour, the scale factor and the model commands leave `handled` as the caller set it,
      // although the id is reported as known.
      ChooseColour();
      return true;
    case ids::kWorkspaceSetScaleFactor:
      SetForcePlateScale();
      return true;
    case ids::kWorkspaceSynchronise:
      Synchronise();
      handled = true;
      return true;
    case ids::kWorkspaceUnsynchronise:
      Unsynchronise();
      handled = true;
      return true;
    case ids::kWorkspaceAddMuscle:
    case ids::kWorkspaceAddWrapObject:
    case ids::kWorkspaceAddSegment:
    case ids::kWorkspaceAddChord:
    case ids::kWorkspaceAddNorm:
    case ids::kWorkspaceAddPerp:
    case ids::kWorkspaceAddConstant:
    case ids::kWorkspaceAddScalar:
      OnModelCommand(id);
      return true;
    case ids::kWorkspaceEditExpression:
    case ids::kWorkspaceEditMuscle:
    case ids::kWorkspaceEditWrapObject:
      // `handled` is set only on success. When the selected element does not fit the command, it
      // keeps the value it came with.
      if (EditSelectedElement(id)) handled = true;
      return true;
    default:
      return false;
  }
}

void VViewWorkspace::UpdateReportFrame() {
  auto* report = dynamic_cast<IReportDocument*>(document());
  // The view's document need not be a report, and a report may have no frame window; in both cases
  // there is nothing to repaint.
  const plat::Handle frame = report ? report->GetFrameWindow() : plat::kNullHandle;
  if (frame != plat::kNullHandle) plat::ui::update_window(frame);
}

// The angles between the two selected segments of each display set that has a selected member,
// in the Euler order of the command ("Show Angles" alone takes the graph's default order): the
// second segment in child order is plotted against the first.
void VViewWorkspace::PlotSegmentAngles(uint32_t id) {
  std::vector<VVisualS3dDisplaySet*> sets;
  CollectVisualsOfKind(root_, sets);
  for (VVisualS3dDisplaySet* set : sets) {
    VData* first = nullptr;
    VData* second = nullptr;
    // Each display set is judged by itself, so two sets with a selected pair each give two
    // measurements.
    if (set->FindSelected() && set->GetSelectedSegmentPair(first, second))
      PlotMeasurement(id, {first, second});
  }
}

// "Show Angles" between the first two picked sticks (and a third when it is one as well), and
// "Projected Angles" between the first two: each stick gives its start and end marker.
void VViewWorkspace::PlotStickAngles(uint32_t id) {
  // The index counts all picked visuals, not just sticks. With a marker picked first and two
  // sticks after it, position 0 is no stick and nothing is plotted.
  auto stick_at = [this](size_t i) {
    return i < selection_.size() ? dynamic_cast<VVisualS3dStick*>(selection_[i]) : nullptr;
  };
  VVisualS3dStick* first = stick_at(0);
  VVisualS3dStick* second = stick_at(1);
  if (!first || !second) return;
  std::vector<VData*> ends{first->GetEndA(), first->GetEndB(), second->GetEndA(),
                           second->GetEndB()};
  // Sticks have a command id of their own, but the graph is asked for with the markers'
  // projected-angle command, here with four end points instead of three markers. A third stick
  // plays no part.
  if (id == ids::kWorkspaceStickProjectedAngles) {
    PlotMeasurement(ids::kWorkspaceProjectedAngles, ends);
    return;
  }
  // The list holds four ends, or six with a third stick, always as start and end in turn. If any
  // end is null, PlotMeasurement drops the whole list.
  if (VVisualS3dStick* third = stick_at(2)) {
    ends.push_back(third->GetEndA());
    ends.push_back(third->GetEndB());
  }
  PlotMeasurement(id, ends);
}

// Every selected mass centre's components: its data node followed by its segments.
bool VViewWorkspace::PlotMassCentres(uint32_t id) {
  std::vector<VVisualS3dMassCentre*> centres;
  CollectSelected(root_, centres);
  bool plotted = false;
  for (VVisualS3dMassCentre* centre : centres) {
    if (!centre->GetData()) continue;
    std::vector<VData*> list{centre->GetData()};
    for (VData* segment : centre->GetSegments()) {
      // Null segments are left out here because a single one would make PlotMeasurement discard
      // the centre's whole list.
      if (segment) list.push_back(segment);
    }
    PlotMeasurement(id, list);
    plotted = true;
  }
  // False leaves the caller's `handled` unset when no selected mass centre had data.
  return plotted;
}

// A mass centre of the selected segment and the other segments of its display set (33358) or
// of the picked segments after the first (33359), beside the segment.
void VViewWorkspace::ShowMassCentre(uint32_t id) {
  auto* segment = dynamic_cast<VVisualS3dSegment*>(root_->FindSelected());
  if (!segment || !scene_) return;
  std::vector<VData*> others;
  if (id == ids::kWorkspaceShowMassCentreOfSet) {
    auto* set = dynamic_cast<VVisualS3dDisplaySet*>(segment->GetParentVisual());
    if (!set) return;
    for (int32_t i = 0; i < set->GetChildCount(); ++i) {
      auto* other = dynamic_cast<VVisualS3dSegment*>(set->ChildAt(i));
      // The segment itself is skipped because it goes to the mass centre separately, as the first
      // argument; listing it here would pass it twice.
      if (other && other != segment && other->GetData()) others.push_back(other->GetData());
    }
  } else {
    if (selection_.empty()) return;
    for (size_t i = 1; i < selection_.size(); ++i) {
      if (selection_[i]->IsSegmentKind() && selection_[i]->GetData())
        others.push_back(selection_[i]->GetData());
    }
  }
  // The centre goes under the trial's subject visual where there is one, otherwise beside the
  // segment under its direct parent.
  VVisual* parent = segment->GetSubject();
  if (!parent) parent = segment->GetParentVisual();
  if (!parent) return;
  auto* centre = new VVisualS3dMassCentre(segment->GetData(), others);
  // The centre enters the scene only once it really hangs under the intended parent; both the
  // answer of AddChild and the resulting parent are checked.
  if (parent->AddChild(centre) && centre->GetParentVisual() == parent) {
    centre->AttachToScene(scene_.get());
    centre->ApplyCurrentTime();
  }
  // Gives up this function's own reference, whether or not the parent took the centre. The pointer
  // must not be used after this.
  centre->Release();
}

void VViewWorkspace::CreateVirtualPoint() {
  const std::vector<VVisualS3dMarker*> markers = SelectedMarkers();
  std::vector<VVisualS3dStick*> sticks;
  for (VVisualS3d* visual : selection_) {
    if (auto* stick = dynamic_cast<VVisualS3dStick*>(visual)) sticks.push_back(stick);
  }
  // Gives null past the end of the list, so the rest of the function can test for markers that
  // were not picked instead of checking sizes.
  auto marker = [&](size_t i) { return i < markers.size() ? markers[i] : nullptr; };
  VVisualS3dMarker* m1 = marker(0);
  VVisualS3dMarker* m2 = marker(1);
  VVisualS3dMarker* m3 = marker(2);
  VVisualS3dMarker* m4 = marker(3);
  VVisualS3dStick* s1 = sticks.empty() ? nullptr : sticks[0];
  VVisualS3dStick* s2 = sticks.size() > 1 ? sticks[1] : nullptr;
  // Two or more markers take precedence over sticks. With fewer than two, the first stick is used,
  // and without one the command does nothing.
  const bool by_markers = m1 && m2;
  if (!by_markers && !s1) return;
  // The proposed name shows the construction: markers A and B give "A%B", four markers give
  // "A%B+C%D", and sticks S and T give "S%+T%". A third marker without a fourth does not appear in
  // it.
  std::string name;
  if (by_markers) {
    name = m1->GetName() + "%" + m2->GetName();
    if (m3 && m4) name += "+" + m3->GetName() + "%" + m4->GetName();
  } else {
    name = s1->GetName() + "%";
    if (s2) name += "+" + s2->GetName() + "%";
  }
  // The second percentage is asked for with four markers, and also as soon as a stick is selected,
  // even a single one.
  const bool two = (m3 && m4) || s1;
  const std::optional<SVirtualMarkerAnswer> answer =
      AskVirtualMarkerSettings(name, VDataPercentMarker::kDefaultPercentage,
                               VDataPercentMarker::kDefaultPercentage, two, handle());
  if (!answer) return;
  if (by_markers) {
    m1->CreateVirtualPoint(m2, m3, m4, answer->name, answer->percent1, answer->percent2);
  } else {
    s1->CreateVirtualPoint(s2, answer->name, answer->percent1, answer->percent2);
  }
  RedrawOverlays();
}

void VViewWorkspace::CreatePlane() {
  // Needs three picks of any kind and uses the data of the first three; later ones are ignored.
  // The first pick also supplies the parent, the flags and the colour, so the order of picking
  // matters.
  if (selection_.size() < 3 || !scene_) return;
  VVisualS3d* first = selection_[0];
  VVisual* parent = first->GetSubject();
  if (!parent) parent = first->GetParentVisual();
  if (!parent) return;
  auto* plane =
      new VVisualS3dTriad(first->GetData(), selection_[1]->GetData(), selection_[2]->GetData(),
                          VVisualS3dTriad::kDefaultWidth, first->GetFlags());
  plane->SetColour(first->GetColour());
  if (parent->AddChild(plane)) {
    plane->AttachToScene(scene_.get());
    plane->ApplyCurrentTime();
  }
  plane->Release();
}

void VViewWorkspace::ChooseColour() {
  auto* selected = dynamic_cast<VVisualS3d*>(root_->FindSelected());
  if (!selected) return;
  plat::prompt::ColorRequest request;
  request.initial = selected->GetColour();
  const std::optional<plat::Color> chosen = plat::prompt::choose_color(request);
  // Cancelling, or choosing the colour already in use, returns before the selection and the edit
  // modes are cleared.
  if (!chosen || *chosen == selected->GetColour()) return;
  VInteger colour(static_cast<int32_t>(*chosen));
  root_->SetProperty(VVisualS3d::kPropertyColour, colour);
  // Comes after the colour has been sent through the tree. The move and rotate modes end along
  // with the selection.
  root_->DeselectAll();
  ClearEditModes();
}

void VViewWorkspace::SetForcePlateScale() {
  constexpr int32_t kPropertyForcePlateScale = 44;
  VDouble scale;
  // The tree answers whether there is a scale to read; if not, no dialog opens.
  if (!root_->GetProperty(kPropertyForcePlateScale, scale)) return;
  VDlgEnterTextRight dialog;
  dialog.m_caption = Text(ids::kWorkspaceSetScaleFactor);
  char text[64];
  std::snprintf(text, sizeof text, "%2.2f", scale.GetValue());
  dialog.m_text = text;
  if (dialog.DoModal() != 1) return;
  char* end = nullptr;
  const double value = std::strtod(dialog.m_text.c_str(), &end);
  // Written as a negated range so that "nan", which strtod accepts and which fails every
  // comparison, is refused too. Unlike ParseWhole, this reads only the leading number: "2 x"
  // counts as 2.
  if (end == dialog.m_text.c_str() || !(value >= 0.1 && value <= 10.0)) return;
  root_->SetProperty(kPropertyForcePlateScale, VDouble(value));
}

void VViewWorkspace::Synchronise() {
  if (selection_.size() < 2) return;
  // The first pick is the reference that all the others are synchronised to; without an event
  // context there, nothing can be done.
  VEventContext* first = selection_.front()->GetEventContext();
  if (!first) return;
  VValdrinTimeManager* clock = GetClock();
  std::string question = Text(ids::kWorkspaceSyncQuestion);
  std::vector<VEventContext*> others;
  for (size_t i = 1; i < selection_.size(); ++i) {
    VEventContext* context = selection_[i]->GetEventContext();
    if (!context) continue;
    others.push_back(context);
    question += TrialAndContext(*context);
    // The note is only for the user to read: on Yes, contexts that are already synchronised are
    // synchronised to the first one as well.
    if (clock && IsSynchronised(*clock, *context))
      question += " - " + Text(ids::kWorkspaceAlreadySynced);
    question += "\n";
  }
  question += "\n" + Text(ids::kWorkspaceSyncWith) + TrialAndContext(*first) + "\n";
  const int answer =
      plat::prompt::message_box(question, plat::prompt::kYesNo, plat::prompt::kIconQuestion);
  if (answer != plat::prompt::kAnswerYes || !clock) return;
  // The argument order matters: the context to be tied comes first, the reference second. Picks A,
  // B and C tie B to A and C to A, not C to B.
  for (VEventContext* context : others) clock->SyncEventContexts(context, first);
  // The report's clock keeps the pairs in its layout: a save must write them.
  if (!others.empty()) MarkReportModified();
}

void VViewWorkspace::Unsynchronise() {
  VValdrinTimeManager* clock = GetClock();
  if (!clock) return;
  for (VVisualS3d* visual : selection_) {
    if (!visual->IsSegmentKind()) continue;
    VEventContext* context = visual->GetEventContext();
    if (context && IsSynchronised(*clock, *context)) {
      // Null in place of the reference undoes the synchronisation. The report is marked as changed
      // only when this happens, so a selection without synchronised segments leaves it as it was.
      clock->SyncEventContexts(context, nullptr);
      MarkReportModified();
    }
  }
}

void VViewWorkspace::MarkReportModified() {
  if (auto* report = dynamic_cast<IReportDocument*>(document())) report->SetModified(1);
}

void VViewWorkspace::OnModelCommand(uint32_t id) {
  auto* selected = dynamic_cast<VVisualS3d*>(root_->FindSelected());
  VTreeNode* folder = selected ? selected->GetDataFolder() : nullptr;
  if (!folder) return;
  std::vector<VData*> list;
  // Every picked visual adds its data to one list in picking order, while the folder that receives
  // the new element comes from the selected visual alone.
  for (VVisualS3d* visual : selection_) visual->CollectData(list);
  // The segment, chord, norm and perp commands all keep 43; the other four model commands replace
  // it with a number of their own.
  uint32_t kind = 43;
  if (id == ids::kWorkspaceAddMuscle) kind = 44;
  if (id == ids::kWorkspaceAddWrapObject) kind = 45;
  if (id == ids::kWorkspaceAddConstant) kind = 5;
  if (id == ids::kWorkspaceAddScalar) kind = 10;
  folder->CreateMuscleData(list, kind);
  // Done after the creation so that the data bar shows the new element; a folder without a data
  // source is skipped.
  if (VDataSource* source = folder->GetDataSource()) source->UpdateDataBar(folder, false);
}

// The editor of the selected visual's element, when it is of the command's kind: an expression
// value starts from the data of the picked visuals; the data bar shows what the editor changed.
bool VViewWorkspace::EditSelectedElement(uint32_t id) {
  auto* selected = dynamic_cast<VVisualS3d*>(root_->FindSelected());
  VData* data = selected ? selected->GetData() : nullptr;
  if (!data) return false;
  // The command and the element's type must agree: the muscle command on a wrap object ends here
  // without opening an editor.
  const bool fits =
      (id == ids::kWorkspaceEditExpression && dynamic_cast<VDataExpressionValue*>(data)) ||
      (id == ids::kWorkspaceEditMuscle && dynamic_cast<VDataMuscle*>(data)) ||
      (id == ids::kWorkspaceEditWrapObject && dynamic_cast<VDataWrapObject*>(data));
  if (!fits) return false;
  VTreeNode* folder = selected->GetDataFolder();
  std::vector<VData*> list;
  for (VVisualS3d* visual : selection_) visual->CollectData(list);
  // The folder and the address of the list are passed as plain integers. The list is a local
  // variable, so its address is valid only until this function returns. An answer of 0 skips the
  // data bar update.
  if (data->Edit(reinterpret_cast<intptr_t>(folder), reinterpret_cast<intptr_t>(&list)) == 0)
    return false;
  if (folder) {
    if (VDataSource* source = folder->GetDataSource()) source->UpdateDataBar(folder, false);
  }
  return true;
}

// "Virtual Marker" of the model-building dialogs: the name and the percentages in tenths, the
// second only for a dual marker.
std::optional<VViewWorkspace::SVirtualMarkerAnswer> VViewWorkspace::AskVirtualMarkerSettings(
    const std::string& name, int16_t percent1, int16_t percent2, bool dual, plat::Handle parent) {
  VDlgVirtualMarkerSettings dialog(name, percent1, percent2, dual, parent);
  if (dialog.do_modal() != plat::dlg::kIdOk) return std::nullopt;
  // The dialog holds each percentage to +-3276.0, so its tenths fit 16 bits.
  auto tenths = [](int32_t value) {
    // Clamps before narrowing: 40000 would become 32767 instead of wrapping round to -25536.
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
  };
  SVirtualMarkerAnswer answer;
  answer.name = dialog.GetName();
  answer.percent1 = tenths(dialog.GetPercent1());
  // Without `dual` the second percentage goes back as it came in, so callers can pass on both
  // values without a special case.
  answer.percent2 = dual ? tenths(dialog.GetPercent2()) : percent2;
  return answer;
}
