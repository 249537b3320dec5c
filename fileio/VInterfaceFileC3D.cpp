#include "fileio/VInterfaceFileC3D.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <typeinfo>
#include <utility>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDataTimeVectorTriple.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSubject.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorTriple.h"
#include "fileio/VFileManager.h"
#include "fileio/c3d/VC3DFileInput.h"
#include "fileio/c3d/VC3DParameterSection.h"
#include "foundation/PathUtilities.h"
#include "foundation/VFilenameWin.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamError.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace et = element_type;
namespace ids = resources::ids;

namespace {

// Whether the file opens for reading and writing.
bool OpensForWriting(const std::string& path) {
  const int fd = ::open(plat::files::native_path(path).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

VUnit* UnitOf(const std::string& text) {
  VUnit* unit = VUnitManager::Instance().FindUnit(text);
  return unit ? unit : VUnitManager::GetDefaultUnit();
}

VUnit* UnitOr(VUnit* unit) { return unit ? unit : VUnitManager::GetDefaultUnit(); }

// A loop made once for each width of register the processor may have, the widest it has taken.
#if defined(__x86_64__)
#define WIDEST_REGISTERS [[gnu::target_clones("avx512f", "avx2", "default")]]
#else
#define WIDEST_REGISTERS
#endif

// Numbers of a file turned into base units as samples store them, each number i as VUnit::ToBase
// turns it in a unit of scale scales[i] and offset offsets[i], then made a float. One loop that
// runs over several numbers at a time, in as wide registers as the processor has: every width
// divides, adds and rounds alike.
WIDEST_REGISTERS void ToBaseSamples(const float* numbers, const double* scales,
                                    const double* offsets, float* out, size_t count) {
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<float>(static_cast<double>(numbers[i]) / scales[i] + offsets[i]);
}

// A channel's numbers, `stride` apart among those of the other channels, turned into base units
// of the unit as VUnit::ToBase turns them, into `out`.
WIDEST_REGISTERS void ChannelToBase(const float* numbers, size_t stride, const VUnit& unit,
                                    double* out, size_t count) {
  const double scale = unit.GetScale();
  const double offset = unit.GetOffset();
  if (scale == 1.0) {
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<double>(numbers[i * stride]) + offset;
    return;
  }
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<double>(numbers[i * stride]) / scale + offset;
}

// Whether ToBase in the unit keeps the order of the file's numbers (a float before another in base
// units is not after it), keeps the finite ones finite and the others not, and gives no -0: then
// the extremes of numbers turned into base units are the extremes of the file's numbers turned.
bool OrderKeeping(const VUnit& unit) {
  const double scale = unit.GetScale();
  const double offset = unit.GetOffset();
  const double largest = std::numeric_limits<float>::max();
  return scale > 0.0 && std::isfinite(scale) && std::isfinite(offset) &&
         !(offset == 0.0 && std::signbit(offset)) && std::isfinite(largest / scale + offset) &&
         std::isfinite(-largest / scale + offset);
}

// Whether the unit measures what the unit of the symbol measures (kN and N, Nmm and Nm).
bool IsQuantityOf(const VUnit* unit, const std::string& symbol) {
  const VUnit* reference = VUnitManager::Instance().FindUnit(symbol);
  return unit && reference && unit != VUnitManager::GetDefaultUnit() &&
         unit->GetQuantityCode() == reference->GetQuantityCode() &&
         unit->GetQuantityName() == reference->GetQuantityName();
}

std::string Unlabelled() { return plat::res::load_string(ids::kC3DUnlabelled); }

// A frame or sample index as the series store it; false for one beyond their range.
bool ToIndex(uint64_t index, int32_t& out) {
  if (index > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  out = static_cast<int32_t>(index);
  return true;
}

// The room for the analogue samples an import keeps between blocks, shared by the imports of
// the process, one C3D file being read at a time: an import borrows it and gives it back, so that
// the memory is taken once rather than afresh at every import.
std::vector<float>& SharedKeptSamples() {
  static std::vector<float> kept;
  return kept;
}

VTreeNode* AddFolder(VTreeNode& parent, uint32_t type) {
  VRef<VTreeNode> folder = MakeRef<VTreeNode>(type);
  parent.AddChild(folder.get(), true);
  return folder.get();
}

// A path's folder with its final separator; empty when it has none after its first character.
}  // namespace

VInterfaceFileC3D::VInterfaceFileC3D() {
  SetFilterText(ids::kFilterC3D);
  keep_power_components_ = VPreferences::Instance().three_power_components != 0;
  SetKeepPowerComponents(keep_power_components_);
}

VInterfaceFileC3D::VInterfaceFileC3D(const VInterfaceFileC3D& other)
    : VInterfaceFile(other), VFileC3D() {
  keep_power_components_ = other.keep_power_components_;
  SetKeepPowerComponents(keep_power_components_);
  CopyFrom(other);
}

VInterfaceFileC3D::~VInterfaceFileC3D() = default;

std::unique_ptr<VInterface> VInterfaceFileC3D::Clone() const {
  auto clone = std::unique_ptr<VInterfaceFileC3D>(new VInterfaceFileC3D(*this));
  clone->SetPath(GetPath());
  clone->SetNodeFilePath(GetNodeFilePath());
  return clone;
}

void VInterfaceFileC3D::CopyFrom(const VInterfaceFileC3D& other) {
  CloseFile();
  open_failed_ = false;
  VInterfaceFile::SetPath(other.GetPath());
}

void VInterfaceFileC3D::SetPath(const std::string& path) {
  if (path == GetPath()) return;
  CloseFile();
  open_failed_ = false;
  VInterfaceFile::SetPath(path);
}

bool VInterfaceFileC3D::OpenFile() {
  if (file_ && open_path_ != GetPath()) {
    CloseFile();
    open_failed_ = false;
  }
  if (!open_failed_ && !file_) {
    auto input = std::make_unique<VC3DFileInput>(plat::files::native_path(GetPath()));
    if (input->IsOpen() && FileOpens()) {
      file_ = std::move(input);
      open_path_ = GetPath();
      // Only a file this program could also write counts as read for the reload question.
      if (OpensForWriting(GetPath())) {
        NoteFileStatus(GetPath());
      }
    } else {
      open_failed_ = true;
    }
  }
  return !open_failed_ && file_ != nullptr;
}

void VInterfaceFileC3D::CloseFile() {
  file_.reset();
  open_path_.clear();
}

bool VInterfaceFileC3D::CanRead(const std::string& path, bool) {
  const std::string previous = GetPath();
  const FileStamp previous_stamp = GetFileStamp();
  SetPath(path);
  bool valid = false;
  if (OpenFile()) valid = ReadHeader(*file_);
  CloseFile();
  SetPath(previous);
  SetFileStamp(previous_stamp);
  return valid;
}

// ---------------------------------------------------------------- import

void VInterfaceFileC3D::BuildTrialFolders(VTreeNode& folder) {
  AddFolder(folder, et::kMovies);
  AddFolder(folder, et::kTrajectories);
  AddFolder(folder, et::kDisplaySets);
  VTreeNode* kinetic = AddFolder(folder, et::kKineticData);
  AddFolder(*kinetic, et::kReactions);
  AddFolder(*kinetic, et::kPowers);
  AddFolder(*kinetic, et::kMoments);
  AddFolder(*kinetic, et::kForces);
  VTreeNode* kinematic = AddFolder(folder, et::kKinematicData);
  AddFolder(*kinematic, et::kScalars);
  AddFolder(*kinematic, et::kAngles);
}

void VInterfaceFileC3D::ClearImportState() {
  subjects_.clear();
  category_folders_.clear();
  contexts_by_label_.clear();
  contexts_.clear();
  events_.clear();
  points_.clear();
  uncut_names_.clear();
  analogue_.clear();
  analysis_.clear();
  plates_to_check_.clear();
  keep_points_ = keep_analogue_ = -1;
  plate_entries_.clear();
  point_entries_.clear();
  point_scalars_.clear();
  channel_entries_.clear();
  frame_scales_.clear();
  frame_offsets_.clear();
  frame_samples_.clear();
  vector_runs_.clear();
  scalar_runs_.clear();
  open_length_ = 0;
  kept_samples_.clear();
  kept_channel_count_ = 0;
  plate_parts_.clear();
  channel_values_.clear();
  held_frames_ = 0;
  analogue_shift_ = 0;
}

int32_t VInterfaceFileC3D::Import(VTreeNode& folder) {
  int32_t result = 0;
  if (folder.GetDisplayName() == GetFileName()) {
    trial_ = &folder;
    ClearImportState();
    // The shared room for kept samples is this import's until it ends, however it ends.
    kept_samples_.swap(SharedKeptSamples());
    struct GiveBack {
      std::vector<float>& kept;
      ~GiveBack() {
        kept.clear();
        if (kept.capacity() >= SharedKeptSamples().capacity()) kept.swap(SharedKeptSamples());
      }
    } give_back{kept_samples_};
    bool unreadable = false;
    // A file too large for the memory there is fails the import like a damaged one; what was
    // read of it is let go.
    try {
      if (OpenFile() && ReadHeader(*file_)) {
        BeginProgress(file_.get(), static_cast<uint64_t>(GetParameterStart()),
                      static_cast<uint64_t>(GetDataStart()));
        BuildTrialFolders(folder);
        AddFolder(folder, et::kAnalogueData);
        AddFolder(folder, et::kForcePlates);
        AddFolder(folder, et::kEvents);
        // A parameter section the reader refuses fails the import with the reader's reason: the
        // trial would stand empty.
        if (const int32_t section = ReadParameterSection(*file_);
            section != VC3DParameterSection::kOk) {
          throw ParameterSectionRefused{section};
        }
        KeepCutNamesApart();

        // One frame lasts 1 / rate in single precision; a file without a rate has no duration.
        const float period = GetPointRate() > 0.0f ? 1.0f / GetPointRate() : 0.0f;
        const uint32_t first = GetFirstFrame();
        const uint32_t last = GetLastFrame();
        VUnit* seconds = UnitOf("s");
        const VRange time_range((static_cast<double>(first) - 1.0) * period,
                                (static_cast<double>(last) - 1.0) * period, seconds);
        const VRange frame_range(first, last);
        for (const Entry& entry : points_) {
          entry.data->SetProperty("TimePeriod", {}, &time_range);
          entry.data->SetProperty("FrameRange", {}, &frame_range);
        }
        const double ratio = GetAnalogRate() > 0.0f && GetPointRate() > 0.0f
                                 ? static_cast<double>(GetAnalogRate()) / GetPointRate()
                                 : 1.0;
        analogue_shift_ = first >= 1 ? GetAnalogSamplesPerFrame() : 0u;
        const double shift = static_cast<double>(analogue_shift_);
        const VRange sample_range(first * ratio - shift, last * ratio - shift);
        for (const Entry& entry : analogue_) {
          entry.data->SetProperty("TimePeriod", {}, &time_range);
          entry.data->SetProperty("FrameRange", {}, &sample_range);
        }
        subjects_.clear();
        category_folders_.clear();
        EndProgress();

        // The movies beside the trial are taken when they are there; the trial names no movie
        // file, so none missing is said.
        if (GetMovieCount() > 0) {
          if (VTreeNode* movies = folder.FindNode(plat::res::load_string(et::kMovies), true)) {
            ImportTrialMovies(GetPath(), ".avi", *movies, true);
            ImportTrialMovies(GetPath(), ".mpg", *movies, true);
          }
        }
        folder.PruneEmptyFolders();

        // A file that no longer opens for its data section fails the import: its series would
        // stand empty. The file read so far stays open for it.
        if (!file_ || !FileOpens()) throw DataSectionUnreadable();
        ReserveSeries();
        BeginProgress(file_.get(), static_cast<uint64_t>(GetDataStart()), 0);
        // A file cut short fails the import: the frames it lacks would show as the trial's
        // data, empty or not, and every result taken from them would mislead.
        if (!ReadDataSection(*file_)) {
          const uint64_t named = GetLastFrame() >= GetFirstFrame()
                                     ? uint64_t{GetLastFrame()} - GetFirstFrame() + 1
                                     : 0;
          throw DataSectionCutShort{GetFramesRead(), named};
        }
        StoreKeptFrames();
        CheckPlateMomentUnits();
        for (const Entry& entry : analogue_) {
          auto* plate = dynamic_cast<VDataTimeForcePlate*>(entry.data.get());
          if (!plate) continue;
          plate->SetZeroWindow(std::min(GetZeroStart(), GetZeroEnd()), GetZeroEnd());
        }
        for (const std::vector<Entry>* entries : {&points_, &analogue_}) {
          for (const Entry& entry : *entries) {
            if (entry.data->HasValue()) entry.data->SetPopulation(1);
          }
        }
        result = 1;
        NoteCorrections();
      } else {
        unreadable = true;
      }
    } catch (const ParameterSectionRefused& refused) {
      // Only the empty folders made for the trial were added; they go again.
      folder.PruneEmptyFolders();
      ClearImportState();
      EndProgress();
      CloseFile();
      trial_ = nullptr;
      not_imported_.clear();
      notes_.clear();
      const uint32_t reason =
          refused.result == VC3DParameterSection::kNoMemory    ? ids::kC3DSectionNoMemory
          : refused.result == VC3DParameterSection::kBadRecord ? ids::kC3DSectionBadRecord
                                                               : ids::kC3DSectionBadFile;
      throw VStreamError(ids::kC3DParameterSectionRefused,
                         plat::res::format_string(ids::kC3DParameterSectionRefused,
                                                  {GetFileName(), plat::res::load_string(reason)}));
    } catch (const DataSectionCutShort& cut) {
      // What was read of it goes: the trial is left as empty as the import found it.
      ClosePointSamples();
      ClearImportState();
      folder.DeleteContents();
      EndProgress();
      CloseFile();
      trial_ = nullptr;
      not_imported_.clear();
      notes_.clear();
      throw VStreamError(
          ids::kC3DDataCutShort,
          plat::res::format_string(ids::kC3DDataCutShort, {GetFileName(), cut.read, cut.named}));
    } catch (const DataSectionUnreadable&) {
      result = 0;
      plat::prompt::message_box(resources::ids::kImportDataSectionFailed, {GetFileName()},
                                plat::prompt::kOk, plat::prompt::kIconWarning);
    } catch (const std::bad_alloc&) {
      notes_.clear();
      ClosePointSamples();
      ClearImportState();
      EndProgress();
      CloseFile();
      trial_ = nullptr;
      throw VStreamError(resources::ids::kOutOfMemory,
                         plat::res::load_string(resources::ids::kOutOfMemory));
    }
    ClearImportState();
    EndProgress();
    CloseFile();
    trial_ = nullptr;
    // A failed import says why it failed; the files beside it and the corrections do not matter
    // then.
    if (result == 0) {
      not_imported_.clear();
      notes_.clear();
    }
    ReportCorrections();
    ReportFilesNotImported();
    // A trial's file read again that is no trial any more (replaced by a file of another kind,
    // or its header not yet written) says so, as Import File says it of such a file.
    if (unreadable && IsReloading()) {
      throw VStreamError(ids::kImportIncompatibleFile,
                         plat::res::load_string(ids::kImportIncompatibleFile) + "\n\n" + GetPath());
    }
  }
  folder.ResolveReferences();
  folder.CalcTemporalParameters(false, true);
  return result;
}

VTreeNode* VInterfaceFileC3D::FindCategoryFolder(const std::string& label, uint32_t folder_type) {
  VTreeNode* owner = trial_;
  if (GetSubjectCount() > 0) {
    if (!UsesPrefixes() && GetSubjectCount() == 1 && subjects_.size() == 1) {
      owner = subjects_.begin()->second;
    } else {
      auto found = subjects_.find(C3DLabelPrefix(label));
      if (found != subjects_.end()) owner = found->second;
    }
  }
  if (!owner) return nullptr;
  // Found once per owner and kind while the parameters are read: only data is added meanwhile.
  const auto key = std::make_pair(owner, folder_type);
  if (auto known = category_folders_.find(key); known != category_folders_.end())
    return known->second;
  VTreeNode* folder = owner->FindNode(plat::res::load_string(folder_type), true);
  return category_folders_[key] = folder ? folder : owner;
}

std::string VInterfaceFileC3D::MakeDataName(const std::string& label) {
  std::string name = C3DLabelBaseName(label);
  name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size()
                                                                 : name.find_first_not_of(' '));
  if (name.empty() || name.front() == '*') return Unlabelled();
  return name;
}

std::string VInterfaceFileC3D::UncutDataName(const std::string& label) {
  std::string name = label.substr(C3DLabelPrefix(label).size());
  const size_t first = name.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : name.substr(first);
}

void VInterfaceFileC3D::KeepCutNamesApart() {
  std::vector<std::pair<VData*, std::string>> renamed;
  for (const auto& [data, uncut] : uncut_names_) {
    const std::string name = data->GetName(false);
    VTreeNode* folder = data->GetOwner(0);
    if (folder == nullptr || uncut.empty() || uncut == name || name == Unlabelled()) continue;
    for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
      VData* other = folder->GetData(i);
      if (other != data && other->GetName(false) == name) {
        renamed.emplace_back(data, uncut);
        break;
      }
    }
  }
  for (const auto& [data, uncut] : renamed) data->SetName(uncut);
  uncut_names_.clear();
}

void VInterfaceFileC3D::OnProgress() { UpdateProgress(); }

void VInterfaceFileC3D::OnSubject(const std::string& name, const std::string& labelPrefix,
                                  const std::string& markerSet, const std::string&,
                                  const std::string&, const std::string&) {
  if (!trial_) return;
  VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
  subject->SetName(name.empty() ? Unlabelled() : name);
  trial_->AddChild(subject.get(), true);
  BuildTrialFolders(*subject);
  category_folders_.clear();
  subjects_[UsesPrefixes() ? labelPrefix : name + ":"] = subject.get();
  if (!markerSet.empty()) {
    if (VTreeNode* display_sets = subject->FindNode(plat::res::load_string(et::kDisplaySets), true))
      ImportMarkerSet(markerSet, *display_sets);
  }
}

int32_t VInterfaceFileC3D::OnEventContext(const std::string& label, const std::string& description,
                                          int32_t iconId) {
  if (!trial_) return -1;
  VTreeNode* events = trial_->FindNode(plat::res::load_string(et::kEvents), true);
  if (!events) events = trial_;
  VRef<VEventContext> context = MakeRef<VEventContext>(label.empty() ? Unlabelled() : label);
  context->SetDescriptionText(description);
  context->SetIconId(static_cast<uint32_t>(iconId));
  events->AddChild(context.get(), true);
  contexts_by_label_[label] = context.get();
  contexts_.push_back(context.get());
  return static_cast<int32_t>(contexts_.size() - 1);
}

void VInterfaceFileC3D::OnEventContextDetail(int32_t contextIndex, uint32_t colour) {
  if (contextIndex < 0 || static_cast<size_t>(contextIndex) >= contexts_.size()) return;
  contexts_[static_cast<size_t>(contextIndex)]->SetColour(colour, false);
}

int32_t VInterfaceFileC3D::OnEvent(const std::string& label, const std::string& contextLabel,
                                   int32_t iconId, bool, const std::string&,
                                   const std::string& description) {
  if (!trial_) return -1;
  auto context = contexts_by_label_.find(contextLabel);
  VTreeNode* owner = context != contexts_by_label_.end() ? context->second : trial_;
  std::string name;
  for (int32_t n = 1;; ++n) {
    name = label + " " + std::to_string(n);
    if (!owner->FindData(name, false, false)) break;
  }
  VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>();
  event->SetName(name);
  event->SetDescriptionText(description);
  event->SetKind(static_cast<uint32_t>(iconId));
  owner->AddData(event.get());
  events_.push_back(event);
  return static_cast<int32_t>(events_.size() - 1);
}

void VInterfaceFileC3D::OnEventTime(int32_t eventIndex, double seconds) {
  if (eventIndex < 0 || static_cast<size_t>(eventIndex) >= events_.size()) return;
  VDataEventInstant* event = events_[static_cast<size_t>(eventIndex)].get();
  if (!event) return;
  event->SetValueAt(0, std::make_unique<VDouble>(seconds, UnitOf("s")), nullptr);
  event->SetPopulation(1);
}

int32_t VInterfaceFileC3D::OnAnalysisValue(const std::string& name, const std::string& subject,
                                           const std::string& context,
                                           const std::string& description) {
  if (name.empty() || !trial_) return -1;
  VTreeNode* owner = trial_;
  if (!subject.empty()) {
    VTreeNode* found = trial_->FindNode(subject, true);
    if (found && found->GetElementType() == et::kSubjectData) owner = found;
  }
  VTreeNode* analysis = nullptr;
  for (int32_t i = 0; i < owner->GetChildCount() && !analysis; ++i) {
    if (owner->GetChild(i)->GetElementType() == et::kAnalysis) analysis = owner->GetChild(i);
  }
  if (!analysis) analysis = AddFolder(*owner, et::kAnalysis);
  VRef<VDataSingleValue> value = MakeRef<VDataSingleValue>();
  value->SetName(context + " " + name);
  value->SetDescriptionText(description);
  analysis->AddData(value.get());
  analysis_.push_back(value);
  return static_cast<int32_t>(analysis_.size() - 1);
}

void VInterfaceFileC3D::OnAnalysisData(int32_t index, float value, const std::string& unit) {
  if (index < 0 || static_cast<size_t>(index) >= analysis_.size()) return;
  VUnit* found = UnitOf(unit);
  VDataSingleValue& entry = *analysis_[static_cast<size_t>(index)];
  entry.AppendValue(std::make_unique<VDouble>(found->ToBase(value), found), nullptr);
  entry.SetPopulation(1);
}

int32_t VInterfaceFileC3D::AddPoint(const std::string& label, uint32_t folder_type,
                                    VRef<VData> data, std::unique_ptr<VType> unit_template,
                                    const std::string& description) {
  VTreeNode* folder = FindCategoryFolder(label, folder_type);
  data->SetName(MakeDataName(label));
  data->SetDescriptionText(description);
  if (folder) folder->AddData(data.get());
  uncut_names_.emplace_back(data.get(), UncutDataName(label));
  points_.push_back({std::move(data), std::move(unit_template)});
  return static_cast<int32_t>(points_.size() - 1);
}

int32_t VInterfaceFileC3D::OnMarker(const VTrajectoryInfo& point, const std::string& pointUnits,
                                    const std::string& description) {
  return AddPoint(point.label, et::kTrajectories, MakeRef<VDataTimeVectors>(),
                  std::make_unique<VVector>(0.0, 0.0, 0.0, UnitOf(pointUnits)), description);
}

int32_t VInterfaceFileC3D::OnScalar(const std::string& label, const std::string& description) {
  return AddPoint(label, et::kScalars, MakeRef<VDataTimeDoubles>(),
                  std::make_unique<VDouble>(0.0, UnitOf(GetPointUnits())), description);
}

int32_t VInterfaceFileC3D::OnAngle(const std::string& label, const std::string& description) {
  return AddPoint(label, et::kAngles, MakeRef<VDataTimeVectors>(),
                  std::make_unique<VVector>(0.0, 0.0, 0.0, UnitOf("deg")), description);
}

int32_t VInterfaceFileC3D::OnPower(const std::string& label, const std::string& powerUnits,
                                   const std::string& description) {
  VUnit* unit = UnitOf(powerUnits);
  if (keep_power_components_) {
    return AddPoint(label, et::kPowers, MakeRef<VDataTimeVectors>(),
                    std::make_unique<VVector>(0.0, 0.0, 0.0, unit), description);
  }
  return AddPoint(label, et::kPowers, MakeRef<VDataTimeDoubles>(),
                  std::make_unique<VDouble>(0.0, unit), description);
}

int32_t VInterfaceFileC3D::OnReaction(const std::string& name, const std::string& forceUnits,
                                      const std::string& momentUnits, const std::string& pointUnits,
                                      const std::string& description) {
  auto triple = std::make_unique<VVectorTriple>();
  triple->SetUnit(UnitOf(forceUnits), 0);
  triple->SetUnit(UnitOf(momentUnits), 1);
  triple->SetUnit(UnitOf(pointUnits), 2);
  return AddPoint(name, et::kReactions, MakeRef<VDataTimeVectorTriple>(), std::move(triple),
                  description);
}

int32_t VInterfaceFileC3D::OnForce(const std::string& label, const std::string& forceUnits,
                                   const std::string& description) {
  return AddPoint(label, et::kForces, MakeRef<VDataTimeVectors>(),
                  std::make_unique<VVector>(0.0, 0.0, 0.0, UnitOf(forceUnits)), description);
}

int32_t VInterfaceFileC3D::OnMoment(const std::string& label, const std::string& momentUnits,
                                    const std::string& description) {
  return AddPoint(label, et::kMoments, MakeRef<VDataTimeVectors>(),
                  std::make_unique<VVector>(0.0, 0.0, 0.0, UnitOf(momentUnits)), description);
}

void VInterfaceFileC3D::OnForcePlatesRefused(int32_t used, int32_t described) {
  plat::prompt::message_box(resources::ids::kC3DPlatesNotDescribed, {used, described},
                            plat::prompt::kOk, plat::prompt::kIconWarning);
}

int32_t VInterfaceFileC3D::OnForcePlate(int32_t plateNumber, const std::array<double, 12>& corners,
                                        const std::array<double, 3>&, const std::string& forceUnit,
                                        const std::string& momentUnit,
                                        const std::string& pointUnits) {
  VUnit* length = UnitOf(pointUnits);
  const double factor = length->ToBase(1.0);
  VVector c[4];
  for (size_t i = 0; i < 4; ++i) {
    c[i] = VVector(corners[3 * i] * factor, corners[3 * i + 1] * factor,
                   corners[3 * i + 2] * factor, length);
  }
  VRef<VDataTimeForcePlate> plate = MakeRef<VDataTimeForcePlate>(0, c[0], c[1], c[2], c[3]);
  plate->SetName(plat::res::load_string(ids::kC3DForcePlateName) + std::to_string(plateNumber));
  if (trial_) {
    VTreeNode* plates = trial_->FindNode(plat::res::load_string(et::kForcePlates), true);
    (plates ? plates : trial_)->AddData(plate.get());
  }
  // A plate's samples are forces and moments whatever its channels hold: channels in volts (a
  // plate of four three-component sensors, or one with a calibration matrix) give newtons, and
  // moments in newtons times the points' length unit.
  VUnit* force = UnitOf(forceUnit);
  if (!IsQuantityOf(force, "N")) force = UnitOf("N");
  VUnit* moment = UnitOf(momentUnit);
  if (!IsQuantityOf(moment, "Nm")) {
    moment = UnitOf(force->GetSymbol() + length->GetSymbol());
    if (!IsQuantityOf(moment, "Nm")) moment = UnitOf("Nm");
  }
  auto triple = std::make_unique<VVectorTriple>();
  triple->SetUnit(force, 0);
  triple->SetUnit(moment, 1);
  triple->SetUnit(length, 2);
  analogue_.push_back({plate, std::move(triple)});
  const int32_t id = static_cast<int32_t>(analogue_.size() - 1);
  if (moment->GetSymbol() != "Nmm") plates_to_check_.push_back(id);
  return id;
}

int32_t VInterfaceFileC3D::OnAnalogChannel(const VAnalogueInfo& channel, const std::string& unit,
                                           const std::string& description) {
  VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
  series->SetName(MakeDataName(channel.label));
  series->SetDescriptionText(description);
  if (trial_) {
    VTreeNode* folder = trial_->FindNode(plat::res::load_string(et::kAnalogueData), true);
    (folder ? folder : trial_)->AddData(series.get());
  }
  uncut_names_.emplace_back(series.get(), UncutDataName(channel.label));
  analogue_.push_back({series, std::make_unique<VDouble>(0.0, UnitOf(unit))});
  return static_cast<int32_t>(analogue_.size() - 1);
}

// ---------------------------------------------------------------- samples

void VInterfaceFileC3D::ResolveEntry(Entry& entry) {
  entry.unit = UnitOr(entry.unit_template->GetUnit());
  // Only the plain classes: a class derived from them may store its samples otherwise.
  VData& data = *entry.data;
  if (typeid(data) == typeid(VDataTimeVectors))
    entry.vectors = static_cast<VDataTimeVectors*>(&data);
  if (typeid(data) == typeid(VDataTimeDoubles))
    entry.doubles = static_cast<VDataTimeDoubles*>(&data);
  if (typeid(data) == typeid(VDataTimeForcePlate)) {
    entry.plate = static_cast<VDataTimeForcePlate*>(&data);
    for (int c = 0; c < 3; ++c) entry.plate_units[c] = UnitOr(entry.unit_template->GetUnit(c));
  }
}

void VInterfaceFileC3D::ReserveSeries() {
  const uint64_t first = GetFirstFrame();
  const uint64_t last = GetLastFrame();
  if (last < first || !file_) return;
  const uint64_t named = last - first + 1;
  // A frame's bytes: four numbers per point, one per analogue sample, each of 4 bytes in a
  // float file and 2 in an integer one. No more frames are set aside than the file can hold.
  const uint64_t number_bytes = IsFloatFormat() ? 4 : 2;
  const uint64_t samples_per_frame = GetAnalogSamplesPerFrame();
  const uint64_t frame_bytes =
      number_bytes * (uint64_t{GetHeaderPointCount()} * 4 +
                      samples_per_frame * static_cast<uint64_t>(GetAnalogChannels().size()));
  const uint64_t length = file_->GetLength();
  const uint64_t start = static_cast<uint64_t>(std::max(GetDataStart(), 0));
  const uint64_t held = frame_bytes > 0 && length > start ? (length - start) / frame_bytes : 0;
  const uint64_t frames = std::min(named, held);
  if (frames == 0) return;
  held_frames_ = first + frames;
  const auto reserve = [](Entry& entry, uint64_t count) {
    if (count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return;
    ResolveEntry(entry);
    if (entry.vectors) entry.vectors->ReserveSamples(static_cast<size_t>(count));
    if (entry.doubles) entry.doubles->ReserveSamples(static_cast<size_t>(count));
    if (entry.plate) entry.plate->ReserveFrames(static_cast<size_t>(count));
  };
  // Series are indexed by frame number (and analogue samples by frame number times samples per
  // frame), so the room reaches the last frame the file holds.
  const uint64_t per_frame = std::max<uint64_t>(samples_per_frame, 1);
  for (Entry& entry : points_) reserve(entry, first + frames);
  for (Entry& entry : analogue_) reserve(entry, (first + frames) * per_frame);
}

void VInterfaceFileC3D::StoreVector(std::vector<Entry>& entries, int32_t id, uint64_t index,
                                    double x, double y, double z) {
  int32_t at = 0;
  if (id < 0 || static_cast<size_t>(id) >= entries.size() || !ToIndex(index, at)) return;
  Entry& entry = entries[static_cast<size_t>(id)];
  if (!entry.unit) [[unlikely]]
    ResolveEntry(entry);
  VUnit* unit = entry.unit;
  const VVector vector(unit->ToBase(x), unit->ToBase(y), unit->ToBase(z), unit);
  if (entry.vectors) [[likely]] {
    entry.vectors->StoreSample(at, vector);
  } else {
    entry.data->SetValueAt(at, std::make_unique<VVector>(vector), nullptr);
  }
}

void VInterfaceFileC3D::StoreDouble(std::vector<Entry>& entries, int32_t id, uint64_t index,
                                    double value) {
  int32_t at = 0;
  if (id < 0 || static_cast<size_t>(id) >= entries.size() || !ToIndex(index, at)) return;
  Entry& entry = entries[static_cast<size_t>(id)];
  if (!entry.unit) [[unlikely]]
    ResolveEntry(entry);
  VUnit* unit = entry.unit;
  if (entry.doubles) [[likely]] {
    entry.doubles->StoreSample(at, unit->ToBase(value), unit);
  } else {
    entry.data->SetValueAt(at, std::make_unique<VDouble>(unit->ToBase(value), unit), nullptr);
  }
}

void VInterfaceFileC3D::OnPointsOfFrame(uint32_t frame, const float* points, size_t count) {
  if (keep_points_ < 0) {
    // Kept whole when every point of a frame goes to a plain series: markers, angles, forces,
    // moments and powers with their components to a vector series, scalars and power magnitudes
    // (the point's z) to a scalar series. A point of no kind stores nothing; reactions, made of
    // three points, are taken sample by sample.
    const std::vector<VTrajectoryInfo>& described = GetPoints();
    keep_points_ = 1;
    point_entries_.assign(described.size(), nullptr);
    point_scalars_.assign(described.size(), 0);
    for (size_t p = 0; p < described.size() && keep_points_ == 1; ++p) {
      const int32_t kind = described[p].kind;
      bool scalar = false;
      switch (kind) {
        case kPointMarker:
        case kPointAngle:
        case kPointForce:
        case kPointMoment:
          break;
        case kPointScalar:
          scalar = true;
          break;
        case kPointPower:
          scalar = !keep_power_components_;
          break;
        case kPointReactionForce:
        case kPointReactionMoment:
        case kPointReactionPoint:
          keep_points_ = 0;
          continue;
        default:
          continue;
      }
      const int32_t id = described[p].id;
      if (id < 0 || static_cast<size_t>(id) >= points_.size()) {
        keep_points_ = 0;
        break;
      }
      Entry& entry = points_[static_cast<size_t>(id)];
      if (!entry.unit) ResolveEntry(entry);
      if (scalar ? !entry.doubles : !entry.vectors) {
        keep_points_ = 0;
        break;
      }
      point_entries_[p] = &entry;
      point_scalars_[p] = scalar ? 1 : 0;
    }
    if (keep_points_ == 1) {
      const size_t points = point_entries_.size();
      frame_scales_.assign(4 * points, 1.0);
      frame_offsets_.assign(4 * points, 0.0);
      frame_samples_.assign(4 * points, 0.0f);
      for (size_t p = 0; p < points; ++p) {
        if (!point_entries_[p]) continue;
        for (size_t c = 0; c < 3; ++c) {
          frame_scales_[4 * p + c] = point_entries_[p]->unit->GetScale();
          frame_offsets_[4 * p + c] = point_entries_[p]->unit->GetOffset();
        }
      }
      PointRun none;
      constexpr double kInfinity = std::numeric_limits<double>::infinity();
      constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
      none.bounds.low = C3Vector(kInfinity, kInfinity, kInfinity);
      none.bounds.high = C3Vector(-kInfinity, -kInfinity, -kInfinity);
      none.file_low = Float4{kFloatInfinity, kFloatInfinity, kFloatInfinity, kFloatInfinity};
      none.file_high = -none.file_low;
      vector_runs_.clear();
      scalar_runs_.clear();
      vector_runs_.reserve(points);
      for (size_t p = 0; p < points; ++p) {
        if (!point_entries_[p]) continue;
        none.point = static_cast<uint32_t>(p);
        none.entry = point_entries_[p];
        none.order_keeping = OrderKeeping(*point_entries_[p]->unit);
        (point_scalars_[p] != 0 ? scalar_runs_ : vector_runs_).push_back(none);
      }
    }
  }
  if (keep_points_ == 0) {
    VFileC3D::OnPointsOfFrame(frame, points, count);
    return;
  }
  int32_t index = 0;
  if (!ToIndex(frame, index)) return;  // a frame beyond the series' range
  const size_t at = static_cast<size_t>(index);
  if (at >= open_length_) {
    // The series are opened at the first frame for the frames the file holds, the frames before
    // the first missing; a file that holds more (analogue samples stored narrower than its
    // header says) opens them further.
    const size_t opened = open_length_;
    constexpr uint64_t kMostFrames = uint64_t{std::numeric_limits<int32_t>::max()} + 1;
    OpenPointSamples(
        static_cast<size_t>(std::max<uint64_t>({at + 1, std::min(held_frames_, kMostFrames),
                                                std::min(2 * uint64_t{opened}, kMostFrames)})));
    if (opened == 0) {
      for (PointRun& run : vector_runs_) std::fill_n(run.vectors, at, VVectorSamples::Missing());
      for (PointRun& run : scalar_runs_) std::fill_n(run.scalars, at, VScalarSamples::Missing());
    }
  }
  count = std::min(count, point_entries_.size());
  const float* samples = frame_samples_.data();
  ToBaseSamples(points, frame_scales_.data(), frame_offsets_.data(), frame_samples_.data(),
                4 * count);
  const auto valid = [](float fourth) {
    return (fourth >= 0.0f && fourth < 32768.0f) || SampleWord(fourth) >= 0;
  };
  const std::array<float, 3> missing_vector = VVectorSamples::Missing();
  for (PointRun& run : vector_runs_) {
    const size_t p = run.point;
    const float* file = points + 4 * p;
    // A point the frame does not hold, or an invalid sample.
    if (p >= count || !valid(file[3])) {
      run.vectors[at] = missing_vector;
      continue;
    }
    std::memcpy(run.vectors + at, samples + 4 * p, sizeof(std::array<float, 3>));
    if (run.count == 0) [[unlikely]] {
      const VUnit& unit = *run.entry->unit;
      run.bounds.first = C3Vector(unit.ToBase(file[0]), unit.ToBase(file[1]), unit.ToBase(file[2]));
    }
    run.count = at + 1;
    if (run.order_keeping) {
      // Only a vector of finite components widens the bounds (x - x is 0 for those alone; the
      // fourth number of a valid sample is finite).
      Float4 numbers;
      std::memcpy(&numbers, file, sizeof(numbers));
      const Float4 zero = numbers - numbers;
      if (zero[0] + zero[1] + zero[2] != 0.0f) continue;
      run.file_low = numbers < run.file_low ? numbers : run.file_low;
      run.file_high = numbers > run.file_high ? numbers : run.file_high;
      continue;
    }
    const VUnit& unit = *run.entry->unit;
    const double x = unit.ToBase(file[0]), y = unit.ToBase(file[1]), z = unit.ToBase(file[2]);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
    VDataTimeVectors::RunBounds& bounds = run.bounds;
    bounds.low =
        C3Vector(std::min(bounds.low.x, x), std::min(bounds.low.y, y), std::min(bounds.low.z, z));
    bounds.high = C3Vector(std::max(bounds.high.x, x), std::max(bounds.high.y, y),
                           std::max(bounds.high.z, z));
    bounds.any_finite = true;
  }
  const float missing_scalar = VScalarSamples::Missing();
  for (PointRun& run : scalar_runs_) {
    const size_t p = run.point;
    const float* file = points + 4 * p;
    if (p >= count || !valid(file[3])) {
      run.scalars[at] = missing_scalar;
      continue;
    }
    // A value that is not finite is stored missing.
    run.count = at + 1;
    if (run.order_keeping) {
      if (!std::isfinite(file[2])) {
        run.scalars[at] = missing_scalar;
        continue;
      }
      run.scalars[at] = samples[4 * p + 2];
      run.file_low[2] = std::min(run.file_low[2], file[2]);
      run.file_high[2] = std::max(run.file_high[2], file[2]);
      continue;
    }
    const double value = run.entry->unit->ToBase(file[2]);
    if (!std::isfinite(value)) {
      run.scalars[at] = missing_scalar;
      continue;
    }
    run.scalars[at] = static_cast<float>(value);
    run.bounds.low.x = std::min(run.bounds.low.x, value);
    run.bounds.high.x = std::max(run.bounds.high.x, value);
    run.bounds.any_finite = true;
  }
}

void VInterfaceFileC3D::OpenPointSamples(size_t length) {
  for (PointRun& run : vector_runs_) run.vectors = run.entry->vectors->OpenSamples(length);
  for (PointRun& run : scalar_runs_) run.scalars = run.entry->doubles->OpenSamples(length);
  open_length_ = length;
}

void VInterfaceFileC3D::OnAnalogOfFrame(uint64_t firstSample, const float* samples,
                                        size_t sampleCount, size_t channelCount) {
  if (keep_analogue_ < 0) {
    // Kept whole when every plain channel's series and every used force plate takes its
    // samples without a value made for each: each plain channel's series by its place in the
    // sample, each plate computed from the samples kept.
    keep_analogue_ = 1;
    plate_entries_.clear();
    for (const SForceplateData& plate : GetForcePlates()) {
      if (!plate.used) continue;
      if (plate.id < 0 || static_cast<size_t>(plate.id) >= analogue_.size()) {
        keep_analogue_ = 0;
        break;
      }
      Entry& entry = analogue_[static_cast<size_t>(plate.id)];
      if (!entry.unit) ResolveEntry(entry);
      if (!entry.plate) {
        keep_analogue_ = 0;
        break;
      }
      plate_entries_.push_back({&plate, &entry});
      // A plate whose moments' unit is not checked after the import keeps its frames as
      // stored until its zero window is set: the offset comes off as they are stored.
      if (std::find(plates_to_check_.begin(), plates_to_check_.end(), plate.id) ==
          plates_to_check_.end())
        entry.plate->RemoveOffsetWhileStoring(std::min(GetZeroStart(), GetZeroEnd()), GetZeroEnd());
    }
    const std::vector<VAnalogueInfo>& channels = GetAnalogChannels();
    channel_entries_.assign(channels.size(), nullptr);
    for (size_t c = 0; keep_analogue_ == 1 && c < channels.size(); ++c) {
      const int32_t id = channels[c].id;
      if (channels[c].kind != kChannelAnalog) continue;
      if (id < 0 || static_cast<size_t>(id) >= analogue_.size()) {
        keep_analogue_ = 0;
        break;
      }
      Entry& entry = analogue_[static_cast<size_t>(id)];
      if (!entry.unit) ResolveEntry(entry);
      if (!entry.doubles) keep_analogue_ = 0;
      channel_entries_[c] = &entry;
    }
  }
  if (keep_analogue_ == 0 || channelCount > channel_entries_.size()) {
    VFileC3D::OnAnalogOfFrame(firstSample, samples, sampleCount, channelCount);
    return;
  }
  const size_t kept = kept_channel_count_ > 0 ? kept_samples_.size() / kept_channel_count_ : 0;
  if (kept > 0 && (channelCount != kept_channel_count_ || firstSample != kept_first_sample_ + kept))
    StoreKeptSamples();
  if (kept_samples_.empty()) {
    kept_first_sample_ = firstSample;
    // Room for a whole block at once, rather than grown again and again as frames come.
    kept_samples_.reserve(kKeptNumbers + sampleCount * channelCount);
  }
  kept_channel_count_ = channelCount;
  kept_samples_.insert(kept_samples_.end(), samples, samples + sampleCount * channelCount);
  if (kept_samples_.size() >= kKeptNumbers) StoreKeptSamples();
}

void VInterfaceFileC3D::StoreKeptFrames() {
  ClosePointSamples();
  StoreKeptSamples();
}

void VInterfaceFileC3D::ClosePointSamples() {
  // The extremes of the file's numbers turned into base units are those of the numbers turned.
  const auto turned = [](PointRun& run) {
    if (!run.order_keeping ||
        !(run.file_low[0] <= run.file_high[0] || run.file_low[2] <= run.file_high[2]))
      return;
    const VUnit& unit = *run.entry->unit;
    run.bounds.low = C3Vector(unit.ToBase(run.file_low[0]), unit.ToBase(run.file_low[1]),
                              unit.ToBase(run.file_low[2]));
    run.bounds.high = C3Vector(unit.ToBase(run.file_high[0]), unit.ToBase(run.file_high[1]),
                               unit.ToBase(run.file_high[2]));
    run.bounds.any_finite = true;
  };
  for (PointRun& run : vector_runs_) {
    if (run.vectors) {
      turned(run);
      run.entry->vectors->CloseSamples(run.count, run.bounds, run.entry->unit);
    }
    run.vectors = nullptr;
  }
  for (PointRun& run : scalar_runs_) {
    if (run.scalars) {
      turned(run);
      // A scalar's range is that of the point's z.
      if (run.order_keeping && run.bounds.any_finite) {
        run.bounds.low.x = run.bounds.low.z;
        run.bounds.high.x = run.bounds.high.z;
      }
      run.entry->doubles->CloseSamples(run.count, run.bounds.any_finite, run.bounds.low.x,
                                       run.bounds.high.x, run.entry->unit);
    }
    run.scalars = nullptr;
  }
  open_length_ = 0;
}

void VInterfaceFileC3D::StoreKeptSamples() {
  // Each plain channel's run, as OnAnalogFrame would store it: numbered from the trial's first
  // sample, those before it left out.
  const size_t samples = kept_channel_count_ > 0 ? kept_samples_.size() / kept_channel_count_ : 0;
  const size_t skipped =
      kept_first_sample_ < analogue_shift_
          ? static_cast<size_t>(std::min<uint64_t>(analogue_shift_ - kept_first_sample_, samples))
          : 0;
  const size_t stored = samples - skipped;
  const uint64_t from = kept_first_sample_ + skipped - analogue_shift_;
  int32_t first = 0;
  if (stored > 0 && ToIndex(from + stored - 1, first) && ToIndex(from, first)) {
    channel_values_.resize(stored);
    for (size_t c = 0; c < kept_channel_count_; ++c) {
      Entry* entry = channel_entries_[c];
      if (!entry) continue;
      ChannelToBase(kept_samples_.data() + skipped * kept_channel_count_ + c, kept_channel_count_,
                    *entry->unit, channel_values_.data(), stored);
      entry->doubles->StoreSamples(first, channel_values_.data(), stored, entry->unit);
    }
    // Each plate's run, as OnForcePlateFrame would store it sample after sample.
    plate_parts_.resize(6 * stored);
    for (const auto& [plate, entry] : plate_entries_) {
      C3Vector last_point;
      VUnit* const* units = entry->plate_units;
      ComputeForcePlateRun(
          *plate, kept_samples_.data() + skipped * kept_channel_count_, kept_channel_count_, stored,
          {units[0]->GetScale(), units[0]->GetOffset()},
          {units[1]->GetScale(), units[1]->GetOffset()}, plate_parts_.data(), last_point);
      const C3Vector point(units[2]->ToBase(last_point.x), units[2]->ToBase(last_point.y),
                           units[2]->ToBase(last_point.z));
      entry->plate->StoreFrames(first, plate_parts_.data(), units[0], units[1], stored, point,
                                units[2]);
    }
  }
  kept_samples_.clear();
}

void VInterfaceFileC3D::OnMarkerFrame(int32_t id, uint32_t frame, double x, double y, double z,
                                      int32_t, float) {
  StoreVector(points_, id, frame, x, y, z);
}

void VInterfaceFileC3D::OnScalarFrame(int32_t id, uint32_t frame, double value) {
  StoreDouble(points_, id, frame, value);
}

void VInterfaceFileC3D::OnPowerMagnitudeFrame(int32_t id, uint32_t frame, double value) {
  StoreDouble(points_, id, frame, value);
}

void VInterfaceFileC3D::OnAngleFrame(int32_t id, uint32_t frame, double x, double y, double z) {
  StoreVector(points_, id, frame, x, y, z);
}

void VInterfaceFileC3D::OnPowerFrame(int32_t id, uint32_t frame, double x, double y, double z) {
  StoreVector(points_, id, frame, x, y, z);
}

void VInterfaceFileC3D::OnForceFrame(int32_t id, uint32_t frame, double x, double y, double z) {
  StoreVector(points_, id, frame, x, y, z);
}

void VInterfaceFileC3D::OnMomentFrame(int32_t id, uint32_t frame, double x, double y, double z) {
  StoreVector(points_, id, frame, x, y, z);
}

void VInterfaceFileC3D::OnAnalogFrame(int32_t id, uint64_t sample, double value) {
  if (sample < analogue_shift_) return;
  StoreDouble(analogue_, id, sample - analogue_shift_, value);
}

namespace {

// A (force, moment, point) triple in base units from raw values in the template's units.
std::unique_ptr<VVectorTriple> MakeTriple(const VType& unit_template, const double (&raw)[9]) {
  VVector parts[3];
  for (int c = 0; c < 3; ++c) {
    VUnit* unit = UnitOr(unit_template.GetUnit(c));
    parts[c] = VVector(unit->ToBase(raw[3 * c]), unit->ToBase(raw[3 * c + 1]),
                       unit->ToBase(raw[3 * c + 2]), unit);
  }
  return std::make_unique<VVectorTriple>(parts[0], parts[1], parts[2]);
}

}  // namespace

void VInterfaceFileC3D::OnReactionFrame(int32_t id, uint32_t frame,
                                        const std::array<double, 9>& values) {
  int32_t at = 0;
  if (id < 0 || static_cast<size_t>(id) >= points_.size() || !ToIndex(frame, at)) return;
  Entry& entry = points_[static_cast<size_t>(id)];
  double raw[9];
  std::copy(values.begin(), values.end(), raw);
  entry.data->SetValueAt(at, MakeTriple(*entry.unit_template, raw), nullptr);
}

void VInterfaceFileC3D::OnForcePlateFrame(int32_t id, uint64_t sample, const C3Matrix& block) {
  int32_t at = 0;
  if (id < 0 || static_cast<size_t>(id) >= analogue_.size() || sample < analogue_shift_ ||
      !ToIndex(sample - analogue_shift_, at))
    return;
  Entry& entry = analogue_[static_cast<size_t>(id)];
  if (!entry.unit) [[unlikely]]
    ResolveEntry(entry);
  if (entry.plate) [[likely]] {
    // The triple MakeTriple would make, stored without making it.
    VUnit* const* units = entry.plate_units;
    C3Vector parts[3];
    for (int row = 0; row < 3; ++row) {
      parts[row] = C3Vector(units[row]->ToBase(block[row][0]), units[row]->ToBase(block[row][1]),
                            units[row]->ToBase(block[row][2]));
    }
    entry.plate->StoreFrame(at, parts[0], units[0], parts[1], units[1], parts[2], units[2]);
    return;
  }
  double raw[9];
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c) raw[3 * row + c] = block[row][c];
  }
  entry.data->SetValueAt(at, MakeTriple(*entry.unit_template, raw), nullptr);
}

