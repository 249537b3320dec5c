#include "fileio/VInterfaceFileGCD.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "datamodel/VData.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VStringToObjectMapper.h"
#include "fileio/c3d/VC3DInput.h"
#include "foundation/VException.h"
#include "foundation/VExceptionFile.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamError.h"
#include "platform/base/Cp1252.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FileioStrings.h"
#include "units/VUnitManager.h"

namespace {

constexpr const char* kFileKey = "#!DST";
constexpr double kGaitCycleRangeEnd = 50.0;

// The read position of a text file, for the progress bar; the text itself is read by lines.
class TextFilePosition : public VC3DInput {
 public:
  TextFilePosition(std::istream& input, uint64_t length) : input_(input), length_(length) {}
  bool IsOpen() const override { return true; }
  uint64_t GetLength() const override { return length_; }
  uint64_t GetPosition() const override {
    const std::streamoff position = input_.tellg();
    return position < 0 ? length_ : static_cast<uint64_t>(position);
  }
  bool Seek(uint64_t) override { return false; }
  size_t Read(void*, size_t) override { return 0; }

 private:
  std::istream& input_;
  uint64_t length_;
};

// One line without its line end, as Windows-1252 text turned into UTF-8 (a file an editor saved as
// UTF-8 with its mark, `utf8`, as it stands). A tab separates as a blank does: exports that put
// tabs between a variable's name and count, or between its numbers, lost the variable or its
// numbers.
bool ReadLine(std::istream& input, std::string& line, bool utf8) {
  std::string raw;
  if (!std::getline(input, raw)) return false;
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  std::replace(raw.begin(), raw.end(), '\t', ' ');
  line = utf8 ? raw : plat::cp1252_to_utf8(raw);
  return true;
}

// Whether the file starts with the mark of UTF-8, which is then passed over: without that, the
// mark read as three characters in front of the key line, and the file was no gait cycle file.
bool TakeUtf8Mark(std::istream& input) {
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  char start[3] = {};
  input.read(start, sizeof start);
  if (input.gcount() == sizeof start && std::string_view(start, sizeof start) == kUtf8Mark)
    return true;
  input.clear();
  input.seekg(0);
  return false;
}

// A value line with its exponents written "E": the values read "1.5e-3" as 1.5 followed by text
// that is no number, and the variable lost its numbers from there on. Only an "e" between a
// digit (or the point after one) and a digit or sign is an exponent.
std::string WithUpperExponents(std::string line) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t i = 1; i + 1 < line.size(); ++i) {
    if (line[i] != 'e') continue;
    const char before = line[i - 1];
    const char after = line[i + 1];
    if ((digit(before) || before == '.') && (digit(after) || after == '+' || after == '-'))
      line[i] = 'E';
  }
  return line;
}

void TrimBoth(std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(0, first);
  text.erase(text.find_last_not_of(' ') + 1);
}

}  // namespace

VInterfaceFileGCD::VInterfaceFileGCD() { SetFilterText(resources::ids::kFilterGCD); }

VInterfaceFileGCD::VInterfaceFileGCD(const VInterfaceFileGCD& other) : VInterfaceFile(other) {}

VInterfaceFileGCD::~VInterfaceFileGCD() = default;

std::unique_ptr<VInterface> VInterfaceFileGCD::Clone() const {
  return std::unique_ptr<VInterface>(new VInterfaceFileGCD(*this));
}

bool VInterfaceFileGCD::CanRead(const std::string& path, bool) {
  if (!FileOpens(path)) return false;
  std::ifstream input(plat::files::native_path(path), std::ios::binary);
  std::string line;
  if (!input) return false;
  const bool utf8 = TakeUtf8Mark(input);
  return ReadLine(input, line, utf8) && line.starts_with(kFileKey);
}

void VInterfaceFileGCD::SplitHeader(const std::string& header, std::string& name, int32_t& count) {
  const size_t blank = header.find(' ', 1);
  if (blank == std::string::npos) {
    name = header;
    count = 0;
    return;
  }
  name = header.substr(0, blank);
  count = std::atoi(header.c_str() + blank + 1);
}

