#include "prefstore/VPreferences.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "foundation/VExceptionServices.h"
#include "platform/base/AsciiCase.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/store/Registry.h"
#include "platform/sys/Process.h"
#include "prefstore/SCharFormat.h"
#include "prefstore/SPreference.h"
#include "prefstore/VPreferenceStorage.h"
#include "resources/strings/PrefsStrings.h"

namespace {

namespace ids = resources::ids;

std::unique_ptr<VPreferences> g_instance;
VPreferences::Role g_role = VPreferences::Role::kAuthoring;
std::string g_program_folder;
std::string g_user_folder;

// A temporal setting is read from a preference file through a buffer of 256 characters.
constexpr size_t kTemporalIniLimit = 255;

// The temporal settings in the order they are read and written.
struct TemporalKey {
  const char* name;
  std::string VPreferences::*member;
};
const TemporalKey kTemporalKeys[] = {
    {"CadenceUnit", &VPreferences::cadence_unit},
    {"FootEventUnit", &VPreferences::foot_event_unit},
    {"SpeedUnit", &VPreferences::speed_unit},
    {"SupportUnit", &VPreferences::support_unit},
    {"StrideStepLengthUnit", &VPreferences::stride_step_length_unit},
    {"StepTimeUnit", &VPreferences::step_time_unit},
    {"LeftFootMarker", &VPreferences::left_foot_marker},
    {"RightFootMarker", &VPreferences::right_foot_marker},
};

// While the store exists, exceptions ask it whether to show themselves.
class StoreExceptionServices : public VExceptionServices {
 public:
  int32_t GetNotifyFileNotFound() const override {
    return g_instance ? g_instance->notify_file_not_found
                      : VExceptionServices::GetNotifyFileNotFound();
  }
  bool IsViewer() const override { return g_role == VPreferences::Role::kViewer; }
};
StoreExceptionServices g_exception_services;

plat::prompt::FileRequest PreferenceFileRequest(const std::string& folder) {
  plat::prompt::FileRequest request;
  request.default_extension = "ini";
  request.filter = plat::res::load_string(ids::kPrefsFileFilter);
  request.initial_folder = folder;
  request.flags = plat::prompt::kFileHideReadOnly;
  return request;
}

}  // namespace

VPreferences& VPreferences::Instance() {
  if (!g_instance) g_instance.reset(new VPreferences());
  return *g_instance;
}

void VPreferences::DeleteInstance() { g_instance.reset(); }

void VPreferences::SetRole(Role role) { g_role = role; }
VPreferences::Role VPreferences::GetRole() { return g_role; }
void VPreferences::SetProgramFolder(std::string folder) { g_program_folder = std::move(folder); }
void VPreferences::SetUserFolder(std::string folder) { g_user_folder = std::move(folder); }

VPreferences::VPreferences() {
  Load(std::string());
  VExceptionServices::Install(&g_exception_services);
}

VPreferences::~VPreferences() {
  if (&VExceptionServices::Get() == &g_exception_services) VExceptionServices::Install(nullptr);
  FreeLists();
}

void VPreferences::DetermineFiles() {
  program_folder_ = g_program_folder;
  if (program_folder_.empty()) {
    const std::string program = plat::sys::program_path();
    const size_t slash = program.find_last_of('/');
    program_folder_ = slash == std::string::npos ? std::string() : program.substr(0, slash);
  }
  while (program_folder_.size() > 1 && program_folder_.back() == '/') program_folder_.pop_back();
  user_folder_ = g_user_folder;
  while (user_folder_.size() > 1 && user_folder_.back() == '/') user_folder_.pop_back();
  home_folder_.clear();
  if (!user_folder_.empty()) {
    const char* home = std::getenv("HOME");
    home_folder_ = home != nullptr && home[0] == '/' ? std::string(home) : user_folder_;
  }
}

void VPreferences::Load(const std::string& ini_path) {
  // Loading again replaces what an earlier load built.
  FreeLists();
  DetermineFiles();
  SetDefaults();
  if (GetRole() == Role::kAuthoring) ReadTemporalPrefs(ini_path);
  MakeItems(ini_path);
  ReadVariableRanges();
  ReadNormalisationInfo();
  text_object_context_colour = text_data_object_colour;
  SelectCurrentOrFirstScheme();
  ReadDefaultParameters();
}

void VPreferences::Save(int32_t key_id) {
  {
    // One write of the registry for the whole set.
    plat::store::Registry::Batch batch(VPreferenceStorage::Profile().registry());
    // The whole set is written as this program changed it, over what the person's other
    // programs stored meanwhile: a value this program left as it read it is not written back.
    for (const auto& item : items_) {
      if (key_id == 0 ? item->ChangedSinceStored() : item->GetKeyId() == key_id)
        item->Write(std::string());
    }
    batch.commit();
  }
  WriteNormalisationInfo();
}

void VPreferences::ReadSettingsAgain() {
  for (const auto& item : items_) item->TakeInStored();
  for (size_t i = 0; i < std::size(kTemporalKeys); ++i) {
    std::string& value = this->*kTemporalKeys[i].member;
    if (!temporal_stored_[i] || *temporal_stored_[i] != value) continue;
    value = VPreferenceStorage::ReadString(std::string(), kTemporalSection, kTemporalKeys[i].name,
                                           value);
    temporal_stored_[i] = value;
  }
  SelectCurrentNormScheme();
}