void VInterfaceFileC3D::CheckPlateMomentUnits() {
  VUnit* nmm = UnitOf("Nmm");
  for (int32_t id : plates_to_check_) {
    if (id < 0 || static_cast<size_t>(id) >= analogue_.size()) continue;
    Entry& entry = analogue_[static_cast<size_t>(id)];
    auto* plate = dynamic_cast<VDataTimeForcePlate*>(entry.data.get());
    if (!plate) continue;
    // Samples before the plate's first value hold none, so the walk starts at the first sample.
    int32_t inside = 0;
    int32_t outside = 0;
    plate->CountForcePoints(kPlateCheckMinimumForce, inside, outside);
    if (outside <= inside) continue;
    VUnit* declared = UnitOr(entry.unit_template->GetUnit(1));
    plate->ScaleMoments(nmm->ToBase(1.0) / declared->ToBase(1.0), nmm);
  }
}

// ---------------------------------------------------------------- files beside the trial

bool VInterfaceFileC3D::ImportMarkerSet(const std::string& marker_set, VTreeNode& display_sets) {
  if (marker_set.empty()) return false;
  // Beside the trial, whatever folder the marker set was named in; a trial at the root of the
  // file system counts as having no folder.
  const std::string folder = GetPathFolder(GetPath());
  std::string path = (folder.size() > 1 ? folder : std::string()) + GetFileNamePart(marker_set);
  if (path.find('.') == std::string::npos) {
    path += ".mkr";
  } else if (path.back() == '.') {
    path += "mkr";
  }
  // Only a file that opens can be imported: no importer is asked about one that does not.
  std::unique_ptr<VInterface> importer =
      FileOpens(path) ? VFileManager::FindInterface(path, false) : nullptr;
  if (importer) {
    VOperationDataLoad operation(&display_sets, std::move(importer));
    operation.Redo();
    if (operation.GetResult() != 0) return true;
  }
  not_imported_.push_back(GetFileNamePart(path));
  return false;
}