int32_t VInterfaceFileGCD::Import(VTreeNode& folder) {
  if (!mapper_) {
    mapper_ = std::make_unique<VStringToObjectMapper>();
    mapper_path_ = VPreferences::Instance().gcd_mapper_file;
    try {
      mapper_->Load(mapper_path_);
    } catch (const VExceptionFile& error) {
      error.Report();
      return 0;
    }
  }
  // A file read again that is no gait cycle file any more (emptied while it is written again,
  // or another kind of file under its name) would leave the trial without a variable: it is
  // refused, as Import File refuses such a file, and the trial keeps what it held.
  if (IsReloading() && FileOpens() && !CanRead(GetPath(), false)) {
    throw VStreamError(
        resources::ids::kImportIncompatibleFile,
        plat::res::load_string(resources::ids::kImportIncompatibleFile) + "\n\n" + GetPath());
  }
  try {
    if (!FileOpens()) return 0;
    std::ifstream input(plat::files::native_path(GetPath()), std::ios::binary);
    if (!input) return 0;
    const auto status = plat::files::file_status(GetPath());
    if (status) NoteFileStatus(GetPath());
    // A trial that holds none of its file's variables (the mapping file empty, cut short while
    // another program writes it, or naming none of them) is no import: the empty trial took a
    // placeholder of the report, or, read again, the place of the trial the report held.
    if (ReadVariables(input, status ? static_cast<uint64_t>(status->size) : 0, folder) == 0) {
      throw VStreamError(
          resources::ids::kGCDNothingMapped,
          plat::res::format_string(resources::ids::kGCDNothingMapped,
                                   {GetFileName(), plat::files::native_path(mapper_path_)}));
    }
  } catch (const VException& error) {
    EndProgress();
    error.Report();
    return 0;
  } catch (const VFileException& error) {
    EndProgress();
    VExceptionFile(error).Report();
    return 0;
  }
  return 1;
}

int32_t VInterfaceFileGCD::ReadVariables(std::istream& input, uint64_t length, VTreeNode& folder) {
  std::string line;
  const bool utf8 = TakeUtf8Mark(input);
  ReadLine(input, line, utf8);  // the key line
  TextFilePosition position(input, length);
  BeginProgress(&position, 0, length);
  mapper_->CreateGroupNodes(folder);

  std::string header;
  std::string values;
  int32_t mapped = 0;
  auto process_pending = [&]() {
    if (header.empty()) return;
    VString text(values);
    text.RemoveDelimited("{*", "*}");
    std::string value_text = text.GetText();
    TrimBoth(value_text);
    std::string name;
    int32_t count = 0;
    SplitHeader(header, name, count);
    const bool series = name.starts_with('!') && count > 0;
    if (VData* data = mapper_->MapVariable(name, value_text, folder, series)) {
      data->SetPopulation(count);
      ++mapped;
    }
  };
  while (ReadLine(input, line, utf8)) {
    UpdateProgress();
    const size_t first = line.find_first_not_of(' ');
    line.erase(0, first == std::string::npos ? line.size() : first);
    if (!line.empty() && (line.front() == '!' || line.front() == '$')) {
      process_pending();
      header = line;
      values.clear();
      continue;
    }
    if (header.empty()) continue;  // values before the first variable
    values += ' ';
    values += WithUpperExponents(line);
    TrimBoth(values);
  }
  process_pending();

  mapper_->ApplyVariables(folder);
  const VRange frame_range(0.0, kGaitCycleRangeEnd, VUnitManager::Instance().GetPercentUnit());
  folder.SetDataProperty("FrameRange", "", &frame_range);
  VEventContext::CreateDefaultContexts(&folder, 1.0, !mapper_->IsAlternativeUsed());
  EndProgress();
  return mapped;
}

void VInterfaceFileGCD::ReadFrom(VObjectStreamer& stream, VTreeNode&) {
  if (stream.GetBuildNumber() < kFirstBuildWithBlock) return;
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kGCDBlockVersion) stream.FailUnknownVersion(version);
  ReadPathAndTime(stream);
}

bool VInterfaceFileGCD::WriteTo(VObjectStreamer& stream, VTreeNode& folder) {
  stream.WriteByte(kGCDBlockVersion);
  WritePathAndTime(stream, folder);
  return false;
}