void VPreferences::SelectCurrentOrFirstScheme() {
  if (SelectCurrentNormScheme() || norm_schemes_.empty()) return;
  default_norm_scheme = norm_schemes_.front()->name;
  SelectCurrentNormScheme();
  // The first scheme stands in for this run only: the name stored (a scheme of a list file
  // damaged or of another folder's lists, as the viewer of an exported report reads them) is
  // not written over when the settings are saved, and comes back with the scheme.
  if (SPreference* item = FindItem(static_cast<int32_t>(ids::kPrefsDefaultNormScheme)))
    item->TakeAsUnchanged();
}

void VPreferences::FreeLists() {
  items_.clear();
  var_ranges_.clear();
  norm_schemes_.clear();
  parameter_names_.clear();
  parameter_translations_.clear();
}

void VPreferences::ReadTemporalPrefs(const std::string& ini_path) {
  for (size_t i = 0; i < std::size(kTemporalKeys); ++i) {
    std::string& value = this->*kTemporalKeys[i].member;
    value = VPreferenceStorage::ReadString(ini_path, kTemporalSection, kTemporalKeys[i].name, value,
                                           kTemporalIniLimit);
    // Values read from a preference file are not the registry's.
    temporal_stored_[i] = ini_path.empty() ? std::optional<std::string>(value) : std::nullopt;
  }
}

void VPreferences::WriteTemporalPrefs(const std::string& ini_path) {
  std::optional<plat::store::Registry::Batch> batch;
  if (ini_path.empty()) batch.emplace(VPreferenceStorage::Profile().registry());
  for (size_t i = 0; i < std::size(kTemporalKeys); ++i) {
    const std::string& value = this->*kTemporalKeys[i].member;
    // The registry takes what this program changed, as Save does.
    if (ini_path.empty() && temporal_stored_[i] == value) continue;
    VPreferenceStorage::WriteString(ini_path, kTemporalSection, kTemporalKeys[i].name, value);
    if (ini_path.empty()) temporal_stored_[i] = value;
  }
}

void VPreferences::ExportToFile() {
  plat::prompt::FileRequest request = PreferenceFileRequest(program_folder_);
  request.save = true;
  plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return;
  const std::string path = answer.path();
  // A place that cannot take the file (a folder that is gone, a read-only installation) is
  // said, rather than the file seeming saved.
  if (!std::ofstream(path, std::ios::app)) {
    plat::prompt::message_box(ids::kPrefsFileNotWritten, {path}, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  for (const auto& item : items_) item->Write(path);
  if (GetRole() == Role::kAuthoring) WriteTemporalPrefs(path);
}

namespace {

// Whether a preference file has the section of the items or of the temporal settings.
bool HoldsPreferences(const std::string& path) {
  const plat::store::IniFile file(path);
  for (const std::string& name : file.section_names()) {
    if (plat::ascii_equal_ignoring_case(name, SPreference::SectionName()) ||
        plat::ascii_equal_ignoring_case(name, VPreferences::kTemporalSection))
      return true;
  }
  return false;
}

}  // namespace

bool VPreferences::ImportFromFile() {
  plat::prompt::FileRequest request = PreferenceFileRequest(program_folder_);
  request.flags |= plat::prompt::kFileMustExist;
  plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return false;
  const std::string path = answer.path();
  // A file without the preferences' sections (another program's file, one cut short before
  // them) would reset every setting to its default: it is refused, the settings left alone.
  if (!HoldsPreferences(path)) {
    plat::prompt::message_box(ids::kPrefsFileHoldsNone, {path}, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return false;
  }
  const int choice = plat::prompt::message_box(ids::kPrefsOverwriteWarning, plat::prompt::kYesNo,
                                               plat::prompt::kIconWarning);
  if (choice != plat::prompt::kAnswerYes) return false;
  FreeLists();
  Load(path);
  Save(0);
  // The temporal settings came from the file too; keep them past this session as well.
  if (GetRole() == Role::kAuthoring) WriteTemporalPrefs(std::string());
  return true;
}

SPreference* VPreferences::FindItem(int32_t key_id) const {
  for (const auto& item : items_) {
    if (item->GetKeyId() == key_id) return item.get();
  }
  return nullptr;
}

void VPreferences::GetHyperlinkCharFormat(int32_t kind, SCharFormat& format) const {
  format.size = SCharFormat::kSize;
  switch (kind) {
    case kSpanHyperlink:
    case kSpanHyperlinkTarget:
      format.mask = SCharFormat::kMaskLink | SCharFormat::kMaskUnderline |
                    SCharFormat::kMaskColour | SCharFormat::kMaskLocale;
      format.effects = SCharFormat::kEffectLink | SCharFormat::kEffectUnderline;
      format.text_colour = hyperlink_colour;
      break;
    case kSpanTextField:
      format.mask =
          SCharFormat::kMaskProtected | SCharFormat::kMaskColour | SCharFormat::kMaskLocale;
      format.effects = SCharFormat::kEffectProtected;
      format.text_colour =
          use_context_colour_for_text ? text_object_context_colour : text_data_object_colour;
      break;
    default:
      break;
  }
}

int32_t VPreferences::IsKindAveraged(int32_t kind) const {
  auto found = averaged_kinds.find(kind);
  if (found != averaged_kinds.end()) return found->second;
  return kind == kKindTrajectories && average_trajectories_ ? 1 : 0;
}

int32_t VPreferences::GetNominatedCyclesOption(int32_t key_id) const {
  auto found = nominated_cycles.find(key_id);
  return found == nominated_cycles.end() ? 0 : found->second;
}