void VInterfaceFileC3D::NoteCorrections() {
  if (GetUsedPointCount() > GetPointCount()) {
    notes_.push_back(plat::res::format_string(
        ids::kC3DPointCountCorrected,
        {GetUsedPointCount(), static_cast<int32_t>(GetHeaderPointCount()), GetPointCount()}));
  }
  if (!GetAnalogChannels().empty() && GetStatedAnalogRate() > 0.0f &&
      GetStatedAnalogRate() != GetAnalogRate()) {
    notes_.push_back(plat::res::format_string(
        ids::kC3DAnalogRateCorrected,
        {GetStatedAnalogRate(), static_cast<int32_t>(GetAnalogSamplesPerFrame()), GetPointRate(),
         GetAnalogRate()}));
  }
}

void VInterfaceFileC3D::ReportCorrections() {
  if (notes_.empty()) return;
  std::string lines;
  for (const std::string& note : notes_) lines += note + "\n";
  notes_.clear();
  plat::prompt::message_box(ids::kC3DReadWithCorrections, {GetFileName(), lines}, plat::prompt::kOk,
                            plat::prompt::kIconWarning);
}

void VInterfaceFileC3D::ReportFilesNotImported() {
  // Each missing file is said once, at the trial's import: a reload of it does not say it again,
  // also in a report opened since.
  if (IsReloading()) not_imported_.clear();
  std::string names;
  for (const std::string& name : not_imported_) {
    if (said_not_imported_.insert(name).second) names += name + "\n";
  }
  not_imported_.clear();
  if (names.empty()) return;
  plat::prompt::message_box(resources::ids::kImportBesideTrialFailed, {GetFileName(), names},
                            plat::prompt::kOk, plat::prompt::kIconWarning);
}

int32_t VInterfaceFileC3D::ImportTrialMovies(const std::string& trial_path,
                                             const std::string& extension, VTreeNode& movies,
                                             bool with_movie_info) {
  VFilenameWin trial(trial_path);
  trial.SetExtension(extension);
  std::vector<VFilenameWin> files;
  trial.FindMatchingFiles(files);
  const std::string trial_name = trial.GetName();
  int32_t imported = 0;
  for (const VFilenameWin& file : files) {
    const std::string movie_name = file.GetName();
    const bool numbered = movie_name.rfind(trial_name + ".", 0) == 0;
    if (!numbered && movie_name != trial_name) continue;
    if (numbered && movie_name.find(".overlay", trial_name.size()) != std::string::npos) continue;
    const std::string full_path = file.GetFullPath();
    std::unique_ptr<VInterface> importer = VFileManager::FindInterface(full_path, false);
    if (!importer) continue;
    auto* file_importer = dynamic_cast<VInterfaceFile*>(importer.get());
    if (!file_importer || !file_importer->FileOpens()) continue;
    const std::string imported_name = file_importer->GetFileName();
    VOperationDataLoad operation(&movies, std::move(importer));
    operation.Redo();
    // A file of a movie's name that is no movie is said, not shown as the trial's movie.
    if (operation.GetResult() == 0) {
      not_imported_.push_back(GetFileNamePart(full_path));
      continue;
    }
    ++imported;
    if (!with_movie_info || GetMovieCount() <= 0) continue;
    auto* movie = dynamic_cast<VDataMovie*>(movies.FindData(imported_name, false, false));
    if (!movie) continue;
    // The movie's delay: the one of its MOVIE_ID (the part of its name after the trial's name),
    // else the first.
    std::string movie_id = movie_name;
    if (numbered) {
      movie_id = movie_name.substr(trial_name.size() + 1);
      movie_id = movie_id.substr(0, movie_id.find('.'));
    }
    double delay = GetMovieDelays()[0];
    const std::vector<std::string>& ids = GetMovieIds();
    for (size_t i = 0; i < ids.size() && i < GetMovieDelays().size(); ++i) {
      if (ids[i] == movie_id) {
        delay = GetMovieDelays()[i];
        break;
      }
    }
    movie->SetTimeOffset(delay);
  }
  return imported;
}

// ---------------------------------------------------------------- report streams

bool VInterfaceFileC3D::WriteTo(VObjectStreamer& stream, VTreeNode& folder) {
  stream.WriteByte(kC3DBlockVersion);
  WritePathAndTime(stream, folder);
  WriteBaseBlock(stream);
  return false;
}

void VInterfaceFileC3D::ReadFrom(VObjectStreamer& stream, VTreeNode&) {
  if (stream.GetBuildNumber() < kFirstBuildWithBlock) return;
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != kC3DBlockVersion) stream.FailUnknownVersion(version);
  ReadPathAndTime(stream);
  if (version == kC3DBlockVersion) ReadBaseBlock(stream);
}
